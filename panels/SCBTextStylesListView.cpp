/*
 * Builds the style strip and runs the hint bubble. create reads the style list once, and build
 * makes one button per style, selects the first and parks the strip past its end.
 * animateTextStyles then scrolls the strip back to 0 and tries the first-use hint. A tap reports
 * the style, selects and slides to its button, and may schedule the tap-again hint. Both hints go
 * through showNotificationWithRepeatCount; its bounce ends in animationDidStop, which hides the
 * bubble and clears isNotificationInProgress. scrollViewDidScroll keeps the bubble over its button
 * while the strip moves.
 */
#include "panels/SCBTextStylesListView.h"

#include "foundation/SCBConstants.h"
#include "foundation/SCBCustomScrollView.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "foundation/SCBUserDefaults.h"
#include "foundation/UIImageExtension.h"
#include "foundation/UIViewExtension.h"
#include "panels/SCBStripSlide.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/ImageNamed.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/layout/LayoutHelpers.h"
#include "textstyles/SCBTextStylesManager.h"

#include <string_view>

namespace {

constexpr std::string_view kFirstUseKey = "numberOfTimeFirstUseNotified";
constexpr std::string_view kTapAgainKey = "numberOfTimeNotified";

// A style's preview; a name with ".png" also finds the picture drawn at two pixels a point.
gfx::ImagePtr previewNamed(std::string_view name) {
    constexpr std::string_view png = ".png";
    // Only a name longer than the suffix is tried without it, so "arc.png" first looks up "arc".
    // When that finds nothing, or the name has no suffix, the full name is looked up.
    if (name.size() > png.size() && name.substr(name.size() - png.size()) == png)
        if (auto image = gfx::imageNamed(name.substr(0, name.size() - png.size()))) return image;
    return gfx::imageNamed(name);
}

// The counter under `key`, stored as 1 first when absent (read as a 32-bit integer).
int32_t counter(core::UserDefaults& defaults, std::string_view key) {
    // A missing key is written as 1 before the read, so the first hint counts as number 1.
    if (!defaults.has(key)) SCBWriteUserDefaultInBackground(1, key, defaults);
    return static_cast<int32_t>(defaults.integerForKey(key));
}

} // namespace

SCBTextStyleButton::SCBTextStyleButton(const gfx::Rect& frame, SCBSlabTextStylePtr textStyle)
    : ui::Button(frame)
    , m_textStyle(std::move(textStyle)) {
    // Only a non-null style flagged new gets the label; otherwise m_newLabel stays null, as
    // newLabel() reports.
    if (!m_textStyle || !m_textStyle->isNew) return;
    // On a 110-point button the label spans x 40 to 65.
    m_newLabel = SCBLabel::create({(frame.width() - 30) / 2, 3, 25, 15});
    m_newLabel->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate));
    m_newLabel->setTextColor(SCBUIManager::colorWithType(SCBColorType::White));
    m_newLabel->setText(SCBConstants::getLocalizedString("NEW!"));
    m_newLabel->setTextAlignment(txt::TextAlignment::Center);
    if (auto font = SCBUIManager::fontWithSize(10)) m_newLabel->setFont(font);
    m_newLabel->setAdjustsFontSizeToFitWidth(false);
    m_newLabel->layer()->setCornerRadius(4);
    m_newLabel->setClipsToBounds(true);
    m_newLabel->setAlpha(0.9);
    addSubview(m_newLabel);
}

std::vector<SCBSlabTextStylePtr> SCBTextStylesListView::sharedTextStyles() {
    return SCBTextStylesManager::sharedManager().getTextStyles();
}

std::shared_ptr<SCBTextStylesListView> SCBTextStylesListView::create(const TextStylesSource& textStyles) {
    auto view = std::make_shared<SCBTextStylesListView>(Private{});
    // An empty source gives a panel with no buttons; build still runs, so the strip and the bubble
    // exist.
    view->build(textStyles ? textStyles() : std::vector<SCBSlabTextStylePtr>{});
    return view;
}

SCBTextStylesListView::~SCBTextStylesListView() {
    // Stops a pending tap-again timer; its callback also holds the panel only weakly.
    if (notificationTimer) notificationTimer->invalidate();
}

std::weak_ptr<SCBTextStylesListView> SCBTextStylesListView::weakSelf() {
    return std::static_pointer_cast<SCBTextStylesListView>(shared_from_this());
}

