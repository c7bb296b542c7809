/*
 * Builds and runs the string-picker sheet: a white root view with a bar of Cancel, title and Done
 * over a PickerWheel, presented through the alert transition by a private subclass that also
 * answers the presentation's questions. Its frame is either a full-width slab at the container's
 * bottom or, on a pad while the origin view still exists, a popover beside that view. Buttons,
 * backdrop taps and keys all lead to finish, which acts at most once, reads the wheel's row, and
 * runs the done or cancel block after the dismissal animation, or at once when the sheet was never
 * presented.
 */
#include "platform/ui/alerts/StringPickerSheet.h"

#include "platform/core/SystemInfo.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/alerts/AlertPresentation.h"
#include "platform/ui/alerts/PickerWheel.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Look.h"
#include "platform/ui/screens/Window.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double kBarFontSize = 17;
constexpr double kBarButtonWidth = 80;
constexpr double kCornerRadius = 13;
constexpr gfx::Color kBarColor{0.97, 0.97, 0.97, 1};
constexpr gfx::Color kSeparatorColor{0.235, 0.235, 0.263, 0.29};

// The presentation of the sheet: the alert way, sliding up (or fading in as a popover).
class PickerSheet final : public StringPickerSheet, public AlertPresentable {
public:
    using StringPickerSheet::StringPickerSheet;
    gfx::Rect presentedFrame(const gfx::Rect& container, const gfx::EdgeInsets& safeArea) override {
        return sheetFrame(container, safeArea);
    }
    // The motion follows isPopover, so the same sheet fades as a popover and slides up as a bottom
    // sheet.
    Motion presentationMotion() const override { return isPopover() ? Motion::Fade : Motion::SlideUp; }
    // A tap on the dimmed backdrop counts as Cancel and runs the cancel block.
    void backdropTapped() override { cancel(); }
};

} // namespace

StringPickerSheet::StringPickerSheet(std::string title, std::vector<std::string> rows, int initialSelection,
                                     DoneBlock done, CancelBlock cancel, std::weak_ptr<View> origin)
    : m_rows(std::move(rows))
    , m_initial(m_rows.empty() ? 0 : std::clamp(initialSelection, 0, int(m_rows.size()) - 1))
    , m_done(std::move(done))
    , m_cancel(std::move(cancel))
    , m_origin(std::move(origin)) {
    this->title = std::move(title);
    modalPresentationStyle = ModalPresentationStyle::Custom;
    transitioningDelegate = std::make_shared<AlertTransitioningDelegate>();
}

std::shared_ptr<StringPickerSheet>
StringPickerSheet::showPickerWithTitle(std::string title, std::vector<std::string> rows, int initialSelection,
                                       DoneBlock done, CancelBlock cancel, const ViewPtr& origin) {
    if (rows.empty() || !origin) return nullptr;
    // The window is reached through the origin's root view; an origin that is not inside a Window
    // shows nothing.
    auto* window = dynamic_cast<Window*>(origin->rootView());
    ViewController* top = window ? window->topmostPresentedViewController() : nullptr;
    if (!top) return nullptr;
    auto sheet = std::make_shared<PickerSheet>(std::move(title), std::move(rows), initialSelection,
                                               std::move(done), std::move(cancel), origin);
    // When the presentation is refused the only reference is dropped here, so the sheet and its
    // unrun blocks go away together.
    if (!top->presentViewController(sheet, true)) return nullptr;
    return sheet;
}

bool StringPickerSheet::isPopover() const {
    // This is evaluated on each call: once the origin view is destroyed, the sheet's frame and
    // motion switch to the bottom-sheet form.
    return core::SystemInfo::shared().idiom() == core::Idiom::Pad && !m_origin.expired();
}

PickerWheel& StringPickerSheet::wheel() {
    // Loading the view creates m_wheel, so the reference returned below is valid even before the
    // sheet is shown.
    loadViewIfNeeded();
    return *m_wheel;
}

int StringPickerSheet::selectedIndex() const {
    // Before the view is loaded, the clamped initial row stands in for the wheel's row.
    return m_wheel ? m_wheel->selectedRow() : m_initial;
}

gfx::Rect StringPickerSheet::sheetFrame(const gfx::Rect& container, const gfx::EdgeInsets& safeArea) const {
    double height = kBarHeight + PickerWheel::kHeight;
    if (isPopover()) {
        // isPopover has just checked that the origin is alive, so the lock yields it.
        auto origin = m_origin.lock();
        gfx::Rect anchor = origin->convertRectTo(origin->bounds(), nullptr);
        return popoverFrame(anchor, {kPopoverWidth, height}, container, safeArea);
    }
    // The bottom sheet grows by the bottom safe area: the bar plus wheel are 44 + 216 = 260, so
    // with a safe inset of 34 the sheet is 294 tall and its top sits 294 above the container's
    // bottom.
    height += safeArea.bottom;
    return {container.minX(), container.maxY() - height, container.width(), height};
}

