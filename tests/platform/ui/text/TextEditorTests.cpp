/*
 * Drives a ui::TextEditor directly, with no views, and checks caret steps, selection widening, the
 * shouldChangeText veto, undo grouping, clipboard commands and marked text, plus the free
 * word-boundary functions. Every position and length is counted in UTF-16 units, so each expected
 * stop follows from how many units each cluster takes. walkRight and walkLeft set the selection
 * themselves, so one editor serves both directions of a case. Tests that paste fill
 * Clipboard::general() first, by setText or by cut.
 */
#include "platform/ui/text/Clipboard.h"
#include "platform/ui/text/TextBoundaries.h"
#include "platform/ui/text/TextEditor.h"

#include "TextRangePrinting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::TextRange;

// Every caret position reached by walking right from the start, then left from the end.
std::vector<size_t> walkRight(ui::TextEditor& editor) {
    // Collapsing to 0 first makes the first stop 0 wherever an earlier call left the caret.
    editor.setSelectedRange({0, 0});
    std::vector<size_t> stops{editor.caret()};
    // The loop ends only if each moveRight advances at least one unit.
    while (editor.caret() < editor.length()) {
        editor.moveRight(false);
        stops.push_back(editor.caret());
    }
    return stops;
}
std::vector<size_t> walkLeft(ui::TextEditor& editor) {
    // A location of length() with length 0 puts the caret at the end, mirroring walkRight.
    editor.setSelectedRange({editor.length(), 0});
    std::vector<size_t> stops{editor.caret()};
    while (editor.caret() > 0) {
        editor.moveLeft(false);
        stops.push_back(editor.caret());
    }
    return stops;
}

TEST(TextEditor, TheCaretStepsOverWholeClusters) {
    struct Case {
        const char16_t* text;
        std::vector<size_t> stops;
    };
    // Stops come from unit counts: in u"a\U0001F600b" the emoji is a 2-unit pair, giving 0, 1, 3,
    // 4; a flag is two 2-unit regional indicators (4 units); the family is 2 + 1 (joiner) + 2 = 5
    // units.
    const Case cases[] = {
        {u"a\U0001F600b", {0, 1, 3, 4}},                          // a surrogate pair is one step
        {u"e\u0301x", {0, 2, 3}},                                 // a letter and its combining mark
        {u"\U0001F44D\U0001F3FD!", {0, 4, 5}},                    // emoji with a skin tone
        {u"\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA", {0, 4, 8}}, // two flags
        {u"\U0001F469\u200D\U0001F467", {0, 5}},                  // a joined family
        {u"\u1100\u1161\u11A8", {0, 3}},                          // a Hangul syllable in jamo
    };
    for (const auto& c : cases) {
        ui::TextEditor editor;
        editor.setText(c.text);
        EXPECT_EQ(walkRight(editor), c.stops) << "case with " << editor.length() << " units";
        // The left walk must visit the same stops in reverse.
        std::vector<size_t> back(c.stops.rbegin(), c.stops.rend());
        EXPECT_EQ(walkLeft(editor), back);
    }
}

TEST(TextEditor, ASelectionSetInsideAClusterWidensToIt) {
    ui::TextEditor editor;
    // Units: x at 0, the emoji at 1–2, e at 3, the combining mark at 4, y at 5; length 6.
    editor.setText(u"x\U0001F600e\u0301y");
    editor.setSelectedRange({2, 0}); // between the halves of the pair
    EXPECT_EQ(editor.selectedRange(), (TextRange{1, 2}));
    editor.setSelectedRange({4, 1}); // the mark alone
    EXPECT_EQ(editor.selectedRange(), (TextRange{3, 2}));
    // An out-of-range location clamps to a caret at the end, 6.
    editor.setSelectedRange({99, 5});
    EXPECT_EQ(editor.selectedRange(), (TextRange{6, 0}));
}

TEST(TextEditor, AnEmojiCountsTwoUnitsAndDeletesAsOne) {
    ui::TextEditor editor;
    std::vector<std::pair<TextRange, std::u16string>> offered;
    // Accepting every change while logging it shows exactly the range and replacement each edit
    // proposes; offered[0] is the insertion of "a" at {0, 0}.
    editor.shouldChangeText = [&](TextRange range, std::u16string_view replacement) {
        offered.emplace_back(range, replacement);
        return true;
    };
    editor.insertText(u"a");
    editor.insertText(u"\U0001F600");
    EXPECT_EQ(editor.length(), 3u);
    EXPECT_TRUE(editor.deleteBackward());
    EXPECT_EQ(editor.text(), u"a");
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[1], (std::pair<TextRange, std::u16string>{{1, 0}, u"\U0001F600"}));
    EXPECT_EQ(offered[2], (std::pair<TextRange, std::u16string>{{1, 2}, u""}));
    // After the deletion the caret sits at 1, the end of "a".
    EXPECT_FALSE(editor.deleteForward()); // nothing after the caret: nothing offered
    EXPECT_EQ(offered.size(), 3u);
}

