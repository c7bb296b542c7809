/*
 * Builds the picture picker screen in code: a top bar with a title and one left button, a
 * collection view that shows either the album list or one album's pictures as a grid, and a label
 * for an empty album. reload fills the album list and each album's contents once, in loadView.
 * showAlbums and showAlbum switch m_album, and every data source and delegate method reads m_album
 * to choose rows or grid cells, their sizes and their spacing. Thumbnail loads each cell's image
 * from the library, and GridLayout keeps a short last row aligned to the left. pick reads and
 * decodes the asset off the main thread, then finish dismisses the picker and calls completion.
 */
#include "platform/services/PicturePicker.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/ImageDecoder.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/collection/CollectionViewCell.h"
#include "platform/ui/collection/CollectionViewFlowLayout.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Look.h"
#include "platform/ui/controls/ProgressHUD.h"

#include <algorithm>
#include <cmath>

namespace services {

namespace {

// Reuse identifiers. Each is registered with its cell class in loadView and passed again when a
// cell is dequeued, so each pair must match.
constexpr const char* kPictureCell = "picture";
constexpr const char* kAlbumCell = "album";
// Side of the album-row thumbnail, in points. With the 72-point row height, the thumbnail sits 8
// points from the top and from the bottom.
constexpr double kAlbumThumbnail = 56;
constexpr gfx::Color kBarColor{0.97, 0.97, 0.97, 1};
constexpr gfx::Color kSeparatorColor{0.235, 0.235, 0.263, 0.29};
constexpr gfx::Color kPlaceholderColor{0.9, 0.9, 0.92, 1};

// A thumbnail that keeps to the asset it was asked for, however late the library answers.
class Thumbnail {
public:
    explicit Thumbnail(std::shared_ptr<ui::ImageView> view)
        : m_view(std::move(view)) {}
    // Cancels the cell's previous request and clears the image first, so a reused cell never shows
    // the last asset while the new one loads. A missing asset leaves only the placeholder
    // background. The size asked for is in pixels: a 92-point square on a 3x screen asks for 276
    // by 276. The callback holds the view only weakly, so an answer arriving after the cell is
    // gone does nothing, and a null image keeps what is shown.
    void show(PhotoLibrary& library, const std::optional<PhotoAsset>& asset, gfx::Size points) {
        if (m_request) library.cancelImageRequest(*m_request);
        m_request.reset();
        m_view->setImage(nullptr);
        if (!asset) return;
        double scale = core::SystemInfo::shared().screenScale();
        std::weak_ptr<ui::ImageView> weak = m_view;
        m_request = library.requestImage(*asset, {points.width * scale, points.height * scale},
                                         PhotoContentMode::AspectFill, [weak](gfx::ImagePtr image, bool) {
                                             if (auto view = weak.lock(); view && image)
                                                 view->setImage(image);
                                         });
    }

private:
    std::shared_ptr<ui::ImageView> m_view;
    // The id of the last request made, kept so the next show can cancel it.
    std::optional<PhotoLibrary::RequestId> m_request;
};

// Shared look of both cells' thumbnails: the picture fills its frame and is cropped to it, and the
// placeholder color shows until an image arrives.
std::shared_ptr<ui::ImageView> makeThumbnailView() {
    auto view = std::make_shared<ui::ImageView>();
    view->setContentMode(ui::ContentMode::ScaleAspectFill);
    view->setClipsToBounds(true);
    view->setBackgroundColor(kPlaceholderColor);
    return view;
}

class PictureCell final : public ui::CollectionViewCell {
public:
    // m_image is declared before m_thumbnail, so it is built first and the thumbnail gets that
    // same view. Reordering the fields would hand the thumbnail a view that is not built yet.
    explicit PictureCell(const gfx::Rect& frame)
        : CollectionViewCell(frame)
        , m_image(makeThumbnailView())
        , m_thumbnail(m_image) {
        contentView()->addSubview(m_image);
    }
    // size is the cell's size in points from the delegate's size method, so the image asked for
    // matches the grid square.
    void configure(PhotoLibrary& library, const PhotoAsset& asset, gfx::Size size) {
        m_thumbnail.show(library, asset, size);
    }
    void layoutSubviews() override {
        CollectionViewCell::layoutSubviews();
        // The image fills the whole cell; the gaps between pictures come from the grid's spacing.
        m_image->setFrame(contentView()->bounds());
    }

private:
    std::shared_ptr<ui::ImageView> m_image;
    Thumbnail m_thumbnail;
};

class AlbumCell final : public ui::CollectionViewCell {
public:
    explicit AlbumCell(const gfx::Rect& frame)
        : CollectionViewCell(frame)
        , m_image(makeThumbnailView())
        , m_thumbnail(m_image)
        , m_title(std::make_shared<ui::Label>())
        , m_count(std::make_shared<ui::Label>())
        , m_separator(ui::View::create()) {
        m_image->layer()->setCornerRadius(4);
        m_count->setTextColor(ui::look::kSystemGray);
        m_separator->setBackgroundColor(kSeparatorColor);
        // All four views are added to the content view so they move with it; their frames are set
        // in layoutSubviews.
        for (const auto& view :
             {ui::ViewPtr(m_image), ui::ViewPtr(m_title), ui::ViewPtr(m_count), m_separator})
            contentView()->addSubview(view);
    }
    // contents is the album's fetch from reload, so the count matches what the album will show.
    // The last asset of that fetch becomes the thumbnail. The list's fetch keeps ascending order
    // (showAlbum turns ascending off to get newest first), so the last asset is the newest. An
    // empty fetch gives no asset, and Thumbnail then shows just the placeholder.
    void configure(PhotoLibrary& library, const PhotoAlbum& album, const PhotoFetchResult& contents) {
        m_title->setText(album.title);
        m_count->setText(std::to_string(contents.count()));
        std::optional<PhotoAsset> newest;
        if (contents.count()) newest = contents.objectAtIndex(contents.count() - 1);
        m_thumbnail.show(library, newest, {kAlbumThumbnail, kAlbumThumbnail});
    }
    void layoutSubviews() override {
        CollectionViewCell::layoutSubviews();
        gfx::Rect bounds = contentView()->bounds();
        // Centres the thumbnail vertically: in a 72-point row, (72 - 56) / 2 = 8.
        double top = (bounds.height() - kAlbumThumbnail) / 2;
        m_image->setFrame({16, top, kAlbumThumbnail, kAlbumThumbnail});
        // Text starts to the right of the thumbnail, at 16 + 56 + 14 = 86 points. Its width keeps
        // a 16-point right margin and is clamped at 0 on a narrow cell.
        double x = 16 + kAlbumThumbnail + 14;
        double width = std::max(0.0, bounds.width() - x - 16);
        // The title sits just above the middle line and the count just below it: in a 72-point row
        // the title spans 14 to 36 and the count spans 38 to 58.
        m_title->setFrame({x, bounds.height() / 2 - 22, width, 22});
        m_count->setFrame({x, bounds.height() / 2 + 2, width, 20});
        // A half-point line along the bottom, starting under the text and running to the right
        // edge. The rows have no spacing between them, so this line is what separates them.
        m_separator->setFrame({x, bounds.height() - 0.5, bounds.width() - x, 0.5});
    }

private:
    std::shared_ptr<ui::ImageView> m_image;
    Thumbnail m_thumbnail;
    std::shared_ptr<ui::Label> m_title;
    std::shared_ptr<ui::Label> m_count;
    ui::ViewPtr m_separator;
};

// The flow layout spreads a short last row across the width; a grid of pictures keeps every item
// under the column it would take in a full row, so the last row starts at the left.
class GridLayout final : public ui::CollectionViewFlowLayout {
public:
    // Runs after the flow layout has laid out the items. Item 0's y marks the first row, and each
    // following item with that same y adds its x as a column; the loop stops at the first item on
    // another row or past the end. With no items, item 0 has no attributes, the loop never runs,
    // m_columns stays empty and align changes nothing.
    void prepareLayout() override {
        CollectionViewFlowLayout::prepareLayout();
        m_columns.clear();
        auto first = CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath({0, 0});
        for (int item = 0; first; ++item) {
            auto attributes = CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath({0, item});
            if (!attributes || attributes->frame.y() != first->frame.y()) break;
            m_columns.push_back(attributes->frame.x());
        }
    }
    std::vector<ui::CollectionViewLayoutAttributes>
    layoutAttributesForElementsInRect(const gfx::Rect& rect) const override {
        // Both the rect query and the single-item query are aligned, so the frames agree whichever
        // one the collection view asks for.
        auto elements = CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
        for (auto& attributes : elements)
            align(attributes);
        return elements;
    }
    std::optional<ui::CollectionViewLayoutAttributes>
    layoutAttributesForItemAtIndexPath(const ui::IndexPath& indexPath) const override {
        auto attributes = CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(indexPath);
        if (attributes) align(*attributes);
        return attributes;
    }

private:
    // Only cells in section 0 move, and only horizontally; their y and size stay as the flow
    // layout set them. With columns at x 0, 94, 188 and 282, item 9 takes column 9 % 4 = 1 and
    // moves to x 94, even when it is alone on a short last row.
    void align(ui::CollectionViewLayoutAttributes& attributes) const {
        if (!attributes.isCell() || attributes.indexPath.section != 0 || m_columns.empty()) return;
        attributes.frame.origin.x = m_columns[size_t(attributes.indexPath.item) % m_columns.size()];
    }
    std::vector<double> m_columns; // the left edge of each column, from the first row
};

} // namespace

// Starts on the album list. The full-screen style makes the picker cover the screen when it is
// presented.
PicturePicker::PicturePicker(PhotoLibrary& library)
    : m_library(library) {
    title = "Albums";
    modalPresentationStyle = ui::ModalPresentationStyle::FullScreen;
}

// The same options fetch an album's contents for the list and, once showAlbum turns ascending off,
// for its grid.
PhotoFetchOptions PicturePicker::optionsFor(const PhotoAlbum& album) const {
    return {album.localIdentifier, true};
}

// Rebuilds the album list and keeps m_albumContents parallel to it, index for index, because the
// cells read both vectors with the same index. "All Pictures" goes first, then the library's
// albums, and each album's contents are fetched once here.
void PicturePicker::reload() {
    m_albums.clear();
    m_albumContents.clear();
    m_albums.push_back({"All Pictures", "", {}});
    for (PhotoAlbum& album : m_library.fetchAlbums())
        m_albums.push_back(std::move(album));
    for (const PhotoAlbum& album : m_albums)
        m_albumContents.push_back(m_library.fetchAssets(optionsFor(album)));
    // Albums without pictures are of no use here (the whole library always shows).
    for (size_t i = m_albums.size(); i-- > 1;) {
        if (m_albumContents[i]->count() == 0) {
            m_albums.erase(m_albums.begin() + long(i));
            m_albumContents.erase(m_albumContents.begin() + long(i));
        }
    }
}

// The album list and its contents are loaded before any view is built, so the collection's first
// reload already has them.
void PicturePicker::loadView() {
    reload();
    auto root = ui::View::create();
    root->setBackgroundColor(gfx::Color::white());

    auto bar = ui::View::create();
    bar->setBackgroundColor(kBarColor);
    // The bar and its line get tags 1 and 2 so viewDidLayoutSubviews can find them without fields.
    bar->setTag(1);
    root->addSubview(bar);
    auto line = ui::View::create();
    line->setBackgroundColor(kSeparatorColor);
    line->setTag(2);
    bar->addSubview(line);
    m_titleLabel = std::make_shared<ui::Label>();
    m_titleLabel->setTextAlignment(txt::TextAlignment::Center);
    bar->addSubview(m_titleLabel);
    m_leftButton = ui::Button::create(ui::ButtonType::System);
    // The button's action holds the picker only weakly, so the button, owned by the picker's view,
    // does not keep the picker alive. shared_from_this needs the picker to be owned by a
    // shared_ptr, as create provides.
    std::weak_ptr<PicturePicker> weak = std::static_pointer_cast<PicturePicker>(shared_from_this());
    m_leftButton->addAction(ui::ControlEvents::TouchUpInside, [weak](ui::Control&, const ui::Event*) {
        auto self = weak.lock();
        if (!self) return;
        // One button does two jobs: it goes back to the album list while an album is shown, and
        // cancels the picker otherwise.
        if (self->m_album)
            self->showAlbums();
        else
            self->cancel();
    });
    bar->addSubview(m_leftButton);

    auto layout = std::make_shared<GridLayout>();
    // Spacing is left at zero here; the delegate methods supply it per mode, giving the grid its
    // gaps and the album list none.
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    m_collection = ui::CollectionView::create({}, layout);
    m_collection->setBackgroundColor(gfx::Color::white());
    m_collection->registerClass<PictureCell>(kPictureCell);
    m_collection->registerClass<AlbumCell>(kAlbumCell);
    // The picker is both the data source and the delegate.
    m_collection->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(
        std::static_pointer_cast<PicturePicker>(shared_from_this())));
    m_collection->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<PicturePicker>(shared_from_this())));
    root->addSubview(m_collection);

    m_emptyLabel = std::make_shared<ui::Label>();
    m_emptyLabel->setTextColor(ui::look::kSystemGray);
    m_emptyLabel->setTextAlignment(txt::TextAlignment::Center);
    m_emptyLabel->setNumberOfLines(0);
    m_emptyLabel->setText("No pictures yet.\nPictures in your Pictures folder appear here.");
    root->addSubview(m_emptyLabel);
    setView(root);
    // Called last because showAlbums updates the bar and the collection only once m_collection
    // exists; before that it only resets state.
    showAlbums();
}

