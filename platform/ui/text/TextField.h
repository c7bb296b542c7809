#pragma once
// A TextField edits one line of text. Between an optional left view and right view (each shown
// always, never, only while editing or only while not editing) and a clear button, the text sits
// centred vertically; while editing it scrolls sideways to keep the caret in sight, otherwise it
// shows from its start. A touch begins editing and places the caret; a drag selects, a double
// touch selects a word. Line breaks that are typed or pasted become spaces. Return asks the
// delegate's textFieldShouldReturn and, when allowed, sends editing-did-end-on-exit; when actions
// are registered for that event the field then stops editing.
//
// Becoming first responder begins editing (the keyboard shows); resigning ends it. Editing sends
// the control events editing-did-begin, editing-changed (after each change the user makes) and
// editing-did-end. Text is UTF-8; lengths and ranges are UTF-16 code units.
//
// The keyboard traits (autocorrection, auto-capitalisation, keyboard type, return key) are kept
// for the screens that set them; a hardware keyboard types as it is.

#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/text/TextFieldDelegate.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/text/TextRange.h"

#include <memory>
#include <string>
#include <string_view>

namespace ui {

class TextEditingView;

enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class TextAutocorrectionType { Default, No, Yes };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class KeyboardType { Default, WebSearch };
enum class ReturnKeyType { Default, Search, Done };

class TextField : public Control {
public:
    explicit TextField(const gfx::Rect& frame = {});
    ~TextField() override;

    static std::shared_ptr<TextField> create(const gfx::Rect& frame = {}) {
        return std::make_shared<TextField>(frame);
    }

    // The platform's default font size, and the clear button's side and margin.
    static constexpr double kDefaultFontSize = 17;
    static constexpr double kClearButtonSide = 19;
    static constexpr double kClearButtonMargin = 6;

    // Text. Setting it is not offered to the delegate and not reported; the caret goes to the end.
    std::string text() const;
    void setText(std::string_view text);
    size_t length() const;
    std::string placeholder() const;
    void setPlaceholder(std::string_view placeholder);
    const txt::FontPtr& font() const;
    void setFont(txt::FontPtr font);
    gfx::Color textColor() const;
    void setTextColor(const gfx::Color& color);
    txt::TextAlignment textAlignment() const;
    void setTextAlignment(txt::TextAlignment alignment);

    TextRange selectedRange() const;
    void setSelectedRange(TextRange range);

    // Accessory views, placed by their own size at the left and right edges, centred vertically.
    const ViewPtr& leftView() const { return m_leftView; }
    void setLeftView(ViewPtr view);
    TextFieldViewMode leftViewMode() const { return m_leftViewMode; }
    void setLeftViewMode(TextFieldViewMode mode);
    const ViewPtr& rightView() const { return m_rightView; }
    void setRightView(ViewPtr view);
    TextFieldViewMode rightViewMode() const { return m_rightViewMode; }
    void setRightViewMode(TextFieldViewMode mode);
    // The clear button shows (by its mode) only while there is text.
    TextFieldViewMode clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(TextFieldViewMode mode);

    // Where the parts go in the bounds.
    gfx::Rect leftViewRect() const;
    gfx::Rect rightViewRect() const;
    gfx::Rect clearButtonRect() const;
    gfx::Rect textRect() const;

    TextAutocorrectionType autocorrectionType() const { return m_autocorrection; }
    void setAutocorrectionType(TextAutocorrectionType type) { m_autocorrection = type; }
    TextAutocapitalizationType autocapitalizationType() const { return m_autocapitalization; }
    void setAutocapitalizationType(TextAutocapitalizationType type) { m_autocapitalization = type; }
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType type) { m_keyboardType = type; }
    ReturnKeyType returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { m_returnKeyType = type; }

    const std::weak_ptr<TextFieldDelegate>& delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isEditing() const { return isFirstResponder(); }

    // The view that shows the text (for tests and the window host's input method).
    TextEditingView& editingView() const { return *m_editing; }

    // Responder.
    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;
    bool becomeFirstResponder() override;
    TextInputClient* textInputClient() override;

    gfx::Size intrinsicContentSize() const override;
    void layoutSubviews() override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    bool beginTracking(const Touch& touch, const Event* event) override;
    bool continueTracking(const Touch& touch, const Event* event) override;
    void stateDidChange() override;
    void contentAlignmentDidChange() override { setNeedsLayout(); }

private:
    bool shows(TextFieldViewMode mode) const;
    void setAccessory(ViewPtr& slot, ViewPtr view);
    void displayChanged();
    void returnPressed();
    void clearTapped();
    void scrollToCaret();
    template <typename F> void tellDelegate(F&& message);

    std::shared_ptr<TextEditingView> m_editing;
    ViewPtr m_clip;
    ViewPtr m_leftView;
    ViewPtr m_rightView;
    std::shared_ptr<Control> m_clearButton;
    TextFieldViewMode m_leftViewMode = TextFieldViewMode::Never;
    TextFieldViewMode m_rightViewMode = TextFieldViewMode::Never;
    TextFieldViewMode m_clearButtonMode = TextFieldViewMode::Never;
    TextAutocorrectionType m_autocorrection = TextAutocorrectionType::Default;
    TextAutocapitalizationType m_autocapitalization = TextAutocapitalizationType::None;
    KeyboardType m_keyboardType = KeyboardType::Default;
    ReturnKeyType m_returnKeyType = ReturnKeyType::Default;
    std::weak_ptr<TextFieldDelegate> m_delegate;
    // How far the text is scrolled to the left while editing.
    double m_scrollX = 0;
};

} // namespace ui
