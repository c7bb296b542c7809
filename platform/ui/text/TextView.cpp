/*
 * Implements a multi-line scrolling text view as a ScrollView holding one TextEditingView. That
 * view is sized to its laid-out text and offset by the container inset plus kLineFragmentPadding.
 * Editor hooks send proposed changes, text changes and selection changes to the delegate, while
 * display changes refit the content and scroll to the caret. When not editing, a touch counts as a
 * tap that starts editing on release, so drags still scroll. While editing, the pan recognizer is
 * off and touches select text. Responder changes turn editing on or off, tell the delegate and
 * show or hide the keyboard.
 */
#include "platform/ui/text/TextView.h"

#include "platform/text/FontRegistry.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/Touch.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/TextEditingView.h"

#include <algorithm>

namespace ui {

TextView::TextView(const gfx::Rect& frame)
    : ScrollView(frame)
    , m_editing(std::make_shared<TextEditingView>(true)) {
    setBackgroundColor(gfx::Color::white());
    addSubview(m_editing);
    m_editing->setFont(txt::FontRegistry::shared().systemFont(kDefaultFontSize));

    TextEditor& editor = m_editing->editor();
    editor.shouldChangeText = [this](TextRange range, std::u16string_view replacement) {
        bool allowed = true;
        tellDelegate([&](TextViewDelegate& d) {
            allowed = d.textViewShouldChangeTextInRange(*this, range, txt::toUtf8(replacement));
        });
        return allowed;
    };
    // Text changes go to the delegate; no control events are sent.
    editor.textDidChange = [this] { tellDelegate([&](TextViewDelegate& d) { d.textViewDidChange(*this); }); };
    editor.selectionDidChange = [this] {
        tellDelegate([&](TextViewDelegate& d) { d.textViewDidChangeSelection(*this); });
    };
    m_editing->onChange = [this] { displayChanged(); };
    placeText();
}

TextView::~TextView() {
    TextEditor& editor = m_editing->editor();
    editor.shouldChangeText = nullptr;
    editor.textDidChange = nullptr;
    editor.selectionDidChange = nullptr;
    m_editing->onChange = nullptr;
    if (isFirstResponder()) {
        m_editing->setEditing(false);
        Keyboard::hide(*this);
    }
}

template <typename F> void TextView::tellDelegate(F&& message) {
    auto keep = weak_from_this().lock();
    if (auto delegate = m_delegate.lock()) message(*delegate);
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate) {
    // The same delegate is kept for text messages and also handed to the ScrollView.
    m_delegate = delegate;
    ScrollView::setDelegate(std::move(delegate));
}

// Text and appearance.

std::string TextView::text() const {
    return txt::toUtf8(m_editing->editor().text());
}

void TextView::setText(std::string_view text) {
    m_editing->editor().setText(txt::toUtf16(text));
}

size_t TextView::length() const {
    return m_editing->editor().length();
}

const txt::FontPtr& TextView::font() const {
    return m_editing->font();
}

void TextView::setFont(txt::FontPtr font) {
    m_editing->setFont(font ? std::move(font) : txt::FontRegistry::shared().systemFont(kDefaultFontSize));
}

gfx::Color TextView::textColor() const {
    return m_editing->textColor();
}

void TextView::setTextColor(const gfx::Color& color) {
    m_editing->setTextColor(color);
}

txt::TextAlignment TextView::textAlignment() const {
    return m_editing->textAlignment();
}

void TextView::setTextAlignment(txt::TextAlignment alignment) {
    m_editing->setTextAlignment(alignment);
}

std::string TextView::placeholder() const {
    return txt::toUtf8(m_editing->placeholder());
}

void TextView::setPlaceholder(std::string_view placeholder) {
    m_editing->setPlaceholder(txt::toUtf16(placeholder));
}

gfx::Color TextView::placeholderColor() const {
    return m_editing->placeholderColor();
}

void TextView::setPlaceholderColor(const gfx::Color& color) {
    m_editing->setPlaceholderColor(color);
}

void TextView::setEditable(bool editable) {
    if (editable == m_editable) return;
    m_editable = editable;
    m_editing->editor().setEditable(editable);
    // Making the view read-only while it is editing ends editing by force.
    if (!editable && isFirstResponder()) forceResignation(*this);
}

TextRange TextView::selectedRange() const {
    return m_editing->editor().selectedRange();
}

void TextView::setSelectedRange(TextRange range) {
    m_editing->editor().setSelectedRange(range);
}

void TextView::setTextContainerInset(const gfx::EdgeInsets& inset) {
    if (inset == m_textContainerInset) return;
    m_textContainerInset = inset;
    placeText();
}

// Layout.

void TextView::placeText() {
    const gfx::Rect b = bounds();
    // Example: bounds width 320, insets of 8 on each side and padding 5 give 320 − 16 − 10 = 294.
    const double width =
        std::max(0.0, b.width() - m_textContainerInset.horizontal() - 2 * kLineFragmentPadding);
    m_editing->setLayoutWidth(width);
    const double height = m_editing->textLayout().size().height;
    m_editing->setFrame(
        {m_textContainerInset.left + kLineFragmentPadding, m_textContainerInset.top, width, height});
    // The content is as tall as the text plus the top and bottom insets, so scrolling reaches both
    // insets.
    setContentSize({b.width(), height + m_textContainerInset.vertical()});
}

void TextView::layoutSubviews() {
    // The content size is brought up to date before the ScrollView lays out.
    placeText();
    ScrollView::layoutSubviews();
}

void TextView::scrollRangeToVisible(TextRange range) {
    const TextEditLayout& layout = m_editing->textLayout();
    // Starting from the caret rect gives a rect even for an empty range.
    gfx::Rect rect = layout.caretRect(range.location);
    for (const gfx::Rect& r : layout.selectionRects(range))
        rect = rect.unionWith(r);
    // The first and last lines come into sight with the inset beyond them.
    const double top = rect.minY() <= 0 ? -m_textContainerInset.top : rect.minY();
    const double bottom = rect.maxY() >= layout.size().height
                              ? layout.size().height + m_textContainerInset.bottom
                              : rect.maxY();
    const gfx::Point origin = m_editing->frame().origin;
    // The rect is widened by the caret width on each side, then moved by the editing view's origin
    // into content coordinates.
    rect = gfx::Rect::fromEdges(rect.minX() - TextEditingView::kCaretWidth, top,
                                rect.maxX() + TextEditingView::kCaretWidth, bottom)
               .offsetBy(origin.x, origin.y);
    scrollRectToVisible(rect, false);
}

void TextView::displayChanged() {
    placeText();
    // Only an editing view scrolls to the displayed caret.
    if (isEditing()) scrollRangeToVisible({m_editing->editor().displayCaret(), 0});
}

// Editing.

bool TextView::canBecomeFirstResponder() const {
    return m_editable;
}

bool TextView::canResignFirstResponder() const {
    bool allowed = true;
    auto* self = const_cast<TextView*>(this);
    self->tellDelegate([&](TextViewDelegate& d) { allowed = d.textViewShouldEndEditing(*self); });
    return allowed;
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    bool allowed = true;
    tellDelegate([&](TextViewDelegate& d) { allowed = d.textViewShouldBeginEditing(*this); });
    return allowed && ScrollView::becomeFirstResponder();
}

TextInputClient* TextView::textInputClient() {
    return m_editing.get();
}

void TextView::didBecomeFirstResponder() {
    auto keep = shared_from_this();
    m_editing->setEditing(true);
    panGestureRecognizer().setEnabled(false); // a drag selects while editing
    displayChanged();
    tellDelegate([&](TextViewDelegate& d) { d.textViewDidBeginEditing(*this); });
    if (isFirstResponder()) Keyboard::show(*this);
}

void TextView::didResignFirstResponder() {
    auto keep = weak_from_this().lock();
    m_editing->setEditing(false);
    panGestureRecognizer().setEnabled(true);
    // A touch sequence in progress at resignation does not carry over.
    m_touchRole = TouchRole::None;
    tellDelegate([&](TextViewDelegate& d) { d.textViewDidEndEditing(*this); });
    Keyboard::textInputDidEnd(*this, incomingFirstResponder());
}

// Touches.

gfx::Point TextView::pointInText(gfx::Point rootPoint) const {
    return m_editing->convertPointFrom(rootPoint, nullptr);
}

void TextView::touchesBegan(const TouchSet& touches, const Event&) {
    // Only the first touch is used, and new touches are ignored while a sequence is in progress.
    if (touches.empty() || m_touchRole != TouchRole::None) return;
    const Touch& touch = *touches.front();
    auto keep = shared_from_this();
    if (!isEditing()) {
        // Editing begins only in touchesEnded, so a drag that scrolls never starts editing.
        m_touchRole = TouchRole::Tap;
        return;
    }
    m_touchRole = TouchRole::Select;
    // The caret goes where the touch first came down. If a single touch has already moved since
    // then, the selection is extended to its current point at once.
    m_editing->touchDown(pointInText(touch.downLocationInRoot()), touch.tapCount());
    if (touch.locationInRoot() != touch.downLocationInRoot() && touch.tapCount() == 1)
        m_editing->touchDragged(pointInText(touch.locationInRoot()));
}

void TextView::touchesMoved(const TouchSet& touches, const Event&) {
    if (touches.empty() || m_touchRole != TouchRole::Select) return;
    auto keep = shared_from_this();
    m_editing->touchDragged(pointInText(touches.front()->locationInRoot()));
}

void TextView::touchesEnded(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    auto keep = shared_from_this();
    const TouchRole role = m_touchRole;
    m_touchRole = TouchRole::None;
    const Touch& touch = *touches.front();
    // Editing starts on release, and the caret is placed at the release point. Nothing happens if
    // becoming first responder is refused.
    if (role == TouchRole::Tap && becomeFirstResponder())
        m_editing->touchDown(pointInText(touch.locationInRoot()), touch.tapCount());
}

void TextView::touchesCancelled(const TouchSet&, const Event&) {
    // A cancelled touch is dropped without placing the caret or starting editing.
    m_touchRole = TouchRole::None;
}

} // namespace ui
