/*
 * Holds the text, an anchor and caret, and pre-edit text. User edits, including undo and redo, go
 * through replace. replace consults shouldChangeText, records a TextEdit and fires
 * displayDidChange, textDidChange and selectionDidChange in that order. Selection moves go through
 * select, which clamps and widens to grapheme boundaries. Pre-edit text never enters m_text:
 * displayText splices it over the selection, and the display accessors give positions in that
 * spliced string. Undo and redo first check that the text still holds what an entry recorded.
 */
#include "platform/ui/text/TextEditor.h"

#include "platform/ui/text/Clipboard.h"
#include "platform/ui/text/TextBoundaries.h"

#include <algorithm>

namespace ui {

namespace {

// Carriage return, line feed, and the Unicode line and paragraph separators.
bool isLineBreak(char16_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

} // namespace

std::u16string TextEditor::prepared(std::u16string_view text) const {
    // A multi-line input takes text unchanged.
    if (!m_singleLine) return std::u16string(text);
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isLineBreak(text[i])) {
            out += text[i];
            continue;
        }
        out += u' ';
        // A CR LF pair becomes one space; for example, "a\r\nb" becomes "a b".
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i; // one break
    }
    return out;
}

void TextEditor::changed() {
    if (displayDidChange) displayDidChange();
}

void TextEditor::setText(std::u16string_view text) {
    m_text = prepared(text);
    // The caret goes to the end with no selection; the undo history is cleared because its
    // positions refer to the old text.
    m_anchor = m_caret = m_text.size();
    m_marked.clear();
    m_markedCursor = 0;
    m_undo.clear();
    changed();
}

TextRange TextEditor::selectedRange() const {
    // The anchor may lie after the caret; the range is always ordered.
    size_t start = std::min(m_anchor, m_caret), end = std::max(m_anchor, m_caret);
    return {start, end - start};
}

void TextEditor::select(size_t anchor, size_t caret, bool byUser) {
    anchor = std::min(anchor, m_text.size());
    caret = std::min(caret, m_text.size());
    // Widen to whole clusters, away from the selection's middle.
    if (caret >= anchor) {
        anchor = graphemeBoundaryAtOrBefore(m_text, anchor);
        caret = graphemeBoundaryAtOrAfter(m_text, caret);
    } else {
        anchor = graphemeBoundaryAtOrAfter(m_text, anchor);
        caret = graphemeBoundaryAtOrBefore(m_text, caret);
    }
    // A selection that did not change fires nothing and leaves the undo history alone.
    if (anchor == m_anchor && caret == m_caret) return;
    m_anchor = anchor;
    m_caret = caret;
    m_undo.breakRun();
    // A user's selection move drops the pre-edit text; setSelectedRange passes false and keeps it.
    if (byUser) endComposition();
    changed();
    if (byUser && selectionDidChange) selectionDidChange();
}

void TextEditor::setSelectedRange(TextRange range) {
    size_t start = std::min(range.location, m_text.size());
    // An end that overflowed below location means the end of the text; for example, location 3
    // with the largest length selects from 3 to the end.
    size_t end = std::min(range.end() < range.location ? m_text.size() : range.end(), m_text.size());
    select(start, end, false);
}

void TextEditor::moveCaretTo(size_t index, bool extend) {
    // Without extend the anchor goes to index too, which collapses the selection.
    select(extend ? m_anchor : index, index, true);
}

void TextEditor::moveLeft(bool extend) {
    TextRange selection = selectedRange();
    // An existing selection collapses to its start without moving further.
    if (!extend && !selection.empty())
        moveCaretTo(selection.location, false);
    else
        moveCaretTo(previousGraphemeBoundary(m_text, m_caret), extend);
}

void TextEditor::moveRight(bool extend) {
    TextRange selection = selectedRange();
    if (!extend && !selection.empty())
        moveCaretTo(selection.end(), false);
    else
        moveCaretTo(nextGraphemeBoundary(m_text, m_caret), extend);
}

void TextEditor::moveWordLeft(bool extend) {
    moveCaretTo(previousWordStart(m_text, m_caret), extend);
}

void TextEditor::moveWordRight(bool extend) {
    moveCaretTo(nextWordEnd(m_text, m_caret), extend);
}

void TextEditor::selectAll() {
    select(0, m_text.size(), true);
}

void TextEditor::selectWord(size_t index) {
    TextRange word = wordRangeAt(m_text, index);
    select(word.location, word.end(), true);
}

// Editing.

bool TextEditor::replace(TextRange range, std::u16string_view replacement, EditKind kind, bool recordUndo,
                         std::optional<TextRange> selectionAfter) {
    // Refuses a read-only input, a range past the text, or a change that would do nothing.
    if (!m_editable || range.end() > m_text.size() || (range.empty() && replacement.empty())) return false;
    std::u16string inserted(replacement);
    if (shouldChangeText && !shouldChangeText(range, inserted)) {
        changed(); // the delegate may have moved the caret while refusing
        return false;
    }
    if (range.end() > m_text.size()) return false; // the delegate changed the text meanwhile
    // Captures the removed text and the selection before the text is changed, for undo.
    TextEdit edit{range.location, m_text.substr(range.location, range.length), inserted, selectedRange(),
                  kind};
    m_text.replace(range.location, range.length, inserted);
    if (selectionAfter) {
        // Undo passes the selection from before the edit; it is clamped to the new text and
        // widened to clusters.
        m_anchor = graphemeBoundaryAtOrBefore(m_text, std::min(selectionAfter->location, m_text.size()));
        m_caret = graphemeBoundaryAtOrAfter(m_text, std::min(selectionAfter->end(), m_text.size()));
    } else {
        // Otherwise the caret goes after the inserted text; for example, replacing {2, 3} with
        // "xy" puts it at 4.
        m_anchor = m_caret = graphemeBoundaryAtOrAfter(m_text, range.location + inserted.size());
    }
    // Undo and redo pass false, so replaying an entry is not recorded again.
    if (recordUndo) m_undo.record(std::move(edit));
    changed();
    if (textDidChange) textDidChange();
    if (selectionDidChange) selectionDidChange();
    return true;
}

