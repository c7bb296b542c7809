/*
 * Exercises the constraint layout engine: each test builds a view tree, activates anchor
 * constraints, runs a layout pass and checks the resulting frames against values worked out by
 * hand. The helpers at the top make views placed by constraints, give a view a settable intrinsic
 * size, compare frames within a tolerance and split captured stderr into lines. The tests cover
 * centring, safe-area and margin guides, distributed rows, scroll content size, intrinsic sizes,
 * animation, the order of constraint passes for views and screens, priorities, reporting of
 * conflicts and which tree a constraint may join. Constraints must be active and layoutIfNeeded
 * must run before any frame is read.
 */
#include "platform/core/Clock.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/LayoutConstraint.h"
#include "platform/ui/layout/LayoutHelpers.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/scroll/ScrollView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gfx::Rect;
using ui::LayoutConstraint;
using ui::LayoutConstraintPtr;
using ui::View;
using ui::ViewPtr;

// A view placed by constraints, added to `parent`.
template <typename T = View> std::shared_ptr<T> place(View& parent) {
    auto view = std::make_shared<T>();
    // Without this the view's frame would be turned into constraints of its own, and those would
    // clash with the ones each test adds; the last part of the conflict test shows such a frame
    // being reported as ".width from its frame".
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent.addSubview(view);
    return view;
}

// A view whose content asks for a size, as a label or a button does.
class ContentView : public View {
public:
    // Stands in for a control whose content asks for a size, returning whatever size it was last
    // given.
    explicit ContentView(gfx::Size size)
        : m_size(size) {}
    gfx::Size intrinsicContentSize() const override { return m_size; }
    void setSize(gfx::Size size) {
        m_size = size;
        // Invalidating makes the next layout pass read the new size; the priorities test relies on
        // this when the label shrinks to 60 and the value slides back to x = 70.
        invalidateIntrinsicContentSize();
    }

private:
    gfx::Size m_size;
};

// Takes the vector by value so each test can pass a braced list of constraints straight in.
void activate(std::vector<LayoutConstraintPtr> constraints) {
    LayoutConstraint::activate(constraints);
}

// Compares each component within 1e-9 rather than exactly, because values such as (375 - 40) / 3
// are not whole numbers; `name` tells which view failed.
void expectFrame(const View& view, Rect expected, const char* name) {
    Rect f = view.frame();
    EXPECT_NEAR(f.x(), expected.x(), 1e-9) << name;
    EXPECT_NEAR(f.y(), expected.y(), 1e-9) << name;
    EXPECT_NEAR(f.width(), expected.width(), 1e-9) << name;
    EXPECT_NEAR(f.height(), expected.height(), 1e-9) << name;
}

// Splits at each '\n' and keeps the text between; anything after the last newline is dropped, so
// "a\nb\n" and "a\nb\nc" both give {"a", "b"}, and empty input gives no lines. A logged message
// counts only once its newline has been written.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    return out;
}

