#pragma once
// The picture picker: a full-screen browser of the photo library. It opens on the list of albums
// ("All Pictures" first, then the Pictures folder's sub-folders, each with its newest picture and
// its count); an album shows its pictures newest first in a grid of square thumbnails. Tapping a
// picture reads and decodes it on the workers (the progress indicator showing), then closes the
// picker and hands back that picture; one that cannot be read shows the error and the picker stays.
// Cancel hands back nothing.

#include "platform/services/PhotoLibrary.h"
#include "platform/ui/collection/CollectionViewDataSource.h"
#include "platform/ui/collection/CollectionViewDelegate.h"
#include "platform/ui/screens/ViewController.h"

#include <functional>
#include <memory>
#include <optional>

namespace ui {
class Button;
class CollectionView;
class Label;
} // namespace ui

namespace services {

struct PickedPicture {
    PhotoAsset asset;
    // The decoded picture, in its stored orientation (Image::orientation says how to show it).
    gfx::ImagePtr image;
};

class PicturePicker : public ui::ViewController,
                      public ui::CollectionViewDataSource,
                      public ui::CollectionViewDelegateFlowLayout {
public:
    using Completion = std::function<void(std::optional<PickedPicture>)>;

    explicit PicturePicker(PhotoLibrary& library);
    static std::shared_ptr<PicturePicker> create(PhotoLibrary& library = PhotoLibrary::shared()) {
        return std::make_shared<PicturePicker>(library);
    }

    Completion completion;
    // When positive, the picked picture's longer side is at most this many pixels (the size the
    // next screen needs), scaled while it is decoded.
    int maximumPixelSize = 0;

    static constexpr double kBarHeight = 44;
    static constexpr double kAlbumRowHeight = 72;
    static constexpr int kColumns = 4;
    static constexpr double kSpacing = 2;

    // The album shown, or none while the album list is up.
    const std::optional<PhotoAlbum>& shownAlbum() const { return m_album; }
    const std::vector<PhotoAlbum>& albums() const { return m_albums; }
    const PhotoFetchResultPtr& pictures() const { return m_pictures; }
    // What the screen's taps do (tests call these too).
    void showAlbum(size_t index);
    void showAlbums();
    void pick(size_t index);
    void cancel();

    void loadView() override;
    void viewDidLayoutSubviews() override;

    int collectionViewNumberOfItemsInSection(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(ui::CollectionView&,
                                                                                  ui::CollectionViewLayout&,
                                                                                  int) override;
    std::optional<double>
    collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(ui::CollectionView&,
                                                                 ui::CollectionViewLayout&, int) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    std::optional<gfx::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                        ui::CollectionViewLayout&,
                                                                        const ui::IndexPath&) override;

private:
    void reload();
    void finish(std::optional<PickedPicture> picture);
    PhotoFetchOptions optionsFor(const PhotoAlbum& album) const;

    PhotoLibrary& m_library;
    std::vector<PhotoAlbum> m_albums; // "All Pictures" (identifier "") first
    std::vector<PhotoFetchResultPtr> m_albumContents;
    std::optional<PhotoAlbum> m_album;
    PhotoFetchResultPtr m_pictures;
    bool m_finished = false;
    bool m_picking = false; // a picked picture is being read and decoded
    std::shared_ptr<ui::CollectionView> m_collection;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Button> m_leftButton;
    std::shared_ptr<ui::Label> m_emptyLabel;
};

} // namespace services
