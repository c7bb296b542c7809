// Keys over the alerts of the text entry screen and the editor, sent as the window sends them:
// while an alert is up, typed text and editing keys reach nothing behind it, Escape answers its
// cancel button and Return the button it draws in bold, and a key held down since before it came
// up answers nothing. (The home screen's delete question: BackgroundSelectTests.)

#include "tests/editor/EditorHarness.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "editor/SCBEditTextViewController.h"
#include "foundation/SCBAlertViewController.h"
#include "panels/SCBWatermarkDesignerViewController.h"
#include "platform/host/InputMapper.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/text/Clipboard.h"
#include "platform/ui/text/TextView.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using editor_testing::EditorHost;

// What answering the alert leads to.
enum class Outcome {
    Stays,  // the key answers nothing: the alert stays up
    Closes, // the alert closes and the screen under it stays (text entry, designer, editor)
};

// A screen with an alert over it, as a row of the table brings it up.
struct Raised {
    std::shared_ptr<ui::ViewController> screen; // the screen under the alert
    std::shared_ptr<ui::TextView> text;         // the text being edited behind it, if any
};

// The rows of the table below bring their alerts up through these.
class AlertKeys : public ::testing::Test {
public:
    void SetUp() override { editor = host.showNewDesign(); }
    void TearDown() override { ui::Clipboard::setGeneral(nullptr); }

    host::InputMapper& input() { return host.screen().input(); }
    void press(ui::Key key, char32_t character = 0, ui::KeyModifiers modifiers = ui::KeyModifiers::None) {
        input().keyDown({key, character, modifiers});
        host.advance(1);
    }

    // The text entry screen on the design's text, `typed` in its text view (typed for real).
    std::shared_ptr<SCBEditTextViewController> textEntry(const std::string& typed, bool manualBreaks) {
        auto element = editor->selectedSlabTextElementView();
        EXPECT_NE(element, nullptr);
        if (!element) return nullptr;
        editor->imageEditorViewElementViewDoubledTapped(*editor->imageEditorView, *element);
        host.advance(1);
        auto entry = std::dynamic_pointer_cast<SCBEditTextViewController>(
            editor->presentedViewController()->shared_from_this());
        EXPECT_NE(entry, nullptr);
        if (!entry) return nullptr;
        entry->forceManualLineBreaksSwitch->setOn(manualBreaks);
        entry->deleteTextButtonTapped(); // an earlier row may have given the design its text
        input().textInput(typed);
        host.advance(1);
        EXPECT_EQ(entry->textTextView->text(), typed);
        return entry;
    }
    Raised doneOn(const std::string& typed, bool manualBreaks) {
        auto entry = textEntry(typed, manualBreaks);
        if (entry) entry->doneButtonTapped();
        host.advance(1);
        return {entry, entry ? entry->textTextView : nullptr};
    }
    // Ctrl+V of a text too long for the text view.
    void pasteTooLong() {
        ui::Clipboard::general().setText(std::u16string(400, u'x'));
        press(ui::Key::Character, U'v', ui::KeyModifiers::Control);
    }

    ui::ViewController* topmost() { return host.screen().window()->topmostPresentedViewController(); }

    EditorHost host;
    SCBProjectEditViewControllerPtr editor;
};