// The two-option alert: a full-screen dimming button, and a 300 x 215 card in the middle holding
// the message, two option buttons side by side and CANCEL; their texts want other sizes.
TEST(Layout, AlertCardResolvesToItsFrames) {
    auto root = View::create({0, 0, 375, 812});
    auto background = place<ui::Button>(*root);
    ui::pinEdgesToSuperview(*background);
    auto card = place(*root);
    auto message = place<ui::Label>(*card);
    message->setText("How do you want to add a watermark?");
    auto first = place<ui::Button>(*card), second = place<ui::Button>(*card),
         cancel = place<ui::Button>(*card);
    first->setTitle("I'll select a brand logo from my photos");
    second->setTitle("I don't have a logo,\nI'd like to design one");
    cancel->setTitle("CANCEL");
    // The centre constraints put the card at x = (375 - 300) / 2 = 37.5 and y = (812 - 215) / 2 =
    // 298.5. The second option's right edge at 300 - 10 = 290, less its width of 135, gives x =
    // 155. Cancel starts at the first option's bottom, 70 + 80 + 10 = 160, and ends at 205. The
    // explicit widths and heights override the sizes the texts would ask for.
    activate({
        card->widthAnchor().constraintEqualTo(300),
        card->heightAnchor().constraintEqualTo(215),
        card->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
        card->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        message->leftAnchor().constraintEqualTo(card->leftAnchor(), 10),
        message->topAnchor().constraintEqualTo(card->topAnchor(), 10),
        message->rightAnchor().constraintEqualTo(card->rightAnchor(), -10),
        message->heightAnchor().constraintEqualTo(50),
        first->widthAnchor().constraintEqualTo(135),
        first->heightAnchor().constraintEqualTo(80),
        first->topAnchor().constraintEqualTo(message->bottomAnchor(), 10),
        first->leftAnchor().constraintEqualTo(card->leftAnchor(), 10),
        second->widthAnchor().constraintEqualTo(135),
        second->heightAnchor().constraintEqualTo(80),
        second->topAnchor().constraintEqualTo(message->bottomAnchor(), 10),
        second->rightAnchor().constraintEqualTo(card->rightAnchor(), -10),
        cancel->leftAnchor().constraintEqualTo(card->leftAnchor(), 10),
        cancel->rightAnchor().constraintEqualTo(card->rightAnchor(), -10),
        cancel->topAnchor().constraintEqualTo(first->bottomAnchor(), 10),
        cancel->heightAnchor().constraintEqualTo(45),
    });
    root->layoutIfNeeded();
    expectFrame(*background, {0, 0, 375, 812}, "background");
    expectFrame(*card, {37.5, 298.5, 300, 215}, "card");
    expectFrame(*message, {10, 10, 280, 50}, "message");
    expectFrame(*first, {10, 70, 135, 80}, "first option");
    expectFrame(*second, {155, 70, 135, 80}, "second option");
    expectFrame(*cancel, {10, 160, 280, 45}, "cancel"); // and 10 below it to the card's bottom
    // Each is installed on the nearest common ancestor of its views (a size on the view itself).
    EXPECT_EQ(card->constraints().size(), 12u);
    EXPECT_EQ(root->constraints().size(), 6u);
    EXPECT_EQ(first->constraints().size(), 2u);
}

// The card presentation on a phone with safe-area insets 44 and 34, and the web page screen inside
// it; then the window turns to landscape without insets.
TEST(Layout, WebCardInSafeAreaResolvesAndFollowsTheWindow) {
    auto window = ui::Window::create({0, 0, 375, 812});
    window->setWindowSafeAreaInsets({44, 0, 34, 0});
    auto container = place(*window);
    ui::pinEdgesToSuperview(*container);
    auto card = place(*container);
    auto topBar = place(*card), close = place(*topBar), web = place(*card), warning = place(*card);
    // The card is 375 - 30 = 345 wide and 734 - 30 = 704 high, where 734 = 812 - 44 - 34 is the
    // safe area's height. Centred on the container's 406, its top lands at 406 - 352 = 54, which
    // the expectations below check.
    activate({
        card->widthAnchor().constraintEqualTo(container->widthAnchor(), -30),
        card->heightAnchor().constraintEqualTo(container->safeAreaLayoutGuide().heightAnchor(), -30),
        card->centerXAnchor().constraintEqualTo(container->centerXAnchor()),
        card->centerYAnchor().constraintEqualTo(container->centerYAnchor()),
        topBar->topAnchor().constraintEqualTo(card->topAnchor()),
        topBar->leftAnchor().constraintEqualTo(card->leftAnchor()),
        topBar->rightAnchor().constraintEqualTo(card->rightAnchor()),
        topBar->heightAnchor().constraintEqualTo(50),
        close->leftAnchor().constraintEqualTo(topBar->leftAnchor()),
        close->topAnchor().constraintEqualTo(topBar->topAnchor()),
        close->bottomAnchor().constraintEqualTo(topBar->bottomAnchor()),
        close->widthAnchor().constraintEqualTo(100),
        web->topAnchor().constraintEqualTo(topBar->bottomAnchor()),
        web->leftAnchor().constraintEqualTo(card->leftAnchor()),
        web->rightAnchor().constraintEqualTo(card->rightAnchor()),
        web->bottomAnchor().constraintEqualTo(card->bottomAnchor()),
    });
    // The warning is pinned after the batch above, covering the whole card at 345 x 704.
    ui::pinEdgesToSuperview(*warning);
    auto note = place(*card);
    // Tying the note to the margins guide gives the default margins of 8 on every side before any
    // are set: 345 - 16 = 329 wide and 704 - 16 = 688 high.
    activate({note->leftAnchor().constraintEqualTo(card->layoutMarginsGuide().leftAnchor()),
              note->rightAnchor().constraintEqualTo(card->layoutMarginsGuide().rightAnchor()),
              note->topAnchor().constraintEqualTo(card->layoutMarginsGuide().topAnchor()),
              note->bottomAnchor().constraintEqualTo(card->layoutMarginsGuide().bottomAnchor())});
    window->layoutIfNeeded();
    EXPECT_EQ(container->safeAreaInsets(), (gfx::EdgeInsets{44, 0, 34, 0}));
    expectFrame(*card, {15, 54, 345, 704}, "card");
    expectFrame(*topBar, {0, 0, 345, 50}, "top bar");
    expectFrame(*close, {0, 0, 100, 50}, "close");
    expectFrame(*web, {0, 50, 345, 654}, "web view");
    expectFrame(*warning, {0, 0, 345, 704}, "warning");
    // The card runs from 54 to 758, inside the container's safe band from 44 to 778, so no inset
    // reaches it.
    EXPECT_EQ(card->safeAreaInsets(), gfx::EdgeInsets{}); // the card stays clear of the insets
    expectFrame(*note, {8, 8, 329, 688}, "inside the margins");
    // Insets are given as top, left, bottom, right, so the note moves to x = 20, y = 10 and
    // measures 345 - 40 = 305 by 704 - 20 = 684.
    card->setLayoutMargins({10, 20, 10, 20});
    window->layoutIfNeeded();
    expectFrame(*note, {20, 10, 305, 684}, "inside new margins");

    // In landscape with no insets the card is 812 - 30 = 782 by 375 - 30 = 345, centred at y =
    // (375 - 345) / 2 = 15; the web view keeps the 50 below the top bar, leaving 295.
    window->setFrame({0, 0, 812, 375});
    window->setWindowSafeAreaInsets({});
    window->layoutIfNeeded();
    expectFrame(*card, {15, 15, 782, 345}, "turned card");
    expectFrame(*web, {0, 50, 782, 295}, "turned web view");
}

