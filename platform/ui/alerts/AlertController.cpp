/*
 * Builds and lays out an alert or action sheet from its title, message, text fields and actions,
 * and carries out the one action the user picks. The setters only store content and set
 * m_needsRebuild. rebuild() then makes the view tree: a card holding a scrolling header and the
 * buttons, plus a separate cancel card on a phone sheet. It runs from presentedFrame() or
 * viewDidLayoutSubviews(), whichever comes first. presentedFrame() sizes the alert from
 * contentHeight(), and layoutContent() places labels, fields, separators and buttons with the same
 * metrics, so the two must stay in step. chooseAction() lets one choice through, dismisses the
 * alert and then runs that action's handler.
 */
#include "platform/ui/alerts/AlertController.h"

#include "platform/core/Log.h"
#include "platform/core/SystemInfo.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Look.h"
#include "platform/ui/screens/PresentationController.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/text/TextField.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The platform's alert and sheet metrics.
constexpr double kAlertCornerRadius = 13;
constexpr double kAlertHeaderInset = 20; // above the title, below the message
constexpr double kAlertSideInset = 16;
constexpr double kAlertTitleMessageGap = 2;
constexpr double kAlertButtonHeight = 44;
constexpr double kAlertTitleFontSize = 17;
constexpr double kAlertMessageFontSize = 13;
constexpr double kAlertButtonFontSize = 17;
constexpr double kAlertTextFieldHeight = 24;
constexpr double kAlertTextFieldGap = 12;
constexpr double kAlertTextFieldPadding = 4; // between the border and the text
constexpr double kSheetMargin = 8;           // around the sheet and between its two groups
constexpr double kSheetButtonHeight = 57;
constexpr double kSheetButtonFontSize = 20;
constexpr double kSheetHeaderInset = 14;
constexpr double kSheetHeaderFontSize = 13;
constexpr double kPopoverWidth = 304;
constexpr double kSeparatorWidth = 0.5;

constexpr gfx::Color kCardColor{0.97, 0.97, 0.97, 0.98};
constexpr gfx::Color kSheetCancelColor = gfx::Color::white();
constexpr gfx::Color kSeparatorColor{0.235, 0.235, 0.263, 0.29};
// A pressed button: a grey wash on the card, a light grey on the sheet's white cancel button.
constexpr gfx::Color kPressedColor{0, 0, 0, 0.1};
constexpr gfx::Color kPressedCancelColor{0.9, 0.9, 0.9, 1};
constexpr gfx::Color kSheetHeaderColor{0.56, 0.56, 0.58, 1};

// A button of an action: its title in the action's colour, a grey wash while pressed.
class ActionButton final : public Button {
public:
    // The card's buttons pass clear as their base so the card colour shows through, and the
    // sheet's cancel button passes white.
    ActionButton(gfx::Color base, gfx::Color pressed)
        : m_base(base)
        , m_pressed(pressed) {
        setBackgroundColor(base);
    }

protected:
    void stateDidChange() override {
        // The base runs first so isHighlighted() is current, and every change of highlight
        // repaints the background.
        Button::stateDidChange();
        setBackgroundColor(isHighlighted() ? m_pressed : m_base);
    }

private:
    gfx::Color m_base;
    gfx::Color m_pressed;
};

} // namespace

// m_setMessageLength records how much of m_message was set as the message, apart from text that
// addMessageParagraph appends later, so the message label in rebuild() takes only that prefix.
AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message,
                                 AlertControllerStyle preferredStyle)
    : m_title(std::move(title))
    , m_message(std::move(message))
    , m_style(preferredStyle)
    , m_setMessageLength(m_message ? m_message->size() : 0) {
    // Presented through the transitioning delegate made here rather than a standard modal style.
    modalPresentationStyle = ModalPresentationStyle::Custom;
    transitioningDelegate = std::make_shared<AlertTransitioningDelegate>();
    // The controller's title follows the alert title only here; setAlertTitle() leaves it
    // unchanged.
    if (m_title) this->title = *m_title;
}

void AlertController::setAlertTitle(std::optional<std::string> title) {
    m_title = std::move(title);
    textDidChange();
}

void AlertController::setMessage(std::optional<std::string> message) {
    m_message = std::move(message);
    // Setting the message starts over: the whole text is the set message, and earlier added
    // paragraphs are dropped because their text is replaced.
    m_setMessageLength = m_message ? m_message->size() : 0;
    m_addedParagraphLabels.clear();
    textDidChange();
}

