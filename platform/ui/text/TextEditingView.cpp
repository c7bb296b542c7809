/*
 * Joins a TextEditor to a lazily built TextEditLayout, a caret sublayer and a blink timer. Every
 * display change the editor reports runs displayChanged: it drops the cached text layout, redraws,
 * repositions the caret and, while editing, restarts the blink, then calls onChange. Settings that
 * shape both text and placeholder go through invalidateLayout; colour setters only redraw. Touches
 * and keys become editor calls through the layout's geometry. The only editing state the view
 * keeps itself is the remembered column for Up and Down.
 */
#include "platform/ui/text/TextEditingView.h"

#include "platform/core/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/Layer.h"

#include <algorithm>

namespace ui {

namespace {
// The platform's placeholder grey.
constexpr gfx::Color kPlaceholderColor{0, 0, 0.0980392, 0.22};
// The selection fill uses the tint's own alpha times this factor.
constexpr double kSelectionAlpha = 0.2;
} // namespace

TextEditingView::TextEditingView(bool multiline)
    : m_multiline(multiline)
    , m_font(txt::FontRegistry::shared().systemFont(17))
    , m_placeholderColor(kPlaceholderColor)
    , m_caret(Layer::create()) {
    m_editor.setSingleLine(!multiline);
    // Every text, selection or pre-edit change in the editor reaches displayChanged through this
    // hook.
    m_editor.displayDidChange = [this] { displayChanged(); };
    m_caret->setBackgroundColor(tintColor());
    m_caret->setHidden(true);
    layer()->addSublayer(m_caret);
    setUserInteractionEnabled(false); // the owner takes the touches and passes them on
}

TextEditingView::~TextEditingView() {
    // Stops the repeating timer; its callback holds only a weak pointer, so a late tick would do
    // nothing.
    if (m_blinkTimer) m_blinkTimer->invalidate();
}

void TextEditingView::setFont(txt::FontPtr font) {
    // A null font falls back to the same 17-point system font the constructor uses.
    if (!font) font = txt::FontRegistry::shared().systemFont(17);
    m_font = std::move(font);
    invalidateLayout();
}

void TextEditingView::setTextColor(const gfx::Color& color) {
    m_textColor = color;
    setNeedsDisplay();
}

void TextEditingView::setTextAlignment(txt::TextAlignment alignment) {
    // An unchanged alignment skips the relayout and the onChange it would cause.
    if (alignment == m_alignment) return;
    m_alignment = alignment;
    invalidateLayout();
}

void TextEditingView::setPlaceholder(std::u16string_view placeholder) {
    m_placeholder = std::u16string(placeholder);
    invalidateLayout();
}

void TextEditingView::setPlaceholderColor(const gfx::Color& color) {
    m_placeholderColor = color;
    setNeedsDisplay();
}

void TextEditingView::tintColorDidChange() {
    m_caret->setBackgroundColor(tintColor());
    setNeedsDisplay();
}

void TextEditingView::setLayoutWidth(double width) {
    // Widths are compared exactly; any difference rebuilds both layouts.
    if (width == m_layoutWidth) return;
    m_layoutWidth = width;
    invalidateLayout();
}

const TextEditLayout& TextEditingView::textLayout() const {
    // Built on first use from the display text, so pre-edit text is laid out too. m_multiline is
    // passed as `wraps`, so a single-line view never breaks lines.
    if (!m_layout) m_layout.emplace(m_editor.displayText(), m_font, m_alignment, m_layoutWidth, m_multiline);
    return *m_layout;
}

const TextEditLayout& TextEditingView::placeholderLayout() const {
    // The placeholder does not depend on the editor, so only invalidateLayout resets this cache,
    // not displayChanged.
    if (!m_placeholderLayout)
        m_placeholderLayout.emplace(m_placeholder, m_font, m_alignment, m_layoutWidth, m_multiline);
    return *m_placeholderLayout;
}

void TextEditingView::invalidateLayout() {
    m_layout.reset();
    m_placeholderLayout.reset();
    displayChanged();
}

void TextEditingView::displayChanged() {
    // Only the text layout is dropped; the placeholder layout stays valid.
    m_layout.reset();
    setNeedsDisplay();
    updateCaret();
    // Restarting on every change keeps the caret solidly shown while the user types or moves it.
    if (m_editing) restartBlinking();
    if (onChange) onChange();
}

gfx::Rect TextEditingView::caretRect() const {
    gfx::Rect r = textLayout().caretRect(m_editor.displayCaret());
    // Centres the kCaretWidth-wide caret on the layout's zero-wide one; for example, x 10 gives a
    // rect from 9 to 11.
    return {r.x() - kCaretWidth / 2, r.y(), kCaretWidth, r.height()};
}

void TextEditingView::layoutSubviews() {
    updateCaret();
}

void TextEditingView::updateCaret() {
    // The caret shows while editing with no selection, or while composing, since the pre-edit text
    // stands in for the selection.
    const bool shows = m_editing && (m_editor.selectedRange().empty() || m_editor.hasMarkedText());
    // The frame moves only when the caret shows; a hidden caret keeps its old frame.
    if (shows) m_caret->setFrame(caretRect());
    // It also hides during the off half of each blink.
    m_caret->setHidden(!shows || !m_caretOn);
}

void TextEditingView::restartBlinking() {
    m_caretOn = true;
    updateCaret();
    if (m_blinkTimer) m_blinkTimer->invalidate();
    // The timer holds only a weak pointer, so the repeating timer does not keep the view alive,
    // and a tick after the view is gone does nothing.
    std::weak_ptr<View> weak = weak_from_this();
    m_blinkTimer =
        core::Timer::scheduledTimer(kBlinkInterval, core::Timer::Repeats::Yes, [weak](core::Timer&) {
            auto self = std::static_pointer_cast<TextEditingView>(weak.lock());
            if (!self) return;
            // Flips every kBlinkInterval, so one full on-off cycle lasts twice that.
            self->m_caretOn = !self->m_caretOn;
            self->updateCaret();
        });
}

void TextEditingView::setEditing(bool editing) {
    if (editing == m_editing) return;
    m_editing = editing;
    if (editing) {
        restartBlinking();
    } else {
        if (m_blinkTimer) m_blinkTimer->invalidate();
        m_blinkTimer.reset();
        // Ending editing forgets the Up/Down column and drops any pre-edit text, which also
        // redraws through displayChanged.
        m_verticalX.reset();
        m_editor.setMarkedText({}, 0);
    }
    updateCaret();
    setNeedsDisplay();
}

// Touches.

void TextEditingView::touchDown(gfx::Point point, int tapCount, bool extend) {
    // Holds a strong reference while the editor's hooks run, so the view outlives this call even
    // if a hook drops the owner's last reference.
    auto keep = shared_from_this();
    m_verticalX.reset();
    // Dropping the pre-edit text first resets the layout, so the hit test below gives an index in
    // the editor's own text.
    m_editor.setMarkedText({}, 0);
    size_t index = textLayout().indexAtPoint(point);
    // A double tap selects the word, three or more taps select everything, and a single tap places
    // the caret or extends from the anchor.
    if (tapCount == 2)
        m_editor.selectWord(index);
    else if (tapCount >= 3)
        m_editor.selectAll();
    else
        m_editor.moveCaretTo(index, extend);
}

void TextEditingView::touchDragged(gfx::Point point) {
    auto keep = shared_from_this();
    // A drag always extends from the anchor the touch down set.
    m_editor.moveCaretTo(textLayout().indexAtPoint(point), true);
}

// Keyboard input.

void TextEditingView::insertText(std::u16string_view text) {
    auto keep = shared_from_this();
    // Typing forgets the column Up and Down were keeping.
    m_verticalX.reset();
    m_editor.insertText(text);
}

void TextEditingView::setMarkedText(std::u16string_view text, size_t cursor) {
    auto keep = shared_from_this();
    m_editor.setMarkedText(text, cursor);
}

gfx::Rect TextEditingView::textInputRect() const {
    // Starts from the caret and adds every line rect of the pre-edit text, then converts the
    // result out of this view's coordinates.
    gfx::Rect rect = caretRect();
    if (m_editor.hasMarkedText()) {
        for (const gfx::Rect& r : textLayout().selectionRects(m_editor.displayMarkedRange()))
            rect = rect.unionWith(r);
    }
    return convertRectTo(rect, nullptr);
}

void TextEditingView::moveVertically(bool down, bool extend) {
    const TextEditLayout& layout = textLayout();
    size_t caret = m_editor.caret();
    // The column is recomputed unless the caret is still where the last vertical move left it.
    // Pressing Down across a short line therefore returns to the first column on longer lines
    // below.
    if (!m_verticalX || caret != m_verticalCaret) m_verticalX = layout.caretRect(caret).x();
    double x = *m_verticalX;
    size_t target = down ? layout.indexBelow(caret, x) : layout.indexAbove(caret, x);
    m_editor.moveCaretTo(target, extend);
    // Stores the caret after the move, which the editor may have widened to a cluster boundary, so
    // the next press recognises it.
    m_verticalCaret = m_editor.caret();
}

// Handles Control shortcuts: select all, copy, cut, paste, undo (redo with Shift), and redo. Any
// other character returns false.
bool TextEditingView::handleShortcut(char32_t character, bool shift) {
    switch (character) {
    case U'a':
        m_editor.selectAll();
        return true;
    case U'c':
        m_editor.copy();
        return true;
    case U'x':
        m_editor.cut();
        return true;
    case U'v':
        m_editor.paste();
        return true;
    case U'z':
        shift ? m_editor.redo() : m_editor.undo();
        return true;
    case U'y':
        m_editor.redo();
        return true;
    default:
        return false;
    }
}

bool TextEditingView::keyDown(const KeyPress& key) {
    auto keep = shared_from_this();
    // While an input method composes, its keys are its own.
    if (m_editor.hasMarkedText()) return false;
    const bool shift = hasModifier(key.modifiers, KeyModifiers::Shift);
    const bool control = hasModifier(key.modifiers, KeyModifiers::Control);
    // Any key other than Up or Down ends the run of vertical moves and forgets the column.
    if (key.key != Key::Up && key.key != Key::Down) m_verticalX.reset();
    switch (key.key) {
    // Return is consumed in both modes, even when onReturn is unset.
    case Key::Return:
        if (m_multiline)
            m_editor.insertText(u"\n");
        else if (onReturn)
            onReturn();
        return true;
    case Key::Backspace:
        control ? m_editor.deleteWordBackward() : m_editor.deleteBackward();
        return true;
    case Key::Delete:
        control ? m_editor.deleteWordForward() : m_editor.deleteForward();
        return true;
    case Key::Left:
        control ? m_editor.moveWordLeft(shift) : m_editor.moveLeft(shift);
        return true;
    case Key::Right:
        control ? m_editor.moveWordRight(shift) : m_editor.moveRight(shift);
        return true;
    case Key::Up:
    case Key::Down:
        // A single-line view leaves Up and Down unhandled.
        if (!m_multiline) return false;
        moveVertically(key.key == Key::Down, shift);
        return true;
    case Key::Home:
        // Control, or a single-line view, goes to the start of the text; otherwise to the start of
        // the caret's laid-out line.
        m_editor.moveCaretTo(control || !m_multiline ? 0 : textLayout().lineStart(m_editor.caret()), shift);
        return true;
    case Key::End:
        m_editor.moveCaretTo(
            control || !m_multiline ? m_editor.length() : textLayout().lineEnd(m_editor.caret()), shift);
        return true;
    case Key::Character:
        // A character without Control is not handled here.
        return control && handleShortcut(key.character, shift);
    default:
        return false;
    }
}

// Drawing.

void TextEditingView::drawRect(gfx::Context& context, const gfx::Rect&) {
    const TextEditLayout& layout = textLayout();
    const TextRange selection = m_editor.selectedRange();
    // The selection fill is drawn only while editing, and not while composing, where the pre-edit
    // text replaces the selection.
    if (m_editing && !selection.empty() && !m_editor.hasMarkedText()) {
        const gfx::Color tint = tintColor();
        context.setFillColor(tint.withAlpha(tint.alpha * kSelectionAlpha));
        for (const gfx::Rect& r : layout.selectionRects(selection))
            context.fillRect(r);
    }
    // An empty display text means no text and no pre-edit text; only the placeholder is drawn
    // then, with nothing else.
    if (layout.text().empty()) {
        if (!m_placeholder.empty()) placeholderLayout().draw(context, {0, 0}, m_placeholderColor);
        return;
    }
    layout.draw(context, {0, 0}, m_textColor);
    if (m_editor.hasMarkedText()) {
        context.setFillColor(m_textColor);
        for (const gfx::Rect& r : layout.selectionRects(m_editor.displayMarkedRange()))
            context.fillRect({r.x(), r.maxY() - 1.5, r.width(), 1});
    }
}

} // namespace ui
