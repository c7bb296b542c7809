#pragma once
// TextEditingView shows and edits the text of a text field or text view. It lays the text out,
// draws it with the placeholder, the selection, the pre-edit text of an input method and a
// blinking caret; it is the TextInputClient of its owner, turning typed text and keys into edits;
// and it turns the owner's touches into caret positions and selections. The owner (TextField,
// TextView) places it, says when editing begins and ends, wires the editor's delegate hooks, and
// hears of every change of what is shown through onChange.
//
// The view's bounds hold the laid-out text from {0, 0}; lines are aligned, and in a multi-line
// view broken, within layoutWidth. The caret and the selection are drawn in the tint colour.

#include "platform/gfx/Color.h"
#include "platform/text/Font.h"
#include "platform/ui/View.h"
#include "platform/ui/text/TextEditLayout.h"
#include "platform/ui/text/TextEditor.h"
#include "platform/ui/text/TextInput.h"

#include <functional>
#include <optional>
#include <string>

namespace core {
class Timer;
}

namespace ui {

class TextEditingView : public View, public TextInputClient {
public:
    explicit TextEditingView(bool multiline);
    ~TextEditingView() override;

    static constexpr double kCaretWidth = 2;
    // The caret shows and hides this often while nothing happens.
    static constexpr double kBlinkInterval = 0.5;

    TextEditor& editor() { return m_editor; }
    const TextEditor& editor() const { return m_editor; }
    bool isMultiline() const { return m_multiline; }

    const txt::FontPtr& font() const { return m_font; }
    void setFont(txt::FontPtr font);
    const gfx::Color& textColor() const { return m_textColor; }
    void setTextColor(const gfx::Color& color);
    txt::TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(txt::TextAlignment alignment);
    const std::u16string& placeholder() const { return m_placeholder; }
    void setPlaceholder(std::u16string_view placeholder);
    const gfx::Color& placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const gfx::Color& color);
    double layoutWidth() const { return m_layoutWidth; }
    void setLayoutWidth(double width);

    // The text as shown (pre-edit text included), laid out; the placeholder's layout when the
    // text is empty.
    const TextEditLayout& textLayout() const;
    const TextEditLayout& placeholderLayout() const;
    // The caret in this view's bounds, kCaretWidth wide.
    gfx::Rect caretRect() const;

    // While editing the caret blinks and the selection shows; ending editing drops any pre-edit text.
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);

    // The owner's touches, in this view's coordinates: a touch down puts the caret at the point
    // (a second quick one selects the word there, a third everything); a drag then selects from
    // there; with `extend` (Shift) the touch down extends the selection instead.
    void touchDown(gfx::Point point, int tapCount, bool extend = false);
    void touchDragged(gfx::Point point);

    // After any change of what is shown (text, selection, pre-edit text, layout).
    std::function<void()> onChange;
    // Return in a single-line view; a multi-line view types a line break instead.
    std::function<void()> onReturn;

    // TextInputClient.
    void insertText(std::u16string_view text) override;
    void setMarkedText(std::u16string_view text, size_t cursor) override;
    bool keyDown(const KeyPress& key) override;
    gfx::Rect textInputRect() const override;

    void drawRect(gfx::Context& context, const gfx::Rect& rect) override;
    void layoutSubviews() override;
    // The caret and the selection take the tint.
    void tintColorDidChange() override;

private:
    void displayChanged();
    void invalidateLayout();
    void moveVertically(bool down, bool extend);
    void updateCaret();
    void restartBlinking();
    bool handleShortcut(char32_t character, bool shift);

    TextEditor m_editor;
    const bool m_multiline;
    txt::FontPtr m_font;
    gfx::Color m_textColor = gfx::Color::black();
    txt::TextAlignment m_alignment = txt::TextAlignment::Natural;
    std::u16string m_placeholder;
    gfx::Color m_placeholderColor;
    double m_layoutWidth = 0;

    mutable std::optional<TextEditLayout> m_layout;
    mutable std::optional<TextEditLayout> m_placeholderLayout;

    bool m_editing = false;
    LayerPtr m_caret;
    bool m_caretOn = true;
    std::shared_ptr<core::Timer> m_blinkTimer;
    // Up and Down keep the column they started from while they are pressed in a row.
    std::optional<double> m_verticalX;
    size_t m_verticalCaret = 0;
};

} // namespace ui
