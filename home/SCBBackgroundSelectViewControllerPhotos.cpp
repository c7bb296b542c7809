// MY PHOTOS, the photo library page of the home screen: the library newest first behind the album
// browser's tile, the access states and the empty library on the page's button, a tapped photo read
// upright and handed to the crop road, the download road of a picture that is not on this computer,
// and the library's changes applied to the grid in place.

#include "content/SCBNetworkHandler.h"
#include "foundation/KXStringWithFormat.h"
#include "foundation/QRVErrors.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "foundation/UIImageExtension.h"
#include "home/SCBBackgroundSelectViewController.h"
#include "home/SCBHomeCells.h"
#include "model/SCBSharedObject.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/services/PicturePicker.h"
#include "platform/ui/alerts/AlertAction.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Reuse identifiers registered in setUpMyPhotosPage: item 0 is always the album browser's tile,
// and every other item is a photo cell.
constexpr const char* kBrowseAlbumCell = "BrowseAlbumCell";
constexpr const char* kPhotoCell = "PhotoCell";
// Carried through fetchLibraryAssetsWithType so the consent answer can re-enter with it; the
// authorized fetch does not filter by it.
constexpr int kImageMediaType = 1;
// Unlike the access titles, this text is shown as written, not looked up in the localisation
// tables; its line break fills the error button's two title lines.
constexpr const char* kEmptyLibraryTitle =
    "No photos in your camera roll.\nTap here to browse all your albums";

// The localised template's %d takes the percent and %% gives a literal percent sign, so 42 gives
// text such as "42% Downloading...".
std::string downloadStatus(int percent) {
    return KXStringWithFormat(SCBConstants::getLocalizedString("%d%% Downloading..."), percent);
}

// What a finished download hands on: the bytes, or the error the person reads.
std::optional<core::Error> downloadFailure(const services::PhotoDataAnswer& answer) {
    // The order decides the message. A cancellation wins even over bytes that arrived, then bytes
    // mean success. A disk-full error comes before the network check, which looks only at the
    // underlying error. Any other error is passed on as it is, and an answer with neither bytes
    // nor error gets the generic download failure.
    if (answer.cancelled) return errorFromText("Cancelled");
    if (answer.data) return std::nullopt;
    if (answer.error) {
        if (answer.error->code == services::kPhotoDiskFullErrorCode)
            return errorFromText("You’re running very low on disk space. Scriblo might not work properly. "
                                 "Consider opening up some space before continuing");
        if (answer.underlyingError &&
            answer.underlyingError->code == services::kPhotoNetworkUnavailableErrorCode)
            return errorFromText(
                "Can't connect to iCloud at this moment, please check your connection or settings");
        return *answer.error;
    }
    return qrv_Error(QRVErrorTypeDownloadCannotBeCompleted);
}

} // namespace

// Builds the page's error button (hidden until a state needs it) and its grid, and observes
// consent changes; every closure holds the screen weakly so none of them keeps it alive.
void SCBBackgroundSelectViewController::setUpMyPhotosPage() {
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    myPhotosErrorButton = SCBButton::create();
    myPhotosErrorButton->titleLabel()->setNumberOfLines(2);
    myPhotosErrorButton->titleLabel()->setTextAlignment(txt::TextAlignment::Center);
    myPhotosErrorButton->titleLabel()->setFont(SCBUIManager::fontWithSize(20));
    myPhotosErrorButton->setTitleColor(SCBUIManager::colorWithType(SCBColorType::LightGrey));
    myPhotosErrorButton->addAction(ui::ControlEvents::TouchUpInside, [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) self->tappedMyPhotosErrorButton();
    });
    myPhotosErrorButton->setHidden(true);
    myPhotosContainerView->addSubview(myPhotosErrorButton);
    myPhotosCollectionView = makeGrid(myPhotosContainerView);
    // Two cell kinds: the browse tile for item 0 and the photo cell for the rest, matching
    // myPhotosCell.
    myPhotosCollectionView->registerClass<SCBImageTextCell>(kBrowseAlbumCell);
    myPhotosCollectionView->registerClass<SCBBackgroundImageCell>(kPhotoCell);
    // The observation lives in m_photoAccessObservation as long as the screen does; each consent
    // change goes through photoLibraryAccessDidChange.
    m_photoAccessObservation = core::NotificationCenter::defaultCenter().addObserver(
        services::kPhotoLibraryAuthorizationDidChangeNotification, nullptr,
        [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->photoLibraryAccessDidChange();
        });
}