void SCBTextStylesListView::build(const std::vector<SCBSlabTextStylePtr>& styles) {
    isNotificationInProgress = false;

    textStylesScrollView = SCBCustomScrollView::create();
    textStylesScrollView->setShowsHorizontalScrollIndicator(false);
    textStylesScrollView->setShowsVerticalScrollIndicator(false);
    textStylesScrollView->setClipsToBounds(true);
    // shared_from_this works here only because build runs after make_shared in create, never from
    // the constructor.
    textStylesScrollView->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(
        std::static_pointer_cast<SCBTextStylesListView>(shared_from_this())));
    addSubview(textStylesScrollView);

    textStyles = styles;
    const gfx::Color normal = SCBUIManager::colorWithType(SCBColorType::NearBlack),
                     selected = SCBUIManager::colorWithType(SCBColorType::Red);
    std::weak_ptr<SCBTextStylesListView> weak = weakSelf();
    for (size_t i = 0; i < textStyles.size(); ++i) {
        // Button i spans x = 110i to 110(i + 1), and its tag i is the index into textStyles that
        // taps and selectTextStyleWithIndex use.
        auto button = SCBTextStyleButton::create({kButtonWidth * double(i), 0, kButtonWidth, kButtonHeight},
                                                 textStyles[i]);
        // The two tints are made once for the style, here.
        if (auto preview = textStyles[i] ? previewNamed(textStyles[i]->imageName) : nullptr) {
            // Reached only for a non-null style whose preview loads; without one, the button has
            // no image but keeps its place and tag.
            button->setImage(qrv_maskWithColor(preview, normal), ui::ControlState::Normal);
            button->setImage(qrv_maskWithColor(preview, selected), ui::ControlState::Selected);
        }
        button->setContentMode(ui::ContentMode::Center);
        button->setTag(int(i));
        button->addAction(ui::ControlEvents::TouchUpInside, [weak](ui::Control& sender, const ui::Event*) {
            if (auto self = weak.lock()) self->styleButtonTapped(static_cast<SCBTextStyleButton&>(sender));
        });
        textStylesScrollView->addSubview(button);
        m_buttons.push_back(button);
    }

    // With no styles, no button carries tag 0, so nothing is selected.
    selectTextStyleWithIndex(0);
    const auto& strip = textStylesScrollView->subviews();
    // The last button's right edge gives the content width, so five styles end at 550; an empty
    // strip gets width 0.
    const double contentWidth = strip.empty() ? 0 : qrv_right(*strip.back());
    textStylesScrollView->setContentSize({contentWidth, kButtonHeight});
    // The strip has no width yet: it starts past its last button until animateTextStyles.
    textStylesScrollView->setContentOffset({contentWidth - textStylesScrollView->bounds().width(), 0});

    // The bubble starts 60 points above the panel and invisible. Its 60-point body and the
    // triangle at y 59 point down at a button, and showNotificationWithRepeatCount moves it there
    // later.
    textStyleNotifierView = ui::View::create({0, -60, 95, 80});
    textStyleNotifierView->setAlpha(0);
    textStyleNotifierTextView = ui::View::create({0, 0, 95, 60});
    textStyleNotifierTextView->setBackgroundColor(selected);
    textStyleNotifierTextView->layer()->setCornerRadius(15);
    textStyleNotifierView->addSubview(textStyleNotifierTextView);
    textStyleNotifierLabel = SCBLabel::create({0, 0, 95, 60});
    textStyleNotifierLabel->setText(SCBConstants::getLocalizedString("Tap here to\nget a new style"));
    textStyleNotifierLabel->setTextColor(SCBUIManager::colorWithType(SCBColorType::White));
    if (auto font = SCBUIManager::fontWithSize(15)) textStyleNotifierLabel->setFont(font);
    textStyleNotifierLabel->setTextAlignment(txt::TextAlignment::Center);
    textStyleNotifierLabel->setNumberOfLines(3);
    textStyleNotifierLabel->setAdjustsFontSizeToFitWidth(true);
    textStyleNotifierView->addSubview(textStyleNotifierLabel);
    // The triangle is centred under the 95-point body, at x 37.75.
    textStyleTriangleImageView = std::make_shared<ui::ImageView>(gfx::Rect{(95 - 19.5) / 2, 59, 19.5, 10});
    if (auto triangle = gfx::imageNamed("SelectionTriangle"))
        textStyleTriangleImageView->setImage(qrv_maskWithColor(triangle, selected));
    textStyleTriangleImageView->setContentMode(ui::ContentMode::Center);
    textStyleNotifierView->addSubview(textStyleTriangleImageView);
    addSubview(textStyleNotifierView);
}

void SCBTextStylesListView::updateConstraints() {
    SCBBaseView::updateConstraints();
    // Pins only once; later layout passes keep the same constraints.
    if (didSetupConstraints) return;
    ui::pinEdgesToSuperview(*textStylesScrollView);
    didSetupConstraints = true;
}

