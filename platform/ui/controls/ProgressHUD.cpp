/*
 * Implements the shared progress HUD. Static setters write a file-local Settings record, and those
 * that change the look push it into the shared instance through applySettings. Every show
 * operation goes through present, which attaches the HUD to its container, picks the ring or the
 * image, lays out, fades in and, for images, arms a self-dismiss timer. Dismissals go through
 * dismissWithDelay and fadeOut. A generation counter, bumped by each present and fadeOut, lets a
 * fade or timer that was overtaken do nothing when it finishes. The full-screen view draws the
 * mask and takes touches, while the centred blur panel holds the content.
 */
#include "platform/ui/controls/ProgressHUD.h"

#include "platform/core/NotificationCenter.h"
#include "platform/gfx/Context.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Touch.h"
#include "platform/ui/controls/BlurEffectView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Look.h"
#include "platform/ui/screens/Window.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ui {

namespace {

// Process-wide settings, read by applySettings, present, displayDuration and drawRect; they hold
// until a setter changes them.
struct Settings {
    ProgressHUDStyle style = ProgressHUDStyle::Light;
    ProgressHUDMaskType maskType = ProgressHUDMaskType::None;
    txt::FontPtr font;
    gfx::ImagePtr successImage;
    gfx::ImagePtr errorImage;
    double cornerRadius = 14;
    double ringThickness = 2;
    double minimumDismiss = ProgressHUD::kDefaultMinimumDismissTimeInterval;
    double maximumDismiss = ProgressHUD::kDefaultMaximumDismissTimeInterval;
    std::weak_ptr<View> container;
};

// A function-local static, so the record is built on first use whatever the order of static
// initialisation.
Settings& settings() {
    static Settings shared;
    return shared;
}

// Panel metrics.
constexpr double kMargin = 12;
constexpr double kSpacing = 8;
constexpr double kMaximumLabelWidth = 200;
// Neither side of the panel is ever smaller than this. A lone ring of 36 points plus 2·12 margin
// gives 60, which is raised to 100.
constexpr double kMinimumPanelSide = 100;
constexpr double kRingRadius = 18;
constexpr double kImageSide = 28;

// Content colour for the ring, the image tint and the label: white on the dark panel, black on the
// light one.
gfx::Color foreground(ProgressHUDStyle style) {
    return style == ProgressHUDStyle::Dark ? gfx::Color::white() : gfx::Color::black();
}

} // namespace

// The turning ring: three quarters of a circle in the content colour, going round once a second.
class ProgressHUD::Ring : public View {
public:
    // Sized to the ring's diameter, 2·18 = 36 points. It never becomes the hit view, so touches go
    // to the HUD.
    Ring()
        : View({0, 0, 2 * kRingRadius, 2 * kRingRadius}) {
        setUserInteractionEnabled(false);
    }
    void start() {
        // The animation is added only when no "spin" exists, so a repeated show does not restart
        // the rotation from zero.
        if (layer()->animationForKey("spin")) return;
        auto spin = Animation::create("transform.rotation");
        spin->fromValue = AnimationValue(0.0);
        spin->toValue = AnimationValue(2 * M_PI);
        spin->duration = 1;
        spin->repeatCount = Animation::kRepeatForever;
        layer()->addAnimation(spin, "spin");
    }
    void stop() { layer()->removeAnimation("spin"); }
    bool isSpinning() const { return layer()->animationForKey("spin") != nullptr; }
    void setAppearance(gfx::Color color, double thickness) {
        m_color = color;
        m_thickness = thickness;
        setNeedsDisplay();
    }
    void drawRect(gfx::Context& context, const gfx::Rect&) override {
        const gfx::Rect b = bounds();
        // The radius is pulled in by half the line width so the stroke stays inside the bounds.
        // With 36 points and thickness 2, r = 18 − 1 = 17.
        const double r = std::min(b.width(), b.height()) / 2 - m_thickness / 2;
        context.setStrokeColor(m_color);
        context.setLineWidth(m_thickness);
        context.setLineCap(gfx::LineCap::Round);
        context.beginPath();
        context.addArc(b.center(), r, -M_PI / 2, M_PI, true);
        context.strokePath();
    }

private:
    gfx::Color m_color = gfx::Color::black();
    double m_thickness = 2;
};