// The background panel's source choice: three equal buttons in a row, 10 apart and 10 from each end;
// the panel is placed by frame and its buttons follow when it widens.
TEST(Layout, DistributedRowFillsItsPanel) {
    auto root = View::create({0, 0, 375, 812});
    // The panel keeps its frame-based placement, so widening it with setFrame is what moves the
    // buttons.
    auto panel = View::create({0, 600, 375, 115});
    root->addSubview(panel);
    std::vector<ViewPtr> buttons = {View::create(), View::create(), View::create()};
    for (auto& b : buttons)
        panel->addSubview(b);
    // Here the last flag is true and the three come out equal in width; the scrolling-row test
    // passes false and its buttons keep their own widths.
    ui::distributeViews(buttons, {ui::LayoutAxis::Horizontal, ui::LayoutAttribute::CenterY, 10, true, true});
    for (auto& b : buttons) {
        activate({b->topAnchor().constraintEqualTo(panel->topAnchor(), 10),
                  b->bottomAnchor().constraintEqualTo(panel->bottomAnchor(), -10)});
    }
    root->layoutIfNeeded();
    // Four gaps of 10, one at each end and two between, leave 335 to share: about 111.67 each. The
    // second button starts at 10 + w + 10 and the third at 30 + 2w.
    double w = (375 - 40) / 3.0;
    expectFrame(*buttons[0], {10, 10, w, 95}, "my photos");
    expectFrame(*buttons[1], {20 + w, 10, w, 95}, "stock images");
    expectFrame(*buttons[2], {30 + 2 * w, 10, w, 95}, "colours");

    panel->setFrame({0, 600, 768, 115});
    root->layoutIfNeeded();
    w = (768 - 40) / 3.0;
    expectFrame(*buttons[2], {30 + 2 * w, 10, w, 95}, "colours, wider panel");
}

