#pragma once
// A TextView edits text of many lines inside a scroll view. The text is laid out within the
// bounds' width less the text container inset and a line fragment padding of 5 points on either
// side, word-wrapped, each line aligned; the content size follows it (the bounds' width, the
// text's height plus the inset), and while editing the view scrolls to keep the caret in sight.
// A placeholder shows while the text is empty.
//
// A tap begins editing (when editable) and places the caret. While editing, a drag selects
// instead of scrolling (the wheel still scrolls), a double touch selects a word. Return types a
// line break. Every change the user makes is offered to the delegate's
// textViewShouldChangeTextInRange first and reported by textViewDidChange after. Becoming first
// responder begins editing (the keyboard shows); resigning ends it. Text is UTF-8; lengths and
// ranges are UTF-16 code units.

#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/text/TextRange.h"
#include "platform/ui/text/TextViewDelegate.h"

#include <memory>
#include <string>
#include <string_view>

namespace ui {

class TextEditingView;

class TextView : public ScrollView {
public:
    explicit TextView(const gfx::Rect& frame = {});
    ~TextView() override;

    static std::shared_ptr<TextView> create(const gfx::Rect& frame = {}) {
        return std::make_shared<TextView>(frame);
    }

    // The platform's defaults.
    static constexpr double kDefaultFontSize = 12;
    static constexpr double kLineFragmentPadding = 5;
    static constexpr gfx::EdgeInsets kDefaultTextContainerInset{8, 0, 8, 0};

    // Text. Setting it is not offered to the delegate and not reported; the caret goes to the end.
    std::string text() const;
    void setText(std::string_view text);
    size_t length() const;
    const txt::FontPtr& font() const;
    void setFont(txt::FontPtr font);
    gfx::Color textColor() const;
    void setTextColor(const gfx::Color& color);
    txt::TextAlignment textAlignment() const;
    void setTextAlignment(txt::TextAlignment alignment);
    std::string placeholder() const;
    void setPlaceholder(std::string_view placeholder);
    gfx::Color placeholderColor() const;
    void setPlaceholderColor(const gfx::Color& color);

    // A view that is not editable shows its text and can be scrolled, but does not begin editing.
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);

    TextRange selectedRange() const;
    void setSelectedRange(TextRange range);
    // Scrolls as little as shows the range.
    void scrollRangeToVisible(TextRange range);

    const gfx::EdgeInsets& textContainerInset() const { return m_textContainerInset; }
    void setTextContainerInset(const gfx::EdgeInsets& inset);

    const std::weak_ptr<TextViewDelegate>& delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate);

    bool isEditing() const { return isFirstResponder(); }

    // The view that shows the text (for tests and the window host's input method).
    TextEditingView& editingView() const { return *m_editing; }

    // Responder.
    bool canBecomeFirstResponder() const override;
    bool canResignFirstResponder() const override;
    bool becomeFirstResponder() override;
    TextInputClient* textInputClient() override;

    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;

    void layoutSubviews() override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    void displayChanged();
    void placeText();
    gfx::Point pointInText(gfx::Point rootPoint) const;
    template <typename F> void tellDelegate(F&& message);

    std::shared_ptr<TextEditingView> m_editing;
    gfx::EdgeInsets m_textContainerInset = kDefaultTextContainerInset;
    bool m_editable = true;
    std::weak_ptr<TextViewDelegate> m_delegate;
    // A touch that may become a tap that begins editing, or one that selects while editing.
    enum class TouchRole { None, Tap, Select } m_touchRole = TouchRole::None;
};

} // namespace ui
