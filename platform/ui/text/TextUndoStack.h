#pragma once
// The undo history of one text input. Each entry is one replacement of a run of text; typing
// without moving the caret in between makes one entry, and so does a run of backspaces, as the
// phone platform groups them. Undoing replays an entry backwards, redoing forwards; a new edit
// drops what could be redone.

#include "platform/ui/text/TextRange.h"

#include <string>
#include <vector>

namespace ui {

enum class EditKind { Typing, DeleteBackward, Other };

struct TextEdit {
    size_t location = 0;     // where the replaced text started
    std::u16string removed;  // what was there
    std::u16string inserted; // what took its place
    TextRange selectionBefore;
    EditKind kind = EditKind::Other;
};

class TextUndoStack {
public:
    // Records an edit, joining it to the last one when it continues a run of typing or of
    // backspaces and no break came in between.
    void record(TextEdit edit);
    // Ends the current run: the next edit starts an entry of its own (the caret moved).
    void breakRun() { m_joinable = false; }
    void clear();

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    const TextEdit& nextUndo() const { return m_undo.back(); }
    const TextEdit& nextRedo() const { return m_redo.back(); }
    // Move the entry across once it has been replayed (nothing when there is none).
    void didUndo();
    void didRedo();

private:
    std::vector<TextEdit> m_undo;
    std::vector<TextEdit> m_redo;
    bool m_joinable = false;
};

} // namespace ui