void AlertController::addMessageParagraph(const std::string& paragraph) {
    // With message "A", adding "B" makes m_message "A\n\nB" while m_setMessageLength stays 1, so
    // the message label keeps "A" and a new label shows "\nB" below it. With no message or an
    // empty one, the paragraph simply becomes the message.
    if (!m_message || m_message->empty()) {
        setMessage(paragraph);
        return;
    }
    m_message->append("\n\n").append(paragraph);
    // Its own label, led by the blank line that parts it from the one above, as in one label.
    auto label = makeHeaderLabel("\n" + paragraph, false);
    m_addedParagraphLabels.push_back(label);
    // Not built yet: the building adds it.
    if (m_needsRebuild || !m_messageLabel) return;
    // Inserted above the previous paragraph label, or above the message label for the first, so
    // the paragraphs keep their order in the header's subviews.
    m_header->insertSubviewAbove(label, m_addedParagraphLabels.size() > 1
                                            ? m_addedParagraphLabels[m_addedParagraphLabels.size() - 2].get()
                                            : m_messageLabel.get());
    // A built message label means rebuild() ran, and rebuild() needs the loaded view, so v is set
    // here.
    View* v = viewIfLoaded();
    v->setNeedsLayout();
    // Shown already: its presentation gives it the frame the new text needs.
    if (View* container = v->superview()) container->setNeedsLayout();
}

void AlertController::textDidChange() {
    // Only marks the content. The views are remade when presentedFrame() or
    // viewDidLayoutSubviews() next calls rebuild().
    m_needsRebuild = true;
    View* v = viewIfLoaded();
    if (!v) return;
    v->setNeedsLayout();
    // Shown already: its presentation gives it the frame the new text needs.
    if (View* container = v->superview()) container->setNeedsLayout();
}

bool AlertController::addAction(const AlertActionPtr& action) {
    if (!action) return false;
    // Only one cancel action is allowed: a second one is logged and refused with false, and the
    // list stays unchanged.
    if (action->style() == AlertActionStyle::Cancel && cancelAction()) {
        core::log("An alert can have only one cancel action; \"", action->title().value_or(""),
                  "\" was not added");
        return false;
    }
    m_actions.push_back(action);
    m_needsRebuild = true;
    if (View* v = viewIfLoaded()) v->setNeedsLayout();
    return true;
}

void AlertController::setPreferredAction(const AlertActionPtr& action) {
    // A null action clears the preferred one, and an action that was never added is ignored. The
    // bold button changes only at the next rebuild.
    if (action && std::find(m_actions.begin(), m_actions.end(), action) == m_actions.end()) return;
    m_preferredAction = action;
    m_needsRebuild = true;
}

void AlertController::addTextFieldWithConfigurationHandler(std::function<void(TextField&)> configuration) {
    // Action sheets take no text fields, so the call is logged and ignored.
    if (m_style != AlertControllerStyle::Alert) {
        core::log("Text fields can only be added to an alert, not to an action sheet");
        return;
    }
    auto field = TextField::create();
    field->setFont(txt::FontRegistry::shared().systemFont(kAlertMessageFontSize));
    field->setBackgroundColor(gfx::Color::white());
    field->layer()->setBorderWidth(kSeparatorWidth);
    field->layer()->setBorderColor(kSeparatorColor);
    // The text keeps off the border: an empty left view that lets touches through to the field.
    auto padding = View::create({0, 0, kAlertTextFieldPadding, kAlertTextFieldHeight});
    padding->setUserInteractionEnabled(false);
    field->setLeftView(std::move(padding));
    field->setLeftViewMode(TextFieldViewMode::Always);
    // The caller's configuration runs after the defaults, so it can override the font, colours,
    // border or left view.
    if (configuration) configuration(*field);
    m_textFields.push_back(field);
    m_needsRebuild = true;
    if (View* v = viewIfLoaded()) v->setNeedsLayout();
}

// The first Cancel action in m_actions, as a pointer to its element, or null. addAction() keeps
// there from being more than one.
const AlertActionPtr* AlertController::cancelAction() const {
    for (auto& a : m_actions) {
        if (a->style() == AlertActionStyle::Cancel) return &a;
    }
    return nullptr;
}

bool AlertController::isPopover() const {
    // A sheet is a popover only on a pad and only while its source view is alive; otherwise it
    // stays a bottom sheet.
    return m_style == AlertControllerStyle::ActionSheet &&
           core::SystemInfo::shared().idiom() == core::Idiom::Pad && !popoverSourceView.expired();
}