// The adjustments panel: a scrolling row of option buttons of their own widths whose content size
// follows from the row's constraints, and a slider below it at least 300 wide.
TEST(Layout, ScrollingRowTakesItsContentSizeFromConstraints) {
    auto panel = View::create({0, 0, 375, 115});
    auto row = ui::ScrollView::create();
    row->setTranslatesAutoresizingMaskIntoConstraints(false);
    panel->addSubview(row);
    activate({row->topAnchor().constraintEqualTo(panel->topAnchor(), 10),
              row->leftAnchor().constraintEqualTo(panel->leftAnchor()),
              row->rightAnchor().constraintEqualTo(panel->rightAnchor()),
              row->heightAnchor().constraintEqualTo(45)});
    // The texts add up to 474, so with 15 added to each the buttons total 474 + 105 = 579.
    const double textWidths[] = {82, 72, 70, 66, 86, 64, 34};
    std::vector<ViewPtr> buttons;
    double total = 0;
    for (double text : textWidths) {
        // Each button asks for text + 20 by content, but the required width of text + 15 wins, so
        // the first is 82 + 15 = 97.
        auto button = std::make_shared<ContentView>(gfx::Size{text + 20, 30});
        row->addSubview(button);
        activate({button->widthAnchor().constraintEqualTo(text + 15),
                  button->topAnchor().constraintEqualTo(row->topAnchor()),
                  button->bottomAnchor().constraintEqualTo(row->bottomAnchor())});
        button->setTranslatesAutoresizingMaskIntoConstraints(false);
        buttons.push_back(button);
        total += text + 15;
    }
    // The row's content becomes 10 + 579 + six gaps of 60 + 10 = 659 wide; the scroll view takes
    // this as its content size rather than being stretched by it, and stays 375 wide.
    ui::distributeViews(buttons, {ui::LayoutAxis::Horizontal, ui::LayoutAttribute::CenterY, 10, true, false});
    auto slider = place(*panel);
    // Nothing else sizes the slider, so it rests at its lower bound of 300, centred at x = (375 -
    // 300) / 2 = 37.5, and fills from the row's bottom at 55 to the panel's at 115, a height of
    // 60.
    activate({slider->widthAnchor().constraintGreaterThanOrEqualTo(300),
              slider->topAnchor().constraintEqualTo(row->bottomAnchor()),
              slider->bottomAnchor().constraintEqualTo(panel->bottomAnchor()),
              slider->centerXAnchor().constraintEqualTo(panel->centerXAnchor())});
    panel->layoutIfNeeded();

    expectFrame(*row, {0, 10, 375, 45}, "row");
    EXPECT_EQ(row->contentSize(), (gfx::Size{10 + total + 60 + 10, 30}));
    expectFrame(*buttons[0], {10, 0, 97, 30}, "brightness");
    // The last button is 34 + 15 = 49 wide and ends at 649, leaving 10 before the content edge at
    // 659.
    expectFrame(*buttons[6], {10 + total + 60 - 49, 0, 49, 30}, "blur");
    expectFrame(*slider, {37.5, 55, 300, 60}, "slider");
}

TEST(Layout, ControlsTakeTheirIntrinsicSize) {
    auto root = View::create({0, 0, 375, 812});
    auto label = place<ui::Label>(*root);
    label->setText("SATURATION");
    auto button = place<ui::Button>(*root);
    button->setTitle("OK");
    // Only positions are given; both sizes come from the controls' own content, so the button
    // starts at 20 + label width + 8.
    activate({label->leftAnchor().constraintEqualTo(root->leftAnchor(), 20),
              label->topAnchor().constraintEqualTo(root->topAnchor(), 20),
              button->leftAnchor().constraintEqualTo(label->rightAnchor(), 8),
              button->centerYAnchor().constraintEqualTo(label->centerYAnchor())});
    root->layoutIfNeeded();
    gfx::Size labelSize = label->intrinsicContentSize(), buttonSize = button->intrinsicContentSize();
    ASSERT_GT(labelSize.width, 0);
    ASSERT_GT(buttonSize.width, 0);
    EXPECT_EQ(label->frame(), (Rect{{20, 20}, labelSize}));
    EXPECT_EQ(button->frame().size, buttonSize);
    EXPECT_EQ(button->frame().x(), 28 + labelSize.width);

    // A longer text moves the button along at the next pass.
    label->setText("SATURATION AND MORE");
    root->layoutIfNeeded();
    EXPECT_GT(label->frame().width(), labelSize.width);
    EXPECT_EQ(label->frame().size, label->intrinsicContentSize());
    EXPECT_EQ(button->frame().x(), 28 + label->frame().width());
}