// Settings.

void ProgressHUD::setDefaultStyle(ProgressHUDStyle style) {
    // Setters that change the look push it into the shared HUD at once; calling one also creates
    // the shared HUD if it did not exist yet.
    settings().style = style;
    shared()->applySettings();
}

void ProgressHUD::setDefaultMaskType(ProgressHUDMaskType type) {
    settings().maskType = type;
    shared()->applySettings();
}

void ProgressHUD::setFont(txt::FontPtr font) {
    settings().font = std::move(font);
    shared()->applySettings();
}

void ProgressHUD::setSuccessImage(gfx::ImagePtr image) {
    // Images are read only at show time, so no applySettings is needed here or for the error
    // image.
    settings().successImage = std::move(image);
}

void ProgressHUD::setErrorImage(gfx::ImagePtr image) {
    settings().errorImage = std::move(image);
}

void ProgressHUD::setCornerRadius(double radius) {
    // A negative radius becomes 0.
    settings().cornerRadius = std::max(radius, 0.0);
    shared()->applySettings();
}

void ProgressHUD::setRingThickness(double thickness) {
    // A thickness below half a point is raised to 0.5.
    settings().ringThickness = std::max(thickness, 0.5);
    shared()->applySettings();
}

void ProgressHUD::setMinimumDismissTimeInterval(double seconds) {
    // Negative intervals become 0; the same holds for the maximum.
    settings().minimumDismiss = std::max(seconds, 0.0);
}

void ProgressHUD::setMaximumDismissTimeInterval(double seconds) {
    settings().maximumDismiss = std::max(seconds, 0.0);
}

void ProgressHUD::setContainerView(std::weak_ptr<View> container) {
    // Held weakly: once the container is released, present falls back to the key window.
    settings().container = std::move(container);
}

double ProgressHUD::displayDuration(const std::string& status) {
    // The length is counted in UTF-16 units, so a character outside the basic plane counts twice.
    // Example: 10 units give 10·0.06 + 0.5 = 1.1 s, which the 5 s default minimum raises to 5. If
    // the minimum exceeds the maximum, the maximum wins because it is applied last.
    double byLength = double(txt::utf16Length(status)) * 0.06 + 0.5;
    return std::min(std::max(byLength, settings().minimumDismiss), settings().maximumDismiss);
}

// The shared HUD.

const std::shared_ptr<ProgressHUD>& ProgressHUD::shared() {
    // Created on the first call and kept for the life of the program; every static operation acts
    // on this instance.
    static const std::shared_ptr<ProgressHUD> hud = std::make_shared<ProgressHUD>();
    return hud;
}

ProgressHUD::ProgressHUD(const gfx::Rect& frame)
    : View(frame)
    , m_panel(std::make_shared<BlurEffectView>(BlurEffectStyle::ExtraLight))
    , m_ring(std::make_shared<Ring>())
    , m_imageView(std::make_shared<ImageView>(gfx::Rect{0, 0, kImageSide, kImageSide}))
    , m_statusLabel(std::make_shared<Label>()) {
    // Redraw mode makes a change of size repaint the mask.
    setContentMode(ContentMode::Redraw);
    // Lifts the HUD's layer above its siblings in the container.
    layer()->setZPosition(kZPosition);
    m_panel->setClipsToBounds(true);
    m_imageView->setContentMode(ContentMode::ScaleAspectFit);
    // Zero lines with word wrapping lets a long status wrap within the 200-point width that
    // layoutSubviews asks for.
    m_statusLabel->setNumberOfLines(0);
    m_statusLabel->setLineBreakMode(txt::LineBreakMode::WordWrapping);
    m_statusLabel->setTextAlignment(txt::TextAlignment::Center);
    m_panel->contentView()->addSubview(m_ring);
    m_panel->contentView()->addSubview(m_imageView);
    m_panel->contentView()->addSubview(m_statusLabel);
    addSubview(m_panel);
    // Starts transparent; present fades it in.
    setAlpha(0);
    // Pulls in the current settings, so the HUD matches setters called before it was built.
    applySettings();
}