// Access -------------------------------------------------------------------------------------------

void SCBBackgroundSelectViewController::openMyPhotos() {
    // When the access check passes, the library is read at once; otherwise consent is asked first
    // and the answer picks between the fetch and an error title.
    if (checkPhotoLibraryAccessShowWarning(true)) {
        fetchLibraryAssetsForImageType();
        return;
    }
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    using Status = services::PhotoAuthorizationStatus;
    // A library restricted before the question says so; any refusal of the question is a denial.
    const bool restricted = services::PhotoLibrary::shared().authorizationStatus() == Status::Restricted;
    askPermissonForPhotoLibraryAccessCompletionBlock([weak, restricted](int status) {
        auto self = weak.lock();
        if (!self) return;
        if (status == int(Status::Authorized))
            self->fetchLibraryAssetsForImageType();
        else
            self->showMyPhotosError(SCBConstants::getLocalizedString(restricted ? "PHOTOS ACCESS RESTRICTED"
                                                                                : "PHOTOS ACCESS DENIED"));
    });
}

// openMyPhotos may fetch synchronously, so the check below sees the fresh result: an authorized,
// empty library then opens the album browser the button's text offers. With consent still pending,
// the check sees the earlier result.
void SCBBackgroundSelectViewController::tappedMyPhotosErrorButton() {
    openMyPhotos();
    // The empty library's button promises the albums: with nothing found again, it opens them.
    if (photoAssetsFetchResult && photoAssetsFetchResult->count() == 0 &&
        services::PhotoLibrary::shared().authorizationStatus() ==
            services::PhotoAuthorizationStatus::Authorized)
        presentImagePickerController();
}

// Re-reads the library for the new consent, which shows either the grid or the matching error
// title.
void SCBBackgroundSelectViewController::photoLibraryAccessDidChange() {
    // A page that has shown nothing yet reads the library when its tab is chosen.
    if (!photoAssetsFetchResult && myPhotosErrorButton->isHidden()) return;
    // An answer not yet given changes nothing on the page.
    if (services::PhotoLibrary::shared().authorizationStatus() ==
        services::PhotoAuthorizationStatus::NotDetermined)
        return;
    fetchLibraryAssetsForImageType();
}

// Hides the grid behind the titled button; the reload makes the grid drop the cells it drew for
// the earlier state.
void SCBBackgroundSelectViewController::showMyPhotosError(const std::string& title) {
    myPhotosErrorButton->setTitle(title);
    myPhotosErrorButton->setHidden(false);
    myPhotosCollectionView->setHidden(true);
    myPhotosCollectionView->reloadData();
}

// Fetching -----------------------------------------------------------------------------------------

void SCBBackgroundSelectViewController::fetchLibraryAssetsForImageType() {
    // imageManager stays set after the first call, so the screen registers for library changes
    // exactly once.
    if (!imageManager) {
        imageManager = &services::PhotoLibrary::shared();
        imageManager->registerChangeObserver(std::static_pointer_cast<services::PhotoLibraryChangeObserver>(
            std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this())));
    }
    fetchLibraryAssetsWithType(kImageMediaType);
}

// Every branch ends in the reload below, including the consent question, whose answer re-enters
// this method on the main queue.
void SCBBackgroundSelectViewController::fetchLibraryAssetsWithType(int mediaType) {
    using Status = services::PhotoAuthorizationStatus;
    auto& library = services::PhotoLibrary::shared();
    switch (library.authorizationStatus()) {
    case Status::NotDetermined: {
        std::weak_ptr<SCBBackgroundSelectViewController> weak =
            std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
        // The answer may come on another queue; the page's views are touched only after the hop to
        // the main queue.
        library.requestAuthorization([weak, mediaType](Status status) {
            core::dispatchMain([weak, mediaType, status] {
                auto self = weak.lock();
                if (!self) return;
                if (status == Status::Authorized)
                    self->fetchLibraryAssetsWithType(mediaType);
                else
                    self->showMyPhotosError(SCBConstants::getLocalizedString("PHOTOS ACCESS DENIED"));
            });
        });
        break;
    }
    case Status::Restricted:
        showMyPhotosError(SCBConstants::getLocalizedString("PHOTOS ACCESS RESTRICTED"));
        break;
    case Status::Denied:
        showMyPhotosError(SCBConstants::getLocalizedString("PHOTOS ACCESS DENIED"));
        break;
    case Status::Authorized:
        // Every asset is a picture: the media type needs no filter.
        photoAssetsFetchResult = library.fetchAssets({.albumIdentifier = {}, .ascending = false});
        // A missing or empty result shows the empty-library title instead of the grid.
        if (photoAssetsFetchResult && photoAssetsFetchResult->count() > 0) {
            myPhotosErrorButton->setHidden(true);
            myPhotosCollectionView->setHidden(false);
        } else {
            showMyPhotosError(kEmptyLibraryTitle);
        }
        break;
    }
    myPhotosCollectionView->reloadData();
}