// Lays out the bar below the safe area. The bar covers the status area plus kBarHeight, so with a
// 47-point top inset it is 91 points tall and its hairline sits at y 90.5. The title keeps 100
// points free on each side, clear of the 90-point button that starts at x 8. The collection takes
// the rest of the screen, and the empty label takes the same area inset by 24.
void PicturePicker::viewDidLayoutSubviews() {
    gfx::Rect bounds = view()->bounds();
    double top = view()->safeAreaInsets().top;
    if (ui::View* bar = view()->viewWithTag(1)) {
        bar->setFrame({0, 0, bounds.width(), top + kBarHeight});
        if (ui::View* line = bar->viewWithTag(2))
            line->setFrame({0, top + kBarHeight - 0.5, bounds.width(), 0.5});
    }
    m_leftButton->setFrame({8, top, 90, kBarHeight});
    m_titleLabel->setFrame({100, top, std::max(0.0, bounds.width() - 200), kBarHeight});
    gfx::Rect content{0, top + kBarHeight, bounds.width(), std::max(0.0, bounds.height() - top - kBarHeight)};
    // Cell sizes depend on the collection's width, so the layout is invalidated only when the size
    // actually changes. The columns are then recomputed after a resize without redoing the layout
    // on every pass.
    bool resized = m_collection->frame().width() != content.width() ||
                   m_collection->frame().height() != content.height();
    m_collection->setFrame(content);
    m_emptyLabel->setFrame(content.insetBy(24, 24));
    if (resized) m_collection->collectionViewLayout()->invalidateLayout();
}