TEST(TextEditor, AVetoChangesNothingAndReportsNothing) {
    ui::TextEditor editor;
    editor.setText(u"abc");
    int changes = 0;
    editor.textDidChange = [&] { ++changes; };
    // Refuses "\n" after moving the caret, and any replacement longer than one unit, such as the
    // 8-unit paste "too long".
    editor.shouldChangeText = [&](TextRange, std::u16string_view replacement) {
        if (replacement == u"\n") {
            editor.setSelectedRange({0, 0}); // a delegate may move the caret while refusing
            return false;
        }
        return replacement.size() <= 1;
    };
    // The refusal keeps the caret where the delegate put it.
    EXPECT_FALSE(editor.insertText(u"\n"));
    EXPECT_EQ(editor.caret(), 0u);
    ui::Clipboard::general().setText(u"too long");
    EXPECT_FALSE(editor.paste());
    EXPECT_EQ(editor.text(), u"abc");
    EXPECT_EQ(changes, 0);
    // The caret is still at 0, so "z" lands in front.
    EXPECT_TRUE(editor.insertText(u"z"));
    EXPECT_EQ(editor.text(), u"zabc");
    EXPECT_EQ(changes, 1);
}

TEST(TextEditor, UndoTakesBackTypingAsOneStepAndCanBeVetoed) {
    ui::TextEditor editor;
    editor.setText(u"hello");
    // Six separate single-character insertions merge into one undo step.
    for (char16_t c : std::u16string(u" world"))
        editor.insertText(std::u16string(1, c));
    // The two backspaces form a step of their own.
    editor.deleteBackward();
    editor.deleteBackward();
    EXPECT_EQ(editor.text(), u"hello wor");
    EXPECT_TRUE(editor.undo()); // both backspaces
    EXPECT_EQ(editor.text(), u"hello world");
    EXPECT_TRUE(editor.undo()); // the typing
    EXPECT_EQ(editor.text(), u"hello");
    // Undoing the typing puts the caret back at 5, where the typing began.
    EXPECT_EQ(editor.selectedRange(), (TextRange{5, 0}));
    EXPECT_FALSE(editor.undo()); // setText left no history
    EXPECT_TRUE(editor.redo());
    EXPECT_EQ(editor.text(), u"hello world");

    // Moving the caret ends a run; a replaced selection comes back selected.
    editor.moveCaretTo(0, false);
    // ">" makes "hello" span {1, 5}, so selectWord(3) picks it.
    editor.insertText(u">");
    editor.selectWord(3);
    editor.insertText(u"bye");
    EXPECT_EQ(editor.text(), u">bye world");
    EXPECT_TRUE(editor.undo());
    EXPECT_EQ(editor.text(), u">hello world");
    EXPECT_EQ(editor.selectedRange(), (TextRange{1, 5}));
    EXPECT_TRUE(editor.canRedo());

    // Undo goes through shouldChangeText, so a veto leaves the text and reports false.
    editor.shouldChangeText = [](TextRange, std::u16string_view) { return false; };
    EXPECT_FALSE(editor.undo());
    EXPECT_EQ(editor.text(), u">hello world");
    editor.shouldChangeText = nullptr;
    // With the hook cleared, this undo takes back the ">".
    EXPECT_TRUE(editor.undo());
    EXPECT_EQ(editor.text(), u"hello world");
}

