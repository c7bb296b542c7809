#pragma once
// The screen on which the user types the text of a new text watermark, over the dark blur: a
// header with CANCEL and DONE, a large centred text view and, riding on the keyboard, a bar that
// counts the characters still allowed. The text holds at most 100 UTF-16 units and 3 lines: an
// edit past 100 is refused (a paste of two or more units with an alert), an edit that makes a
// fourth line loses the last character again. DONE hands the text over as typed, CANCEL closes.

#include "foundation/SCBBaseViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/text/TextViewDelegate.h"

#include <memory>
#include <optional>
#include <string>

class SCBButton;
class SCBLabel;
class SCBWatermarkDesignerViewController;
namespace ui {
class LayoutConstraint;
class TextView;
} // namespace ui

class SCBWatermarkDesignerViewControllerDelegate {
public:
    virtual ~SCBWatermarkDesignerViewControllerDelegate() = default;
    // DONE: the text exactly as typed, possibly empty; the screen closes right after.
    virtual void
    watermarkDesignerViewControllerDismissedWithText(SCBWatermarkDesignerViewController& controller,
                                                     const std::string& text) = 0;
};

class SCBWatermarkDesignerViewController : public SCBBaseViewController, public ui::TextViewDelegate {
public:
    // initWithText: the text is kept, not shown: the text view always opens empty.
    explicit SCBWatermarkDesignerViewController(std::optional<std::string> text = std::nullopt);
    static std::shared_ptr<SCBWatermarkDesignerViewController>
    create(std::optional<std::string> text = std::nullopt) {
        return std::make_shared<SCBWatermarkDesignerViewController>(std::move(text));
    }

    static constexpr int kMaxCharacterCount = 100;
    static constexpr const char* kPlaceholder = "Enter your watermark text";

    std::weak_ptr<SCBWatermarkDesignerViewControllerDelegate> delegate;
    int maxCharacterCount = kMaxCharacterCount;
    std::optional<std::string> text;
    std::shared_ptr<ui::View> headerView;
    std::shared_ptr<SCBButton> cancelButton;
    std::shared_ptr<SCBButton> doneButton;
    std::shared_ptr<ui::TextView> watermarkTextView;
    std::shared_ptr<ui::View> keyboardAccessoryView;
    std::shared_ptr<SCBLabel> remainingCharacterCountLabel;
    std::shared_ptr<ui::LayoutConstraint> keyboardAccessoryViewBottomPinConstraint;

    void viewDidLoad() override;
    void createAndPlaceSubviews() override;
    void updateViewConstraints() override;
    void viewDidAppear(bool animated) override;
    void dismissViewController() override;

    void cancelButtonTapped();
    void doneButtonTapped();
    void keyboardDidShow(const core::Notification& notification);
    void keyboardWillHide(const core::Notification& notification);

    bool textViewShouldChangeTextInRange(ui::TextView& view, ui::TextRange range,
                                         const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;

private:
    void showRemainingCount(long remaining);
    void centreTextVertically();

    core::Observation m_keyboardDidShow;
    core::Observation m_keyboardWillHide;
};

using SCBWatermarkDesignerViewControllerPtr = std::shared_ptr<SCBWatermarkDesignerViewController>;