// Clears the shown album and its pictures, which switches every data source method back to album
// rows. Without a loaded view it only resets this state, so it can be called before loadView.
void PicturePicker::showAlbums() {
    m_album.reset();
    m_pictures.reset();
    title = "Albums";
    if (!m_collection) return;
    m_titleLabel->setText(title);
    m_leftButton->setTitle("Cancel");
    m_emptyLabel->setHidden(true);
    m_collection->reloadData();
}

void PicturePicker::showAlbum(size_t index) {
    // An index past the list is ignored. The album is copied into m_album, and its pictures are
    // fetched again with the newest first instead of reusing the list's fetch.
    if (index >= m_albums.size()) return;
    m_album = m_albums[index];
    // Newest first, as a camera roll reads.
    PhotoFetchOptions options = optionsFor(*m_album);
    options.ascending = false;
    m_pictures = m_library.fetchAssets(options);
    title = m_album->title;
    if (!m_collection) return;
    m_titleLabel->setText(title);
    m_leftButton->setTitle("Albums");
    // The empty label shows only when this fetch has no pictures. The grid scrolls back to the top
    // so a new album does not open at the previous album's scroll offset.
    m_emptyLabel->setHidden(m_pictures->count() > 0);
    m_collection->reloadData();
    m_collection->setContentOffset({0, 0});
}