TEST(Layout, ConstantChangedInAnAnimationBlockAnimates) {
    // Time moves only when the test advances this clock, so the animation's halfway and end points
    // can be checked exactly.
    core::ManualClockScope clock;
    auto root = View::create({0, 0, 375, 812});
    auto bar = place(*root);
    // A constant of 100 puts the bar's bottom 100 below the root's: y = 812 + 100 - 100 = 812,
    // just off screen.
    auto bottom = bar->bottomAnchor().constraintEqualTo(root->bottomAnchor(), 100);
    activate({bar->leftAnchor().constraintEqualTo(root->leftAnchor()),
              bar->rightAnchor().constraintEqualTo(root->rightAnchor()),
              bar->heightAnchor().constraintEqualTo(100), bottom});
    root->layoutIfNeeded();
    expectFrame(*bar, {0, 812, 375, 100}, "hidden below");

    bool finished = false;
    View::animate(
        0.25, 0, ui::AnimationOptions::CurveLinear,
        [&] {
            bottom->setConstant(0);
            root->layoutIfNeeded();
        },
        [&](bool done) { finished = done; });
    // The model frame changes as soon as the block runs; only the presentation layer moves over
    // the 0.25 seconds.
    expectFrame(*bar, {0, 712, 375, 100}, "model at once");
    clock.advance(0.125);
    // The position is the bar's centre, 50 below its top: 812 + 50 = 862 before and 712 + 50 = 762
    // after, with a linear curve giving 812 at half time.
    EXPECT_NEAR(bar->layer()->presentation().position.y, 812, 1e-6); // halfway from 862 to 762
    clock.advance(0.125);
    EXPECT_TRUE(finished);
    EXPECT_NEAR(bar->layer()->presentation().position.y, 762, 1e-6);

    // Outside a block the same change lands at once.
    bottom->setConstant(100);
    root->layoutIfNeeded();
    EXPECT_NEAR(bar->layer()->presentation().position.y, 862, 1e-6);
    // Clears timers left on the main run loop so that nothing scheduled here outlives the test.
    core::RunLoop::main().cancelAllTimers();
}