void SCBTextStylesListView::animateTextStyles() {
    std::weak_ptr<SCBTextStylesListView> weak = weakSelf();
    auto strip = textStylesScrollView;
    // Over 1.5 s the strip runs back from its parked end to the first style, and the first-use
    // hint is tried only when that finishes.
    ui::ViewAnimation::animate(
        1.5, 0, ui::AnimationOptions::None,
        [strip] {
            strip->setContentOffset({0, 0});
        },
        [weak](bool) {
            if (auto self = weak.lock()) self->showFirstUseNotification();
        });
}

void SCBTextStylesListView::selectTextStyle(const SCBSlabTextStylePtr& textStyle) {
    for (const auto& button : m_buttons) {
        // A null argument matches nothing, not even a button whose style is null. The first button
        // holding the same style pointer wins.
        if (button->textStyle() != textStyle || !textStyle) continue;
        selectedTextStyle = textStyle;
        deselectAllTextSytlesExceptSelectedOne(button.get());
        // Unlike selectTextStyleWithIndex, this also scrolls the button into view, animated.
        textStylesScrollView->scrollRectToVisible(button->frame(), true);
        return;
    }
}

void SCBTextStylesListView::selectTextStyleWithIndex(int32_t index) {
    for (const auto& button : m_buttons) {
        // Matches by tag, so an index with no button (negative or past the end) changes nothing,
        // and textStyles is indexed only for a tag that exists.
        if (button->tag() != index) continue;
        selectedTextStyle = textStyles[size_t(index)];
        deselectAllTextSytlesExceptSelectedOne(button.get());
        return;
    }
}

void SCBTextStylesListView::deselectAllTextSytlesExceptSelectedOne(const ui::Button* button) {
    for (const auto& b : m_buttons)
        b->setSelected(b.get() == button);
}

void SCBTextStylesListView::removeObservers() {
    // Only the tap-again timer is stopped.
    if (notificationTimer) notificationTimer->invalidate();
}

void SCBTextStylesListView::styleButtonTapped(SCBTextStyleButton& button) {
    auto keep = shared_from_this(); // the delegate may let go of the panel while it hears of the tap
    const int32_t tag = button.tag();
    // Checked because the tag indexes textStyles directly.
    if (tag < 0 || size_t(tag) >= textStyles.size()) return;
    if (auto listener = delegate.lock())
        listener->textStylesListViewSelectedTextStyle(*this, textStyles[size_t(tag)]);
    animateWithPopScaleMultipler(button, 1.1, 0);
    selectTextStyleWithIndex(tag);
    slideTextStylesScrollViewForButton(button);
    // Remembered so that the hint scheduled below points at this button.
    selectedTextStyleButton = std::static_pointer_cast<SCBTextStyleButton>(button.shared_from_this());

    auto& defaults = core::UserDefaults::standard();
    // With kTapAgainHints 5, counts 1 to 5 each start a hint, and 6 onward stops them. A tap while
    // a hint shows neither schedules a hint nor raises the count.
    const int32_t count = counter(defaults, kTapAgainKey);
    if (isNotificationInProgress || count > kTapAgainHints) return;
    // Set now, not when the timer fires, so further taps within the 0.1 s delay schedule no second
    // hint.
    isNotificationInProgress = true;
    textStyleNotifierLabel->setText(
        SCBConstants::getLocalizedUpperCaseString("Tap again to\nget a new style"));
    std::weak_ptr<SCBTextStylesListView> weak = weakSelf();
    notificationTimer =
        core::Timer::scheduledTimer(kTapAgainDelay, core::Timer::Repeats::No, [weak](core::Timer&) {
            if (auto self = weak.lock()) self->showTapAgainNotification();
        });
    // The count rises only when a hint is scheduled.
    SCBWriteUserDefaultInBackground(count + 1, kTapAgainKey, defaults);
}

void SCBTextStylesListView::showFirstUseNotification() {
    auto& defaults = core::UserDefaults::standard();
    const int32_t count = counter(defaults, kFirstUseKey);
    // With kFirstUseHints 3, counts 1 to 3 show this hint and 4 onward does not. An empty strip
    // has no button to point at.
    if (count > kFirstUseHints || isNotificationInProgress || m_buttons.empty()) return;
    isNotificationInProgress = true;
    // Always points at the first style, whatever is selected.
    selectedTextStyleButton = m_buttons.front();
    showNotificationWithRepeatCount(4);
    SCBWriteUserDefaultInBackground(count + 1, kFirstUseKey, defaults);
}