// Before MY PHOTOS first opens, imageManager is null and this does nothing.
void SCBBackgroundSelectViewController::resetCachedAssets() {
    if (imageManager) imageManager->stopCachingImagesForAllAssets();
}

// Cells --------------------------------------------------------------------------------------------

std::shared_ptr<ui::CollectionViewCell>
SCBBackgroundSelectViewController::myPhotosCell(ui::CollectionView& grid, const ui::IndexPath& indexPath) {
    // Item 0 is the browse tile, so asset i sits at item i + 1.
    if (indexPath.item == 0) {
        auto cell =
            std::static_pointer_cast<SCBImageTextCell>(grid.dequeueReusableCell(kBrowseAlbumCell, indexPath));
        cell->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate));
        cell->imageView->setImage(gfx::imageNamed("AlbumsIcon"));
        cell->textLabel->setText("BROWSE\nALBUMS");
        return cell;
    }
    const size_t index = size_t(indexPath.item - 1);
    // An item beyond the current result (a grid counting an older result) gets a plain blank cell
    // rather than reading past the assets.
    if (!photoAssetsFetchResult || indexPath.item < 1 || index >= photoAssetsFetchResult->count())
        return std::make_shared<ui::CollectionViewCell>();
    auto cell =
        std::static_pointer_cast<SCBBackgroundImageCell>(grid.dequeueReusableCell(kPhotoCell, indexPath));
    cell->imageNewLabel->setHidden(true);
    cell->authorButton->setHidden(true);
    cell->animate(false, 0);

    // The cell waits for this asset only: the request it made for an earlier one is dropped, and
    // an answer that still comes is recognised by the tag.
    auto& library = services::PhotoLibrary::shared();
    // The entry for this cell, if any, is the request made for whatever it showed before.
    if (auto previous = m_photoRequests.find(cell.get()); previous != m_photoRequests.end()) {
        library.cancelImageRequest(previous->second);
        m_photoRequests.erase(previous);
    }
    // A reload hands the cells out again in another order: a cell filled for another asset shows
    // nothing until its own thumbnail comes, never a picture that a tap would not open.
    const services::PhotoAsset& asset = photoAssetsFetchResult->objectAtIndex(index);
    if (std::string& filledWith = m_photoCellAssets[cell.get()]; filledWith != asset.localIdentifier) {
        cell->imageView->setImage(nullptr);
        filledWith = asset.localIdentifier;
    }
    // Each fill raises the cell's tag, so an answer captured at tag 3 is ignored once the reused
    // cell carries tag 4.
    cell->setTag(cell->tag() + 1);
    const int tag = cell->tag();
    // The thumbnail covers the cell at the screen's pixel density.
    const double side = std::ceil(cellDimensionSize * core::SystemInfo::shared().screenScale());
    std::weak_ptr<SCBBackgroundImageCell> weakCell = cell;
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    const ui::CollectionViewCell* key = cell.get();
    // The request id is held in a shared slot: the closure is built before requestImage returns
    // the id, and reads it only when an answer comes.
    auto id = std::make_shared<services::PhotoLibrary::RequestId>(0);
    *id = library.requestImage(asset, {side, side}, services::PhotoContentMode::AspectFill,
                               [weakCell, weak, tag, key, id](gfx::ImagePtr image, bool degraded) {
                                   auto cell = weakCell.lock();
                                   // A cell that is gone, or refilled since this request, ignores
                                   // the answer.
                                   if (!cell || cell->tag() != tag) return;
                                   // Only the final, non-degraded answer ends the request, and it
                                   // removes the map entry only if that entry still holds this
                                   // request's id.
                                   if (!degraded)
                                       if (auto self = weak.lock())
                                           if (auto it = self->m_photoRequests.find(key);
                                               it != self->m_photoRequests.end() && it->second == *id)
                                               self->m_photoRequests.erase(it);
                                   // A picture that cannot be decoded leaves the cell empty rather than
                                   // showing another.
                                   if (!image && degraded) return;
                                   cell->imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
                                   cell->imageView->setImage(image);
                               });
    // Recorded so the next fill of this cell can cancel the request.
    m_photoRequests[key] = *id;
    return cell;
}

