#pragma once
// TextEditor is the editing state of one text input: its text, the selection, an input method's
// pre-edit text and the undo history. It edits as the user does: every change the user makes is
// first offered to shouldChangeText (the delegate's veto), then applied, then reported through
// textDidChange; setText() is neither offered nor reported. The caret moves by grapheme cluster
// and the selection always covers whole clusters. It knows no geometry: moving by line is done by
// the view that lays the text out, through moveCaretTo().
//
// Indices and lengths are UTF-16 code units. The selection has an anchor (where it started) and a
// caret (the end that moves); selectedRange() is the span between them.

#include "platform/ui/text/TextRange.h"
#include "platform/ui/text/TextUndoStack.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

class TextEditor {
public:
    // The veto: the range that would be replaced and its replacement. Refusing changes nothing.
    std::function<bool(TextRange range, std::u16string_view replacement)> shouldChangeText;
    // After a change the user made (typing, deleting, cut, paste, undo, redo).
    std::function<void()> textDidChange;
    // After the user moved the caret or the selection, or an edit moved it.
    std::function<void()> selectionDidChange;
    // After any change of what is shown: text, selection or pre-edit text, by any means.
    std::function<void()> displayDidChange;

    const std::u16string& text() const { return m_text; }
    size_t length() const { return m_text.size(); }
    // Replaces the text without asking anyone: the caret goes to the end, the undo history and
    // any pre-edit text are dropped.
    void setText(std::u16string_view text);

    // A single-line input turns line breaks it is given (typed or pasted) into spaces.
    void setSingleLine(bool singleLine) { m_singleLine = singleLine; }
    bool isSingleLine() const { return m_singleLine; }
    // A read-only input keeps its selection and copies, but the user cannot change the text.
    void setEditable(bool editable) { m_editable = editable; }
    bool isEditable() const { return m_editable; }

    TextRange selectedRange() const;
    // Clamped to the text and widened to whole grapheme clusters; the caret goes to its end.
    void setSelectedRange(TextRange range);
    size_t caret() const { return m_caret; }
    size_t anchor() const { return m_anchor; }

    // Caret movement; with `extend` the anchor stays and the selection follows the caret. Without
    // it a selection collapses: Left to its start, Right to its end.
    void moveCaretTo(size_t index, bool extend);
    void moveLeft(bool extend);
    void moveRight(bool extend);
    void moveWordLeft(bool extend);
    void moveWordRight(bool extend);
    void selectAll();
    // Selects the word (or run of spaces, or mark) at `index`, as a double click does.
    void selectWord(size_t index);

    // User edits. Each returns whether the text changed (false when refused or nothing to do).
    // insertText ends any pre-edit text and replaces the selection with committed text.
    bool insertText(std::u16string_view text);
    bool deleteBackward();
    bool deleteForward();
    bool deleteWordBackward();
    bool deleteWordForward();
    bool cut();
    void copy() const;
    bool paste();
    bool undo();
    bool redo();
    bool canUndo() const { return m_undo.canUndo(); }
    bool canRedo() const { return m_undo.canRedo(); }

    // Pre-edit text of an input method, shown in place of the selection until committed with
    // insertText() or dropped with empty text. `cursor` is clamped into it.
    void setMarkedText(std::u16string_view text, size_t cursor);
    bool hasMarkedText() const { return !m_marked.empty(); }
    const std::u16string& markedText() const { return m_marked; }
    size_t markedCursor() const { return m_markedCursor; }
    // What is shown: the text with the pre-edit text standing in for the selection.
    std::u16string displayText() const;
    // The pre-edit text in displayText(), and where the caret is shown there.
    TextRange displayMarkedRange() const;
    size_t displayCaret() const;

private:
    bool replace(TextRange range, std::u16string_view replacement, EditKind kind, bool recordUndo = true,
                 std::optional<TextRange> selectionAfter = {});
    bool deleteRange(TextRange range, EditKind kind);
    // Deletes the selection, or without one what lies between the caret and `target`.
    bool deleteTo(size_t target, EditKind kind);
    std::u16string prepared(std::u16string_view text) const;
    void select(size_t anchor, size_t caret, bool byUser);
    void endComposition();
    void changed();

    std::u16string m_text;
    size_t m_anchor = 0;
    size_t m_caret = 0;
    std::u16string m_marked;
    size_t m_markedCursor = 0;
    TextUndoStack m_undo;
    bool m_singleLine = false;
    bool m_editable = true;
};

} // namespace ui
