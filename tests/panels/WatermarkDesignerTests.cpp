// The watermark designer on an offscreen phone: the edit rules (UTF-16 units, 100 at most, the
// paste alert), the fourth-line correction that takes a whole emoji, the placeholder wipe, the
// bar on the 0-high keyboard, and what DONE and CANCEL report.

#include "foundation/SCBBaseViewController.h"
#include "foundation/SCBButton.h"
#include "foundation/SCBLabel.h"
#include "panels/SCBWatermarkDesignerViewController.h"
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/host/OffscreenHost.h"
#include "platform/text/Font.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/text/TextView.h"
#include "tests/support/ScreenSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Recorder : SCBWatermarkDesignerViewControllerDelegate {
    std::vector<std::string> texts;
    void watermarkDesignerViewControllerDismissedWithText(SCBWatermarkDesignerViewController&,
                                                          const std::string& text) override {
        texts.push_back(text);
    }
};

// Each test gets a manual clock, a temporary SCRIBLO_HOME and an offscreen phone whose root is a
// plain base controller. Member order matters here: env is built from home's path, so home must be
// declared before it.
class Designer : public ::testing::Test {
protected:
    core::ManualClockScope clock;
    testing_support::TempDir home;
    testing_support::ScopedEnv env{"SCRIBLO_HOME", home.path().string()};
    host::OffscreenHost screen{host::ScreenProfile::phone()};
    SCBBaseViewControllerPtr editor = std::make_shared<SCBBaseViewController>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    SCBWatermarkDesignerViewControllerPtr designer;

    // The root is set here so that present() can present modally from editor.
    Designer() { screen.setRootViewController(editor); }
    // Editing ends before the root is cleared, so no view stays first responder on a window
    // without a root. The timers that runFor left behind are cancelled. The system version is
    // reset so the override in SystemNineSetsTheSystemFontAt24 does not reach later tests.
    ~Designer() override {
        screen.window()->endEditing(true);
        screen.window()->setRootViewController(nullptr);
        core::RunLoop::main().cancelAllTimers();
        core::SystemInfo::shared().setSystemVersion(std::nullopt);
    }

    // Each call makes a fresh designer, which lets the DONE/CANCEL test present twice. runFor(1)
    // lets the animated presentation finish, and layoutIfNeeded settles the frames the tests then
    // read.
    void present() {
        designer = SCBWatermarkDesignerViewController::create();
        designer->delegate = recorder;
        ASSERT_TRUE(editor->presentViewController(designer, true));
        screen.runFor(1);
        screen.window()->layoutIfNeeded();
    }
    ui::TextView& textView() { return *designer->watermarkTextView; }
    std::string counter() { return designer->remainingCharacterCountLabel->text(); }
    // Text goes in through the active input client, as the keyboard's would, so the designer's
    // change rule and its corrections run. setText bypasses both. The assertion fails when no view
    // is first responder.
    void type(std::u16string_view text) {
        ASSERT_NE(ui::activeTextInputClient(), nullptr);
        ui::activeTextInputClient()->insertText(text);
    }
    // This is null when the designer presents nothing, or presents something other than an alert.
    ui::AlertController* alert() {
        return dynamic_cast<ui::AlertController*>(designer->presentedViewController());
    }
    // The tap hits the view's centre in window coordinates, with down and up 0.05 s apart. The
    // final second lets any dismissal animation end.
    void tap(const ui::View& view) {
        const gfx::Point at = view.convertPointTo(view.bounds().center(), screen.window().get());
        screen.input().mouseDown(at);
        screen.runFor(0.05);
        screen.input().mouseUp(at);
        screen.runFor(1);
    }
};

TEST_F(Designer, OpensEmptyWithTheKeyboardAndTheBarOnIt) {
    present();
    EXPECT_TRUE(textView().isFirstResponder());
    EXPECT_EQ(textView().text(), "");
    EXPECT_EQ(counter(), "100");
    EXPECT_EQ(textView().placeholder(), "Enter your watermark text");
    EXPECT_EQ(textView().font()->pointSize(), 30);
    // The header is the top safe-area inset plus 44, so the expected frames below are written in
    // terms of that inset.
    const double top = screen.window()->safeAreaInsets().top;
    EXPECT_EQ(designer->headerView->frame(), (gfx::Rect{0, 0, 375, top + 44}));
    // The keyboard is 0 high: the bar stays on the bottom edge.
    EXPECT_EQ(designer->keyboardAccessoryView->frame(), (gfx::Rect{0, 762, 375, 50}));
    EXPECT_EQ(designer->keyboardAccessoryViewBottomPinConstraint->constant(), 0);
    // The text view is inset 10 on each side (375 - 20 = 355). It starts 10 below the header (top
    // + 44 + 10) and ends at the bar's top edge at 762.
    EXPECT_EQ(textView().frame(), (gfx::Rect{10, top + 54, 355, 762 - top - 54}));
    // The DONE button's width is its text width plus 30.
    EXPECT_NEAR(designer->doneButton->frame().width(), designer->doneButton->textWidth() + 30, 1e-6);
    type(u"Studio Mo");
    if (testing_support::screenshotsWanted())
        testing_support::saveScreenshot(*screen.window(), "panels-watermark-designer");
}

