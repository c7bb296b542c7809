#pragma once
// The cells of the home screen's grids: a saved project's thumbnail, a canvas preset (a sample
// square with the ratio's picture and its name), the picture cell of the photo, stock and colour
// grids (a picture that may fade in, a "NEW!" mark and a photographer credit), and the album
// browser's tile of the photo grid (a picture over a two-line caption, both faint).

#include "platform/ui/collection/CollectionViewCell.h"

#include <cstdint>
#include <memory>

class SCBButton;
class SCBBackgroundImageCell;
class SCBLabel;
namespace ui {
class ImageView;
class Label;
} // namespace ui

class SCBProjectCell : public ui::CollectionViewCell {
public:
    explicit SCBProjectCell(const gfx::Rect& frame = {});
    void layoutSubviews() override;
    // A selected cell shows a 2-point border.
    void setSelected(bool selected) override;

    std::shared_ptr<ui::ImageView> imageView;
};

class SCBCanvasOptionCell : public ui::CollectionViewCell {
public:
    explicit SCBCanvasOptionCell(const gfx::Rect& frame = {});
    void layoutSubviews() override;

    std::shared_ptr<ui::View> canvasSampleView;
    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Label> nameLabel;
};

class SCBBackgroundImageCellDelegate {
public:
    virtual ~SCBBackgroundImageCellDelegate() = default;
    virtual void backgroundImageCellTappedAuthorButtonWithTag(SCBBackgroundImageCell& cell,
                                                              std::int32_t tag) = 0;
};

class SCBBackgroundImageCell : public ui::CollectionViewCell {
public:
    explicit SCBBackgroundImageCell(const gfx::Rect& frame = {});
    void layoutSubviews() override;

    // Without animation the picture shows at once; with it, it fades in over the duration. A
    // reused cell keeps the alpha it reached.
    void animate(bool animate, float duration);
    void tappedButton();

    std::weak_ptr<SCBBackgroundImageCellDelegate> delegate;
    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<ui::Label> imageNewLabel;
    std::shared_ptr<SCBButton> authorButton;
};

class SCBImageTextCell : public ui::CollectionViewCell {
public:
    explicit SCBImageTextCell(const gfx::Rect& frame = {});
    void layoutSubviews() override;

    // The picture sits unscaled at the bottom of the upper 45 % of the cell; the caption fills the
    // rest below it.
    static constexpr double kImageHeightFraction = 0.45;

    std::shared_ptr<ui::ImageView> imageView;
    std::shared_ptr<SCBLabel> textLabel;
};