void SCBTextStylesListView::showTapAgainNotification() {
    showNotificationWithRepeatCount(3);
}

void SCBTextStylesListView::showNotificationWithRepeatCount(int32_t repeatCount) {
    if (!selectedTextStyleButton) return;
    // Drops a bounce still on the bubble from an earlier hint before the new one starts.
    textStyleNotifierView->layer()->removeAllAnimations();
    // Measured as laid out, so the button's own pop scale does not shift the bubble.
    const gfx::Rect r = SCBStripSlide::laidOutRect(*selectedTextStyleButton, *this);
    // For a button spanning x 220 to 330 both points take x 275. nextCenter keeps the bubble's
    // resting height, and currentCenter is the button's top middle, where the bubble grows from a
    // tenth of its size.
    nextCenter = {r.midX(), textStyleNotifierView->center().y};
    currentCenter = {r.midX(), r.minY()};
    textStyleNotifierView->setCenter(currentCenter);
    textStyleNotifierView->setTransform(gfx::AffineTransform::scale(0.1, 0.1));
    textStyleNotifierView->setAlpha(1);

    std::weak_ptr<SCBTextStylesListView> weak = weakSelf();
    auto bubble = textStyleNotifierView;
    const gfx::Point to = nextCenter;
    ui::ViewAnimation::animate(
        0.3, 0, ui::AnimationOptions::None,
        [bubble, to] {
            bubble->setCenter(to);
            bubble->setTransform(gfx::AffineTransform::identity());
        },
        [weak, repeatCount](bool) {
            // The bounce starts only once the bubble has arrived over the button.
            auto self = weak.lock();
            if (!self) return;
            auto bounce = ui::Animation::create("transform.scale");
            bounce->fromValue = ui::AnimationValue(1.0);
            bounce->toValue = ui::AnimationValue(0.9);
            bounce->duration = 0.3;
            bounce->autoreverses = true;
            bounce->repeatCount = repeatCount;
            bounce->delegate = std::static_pointer_cast<ui::AnimationDelegate>(self);
            // The bubble's layer holds the bounce; m_bounce is kept only so that animationDidStop
            // can recognise it.
            self->m_bounce = bounce;
            self->textStyleNotifierView->layer()->addAnimation(bounce, "textStyleButtonTapped");
        });
}

void SCBTextStylesListView::animationDidStop(ui::Animation& animation, bool) {
    // A stop from an older bounce, replaced by a newer hint, or from any other animation is
    // ignored.
    if (&animation != m_bounce.get()) return;
    m_bounce = nullptr;
    std::weak_ptr<SCBTextStylesListView> weak = weakSelf();
    auto bubble = textStyleNotifierView;
    const gfx::Point to = currentCenter;
    // Over 0.5 s the bubble shrinks back onto the button's top and fades out.
    ui::ViewAnimation::animate(
        0.5, 0, ui::AnimationOptions::None,
        [bubble, to] {
            bubble->setCenter(to);
            bubble->setTransform(gfx::AffineTransform::scale(0.1, 0.1));
            bubble->setAlpha(0);
        },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            // Puts the bubble back at its resting height for the next hint, and only now allows
            // another hint.
            self->textStyleNotifierView->setCenter(self->nextCenter);
            self->isNotificationInProgress = false;
        });
}

void SCBTextStylesListView::slideTextStylesScrollViewForButton(const SCBTextStyleButton& button) {
    // The button is measured in the panel, and the strip's y offset is kept.
    SCBStripSlide::slide(*textStylesScrollView, button, *this);
}

void SCBTextStylesListView::scrollViewWillBeginDragging(ui::ScrollView&) {
    auto bubble = textStyleNotifierView;
    // A drag before build has made the bubble does nothing.
    if (!bubble) return;
    // A drag only fades the bubble; a running hint still goes on to its animationDidStop.
    ui::ViewAnimation::animate(
        0.5, 0, ui::AnimationOptions::None, [bubble] { bubble->setAlpha(0); }, nullptr);
}

void SCBTextStylesListView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // The bubble moves by the scroll delta so that it stays over its button; scrolling from 100 to
    // 160 moves it 60 points left.
    const gfx::Point offset = scrollView.contentOffset();
    // The strip scrolls once while it is built, before the bubble exists.
    if (textStyleNotifierView)
        qrv_setHorizontalPosition(*textStyleNotifierView,
                                  float(textStyleNotifierView->frame().x() - (offset.x - lastOffset.x)));
    // Recorded even before the bubble exists, so the first delta after build is measured from the
    // parked offset.
    lastOffset = offset;
}