TEST_F(Designer, TheEditRulesCountUtf16Units) {
    present();
    struct Case {
        std::string text;
        ui::TextRange range;
        std::string replacement;
        bool accepted;
        std::string counter; // after the edit; "" when it keeps its value
        bool alert;
    };
    const std::string ninetyNine(99, 'a');
    const Case cases[] = {
        {"", {0, 0}, "\n", false, "", false},                           // a line break into nothing
        {"", {0, 0}, "W", true, "99", false},                           // the first letter
        {ninetyNine, {99, 0}, "b", true, "0", false},                   // the hundredth
        {std::string(100, 'a'), {100, 0}, "b", false, "", false},       // a 101st typed: refused silently
        {ninetyNine, {99, 0}, "bc", false, "", true},                   // a paste past 100
        {ninetyNine, {99, 0}, "\xF0\x9F\x98\x80", false, "", true},     // an emoji is two units
        {ninetyNine, {10, 50}, std::string(51, 'c'), true, "0", false}, // 99 - 50 + 51
        {"abc", {3, 0}, "\n", true, "", false},                         // a line break into text
    };
    for (const auto& c : cases) {
        textView().setText(c.text);
        // A sentinel is written before each edit. A case that leaves the counter alone still shows
        // "kept", which is what an empty expected counter means.
        designer->remainingCharacterCountLabel->setText("kept");
        // The delegate rule is called directly. A refused edit therefore changes no text, and an
        // accepted one is only judged, not applied.
        EXPECT_EQ(designer->textViewShouldChangeTextInRange(textView(), c.range, c.replacement), c.accepted)
            << c.text.size() << " + " << c.replacement;
        EXPECT_EQ(counter(), c.counter.empty() ? "kept" : c.counter)
            << c.text.size() << " + " << c.replacement;
        // Only a replacement of more than one unit past the limit raises the alert. A single typed
        // unit is refused without one.
        EXPECT_EQ(alert() != nullptr, c.alert) << c.text.size() << " + " << c.replacement;
        if (alert()) {
            EXPECT_EQ(alert()->alertTitle(), "Text too long");
            EXPECT_EQ(
                alert()->message(),
                "The text you're trying to paste is too long. Please make it shorter than 100 characters");
            EXPECT_EQ(testing_support::alertActionTitles(alert()), (std::vector<std::string>{"OK"}));
            // The alert is dismissed so that the next case's alert() starts from nothing
            // presented.
            designer->dismissViewControllerAnimated(false);
            screen.runFor(1);
        }
    }
    // The refused line break leaves the caret at the start.
    textView().setText("");
    // This goes through the input client, so the refusal of a line break into empty text applies.
    type(u"\n");
    EXPECT_EQ(textView().selectedRange(), (ui::TextRange{0, 0}));
}

TEST_F(Designer, AFourthLineLosesItsLastGraphemeOncePerEdit) {
    present();
    textView().setText("one\ntwo\nthree");
    type(u"\n\U0001F600"); // the emoji opens a fourth line and goes whole
    EXPECT_EQ(textView().text(), "one\ntwo\nthree\n");
    // "one\ntwo\nthree" is 13 units; the line break adds 1 and the emoji 2, making 16, and 100 -
    // 16 = 84.
    EXPECT_EQ(counter(), "84"); // counted before the correction, which leaves it

    // A five-line paste loses one character only.
    textView().setText("");
    // Only the final "5" goes, not enough to bring the text back to three lines.
    type(u"1\n2\n3\n4\n5");
    EXPECT_EQ(textView().text(), "1\n2\n3\n4\n");
}

TEST_F(Designer, TextHoldingThePlaceholderIsWiped) {
    present();
    type(u"My Enter your watermark tex");
    EXPECT_EQ(textView().text(), "");
    // "My Enter your watermark tex" is 27 units and 100 - 27 = 73. The counter reflects the typed
    // text even though the view ends empty.
    EXPECT_EQ(counter(), "73");
}

TEST_F(Designer, DoneReportsTheTextEvenEmptyAndCancelNothing) {
    present();
    tap(*designer->doneButton);
    EXPECT_EQ(recorder->texts, (std::vector<std::string>{""}));
    EXPECT_EQ(editor->presentedViewController(), nullptr);

    // A new designer is presented. recorder keeps the "" from the first one.
    present();
    type(u"Mine");
    tap(*designer->cancelButton);
    // There is still exactly one entry, so CANCEL reported nothing.
    EXPECT_EQ(recorder->texts, (std::vector<std::string>{""}));
    EXPECT_EQ(editor->presentedViewController(), nullptr);
    EXPECT_FALSE(designer->watermarkTextView->isFirstResponder());
}

TEST_F(Designer, SystemNineSetsTheSystemFontAt24) {
    // The version is set before present() so that the designer sees it when it builds its text
    // view.
    core::SystemInfo::shared().setSystemVersion("9");
    present();
    EXPECT_EQ(textView().font()->pointSize(), 24);
    EXPECT_EQ(textView().font()->postScriptName(),
              txt::FontRegistry::shared().systemFont(24)->postScriptName());
}

} // namespace