void StringPickerSheet::loadView() {
    auto root = View::create();
    root->setBackgroundColor(gfx::Color::white());
    if (isPopover()) {
        root->layer()->setCornerRadius(kCornerRadius);
        root->setClipsToBounds(true);
    }
    m_bar = View::create();
    m_bar->setBackgroundColor(kBarColor);
    root->addSubview(m_bar);
    auto separator = View::create();
    separator->setBackgroundColor(kSeparatorColor);
    // The tag lets viewDidLayoutSubviews find the separator again without keeping a member for it.
    separator->setTag(1);
    m_bar->addSubview(separator);

    auto& fonts = txt::FontRegistry::shared();
    m_titleLabel = std::make_shared<Label>();
    m_titleLabel->setText(title);
    m_titleLabel->setFont(fonts.boldSystemFont(kBarFontSize));
    m_titleLabel->setTextAlignment(txt::TextAlignment::Center);
    m_titleLabel->setAdjustsFontSizeToFitWidth(true);
    m_titleLabel->setMinimumScaleFactor(0.6);
    m_bar->addSubview(m_titleLabel);

    auto makeButton = [&](const std::string& text, bool bold) {
        auto button = Button::create(ButtonType::System);
        button->setTitle(text);
        button->titleLabel()->setFont(bold ? fonts.boldSystemFont(kBarFontSize)
                                           : fonts.systemFont(kBarFontSize));
        m_bar->addSubview(button);
        return button;
    };
    m_cancelButton = makeButton("Cancel", false);
    m_doneButton = makeButton("Done", true);
    // The actions capture a weak pointer: the sheet owns its view, which owns the buttons and
    // their actions, so a strong capture would keep the sheet alive forever.
    std::weak_ptr<StringPickerSheet> weak = std::static_pointer_cast<StringPickerSheet>(shared_from_this());
    m_cancelButton->addAction(ControlEvents::TouchUpInside, [weak](Control&, const Event*) {
        if (auto self = weak.lock()) self->cancel();
    });
    m_doneButton->addAction(ControlEvents::TouchUpInside, [weak](Control&, const Event*) {
        if (auto self = weak.lock()) self->done();
    });

    m_wheel = PickerWheel::create();
    m_wheel->setRows(m_rows);
    root->addSubview(m_wheel);
    setView(root);
}

void StringPickerSheet::viewDidLayoutSubviews() {
    double width = view()->bounds().width();
    m_bar->setFrame({0, 0, width, kBarHeight});
    if (View* line = m_bar->viewWithTag(1)) line->setFrame({0, kBarHeight - 0.5, width, 0.5});
    m_cancelButton->setFrame({0, 0, kBarButtonWidth, kBarHeight});
    m_doneButton->setFrame({width - kBarButtonWidth, 0, kBarButtonWidth, kBarHeight});
    m_titleLabel->setFrame({kBarButtonWidth, 0, std::max(0.0, width - 2 * kBarButtonWidth), kBarHeight});
    // The wheel has empty bounds only before its first frame; the initial row is selected then,
    // once the wheel knows its height and can compute its insets.
    bool first = m_wheel->bounds().isEmpty();
    m_wheel->setFrame({0, kBarHeight, width, PickerWheel::kHeight});
    if (first) m_wheel->selectRow(m_initial, false);
}

void StringPickerSheet::done() {
    finish(true);
}

void StringPickerSheet::cancel() {
    finish(false);
}

bool StringPickerSheet::chooseActionForKey(Key key) {
    // After the sheet has finished, keys answer nothing and are reported as not handled.
    if (m_finished) return false;
    // The bar's buttons: Cancel, then Done in bold.
    const auto button = dialogButtonForKey(key, 2, 0, 1, false);
    if (!button) return false;
    finish(*button == 1);
    return true;
}

void StringPickerSheet::finish(bool chosen) {
    // Repeated taps, keys or backdrop taps after the first do nothing, so a block can never run
    // twice.
    if (m_finished) return;
    m_finished = true;
    // The closure holds a strong reference so the sheet outlives its dismissal until the block has
    // run.
    auto self = std::static_pointer_cast<StringPickerSheet>(shared_from_this());
    // The row is read now, before the dismissal, while the wheel is still on screen.
    int index = selectedIndex();
    auto report = [self, chosen, index] {
        if (chosen) {
            // Each block is moved out of its member, so it is released after running; an index
            // below 0 from an empty wheel skips the done block.
            if (auto done = std::move(self->m_done); done && index >= 0)
                done(*self, index, self->m_rows[size_t(index)]);
        } else if (auto cancel = std::move(self->m_cancel)) {
            cancel(*self);
        }
    };
    // A sheet that was never presented, such as one driven directly by done() or cancel(), reports
    // at once.
    if (presentingViewController()) {
        dismissViewControllerAnimated(true, report);
    } else {
        report();
    }
}

} // namespace ui