TEST(TextEditor, ShiftMovesExtendAndPlainMovesCollapse) {
    ui::TextEditor editor;
    editor.setText(u"one two three");
    // In "one two three", "two" spans 4–7 and "three" 8–13.
    editor.moveCaretTo(4, false);
    editor.moveRight(true);
    editor.moveRight(true);
    EXPECT_EQ(editor.selectedRange(), (TextRange{4, 2}));
    editor.moveWordRight(true); // to the end of "two"
    EXPECT_EQ(editor.selectedRange(), (TextRange{4, 3}));
    editor.moveWordLeft(true);
    // The first word-left lands on the anchor at 4; the second reaches 0, so the anchor becomes
    // the selection's end.
    editor.moveWordLeft(true); // past the anchor: the selection turns round
    EXPECT_EQ(editor.selectedRange(), (TextRange{0, 4}));
    EXPECT_EQ(editor.caret(), 0u);
    editor.moveRight(false); // collapses to the end
    EXPECT_EQ(editor.selectedRange(), (TextRange{4, 0}));
    editor.selectAll();
    // A plain left move on a selection collapses it to its start rather than stepping.
    editor.moveLeft(false);
    EXPECT_EQ(editor.selectedRange(), (TextRange{0, 0}));
    editor.selectWord(9);
    EXPECT_EQ(editor.selectedRange(), (TextRange{8, 5}));
}

TEST(TextEditor, CutCopyAndPasteGoThroughTheClipboard) {
    ui::TextEditor editor;
    editor.setText(u"cut me");
    // Selects "cut", {0, 3}.
    editor.selectWord(0);
    EXPECT_TRUE(editor.cut());
    EXPECT_EQ(editor.text(), u" me");
    EXPECT_EQ(ui::Clipboard::general().text(), u"cut");
    // 3 is the end of " me".
    editor.moveCaretTo(3, false);
    EXPECT_TRUE(editor.paste());
    EXPECT_EQ(editor.text(), u" mecut");

    // A read-only editor still copies the whole text but refuses to cut.
    editor.setEditable(false);
    editor.selectAll();
    editor.copy();
    EXPECT_FALSE(editor.cut());
    EXPECT_EQ(ui::Clipboard::general().text(), u" mecut");

    // A single-line input turns pasted line breaks into spaces.
    ui::TextEditor line;
    line.setSingleLine(true);
    // "\r\n" counts as a single break, so each of the two breaks becomes one space.
    ui::Clipboard::general().setText(u"a\r\nb\nc");
    line.paste();
    EXPECT_EQ(line.text(), u"a b c");
}

TEST(TextEditor, PreEditTextStandsInForTheSelectionUntilCommitted) {
    ui::TextEditor editor;
    editor.setText(u"ab");
    // Selects "b".
    editor.setSelectedRange({1, 1});
    int changes = 0;
    editor.textDidChange = [&] { ++changes; };
    // Marked text stands in for the selected "b" only in the display: text() keeps "ab", and the
    // display caret 3 is the marked range's start 1 plus the caret offset 2.
    editor.setMarkedText(u"ni", 2);
    EXPECT_EQ(editor.text(), u"ab");
    EXPECT_EQ(editor.displayText(), u"ani");
    EXPECT_EQ(editor.displayMarkedRange(), (TextRange{1, 2}));
    EXPECT_EQ(editor.displayCaret(), 3u);
    // Empty marked text cancels composition and restores the selection {1, 1}.
    editor.setMarkedText({}, 0); // cancelled
    EXPECT_EQ(editor.displayText(), u"ab");
    EXPECT_EQ(editor.selectedRange(), (TextRange{1, 1}));
    editor.setMarkedText(u"ni", 2);
    // Committing replaces the still-selected "b"; only this commit counts as a change, not the
    // marked-text updates.
    editor.insertText(u"\u4F60");
    EXPECT_EQ(editor.text(), u"a\u4F60");
    EXPECT_FALSE(editor.hasMarkedText());
    EXPECT_EQ(changes, 1);
}

TEST(TextBoundaries, WordsForDoubleClicksAndControlArrows) {
    // Units: "Hi" 0–1, "," 2, "café" 4–7, the emoji 9–10, "ok" 12–13; length 14.
    const std::u16string text = u"Hi, caf\u00E9 \U0001F600 ok";
    EXPECT_EQ(ui::wordRangeAt(text, 5), (TextRange{4, 4}));   // "café"
    EXPECT_EQ(ui::wordRangeAt(text, 2), (TextRange{2, 1}));   // ","
    EXPECT_EQ(ui::wordRangeAt(text, 99), (TextRange{12, 2})); // past the end: the last word
    EXPECT_EQ(ui::nextWordEnd(text, 2), 8u);
    EXPECT_EQ(ui::nextWordEnd(text, 8), 14u); // the emoji is not a word
    // From the start of "ok" the search skips the emoji back to "café".
    EXPECT_EQ(ui::previousWordStart(text, 12), 4u);
    EXPECT_EQ(ui::previousWordStart(text, 1), 0u);
}

} // namespace
