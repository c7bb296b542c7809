/*
 * Implements Button's per-state content and its layout. Each setter writes into a map keyed by the
 * state's bits and then calls updateContent. updateContent resolves the current state's title,
 * colour, background and image, pushes them into the three subviews and asks for layout.
 * layoutSubviews then puts the background at backgroundRectForBounds and places the image and the
 * title inside the content rectangle as one horizontally aligned group. The subviews are added
 * background, image, title, so the title draws on top.
 */
#include "platform/ui/controls/Button.h"

#include "platform/gfx/ImageOps.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Look.h"

#include <algorithm>

namespace ui {

Button::Button(ButtonType type, const gfx::Rect& frame)
    : Control(frame)
    , m_type(type)
    , m_backgroundView(std::make_shared<ImageView>())
    , m_imageView(std::make_shared<ImageView>())
    , m_titleLabel(std::make_shared<Label>()) {
    // Default font and middle truncation; the header leaves both for the owner to change
    // afterwards.
    m_titleLabel->setFont(txt::FontRegistry::shared().systemFont(look::kButtonFontSize));
    m_titleLabel->setLineBreakMode(txt::LineBreakMode::TruncatingMiddle);
    addSubview(m_backgroundView);
    addSubview(m_imageView);
    addSubview(m_titleLabel);
    // Runs once before any setter, so the empty title and the missing images start out hidden.
    updateContent();
}

// Per-state values.

template <typename T> const T* Button::lookup(const PerState<T>& values, ControlState state) {
    // Only an exact key matches: Selected|Highlighted does not fall back to Selected, it goes
    // straight to Normal.
    if (auto it = values.find(unsigned(state)); it != values.end()) return &it->second;
    if (auto it = values.find(unsigned(ControlState::Normal)); it != values.end()) return &it->second;
    return nullptr;
}

template <typename T> void Button::store(PerState<T>& values, std::optional<T> value, ControlState state) {
    // A nullopt erases the state's entry. Erasing Normal leaves every state without a fallback.
    if (value)
        values[unsigned(state)] = std::move(*value);
    else
        values.erase(unsigned(state));
    updateContent();
    // A new title or image can change the button's size, so the intrinsic size is invalidated
    // after the subviews are updated.
    invalidateIntrinsicContentSize();
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
    store(m_titles, std::move(title), state);
}

void Button::setAttributedTitle(std::optional<txt::AttributedString> title, ControlState state) {
    store(m_attributedTitles, std::move(title), state);
}

void Button::setTitleColor(std::optional<gfx::Color> color, ControlState state) {
    store(m_titleColors, color, state);
}

void Button::setImage(gfx::ImagePtr image, ControlState state) {
    // A null pointer becomes nullopt, so it removes the entry instead of storing a null.
    store(m_images, image ? std::optional(std::move(image)) : std::nullopt, state);
}

void Button::setBackgroundImage(gfx::ImagePtr image, ControlState state) {
    store(m_backgroundImages, image ? std::optional(std::move(image)) : std::nullopt, state);
}

std::optional<std::string> Button::titleForState(ControlState state) const {
    const std::string* title = lookup(m_titles, state);
    return title ? std::optional(*title) : std::nullopt;
}

std::optional<txt::AttributedString> Button::attributedTitleForState(ControlState state) const {
    const txt::AttributedString* title = lookup(m_attributedTitles, state);
    return title ? std::optional(*title) : std::nullopt;
}

gfx::Color Button::titleColorForState(ControlState state) const {
    // A colour set for the exact state wins over every default below, even while disabled or
    // highlighted.
    if (auto it = m_titleColors.find(unsigned(state)); it != m_titleColors.end()) return it->second;
    const gfx::Color* normal = lookup(m_titleColors, ControlState::Normal);
    if (m_type == ButtonType::Custom) return normal ? *normal : gfx::Color::white();
    // A disabled system button is grey at 0.7 alpha, whatever colour is set for Normal.
    if (contains(state, ControlState::Disabled)) return look::kSystemGray.withAlpha(0.7);
    gfx::Color color = normal ? *normal : tintColor();
    // For example, a tint with alpha 1 becomes look::kHighlightedAlpha while the button is
    // pressed.
    if (contains(state, ControlState::Highlighted)) color.alpha *= look::kHighlightedAlpha;
    return color;
}

gfx::ImagePtr Button::imageForState(ControlState state) const {
    const gfx::ImagePtr* image = lookup(m_images, state);
    return image ? *image : nullptr;
}

gfx::ImagePtr Button::backgroundImageForState(ControlState state) const {
    const gfx::ImagePtr* image = lookup(m_backgroundImages, state);
    return image ? *image : nullptr;
}

// Settings.

void Button::setContentEdgeInsets(const gfx::EdgeInsets& insets) {
    if (m_contentEdgeInsets == insets) return;
    m_contentEdgeInsets = insets;
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

void Button::setTitleEdgeInsets(const gfx::EdgeInsets& insets) {
    if (m_titleEdgeInsets == insets) return;
    m_titleEdgeInsets = insets;
    setNeedsLayout();
}

void Button::setImageEdgeInsets(const gfx::EdgeInsets& insets) {
    if (m_imageEdgeInsets == insets) return;
    m_imageEdgeInsets = insets;
    setNeedsLayout();
}

void Button::setAdjustsImageWhenHighlighted(bool adjusts) {
    m_adjustsImageWhenHighlighted = adjusts;
    updateContent();
}

void Button::setAdjustsImageWhenDisabled(bool adjusts) {
    m_adjustsImageWhenDisabled = adjusts;
    updateContent();
}

// What the subviews show.

void Button::updateContent() {
    const ControlState s = state();
    // An attributed title takes precedence and carries its own colours, so the text colour is set
    // only for a plain title.
    if (auto attributed = attributedTitleForState(s)) {
        m_titleLabel->setAttributedText(std::move(*attributed));
    } else {
        m_titleLabel->setText(titleForState(s).value_or(std::string()));
        m_titleLabel->setTextColor(titleColorForState(s));
    }
    // hasTitle reads the label back, so an empty string hides the label just as no title does.
    m_titleLabel->setHidden(!hasTitle());

    m_backgroundView->setImage(backgroundImageForState(s));
    m_backgroundView->setHidden(!m_backgroundView->image());

    gfx::ImagePtr image = imageForState(s);
    // An image set for the exact state is shown unchanged; only an image that fell back to Normal
    // is dimmed or shaded below.
    const bool ownImage = m_images.count(unsigned(s)) != 0;
    const bool pressed = contains(s, ControlState::Highlighted);
    const bool disabled = contains(s, ControlState::Disabled);
    double imageAlpha = 1;
    // A system button turns Automatic images into templates so they draw in the tint colour.
    if (image && m_type == ButtonType::System && image->renderingMode() == gfx::ImageRenderingMode::Automatic)
        image = image->withRenderingMode(gfx::ImageRenderingMode::AlwaysTemplate);
    const bool isTemplate = image && image->renderingMode() == gfx::ImageRenderingMode::AlwaysTemplate;
    if (image && !ownImage) {
        // A system button, or a template image while adjusting, is dimmed by alpha rather than
        // darkened.
        if (pressed && (m_type == ButtonType::System || (m_adjustsImageWhenHighlighted && isTemplate))) {
            imageAlpha = look::kHighlightedAlpha;
        } else if (pressed && m_adjustsImageWhenHighlighted) {
            // The shaded copy is cached against the source pointer, so it is rebuilt only when the
            // image changes. If tinting fails, the plain image is used, and withScale keeps the
            // copy's point size the same as the source's.
            if (m_shadedFrom != image) {
                auto shaded = gfx::tintImage(*image, look::kHighlightedImageShade);
                m_shaded = shaded ? (*shaded)->withScale(image->scale()) : image;
                m_shadedFrom = image;
            }
            image = m_shaded;
        }
        // This runs after the highlight step, so while disabled and pressed the disabled alpha
        // replaces the highlighted one.
        if (disabled && (m_adjustsImageWhenDisabled || m_type == ButtonType::System))
            imageAlpha = look::kDisabledAlpha;
    }
    m_imageView->setImage(image);
    m_imageView->setAlpha(imageAlpha);
    m_imageView->setHidden(!image);
    // The image's size feeds both the title rectangle and the image rectangle, so layout must run
    // again.
    setNeedsLayout();
}

// Layout.

bool Button::hasTitle() const {
    return !m_titleLabel->text().empty();
}

gfx::Size Button::titleSizeWithin(double width) const {
    if (!hasTitle()) return {};
    return m_titleLabel->sizeThatFits({width, 0});
}

gfx::Size Button::imageSize() const {
    const gfx::ImagePtr& image = m_imageView->image();
    return image ? image->size() : gfx::Size{};
}

gfx::Rect Button::contentRectForBounds(const gfx::Rect& bounds) const {
    return bounds.inset(m_contentEdgeInsets);
}

double Button::groupX(const gfx::Rect& area, double width) const {
    // Fill places the group at the left edge like Left; the title and image rectangle methods then
    // widen what they fill.
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left:
    case ContentHorizontalAlignment::Fill:
        return area.x();
    case ContentHorizontalAlignment::Right:
        return area.maxX() - width;
    case ContentHorizontalAlignment::Center:
        break;
    }
    // For example, an area at x 10 that is 100 wide and a group 60 wide gives x 30.
    return area.x() + (area.width() - width) / 2;
}

namespace {

// Places a height within `area` by the vertical alignment (Fill takes the whole height).
void placeVertically(gfx::Rect& r, const gfx::Rect& area, ContentVerticalAlignment alignment) {
    switch (alignment) {
    case ContentVerticalAlignment::Top:
        r.origin.y = area.y();
        break;
    case ContentVerticalAlignment::Bottom:
        r.origin.y = area.maxY() - r.height();
        break;
    case ContentVerticalAlignment::Fill:
        // Fill ignores the element's own height and takes the area's full height.
        r.origin.y = area.y();
        r.size.height = area.height();
        break;
    case ContentVerticalAlignment::Center:
        r.origin.y = area.y() + (area.height() - r.height()) / 2;
        break;
    }
}

} // namespace

gfx::Rect Button::titleRectForContentRect(const gfx::Rect& contentRect) const {
    // With no title, the label gets an empty rectangle at the content centre.
    if (!hasTitle()) return {contentRect.center(), {}};
    const gfx::Rect area = contentRect.inset(m_titleEdgeInsets);
    // The image's width is clamped to the content width, not to the title area.
    const double imageWidth = std::min(imageSize().width, std::max(contentRect.width(), 0.0));
    // For example, a content width of 100 with a left title inset of 10 gives an area 90 wide; an
    // image 30 wide leaves 60 for the title.
    const double available = std::max(area.width() - imageWidth, 0.0);
    gfx::Size title = titleSizeWithin(available);
    title.width = std::min(title.width, available);
    if (contentHorizontalAlignment() == ContentHorizontalAlignment::Fill) title.width = available;
    title.height = std::min(title.height, std::max(area.height(), 0.0));
    // The title sits after the image within the group. Centred in an area at 0 that is 200 wide,
    // with an image of 30 and a title of 50, the group starts at 60 and the title at 90.
    gfx::Rect r{{groupX(area, imageWidth + title.width) + imageWidth, 0}, title};
    placeVertically(r, area, contentVerticalAlignment());
    return r;
}

gfx::Rect Button::imageRectForContentRect(const gfx::Rect& contentRect) const {
    gfx::Size image = imageSize();
    // With no image, the image view gets an empty rectangle at the content centre.
    if (image.isEmpty()) return {contentRect.center(), {}};
    const gfx::Rect area = contentRect.inset(m_imageEdgeInsets);
    image.width = std::min(image.width, std::max(area.width(), 0.0));
    image.height = std::min(image.height, std::max(area.height(), 0.0));
    double titleWidth = 0;
    if (hasTitle()) {
        const gfx::Rect titleArea = contentRect.inset(m_titleEdgeInsets);
        // Works out the title's width the same way the title rectangle does, so both methods place
        // a group of the same width.
        titleWidth = std::min(titleSizeWithin(std::max(titleArea.width() - image.width, 0.0)).width,
                              std::max(titleArea.width() - image.width, 0.0));
    }
    // The image stretches under Fill only when there is no title to share the width with.
    if (contentHorizontalAlignment() == ContentHorizontalAlignment::Fill && !hasTitle())
        image.width = area.width();
    gfx::Rect r{{groupX(area, image.width + titleWidth), 0}, image};
    placeVertically(r, area, contentVerticalAlignment());
    return r;
}

gfx::Size Button::intrinsicContentSize() const {
    gfx::Size title = titleSizeWithin(0);
    gfx::Size image = imageSize();
    // A title 20 high adds 2 × kButtonTitlePadding; an image that is taller wins.
    double titleHeight = hasTitle() ? title.height + 2 * look::kButtonTitlePadding : 0;
    return {title.width + image.width + m_contentEdgeInsets.horizontal(),
            std::max(titleHeight, image.height) + m_contentEdgeInsets.vertical()};
}

void Button::layoutSubviews() {
    // Invalidates only when the size has changed since the last layout, so a size changed from
    // outside still reaches the superview without invalidating on every pass.
    if (gfx::Size intrinsic = intrinsicContentSize(); intrinsic != m_laidOutIntrinsicSize) {
        m_laidOutIntrinsicSize = intrinsic;
        invalidateIntrinsicContentSize();
    }
    const gfx::Rect b = bounds();
    m_backgroundView->setFrame(backgroundRectForBounds(b));
    // The image and the title are both placed inside the same content rectangle; each applies its
    // own insets.
    const gfx::Rect content = contentRectForBounds(b);
    m_imageView->setFrame(imageRectForContentRect(content));
    m_titleLabel->setFrame(titleRectForContentRect(content));
}

} // namespace ui
