/*
 * Runs the text-entry screen for a text watermark. createAndPlaceSubviews builds the header, text
 * view and counter bar, updateViewConstraints pins them once, and viewDidLoad subscribes to
 * keyboard notifications that move the bar's bottom pin. As the text view's delegate, the
 * controller checks the character limit and updates the counter before an edit lands, then trims a
 * fourth line and clears text containing the placeholder after it lands. DONE passes the text to
 * the weakly held delegate; both buttons end in dismissViewController, which drops the keyboard
 * observations before the base dismissal.
 */
#include "panels/SCBWatermarkDesignerViewController.h"

#include "foundation/KXStringWithFormat.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBConstants.h"
#include "foundation/SCBLabel.h"
#include "foundation/SCBUIManager.h"
#include "platform/core/SystemInfo.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/TextBoundaries.h"
#include "platform/ui/text/TextView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Whether the reported system version reads as the number 9 exactly ("9", "9.0").
bool isSystemVersionNine() {
    const std::string version = core::SystemInfo::shared().systemVersion();
    char* end = nullptr;
    // strtod reads the longest leading number and leaves end at the first character it could not
    // use, so "9.0.1" reads as 9.0 and passes, "9.1" reads as 9.1 and fails, and an empty or
    // non-numeric version leaves end at the start and fails.
    const double value = std::strtod(version.c_str(), &end);
    return end != version.c_str() && value == 9;
}

} // namespace

SCBWatermarkDesignerViewController::SCBWatermarkDesignerViewController(std::optional<std::string> initialText)
    : SCBBaseViewController(BlurryBackground{})
    , text(std::move(initialText)) {}

void SCBWatermarkDesignerViewController::viewDidLoad() {
    SCBBaseViewController::viewDidLoad();
    view()->setBackgroundColor(gfx::Color::clear());
    // The text view and counter label must exist by now; with the default limit of 100 and an
    // empty text view this shows 100.
    showRemainingCount(maxCharacterCount - long(watermarkTextView->length()));

    // The observer blocks capture only a weak pointer, so the notification center does not keep
    // the screen alive; once it is gone, lock fails and the notification is ignored.
    // shared_from_this needs the controller owned by a shared_ptr, as create gives.
    std::weak_ptr<SCBWatermarkDesignerViewController> weak =
        std::static_pointer_cast<SCBWatermarkDesignerViewController>(shared_from_this());
    auto& center = core::NotificationCenter::defaultCenter();
    // Stored so dismissViewController can reset both observations.
    m_keyboardDidShow = center.addObserver(ui::kKeyboardDidShowNotification, nullptr,
                                           [weak](const core::Notification& notification) {
                                               if (auto screen = weak.lock())
                                                   screen->keyboardDidShow(notification);
                                           });
    m_keyboardWillHide = center.addObserver(ui::kKeyboardWillHideNotification, nullptr,
                                            [weak](const core::Notification& notification) {
                                                if (auto screen = weak.lock())
                                                    screen->keyboardWillHide(notification);
                                            });
    view()->setNeedsUpdateConstraints();
}

void SCBWatermarkDesignerViewController::createAndPlaceSubviews() {
    SCBBaseViewController::createAndPlaceSubviews();
    auto self = std::static_pointer_cast<SCBWatermarkDesignerViewController>(shared_from_this());

    headerView = ui::View::create();
    headerView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::NearBlack));
    view()->addSubview(headerView);

    cancelButton = SCBButton::create();
    cancelButton->setTitle(SCBConstants::getLocalizedString("CANCEL"));
    cancelButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    cancelButton->addTarget(self, &SCBWatermarkDesignerViewController::cancelButtonTapped,
                            ui::ControlEvents::TouchUpInside);
    headerView->addSubview(cancelButton);

    doneButton = SCBButton::create();
    doneButton->setTitle(SCBConstants::getLocalizedString("DONE"));
    doneButton->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    doneButton->addTarget(self, &SCBWatermarkDesignerViewController::doneButtonTapped,
                          ui::ControlEvents::TouchUpInside);
    headerView->addSubview(doneButton);

    watermarkTextView = ui::TextView::create();
    watermarkTextView->setBackgroundColor(gfx::Color::clear());
    watermarkTextView->setTextColor(SCBUIManager::colorWithType(SCBColorType::White));
    watermarkTextView->setTextAlignment(txt::TextAlignment::Center);
    watermarkTextView->setPlaceholder(SCBConstants::getLocalizedString(kPlaceholder));
    watermarkTextView->setPlaceholderColor(
        SCBUIManager::colorWithType(SCBColorType::OffWhite).withAlpha(0.4));
    // A system version that reads as 9 gets the 24-point system font; every other version gets the
    // app font at 30 points.
    txt::FontPtr font =
        isSystemVersionNine() ? txt::FontRegistry::shared().systemFont(24) : SCBUIManager::fontWithSize(30);
    watermarkTextView->setFont(font);
    watermarkTextView->setDelegate(self);
    view()->addSubview(watermarkTextView);

    keyboardAccessoryView = ui::View::create();
    keyboardAccessoryView->setBackgroundColor(SCBUIManager::colorWithType(SCBColorType::DarkSlate));
    view()->addSubview(keyboardAccessoryView);

    remainingCharacterCountLabel = SCBLabel::createRemainingCharacterCount();
    keyboardAccessoryView->addSubview(remainingCharacterCountLabel);
}

