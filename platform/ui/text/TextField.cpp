/*
 * Implements a single-line editable field as a Control that hosts a TextEditingView inside a
 * clipping view, with optional left and right accessory views and a clear button around it. Hooks
 * installed on the editor send each proposed change to the delegate, each text change out as
 * EditingChanged, each display change into an immediate relayout, and Return to returnPressed.
 * Layout builds the parts' rects from both edges inward: the right view, then the clear button to
 * its left, then the text between the left view and the clear button. While editing, the editing
 * view is shifted left by m_scrollX so the caret stays inside the clip. Gaining and losing first
 * responder turns editing on or off, tells the delegate, sends the editing control events and
 * shows or hides the keyboard.
 */
#include "platform/ui/text/TextField.h"

#include "platform/gfx/Context.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Touch.h"
#include "platform/ui/text/Keyboard.h"
#include "platform/ui/text/TextEditingView.h"

#include <algorithm>

namespace ui {

namespace {

// The grey disc with a white cross that empties the field.
class ClearButton final : public Control {
public:
    // A clear background leaves only the disc drawn below visible, so the field shows around its
    // corners.
    ClearButton() { setBackgroundColor(gfx::Color::clear()); }

    void drawRect(gfx::Context& context, const gfx::Rect&) override {
        const gfx::Rect b = bounds();
        // Pressed (highlighted), the disc is drawn darker.
        context.setFillColor(isHighlighted() ? gfx::Color::white(0.55) : gfx::Color::white(0.78));
        context.fillEllipse(b);
        // Each half-arm of the cross is 17% of the width. For the 19-point button that is about
        // 3.2 points, so each diagonal stroke spans about 6.5 points through the centre.
        const double arm = b.width() * 0.17;
        context.setStrokeColor(gfx::Color::white());
        context.setLineWidth(1.5);
        context.setLineCap(gfx::LineCap::Round);
        context.beginPath();
        context.moveTo({b.midX() - arm, b.midY() - arm});
        context.lineTo({b.midX() + arm, b.midY() + arm});
        context.moveTo({b.midX() + arm, b.midY() - arm});
        context.lineTo({b.midX() - arm, b.midY() + arm});
        context.strokePath();
    }

protected:
    // Highlight changes must redraw, or the pressed shade would not appear.
    void stateDidChange() override { setNeedsDisplay(); }
};

} // namespace

TextField::TextField(const gfx::Rect& frame)
    : Control(frame)
    , m_editing(std::make_shared<TextEditingView>(false))
    , m_clip(View::create())
    , m_clearButton(std::make_shared<ClearButton>()) {
    // The editing view can be wider than the visible text area and shifted left by the scroll, so
    // the clip cuts off the overflow. It takes no touches itself; beginTracking converts touch
    // points into the editing view.
    m_clip->setClipsToBounds(true);
    m_clip->setUserInteractionEnabled(false);
    addSubview(m_clip);
    m_clip->addSubview(m_editing);
    m_editing->setFont(txt::FontRegistry::shared().systemFont(kDefaultFontSize));

    TextEditor& editor = m_editing->editor();
    // The replacement reaches the delegate as UTF-8 with the UTF-16 range. With no delegate,
    // allowed stays true and the edit goes through.
    editor.shouldChangeText = [this](TextRange range, std::u16string_view replacement) {
        bool allowed = true;
        tellDelegate([&](TextFieldDelegate& d) {
            allowed = d.textFieldShouldChangeCharactersInRange(*this, range, txt::toUtf8(replacement));
        });
        return allowed;
    };
    editor.textDidChange = [this] { sendActions(ControlEvents::EditingChanged, nullptr); };
    // Any change in what the editing view shows (text, caret, marked text) relays the field out at
    // once.
    m_editing->onChange = [this] { displayChanged(); };
    m_editing->onReturn = [this] { returnPressed(); };

    // The clear button stays hidden until layoutSubviews gives it a non-empty rect.
    m_clearButton->setHidden(true);
    m_clearButton->addAction(ControlEvents::TouchUpInside, [this](Control&, const Event*) { clearTapped(); });
    addSubview(m_clearButton);
}

// The editor and editing-view callbacks capture a raw this, so they are cleared before the field
// goes away, in case the editing view outlives it. The keyboard is dropped only if this field was
// editing.
TextField::~TextField() {
    TextEditor& editor = m_editing->editor();
    editor.shouldChangeText = nullptr;
    editor.textDidChange = nullptr;
    m_editing->onChange = nullptr;
    m_editing->onReturn = nullptr;
    if (isFirstResponder()) {
        m_editing->setEditing(false);
        Keyboard::hide(*this);
    }
}

// keep holds the field alive during the delegate call, in case the delegate releases the last
// reference. When the field is not owned by a shared_ptr, keep is null and the message is still
// delivered.
template <typename F> void TextField::tellDelegate(F&& message) {
    auto keep = weak_from_this().lock();
    if (auto delegate = m_delegate.lock()) message(*delegate);
}

// Text and appearance.

std::string TextField::text() const {
    return txt::toUtf8(m_editing->editor().text());
}

void TextField::setText(std::string_view text) {
    m_editing->editor().setText(txt::toUtf16(text));
}

size_t TextField::length() const {
    return m_editing->editor().length();
}

std::string TextField::placeholder() const {
    return txt::toUtf8(m_editing->placeholder());
}

void TextField::setPlaceholder(std::string_view placeholder) {
    m_editing->setPlaceholder(txt::toUtf16(placeholder));
}

const txt::FontPtr& TextField::font() const {
    return m_editing->font();
}

void TextField::setFont(txt::FontPtr font) {
    // A null font falls back to the system font at kDefaultFontSize; the intrinsic size then
    // depends on the new font's metrics.
    m_editing->setFont(font ? std::move(font) : txt::FontRegistry::shared().systemFont(kDefaultFontSize));
    invalidateIntrinsicContentSize();
}

gfx::Color TextField::textColor() const {
    return m_editing->textColor();
}

void TextField::setTextColor(const gfx::Color& color) {
    m_editing->setTextColor(color);
}

txt::TextAlignment TextField::textAlignment() const {
    return m_editing->textAlignment();
}

void TextField::setTextAlignment(txt::TextAlignment alignment) {
    m_editing->setTextAlignment(alignment);
}

TextRange TextField::selectedRange() const {
    return m_editing->editor().selectedRange();
}

void TextField::setSelectedRange(TextRange range) {
    m_editing->editor().setSelectedRange(range);
}

// Accessory views.

void TextField::setAccessory(ViewPtr& slot, ViewPtr view) {
    // Setting the same view again does nothing, rather than removing and re-adding it.
    if (slot == view) return;
    if (slot) slot->removeFromSuperview();
    slot = std::move(view);
    if (slot) addSubview(slot);
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

void TextField::setLeftView(ViewPtr view) {
    setAccessory(m_leftView, std::move(view));
}

void TextField::setRightView(ViewPtr view) {
    setAccessory(m_rightView, std::move(view));
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
    m_leftViewMode = mode;
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
    m_rightViewMode = mode;
    setNeedsLayout();
}

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    m_clearButtonMode = mode;
    setNeedsLayout();
}

bool TextField::shows(TextFieldViewMode mode) const {
    switch (mode) {
    case TextFieldViewMode::Never:
        return false;
    case TextFieldViewMode::WhileEditing:
        return isEditing();
    case TextFieldViewMode::UnlessEditing:
        return !isEditing();
    case TextFieldViewMode::Always:
        return true;
    }
    // Reached only for a value outside the four enumerators; such a mode counts as hidden.
    return false;
}

// Geometry.

gfx::Rect TextField::leftViewRect() const {
    // An empty rect at the origin has maxX 0, so the text then starts at the left edge.
    if (!m_leftView || !shows(m_leftViewMode)) return {};
    gfx::Size size = m_leftView->frame().size;
    // Example: bounds height 31 and a 20-point-high view gives y = 5.5.
    return {0, (bounds().height() - size.height) / 2, size.width, size.height};
}

gfx::Rect TextField::rightViewRect() const {
    const gfx::Rect b = bounds();
    // A zero-width rect at the right edge still carries minX = width, which clearButtonRect uses
    // as its edge.
    if (!m_rightView || !shows(m_rightViewMode)) return {b.width(), 0, 0, 0};
    gfx::Size size = m_rightView->frame().size;
    return {b.width() - size.width, (b.height() - size.height) / 2, size.width, size.height};
}

gfx::Rect TextField::clearButtonRect() const {
    const double edge = rightViewRect().minX();
    // Hidden by its mode or on an empty field, the clear button collapses to zero width at the
    // edge, so textRect adds no margin for it.
    if (!shows(m_clearButtonMode) || length() == 0) return {edge, 0, 0, 0};
    // Example: width 200, no right view, height 31 gives x = 200 − 6 − 19 = 175, y = 6, and a
    // 19×19 square.
    return {edge - kClearButtonMargin - kClearButtonSide, (bounds().height() - kClearButtonSide) / 2,
            kClearButtonSide, kClearButtonSide};
}

gfx::Rect TextField::textRect() const {
    const double left = leftViewRect().maxX();
    gfx::Rect clear = clearButtonRect();
    // The margin separates the text from the clear button only while the button shows. In the
    // example above, the text ends at 169.
    const double right = clear.width() > 0 ? clear.minX() - kClearButtonMargin : clear.minX();
    // When accessories overlap the text area, its width clamps to 0 rather than going negative.
    return {left, 0, std::max(0.0, right - left), bounds().height()};
}

gfx::Size TextField::intrinsicContentSize() const {
    // An empty field measures the placeholder so it fits. The height always comes from the text
    // layout, so the field keeps one line height either way.
    const TextEditLayout& shown = length() == 0 ? m_editing->placeholderLayout() : m_editing->textLayout();
    // The caret width is added so a caret after the last character still fits.
    double width = shown.size().width + TextEditingView::kCaretWidth;
    double height = m_editing->textLayout().size().height;
    for (const ViewPtr& accessory : {m_leftView, m_rightView}) {
        if (!accessory) continue;
        width += accessory->frame().width();
        height = std::max(height, accessory->frame().height());
    }
    // Room for the clear button is reserved whenever its mode is not Never, even while it is
    // hidden, so the width does not jump when text appears.
    if (m_clearButtonMode != TextFieldViewMode::Never) width += kClearButtonSide + 2 * kClearButtonMargin;
    return {width, height};
}

void TextField::layoutSubviews() {
    for (auto [view, rect] :
         {std::pair{m_leftView, leftViewRect()}, std::pair{m_rightView, rightViewRect()}}) {
        if (!view) continue;
        // An accessory is hidden when its rect is empty in both dimensions. That happens when its
        // mode hides it or when its own frame has zero size.
        view->setHidden(rect.width() <= 0 && rect.height() <= 0);
        if (!view->isHidden()) view->setFrame(rect);
    }
    gfx::Rect clear = clearButtonRect();
    m_clearButton->setHidden(clear.width() <= 0);
    if (!m_clearButton->isHidden()) m_clearButton->setFrame(clear);

    const gfx::Rect text = textRect();
    m_clip->setFrame(text);
    m_editing->setLayoutWidth(text.width());
    // The placeholder's layout is used only when the field is empty and no input-method
    // composition is in progress; marked text is measured through the text layout.
    const TextEditLayout& layout = length() == 0 && !m_editing->editor().hasMarkedText()
                                       ? m_editing->placeholderLayout()
                                       : m_editing->textLayout();
    const double lineHeight = m_editing->textLayout().size().height;
    // Centred by default. Example: text rect height 31 and line height 21 give y = 5.
    double y = (text.height() - lineHeight) / 2;
    if (contentVerticalAlignment() == ContentVerticalAlignment::Top) y = 0;
    if (contentVerticalAlignment() == ContentVerticalAlignment::Bottom) y = text.height() - lineHeight;
    // The editing view is at least as wide as the visible area, so alignment inside it works, and
    // wider when the text overflows.
    const double width = std::max(text.width(), layout.size().width + TextEditingView::kCaretWidth);
    // This must run before the frame is set, since the frame's x comes from the m_scrollX it
    // updates.
    scrollToCaret();
    m_editing->setFrame({-m_scrollX, y, width, lineHeight});
}

void TextField::scrollToCaret() {
    const double visible = textRect().width();
    const double textWidth = m_editing->textLayout().size().width + TextEditingView::kCaretWidth;
    // When not editing, or when the text fits, the scroll resets and the text shows from its
    // start.
    if (!isEditing() || textWidth <= visible) {
        m_scrollX = 0;
        return;
    }
    gfx::Rect caret = m_editing->caretRect();
    // The scroll moves only as far as needed to bring the caret in. Example: visible 100, text
    // width 300, scroll 0 and caret maxX 150 give scroll 50.
    if (caret.minX() < m_scrollX) m_scrollX = caret.minX();
    if (caret.maxX() > m_scrollX + visible) m_scrollX = caret.maxX() - visible;
    // Here textWidth exceeds visible, so the clamp range [0, textWidth − visible] is valid. In the
    // example it is [0, 200].
    m_scrollX = std::clamp(m_scrollX, 0.0, textWidth - visible);
}

void TextField::displayChanged() {
    invalidateIntrinsicContentSize();
    setNeedsLayout();
    // Layout runs now rather than on the next pass, so the scroll follows the caret right after
    // each change.
    layoutIfNeeded();
}

// Editing.

bool TextField::canBecomeFirstResponder() const {
    // A disabled field cannot start editing.
    return isEnabled();
}

bool TextField::canResignFirstResponder() const {
    bool allowed = true;
    // tellDelegate is non-const, hence the cast.
    auto* self = const_cast<TextField*>(this);
    self->tellDelegate([&](TextFieldDelegate& d) { allowed = d.textFieldShouldEndEditing(*self); });
    return allowed;
}

bool TextField::becomeFirstResponder() {
    // An editing field reports success without asking the delegate again.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    bool allowed = true;
    tellDelegate([&](TextFieldDelegate& d) { allowed = d.textFieldShouldBeginEditing(*this); });
    // When the delegate refuses, the base responder change is never attempted.
    return allowed && Control::becomeFirstResponder();
}

TextInputClient* TextField::textInputClient() {
    return m_editing.get();
}

void TextField::didBecomeFirstResponder() {
    // The field is kept alive through the delegate and action callbacks below, any of which could
    // drop it.
    auto keep = shared_from_this();
    m_editing->setEditing(true);
    displayChanged();
    tellDelegate([&](TextFieldDelegate& d) { d.textFieldDidBeginEditing(*this); });
    sendActions(ControlEvents::EditingDidBegin, nullptr);
    // The delegate or an action may already have ended editing, so the keyboard shows only if the
    // field is still first responder.
    if (isFirstResponder()) Keyboard::show(*this);
}

void TextField::didResignFirstResponder() {
    auto keep = weak_from_this().lock();
    m_editing->setEditing(false);
    displayChanged();
    tellDelegate([&](TextFieldDelegate& d) { d.textFieldDidEndEditing(*this); });
    sendActions(ControlEvents::EditingDidEnd, nullptr);
    // The keyboard is told which responder, if any, is taking over.
    Keyboard::textInputDidEnd(*this, incomingFirstResponder());
}

void TextField::returnPressed() {
    auto keep = shared_from_this();
    bool allowed = true;
    tellDelegate([&](TextFieldDelegate& d) { allowed = d.textFieldShouldReturn(*this); });
    if (!allowed) return;
    // Read before sending, so an action that removes its own registration does not change whether
    // editing ends.
    const bool exits = intersects(allControlEvents(), ControlEvents::EditingDidEndOnExit);
    sendActions(ControlEvents::EditingDidEndOnExit, nullptr);
    if (exits) resignFirstResponder();
}

void TextField::clearTapped() {
    auto keep = shared_from_this();
    bool allowed = true;
    tellDelegate([&](TextFieldDelegate& d) { allowed = d.textFieldShouldClear(*this); });
    // Clearing needs the field to be editing. When it is not, it first tries to become first
    // responder; if the delegate or responder refuses, nothing is cleared.
    if (!allowed || (!isFirstResponder() && !becomeFirstResponder())) return;
    m_editing->editor().setText({});
    // The clear is reported as an edit.
    sendActions(ControlEvents::EditingChanged, nullptr);
}

bool TextField::beginTracking(const Touch& touch, const Event*) {
    // The first touch begins editing; if that is refused, tracking does not start.
    if (!isFirstResponder() && !becomeFirstResponder()) return false;
    // The tap count lets the editing view treat a double touch as word selection.
    m_editing->touchDown(touch.locationInView(m_editing.get()), touch.tapCount());
    return true;
}

bool TextField::continueTracking(const Touch& touch, const Event*) {
    // Drags extend the selection only while editing.
    if (isFirstResponder()) m_editing->touchDragged(touch.locationInView(m_editing.get()));
    return true;
}

void TextField::stateDidChange() {
    // Disabling a field that is editing ends editing by force, without asking the delegate's
    // textFieldShouldEndEditing.
    if (!isEnabled() && isFirstResponder()) forceResignation(*this);
}

} // namespace ui