void PicturePicker::pick(size_t index) {
    // Ignores the tap when no album is shown, when the index is past the end, while an earlier
    // pick is still being read, or once the picker has finished.
    if (!m_pictures || index >= m_pictures->count() || m_picking || m_finished) return;
    const PhotoAsset asset = m_pictures->objectAtIndex(index);
    // Read and decoded on the workers while the progress indicator shows; the screen goes on
    // drawing, and later taps wait for this one.
    m_picking = true;
    ui::ProgressHUD::show();
    std::weak_ptr<PicturePicker> weak = std::static_pointer_cast<PicturePicker>(shared_from_this());
    // Copied now, on the main thread, so the worker never reads the picker's field.
    const int maxPixelSize = maximumPixelSize;
    // Every answer, good or bad, comes back through this closure, which moves to the main thread
    // before it touches the picker or the HUD. The result is moved into a shared_ptr so the
    // closure given to dispatchMain holds it by pointer. m_picking is cleared only if the picker
    // still exists.
    auto picked = [weak, asset](core::Result<gfx::ImagePtr> image) {
        core::dispatchMain(
            [weak, asset, image = std::make_shared<core::Result<gfx::ImagePtr>>(std::move(image))] {
                auto self = weak.lock();
                if (self) self->m_picking = false;
                if (!image->ok()) {
                    // Said to the person, and the picker stays open for another choice.
                    core::log("Picture picker: cannot open ", asset.localIdentifier, ": ",
                              image->error().description);
                    ui::ProgressHUD::showErrorWithStatus(image->error().description);
                    return;
                }
                // The HUD is dismissed even when the picker is gone, so it never stays on screen.
                // finish then hands back the asset together with the decoded image.
                ui::ProgressHUD::dismiss();
                if (!self) return;
                self->finish(PickedPicture{asset, **image});
            });
    };
    // No progress handler is given. A cancelled answer, or one without data, skips decoding and
    // reports the library's error when there is one, otherwise a generic read error.
    m_library.requestImageDataWithProgress(asset, nullptr, [picked, maxPixelSize](PhotoDataAnswer answer) {
        if (answer.cancelled || !answer.data) {
            picked(answer.error ? *answer.error : core::platformError(30, "The picture could not be read"));
            return;
        }
        core::WorkerPool::shared().submit([picked, maxPixelSize, bytes = std::move(answer.data->data),
                                           orientation = answer.data->orientation] {
            // Decoding applies the opened-picture limits and, when maximumPixelSize is positive,
            // scales the longer side down during the decode. A decode failure reaches picked as an
            // error.
            gfx::DecodeOptions options;
            options.limits = gfx::openedPictureLimits();
            options.maxPixelSize = maxPixelSize;
            auto image = gfx::decodeImage(bytes, options);
            // The library says how the picture stands; it replaces what the decoder read.
            if (image) image = (*image)->withOrientation(orientation);
            picked(std::move(image));
        });
    });
}