// Selection ----------------------------------------------------------------------------------------

void SCBBackgroundSelectViewController::selectPhoto(const ui::IndexPath& indexPath) {
    // A photo replaces any transparent background chosen before.
    sharedObject->transparent = false;
    // The browse tile opens the album browser instead of a picture.
    if (indexPath.item == 0) {
        presentImagePickerController();
        return;
    }
    const size_t index = size_t(indexPath.item - 1);
    // An item with no asset behind it, for example one tapped while the result shrank, reports
    // file-not-found.
    if (!photoAssetsFetchResult || indexPath.item < 1 || index >= photoAssetsFetchResult->count()) {
        ui::ProgressHUD::showErrorWithStatus(qrv_Error(QRVErrorTypeFileNotFound).description);
        return;
    }
    // A copy, since the fetch result may be replaced by a library change while the alert is open.
    const services::PhotoAsset asset = photoAssetsFetchResult->objectAtIndex(index);
    // Read synchronously; a picture stored only in the cloud comes back as the not-on-device error
    // below.
    auto data = services::PhotoLibrary::shared().requestImageData(asset);
    if (data) {
        // The indicator shows while the picture is decoded; handOffPhotoData replaces it with an
        // error status if decoding fails.
        ui::ProgressHUD::show();
        handOffPhotoData(data->data, data->orientation);
        return;
    }
    // A cloud-only asset is deselected and the person is offered a download; any other read error
    // is shown as it is.
    if (data.error().domain == core::kPlatformErrorDomain &&
        data.error().code == services::kPhotoNotOnDeviceErrorCode) {
        myPhotosCollectionView->deselectItemAtIndexPath(indexPath, false);
        presentCloudAlert(asset);
        return;
    }
    // A file that cannot be read is said so; it never reaches the crop road.
    ui::ProgressHUD::showErrorWithStatus(data.error().description);
}

void SCBBackgroundSelectViewController::handOffPhotoData(const core::Data& data,
                                                         gfx::ImageOrientation orientation) {
    // Decoded upright by its orientation, then scaled so its longer side fits the output
    // resolution before the crop road.
    gfx::ImagePtr image = QRVImageRendering::qrv_createImageFromData(data, int(orientation));
    if (!image) {
        ui::ProgressHUD::showErrorWithStatus(qrv_Error(QRVErrorTypeCannotGetData).description);
        return;
    }
    processImage(
        qrv_imageWithNewSizeRespectToLongerSide(image, SCBConstants::getOutPutResolutionSize(), true), true);
}

// Dismiss does nothing. Download marks a photo-library download (type 2), fetches with progress,
// and on the main queue clears the status and the download type, then hands off the bytes or shows
// the error.
void SCBBackgroundSelectViewController::presentCloudAlert(const services::PhotoAsset& asset) {
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    auto alert = ui::AlertController::create(
        SCBConstants::getLocalizedString("Asset on iCloud"),
        SCBConstants::getLocalizedString(
            "Seems like this image you've selected resides on iCloud and cannot be "
            "imported. Please download it to your device to use it."),
        ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create(SCBConstants::getLocalizedString("Dismiss"),
                                             ui::AlertActionStyle::Cancel, nullptr));
    alert->addAction(ui::AlertAction::create(
        SCBConstants::getLocalizedString("Download"), ui::AlertActionStyle::Default,
        [weak, asset](ui::AlertAction&) {
            auto self = weak.lock();
            if (!self) return;
            self->currentContentDownloadType = 2;
            ui::ProgressHUD::show();
            self->downloadImageDataFromIcloudForAsset(
                asset,
                [weak](std::optional<services::PhotoImageData> data, std::optional<core::Error> error) {
                    // Cleared even when the screen is gone, so the indicator shows no stale
                    // percent.
                    ui::ProgressHUD::setStatus("");
                    auto self = weak.lock();
                    if (!self) return;
                    self->currentContentDownloadType = 0;
                    // Bytes count only without an error; with neither, the generic download
                    // failure is shown.
                    if (data && !error)
                        self->handOffPhotoData(data->data, data->orientation);
                    else
                        ui::ProgressHUD::showErrorWithStatus(
                            error ? error->description
                                  : qrv_Error(QRVErrorTypeDownloadCannotBeCompleted).description);
                });
        }));
    presentViewController(alert, true);
}