bool TextEditor::deleteRange(TextRange range, EditKind kind) {
    if (range.empty()) return false;
    // An empty range returns false without asking the delegate.
    return replace(range, {}, kind);
}

bool TextEditor::insertText(std::u16string_view text) {
    // Committed text replaces the pre-edit text, so the pre-edit text is cleared before the
    // selection is replaced.
    endComposition();
    return replace(selectedRange(), prepared(text), EditKind::Typing);
}

bool TextEditor::deleteTo(size_t target, EditKind kind) {
    TextRange selection = selectedRange();
    if (!selection.empty()) return deleteRange(selection, EditKind::Other);
    // The target may lie on either side of the caret; if it equals the caret, the range is empty
    // and nothing is deleted.
    size_t start = std::min(target, m_caret), end = std::max(target, m_caret);
    return deleteRange({start, end - start}, kind);
}

bool TextEditor::deleteBackward() {
    // Only deleting backward has its own edit kind; every other delete is recorded as Other.
    return deleteTo(previousGraphemeBoundary(m_text, m_caret), EditKind::DeleteBackward);
}

bool TextEditor::deleteForward() {
    return deleteTo(nextGraphemeBoundary(m_text, m_caret), EditKind::Other);
}

bool TextEditor::deleteWordBackward() {
    return deleteTo(previousWordStart(m_text, m_caret), EditKind::Other);
}

bool TextEditor::deleteWordForward() {
    return deleteTo(nextWordEnd(m_text, m_caret), EditKind::Other);
}

void TextEditor::copy() const {
    TextRange selection = selectedRange();
    // An empty selection copies nothing and leaves the clipboard as it was.
    if (!selection.empty())
        Clipboard::general().setText(
            std::u16string_view(m_text).substr(selection.location, selection.length));
}

bool TextEditor::cut() {
    // Cut refuses a read-only input, although copy alone works there.
    if (!m_editable || selectedRange().empty()) return false;
    copy();
    return deleteRange(selectedRange(), EditKind::Other);
}

bool TextEditor::paste() {
    auto text = Clipboard::general().text();
    if (!text) return false;
    std::u16string pasted = prepared(*text);
    // Clipboard text that is empty after preparing pastes nothing.
    if (pasted.empty()) return false;
    endComposition();
    return replace(selectedRange(), pasted, EditKind::Other);
}

bool TextEditor::undo() {
    if (!canUndo() || !m_editable) return false;
    TextEdit edit = m_undo.nextUndo();
    // After the edit, its inserted text lies at edit.location; undo replaces that span.
    TextRange range{edit.location, edit.inserted.size()};
    if (range.end() > m_text.size() ||
        std::u16string_view(m_text).substr(range.location, range.length) != edit.inserted) {
        m_undo.clear(); // the text no longer holds what the entry changed
        return false;
    }
    endComposition();
    // The history moves before anyone hears of the change: a listener may edit again.
    m_undo.didUndo();
    // Puts the removed text back without recording it and restores the earlier selection; if
    // refused, the history is stepped back again.
    if (!replace(range, edit.removed, EditKind::Other, false, edit.selectionBefore)) {
        m_undo.didRedo();
        return false;
    }
    return true;
}

bool TextEditor::redo() {
    if (!canRedo() || !m_editable) return false;
    TextEdit edit = m_undo.nextRedo();
    // Redo replaces the span that the edit's removed text occupies again.
    TextRange range{edit.location, edit.removed.size()};
    if (range.end() > m_text.size() ||
        std::u16string_view(m_text).substr(range.location, range.length) != edit.removed) {
        m_undo.clear();
        return false;
    }
    endComposition();
    m_undo.didRedo();
    // With no selection given, the caret lands after the reinserted text.
    if (!replace(range, edit.inserted, EditKind::Other, false)) {
        m_undo.didUndo();
        return false;
    }
    return true;
}

// Pre-edit text.

void TextEditor::setMarkedText(std::u16string_view text, size_t cursor) {
    if (!m_editable) return;
    // Repeating the same pre-edit text and cursor fires nothing.
    if (text == m_marked && cursor == m_markedCursor) return;
    m_marked = std::u16string(text);
    // The cursor is clamped into the pre-edit text and moved back to a cluster boundary.
    m_markedCursor = graphemeBoundaryAtOrBefore(m_marked, std::min(cursor, m_marked.size()));
    changed();
}

void TextEditor::endComposition() {
    if (m_marked.empty()) return;
    m_marked.clear();
    m_markedCursor = 0;
    changed();
}

std::u16string TextEditor::displayText() const {
    if (m_marked.empty()) return m_text;
    TextRange selection = selectedRange();
    // For example, text "abcd" with selection {1, 2} and pre-edit "xy" shows "axyd".
    std::u16string out = m_text.substr(0, selection.location);
    out += m_marked;
    out += std::u16string_view(m_text).substr(selection.end());
    return out;
}

TextRange TextEditor::displayMarkedRange() const {
    // Without pre-edit text, the range is empty at the caret.
    if (m_marked.empty()) return {m_caret, 0};
    return {selectedRange().location, m_marked.size()};
}

size_t TextEditor::displayCaret() const {
    // With the example above and a pre-edit cursor of 1, the caret shows at 1 + 1 = 2.
    return m_marked.empty() ? m_caret : selectedRange().location + m_markedCursor;
}

} // namespace ui