TEST_F(AlertKeys, AnAlertTakesEveryKeyAndAnswersEscapeAndReturn) {
    struct Row {
        const char* name;
        std::function<Raised(AlertKeys&)> raise;
        ui::Key key;
        Outcome outcome;
    };
    auto tooLong = [](AlertKeys& t) {
        auto entry = t.textEntry("a short text", false);
        t.pasteTooLong();
        return Raised{entry, entry->textTextView};
    };
    auto linesTooLong = [](AlertKeys& t) { return t.doneOn("a line that is too long for one line", true); };
    auto tooShort = [](AlertKeys& t) { return t.doneOn("short", false); };
    auto special = [](AlertKeys& t) { return t.doneOn("caf\xC3\xA9 au lait, cr\xC3\xA8me", false); };
    auto alertScreen = [](AlertKeys& t) {
        t.editor->watermarkSettingsViewAddButtonTapped(*t.editor->watermarkSettingsView);
        t.host.advance(1);
        return Raised{t.editor, nullptr};
    };
    auto designerTooLong = [](AlertKeys& t) {
        t.editor->watermarkSettingsViewAddButtonTapped(*t.editor->watermarkSettingsView);
        t.host.advance(1);
        auto* card = dynamic_cast<SCBAlertViewController*>(t.editor->presentedViewController());
        EXPECT_NE(card, nullptr);
        if (!card) return Raised{};
        card->tappedOptionButton(*card->secondOptionButton());
        t.host.advance(1);
        auto designer = std::dynamic_pointer_cast<SCBWatermarkDesignerViewController>(
            t.editor->presentedViewController()->shared_from_this());
        EXPECT_NE(designer, nullptr);
        if (!designer) return Raised{};
        t.input().textInput("Studio");
        t.host.advance(1);
        t.pasteTooLong();
        return Raised{designer, designer->watermarkTextView};
    };
    const Row rows[] = {
        // "Text too long": its one button, OK, answers both keys.
        {"text too long, Escape", tooLong, ui::Key::Escape, Outcome::Closes},
        {"text too long, Return", tooLong, ui::Key::Return, Outcome::Closes},
        // "OK, let me change the text" (cancel, in bold) and "No, continue as is".
        {"lines too long, Escape", linesTooLong, ui::Key::Escape, Outcome::Closes},
        {"lines too long, Return", linesTooLong, ui::Key::Return, Outcome::Closes},
        // Three buttons, none cancel or preferred: neither key answers.
        {"too short, Escape", tooShort, ui::Key::Escape, Outcome::Stays},
        {"too short, Return", tooShort, ui::Key::Return, Outcome::Stays},
        // "Change" (cancel, in bold) and "OK".
        {"special characters, Escape", special, ui::Key::Escape, Outcome::Closes},
        {"special characters, Return", special, ui::Key::Return, Outcome::Closes},
        // The editor's own card: Escape is CANCEL; of two options and CANCEL, Return answers none.
        {"add a watermark, Escape", alertScreen, ui::Key::Escape, Outcome::Closes},
        {"add a watermark, Return", alertScreen, ui::Key::Return, Outcome::Stays},
        {"watermark text too long, Escape", designerTooLong, ui::Key::Escape, Outcome::Closes},
        {"watermark text too long, Return", designerTooLong, ui::Key::Return, Outcome::Closes},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Raised raised = row.raise(*this);
        ASSERT_NE(raised.screen, nullptr);
        ui::ViewController* alert = raised.screen->presentedViewController();
        ASSERT_TRUE(dynamic_cast<ui::AlertController*>(alert) ||
                    dynamic_cast<SCBAlertViewController*>(alert));
        ASSERT_EQ(topmost(), alert);
        const std::string before = raised.text ? raised.text->text() : "";
        const auto selection = raised.text ? raised.text->selectedRange() : ui::TextRange{};

        // Typing, an input method's composition and the editing keys change nothing behind.
        input().textInput("xyz");
        input().textEditing("\xE3\x81\x8B", 1);
        input().textEditing("", 0);
        for (ui::Key key : {ui::Key::Backspace, ui::Key::Delete, ui::Key::Left, ui::Key::Home, ui::Key::Tab})
            press(key);
        press(ui::Key::Character, U'a', ui::KeyModifiers::Control);
        press(ui::Key::Character, U'x', ui::KeyModifiers::Control);
        ASSERT_EQ(topmost(), alert) << "no key but Escape and Return answers the alert";
        // The key itself, repeated while held down since before the alert came up, answers nothing.
        for (int repeat = 0; repeat < 3; ++repeat)
            input().keyDown({row.key, 0, ui::KeyModifiers::None, true});
        host.advance(1);
        ASSERT_EQ(topmost(), alert) << "a key's auto-repeat answers no alert";
        if (raised.text) {
            EXPECT_EQ(raised.text->text(), before);
            EXPECT_EQ(raised.text->selectedRange(), selection);
        }

        press(row.key);
        switch (row.outcome) {
        case Outcome::Stays:
            EXPECT_EQ(topmost(), alert);
            break;
        case Outcome::Closes:
            EXPECT_EQ(topmost(), raised.screen.get());
            break;
        }
        // The key went to the alert alone: the text behind is as it was.
        if (raised.text) EXPECT_EQ(raised.text->text(), before);
        // Back to the bare editor for the next row.
        editor->dismissViewControllerAnimated(false, nullptr);
        host.advance(1);
        ASSERT_EQ(topmost(), editor.get());
    }
}

} // namespace