// A panel installs its constraints once, in its first constraint pass, behind its own flag.
class Panel : public View {
public:
    // The log is held by reference, so the vector must outlive the panel; each test declares it
    // before any panel.
    explicit Panel(std::vector<std::string>& log, std::string name)
        : m_log(log)
        , m_name(std::move(name)) {}
    bool didSetupConstraints = false;
    ViewPtr strip;

protected:
    void updateConstraints() override {
        m_log.push_back(m_name);
        // The flag keeps a second pass from adding a second strip and a second set of pins.
        if (!didSetupConstraints) {
            strip = View::create();
            addSubview(strip);
            // An inset of 5 on each side gives a strip 10 narrower and 10 shorter than its panel.
            ui::pinEdgesToSuperview(*strip, gfx::EdgeInsets::uniform(5));
            didSetupConstraints = true;
        }
        View::updateConstraints();
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

TEST(Layout, ConstraintPassRunsOnceSubviewsFirstAndAgainWhenAsked) {
    std::vector<std::string> log;
    auto outer = std::make_shared<Panel>(log, "outer");
    outer->setFrame({0, 0, 200, 100});
    auto inner = std::make_shared<Panel>(log, "inner");
    inner->setFrame({10, 10, 100, 50});
    outer->addSubview(inner);
    outer->layoutIfNeeded();
    // Subviews get their constraint pass before their superview, so "inner" is logged first.
    EXPECT_EQ(log, (std::vector<std::string>{"inner", "outer"}));
    expectFrame(*inner->strip, {5, 5, 90, 40}, "inner strip");
    outer->layoutIfNeeded();
    EXPECT_EQ(log.size(), 2u); // nothing asked for another pass

    // Only the panel that asks gets another pass; outer is not logged again.
    inner->setNeedsUpdateConstraints();
    outer->layoutIfNeeded();
    EXPECT_EQ(log.back(), "inner");
    // The four pins from the first pass remain, and the flag stopped a second set from being
    // added.
    EXPECT_EQ(inner->constraints().size(), 4u); // the flag kept the first ones

    // A panel added after the first layout still gets its first pass at the next layoutIfNeeded:
    // 200 x 40 less 5 all round gives a 190 x 30 strip.
    auto late = std::make_shared<Panel>(log, "late");
    late->setFrame({0, 60, 200, 40});
    outer->addSubview(late);
    outer->layoutIfNeeded();
    EXPECT_EQ(log.back(), "late");
    expectFrame(*late->strip, {5, 5, 190, 30}, "late strip");
}

// A screen installs its constraints once, in its first constraint pass, with its header made
// taller by the top safe-area inset.
class HeaderScreen : public ui::ViewController {
public:
    bool didSetupConstraints = false;
    int passes = 0;
    ViewPtr header;

    // The header is created as soon as the view loads, so it exists before updateViewConstraints
    // uses it.
    void viewDidLoad() override { header = place(*view()); }
    // Counts every pass, but installs constraints only on the first; the height is fixed then from
    // the top inset, 44 + 44 = 88.
    void updateViewConstraints() override {
        ++passes;
        if (didSetupConstraints) return;
        View& root = *view();
        activate({header->leftAnchor().constraintEqualTo(root.leftAnchor()),
                  header->rightAnchor().constraintEqualTo(root.rightAnchor()),
                  header->topAnchor().constraintEqualTo(root.topAnchor()),
                  header->heightAnchor().constraintEqualTo(44 + safeAreaInsets().top)});
        didSetupConstraints = true;
    }
};

TEST(Layout, ScreenInstallsItsConstraintsInItsConstraintPass) {
    auto window = ui::Window::create({0, 0, 375, 812});
    window->setWindowSafeAreaInsets({44, 0, 34, 0});
    auto screen = std::make_shared<HeaderScreen>();
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    expectFrame(*screen->header, {0, 0, 375, 88}, "header");
    EXPECT_EQ(screen->passes, 1);
    // The pass is asked for before the size change; the count of 2 afterwards shows exactly one
    // more ran. The header takes the new width of 812 but keeps its height of 88, as no constraint
    // is rebuilt.
    screen->setNeedsUpdateViewConstraints();
    window->transitionToSize({812, 375});
    window->layoutIfNeeded();
    EXPECT_EQ(screen->passes, 2);
    expectFrame(*screen->header, {0, 0, 812, 88}, "header, turned");
}

TEST(Layout, PrioritiesHuggingAndCompressionResistance) {
    auto root = View::create({0, 0, 300, 100});
    auto label = std::make_shared<ContentView>(gfx::Size{100, 20});
    auto value = std::make_shared<ContentView>(gfx::Size{80, 20});
    for (auto& v : {label, value}) {
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
        root->addSubview(v);
        activate({v->topAnchor().constraintEqualTo(root->topAnchor())});
    }
    // The two intrinsic widths plus the gap make 100 + 10 + 80 = 190, which leaves 110 to spare in
    // 300 and is 40 too many for 150.
    activate({label->leftAnchor().constraintEqualTo(root->leftAnchor()),
              value->leftAnchor().constraintEqualTo(label->rightAnchor(), 10),
              value->rightAnchor().constraintEqualTo(root->rightAnchor())});
    // Room to spare: the one that hugs its content less stretches.
    label->setContentHuggingPriority(200, ui::LayoutAxis::Horizontal);
    root->layoutIfNeeded();
    // With lower hugging the label takes the spare room: 300 - 10 - 80 = 210, and the value starts
    // at 220.
    expectFrame(*label, {0, 0, 210, 20}, "label stretched");
    expectFrame(*value, {220, 0, 80, 20}, "value hugs");

    // Too little room: the one that resists compression less gives way.
    value->setContentCompressionResistancePriority(700, ui::LayoutAxis::Horizontal);
    root->setFrame({0, 0, 150, 100});
    root->layoutIfNeeded();
    expectFrame(*label, {0, 0, 100, 20}, "label keeps its width");
    // With less compression resistance the value gives up the 40: it sits at 110 and keeps 150 -
    // 110 = 40.
    expectFrame(*value, {110, 0, 40, 20}, "value squeezed");

    // A new intrinsic size is taken up.
    label->setSize({60, 20});
    root->layoutIfNeeded();
    // 60 + 10 + 80 = 150 fits exactly, so the value gets its full 80 back at x = 70.
    expectFrame(*value, {70, 0, 80, 20}, "value fits again");

    // An optional wish yields to a required bound and returns when the bound goes.
    auto wish = label->widthAnchor().constraintEqualTo(500);
    wish->setPriority(ui::kLayoutPriorityDefaultHigh);
    auto bound = label->rightAnchor().constraintLessThanOrEqualTo(root->rightAnchor());
    activate({wish, bound});
    // Removing the value takes its constraints with it, which frees the label's right side for the
    // bound.
    value->removeFromSuperview();
    root->layoutIfNeeded();
    // The optional width of 500 is met as far as the required bound allows, up to the root's edge
    // at 150.
    expectFrame(*label, {0, 0, 150, 20}, "bounded");
    bound->setActive(false);
    root->layoutIfNeeded();
    expectFrame(*label, {0, 0, 500, 20}, "unbounded");
}

TEST(Layout, RequiredConstraintsThatCannotAllHoldAreReportedAndOneLeftOut) {
    auto root = View::create({0, 0, 375, 812});
    auto box = place(*root);
    activate({box->leftAnchor().constraintEqualTo(root->leftAnchor()),
              box->topAnchor().constraintEqualTo(root->topAnchor()),
              box->heightAnchor().constraintEqualTo(10)});
    auto narrow = box->widthAnchor().constraintEqualTo(100);
    // Root's 375 less 75 asks for 300, against the required 100 from `narrow`.
    auto wide = box->widthAnchor().constraintEqualTo(root->widthAnchor(), -75);
    wide->setIdentifier("wide");
    // Capture starts before activation so that a report made either on activation or in the layout
    // pass is caught.
    testing::internal::CaptureStderr();
    activate({narrow, wide});
    root->layoutIfNeeded();
    auto logged = lines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(narrow->description()), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("Leaving out 'wide'"), std::string::npos) << logged[0];
    // Root was made with a frame, so its width is pinned from that frame, and the report names
    // this pin as part of the conflict.
    EXPECT_NE(logged[0].find("from its frame"), std::string::npos) << logged[0]; // the window's width pin
    expectFrame(*box, {0, 0, 100, 10}, "the first one holds");
    // The constraint left out stays active; it is only skipped when solving, which is why turning
    // off `narrow` brings it back with no new activation.
    EXPECT_TRUE(wide->isActive());

    // Out of the way, the one left out comes in.
    narrow->setActive(false);
    root->layoutIfNeeded();
    expectFrame(*box, {0, 0, 300, 10}, "the other one now");

    // A constant that cannot hold is reported the same way; the rest still lays out.
    auto cap = box->widthAnchor().constraintLessThanOrEqualTo(320);
    activate({cap});
    testing::internal::CaptureStderr();
    // Raising the width to 375 - 25 = 350 breaks the required cap of 320; exactly one line is
    // reported, naming the cap, and the width still ends up at most 320.
    wide->setConstant(-25);
    root->layoutIfNeeded();
    logged = lines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(cap->description()), std::string::npos) << logged[0];
    EXPECT_LE(box->frame().width(), 320);