void AlertController::chooseAction(const AlertActionPtr& action) {
    // m_chosen lets one choice through for the alert's lifetime. Disabled actions and actions not
    // in m_actions are refused.
    if (m_chosen || !action || !action->isEnabled()) return;
    if (std::find(m_actions.begin(), m_actions.end(), action) == m_actions.end()) return;
    m_chosen = true;
    // Keeps the controller alive until this call returns, even if the dismissal drops its other
    // owners.
    auto keep = shared_from_this();
    auto run = [action] {
        // The handler is moved out of the action, so it runs at most once even when the action
        // object is shared.
        if (auto handler = std::move(action->m_handler)) handler(*action);
    };
    // A presented alert runs the handler as the dismissal's completion, after it has left the
    // screen; one that is not presented runs it at once.
    if (presentingViewController()) {
        dismissViewControllerAnimated(true, run);
    } else {
        run();
    }
}

const AlertActionPtr* AlertController::defaultAction() const {
    // The action drawn bold: the preferred one, or else the cancel action.
    const AlertActionPtr* drawn = m_preferredAction ? &m_preferredAction : cancelAction();
    // A popover leaves its cancel action out: it is drawn nowhere.
    if (drawn && (*drawn)->style() == AlertActionStyle::Cancel && isPopover()) return nullptr;
    return drawn;
}

bool AlertController::chooseActionForKey(Key key) {
    if (m_chosen) return false;
    // Turns an action pointer into its index in m_actions, or into nothing for a null pointer.
    auto indexOf = [&](const AlertActionPtr* action) -> std::optional<size_t> {
        if (!action || !*action) return std::nullopt;
        return size_t(std::find(m_actions.begin(), m_actions.end(), *action) - m_actions.begin());
    };
    const AlertActionPtr* drawnDefault = defaultAction();
    auto index =
        dialogButtonForKey(key, m_actions.size(), indexOf(cancelAction()), indexOf(drawnDefault),
                           drawnDefault && (*drawnDefault)->style() == AlertActionStyle::Destructive);
    // A key that names no action, or a disabled one, is not consumed and returns false.
    if (!index || !m_actions[*index]->isEnabled()) return false;
    chooseAction(m_actions[*index]);
    return true;
}

AlertPresentable::Motion AlertController::presentationMotion() const {
    if (m_style == AlertControllerStyle::Alert) return Motion::ScaleAndFade;
    // Alerts scale and fade in, popovers fade in, and sheets on a phone slide up.
    return isPopover() ? Motion::Fade : Motion::SlideUp;
}

void AlertController::backdropTapped() {
    // An alert waits for a button; a sheet takes a tap beside it as cancel.
    if (m_style != AlertControllerStyle::ActionSheet) return;
    if (const AlertActionPtr* cancel = cancelAction()) chooseAction(*cancel);
}

// Views.

void AlertController::loadView() {
    // A clear root view: the visible cards are its subviews, which rebuild() adds.
    setView(View::create());
    view()->setBackgroundColor(gfx::Color::clear());
}

std::shared_ptr<Button> AlertController::makeButton(const AlertActionPtr& action, bool sheetCancel) {
    bool sheet = m_style == AlertControllerStyle::ActionSheet;
    auto button = sheetCancel ? std::make_shared<ActionButton>(kSheetCancelColor, kPressedCancelColor)
                              : std::make_shared<ActionButton>(gfx::Color::clear(), kPressedColor);
    double size = sheet ? kSheetButtonFontSize : kAlertButtonFontSize;
    const AlertActionPtr* drawnDefault = defaultAction();
    const bool bold = drawnDefault && action == *drawnDefault;
    auto& fonts = txt::FontRegistry::shared();
    // Only the drawn default action is bold, so a popover's omitted cancel action is never drawn
    // bold.
    button->titleLabel()->setFont(bold ? fonts.boldSystemFont(size) : fonts.systemFont(size));
    button->titleLabel()->setNumberOfLines(1);
    // Titles stay on one line and shrink down to half their font size rather than wrap, so every
    // button keeps its fixed row height.
    button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    button->titleLabel()->setMinimumScaleFactor(0.5);
    // Destructive actions are red and all others blue; a disabled button shows grey.
    gfx::Color color =
        action->style() == AlertActionStyle::Destructive ? look::kSystemRed : look::kSystemBlue;
    button->setTitle(action->title().value_or(""));
    button->setTitleColor(color);
    button->setTitleColor(look::kSystemGray, ControlState::Disabled);
    button->setEnabled(action->isEnabled());
    // The button holds this handler, so strong captures would keep the controller and the action
    // alive from inside the view tree. Weak ones make a tap after either is gone do nothing.
    std::weak_ptr<AlertController> weak = std::static_pointer_cast<AlertController>(shared_from_this());
    std::weak_ptr<AlertAction> weakAction = action;
    button->addAction(ControlEvents::TouchUpInside, [weak, weakAction](Control&, const Event*) {
        auto self = weak.lock();
        auto a = weakAction.lock();
        if (self && a) self->chooseAction(a);
    });
    return button;
}