void SCBBackgroundSelectViewController::downloadImageDataFromIcloudForAsset(const services::PhotoAsset& asset,
                                                                            PhotoDownloadBlock block) {
    // The progress starts at 0% before the first callback.
    ui::ProgressHUD::showWithStatus(downloadStatus(0));
    services::PhotoLibrary::shared().requestImageDataWithProgress(
        asset,
        [](double fraction) {
            // Progress may come on another queue; the status text is changed only on the main
            // queue.
            core::dispatchMain([fraction] {
                ui::ProgressHUD::setStatus(downloadStatus(SCBNetworkHandler::progressPercent(fraction)));
            });
        },
        [block](services::PhotoDataAnswer answer) {
            // The answer is moved into the main-queue closure, and downloadFailure decides between
            // bytes and the error.
            core::dispatchMain([block, answer = std::move(answer)] {
                auto failure = downloadFailure(answer);
                if (failure)
                    block(std::nullopt, std::move(failure));
                else
                    block(answer.data, std::nullopt);
            });
        });
}

// The album browser --------------------------------------------------------------------------------

void SCBBackgroundSelectViewController::presentImagePickerController() {
    // The indicator covers the browser's presentation and is dismissed when it completes, or at
    // once if the presentation is refused.
    ui::ProgressHUD::show();
    auto picker = services::PicturePicker::create(services::PhotoLibrary::shared());
    const gfx::Size output = SCBConstants::getOutPutResolutionSize();
    // The browser's pictures are limited to the longer side of the output size, for example 3000
    // for a 3000 by 2000 output.
    picker->maximumPixelSize = int(std::max(output.width, output.height));
    // Over this screen, which stays in place: its appearance does not run again when the browser closes.
    picker->modalPresentationStyle = ui::ModalPresentationStyle::OverCurrentContext;
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    // The browser closes itself before it answers.
    picker->completion = [weak](std::optional<services::PickedPicture> picked) {
        auto self = weak.lock();
        if (!self) return;
        if (picked && picked->image)
            self->imagePickerControllerDidFinishPickingImage(picked->image);
        else
            self->imagePickerControllerDidCancel();
    };
    if (!presentViewController(picker, true, [] { ui::ProgressHUD::dismiss(); })) ui::ProgressHUD::dismiss();
}

void SCBBackgroundSelectViewController::imagePickerControllerDidFinishPickingImage(
    const gfx::ImagePtr& image) {
    // Made upright before the scaling; a picture that cannot be made upright shows the
    // cannot-get-data error instead.
    gfx::ImagePtr upright = QRVImageRendering::qrv_fixOrientation(image);
    if (!upright) {
        ui::ProgressHUD::showErrorWithStatus(qrv_Error(QRVErrorTypeCannotGetData).description);
        return;
    }
    processImage(
        qrv_imageWithNewSizeRespectToLongerSide(upright, SCBConstants::getOutPutResolutionSize(), true),
        true);
}

// Nothing to undo: the indicator was dismissed when the browser appeared, and the screen stays in
// place.
void SCBBackgroundSelectViewController::imagePickerControllerDidCancel() {}

// Library changes ----------------------------------------------------------------------------------

std::optional<std::vector<ui::IndexPath>>
SCBBackgroundSelectViewController::indexPathsFromIndexSet(const std::optional<std::vector<size_t>>& indexes,
                                                          int section) {
    // Each index moves past the browse tile: {0, 4} in section 0 gives items 1 and 5.
    if (!indexes) return std::nullopt;
    std::vector<ui::IndexPath> paths;
    paths.reserve(indexes->size());
    for (size_t index : *indexes)
        paths.push_back(ui::IndexPath::forItem(int(index) + 1, section));
    return paths;
}