ProgressHUD::~ProgressHUD() {
    // Stops a pending dismiss timer along with the HUD.
    if (m_dismissTimer) m_dismissTimer->invalidate();
}

void ProgressHUD::applySettings() {
    const Settings& s = settings();
    const gfx::Color content = foreground(s.style);
    m_panel->setStyle(s.style == ProgressHUDStyle::Dark ? BlurEffectStyle::Dark
                                                        : BlurEffectStyle::ExtraLight);
    m_panel->layer()->setCornerRadius(s.cornerRadius);
    m_ring->setAppearance(content, s.ringThickness);
    m_imageView->setTintColor(content);
    m_statusLabel->setTextColor(content);
    m_statusLabel->setFont(s.font ? s.font : txt::FontRegistry::shared().systemFont(look::kHUDFontSize));
    // With None, the HUD's own view takes no touches, so they pass to whatever lies behind.
    setUserInteractionEnabled(s.maskType != ProgressHUDMaskType::None);
    // Redraw for a mask type that may have changed, and relayout because a new font changes the
    // label's size.
    setNeedsDisplay();
    setNeedsLayout();
}

bool ProgressHUD::isVisible() {
    // The flag stays true through a fade-out until that fade's completion clears it.
    return shared()->m_visible;
}

bool ProgressHUD::isSpinning() const {
    return m_ring->isSpinning();
}

// Showing.

void ProgressHUD::show() {
    shared()->present(Mode::Spinner, nullptr, std::string());
}

void ProgressHUD::showWithStatus(std::string status) {
    shared()->present(Mode::Spinner, nullptr, std::move(status));
}

void ProgressHUD::setStatus(std::string status) {
    auto& hud = *shared();
    hud.m_statusLabel->setText(std::move(status));
    // Lays out at once so the panel resizes to the new text. It does not show a HUD that is
    // hidden.
    hud.setNeedsLayout();
    hud.layoutIfNeeded();
}

void ProgressHUD::showSuccessWithStatus(std::string status) {
    showImage(settings().successImage, std::move(status));
}

void ProgressHUD::showErrorWithStatus(std::string status) {
    showImage(settings().errorImage, std::move(status));
}

void ProgressHUD::showImage(gfx::ImagePtr image, std::string status) {
    shared()->present(Mode::Image, std::move(image), std::move(status));
}

void ProgressHUD::cancelTimers() {
    // Does nothing when no timer is set.
    if (m_dismissTimer) m_dismissTimer->invalidate();
    m_dismissTimer = nullptr;
}

