#pragma once
// The text entry screen: the text of a text element in a large centred text view under a header
// with CANCEL, CLEAR TEXT and DONE, the count of characters left (350 at most, counted in UTF-16
// code units as everywhere else), and a bar with a random quote and the manual-line-breaks switch.
// DONE checks the text (line lengths with manual line breaks, a short text, special characters the
// fonts may lack) and hands an accepted text to the delegate; the screen closes once the delegate
// has taken it, and stays open with the text otherwise, so what was typed is never lost.
//
// Return adds a line break without counting it, up to 350 line breaks in a text: one more is
// declined with an alert, as is DONE on a text past either bound (a quote is put in whole), so that
// every text the screen gives the editor is one the editor opens again.
//
// Quotes come from the catalogue: fetched when the screen is made, and again from the dice when
// none are there yet. A fetch that answers after the screen has closed changes nothing.

#include "content/SCBContentManager.h"
#include "foundation/SCBBaseViewController.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/text/TextViewDelegate.h"
#include "textstyles/SCBTextUtilities.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SCBButton;
class SCBEditTextViewController;
class SCBLabel;
namespace ui {
class Switch;
class TextView;
} // namespace ui

class SCBEditTextViewControllerDelegate {
public:
    virtual ~SCBEditTextViewControllerDelegate() = default;
    // The text the user accepted, before the screen closes: true when it is taken, and the screen
    // closes; false when it is declined, and the screen stays open with the text as typed (the
    // delegate says why).
    virtual bool editTextViewControllerDismissedWithText(SCBEditTextViewController& controller,
                                                         const std::string& text) = 0;
};

class SCBEditTextViewController : public SCBBaseViewController, public ui::TextViewDelegate {
    struct Private {};

public:
    using QuotesSource = std::function<void(SCBContentManager::QuotesCompletion)>;

    static constexpr int kMaxCharacterCount = int(slabtext::kMaximumTextLength);
    static constexpr int kMaxLineBreakCount = int(slabtext::kMaximumLineBreaks);
    static constexpr const char* kForcesManualLineBreaksKey = "ForcesManualLineBreaks";
    static constexpr const char* kTooShortDontShowAgainKey = "YourTextIsTooShortWarningDontShowAgain";

    // The screen for a text; the quotes are fetched at once.
    static std::shared_ptr<SCBEditTextViewController>
    create(std::string text, const QuotesSource& quotes = SCBContentManager::getQuoteswithCompletionBlock);
    SCBEditTextViewController(Private, std::string text, QuotesSource quotes);

    std::weak_ptr<SCBEditTextViewControllerDelegate> delegate;
    std::string text;
    int maxCharacterCount = kMaxCharacterCount;
    std::vector<std::string> specialCharacters;
    std::vector<std::string> quotesArray;

    ui::ViewPtr headerView;
    std::shared_ptr<SCBButton> cancelButton, doneButton, deleteTextButton;
    std::shared_ptr<ui::TextView> textTextView;
    std::shared_ptr<SCBLabel> remainingCharacterCountLabel;
    ui::ViewPtr keyboardAccessoryView;
    std::shared_ptr<SCBButton> randomQuoteButton;
    std::shared_ptr<SCBLabel> forceManualLineBreaksLabel;
    std::shared_ptr<ui::Switch> forceManualLineBreaksSwitch;
    ui::LayoutConstraintPtr keyboardAccessoryViewBottomPinConstraint;

    // The characters of the table the text holds, each once, in table order; both sides are
    // compared in composed form, so a decomposed "é" is found too.
    std::vector<std::string> specialCharactersInText(const std::string& text) const;

    void viewDidLoad() override;
    void createAndPlaceSubviews() override;
    void updateViewConstraints() override;
    void viewWillAppear(bool animated) override;

    void cancelButtonTapped();
    void doneButtonTapped();
    void deleteTextButtonTapped();
    void randomQuoteButtonTapped();
    void acceptChanges();
    void getRandomQuoteFromQuotesArray();
    void dismissViewController() override;

    // ui::TextViewDelegate
    bool textViewShouldChangeTextInRange(ui::TextView& view, ui::TextRange range,
                                         const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;

private:
    void showRemainingCount(long long length);
    // The alert that a text holds at most kMaxLineBreakCount line breaks.
    void presentTooManyLineBreaksAlert();
    void presentAlert(const std::string& title, const std::string& message,
                      std::vector<std::pair<std::string, int>> buttons,
                      std::function<void(std::size_t)> chosen);
    void takeTextAndAccept();

    QuotesSource m_quotes;
    bool m_observingKeyboard = false;
};

using SCBEditTextViewControllerPtr = std::shared_ptr<SCBEditTextViewController>;