void SCBBackgroundSelectViewController::photoLibraryDidChange(const services::PhotoLibraryChange& change) {
    // Changes before the first fetch, or before the view exists, are ignored; the next fetch reads
    // the library as it is then.
    if (!photoAssetsFetchResult || !isViewLoaded()) return;
    // No details means the change does not touch this result.
    auto details = change.changeDetailsForFetchResult(photoAssetsFetchResult);
    if (!details) return;
    // Stored first so every branch below, and the data source, count the library as it is now.
    photoAssetsFetchResult = details->fetchResultAfterChanges;
    // Without incremental details the whole page is fetched again, consent included.
    if (!details->hasIncrementalChanges) {
        fetchLibraryAssetsWithType(kImageMediaType);
        return;
    }
    const size_t count = photoAssetsFetchResult->count();
    auto& grid = *myPhotosCollectionView;
    // The page shows the button exactly when the library is empty (or access is refused).
    if (count == 0) {
        showMyPhotosError(kEmptyLibraryTitle);
        resetCachedAssets();
        return;
    }
    // A grid hidden behind the button has no items to animate from, so it is shown and reloaded
    // whole.
    if (grid.isHidden()) {
        myPhotosErrorButton->setHidden(true);
        grid.setHidden(false);
        grid.reloadData();
        resetCachedAssets();
        return;
    }

    const std::vector<size_t>& removed = details->removedIndexes;
    const std::vector<size_t>& changed = details->changedIndexes;
    // Indexes the batch cannot express make the grid reload whole. Example: 11 photos, the last
    // deleted: removed {10} against a new count of 10 counts as past the end.
    const bool changedWasRemoved = std::any_of(changed.begin(), changed.end(), [&](size_t index) {
        return std::find(removed.begin(), removed.end(), index) != removed.end();
    });
    const bool removedPastTheEnd =
        !removed.empty() && *std::max_element(removed.begin(), removed.end()) >= count;
    if (changedWasRemoved || removedPastTheEnd) {
        grid.reloadData();
        resetCachedAssets();
        return;
    }

    // A move is the item's removal from its old place and its insertion at the new one; changed
    // items count in the library as it is now, so they are reloaded once the batch has run.
    std::vector<size_t> gone = removed, come = details->insertedIndexes;
    for (auto [from, to] : details->moves) {
        gone.push_back(from);
        come.push_back(to);
    }
    // Present vectors go in, so the optionals always hold a value here.
    const auto deletions = *indexPathsFromIndexSet(gone, 0);
    const auto insertions = *indexPathsFromIndexSet(come, 0);
    // Changed items are kept by identifier, not index, so they can be found again after later
    // changes.
    std::vector<std::string> changedAssets;
    for (size_t index : changed)
        changedAssets.push_back(photoAssetsFetchResult->objectAtIndex(index).localIdentifier);
    std::weak_ptr<SCBBackgroundSelectViewController> weak =
        std::static_pointer_cast<SCBBackgroundSelectViewController>(shared_from_this());
    // A batch the grid refuses makes it reload wholly: it still shows the library as it is.
    (void)grid.performBatchUpdates(
        [&] {
            if (!deletions.empty()) (void)grid.deleteItemsAtIndexPaths(deletions);
            if (!insertions.empty()) (void)grid.insertItemsAtIndexPaths(insertions);
        },
        [weak, changedAssets](bool) {
            if (changedAssets.empty()) return;
            // The batch ends early when the next change's batch starts, with the library already
            // changed again: the changed items are reloaded a turn later, once the grid knows it.
            core::dispatchMain([weak, changedAssets] {
                auto self = weak.lock();
                if (!self || !self->photoAssetsFetchResult) return;
                auto& grid = *self->myPhotosCollectionView;
                const size_t count = self->photoAssetsFetchResult->count();
                // The reload runs only while the grid shows this result: its item count must equal
                // the assets plus the browse tile.
                if (grid.isHidden() || grid.numberOfItemsInSection(0) != int(count) + 1) return;
                // Looked up again: later changes may have moved them since.
                std::vector<size_t> now;
                for (const auto& id : changedAssets)
                    if (auto at = self->photoAssetsFetchResult->indexOfObject(id)) now.push_back(*at);
                if (!now.empty()) (void)grid.reloadItemsAtIndexPaths(*indexPathsFromIndexSet(now, 0));
            });
        });
    // Cached thumbnails are dropped after every update so the cache never keeps the library's old
    // order.
    resetCachedAssets();
}
