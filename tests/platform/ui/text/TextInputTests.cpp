/*
 * Runs a TextField and a TextView inside a view tree under a manual clock, feeding text and keys
 * through ui::activeTextInputClient() and taps through a TouchSynthesizer over a TouchRouter. It
 * checks delegate vetoes, keyboard notifications, touch selection, field accessories and Return
 * handling, and scrolling to the caret. The fixture gives the field delegate the fixture's own
 * log, so field and keyboard entries land in one order. type and press assert an active input
 * client, so a control must be first responder before either is called.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/TouchSynthesizer.h"
#include "platform/ui/text/Clipboard.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/TextEditingView.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

#include "TextRangePrinting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gfx::Point;
using gfx::Rect;
using ui::Key;
using ui::TextRange;

// The rules of a screen that counts characters: at most `limit` UTF-16 units, and a line break is
// refused in an empty view with the caret put back at the start.
struct LimitedTextDelegate : ui::TextViewDelegate {
    // Counted in UTF-16 units.
    size_t limit = 10;
    std::vector<std::string> log;
    std::vector<TextRange> ranges;
    bool refusesToEnd = false;

    // Every offered range is recorded, refused ones included.
    bool textViewShouldChangeTextInRange(ui::TextView& view, TextRange range,
                                         const std::string& text) override {
        ranges.push_back(range);
        if (text == "\n" && view.length() == 0) {
            view.setSelectedRange({0, 0});
            return false;
        }
        // New length is current length minus replaced units plus inserted ones: at length 10 with
        // range {10, 0}, "x" gives 11 > 10 and is refused.
        return view.length() - range.length + txt::utf16Length(text) <= limit;
    }
    void textViewDidChange(ui::TextView&) override { log.push_back("view changed"); }
    void textViewDidBeginEditing(ui::TextView&) override { log.push_back("view began"); }
    // Lets a test make endEditing(false) fail.
    bool textViewShouldEndEditing(ui::TextView&) override { return !refusesToEnd; }
    void textViewDidEndEditing(ui::TextView&) override { log.push_back("view ended"); }
};

struct FieldDelegate : ui::TextFieldDelegate {
    // A reference into the fixture, which declares log before fieldDelegate so the log exists
    // first.
    std::vector<std::string>& log;
    bool allowsReturn = true;
    explicit FieldDelegate(std::vector<std::string>& log)
        : log(log) {}
    void textFieldDidBeginEditing(ui::TextField&) override { log.push_back("field began"); }
    void textFieldDidEndEditing(ui::TextField&) override { log.push_back("field ended"); }
    bool textFieldShouldReturn(ui::TextField&) override {
        log.push_back("field return");
        return allowsReturn;
    }
};

class TextInputTest : public ::testing::Test {
protected:
    TextInputTest() {
        root->addSubview(field);
        root->addSubview(view);
        view->setDelegate(viewDelegate);
        field->setDelegate(fieldDelegate);
        root->layoutIfNeeded();
    }
    // Ending editing and cancelling main run-loop timers keeps a test from leaving a responder or
    // timer behind.
    ~TextInputTest() override {
        root->endEditing(true);
        core::RunLoop::main().cancelAllTimers();
    }
    // Typing through the door the window host uses.
    void type(std::u16string_view text) {
        ASSERT_NE(ui::activeTextInputClient(), nullptr);
        ui::activeTextInputClient()->insertText(text);
    }
    void press(Key key, ui::KeyModifiers modifiers = ui::KeyModifiers::None) {
        ASSERT_NE(ui::activeTextInputClient(), nullptr);
        ui::activeTextInputClient()->keyDown({key, 0, modifiers});
    }
    // log and endFrame are captured by reference, so both must outlive the returned observations.
    std::vector<core::Observation> observeKeyboard(std::vector<std::string>& log, Rect& endFrame) {
        std::vector<core::Observation> observations;
        for (const char* name : {ui::kKeyboardWillShowNotification, ui::kKeyboardDidShowNotification,
                                 ui::kKeyboardWillHideNotification, ui::kKeyboardDidHideNotification})
            observations.push_back(core::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [&log, &endFrame](const core::Notification& n) {
                    // Trims the trailing "Notification": "KeyboardWillShowNotification" becomes
                    // "KeyboardWillShow".
                    log.push_back(n.name.substr(0, n.name.size() - std::string("Notification").size()));
                    endFrame = ui::keyboardFrame(n, ui::kKeyboardFrameEndUserInfoKey);
                }));
        return observations;
    }

    core::ManualClockScope clock;
    ui::ViewPtr root = ui::View::create({0, 0, 375, 812});
    std::shared_ptr<ui::TextField> field = ui::TextField::create({20, 40, 300, 43});
    std::shared_ptr<ui::TextView> view = ui::TextView::create({20, 120, 300, 200});
    std::shared_ptr<LimitedTextDelegate> viewDelegate = std::make_shared<LimitedTextDelegate>();
    std::vector<std::string> log;
    std::shared_ptr<FieldDelegate> fieldDelegate = std::make_shared<FieldDelegate>(log);
    // touches is built from router, so router must be declared before it.
    std::shared_ptr<ui::TouchRouter> router = ui::TouchRouter::create(root);
    ui::TouchSynthesizer touches{router};
};

TEST_F(TextInputTest, ATextViewVetoesEditsThroughItsDelegateAndCountsAnEmojiAsTwo) {
    ASSERT_TRUE(view->becomeFirstResponder());
    type(u"\n"); // refused in an empty view
    EXPECT_EQ(view->text(), "");
    EXPECT_EQ(view->selectedRange(), (TextRange{0, 0}));
    // 8 letters plus the 2-unit emoji reach exactly the limit of 10; the emoji is offered at {8,
    // 0}.
    type(u"abcdefgh");
    type(u"\U0001F600");
    EXPECT_EQ(view->length(), 10u);
    EXPECT_EQ(viewDelegate->ranges.back(), (TextRange{8, 0}));
    type(u"x"); // an eleventh unit
    ui::Clipboard::general().setText(u"pasted");
    // Control with no character code does nothing.
    press(Key::Character, ui::KeyModifiers::Control); // no character: nothing
    // Control-V offers "pasted", 6 more units, which the limit refuses.
    ui::activeTextInputClient()->keyDown({Key::Character, U'v', ui::KeyModifiers::Control});
    EXPECT_EQ(view->text(), "abcdefgh\xF0\x9F\x98\x80");
    press(Key::Backspace); // the emoji goes as one, offered as two units
    EXPECT_EQ(viewDelegate->ranges.back(), (TextRange{8, 2}));
    EXPECT_EQ(view->text(), "abcdefgh");
    // Only the accepted edits were reported.
    EXPECT_EQ(std::count(viewDelegate->log.begin(), viewDelegate->log.end(), "view changed"), 3);
}

TEST_F(TextInputTest, KeyboardNotificationsFollowTheFirstResponder) {
    Rect endFrame;
    auto observations = observeKeyboard(log, endFrame);
    viewDelegate->log.clear();

    ASSERT_TRUE(field->becomeFirstResponder());
    // The end frame is a 0-high strip at y 812, the root's height.
    EXPECT_EQ(endFrame, (Rect{0, 812, 375, 0})); // no keyboard: a strip of height 0 at the bottom
    ASSERT_TRUE(view->becomeFirstResponder());   // the keyboard stays: it shows again, never hides
    viewDelegate->refusesToEnd = true;
    // Without force the delegate's refusal keeps the view editing; the forced call ends it and
    // leaves no active client.
    EXPECT_FALSE(root->endEditing(false));
    EXPECT_TRUE(view->isEditing());
    EXPECT_TRUE(root->endEditing(true));
    EXPECT_EQ(ui::activeTextInputClient(), nullptr);

    EXPECT_EQ(log, (std::vector<std::string>{"field began", "KeyboardWillShow", "KeyboardDidShow",
                                             "field ended", "KeyboardWillShow", "KeyboardDidShow",
                                             "KeyboardWillHide", "KeyboardDidHide"}));
    EXPECT_EQ(viewDelegate->log, (std::vector<std::string>{"view began", "view ended"}));
    EXPECT_FALSE(ui::Keyboard::isVisible());
}

TEST_F(TextInputTest, TouchesBeginEditingPlaceTheCaretAndSelect) {
    view->setText("hello world");
    root->layoutIfNeeded();
    const ui::TextEditingView& text = view->editingView();
    auto rootPoint = [&](size_t index) {
        Rect caret = text.textLayout().caretRect(index);
        // One point right of the caret's left edge, at mid-height, converted to root coordinates,
        // hits index.
        return text.convertPointTo({caret.x() + 1, caret.midY()}, nullptr);
    };
    touches.tap(rootPoint(2));
    EXPECT_TRUE(view->isEditing());
    EXPECT_EQ(view->selectedRange(), (TextRange{2, 0}));
    // Waiting a second keeps the next touch from counting as a double tap.
    ui::TouchSynthesizer::wait(1);            // no double tap
    touches.drag(rootPoint(6), rootPoint(9)); // while editing a drag selects rather than scrolls
    EXPECT_EQ(view->selectedRange(), (TextRange{6, 3}));
    EXPECT_EQ(view->contentOffset(), (Point{0, 0}));
    ui::TouchSynthesizer::wait(1);
    // A double tap at 8 selects the word "world", {6, 5}.
    touches.doubleTap(rootPoint(8));
    EXPECT_EQ(view->selectedRange(), (TextRange{6, 5}));

    field->setText("field text");
    // The field spans x 20–320 and y 40–83, so this hits just inside its left edge near
    // mid-height, placing the caret at 0 and ending the view's editing.
    touches.tap({21, 61}); // at its left edge
    EXPECT_TRUE(field->isEditing());
    EXPECT_FALSE(view->isEditing());
    EXPECT_EQ(field->selectedRange(), (TextRange{0, 0}));
}

TEST_F(TextInputTest, AFieldsReturnClearButtonAndAccessories) {
    auto left = ui::View::create({0, 0, 35, 43});
    auto right = ui::View::create({0, 0, 100, 43});
    field->setLeftView(left);
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    field->setRightView(right);
    field->setRightViewMode(ui::TextFieldViewMode::Always);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setText("abc");
    root->layoutIfNeeded();
    EXPECT_EQ(left->frame(), (Rect{0, 0, 35, 43}));
    // The field is 300 wide, so the 100-wide right view starts at 200, and the text rect fills
    // 35–200: 165.
    EXPECT_EQ(right->frame(), (Rect{200, 0, 100, 43}));
    EXPECT_EQ(field->clearButtonRect().width(), 0); // not editing
    EXPECT_EQ(field->textRect(), (Rect{35, 0, 165, 43}));

    int changes = 0, exits = 0;
    field->addAction(ui::ControlEvents::EditingChanged, [&](ui::Control&, const ui::Event*) { ++changes; });
    ASSERT_TRUE(field->becomeFirstResponder());
    Rect clear = field->clearButtonRect();
    EXPECT_GT(clear.width(), 0);
    EXPECT_LE(field->textRect().maxX(), clear.minX());
    // The tap clears the text and fires EditingChanged once.
    touches.tap(field->convertPointTo(clear.center(), nullptr));
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(changes, 1);

    // Line breaks typed into a field become spaces; Return goes to the delegate.
    type(u"one\ntwo");
    EXPECT_EQ(field->text(), "one two");
    fieldDelegate->allowsReturn = false;
    // The delegate refuses and no EditingDidEndOnExit action exists yet, so editing continues.
    press(Key::Return);
    field->addAction(ui::ControlEvents::EditingDidEndOnExit,
                     [&](ui::Control&, const ui::Event*) { ++exits; });
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(field->isEditing());
    fieldDelegate->allowsReturn = true;
    press(Key::Return); // with an action for the event the field stops editing
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(field->isEditing());
    // The delegate was asked on both presses.
    EXPECT_EQ(std::count(log.begin(), log.end(), "field return"), 2);
}

TEST_F(TextInputTest, ALongFieldScrollsToItsCaretAndBackWhenDone) {
    field->setText("a long line of text that is much wider than the field it sits in");
    root->layoutIfNeeded();
    const ui::TextEditingView& text = field->editingView();
    EXPECT_EQ(text.frame().x(), 0);
    ASSERT_TRUE(field->becomeFirstResponder()); // the caret is at the end
    Rect caret = text.convertRectTo(text.caretRect(), text.superview());
    // With the caret at the end of the long line, the text view shifts left so the caret lies
    // within the text rect.
    EXPECT_LT(text.frame().x(), 0);
    EXPECT_GE(caret.minX(), 0);
    EXPECT_LE(caret.maxX(), field->textRect().width() + 1e-9);
    press(Key::Home);
    EXPECT_EQ(text.frame().x(), 0);
    field->resignFirstResponder();
    EXPECT_EQ(text.frame().x(), 0);
}

TEST_F(TextInputTest, ATextViewsContentGrowsAndFollowsTheCaret) {
    // Thirty lines of "line" plus breaks exceed the default limit of 10 units.
    viewDelegate->limit = 1000;
    const double lineHeight = view->font()->metrics().lineHeight;
    // An empty view is one line plus 16 points tall.
    EXPECT_NEAR(view->contentSize().height, lineHeight + 16, 0.5);
    ASSERT_TRUE(view->becomeFirstResponder());
    for (int i = 0; i < 30; ++i) {
        type(u"line");
        press(Key::Return);
    }
    // Thirty Returns leave 31 lines, the last empty with the caret on it.
    EXPECT_NEAR(view->contentSize().height, 31 * lineHeight + 16, 2);
    // The caret, on the last line, is in sight.
    const ui::TextEditingView& text = view->editingView();
    Rect caret = text.convertRectTo(text.caretRect(), view.get());
    EXPECT_GE(caret.minY(), view->contentOffset().y);
    EXPECT_LE(caret.maxY(), view->contentOffset().y + view->bounds().height() + 1e-9);
    EXPECT_GT(view->contentOffset().y, 0);
    // Control-Home moves the caret to the start and scrolls back to the top.
    press(Key::Home, ui::KeyModifiers::Control);
    EXPECT_EQ(view->contentOffset().y, 0);
}

} // namespace