void SCBWatermarkDesignerViewController::updateViewConstraints() {
    SCBBaseViewController::updateViewConstraints();
    if (didSetupConstraints) return;
    ui::View& root = *view();
    for (ui::View* placed :
         {headerView.get(), static_cast<ui::View*>(cancelButton.get()),
          static_cast<ui::View*>(doneButton.get()), static_cast<ui::View*>(watermarkTextView.get()),
          keyboardAccessoryView.get(), static_cast<ui::View*>(remainingCharacterCountLabel.get())})
        placed->setTranslatesAutoresizingMaskIntoConstraints(false);
    // Kept in a member because keyboardDidShow and keyboardWillHide change its constant to lift
    // the bar above the keyboard and drop it back.
    keyboardAccessoryViewBottomPinConstraint =
        keyboardAccessoryView->bottomAnchor().constraintEqualTo(root.bottomAnchor());
    ui::LayoutConstraint::activate(
        SCBHeaderBarConstraints(root, *headerView, *cancelButton, *doneButton, topInset));
    // The text view fills the space from 10 points below the header to the top of the 50-point
    // bar, inset 10 from each side; the counter label covers the whole bar.
    ui::LayoutConstraint::activate({
        watermarkTextView->topAnchor().constraintEqualTo(headerView->bottomAnchor(), 10),
        watermarkTextView->leftAnchor().constraintEqualTo(root.leftAnchor(), 10),
        watermarkTextView->rightAnchor().constraintEqualTo(root.rightAnchor(), -10),
        watermarkTextView->bottomAnchor().constraintEqualTo(keyboardAccessoryView->topAnchor()),
        keyboardAccessoryView->leftAnchor().constraintEqualTo(root.leftAnchor()),
        keyboardAccessoryView->rightAnchor().constraintEqualTo(root.rightAnchor()),
        keyboardAccessoryView->heightAnchor().constraintEqualTo(50),
        keyboardAccessoryViewBottomPinConstraint,
        remainingCharacterCountLabel->leftAnchor().constraintEqualTo(keyboardAccessoryView->leftAnchor()),
        remainingCharacterCountLabel->rightAnchor().constraintEqualTo(keyboardAccessoryView->rightAnchor()),
        remainingCharacterCountLabel->bottomAnchor().constraintEqualTo(keyboardAccessoryView->bottomAnchor()),
        remainingCharacterCountLabel->heightAnchor().constraintEqualTo(50),
    });
    didSetupConstraints = true;
}

void SCBWatermarkDesignerViewController::viewDidAppear(bool animated) {
    SCBBaseViewController::viewDidAppear(animated);
    // The bar's pin and the text view's bounds are needed from here on.
    view()->layoutIfNeeded();
    watermarkTextView->becomeFirstResponder();
    centreTextVertically();
}

void SCBWatermarkDesignerViewController::centreTextVertically() {
    ui::TextView& textView = *watermarkTextView;
    // Free space is the view height minus the zoomed content height; half of it becomes the top
    // inset. Example: height 300 and content 60 at zoom 1 give 240 free and a top inset of 120;
    // content taller than the view gives a negative value, clamped to 0.
    const double free = textView.bounds().height() - textView.contentSize().height * textView.zoomScale();
    textView.setContentInset({std::max(0.0, free / 2), 0, 0, 0});
}

void SCBWatermarkDesignerViewController::showRemainingCount(long remaining) {
    remainingCharacterCountLabel->setText(KXStringWithFormat("%d", remaining));
}

void SCBWatermarkDesignerViewController::cancelButtonTapped() {
    // Closes without calling the delegate, so the typed text is dropped.
    dismissViewController();
}