    // A view left placed by frame conflicts with what constraints ask of it: named as such.
    auto framed = View::create({5, 5, 20, 20});
    root->addSubview(framed);
    testing::internal::CaptureStderr();
    activate({framed->widthAnchor().constraintEqualTo(40)});
    root->layoutIfNeeded();
    logged = lines(testing::internal::GetCapturedStderr());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(".width from its frame"), std::string::npos) << logged[0];
    expectFrame(*framed, {5, 5, 20, 20}, "placed by frame");
}

TEST(Layout, ActivationNeedsOneTreeAndRemovalDeactivates) {
    auto root = View::create({0, 0, 200, 200});
    auto a = place(*root), b = place(*root);
    auto inside = place(*a);
    auto between = b->leftAnchor().constraintEqualTo(a->rightAnchor(), 8);
    auto within = inside->widthAnchor().constraintEqualTo(a->widthAnchor(), 0.5);
    activate({between, within});
    // Each constraint is installed on the nearest view holding both its ends: root for a and b, a
    // itself for a and a view inside it.
    EXPECT_EQ(between->installedView(), root.get());
    EXPECT_EQ(within->installedView(), a.get());

    a->removeFromSuperview();
    // Removing a deactivates only the constraints that reach outside its subtree.
    EXPECT_FALSE(between->isActive()); // tied a's subtree to the rest
    EXPECT_TRUE(within->isActive());   // inside a's subtree

    auto stranger = View::create();
    testing::internal::CaptureStderr();
    auto across = stranger->leftAnchor().constraintEqualTo(b->leftAnchor());
    // A view with no common ancestor cannot take part; activation is refused, the constraint stays
    // inactive and the reason goes to stderr.
    across->setActive(true);
    EXPECT_FALSE(across->isActive());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("different trees"), std::string::npos);
    root->layoutIfNeeded(); // nothing left dangling
}

} // namespace
