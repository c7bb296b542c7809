#pragma once
// A Button is a control that shows a title, an image and a background image, each chosen per
// state: the value set for the exact state, else the one for the normal state (so a selected
// button that is pressed shows its normal values unless selected|highlighted has its own).
//
// Layout: the content rectangle is the bounds inset by contentEdgeInsets. The image and the title
// sit side by side (image first) as one group placed by the content alignments; each of the two is
// then placed as if the content rectangle were inset by its own edge insets, so an inset moves a
// centred element by half its amount and an edge-aligned one by all of it. The title wraps within
// the width the image leaves; the background image fills the bounds.
//
// A custom button (the default) draws a white title and its images as they are. A system button
// draws its title and its images (as templates) in the tint colour, dims them while pressed and
// greys them out while disabled. Either kind darkens its image while pressed and fades it while
// disabled, unless told not to or given an image for that state.

#include "platform/gfx/Image.h"
#include "platform/text/AttributedString.h"
#include "platform/ui/controls/Control.h"

#include <map>
#include <optional>
#include <string>

namespace ui {

class ImageView;
class Label;

enum class ButtonType { Custom, System };

class Button : public Control {
public:
    explicit Button(const gfx::Rect& frame = {})
        : Button(ButtonType::Custom, frame) {}
    explicit Button(ButtonType type, const gfx::Rect& frame = {});
    static std::shared_ptr<Button> create(ButtonType type = ButtonType::Custom, const gfx::Rect& frame = {}) {
        return std::make_shared<Button>(type, frame);
    }

    ButtonType buttonType() const { return m_type; }

    // Per-state values; nothing (nullopt, nullptr) removes the state's own value.
    void setTitle(std::optional<std::string> title, ControlState state = ControlState::Normal);
    void setAttributedTitle(std::optional<txt::AttributedString> title,
                            ControlState state = ControlState::Normal);
    void setTitleColor(std::optional<gfx::Color> color, ControlState state = ControlState::Normal);
    void setImage(gfx::ImagePtr image, ControlState state = ControlState::Normal);
    void setBackgroundImage(gfx::ImagePtr image, ControlState state = ControlState::Normal);
    // What a state shows (with the fallback to normal, and the defaults for colours).
    std::optional<std::string> titleForState(ControlState state) const;
    std::optional<txt::AttributedString> attributedTitleForState(ControlState state) const;
    gfx::Color titleColorForState(ControlState state) const;
    gfx::ImagePtr imageForState(ControlState state) const;
    gfx::ImagePtr backgroundImageForState(ControlState state) const;
    // What the current state shows.
    std::optional<std::string> currentTitle() const { return titleForState(state()); }
    gfx::Color currentTitleColor() const { return titleColorForState(state()); }
    gfx::ImagePtr currentImage() const { return imageForState(state()); }
    gfx::ImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The label that draws the title (its font, lines, line-break mode, alignment and font
    // shrinking are the button's to set) and the image view that draws the image (its content
    // mode likewise). Their text, colours and images are set by the button.
    const std::shared_ptr<Label>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ImageView>& imageView() const { return m_imageView; }

    gfx::EdgeInsets contentEdgeInsets() const { return m_contentEdgeInsets; }
    void setContentEdgeInsets(const gfx::EdgeInsets& insets);
    gfx::EdgeInsets titleEdgeInsets() const { return m_titleEdgeInsets; }
    void setTitleEdgeInsets(const gfx::EdgeInsets& insets);
    gfx::EdgeInsets imageEdgeInsets() const { return m_imageEdgeInsets; }
    void setImageEdgeInsets(const gfx::EdgeInsets& insets);
    bool adjustsImageWhenHighlighted() const { return m_adjustsImageWhenHighlighted; }
    void setAdjustsImageWhenHighlighted(bool adjusts);
    bool adjustsImageWhenDisabled() const { return m_adjustsImageWhenDisabled; }
    void setAdjustsImageWhenDisabled(bool adjusts);

    // The rectangles of the layout above, for the current state's content.
    virtual gfx::Rect backgroundRectForBounds(const gfx::Rect& bounds) const { return bounds; }
    virtual gfx::Rect contentRectForBounds(const gfx::Rect& bounds) const;
    virtual gfx::Rect titleRectForContentRect(const gfx::Rect& contentRect) const;
    virtual gfx::Rect imageRectForContentRect(const gfx::Rect& contentRect) const;

    // The title's and the image's sizes side by side, plus the content insets; a title adds
    // look::kButtonTitlePadding above and below.
    gfx::Size intrinsicContentSize() const override;
    gfx::Size sizeThatFits(gfx::Size) const override { return intrinsicContentSize(); }

    void layoutSubviews() override;
    // A single tap of an ancestor's recogniser gives way to the control's own action.
    bool preventsGestureRecognizer(const GestureRecognizer& recognizer, const Touch&) const override {
        return isEnabled() && isSingleTap(recognizer);
    }
    void tintColorDidChange() override { updateContent(); }

protected:
    void stateDidChange() override { updateContent(); }

private:
    template <typename T> using PerState = std::map<unsigned, T>;
    template <typename T> static const T* lookup(const PerState<T>& values, ControlState state);
    template <typename T> void store(PerState<T>& values, std::optional<T> value, ControlState state);

    bool hasTitle() const;
    gfx::Size titleSizeWithin(double width) const;
    gfx::Size imageSize() const;
    // The x of the image/title group in `area` for a group of `width`.
    double groupX(const gfx::Rect& area, double width) const;
    void updateContent();

    ButtonType m_type;
    PerState<std::string> m_titles;
    PerState<txt::AttributedString> m_attributedTitles;
    PerState<gfx::Color> m_titleColors;
    PerState<gfx::ImagePtr> m_images;
    PerState<gfx::ImagePtr> m_backgroundImages;
    std::shared_ptr<ImageView> m_backgroundView;
    std::shared_ptr<ImageView> m_imageView;
    std::shared_ptr<Label> m_titleLabel;
    gfx::EdgeInsets m_contentEdgeInsets;
    gfx::EdgeInsets m_titleEdgeInsets;
    gfx::EdgeInsets m_imageEdgeInsets;
    bool m_adjustsImageWhenHighlighted = true;
    bool m_adjustsImageWhenDisabled = true;
    // The darkened copy of an image for the pressed state, and what it was made from.
    gfx::ImagePtr m_shadedFrom;
    gfx::ImagePtr m_shaded;
    // The intrinsic size the last layout saw: a title label changed from outside (its font, say)
    // changes the button's too.
    gfx::Size m_laidOutIntrinsicSize{kNoIntrinsicMetric, kNoIntrinsicMetric};
};

} // namespace ui
