// The text entry screen: what a keystroke or a paste may change, DONE's checks in their order, the
// special-character warning and the random quote.

#include "tests/editor/EditorHarness.h"

#include "editor/SCBEditTextViewController.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBLabel.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/alerts/AlertAction.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/text/TextEditLayout.h"
#include "platform/ui/text/TextEditingView.h"
#include "platform/ui/text/TextView.h"
#include "tests/support/ScreenSupport.h"

#include <gtest/gtest.h>

namespace {

using editor_testing::EditorHost;

struct Receiver : SCBEditTextViewControllerDelegate {
    std::vector<std::string> texts;
    bool editTextViewControllerDismissedWithText(SCBEditTextViewController&,
                                                 const std::string& text) override {
        texts.push_back(text);
        return true;
    }
};

class EditText : public ::testing::Test {
protected:
    EditorHost host;
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
    std::vector<std::string> quotes;

    SCBEditTextViewControllerPtr open(const std::string& text) {
        auto screen = SCBEditTextViewController::create(
            text, [this](SCBContentManager::QuotesCompletion done) { done(quotes, std::nullopt); });
        screen->delegate = receiver;
        host.screen().setRootViewController(root);
        root->presentViewController(screen, false, nullptr);
        host.advance(1);
        return screen;
    }
    static ui::AlertController* alert(const SCBEditTextViewControllerPtr& screen) {
        return dynamic_cast<ui::AlertController*>(screen->presentedViewController());
    }
    // Chooses the alert's action with that title.
    void choose(const SCBEditTextViewControllerPtr& screen, const std::string& title) {
        auto* shown = alert(screen);
        ASSERT_TRUE(shown);
        for (const auto& action : shown->actions())
            if (action->title() == title) {
                shown->chooseAction(action);
                host.advance(1);
                return;
            }
        FAIL() << "no action " << title;
    }
    static bool change(const SCBEditTextViewControllerPtr& screen, ui::TextRange range,
                       const std::string& text) {
        return screen->textViewShouldChangeTextInRange(*screen->textTextView, range, text);
    }
};

TEST_F(EditText, TheDefaultTextOpensAnEmptyView) {
    auto screen = open("DOUBLE TAP TO EDIT TEXT");
    EXPECT_EQ(screen->textTextView->text(), "");
    EXPECT_TRUE(screen->deleteTextButton->isHidden());
    EXPECT_EQ(screen->remainingCharacterCountLabel->text(), "350");
    testing_support::saveScreenshot(*host.screen().window(), "editor-text-entry-empty");
}

// A paragraph begun in Latin reads left to right on every line: its wrapped line that starts in
// Arabic ends with "end" on the right.
TEST_F(EditText, AWrappedLineReadsInItsParagraphsDirection) {
    const std::string text = "Hello world, this is a test مرحبا بالعالم يا أصدقاء end";
    auto screen = open(text);
    const auto& layout = screen->textTextView->editingView().textLayout();
    const std::u16string utf16 = txt::toUtf16(text);
    const size_t arabic = utf16.find(u"مرحبا"), end = utf16.rfind(u"end");
    ASSERT_GE(layout.lineCount(), 2u);
    ASSERT_EQ(layout.lineStart(end), layout.lineStart(arabic)) << "the Arabic and \"end\" share a line";
    EXPECT_GT(layout.caretRect(end).x(), layout.caretRect(arabic).x() + 100);
    testing_support::saveScreenshot(*host.screen().window(), "editor-text-entry-mixed-scripts");
}

TEST_F(EditText, KeystrokesAndPastesStayWithin350Units) {
    auto screen = open(std::string(349, 'a'));
    EXPECT_EQ(screen->remainingCharacterCountLabel->text(), "1");
    // The 350th unit is taken, the 351st refused without an alert.
    EXPECT_TRUE(change(screen, {349, 0}, "b"));
    screen->textTextView->setText(std::string(350, 'a'));
    EXPECT_FALSE(change(screen, {350, 0}, "c"));
    EXPECT_FALSE(alert(screen));
    // An emoji counts two units.
    screen->textTextView->setText(std::string(349, 'a'));
    EXPECT_FALSE(change(screen, {349, 0}, "\U0001F600"));
    // A paste over 350 is refused with the alert.
    screen->textTextView->setText(std::string(340, 'a'));
    EXPECT_FALSE(change(screen, {340, 0}, std::string(20, 'x')));
    ASSERT_TRUE(alert(screen));
    EXPECT_EQ(alert(screen)->alertTitle(), "Text too long");
    EXPECT_EQ(alert(screen)->message(),
              "The text you're trying to paste is too long. Please make it shorter than 350 characters");
    choose(screen, "OK");

    // Return: refused in an empty view, taken at 350 without a length check or a new count.
    screen->textTextView->setText(std::string(350, 'a'));
    screen->remainingCharacterCountLabel->setText("0");
    EXPECT_TRUE(change(screen, {350, 0}, "\n"));
    EXPECT_EQ(screen->remainingCharacterCountLabel->text(), "0");
    screen->textTextView->setText("");
    EXPECT_FALSE(change(screen, {0, 0}, "\n"));

    // Over 350 every change that stays above is refused, single deletions too.
    screen->textTextView->setText(std::string(400, 'a'));
    EXPECT_FALSE(change(screen, {399, 1}, ""));
    screen->deleteTextButtonTapped();
    EXPECT_EQ(screen->textTextView->text(), "");
    EXPECT_EQ(screen->remainingCharacterCountLabel->text(), "350");
}

// The most line breaks a text of 350 characters can have, one a line.
std::string linesOfOneCharacter() {
    std::string text = "W";
    for (int line = 1; line < 350; ++line)
        text += "\nW";
    return text;
}

// Return adds a line break uncounted, up to 350 in a text: the 350th is taken, also in place of a
// selection that holds one; the 351st is declined with the alert, whether typed or a Windows line
// end, so that every text the screen hands the editor is one the editor opens again.
TEST_F(EditText, ReturnStopsAt350LineBreaks) {
    const std::string lines = linesOfOneCharacter();
    auto screen = open("old");
    screen->textTextView->setText(lines);
    EXPECT_TRUE(change(screen, {1, 0}, "\n"));
    screen->textTextView->setText(lines + "\n");
    EXPECT_TRUE(change(screen, {1, 1}, "\n"));
    EXPECT_FALSE(alert(screen));
    for (const char* lineEnd : {"\n", "\r\n"}) {
        EXPECT_FALSE(change(screen, {1, 0}, lineEnd));
        ASSERT_TRUE(alert(screen));
        EXPECT_EQ(alert(screen)->alertTitle(), "Too many line breaks");
        EXPECT_EQ(alert(screen)->message(), "A text can have at most 350 line breaks.");
        choose(screen, "OK");
    }
}

// DONE takes no text past the bounds the editor opens (a quote is put in whole), then checks line
// lengths with manual line breaks, then short texts.
TEST_F(EditText, DoneChecksTheBoundsThenLineLengthsThenShortTexts) {
    struct Case {
        const char* name;
        bool manualBreaks;
        std::string typed;
        const char* alertTitle; // none: accepted at once
    };
    const Case cases[] = {
        {"350 characters and 349 line breaks", false, linesOfOneCharacter(), nullptr},
        {"351 characters", false, std::string(351, 'q'), "Text too long"},
        {"351 line breaks", true, "a" + std::string(351, '\n') + "b", "Too many line breaks"},
        {"14 units", false, "fourteen units", "Your text is too short"},
        {"15 units", false, "fifteen units!!", nullptr},
        {"31 units without a break", true, std::string(31 - 5, 'a') + " bbbb",
         "Your text lines are too long!"},
        {"a 21-unit word", true, std::string(21, 'w') + "\nshort", "Your text lines are too long!"},
        {"breaks and short words", true, "a line of words\nand another one", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::UserDefaults::standard().setObject(core::Value(),
                                                 SCBEditTextViewController::kTooShortDontShowAgainKey);
        receiver->texts.clear();
        auto screen = open("old");
        screen->forceManualLineBreaksSwitch->setOn(c.manualBreaks);
        screen->textTextView->setText(c.typed);
        screen->doneButtonTapped();
        host.advance(1);
        if (c.alertTitle) {
            ASSERT_TRUE(alert(screen));
            EXPECT_EQ(alert(screen)->alertTitle(), c.alertTitle);
            EXPECT_TRUE(receiver->texts.empty());
        } else {
            EXPECT_EQ(receiver->texts, std::vector<std::string>{c.typed});
        }
        EXPECT_TRUE(core::UserDefaults::standard().has(SCBEditTextViewController::kTooShortDontShowAgainKey));
        root->dismissViewControllerAnimated(false);
        host.advance(1);
    }
}

TEST_F(EditText, DontShowAgainSkipsTheShortTextWarningFromThenOn) {
    auto screen = open("old");
    screen->textTextView->setText("short");
    screen->doneButtonTapped();
    host.advance(1);
    choose(screen, "Don't Show Again");
    EXPECT_EQ(receiver->texts, std::vector<std::string>{"short"});
    EXPECT_TRUE(
        core::UserDefaults::standard().boolForKey(SCBEditTextViewController::kTooShortDontShowAgainKey));

    auto next = open("old");
    next->textTextView->setText("tiny");
    next->doneButtonTapped();
    host.advance(1);
    EXPECT_EQ(receiver->texts, (std::vector<std::string>{"short", "tiny"}));
}

TEST_F(EditText, SpecialCharactersAreListedInTableOrderAfterTheSwitchIsStored) {
    auto screen = open("old");
    // ß before é in the text; é typed decomposed: the warning lists é, ß in the table's order.
    screen->textTextView->setText("Stra\u00DFe caf\u0065\u0301 au lait");
    screen->forceManualLineBreaksSwitch->setOn(false);
    screen->doneButtonTapped();
    host.advance(1);
    ASSERT_TRUE(alert(screen));
    EXPECT_EQ(alert(screen)->alertTitle(), "Warning");
    EXPECT_EQ(alert(screen)->message(),
              "Your text contains special characters (\u00E9, \u00DF) that might not be "
              "displayed correctly. Would you like to continue?");
    EXPECT_TRUE(core::UserDefaults::standard().has(SCBEditTextViewController::kForcesManualLineBreaksKey));
    choose(screen, "Change");
    EXPECT_TRUE(receiver->texts.empty());
    screen->doneButtonTapped();
    host.advance(1);
    choose(screen, "OK");
    EXPECT_EQ(receiver->texts.size(), 1u);
}

TEST_F(EditText, AQuoteIsAlwaysAnotherOne) {
    quotes = {"First quote", "Second quote"};
    auto screen = open("First quote");
    for (int i = 0; i < 5; ++i) {
        screen->textTextView->setText("First quote");
        screen->randomQuoteButtonTapped();
        EXPECT_EQ(screen->textTextView->text(), "Second quote");
    }
    // One quote that is already shown, or none: the text stays.
    screen->quotesArray = {"Second quote"};
    screen->randomQuoteButtonTapped();
    EXPECT_EQ(screen->textTextView->text(), "Second quote");
    screen->quotesArray = {};
    quotes = {};
    screen->randomQuoteButtonTapped();
    host.advance(1);
    EXPECT_EQ(screen->textTextView->text(), "Second quote");
}

} // namespace
