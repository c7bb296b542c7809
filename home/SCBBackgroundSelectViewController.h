#pragma once
// The home screen, where every design starts. Mode 1 is the start screen, the window's root for the
// whole run: a header with the info button and the logo, a row of five tabs (PROJECTS, PRESETS,
// MY PHOTOS, STOCK IMAGES, COLORS) and one page per tab, side by side in a paging view that only
// the tabs move. Mode 2 is the background picker the editor presents: CANCEL in the header and only
// the last three tabs, the pages keeping their places (MY PHOTOS stays the third page). A drag
// scrolls the row of tabs wherever it begins: a tab pressed a moment before the pointer moves, as a
// mouse's press usually is, gives its touch up to the drag and is not chosen.
//
// Tabs are background options (SCBBackgroundOption): 5 PROJECTS, 1 PRESETS, 2 MY PHOTOS, 3 STOCK
// IMAGES, 4 COLORS; any other number selects no tab. Every grid has square cells of one side,
// three to a row on a phone and six on a tablet, 1-point gaps and insets.
//
// A chosen picture leaves through processImage: in mode 1 to the crop screen (presented without
// animation, PROJECTS then selected behind it), in mode 2 to the delegate, after which the picker
// closes. The project list is read on every appearance and after every change the screen makes;
// appearances come only when a full-screen screen it presented (crop, editor) closes.

#include "content/Forward.h"
#include "content/SCBCanvasOption.h"
#include "editor/SCBBackgroundSelectViewControllerDelegate.h"
#include "editor/SCBProjectEditViewController.h"
#include "foundation/SCBBaseViewController.h"
#include "foundation/SCBCustomScrollView.h"
#include "home/SCBCropViewController.h"
#include "home/SCBHomeCells.h"
#include "model/Forward.h"
#include "model/SCBProjectsManager.h"
#include "platform/core/Error.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Value.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/services/PhotoLibrary.h"
#include "platform/ui/collection/CollectionViewDataSource.h"
#include "platform/ui/collection/CollectionViewDelegate.h"
#include "platform/ui/text/TextFieldDelegate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class SCBButton;
class SCBSharedObject;
class SCBBackgroundImageObject;
class SCBBackgroundSelectViewController;
class SCBTermsNotificationBar;
namespace core {
class RandomSource;
}
namespace ui {
class ActivityIndicatorView;
class Button;
class CollectionView;
class ImageView;
class Label;
class ScrollView;
class TextField;
class TransitioningDelegate;
} // namespace ui