void PicturePicker::cancel() {
    finish(std::nullopt);
}

void PicturePicker::finish(std::optional<PickedPicture> picture) {
    // Runs at most once, and m_finished also stops pick from starting anything afterwards. Caching
    // is stopped for all assets.
    if (m_finished) return;
    m_finished = true;
    m_library.stopCachingImagesForAllAssets();
    auto self = std::static_pointer_cast<PicturePicker>(shared_from_this());
    // report holds a strong pointer, so the picker lives until the completion has run. completion
    // is moved out of the field before it is called.
    auto report = [self, picture] {
        if (auto completion = std::move(self->completion)) completion(picture);
    };
    // A presented picker reports after its dismissal animation ends; a picker that was never
    // presented reports at once.
    if (presentingViewController())
        dismissViewControllerAnimated(true, report);
    else
        report();
}

int PicturePicker::collectionViewNumberOfItemsInSection(ui::CollectionView&, int) {
    // In album mode this counts the fetched pictures, or 0 if there is no fetch. Otherwise there
    // is one row per album, including "All Pictures".
    if (m_album) return m_pictures ? int(m_pictures->count()) : 0;
    return int(m_albums.size());
}

std::shared_ptr<ui::CollectionViewCell>
PicturePicker::collectionViewCellForItemAtIndexPath(ui::CollectionView& collection,
                                                    const ui::IndexPath& indexPath) {
    // The size comes from the delegate's own size method, which always returns a value, so the
    // thumbnail asks for exactly the cell's size.
    auto size =
        collectionViewLayoutSizeForItemAtIndexPath(collection, *collection.collectionViewLayout(), indexPath);
    if (m_album) {
        auto cell =
            std::static_pointer_cast<PictureCell>(collection.dequeueReusableCell(kPictureCell, indexPath));
        // The item index is the position in the newest-first fetch, so item 0 is the newest
        // picture.
        cell->configure(m_library, m_pictures->objectAtIndex(size_t(indexPath.item)), *size);
        return cell;
    }
    auto cell = std::static_pointer_cast<AlbumCell>(collection.dequeueReusableCell(kAlbumCell, indexPath));
    // The album and its contents share the index, because reload keeps the two vectors paired.
    cell->configure(m_library, m_albums[size_t(indexPath.item)], *m_albumContents[size_t(indexPath.item)]);
    return cell;
}

