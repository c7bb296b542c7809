#pragma once
// The STYLES panel of the editor's text menu: a strip with one button per text style in the style
// table's display order. A tap reports the style to the delegate (the editor then draws a new
// instance of it, also when it is already selected) and slides the strip so that part of the next
// style shows. A speech bubble above the panel teaches the taps: on the first three openings of
// an editor it points at the first style ("Tap here to\nget a new style", four bounces), and
// after each of the first five taps that find no hint showing it points at the tapped style
// ("Tap again to\nget a new style", three bounces, 0.1 s after the tap). The user defaults
// "numberOfTimeFirstUseNotified" and "numberOfTimeNotified" count the hints for every editor.
//
// Made with create(); the editor calls animateTextStyles() when its view first shows and
// removeObservers() when it closes. Timers and animation completions hold the panel weakly, so
// nothing runs on a panel that is gone.

#include "foundation/SCBBaseView.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/scroll/ScrollViewDelegate.h"
#include "textstyles/SCBSlabTextStyle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class SCBCustomScrollView;
class SCBLabel;
namespace ui {
class ImageView;
}

class SCBTextStylesListView;

class SCBTextStylesListViewDelegate {
public:
    virtual ~SCBTextStylesListViewDelegate() = default;
    virtual void textStylesListViewSelectedTextStyle(SCBTextStylesListView& view,
                                                     const SCBSlabTextStylePtr& textStyle) = 0;
};

// One style of the strip: the style's preview tinted near black, red when selected, and "NEW!" on
// a style flagged new.
class SCBTextStyleButton : public ui::Button {
public:
    SCBTextStyleButton(const gfx::Rect& frame, SCBSlabTextStylePtr textStyle);
    static std::shared_ptr<SCBTextStyleButton> create(const gfx::Rect& frame, SCBSlabTextStylePtr textStyle) {
        return std::make_shared<SCBTextStyleButton>(frame, std::move(textStyle));
    }

    const SCBSlabTextStylePtr& textStyle() const { return m_textStyle; }
    // The "NEW!" label, or null.
    const std::shared_ptr<SCBLabel>& newLabel() const { return m_newLabel; }

private:
    SCBSlabTextStylePtr m_textStyle;
    std::shared_ptr<SCBLabel> m_newLabel;
};

class SCBTextStylesListView : public SCBBaseView,
                              public ui::ScrollViewDelegate,
                              public ui::AnimationDelegate {
    struct Private {};

public:
    // What the panel reads of the style table once, when it is made.
    using TextStylesSource = std::function<std::vector<SCBSlabTextStylePtr>()>;
    static std::vector<SCBSlabTextStylePtr> sharedTextStyles();

    static std::shared_ptr<SCBTextStylesListView>
    create(const TextStylesSource& textStyles = sharedTextStyles);
    explicit SCBTextStylesListView(Private) {}
    ~SCBTextStylesListView() override;

    static constexpr double kButtonWidth = 110;
    static constexpr double kButtonHeight = 115;
    static constexpr int32_t kFirstUseHints = 3;
    static constexpr int32_t kTapAgainHints = 5;
    static constexpr double kTapAgainDelay = 0.1;

    std::weak_ptr<SCBTextStylesListViewDelegate> delegate;
    std::vector<SCBSlabTextStylePtr> textStyles;
    SCBSlabTextStylePtr selectedTextStyle;
    std::shared_ptr<SCBCustomScrollView> textStylesScrollView;
    ui::ViewPtr textStyleNotifierView;
    ui::ViewPtr textStyleNotifierTextView;
    std::shared_ptr<SCBLabel> textStyleNotifierLabel;
    std::shared_ptr<ui::ImageView> textStyleTriangleImageView;
    std::shared_ptr<SCBTextStyleButton> selectedTextStyleButton;
    gfx::Point currentCenter;
    gfx::Point nextCenter;
    bool isNotificationInProgress = false;
    core::TimerPtr notificationTimer;
    gfx::Point lastOffset;

    // The style buttons, in strip order.
    const std::vector<std::shared_ptr<SCBTextStyleButton>>& styleButtons() const { return m_buttons; }
    // The bubble's bounce while one runs (the bubble's layer holds it), else null.
    const ui::AnimationPtr& bounceAnimation() const { return m_bounce; }

    void updateConstraints() override;
    void animateTextStyles();
    void selectTextStyle(const SCBSlabTextStylePtr& textStyle);
    void selectTextStyleWithIndex(int32_t index);
    void deselectAllTextSytlesExceptSelectedOne(const ui::Button* button);
    void removeObservers();
    void styleButtonTapped(SCBTextStyleButton& button);
    void showFirstUseNotification();
    void showTapAgainNotification();
    void showNotificationWithRepeatCount(int32_t repeatCount);
    void slideTextStylesScrollViewForButton(const SCBTextStyleButton& button);

    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void animationDidStop(ui::Animation& animation, bool finished) override;

private:
    void build(const std::vector<SCBSlabTextStylePtr>& styles);
    std::weak_ptr<SCBTextStylesListView> weakSelf();

    std::vector<std::shared_ptr<SCBTextStyleButton>> m_buttons;
    ui::AnimationPtr m_bounce;
};