void ProgressHUD::present(Mode mode, gfx::ImagePtr image, std::string status) {
    // Holds a strong reference during the call and supplies the pointer added to the container.
    auto keep = shared_from_this();
    cancelTimers();
    // After this bump, any fade-out or delayed dismissal already under way finds a stale number
    // and leaves the HUD alone.
    ++m_generation;
    m_dismissCompletions.clear(); // a show cancels the dismissals under way
    ViewPtr container = settings().container.lock();
    // Falls back to the key window when no container was set or it has been released. With
    // neither, the HUD is laid out but not attached.
    if (!container) {
        if (Window* key = Window::keyWindow()) container = key->shared_from_this();
    }
    if (container) {
        // Added only when it is not already there; the existing placement is otherwise left as it
        // is.
        if (superview() != container.get()) container->addSubview(keep);
        // Covers the whole container, so the mask fills it.
        setFrame(container->bounds());
    }

    // The content: a template image takes the content colour, as the ring does.
    if (image && image->renderingMode() == gfx::ImageRenderingMode::Automatic)
        image = image->withRenderingMode(gfx::ImageRenderingMode::AlwaysTemplate);
    m_imageView->setImage(mode == Mode::Image ? image : nullptr);
    // A null image in Image mode keeps the image view hidden, so the panel shows only the status.
    m_imageView->setHidden(mode != Mode::Image || !image);
    m_ring->setHidden(mode != Mode::Spinner);
    if (mode == Mode::Spinner)
        m_ring->start();
    else
        m_ring->stop();
    m_statusLabel->setText(std::move(status));
    setNeedsLayout();
    layoutIfNeeded();

    // Only the first show fades in and posts the appear notifications; a show while visible only
    // updates the content.
    if (!m_visible) {
        m_visible = true;
        core::NotificationCenter::defaultCenter().post(kWillAppearNotification, this);
        // Did-appear is posted only if no show or dismissal came between, judged by the generation
        // captured here.
        const uint64_t generation = m_generation;
        std::weak_ptr<View> weak = keep;
        View::animate(
            kFadeDuration, 0,
            AnimationOptions::BeginFromCurrentState | AnimationOptions::AllowUserInteraction,
            [this] { setAlpha(1); },
            [weak, generation](bool) {
                auto hud = std::static_pointer_cast<ProgressHUD>(weak.lock());
                if (hud && hud->m_generation == generation)
                    core::NotificationCenter::defaultCenter().post(kDidAppearNotification, hud.get());
            });
    } else if (alpha() < 1) {
        // Coming back during a fade-out.
        View::animate(kFadeDuration, 0,
                      AnimationOptions::BeginFromCurrentState | AnimationOptions::AllowUserInteraction,
                      [this] { setAlpha(1); });
    }

    // The duration comes from the label's text as just set. Success, error and image messages
    // dismiss themselves, while a spinner stays until it is dismissed.
    if (mode == Mode::Image) {
        std::weak_ptr<View> weak = keep;
        m_dismissTimer = core::RunLoop::main().postAfter(displayDuration(m_statusLabel->text()), [weak] {
            if (auto hud = std::static_pointer_cast<ProgressHUD>(weak.lock())) hud->fadeOut();
        });
    }
}

// Dismissing.

void ProgressHUD::dismissWithDelay(double delay, std::function<void()> completion) {
    auto& hud = *shared();
    // A HUD that is fading out still counts as visible, so its completion is queued and runs once
    // the HUD is gone.
    if (!hud.m_visible) {
        if (completion) completion();
        return;
    }
    // Replacing any earlier timer means only the latest delay counts. Earlier completions stay
    // queued, and all of them run together.
    hud.cancelTimers();
    if (completion) hud.m_dismissCompletions.push_back(std::move(completion));
    if (delay <= 0) {
        hud.fadeOut();
        return;
    }
    std::weak_ptr<View> weak = shared();
    // The timer fires only if no show or fade-out has bumped the generation meanwhile.
    const uint64_t generation = hud.m_generation;
    hud.m_dismissTimer = core::RunLoop::main().postAfter(delay, [weak, generation] {
        auto self = std::static_pointer_cast<ProgressHUD>(weak.lock());
        if (self && self->m_generation == generation) self->fadeOut();
    });
}

void ProgressHUD::fadeOut() {
    auto keep = shared_from_this();
    cancelTimers();
    // A new generation marks any earlier fade or timer as stale and lets this fade's completion
    // check that nothing came after it.
    const uint64_t generation = ++m_generation;
    core::NotificationCenter::defaultCenter().post(kWillDisappearNotification, this);
    std::weak_ptr<View> weak = keep;
    View::animate(
        kFadeDuration, 0, AnimationOptions::BeginFromCurrentState | AnimationOptions::AllowUserInteraction,
        [this] { setAlpha(0); },
        [weak, generation](bool) {
            auto hud = std::static_pointer_cast<ProgressHUD>(weak.lock());
            if (!hud || hud->m_generation != generation) return; // shown or dismissed again meanwhile
            // Only here is the HUD marked hidden and detached, so isVisible stays true and the
            // mask keeps blocking touches for the whole fade.
            hud->m_visible = false;
            hud->m_ring->stop();
            hud->removeFromSuperview();
            core::NotificationCenter::defaultCenter().post(kDidDisappearNotification, hud.get());
            // Moving the list out first lets a completion show or dismiss again without disturbing
            // the loop. The clear leaves the moved-from vector empty.
            auto completions = std::move(hud->m_dismissCompletions);
            hud->m_dismissCompletions.clear();
            for (auto& done : completions)
                done();
        });
}