void AlertController::rebuild() {
    m_needsRebuild = false;
    // Iterates over a copy, because removeFromSuperview() edits subviews() during the loop.
    for (auto& sub : std::vector<ViewPtr>(view()->subviews()))
        sub->removeFromSuperview();
    m_buttons.clear();
    m_separators.clear();
    bool sheet = m_style == AlertControllerStyle::ActionSheet;
    bool popover = isPopover();

    // Every rebuild makes a new card, header and labels. Only the text fields and the added
    // paragraph labels are reused; addSubview moves them into the new header.
    m_group = View::create();
    m_group->setBackgroundColor(kCardColor);
    m_group->layer()->setCornerRadius(kAlertCornerRadius);
    m_group->setClipsToBounds(true);
    view()->addSubview(m_group);
    // The title, the message and the text fields scroll when the alert is taller than the screen.
    m_header = std::make_shared<ScrollView>();
    m_group->addSubview(m_header);

    // Empty strings count as absent. The message label shows only the part set as the message, and
    // the added paragraphs follow as their own labels.
    m_titleLabel = m_title && !m_title->empty() ? makeHeaderLabel(*m_title, true) : nullptr;
    m_messageLabel = m_message && !m_message->empty()
                         ? makeHeaderLabel(m_message->substr(0, m_setMessageLength), false)
                         : nullptr;
    for (const auto& label : {m_titleLabel, m_messageLabel})
        if (label) m_header->addSubview(label);
    for (const auto& label : m_addedParagraphLabels)
        m_header->addSubview(label);

    for (auto& field : m_textFields)
        m_header->addSubview(field);

    // Buttons: a phone sheet keeps its cancel action apart; a popover drops it.
    m_cancelGroup.reset();
    const AlertActionPtr* cancel = cancelAction();
    for (auto& action : m_actions) {
        // On a sheet the cancel action is skipped here. Below, it gets its own card, or is left
        // out entirely in a popover.
        if (sheet && cancel && action == *cancel) continue;
        auto button = makeButton(action, false);
        m_group->addSubview(button);
        m_buttons.emplace_back(action, button);
    }
    if (sheet && cancel && !popover) {
        m_cancelGroup = View::create();
        m_cancelGroup->layer()->setCornerRadius(kAlertCornerRadius);
        m_cancelGroup->setClipsToBounds(true);
        auto button = makeButton(*cancel, true);
        m_cancelGroup->addSubview(button);
        view()->addSubview(m_cancelGroup);
        // Pushed last, so layoutContent() finds it as m_buttons.back().
        m_buttons.emplace_back(*cancel, button);
    } else if (!sheet && cancel) {
        // In a column the cancel button comes last (side by side it goes left; see layoutContent).
        auto it =
            std::find_if(m_buttons.begin(), m_buttons.end(), [&](auto& b) { return b.first == *cancel; });
        if (it != m_buttons.end()) {
            auto entry = *it;
            m_buttons.erase(it);
            m_buttons.push_back(entry);
        }
    }
}

// Header labels wrap to any number of lines and are centred. A sheet uses one small grey size for
// both title and message; an alert uses a bold title and a smaller black message.
std::shared_ptr<Label> AlertController::makeHeaderLabel(const std::string& text, bool title) {
    const bool sheet = m_style == AlertControllerStyle::ActionSheet;
    auto& fonts = txt::FontRegistry::shared();
    auto label = std::make_shared<Label>();
    label->setText(text);
    label->setFont(title ? fonts.boldSystemFont(sheet ? kSheetHeaderFontSize : kAlertTitleFontSize)
                         : fonts.systemFont(sheet ? kSheetHeaderFontSize : kAlertMessageFontSize));
    label->setTextColor(sheet ? kSheetHeaderColor : gfx::Color::black());
    label->setTextAlignment(txt::TextAlignment::Center);
    label->setNumberOfLines(0);
    return label;
}

