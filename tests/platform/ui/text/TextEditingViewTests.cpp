#include "platform/core/Clock.h"
#include "platform/ui/View.h"
#include "platform/ui/text/Clipboard.h"
#include "platform/ui/text/TextBoundaries.h"
#include "platform/ui/text/TextEditLayout.h"
#include "platform/ui/text/TextEditingView.h"

#include "platform/text/FontRegistry.h"
#include "platform/text/TextMeasure.h"

#include "TextRangePrinting.h"

#include <gtest/gtest.h>

namespace {

using ui::Key;
using ui::KeyModifiers;
using ui::TextRange;

txt::FontPtr font() {
    return txt::FontRegistry::shared().systemFont(17);
}

TEST(TextEditLayout, EveryCaretPositionIsWhereAClickThereLands) {
    const std::u16string text = u"Zo\u00EB \U0001F600 e\u0301t\u00E9\nsecond line that wraps over\n";
    for (auto alignment : {txt::TextAlignment::Left, txt::TextAlignment::Center, txt::TextAlignment::Right}) {
        ui::TextEditLayout layout(text, font(), alignment, 120, true);
        ASSERT_GE(layout.lineCount(), 4u); // the long line wraps, the final break opens an empty line
        for (size_t i = 0; i <= text.size(); i = ui::nextGraphemeBoundary(text, i)) {
            gfx::Rect caret = layout.caretRect(i);
            size_t hit = layout.indexAtPoint(caret.center());
            // The end of a wrapped line and the start of the next are one place in the text.
            EXPECT_TRUE(hit == i || layout.caretRect(hit) == caret) << i << " came back as " << hit;
            if (i == text.size()) break;
        }
    }
}

// Every line of a paragraph reads in the paragraph's direction, that of its first strong letter: a
// paragraph begun in Latin keeps its wrapped line that starts in Arabic left to right, its last
// word on the right; one begun in Arabic keeps a wrapped line that starts in Latin right to left.
TEST(TextEditLayout, AWrappedLineKeepsItsParagraphsDirection) {
    struct Case {
        std::u16string firstLine, secondLine;
        bool rightToLeft;
    };
    const Case cases[] = {
        {u"Hello world, this is a longer test ", u"مرحبا بالعالم يا أصدقاء end", false},
        {u"مرحبا بالعالم يا أصدقاء مرة أخرى ", u"Hello world again نهاية", true},
    };
    for (const auto& c : cases) {
        const std::u16string text = c.firstLine + c.secondLine;
        const double width = txt::measureLine(*font(), c.firstLine).width + 4;
        ui::TextEditLayout layout(text, font(), txt::TextAlignment::Left, width, true);
        ASSERT_EQ(layout.lineCount(), 2u);
        ASSERT_EQ(layout.lineStart(text.size()), c.firstLine.size());
        const size_t lastWord = text.rfind(u' ') + 1;
        const double lineWidth = txt::measureLine(*font(), c.secondLine).width;
        const double x = layout.caretRect(lastWord).x();
        if (c.rightToLeft)
            EXPECT_LT(x, lineWidth / 2) << "the last word reads on the left";
        else
            EXPECT_GT(x, lineWidth / 2) << "the last word reads on the right";
    }
}

TEST(TextEditLayout, LinesCaretsAndSelections) {
    ui::TextEditLayout empty(u"", font(), txt::TextAlignment::Center, 200, true);
    EXPECT_EQ(empty.lineCount(), 1u);
    EXPECT_NEAR(empty.size().height, font()->metrics().lineHeight, 0.5);
    EXPECT_NEAR(empty.caretRect(0).x(), 100, 1e-9); // centred

    const std::u16string text = u"alpha beta gamma delta";
    ui::TextEditLayout layout(text, font(), txt::TextAlignment::Left, 90, true);
    ASSERT_GE(layout.lineCount(), 2u);
    const size_t wrap = layout.lineStart(text.size());
    ASSERT_GT(wrap, 0u);
    EXPECT_EQ(layout.caretRect(wrap).x(), 0); // the wrap position starts the next line
    EXPECT_LT(layout.lineEnd(0), wrap);       // End stops before it
    EXPECT_EQ(layout.indexBelow(0, 0), layout.lineStart(layout.indexBelow(0, 0)));
    EXPECT_EQ(layout.indexAbove(0, 50), 0u);                   // above the first line: the start
    EXPECT_EQ(layout.indexBelow(text.size(), 0), text.size()); // below the last: the end
    EXPECT_EQ(layout.selectionRects({2, text.size() - 4}).size(), layout.lineCount());

    ui::TextEditLayout lines(u"a\n\nb", font(), txt::TextAlignment::Left, 90, true);
    EXPECT_EQ(lines.lineCount(), 3u);
    auto rects = lines.selectionRects({0, 4});
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_GT(rects[1].width(), 0); // a selected empty line shows
}

class EditingViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        root->addSubview(view);
        view->setLayoutWidth(200);
        view->setFrame({10, 20, 200, 200});
        view->editor().setText(u"one\none two\none");
        view->setEditing(true);
    }
    bool press(Key key, KeyModifiers modifiers = KeyModifiers::None, char32_t character = 0) {
        return view->keyDown({key, character, modifiers});
    }
    void caretAt(size_t index) { view->editor().setSelectedRange({index, 0}); }

    core::ManualClockScope clock;
    ui::ViewPtr root = ui::View::create({0, 0, 400, 400});
    std::shared_ptr<ui::TextEditingView> view = std::make_shared<ui::TextEditingView>(true);
};