class SCBBackgroundSelectViewController : public SCBBaseViewController,
                                          public ui::CollectionViewDataSource,
                                          public ui::CollectionViewDelegateFlowLayout,
                                          public SCBCropViewControllerDelegate,
                                          public SCBProjectEditViewControllerDelegate,
                                          public ui::TextFieldDelegate,
                                          public SCBBackgroundImageCellDelegate,
                                          public services::PhotoLibraryChangeObserver {
public:
    // Mode 1 writes the option into the share record's starting and editing options and into the
    // user default "OpeningBackgroundOption"; mode 2 only into the editing option. Without a share
    // record a new one is made.
    SCBBackgroundSelectViewController(std::int32_t mode, std::int32_t selectedBackgroundOption,
                                      std::shared_ptr<SCBSharedObject> sharedObject);
    ~SCBBackgroundSelectViewController() override;

    // The hand-off of a chosen picture (nil: the transparent tile of mode 1); see the class comment.
    void processImage(const gfx::ImagePtr& image, bool showExplanationLabel);
    // A picture from outside (another program, a dropped file, the command line), mode 1: what this
    // screen presents closes first, an open editor saving its design with a thumbnail and closing
    // through its own closing steps; then the hand-off, with the explanation. A failed save is
    // shown and keeps the editor open without the hand-off. A picture coming while an earlier one
    // is still on its way takes its place.
    void processHandedOverImage(const gfx::ImagePtr& image);

    // The action of every tab button; also what a hand-off does with PROJECTS.
    void tappedBackgroundOptionButton(const std::shared_ptr<SCBButton>& button);
    void tappedNoProjectsButton();
    void tappedCancelButton();
    void dismissViewController() override;

    void loadAndShowProjects();
    void updateProjectsListVisibility();
    // (W - 7) / 6 on a tablet, (W - 4) / 3 on a phone, not rounded.
    void setupCellDimensionSizeWithValue(double width);
    static double cellSideForWidth(double width, bool tablet);
    // A preset's canvas at output width S: S wide for a landscape ratio, S high otherwise; not
    // rounded.
    static gfx::Size presetCanvasSize(SCBCanvasRatio ratio, double outputWidth);
    // The share record for a new design: a fresh record holding this screen's background fields,
    // so nothing a previous design wrote (filter, overlay, texts) reaches the next one.
    std::shared_ptr<SCBSharedObject> sharedObjectForNewDesign() const;
    // The tab button of an option; nullptr for a number that is no tab.
    std::shared_ptr<SCBButton> buttonForBackgroundOption(std::int32_t option) const;
    // The grid of a tab; nullptr for a number that is no tab.
    std::shared_ptr<ui::CollectionView> collectionViewForBackgroundOption(std::int32_t option) const;

    // Data source and delegate of the five grids.
    int collectionViewNumberOfItemsInSection(ui::CollectionView& collectionView, int section) override;
    std::shared_ptr<ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView&, const std::string& kind,
                                                    const ui::IndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    // A project tile that leaves the screen lets go of its thumbnail: the grid keeps its tiles for
    // reuse, and tiles queued with their pictures would hold one thumbnail per tile ever shown.
    void collectionViewDidEndDisplayingCell(ui::CollectionView&, ui::CollectionViewCell&,
                                            const ui::IndexPath&) override;
    std::optional<gfx::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                        ui::CollectionViewLayout&,
                                                                        const ui::IndexPath&) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                  ui::CollectionViewLayout&,
                                                                                  int) override;
    std::optional<double>
    collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                 ui::CollectionViewLayout&, int) override;
    std::optional<gfx::Size> collectionViewLayoutReferenceSizeForFooterInSection(ui::CollectionView&,
                                                                                 ui::CollectionViewLayout&,
                                                                                 int) override;

    void cropViewControllerDidFinishCroppingWithImage(SCBCropViewController& controller,
                                                      const gfx::ImagePtr& image) override;
    // Every editor opened here reports its saves: the project list is read again.
    void projectEditViewControllerSavedProject(SCBProjectEditViewController& controller,
                                               const SCBProjectPtr& project) override;

    // MY PHOTOS: the photo library, newest first, behind a first tile that opens the album browser.
    // The first opening registers the screen for the library's changes, which update the grid in
    // place; a refused access or an empty library shows myPhotosErrorButton instead of the grid.
    void fetchLibraryAssetsForImageType();
    void fetchLibraryAssetsWithType(int mediaType);
    void resetCachedAssets();
    // Fetches a picture that is not on this computer, showing the progress; the block gets the
    // bytes or the error to show.
    using PhotoDownloadBlock =
        std::function<void(std::optional<services::PhotoImageData>, std::optional<core::Error>)>;
    void downloadImageDataFromIcloudForAsset(const services::PhotoAsset& asset, PhotoDownloadBlock block);
    void presentImagePickerController();
    void imagePickerControllerDidFinishPickingImage(const gfx::ImagePtr& image);
    void imagePickerControllerDidCancel();
    void tappedMyPhotosErrorButton();
    void photoLibraryDidChange(const services::PhotoLibraryChange& change) override;
    // Grid items of asset indexes (asset i is item i + 1); nullopt without indexes.
    static std::optional<std::vector<ui::IndexPath>>
    indexPathsFromIndexSet(const std::optional<std::vector<size_t>>& indexes, int section);

    // The stock images tab (SCBBackgroundSelectViewControllerStock.cpp). Sources: 1 the featured
    // catalogue, 2 and 3 the two search services. Mode 1 records the source in the share record
    // at every change; mode 2 only when a picture is chosen, so a picker that is cancelled leaves
    // the editor's record as it was.
    using StockSearchCompletion = std::function<void(std::optional<std::vector<SCBBackgroundImageObjectPtr>>,
                                                     std::optional<core::Error>)>;
    static constexpr int kStockResultsPerPage = 48;
    void setActiveStockImagesSource(std::int32_t source);
    void setStockImageSearchTextFieldRightViewButtonWithAlpha(double alpha, float horizontalPosition);
    void getFeaturedStockImages();
    // Sources 2 and 3 only (any other starts nothing and never answers); the keyword as typed.
    void searchBackgroundsOn(std::int32_t source, const std::string& keyword,
                             StockSearchCompletion completion);
    void tappedClearStockImageSearchTextFieldButton();
    void tappedStockImageSearchTextFieldRightViewButton();
    void tappedStockImagesLoadingRetryButton();
    bool textFieldShouldReturn(ui::TextField& textField) override;
    bool textFieldShouldChangeCharactersInRange(ui::TextField& textField, ui::TextRange range,
                                                const std::string& replacement) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDecelerating(ui::ScrollView& scrollView) override;
    void backgroundImageCellTappedAuthorButtonWithTag(SCBBackgroundImageCell& cell,
                                                      std::int32_t tag) override;
    // How long a stock cell's picture fades in at a row: 0.5 x a random hundredth (1..100) plus
    // (12 - row) / 36, in single precision; 0 or less (no fade) from row 30 on.
    static float stockCellFadeDuration(int row, core::RandomSource& random);

    // State.
    std::int32_t mode;
    std::int32_t selectedBackgroundOption;
    std::shared_ptr<SCBButton> selectedBackgroundOptionButton;
    std::shared_ptr<SCBSharedObject> sharedObject;
    std::weak_ptr<SCBBackgroundSelectViewControllerDelegate> delegate;
    std::vector<SCBProjectPtr> projectsArray;
    std::vector<SCBCanvasOption> canvasOptionsArray;
    std::vector<std::shared_ptr<SCBBackgroundImageObject>> stockImagesArray;
    std::vector<gfx::Color> backgroundColorsArray;
    std::int32_t activeStockImagesSource = 0;
    int stockImagePagingPageNumber = 1;
    bool stockImagePagingInProgress = false;
    // 0 none, 1 a stock download, 2 a photo-library download.
    std::int32_t currentContentDownloadType = 0;
    bool downloadCancelled = false;
    // The keyword of the current search as the user typed it; the content layer encodes it for
    // each request, so every page asks for the same words.
    std::string escapedKeyword;
    double cellDimensionSize = 0;
    bool firstLaunch = true;
    bool orientationChangeInProgress = false;
    // Cancels a running stock download (the network handler's by default); the HUD tap calls it.
    std::function<void()> cancelStockDownload;
    services::PhotoFetchResultPtr photoAssetsFetchResult;
    // The library serving the thumbnails; set by the first opening of MY PHOTOS.
    services::PhotoLibrary* imageManager = nullptr;

    // Views.
    std::shared_ptr<ui::View> headerView, headerBottomBorderView;
    std::shared_ptr<ui::Button> infoButton;
    std::shared_ptr<SCBButton> cancelButton;
    std::shared_ptr<ui::ImageView> logoImageView;
    std::shared_ptr<SCBCustomScrollView> optionButtonsScrollView;
    std::shared_ptr<ui::View> optionButtonsContainerView;
    std::shared_ptr<SCBButton> projectsButton, canvasButton, myPhotosButton, stockImagesButton, colorsButton;
    std::shared_ptr<ui::View> backgroundOptionSelectionView;
    std::shared_ptr<ui::ScrollView> backgroundOptionsScrollView;
    std::shared_ptr<ui::View> projectsContainerView, canvasOptionsContainerView, myPhotosContainerView,
        stockImagesContainerView, colorsContainerView;
    std::shared_ptr<ui::CollectionView> projectsCollectionView, canvasOptionsCollectionView,
        myPhotosCollectionView, stockImagesCollectionView, backgroundColorsCollectionView;
    std::shared_ptr<SCBButton> noProjectsButton, myPhotosErrorButton;
    std::shared_ptr<SCBTermsNotificationBar> termsNotificationBar;
    std::shared_ptr<ui::TextField> stockImageSearchTextField;
    std::shared_ptr<ui::View> stockImageSearchTextFieldRightView;
    std::shared_ptr<ui::Button> stockImageSearchTextFieldRightViewButton,
        clearStockImageSearchTextFieldButton;
    std::shared_ptr<ui::View> stockImagesLoadingWarningContainerView;
    std::shared_ptr<ui::Label> stockImagesLoadingWarningLabel;
    std::shared_ptr<SCBButton> stockImagesLoadingRetryButton;
    std::shared_ptr<ui::ActivityIndicatorView> activityIndicatorView;

    void viewDidLoad() override;
    void updateViewConstraints() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewWillTransitionToSize(gfx::Size size, ui::TransitionCoordinator& coordinator) override;

    static constexpr double kTabHeight = 40;
    static constexpr double kTabMargin = 25;

    // A saved project read whole for the editor, as Edit and Duplicate read it (on any thread; they
    // run it on the background queue): the list holds only what its cells need. Why it cannot be
    // opened otherwise: its archive cannot be read, it holds more than the editor builds or would
    // cost more to open than a design may (told from its records, its pictures inside left out,
    // before anything large is made of it), or its background picture is gone, damaged or too
    // large (the picture's error, a text of the localisation tables: localizedError).
    struct ProjectForEditor {
        SCBProjectPtr project;
        std::optional<core::Error> error;
        bool localizedError = false;
    };
    static ProjectForEditor readProjectForEditor(const std::string& projectID);