namespace {
double labelHeight(const std::shared_ptr<Label>& label, double width) {
    // Rounded up to whole points, so 20.3 becomes 21 and stacked labels start on whole points. A
    // null label takes no room.
    return label ? std::ceil(label->sizeThatFits({width, 0}).height) : 0;
}
} // namespace

// Whether two alert buttons sit side by side: exactly two, both titles fitting half the width.
static bool sideBySide(const std::vector<std::pair<AlertActionPtr, std::shared_ptr<Button>>>& buttons,
                       double width, bool sheet) {
    // Only an alert with exactly two buttons qualifies, and each title's natural width must fit
    // the half. At a width of 270 the half is (270 - 0.5) / 2 - 2 * 8 = 118.75.
    if (sheet || buttons.size() != 2) return false;
    double half = (width - kSeparatorWidth) / 2 - 2 * 8;
    for (auto& [action, button] : buttons) {
        if (button->titleLabel()->sizeThatFits({0, 0}).width > half) return false;
    }
    return true;
}

// Must add up exactly as layoutContent() places things. Example: a 22-point title and a 16-point
// message give a header of 20 + 22 + 2 + 16 + 20 = 80; two side-by-side buttons add one 44-point
// row, 124 in all.
double AlertController::contentHeight(double width) {
    bool sheet = m_style == AlertControllerStyle::ActionSheet;
    double inner = width - 2 * kAlertSideInset;
    double header = 0;
    double headerInset = sheet ? kSheetHeaderInset : kAlertHeaderInset;
    // With no title, message or field, the header takes no room, not even its insets.
    if (m_titleLabel || m_messageLabel || !m_textFields.empty()) {
        header =
            headerInset + labelHeight(m_titleLabel, inner) + labelHeight(m_messageLabel, inner) + headerInset;
        for (const auto& label : m_addedParagraphLabels)
            header += labelHeight(label, inner);
        if (m_titleLabel && m_messageLabel) header += kAlertTitleMessageGap;
        header += double(m_textFields.size()) * (kAlertTextFieldHeight + kAlertTextFieldGap);
    }
    double height = header + buttonsHeight(width);
    // A phone sheet's separate cancel card adds the gap and its own row.
    if (m_cancelGroup) height += kSheetMargin + kSheetButtonHeight;
    return height;
}

double AlertController::buttonsHeight(double width) const {
    bool sheet = m_style == AlertControllerStyle::ActionSheet;
    double rowHeight = sheet ? kSheetButtonHeight : kAlertButtonHeight;
    size_t rows = 0;
    for (auto& [action, button] : m_buttons) {
        // Counts the rows in the main card, leaving out the button moved into the cancel card.
        if (!m_cancelGroup || button->superview() != m_cancelGroup.get()) ++rows;
    }
    // Two buttons side by side share one row.
    if (sideBySide(m_buttons, width, sheet)) rows = 1;
    return double(rows) * rowHeight;
}

gfx::Rect AlertController::presentedFrame(const gfx::Rect& container, const gfx::EdgeInsets& safeArea) {
    // Sizing needs the loaded view and the current labels and buttons, so both are made here if
    // missing.
    loadViewIfNeeded();
    if (m_needsRebuild) rebuild();
    if (m_style == AlertControllerStyle::Alert) {
        double width = look::kAlertWidth;
        // Alerts have a fixed width. Their height is capped at the container less the safe area
        // and a margin at top and bottom, and the header scrolls for the rest.
        double height =
            std::min(contentHeight(width), container.height() - safeArea.vertical() - 2 * kSheetMargin);
        return {std::round(container.midX() - width / 2), std::round(container.midY() - height / 2), width,
                height};
    }
    if (isPopover()) {
        auto source = popoverSourceView.lock();
        // Without a source rect, the source view's whole bounds are the anchor.
        gfx::Rect anchor = popoverSourceRect.value_or(source->bounds());
        gfx::Rect inContainer =
            source->convertRectTo(anchor, nullptr); // the window, which the container covers
        return popoverFrame(inContainer, {kPopoverWidth, contentHeight(kPopoverWidth)}, container, safeArea);
    }
    // Uses the shorter side, so a landscape sheet is as wide as a portrait one: a 375 by 812
    // container gives 375 - 16 = 359.
    double width = std::min(container.width(), container.height()) - 2 * kSheetMargin;
    double height = contentHeight(width);
    // The sheet sits at least a margin above the bottom, or above the safe-area inset when that is
    // larger: a 34-point inset puts its bottom 34 points up.
    double bottom = std::max(kSheetMargin, safeArea.bottom);
    return {std::round(container.midX() - width / 2), container.maxY() - bottom - height, width, height};
}