void PicturePicker::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& collection,
                                                           const ui::IndexPath& indexPath) {
    // Deselected at once, without animation, so no cell stays highlighted. The tap then opens the
    // picture or the album at the same index.
    collection.deselectItemAtIndexPath(indexPath, false);
    if (m_album)
        pick(size_t(indexPath.item));
    else
        showAlbum(size_t(indexPath.item));
}

std::optional<gfx::Size>
PicturePicker::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& collection,
                                                          ui::CollectionViewLayout&, const ui::IndexPath&) {
    double width = collection.bounds().width();
    // Album rows span the full width and are kAlbumRowHeight tall.
    if (!m_album) return gfx::Size{width, kAlbumRowHeight};
    // Square cells, kColumns to a row with hairline gaps; the cell ends are rounded down so a row
    // always fits.
    double side = std::floor((width - kSpacing * (kColumns - 1)) / kColumns);
    // For a 375-point width, (375 - 2 × 3) / 4 = 92.25, which floors to 92, and four cells with
    // three gaps take 374 points. A result below 1, as with a width of 0 before the first layout,
    // still gives 1-by-1 cells.
    return gfx::Size{std::max(1.0, side), std::max(1.0, side)};
}

std::optional<double>
PicturePicker::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                       ui::CollectionViewLayout&, int) {
    // The grid uses kSpacing, matching the gap the cell side was computed with. The album list
    // uses 0 so its rows touch.
    return m_album ? kSpacing : 0;
}

std::optional<double>
PicturePicker::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                            ui::CollectionViewLayout&, int) {
    return m_album ? kSpacing : 0;
}

} // namespace services
