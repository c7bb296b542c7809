#pragma once
// The system alert: a title, a message and buttons (actions), in one of two styles:
//
// - Alert: a 270-point card in the middle of the screen over a dimmed backdrop, title in bold,
//   message below, both wrapped in full (the card grows up to the screen's height, then they
//   scroll), buttons underneath (two side by side when they fit, else one per row with the cancel
//   button last); it fades and shrinks into place.
// - Action sheet: on a phone, a column of buttons at the bottom of the screen, slid up from the
//   bottom edge, with the cancel button apart below the others; a tap on the backdrop chooses
//   cancel. On a tablet it is a card next to its popover source view, without the cancel button
//   (a tap on the backdrop chooses it); without a source view it is shown as on a phone.
//
// Choosing an action dismisses the alert (animated) and then runs the action's handler, once;
// later taps are ignored. Dismissing the alert in code runs no handler.
//
// It holds the keyboard while it is shown (ModalDialog): Escape, Return (see chooseActionForKey).
//
// Present it with presentViewController (it brings its own presentation).

#include "platform/gfx/Geometry.h"
#include "platform/ui/alerts/AlertAction.h"
#include "platform/ui/alerts/AlertPresentation.h"
#include "platform/ui/alerts/ModalDialog.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/text/TextInput.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Button;
class Label;
class ScrollView;
class TextField;

enum class AlertControllerStyle { ActionSheet = 0, Alert = 1 };

class AlertController : public ViewController, public AlertPresentable, public ModalDialog {
public:
    AlertController(std::optional<std::string> title, std::optional<std::string> message,
                    AlertControllerStyle preferredStyle);
    static std::shared_ptr<AlertController> create(std::optional<std::string> title,
                                                   std::optional<std::string> message,
                                                   AlertControllerStyle preferredStyle) {
        return std::make_shared<AlertController>(std::move(title), std::move(message), preferredStyle);
    }

    const std::optional<std::string>& alertTitle() const { return m_title; }
    void setAlertTitle(std::optional<std::string> title);
    const std::optional<std::string>& message() const { return m_message; }
    void setMessage(std::optional<std::string> message);
    // Adds a paragraph to the end of the message, a blank line below what is there (with no
    // message, it is the message). Shown already, the alert lays out only the paragraph: what
    // it shows stays as it is, so each paragraph costs the same however many came before.
    void addMessageParagraph(const std::string& paragraph);
    AlertControllerStyle preferredStyle() const { return m_style; }

    // Actions, in the order added; a second cancel action is refused (false, logged).
    bool addAction(const AlertActionPtr& action);
    const std::vector<AlertActionPtr>& actions() const { return m_actions; }
    // The action drawn in bold in place of the cancel action (it must have been added).
    void setPreferredAction(const AlertActionPtr& action);
    const AlertActionPtr& preferredAction() const { return m_preferredAction; }

    // Tablet action sheets: where the popover points.
    std::weak_ptr<View> popoverSourceView;
    std::optional<gfx::Rect> popoverSourceRect;

    // Chooses an action as a tap on its button does (for tests and keyboard shortcuts).
    void chooseAction(const AlertActionPtr& action);
    // The keyboard: Escape chooses the cancel action (or the only one), Return the one drawn in
    // bold unless it is destructive (or the only one). Whether the key chose an action.
    bool chooseActionForKey(Key key) override;

    // Alert style only: text fields below the message, each configured by the handler once made.
    void addTextFieldWithConfigurationHandler(std::function<void(TextField&)> configuration = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return m_textFields; }

    // The tablet popover form of an action sheet applies.
    bool isPopover() const;

    gfx::Rect presentedFrame(const gfx::Rect& container, const gfx::EdgeInsets& safeArea) override;
    Motion presentationMotion() const override;
    void backdropTapped() override;

    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    struct Row;
    // The title or message changed: the card is laid out again, and sized again where it shows.
    void textDidChange();
    void rebuild();
    std::shared_ptr<Label> makeHeaderLabel(const std::string& text, bool title);
    void layoutContent(double width);
    double contentHeight(double width);
    // The height of the rows of buttons in the main group.
    double buttonsHeight(double width) const;
    const AlertActionPtr* cancelAction() const;
    // The action drawn in bold, the default: the preferred one, else the cancel one where it is
    // shown; none when neither is.
    const AlertActionPtr* defaultAction() const;
    std::shared_ptr<Button> makeButton(const AlertActionPtr& action, bool sheetCancel);

    std::optional<std::string> m_title;
    std::optional<std::string> m_message;
    AlertControllerStyle m_style;
    std::vector<AlertActionPtr> m_actions;
    AlertActionPtr m_preferredAction;
    std::vector<std::shared_ptr<TextField>> m_textFields;
    bool m_chosen = false;
    bool m_needsRebuild = true;

    // The views: the main group (header and buttons) and, for a phone sheet, the cancel group.
    ViewPtr m_group;
    ViewPtr m_cancelGroup;
    std::shared_ptr<ScrollView> m_header;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Label> m_messageLabel;
    // The paragraphs added to the message since it was set, a label each below the message's
    // label, which shows the first m_setMessageLength bytes of m_message.
    std::vector<std::shared_ptr<Label>> m_addedParagraphLabels;
    std::size_t m_setMessageLength = 0;
    std::vector<std::pair<AlertActionPtr, std::shared_ptr<Button>>> m_buttons;
    std::vector<ViewPtr> m_separators;
};

} // namespace ui
