/*
 * Holds undo and redo lists of TextEdit entries. While m_joinable holds, record merges consecutive
 * typing or backspaces into the last entry; the caller replays nextUndo or nextRedo and then calls
 * didUndo or didRedo to move the entry across.
 */
#include "platform/ui/text/TextUndoStack.h"

namespace ui {

void TextUndoStack::record(TextEdit edit) {
    m_redo.clear();
    if (m_joinable && !m_undo.empty()) {
        TextEdit& last = m_undo.back();
        // Typing joins when it inserts without removing, right after the last insert. Example:
        // "ab" at 3, then "c" at 5, becomes "abc" at 3.
        if (edit.kind == EditKind::Typing && last.kind == EditKind::Typing && edit.removed.empty() &&
            edit.location == last.location + last.inserted.size()) {
            last.inserted += edit.inserted;
            return;
        }
        // A backspace joins when it ends where the last began. Example: "x" removed at 5, then "y"
        // at 4, becomes "yx" at 4.
        if (edit.kind == EditKind::DeleteBackward && last.kind == EditKind::DeleteBackward &&
            edit.location + edit.removed.size() == last.location) {
            last.removed = edit.removed + last.removed;
            last.location = edit.location;
            return;
        }
    }
    // An edit of kind Other never joins, and nothing joins onto it.
    m_joinable = edit.kind != EditKind::Other;
    m_undo.push_back(std::move(edit));
}

void TextUndoStack::clear() {
    m_undo.clear();
    m_redo.clear();
    m_joinable = false;
}

void TextUndoStack::didUndo() {
    if (m_undo.empty()) return;
    m_redo.push_back(std::move(m_undo.back()));
    m_undo.pop_back();
    m_joinable = false;
}

void TextUndoStack::didRedo() {
    if (m_redo.empty()) return;
    m_undo.push_back(std::move(m_redo.back()));
    m_redo.pop_back();
    m_joinable = false;
}

} // namespace ui