void SCBWatermarkDesignerViewController::doneButtonTapped() {
    // Holds a strong reference across the delegate call, so the controller survives until
    // dismissViewController runs even if the listener releases its last reference to it.
    auto keep = shared_from_this();
    if (auto listener = delegate.lock())
        listener->watermarkDesignerViewControllerDismissedWithText(*this, watermarkTextView->text());
    dismissViewController();
}

void SCBWatermarkDesignerViewController::dismissViewController() {
    // The text view resigns first; endEditing with true then forces any remaining editing in the
    // view to end before the base dismissal.
    watermarkTextView->resignFirstResponder();
    m_keyboardDidShow.reset();
    m_keyboardWillHide.reset();
    view()->endEditing(true);
    SCBBaseViewController::dismissViewController();
}

void SCBWatermarkDesignerViewController::keyboardDidShow(const core::Notification& notification) {
    // Only the end frame's height is used. Example: a 216-point keyboard sets the pin constant to
    // -216, lifting the bar 216 points above the root's bottom edge.
    const gfx::Rect keyboard = ui::keyboardFrame(notification, ui::kKeyboardFrameEndUserInfoKey);
    auto root = view();
    // layoutIfNeeded inside the 0.25-second block makes the constraint change move the bar as part
    // of the animation.
    ui::View::animate(0.25, [&] {
        keyboardAccessoryViewBottomPinConstraint->setConstant(-keyboard.height());
        root->layoutIfNeeded();
    });
}

void SCBWatermarkDesignerViewController::keyboardWillHide(const core::Notification&) {
    auto root = view();
    ui::View::animate(0.25, [&] {
        keyboardAccessoryViewBottomPinConstraint->setConstant(0);
        root->layoutIfNeeded();
    });
}

bool SCBWatermarkDesignerViewController::textViewShouldChangeTextInRange(ui::TextView& textView,
                                                                         ui::TextRange range,
                                                                         const std::string& replacement) {
    // A lone newline skips the length check below: on an empty text view it is refused and the
    // caret goes to 0, so the text cannot start with a blank line; otherwise it is accepted and
    // the counter is left as it is.
    if (replacement == "\n") {
        if (textView.length() == 0) {
            textView.setSelectedRange({0, 0});
            return false;
        }
        return true;
    }
    const size_t replacementLength = txt::utf16Length(replacement);
    // Length in UTF-16 units after the range is replaced. Example: 98 units with 2 selected and a
    // 5-unit paste give 98 - 2 + 5 = 101, over 100, so the edit is refused.
    const long newLength = long(textView.length()) - long(range.length) + long(replacementLength);
    if (newLength > maxCharacterCount) {
        // Any replacement of two or more units gets the alert, a single emoji typed at 99 units
        // included; a one-unit keystroke past the limit is refused silently.
        if (replacementLength >= 2) {
            auto alert = ui::AlertController::create(
                SCBConstants::getLocalizedString("Text too long"),
                KXStringWithFormat(SCBConstants::getLocalizedString(
                                       "The text you're trying to paste is too long. Please make it shorter "
                                       "than %d characters"),
                                   maxCharacterCount),
                ui::AlertControllerStyle::Alert);
            alert->addAction(ui::AlertAction::create(SCBConstants::getLocalizedString("OK"),
                                                     ui::AlertActionStyle::Default));
            presentViewController(alert, true);
        }
        return false;
    }
    showRemainingCount(maxCharacterCount - newLength);
    return true;
}

void SCBWatermarkDesignerViewController::textViewDidChange(ui::TextView& textView) {
    // A fourth line loses the last character, once per edit; the last grapheme goes whole, so an
    // emoji never leaves half a surrogate pair behind.
    const txt::FontPtr& font = textView.font();
    // Lines are content height over line height, rounded down; a missing font or zero line height
    // skips the check. Example: line height 36 and content height 150 give 4, so the last grapheme
    // goes; 140 gives 3 and nothing changes.
    const double lineHeight = font ? font->metrics().lineHeight : 0;
    if (lineHeight > 0 && std::floor(textView.contentSize().height / lineHeight) >= 4) {
        const std::u16string units = txt::toUtf16(textView.text());
        textView.setText(txt::toUtf8(units.substr(0, ui::previousGraphemeBoundary(units, units.size()))));
    }
    // The placeholder minus its last UTF-16 unit is searched for in the text, and any text
    // containing it is cleared whole; a placeholder of zero or one unit turns this off.
    std::u16string placeholder = txt::toUtf16(SCBConstants::getLocalizedString(kPlaceholder));
    if (!placeholder.empty()) placeholder.pop_back();
    if (!placeholder.empty() && txt::toUtf16(textView.text()).find(placeholder) != std::u16string::npos)
        textView.setText("");
}