private:
    void
    adjustBackgroundOptionsScrollViewContentOffsetBasedOnButton(const std::shared_ptr<SCBButton>& button);
    void adjustOptionButtonsScrollViewBasedOnButton(const std::shared_ptr<SCBButton>& button);
    void selectBackgroundButton(const std::shared_ptr<SCBButton>& button);
    void updateSharedObjectAccordingWithBackgroundOption(std::int32_t option);
    void progressHUDTouched();
    // A project's cell, its thumbnail decoded on the workers at the cell's size.
    std::shared_ptr<ui::CollectionViewCell> projectCell(ui::CollectionView& grid,
                                                        const ui::IndexPath& indexPath);
    void selectProject(ui::CollectionView& grid, const ui::IndexPath& indexPath);
    void selectColor(int item);
    // Edit and Duplicate: the project read whole and checked as the editor would on the background
    // queue, behind the progress indicator; one that cannot be opened is refused with the reason.
    void readProjectForEditorThen(
        const SCBProjectPtr& listed,
        std::function<void(SCBBackgroundSelectViewController&, const SCBProjectPtr&)> then);
    void editProject(const SCBProjectPtr& project);
    void duplicateProject(const SCBProjectPtr& project);
    // A new design on `image`, with `record` (by default a fresh one from this screen's record).
    void presentEditorWithImage(const gfx::ImagePtr& image,
                                std::shared_ptr<SCBSharedObject> record = nullptr);
    void presentEditorForProject(const SCBProjectPtr& project);
    void presentEditorOnBlankCanvas(gfx::Size size);
    std::weak_ptr<SCBProjectEditViewControllerDelegate> editorDelegate();
    void tappedInfoButton();
    std::shared_ptr<ui::CollectionView> makeGrid(const std::shared_ptr<ui::View>& page);
    std::vector<std::shared_ptr<SCBButton>> offeredButtons() const;
    // The five grids, in page order.
    std::vector<std::shared_ptr<ui::CollectionView>> grids() const;
    // MY PHOTOS (in its own file).
    void setUpMyPhotosPage();
    void openMyPhotos();
    // A new answer to the consent question shows on a page that showed the old one.
    void photoLibraryAccessDidChange();
    void showMyPhotosError(const std::string& title);
    std::shared_ptr<ui::CollectionViewCell> myPhotosCell(ui::CollectionView& grid,
                                                         const ui::IndexPath& indexPath);
    void selectPhoto(const ui::IndexPath& indexPath);
    void handOffPhotoData(const core::Data& data, gfx::ImageOrientation orientation);
    void presentCloudAlert(const services::PhotoAsset& asset);
    int slotOf(const std::shared_ptr<SCBButton>& button) const;

    void buildStockPage();
    void layoutStockPage(gfx::Size page);
    void openStockList();
    std::shared_ptr<ui::CollectionViewCell> stockImageCell(ui::CollectionView& grid,
                                                           const ui::IndexPath& indexPath);
    std::shared_ptr<ui::CollectionReusableView> stockFooter(ui::CollectionView& grid,
                                                            const ui::IndexPath& indexPath);
    void selectStockImage(int item);
    void runNewStockSearch();
    void requestNextStockPage();
    void closePresentedScreensThenHandOff();

    std::shared_ptr<ui::TransitioningDelegate> m_customTransitionDelegate;
    gfx::ImagePtr m_handedOverImage; // on its way to the crop screen
    // The list of projects is read on the background queue (loadAndShowProjects): whether a
    // listing is on its way, whether another was asked for meanwhile, and whether one has come,
    // before which the page shows neither the grid nor the no-projects button.
    bool m_listingProjects = false;
    bool m_listProjectsAgain = false;
    bool m_projectsListed = false;
    // Why the last listing could not read the projects at all, shown in place of the no-projects
    // text.
    std::optional<core::Error> m_projectsUnreadable;
    void showProjects(std::vector<SCBProjectPtr> projects);
    core::Observation m_progressTouchObservation;
    core::Observation m_photoAccessObservation;
    bool m_didSetupConstraints = false;
    double m_cellWidthBasis = -1;
    // The thumbnail request each photo cell waits for, cancelled when the cell shows another asset.
    std::unordered_map<const ui::CollectionViewCell*, services::PhotoLibrary::RequestId> m_photoRequests;
    // The asset each photo cell was last filled with: a cell that comes back for another one
    // drops the picture it drew.
    std::unordered_map<const ui::CollectionViewCell*, std::string> m_photoCellAssets;
    // The project and size each project cell was last filled for, and the thumbnail it waits for:
    // a cell that comes back for another project drops the picture it drew and the request it made;
    // one filled again for the same project and size waits for the request on its way.
    struct ProjectCellFill {
        std::string projectID;
        double side = 0;
        std::shared_ptr<SCBProjectsManager::ThumbnailRequest> request;
    };
    std::unordered_map<const ui::CollectionViewCell*, ProjectCellFill> m_projectCells;
};