TEST_F(EditingViewTest, ArrowsHomeAndEndWithAndWithoutShift) {
    caretAt(2); // "on|e"
    EXPECT_TRUE(press(Key::Down));
    EXPECT_EQ(view->editor().caret(), 6u); // the same column
    press(Key::Down, KeyModifiers::Shift);
    EXPECT_EQ(view->editor().selectedRange(), (TextRange{6, 8}));
    press(Key::Up, KeyModifiers::Shift);
    press(Key::Up, KeyModifiers::Shift); // the anchor stays: the selection turns round
    EXPECT_EQ(view->editor().selectedRange(), (TextRange{2, 4}));
    press(Key::End, KeyModifiers::Shift);
    EXPECT_EQ(view->editor().selectedRange(), (TextRange{3, 3}));
    press(Key::Home);
    EXPECT_EQ(view->editor().selectedRange(), (TextRange{0, 0}));
    press(Key::End, KeyModifiers::Control | KeyModifiers::Shift);
    EXPECT_EQ(view->editor().selectedRange(), (TextRange{0, 15}));
    press(Key::Right, KeyModifiers::Control);
    EXPECT_EQ(view->editor().selectedRange(), (TextRange{15, 0}));
    press(Key::Left, KeyModifiers::Control | KeyModifiers::Shift);
    EXPECT_EQ(view->editor().selectedRange(), (TextRange{12, 3}));
}

TEST_F(EditingViewTest, ShortcutsReturnAndTheBlinkingCaret) {
    press(Key::Character, KeyModifiers::Control, U'a');
    press(Key::Character, KeyModifiers::Control, U'c');
    EXPECT_EQ(ui::Clipboard::general().text(), u"one\none two\none");
    press(Key::Character, KeyModifiers::Control, U'x');
    EXPECT_EQ(view->editor().text(), u"");
    press(Key::Character, KeyModifiers::Control, U'z');
    EXPECT_EQ(view->editor().text(), u"one\none two\none");
    caretAt(3);
    EXPECT_TRUE(press(Key::Return));
    EXPECT_EQ(view->editor().text(), u"one\n\none two\none");
    EXPECT_FALSE(press(Key::Character, KeyModifiers::None, U'q')); // typing comes as text
    EXPECT_FALSE(press(Key::Tab));

    // The caret shows, blinks off and on, and is gone once editing ends.
    ui::Layer& caret = *view->layer()->sublayers().front();
    EXPECT_FALSE(caret.isHidden());
    clock.advance(ui::TextEditingView::kBlinkInterval);
    EXPECT_TRUE(caret.isHidden());
    view->insertText(u"x"); // typing shows it at once
    EXPECT_FALSE(caret.isHidden());
    view->setEditing(false);
    EXPECT_TRUE(caret.isHidden());
}

TEST_F(EditingViewTest, PreEditTextOwnsTheKeysAndPlacesTheCandidateWindow) {
    caretAt(0);
    view->setMarkedText(u"ka", 2);
    EXPECT_FALSE(press(Key::Backspace));
    EXPECT_EQ(view->editor().displayText().substr(0, 3), u"kao");
    gfx::Rect rect = view->textInputRect();
    EXPECT_GE(rect.x(), 10); // in the root view's coordinates
    EXPECT_GE(rect.y(), 20);
    EXPECT_GT(rect.width(), 5);
    view->insertText(u"\u304B");
    EXPECT_EQ(view->editor().text().substr(0, 2), u"\u304Bo");
    EXPECT_TRUE(press(Key::Backspace));
    EXPECT_EQ(view->editor().text().substr(0, 2), u"on");
}

TEST(TextEditingView, ASingleLineViewHandsReturnToItsOwner) {
    auto view = std::make_shared<ui::TextEditingView>(false);
    int returns = 0;
    view->onReturn = [&] { ++returns; };
    view->editor().setText(u"abc");
    EXPECT_TRUE(view->keyDown({Key::Return}));
    EXPECT_FALSE(view->keyDown({Key::Up}));
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(view->editor().text(), u"abc");
    view->keyDown({Key::Home, 0, KeyModifiers::Shift});
    EXPECT_EQ(view->editor().selectedRange(), (TextRange{0, 3}));
}

} // namespace
