/*
 * Drives alerts, action sheets and the string picker through a real window with a manual clock and
 * synthesized touches, checking when handlers run, which button a key answers, and where cards,
 * labels, buttons and sheets lie. The fixture builds a 375 by 812 window with 44 points of top and
 * 34 of bottom safe area and a white root controller. Tests present on the root, then call settle
 * to move the clock on by a second and lay out, and find buttons by walking the alert's view tree
 * by title. Handlers log their title, marked when the alert is still shown, so the log records
 * both order and whether dismissal came first.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/TouchSynthesizer.h"
#include "platform/ui/View.h"
#include "platform/ui/alerts/AlertController.h"
#include "platform/ui/alerts/PickerWheel.h"
#include "platform/ui/alerts/StringPickerSheet.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressHUD.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/text/TextField.h"
#include "tests/support/ScreenSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using gfx::Point;
using gfx::Rect;
using Log = std::vector<std::string>;

class AlertTest : public ::testing::Test {
protected:
    // Time moves only when the test advances it, so animations are mid-way or finished exactly
    // where the test says.
    core::ManualClockScope clock;
    ui::WindowPtr window = ui::Window::create({0, 0, 375, 812});
    std::shared_ptr<ui::ViewController> root = std::make_shared<ui::ViewController>();
    // Synthesized taps and drags go through this router into the window, as real touches would.
    std::shared_ptr<ui::TouchRouter> router = ui::TouchRouter::create(window);
    ui::TouchSynthesizer fingers{router};
    Log log;

    AlertTest() {
        // The 44 and 34 point insets are what the layout tests check cards and sheets against.
        window->setWindowSafeAreaInsets({44, 0, 34, 0});
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view()->setBackgroundColor(gfx::Color::white());
    }
    ~AlertTest() override {
        window->setRootViewController(nullptr);
        // The idiom is process-wide; tests that switch to tablet rely on this reset to leave the
        // next test on a phone.
        core::SystemInfo::shared().setIdiom(std::nullopt);
        // Timers left by unfinished animations would otherwise fire under the next test's clock.
        core::RunLoop::main().cancelAllTimers();
    }

    void settle() {
        // These tests take one second as long enough for presentation and dismissal animations to
        // end, so after settle an alert is fully in or fully out.
        clock.advance(1);
        window->layoutIfNeeded();
    }
    ui::AlertActionPtr action(const std::string& title, ui::AlertActionStyle style) {
        // The title is captured by value because the parameter is a reference that does not
        // outlive this call.
        return ui::AlertAction::create(title, style, [this, title](ui::AlertAction&) {
            // The handler runs once the alert has gone.
            log.push_back(title + (root->presentedViewController() ? " (still shown)" : ""));
        });
    }
    // The button of an action, if it is shown.
    ui::Button* findButton(ui::AlertController& alert, const std::string& title) {
        // Depth-first from the alert's view; the first button whose current title matches wins,
        // and null means the action has no button, as with a tablet sheet's cancel.
        std::vector<ui::View*> stack{alert.view().get()};
        while (!stack.empty()) {
            ui::View* v = stack.back();
            stack.pop_back();
            if (auto* b = dynamic_cast<ui::Button*>(v); b && b->currentTitle() == title) return b;
            for (auto& s : v->subviews())
                stack.push_back(s.get());
        }
        return nullptr;
    }
    // The button of an action, in window coordinates.
    Rect buttonFrame(ui::AlertController& alert, const std::string& title) {
        ui::Button* b = findButton(alert, title);
        // An empty rect stands for a missing button; the tablet test compares against it.
        return b ? b->convertRectTo(b->bounds(), window.get()) : Rect{};
    }
    // Writes a screenshot when SCRIBLO_SCREENSHOTS names a folder (to look at by eye).
    void screenshot(const std::string& name) { testing_support::saveScreenshot(*window, name); }
};

TEST_F(AlertTest, AnActionRunsItsHandlerOnceAfterTheDismissal) {
    auto alert = ui::AlertController::create("Delete?", "Are you sure you want to delete this project?",
                                             ui::AlertControllerStyle::Alert);
    alert->addAction(action("Yes", ui::AlertActionStyle::Default));
    alert->addAction(action("No", ui::AlertActionStyle::Cancel));
    // A second cancel action is refused, and addAction says so by returning false.
    EXPECT_FALSE(alert->addAction(action("Never", ui::AlertActionStyle::Cancel))); // one cancel only
    ASSERT_TRUE(root->presentViewController(alert, true));
    settle();
    screenshot("alert-two-actions");
    Rect no = buttonFrame(*alert, "No");
    fingers.tap(no.center());
    // The second tap lands while the alert leaves; a log holding a single No shows it was ignored.
    fingers.tap(no.center()); // a second tap while it leaves does nothing
    // Nothing has run yet because the handler waits until the dismissal has finished.
    EXPECT_TRUE(log.empty());
    settle();
    EXPECT_EQ(log, (Log{"No"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Dismissed in code, it runs no handler.
    auto other = ui::AlertController::create("", "Message", ui::AlertControllerStyle::Alert);
    other->addAction(action("OK", ui::AlertActionStyle::Default));
    ASSERT_TRUE(root->presentViewController(other, false));
    // A dismissal made in code runs no handler, so the log below still holds only the earlier No.
    root->dismissViewControllerAnimated(false);
    settle();
    EXPECT_EQ(log, (Log{"No"}));
}

// A question asked while the progress indicator shows lies above it and takes the taps and keys.
TEST_F(AlertTest, AnAlertOverTheProgressIndicatorTakesTapsAndKeys) {
    // With this mask the indicator takes every touch, so a tap reaching OK proves the alert lies
    // above it.
    ui::ProgressHUD::setDefaultMaskType(ui::ProgressHUDMaskType::Gradient); // it takes every touch
    ui::ProgressHUD::show();
    settle();
    auto ask = [&] {
        auto alert = ui::AlertController::create("Allow?", "Scriblo saves into your Pictures folder.",
                                                 ui::AlertControllerStyle::Alert);
        auto ok = action("OK", ui::AlertActionStyle::Default);
        alert->addAction(action("Don't Allow", ui::AlertActionStyle::Cancel));
        alert->addAction(ok);
        alert->setPreferredAction(ok);
        EXPECT_TRUE(root->presentViewController(alert, true));
        settle();
        return alert;
    };
    auto alert = ask();
    screenshot("alert-over-progress");
    fingers.tap(buttonFrame(*alert, "OK").center());
    settle();
    EXPECT_EQ(log, (Log{"OK"}));
    // Escape answers with the cancel action, Return with the preferred one; other keys nothing.
    alert = ask();
    // Tab is no answer: it returns false and leaves the alert shown, so the next call still finds
    // it.
    EXPECT_FALSE(alert->chooseActionForKey(ui::Key::Tab));
    EXPECT_TRUE(alert->chooseActionForKey(ui::Key::Escape));
    settle();
    EXPECT_TRUE(ask()->chooseActionForKey(ui::Key::Return));
    settle();
    EXPECT_EQ(log, (Log{"OK", "Don't Allow", "OK"}));
    // The indicator outlives both alerts; its mask type is reset afterwards because it is a shared
    // default.
    EXPECT_TRUE(ui::ProgressHUD::isVisible());
    ui::ProgressHUD::dismiss();
    ui::ProgressHUD::setDefaultMaskType(ui::ProgressHUDMaskType::None);
    settle();
}

// Escape answers the cancel button or the only one; Return the button drawn in bold (the preferred
// one, else the cancel one), or the only one, never a destructive one beside others; nothing else
// answers, and a disabled button never does.
TEST_F(AlertTest, EscapeAndReturnAnswerTheCancelTheBoldOrTheOnlyButton) {
    using Style = ui::AlertActionStyle;
    // Defaults give an enabled button that is not preferred, so most cases list only title and
    // style.
    struct Button {
        const char* title;
        Style style;
        bool preferred = false;
        bool enabled = true;
    };
    struct Case {
        const char* name;
        ui::AlertControllerStyle kind;
        std::vector<Button> buttons;
        const char* escape; // what Escape chooses (none: nothing)
        const char* ret;    // what Return chooses
        bool tablet = false;
    };
    const auto alert = ui::AlertControllerStyle::Alert, sheet = ui::AlertControllerStyle::ActionSheet;
    const Case cases[] = {
        {"one button", alert, {{"OK", Style::Default}}, "OK", "OK"},
        {"one cancel button", alert, {{"Dismiss", Style::Cancel}}, "Dismiss", "Dismiss"},
        {"one destructive button", alert, {{"Delete", Style::Destructive}}, "Delete", "Delete"},
        {"cancel and another",
         alert,
         {{"Change", Style::Cancel}, {"OK", Style::Default}},
         "Change",
         "Change"},
        // The delete question: Yes beside No, drawn in bold.
        {"yes and cancel", alert, {{"Yes", Style::Default}, {"No", Style::Cancel}}, "No", "No"},
        {"another and cancel",
         alert,
         {{"Delete", Style::Destructive}, {"Keep", Style::Cancel}},
         "Keep",
         "Keep"},
        {"the preferred one", alert, {{"No", Style::Cancel, true}, {"Yes", Style::Default}}, "No", "No"},
        {"another preferred", alert, {{"Later", Style::Cancel}, {"OK", Style::Default, true}}, "Later", "OK"},
        {"a destructive one preferred",
         alert,
         {{"Keep", Style::Cancel}, {"Delete", Style::Destructive, true}},
         "Keep",
         nullptr},
        {"two, no cancel", alert, {{"Left", Style::Default}, {"Right", Style::Default}}, nullptr, nullptr},
        {"three, no cancel",
         alert,
         {{"Change", Style::Default}, {"Continue", Style::Default}, {"Never", Style::Destructive}},
         nullptr,
         nullptr},
        {"three, one preferred",
         alert,
         {{"Later", Style::Cancel}, {"Rate", Style::Default, true}, {"Never", Style::Default}},
         "Later",
         "Rate"},
        {"a sheet",
         sheet,
         {{"Duplicate", Style::Default}, {"Delete", Style::Destructive}, {"Cancel", Style::Cancel}},
         "Cancel",
         "Cancel"},
        {"a sheet of one", sheet, {{"Cancel", Style::Cancel}}, "Cancel", "Cancel"},
        // A tablet's sheet shows no cancel button: nothing is drawn in bold.
        {"a popover sheet",
         sheet,
         {{"Duplicate", Style::Default}, {"Delete", Style::Destructive}, {"Cancel", Style::Cancel}},
         "Cancel",
         nullptr,
         true},
        {"a disabled button", alert, {{"OK", Style::Default, false, false}}, nullptr, nullptr},
        {"a disabled bold button",
         alert,
         {{"Later", Style::Cancel, false, false}, {"OK", Style::Default}},
         nullptr,
         nullptr},
    };
    auto source = ui::View::create({100, 300, 80, 40});
    root->view()->addSubview(source);
    for (const Case& c : cases) {
        // Tablet cases switch the idiom before each alert is made, since the sheet's form depends
        // on it.
        core::SystemInfo::shared().setIdiom(c.tablet ? std::optional(core::Idiom::Pad) : std::nullopt);
        // Each key gets a fresh alert, so what one key does cannot hide what another would do.
        for (ui::Key key : {ui::Key::Escape, ui::Key::Return, ui::Key::Tab, ui::Key::Backspace}) {
            SCOPED_TRACE(std::string(c.name) + ", key " + std::to_string(int(key)));
            auto shown = ui::AlertController::create("Title", "Message", c.kind);
            // A source view lets a sheet present as a popover when the idiom is tablet.
            shown->popoverSourceView = source;
            for (const Button& b : c.buttons) {
                auto a = action(b.title, b.style);
                a->setEnabled(b.enabled);
                shown->addAction(a);
                if (b.preferred) shown->setPreferredAction(a);
            }
            ASSERT_TRUE(root->presentViewController(shown, false));
            window->layoutIfNeeded();
            // The log is cleared so only a handler run by this key is seen.
            log.clear();
            const char* expected = key == ui::Key::Escape   ? c.escape
                                   : key == ui::Key::Return ? c.ret
                                                            : nullptr;
            // What Return answers is what the alert draws in bold.
            if (key == ui::Key::Return && expected && c.buttons.size() > 1) {
                const auto bold = txt::FontRegistry::shared().boldSystemFont(17)->postScriptName();
                for (const Button& b : c.buttons) {
                    ui::Button* button = findButton(*shown, b.title);
                    ASSERT_NE(button, nullptr) << b.title;
                    EXPECT_EQ(button->titleLabel()->font()->postScriptName() == bold,
                              std::string(b.title) == expected)
                        << b.title;
                }
            }
            // The return value is true exactly when a handler will run.
            EXPECT_EQ(shown->chooseActionForKey(key), expected != nullptr);
            settle();
            EXPECT_EQ(log, expected ? Log{expected} : Log{});
            // The alert stays up only when the key chose nothing.
            EXPECT_EQ(root->presentedViewController() != nullptr, expected == nullptr);
            // Dismissed in code, which runs no handler, so the next key starts with nothing shown.
            root->dismissViewControllerAnimated(false);
            settle();
        }
    }
}

TEST_F(AlertTest, AlertCardLayout) {
    struct Case {
        std::vector<std::pair<std::string, ui::AlertActionStyle>> actions;
        bool sideBySide;
        std::string first; // the leftmost or topmost button
    };
    // Two short buttons sit in a row with cancel on the left; a single button, three buttons, or a
    // title too long for half the card stack in a column.
    const Case cases[] = {
        {{{"Yes", ui::AlertActionStyle::Default}, {"No", ui::AlertActionStyle::Cancel}}, true, "No"},
        {{{"OK", ui::AlertActionStyle::Default}}, false, "OK"},
        {{{"Dismiss", ui::AlertActionStyle::Cancel},
          {"Open Settings", ui::AlertActionStyle::Default},
          {"Delete", ui::AlertActionStyle::Destructive}},
         false,
         "Open Settings"},
        {{{"Remind me later, maybe tomorrow", ui::AlertActionStyle::Default},
          {"No", ui::AlertActionStyle::Cancel}},
         false,
         "Remind me later, maybe tomorrow"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        auto alert = ui::AlertController::create("GALLERY ACCESS DENIED", "Please allow access.",
                                                 ui::AlertControllerStyle::Alert);
        for (auto& [title, style] : c.actions)
            alert->addAction(action(title, style));
        ASSERT_TRUE(root->presentViewController(alert, false));
        window->layoutIfNeeded();
        Rect card = alert->view()->frame();
        // The card is 270 points wide and centred in the 375 by 812 window: mid x 187.5, mid y
        // 406.
        EXPECT_EQ(card.width(), 270);
        EXPECT_NEAR(card.midX(), 187.5, 0.5);
        EXPECT_NEAR(card.midY(), 406, 0.5);
        Rect first = buttonFrame(*alert, c.first);
        for (auto& [title, style] : c.actions) {
            Rect b = buttonFrame(*alert, title);
            EXPECT_EQ(b.height(), 44);
            EXPECT_LE(b.maxY(), card.maxY() + 0.01);
            if (title == c.first) continue;
            if (c.sideBySide) {
                EXPECT_EQ(b.y(), first.y());
                EXPECT_GT(b.x(), first.x());
            } else {
                EXPECT_GT(b.y(), first.y());
                // In a column every button spans the full card width.
                EXPECT_EQ(b.width(), 270);
            }
        }
        // In a column the cancel button is the last one.
        if (!c.sideBySide && c.actions.size() > 2)
            EXPECT_NEAR(buttonFrame(*alert, "Dismiss").maxY(), card.maxY(), 0.01);
        root->dismissViewControllerAnimated(false);
    }
}

// A message is read in full: it wraps, the card grows with it up to the screen's height, and past
// that the title and message scroll above buttons that keep their rows.
TEST_F(AlertTest, ALongMessageWrapsInFullAndScrollsPastTheScreen) {
    const std::string sentence = "Scriblo shows the pictures of your Pictures folder and saves your "
                                 "designs into its album \"Scriblo\" there. ";
    struct Case {
        const char* name;
        Rect screen;
        int sentences;
        bool scrolls;
    };
    const Case cases[] = {
        {"phone", {0, 0, 375, 812}, 2, false},
        {"tablet", {0, 0, 768, 1024}, 2, false},
        {"phone-overflow", {0, 0, 375, 812}, 40, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the window frame changes per case; the fixture's safe insets stay.
        window->setFrame(c.screen);
        window->layoutIfNeeded();
        std::string message;
        for (int i = 0; i < c.sentences; ++i)
            message += sentence;
        auto alert = ui::AlertController::create("Allow Scriblo to use your Pictures folder, please?",
                                                 message, ui::AlertControllerStyle::Alert);
        alert->addAction(action("Don't Allow", ui::AlertActionStyle::Cancel));
        alert->addAction(action("OK", ui::AlertActionStyle::Default));
        ASSERT_TRUE(root->presentViewController(alert, false));
        window->layoutIfNeeded();
        screenshot(std::string("alert-long-message-") + c.name);
        Rect card = alert->view()->convertRectTo(alert->view()->bounds(), window.get());
        // The card stays between the 44 point top and 34 point bottom insets even when the message
        // would need more.
        EXPECT_GE(card.minY(), c.screen.minY() + 44);
        EXPECT_LE(card.maxY(), c.screen.maxY() - 34);
        ui::ScrollView* header = nullptr;
        std::vector<ui::View*> stack{alert->view().get()};
        while (!stack.empty()) {
            ui::View* v = stack.back();
            stack.pop_back();
            if (auto* label = dynamic_cast<ui::Label*>(v); label && label->text() == message) {
                // Every line of the text: the label is as high as the text unlimited needs.
                ui::Label whole;
                whole.setFont(label->font());
                whole.setNumberOfLines(0);
                whole.setText(message);
                EXPECT_GE(label->frame().height(), whole.sizeThatFits({label->frame().width(), 0}).height);
                // Taller than three lines shows the message wraps instead of being cut to one
                // line.
                EXPECT_GT(label->frame().height(), 3 * label->font()->metrics().lineHeight);
                // The message label's direct superview is taken as the scrolling header.
                header = dynamic_cast<ui::ScrollView*>(label->superview());
            }
            for (auto& sub : v->subviews())
                stack.push_back(sub.get());
        }
        ASSERT_NE(header, nullptr);
        // The header scrolls exactly when its content is more than half a point taller than its
        // bounds, which only the 40 sentence case should reach.
        EXPECT_EQ(header->contentSize().height > header->bounds().height() + 0.5, c.scrolls);
        for (const char* title : {"OK", "Don't Allow"}) {
            Rect button = buttonFrame(*alert, title);
            EXPECT_EQ(button.height(), 44) << title;
            EXPECT_LE(button.maxY(), card.maxY() + 0.01) << title;
            // Buttons stay below the header, so a scrolling message never covers them.
            EXPECT_GE(button.minY(), header->convertRectTo(header->bounds(), window.get()).maxY() - 0.01);
        }
        root->dismissViewControllerAnimated(false);
    }
}

// A message that grows while the alert shows, or while it comes in, grows the card with it,
// centred as before.
TEST_F(AlertTest, AMessageChangedWhileShownResizesTheCard) {
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "while it comes in" : "shown");
        auto alert = ui::AlertController::create("Cannot Open", "One line.", ui::AlertControllerStyle::Alert);
        alert->addAction(action("OK", ui::AlertActionStyle::Cancel));
        ASSERT_TRUE(root->presentViewController(alert, animated));
        window->layoutIfNeeded();
        const Rect before = alert->view()->frame();
        // The new text adds blank lines and two more lines, well over 30 points of height.
        alert->setMessage("One line.\n\nAnother.\n\nAnd a third.");
        settle();
        const Rect after = alert->view()->frame();
        EXPECT_GT(after.height(), before.height() + 30);
        // The card grows evenly up and down, keeping its middle.
        EXPECT_NEAR(after.midY(), before.midY(), 1);
        EXPECT_NEAR(buttonFrame(*alert, "OK").maxY(),
                    alert->view()->convertRectTo(alert->view()->bounds(), window.get()).maxY(), 0.01);
        root->dismissViewControllerAnimated(false);
    }
}

// Paragraphs added to the message, while the alert shows or while it comes in, show as the whole
// message would: a blank line apart, the card grown with them. What shows already stays as it is
// (its labels are not made again), so a paragraph costs the same however many came before.
TEST_F(AlertTest, ParagraphsAddedToTheMessageShowAsTheWholeMessageWould) {
    const std::string paragraphs[] = {"Cannot open /tmp/a.png: No such file or directory",
                                      "Cannot read /tmp/pictures: it is a folder, not a file",
                                      "/tmp/b.png: The image is damaged"};
    const std::string whole = paragraphs[0] + "\n\n" + paragraphs[1] + "\n\n" + paragraphs[2];
    auto card = [&](ui::AlertController& alert) {
        return alert.view()->convertRectTo(alert.view()->bounds(), window.get());
    };
    // The labels of the alert's message, from the top.
    auto messageLabels = [&](ui::AlertController& alert) {
        std::vector<ui::Label*> labels;
        std::vector<ui::View*> stack{alert.view().get()};
        while (!stack.empty()) {
            ui::View* v = stack.back();
            stack.pop_back();
            // The title and the labels inside buttons are left out, leaving only the message's
            // labels.
            if (auto* label = dynamic_cast<ui::Label*>(v);
                label && label->text() != "Cannot Open" && !dynamic_cast<ui::Button*>(label->superview()))
                labels.push_back(label);
            for (auto& sub : v->subviews())
                stack.push_back(sub.get());
        }
        // Sorted by y because the walk's order is stack order, not screen order.
        std::sort(labels.begin(), labels.end(),
                  [](ui::Label* a, ui::Label* b) { return a->frame().y() < b->frame().y(); });
        return labels;
    };
    // An alert shown with the whole message at once gives the card size the added paragraphs must
    // match.
    auto reference = ui::AlertController::create("Cannot Open", whole, ui::AlertControllerStyle::Alert);
    reference->addAction(action("OK", ui::AlertActionStyle::Cancel));
    ASSERT_TRUE(root->presentViewController(reference, false));
    window->layoutIfNeeded();
    const Rect expected = card(*reference);
    root->dismissViewControllerAnimated(false);
    for (bool animated : {false, true}) {
        SCOPED_TRACE(animated ? "while it comes in" : "shown");
        auto alert =
            ui::AlertController::create("Cannot Open", std::nullopt, ui::AlertControllerStyle::Alert);
        alert->addAction(action("OK", ui::AlertActionStyle::Cancel));
        alert->addMessageParagraph(paragraphs[0]); // with no message, the paragraph is the message
        EXPECT_EQ(alert->message(), paragraphs[0]);
        ASSERT_TRUE(root->presentViewController(alert, animated));
        window->layoutIfNeeded();
        const std::vector<ui::Label*> before = messageLabels(*alert);
        ASSERT_EQ(before.size(), 1u);
        alert->addMessageParagraph(paragraphs[1]);
        alert->addMessageParagraph(paragraphs[2]);
        settle();
        screenshot(std::string("alert-added-paragraphs") + (animated ? "-animated" : ""));
        EXPECT_EQ(alert->message(), whole);
        const std::vector<ui::Label*> after = messageLabels(*alert);
        ASSERT_EQ(after.size(), 3u);
        // The same label pointer proves the first label was kept, not made again.
        EXPECT_EQ(after.front(), before.front());
        EXPECT_EQ(after.front()->text(), paragraphs[0]);
        for (std::size_t i = 1; i < after.size(); ++i) {
            // Each added label starts with a newline, which gives the blank line, and begins where
            // the label above ends.
            EXPECT_EQ(after[i]->text(), "\n" + paragraphs[i]);
            EXPECT_NEAR(after[i]->frame().y(), after[i - 1]->frame().maxY(), 0.01);
        }
        // Each label is a whole number of points high: a point at most more for each paragraph.
        EXPECT_NEAR(card(*alert).height(), expected.height(), 2);
        // The grown card keeps the reference card's middle within a point.
        EXPECT_NEAR(card(*alert).midY(), expected.midY(), 1);
        EXPECT_NEAR(buttonFrame(*alert, "OK").maxY(), card(*alert).maxY(), 0.01);
        root->dismissViewControllerAnimated(false);
    }
}

TEST_F(AlertTest, ActionSheetSitsAtTheBottomAndTakesABackdropTapAsCancel) {
    auto sheet =
        ui::AlertController::create(std::nullopt, std::nullopt, ui::AlertControllerStyle::ActionSheet);
    sheet->addAction(action("Duplicate", ui::AlertActionStyle::Default));
    sheet->addAction(action("Delete", ui::AlertActionStyle::Destructive));
    sheet->addAction(action("Cancel", ui::AlertActionStyle::Cancel));
    ASSERT_TRUE(root->presentViewController(sheet, true));
    // It slides up from below the screen.
    clock.advance(0.1);
    // A tenth of a second in, the drawn frame is still below where the sheet will rest.
    EXPECT_GT(sheet->view()->layer()->presentation().frame().y(), sheet->view()->frame().y());
    settle();
    screenshot("action-sheet");
    Rect cancel = buttonFrame(*sheet, "Cancel");
    Rect del = buttonFrame(*sheet, "Delete");
    Rect dup = buttonFrame(*sheet, "Duplicate");
    // The cancel button is 16 points narrower than the window and 57 high.
    EXPECT_EQ(cancel.width(), 375 - 16);
    EXPECT_EQ(cancel.height(), 57);
    EXPECT_NEAR(cancel.maxY(), 812 - 34, 0.01);       // above the bottom safe area
    // An 8 point gap sets the cancel group apart from the other buttons.
    EXPECT_NEAR(del.maxY() + 8, cancel.minY(), 0.01); // the cancel group stands apart
    EXPECT_LT(dup.maxY(), del.minY() + 0.01);
    // The point at y 200 lies on the backdrop above the sheet; a tap there answers as Cancel.
    fingers.tap({187, 200});
    settle();
    EXPECT_EQ(log, (Log{"Cancel"}));
}

TEST_F(AlertTest, TabletActionSheetIsAPopoverWithoutItsCancelButton) {
    core::SystemInfo::shared().setIdiom(core::Idiom::Pad);
    auto source = ui::View::create({100, 300, 80, 40});
    root->view()->addSubview(source);
    auto sheet =
        ui::AlertController::create(std::nullopt, std::nullopt, ui::AlertControllerStyle::ActionSheet);
    sheet->addAction(action("Delete", ui::AlertActionStyle::Destructive));
    sheet->addAction(action("Cancel", ui::AlertActionStyle::Cancel));
    sheet->popoverSourceView = source;
    ASSERT_TRUE(root->presentViewController(sheet, false));
    window->layoutIfNeeded();
    EXPECT_TRUE(sheet->isPopover());
    // The popover shows no cancel button, so the search finds none and gives the empty rect.
    EXPECT_EQ(buttonFrame(*sheet, "Cancel"), Rect{});
    // The source ends at 340 (300 plus 40), and the popover starts 8 points below it.
    EXPECT_NEAR(sheet->view()->frame().y(), 348, 0.01); // just below the source
    // A tap outside the popover still runs the cancel handler.
    fingers.tap({300, 700});
    settle();
    EXPECT_EQ(log, (Log{"Cancel"}));
}

TEST_F(AlertTest, AlertTextFieldsSitUnderTheMessage) {
    auto alert =
        ui::AlertController::create("Name", "Give the project a name.", ui::AlertControllerStyle::Alert);
    // The configuration handler receives the field before it is shown.
    alert->addTextFieldWithConfigurationHandler([](ui::TextField& field) { field.setPlaceholder("Name"); });
    alert->addAction(action("OK", ui::AlertActionStyle::Default));
    ASSERT_EQ(alert->textFields().size(), 1u);
    ASSERT_TRUE(root->presentViewController(alert, false));
    window->layoutIfNeeded();
    auto& field = alert->textFields()[0];
    Rect frame = field->convertRectTo(field->bounds(), window.get());
    EXPECT_GT(frame.width(), 200);
    // The text rect starts at least 4 points inside the field so it does not touch the border.
    EXPECT_GE(field->textRect().minX(), 4); // the text keeps off the border
    EXPECT_LT(frame.maxY(), buttonFrame(*alert, "OK").minY());
    // More than 40 points below the card's top leaves room for the title and message above it.
    EXPECT_GT(frame.minY(), alert->view()->frame().minY() + 40);
    EXPECT_NEAR(buttonFrame(*alert, "OK").maxY(), alert->view()->frame().maxY(), 0.01); // not cut off
    screenshot("alert-text-field");
}

TEST_F(AlertTest, StringPickerReportsTheRowAfterItCloses) {
    // Nine rows, so valid indexes run 0 to 8.
    std::vector<std::string> rows{"2", "3", "4", "5", "6", "7", "8", "9", "10"};
    struct Case {
        int initial;
        int expected;
    };
    // A value outside the rows starts at the nearest end.
    for (const Case& c : {Case{3, 3}, Case{-1, 0}, Case{12, 8}}) {
        // A fresh source view per case, since each sheet needs one to present from.
        auto origin = ui::View::create({10, 600, 100, 40});
        root->view()->addSubview(origin);
        int chosen = -1;
        std::string value;
        auto sheet = ui::StringPickerSheet::showPickerWithTitle(
            "Select a Quality value", rows, c.initial,
            [&](ui::StringPickerSheet&, int index, const std::string& v) {
                chosen = index;
                value = v;
                // Only "done" is expected, so the handler must run after the sheet has gone.
                log.push_back(root->presentedViewController() ? "done (still shown)" : "done");
            },
            [&](ui::StringPickerSheet&) { log.push_back("cancel"); }, origin);
        ASSERT_TRUE(sheet);
        settle();
        // With initial 3 the wheel starts at index 3; -1 clamps to 0 and 12 to the last index 8.
        EXPECT_EQ(sheet->selectedIndex(), c.expected);
        sheet->done();
        settle();
        EXPECT_EQ(chosen, c.expected);
        EXPECT_EQ(value, rows[size_t(c.expected)]);
    }
    // One done per case and no cancel.
    EXPECT_EQ(log, (Log{"done", "done", "done"}));
}

TEST_F(AlertTest, StringPickerWheelTurnsByDragWheelAndTap) {
    auto origin = ui::View::create({10, 600, 100, 40});
    root->view()->addSubview(origin);
    std::vector<std::string> rows;
    for (int i = 0; i < 20; ++i)
        rows.push_back("Row " + std::to_string(i));
    bool cancelled = false;
    int done = -1;
    auto sheet = ui::StringPickerSheet::showPickerWithTitle(
        "Pick", rows, 5, [&](auto&, int index, auto&) { done = index; }, [&](auto&) { cancelled = true; },
        origin);
    ASSERT_TRUE(sheet);
    settle();
    screenshot("string-picker");
    {
        // The selected row's capitals ("Row 5", no descender) stand in the middle of the band.
        auto context = gfx::Context::create(window->bounds().size, 2);
        ASSERT_TRUE(context.ok());
        // Rendered at scale 2, so every point spans two pixels.
        ui::Renderer::render(*window->layer(), **context, ui::LayerTree::Model);
        const gfx::Image& image = *(*context)->target();
        ui::PickerWheel& wheel = sheet->wheel();
        const double band = wheel.convertRectTo(wheel.bounds(), window.get()).midY();
        int top = -1, bottom = -1;
        // Scans 14 points above and below the band's middle, from x 120 to 255 points, in pixel
        // units.
        for (int y = int((band - 14) * 2); y < int((band + 14) * 2); ++y)
            for (int x = 120 * 2; x < 255 * 2; ++x)
                if (((image.pixel(x, y) >> 8) & 255) < 90) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        ASSERT_GE(top, 0);
        // (top + bottom + 1) / 2 is the ink's pixel middle, and a second halving turns it to
        // points.
        EXPECT_NEAR((top + bottom + 1) / 4.0, band, 1.0);
    }
    Rect sheetFrame = sheet->view()->frame();
    EXPECT_NEAR(sheetFrame.maxY(), 812, 0.01);
    // A 44 point bar, a 216 point wheel and the 34 point bottom inset.
    EXPECT_NEAR(sheetFrame.height(), 44 + 216 + 34, 0.01);
    // Dragging up by three rows' height and letting go settles on a row.
    Point middle{187, sheetFrame.y() + 44 + 108};
    // The drag takes 12 steps over 0.6 seconds.
    fingers.drag(middle, middle - Point{0, 3 * ui::PickerWheel::kRowHeight}, 12, 0.6);
    settle();
    // A second settle lets the wheel finish coasting and snap to a row.
    settle();
    int afterDrag = sheet->selectedIndex();
    // Starting at 5, three rows up should land at 7 or beyond once coasting is counted.
    EXPECT_GE(afterDrag, 7);
    // Offset plus top inset a whole number of rows apart means the wheel rests on a row, not
    // between two.
    EXPECT_NEAR(std::fmod(sheet->wheel().contentOffset().y + sheet->wheel().contentInset().top,
                          ui::PickerWheel::kRowHeight),
                0, 0.01);
    // A tap on the row below the band turns to it.
    fingers.tap(middle + Point{0, ui::PickerWheel::kRowHeight});
    settle();
    EXPECT_EQ(sheet->selectedIndex(), afterDrag + 1);
    // Cancel reports nothing chosen.
    sheet->cancel();
    // Done after cancel reports nothing, so the index handler never runs.
    sheet->done();
    settle();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(done, -1);
}

} // namespace