// Layout and drawing.

void ProgressHUD::layoutSubviews() {
    // Example: a ring (36×36) with a status measuring 120×20 gives spacing 8, content 120 wide and
    // 36 + 8 + 20 = 64 high. The panel is then max(144,100) × max(88,100) = 144×100, centred, and
    // the content starts at y = (100 − 64)/2 = 18.
    const gfx::Rect b = bounds();
    const bool hasStatus = !m_statusLabel->text().empty();
    gfx::Size label = hasStatus ? m_statusLabel->sizeThatFits({kMaximumLabelWidth, 0}) : gfx::Size{};
    gfx::Size top{0, 0};
    if (!m_ring->isHidden()) top = m_ring->bounds().size;
    // A visible image view takes the top slot; present never shows both the ring and the image.
    if (!m_imageView->isHidden()) top = {kImageSide, kImageSide};
    // The gap appears only when there is both a top item and a status.
    const double spacing = hasStatus && top.height > 0 ? kSpacing : 0;
    const double contentWidth = std::max(top.width, label.width);
    const double contentHeight = top.height + spacing + label.height;
    const gfx::Size panel{std::max(contentWidth + 2 * kMargin, kMinimumPanelSide),
                          std::max(contentHeight + 2 * kMargin, kMinimumPanelSide)};
    m_panel->setFrame({b.midX() - panel.width / 2, b.midY() - panel.height / 2, panel.width, panel.height});
    double y = (panel.height - contentHeight) / 2;
    const gfx::Rect topRect{(panel.width - top.width) / 2, y, top.width, top.height};
    // The ring keeps its own size and is centred; the image view fills the top slot.
    m_ring->setFrame({(panel.width - m_ring->bounds().width()) / 2, y, m_ring->bounds().width(),
                      m_ring->bounds().height()});
    m_imageView->setFrame(topRect);
    m_statusLabel->setFrame(
        {(panel.width - label.width) / 2, y + top.height + spacing, label.width, label.height});
}

void ProgressHUD::drawRect(gfx::Context& context, const gfx::Rect&) {
    const gfx::Rect b = bounds();
    // Clear and None draw nothing. Black dims at 50%, and Gradient runs from transparent at the
    // centre to 75% black.
    switch (settings().maskType) {
    case ProgressHUDMaskType::Black:
        context.setFillColor({0, 0, 0, 0.5});
        context.fillRect(b);
        break;
    case ProgressHUDMaskType::Gradient: {
        gfx::Gradient gradient({{0, {0, 0, 0, 0}}, {1, {0, 0, 0, 0.75}}});
        // The radius is the shorter side. In a 400×800 view the gradient ends 400 points from the
        // centre, so the short edges, 200 points away, are about halfway to full darkness.
        const double radius = std::min(b.width(), b.height());
        context.drawRadialGradient(gradient, b.center(), 0, b.center(), radius);
        break;
    }
    default:
        break;
    }
}

View* ProgressHUD::hitTest(gfx::Point point, const Event* event) {
    // Subviews get the first chance. Otherwise, while the HUD counts as visible and its mask takes
    // touches, any point inside is swallowed rather than reaching the views behind.
    if (View* hit = View::hitTest(point, event)) return hit;
    bool blocks = m_visible && isUserInteractionEnabled() && !isHidden();
    return blocks && bounds().contains(point) ? this : nullptr;
}

void ProgressHUD::touchesBegan(const TouchSet& touches, const Event&) {
    // Keeps the HUD alive while observers handle the notifications. Each call posts the receive
    // notification once, and touch-down-inside at most once, for the first touch found inside the
    // panel.
    auto keep = shared_from_this();
    auto& center = core::NotificationCenter::defaultCenter();
    center.post(kDidReceiveTouchEventNotification, this);
    for (const auto& touch : touches) {
        if (m_panel->frame().contains(touch->locationInView(this))) {
            center.post(kDidTouchDownInsideNotification, this);
            break;
        }
    }
}

} // namespace ui