void AlertController::viewDidLayoutSubviews() {
    // Content changed since the last pass is rebuilt first, so the layout always works on current
    // views.
    if (m_needsRebuild) rebuild();
    layoutContent(view()->bounds().width());
}

void AlertController::layoutContent(double width) {
    bool sheet = m_style == AlertControllerStyle::ActionSheet;
    double total = view()->bounds().height();
    // On a phone sheet the main card leaves room below it for the gap and the cancel card.
    double groupHeight = m_cancelGroup ? total - kSheetMargin - kSheetButtonHeight : total;
    m_group->setFrame({0, 0, width, groupHeight});
    double inner = width - 2 * kAlertSideInset;
    double headerInset = sheet ? kSheetHeaderInset : kAlertHeaderInset;
    double y = 0;
    if (m_titleLabel || m_messageLabel || !m_textFields.empty()) {
        y = headerInset;
        if (m_titleLabel) {
            double h = labelHeight(m_titleLabel, inner);
            m_titleLabel->setFrame({kAlertSideInset, y, inner, h});
            y += h;
            if (m_messageLabel) y += kAlertTitleMessageGap;
        }
        if (m_messageLabel) {
            double h = labelHeight(m_messageLabel, inner);
            m_messageLabel->setFrame({kAlertSideInset, y, inner, h});
            y += h;
        }
        for (const auto& label : m_addedParagraphLabels) {
            double h = labelHeight(label, inner);
            label->setFrame({kAlertSideInset, y, inner, h});
            y += h;
        }
        for (auto& field : m_textFields) {
            y += kAlertTextFieldGap;
            field->setFrame({kAlertSideInset, y, inner, kAlertTextFieldHeight});
            y += kAlertTextFieldHeight;
        }
        y += headerInset;
    }
    // The buttons keep their rows; a header taller than the rest of the alert scrolls.
    double header = y;
    // The header gets what the card has left after the buttons, never more than it needs. A
    // 200-point header in a 300-point card with 132 points of buttons gets a 168-point frame and
    // scrolls the other 32 points.
    y = std::min(header, std::max(0.0, groupHeight - buttonsHeight(width)));
    m_header->setFrame({0, 0, width, y});
    m_header->setContentSize({width, header});
    // Separators are remade on every pass, because the row positions depend on the header height.
    for (auto& s : m_separators)
        s->removeFromSuperview();
    m_separators.clear();
    auto separator = [&](View& parent, const gfx::Rect& frame) {
        auto line = View::create(frame);
        line->setBackgroundColor(kSeparatorColor);
        parent.addSubview(line);
        m_separators.push_back(line);
    };
    double rowHeight = sheet ? kSheetButtonHeight : kAlertButtonHeight;
    // The buttons below the header may be squeezed when the screen is low.
    if (sideBySide(m_buttons, width, sheet)) {
        double half = (width - kSeparatorWidth) / 2;
        separator(*m_group, {0, y, width, kSeparatorWidth});
        // Side by side, the cancel button (kept last) goes on the left.
        bool cancelLast = m_buttons[1].first->style() == AlertActionStyle::Cancel;
        auto& left = cancelLast ? m_buttons[1] : m_buttons[0];
        auto& right = cancelLast ? m_buttons[0] : m_buttons[1];
        left.second->setFrame({0, y, half, rowHeight});
        separator(*m_group, {half, y, kSeparatorWidth, rowHeight});
        right.second->setFrame({half + kSeparatorWidth, y, half, rowHeight});
    } else {
        // A separator goes above each row except the very first row of a card with no header,
        // where y is 0.
        bool first = y > 0;
        for (auto& [action, button] : m_buttons) {
            if (m_cancelGroup && button->superview() == m_cancelGroup.get()) continue;
            if (first) separator(*m_group, {0, y, width, kSeparatorWidth});
            first = true;
            button->setFrame({0, y, width, rowHeight});
            y += rowHeight;
        }
    }
    if (m_cancelGroup) {
        // The cancel card sits flush with the bottom of the view, below the main card and the gap,
        // and its button (the last in m_buttons) fills it.
        m_cancelGroup->setFrame({0, total - kSheetButtonHeight, width, kSheetButtonHeight});
        m_buttons.back().second->setFrame({0, 0, width, kSheetButtonHeight});
    }
}

} // namespace ui
