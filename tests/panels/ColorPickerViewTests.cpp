// The colour picker panel and its parts: the square's normalised hue, the hue bar's columns, what
// touches on each report, and that every pick is what the screen shows at that point.

#include "panels/QRVColorPickerView.h"
#include "panels/QRVSpectrumView.h"
#include "panels/SCBColorPickerView.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "tests/panels/PanelHarness.h"

#include <gtest/gtest.h>

namespace {

using panels_testing::Call;
using panels_testing::Calls;
using panels_testing::describe;
using panels_testing::levelDifference;

// Picks are logged as the described colour; a close with no colour is logged as "none", as the
// seeding test expects.
class Recorder : public SCBColorPickerViewDelegate {
public:
    panels_testing::CallLog log;
    void colorPickerViewPickedColor(SCBColorPickerView&, const gfx::Color& color) override {
        log.record("colorPickerView:pickedColor:", describe(color));
    }
    void colorPickerViewClosedWithColor(SCBColorPickerView&,
                                        const std::optional<gfx::Color>& color) override {
        log.record("colorPickerView:closedWithColor:", describe(color));
    }
};

// Keeps each colour the bar reports together with its marker's x at the moment of the report, so
// clamping can be checked event by event.
class BarRecorder : public QRVColorSpectrumViewDelegate {
public:
    std::vector<gfx::Color> colors;
    std::vector<double> markers;
    void colorSpectrumViewPickedColor(QRVColorSpectrumView& bar, const gfx::Color& color) override {
        colors.push_back(color);
        markers.push_back(bar.touchPointView->center().x);
    }
};

class ColorPickerTest : public ::testing::Test {
protected:
    panels_testing::PanelHost host;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    // Built through create(); square and bar are references into its picker view, valid while
    // `panel` holds it.
    std::shared_ptr<SCBColorPickerView> panel = SCBColorPickerView::create();
    QRVGradientPickerView& square = *panel->colorPickerView->gradientPickerView;
    QRVColorSpectrumView& bar = *panel->colorPickerView->colorSpectrumView;

    ColorPickerTest() {
        panel->delegate = recorder;
        host.show(panel, {375, 200});
    }
    // One touch, id 7: down at the first point, a move through each later point, up at the last; a
    // single point is a down and an up at the same place.
    void touch(const ui::View& view, std::vector<gfx::Point> points) {
        auto& router = host.router();
        router.touchDown(7, host.onScreen(view, points.front()));
        for (size_t i = 1; i < points.size(); ++i)
            router.touchMove(7, host.onScreen(view, points[i]));
        router.touchUp(7, host.onScreen(view, points.back()));
    }
};

// The largest channel becomes 1 and the smallest 0, the middle one keeping its value: (0.8, 0.4,
// 0.2) gives (1, 0.4, 0). Where channels tie, the cases fix which one counts as largest or
// smallest, as grey (0.5, 0.5, 0.5) gives (0.5, 0, 1).
TEST(ColorPickerNormalisation, LargestBecomesOneSmallestZero) {
    struct Case {
        gfx::Color given, normalised;
    };
    const Case cases[] = {
        {{1, 1, 1}, {1, 0, 1}},         {{0.8, 0.4, 0.2}, {1, 0.4, 0}}, {{0.5, 0.5, 0.5}, {0.5, 0, 1}},
        {{0, 0, 0}, {0, 0, 1}},         {{0, 1, 1}, {0, 1, 1}},         {{1, 1, 0}, {1, 1, 0}},
        {{0.2, 0.6, 0.6}, {0, 0.6, 1}}, {{0.3, 0.9, 0.6}, {0, 1, 0.6}}, {{0.9, 0.3, 0.6, 0.2}, {1, 0, 0.6}},
        {{0.7, 0.7, 0.1}, {0.7, 1, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QRVGradientPickerView::normalizedColor(c.given), c.normalised) << describe(c.given);
}

TEST(HueBar, ColumnsOfABarOf120) {
    struct Case {
        int column;
        QRVSpectrumView::Bytes bytes;
    };
    // Over 120 columns each sixth, 20 columns, ramps one channel by 255 / 20 = 12.75 a column,
    // truncated: column 1 has green 12, column 21 red 255 − 12.75 → 242.
    const Case cases[] = {{0, {255, 0, 0}},    {1, {255, 12, 0}},    {20, {255, 255, 0}},
                          {21, {242, 255, 0}}, {40, {0, 255, 0}},    {60, {0, 255, 255}},
                          {80, {0, 0, 255}},   {100, {255, 0, 255}}, {119, {255, 0, 12}}};
    for (const auto& c : cases)
        EXPECT_EQ(QRVSpectrumView::columnBytes(c.column, 120), c.bytes) << c.column;
    // Drawn one point a column: at one pixel a point each pixel is its column; at two the columns
    // are smoothed, so a pixel between two column middles blends them.
    QRVSpectrumView spectrum({0, 0, 120.6, 3});
    for (double scale : {1.0, 2.0}) {
        auto context = gfx::Context::create({121, 3}, scale).value();
        spectrum.drawRect(*context, spectrum.bounds());
        const auto image = context->target();
        // The pixel row through the bar's middle: 1 at scale 1, 3 at scale 2.
        const int middle = int(1.5 * scale);
        if (scale == 1) {
            for (int column : {0, 1, 20, 59, 60, 100, 119})
                EXPECT_EQ(describe(image->colorAt(column, middle)),
                          describe(QRVSpectrumView::columnColor(column, 120)))
                    << column;
        } else {
            // At scale 2 pixel 3 is centred on point 1.75, between column 1's middle at 1.5 and
            // column 2's at 2.5, so its green must lie strictly between 12 and 25 with a margin of
            // one.
            const double green = image->colorAt(3, middle).green * 255; // between columns 1 and 2
            EXPECT_GT(green, QRVSpectrumView::columnBytes(1, 120).green + 1);
            EXPECT_LT(green, QRVSpectrumView::columnBytes(2, 120).green - 1);
        }
        EXPECT_EQ(image->colorAt(int(120 * scale), middle).alpha, 0) << scale; // past the 120 whole columns
    }
}

TEST(ColorPickerDrawing, NothingBelowOnePoint) {
    // A zero or sub-point width or height leaves every pixel of the context 0.
    for (gfx::Size size : {gfx::Size{0, 0}, gfx::Size{0.5, 30}, gfx::Size{30, 0.9}}) {
        auto context = gfx::Context::create({40, 40}, 2).value();
        QRVSpectrumView spectrum({{0, 0}, size});
        spectrum.drawRect(*context, spectrum.bounds());
        QRVGradientPickerView square({{0, 0}, size});
        square.drawRect(*context, square.bounds());
        const auto image = context->target();
        for (int y = 0; y < image->pixelHeight(); ++y)
            for (int x = 0; x < image->pixelWidth(); ++x)
                ASSERT_EQ(image->pixel(x, y), 0u);
    }
}

TEST_F(ColorPickerTest, LayoutAndSilentSeeding) {
    EXPECT_EQ(panel->titleLabel->frame(), (gfx::Rect{0, 0, 375, 40}));
    EXPECT_EQ(panel->titleLabel->text(), "CHOOSE COLOR");
    // The 80-point close button sits at the right edge: 375 − 80 = 295.
    EXPECT_EQ(panel->closeButton->frame(), (gfx::Rect{295, 0, 80, 40}));
    // Inset 8 points on each side: 375 − 16 = 359; the square takes the top 120 points and the bar
    // starts 2 points below it.
    EXPECT_EQ(panel->colorPickerView->frame(), (gfx::Rect{8, 40, 359, 150}));
    EXPECT_EQ(square.frame(), (gfx::Rect{0, 0, 359, 120}));
    EXPECT_EQ(bar.frame(), (gfx::Rect{0, 122, 359, 34}));
    EXPECT_EQ(square.inputColor(), (gfx::Color{0, 1, 1}));
    // The square's marker starts 2 points in from its top right corner: 359 − 2 = 357.
    EXPECT_EQ(square.touchPoint, (gfx::Point{357, 2}));
    // Seeded with cyan when made: both markers wait for the first touch.
    EXPECT_TRUE(square.touchPointView->isHidden());
    EXPECT_TRUE(bar.touchPointView->isHidden());
    host.screenshot("panels-color-picker-cyan");

    // Setting a colour gives the square its normalised form while the picker keeps the colour as
    // given, and reports nothing: the log below holds only the close.
    panel->setColor({1, 1, 1});
    EXPECT_EQ(square.inputColor(), (gfx::Color{1, 0, 1}));
    EXPECT_EQ(panel->colorPickerView->inputColor(), (gfx::Color{1, 1, 1}));
    EXPECT_TRUE(square.touchPointView->isHidden());
    panel->setColor({0.8, 0.4, 0.2});
    EXPECT_EQ(square.inputColor(), (gfx::Color{1, 0.4, 0}));
    // Closing before any pick reports no colour.
    host.tap(*panel->closeButton);
    EXPECT_EQ(recorder->log.take(), (Calls{{"colorPickerView:closedWithColor:", "none", ""}}));
    host.screenshot("panels-color-picker-orange");
}

TEST_F(ColorPickerTest, SquarePicksInsideOnlyAndLayoutPutsTheMarkersBack) {
    panel->setColor({1, 0, 0});
    // (400, 60) lies right of the 359-wide square and (200, 130) below its 120 points, so only the
    // other three points report.
    touch(square, {{100, 60}, {200, 60}, {400, 60}, {200, 130}, {250, 30}});
    const Calls picks = recorder->log.take();
    ASSERT_EQ(picks.size(), 3u); // the points outside are passed over
    EXPECT_EQ(square.touchPoint, (gfx::Point{250, 30}));
    EXPECT_EQ(square.touchPointView->center(), (gfx::Point{250, 30}));
    EXPECT_FALSE(square.touchPointView->isHidden());
    // The last report matches colorAtPoint at the final inside point, with 2 as its second
    // argument.
    EXPECT_EQ(picks[2].arguments, describe(square.colorAtPoint({250, 30}, 2)));
    // DONE reports the last pick and keeps it.
    host.tap(*panel->closeButton);
    host.tap(*panel->closeButton);
    EXPECT_EQ(recorder->log.calls, (Calls{{"colorPickerView:closedWithColor:", picks[2].arguments, ""},
                                          {"colorPickerView:closedWithColor:", picks[2].arguments, ""}}));
    // Every layout pass puts both markers back where they start: the square's in its top right
    // corner, the bar's on its left edge.
    touch(bar, {{200, 17}});
    square.setNeedsLayout();
    bar.setNeedsLayout();
    host.layout();
    EXPECT_EQ(square.touchPoint, (gfx::Point{357, 2}));
    EXPECT_EQ(square.touchPointView->center(), (gfx::Point{357, 2}));
    EXPECT_EQ(bar.touchPointView->center(), (gfx::Point{0, 17}));
    // Showing again at 300 wide lays out again: the square is 300 − 16 = 284 wide, so its marker
    // goes to 282.
    host.show(panel, {300, 200});
    EXPECT_EQ(square.touchPoint, (gfx::Point{282, 2}));
    EXPECT_EQ(square.touchPointView->center(), (gfx::Point{282, 2}));
}

// White across to the hue, with clear white to black laid over it from top to bottom: half way down
// the overlay is mid grey at half alpha, so the orange's right edge shows about (191, 115, 64).
TEST_F(ColorPickerTest, TheSquareIsAHueGradientUnderAWhiteToBlackOne) {
    panel->setColor({0.8, 0.4, 0.2});
    struct Case {
        gfx::Point point;
        gfx::Color shown;
    };
    const Case cases[] = {
        {{357, 2}, gfx::Color::fromBytes(255, 102, 0)}, {{357, 60}, gfx::Color::fromBytes(191, 115, 64)},
        {{2, 2}, gfx::Color::fromBytes(255, 255, 255)}, {{2, 60}, gfx::Color::fromBytes(191, 191, 191)},
        {{180, 117}, gfx::Color::fromBytes(0, 0, 0)},   {{357, 30}, gfx::Color::fromBytes(246, 122, 39)},
    };
    for (const auto& c : cases) {
        recorder->log.calls.clear();
        touch(square, {c.point});
        // Each shown colour must be within one level of the expected bytes, as levelDifference
        // measures it.
        EXPECT_LE(levelDifference(square.colorOfTouchPoint(), c.shown), 1)
            << c.point.x << ", " << c.point.y << ": " << describe(square.colorOfTouchPoint());
    }
}

TEST_F(ColorPickerTest, HuePickReportsTheSquaresColourAtItsMarker) {
    // Places the square's marker first, so the hue pick below has a point to read from.
    touch(square, {{120, 50}});
    recorder->log.calls.clear();
    touch(bar, {{60, 17}});
    // A 359-wide bar has 359 columns, one a point, so x 60 is column 60.
    const gfx::Color hue = QRVSpectrumView::columnColor(60, 359);
    EXPECT_EQ(square.inputColor(), QRVGradientPickerView::normalizedColor(hue));
    const gfx::Color expected = square.colorAtPoint({120, 50}, 2);
    // The hue pick reports the square's colour at its marker after reseeding, which differs from
    // the raw hue.
    EXPECT_EQ(recorder->log.calls, (Calls{{"colorPickerView:pickedColor:", describe(expected), ""}}));
    EXPECT_NE(describe(expected), describe(hue));
    EXPECT_FALSE(bar.touchPointView->isHidden());
    EXPECT_EQ(bar.touchPointView->center(), (gfx::Point{60, 17}));
    host.screenshot("panels-color-picker-markers");
}

TEST_F(ColorPickerTest, BarDragPastBothEndsStaysOnTheBar) {
    auto barRecorder = std::make_shared<BarRecorder>();
    bar.delegate = barRecorder;
    const double w = bar.bounds().width();
    // Starts inside the bar, then sweeps x one point at a time from −20 to w + 10, with y above
    // the bar before x 100 and below it after.
    std::vector<gfx::Point> points{{5, 17}}; // down on the bar, then out past both ends
    for (double x = -20; x <= w + 10; x += 1)
        points.push_back({x, x < 100 ? 50.0 : -30.0}); // also above and below the bar
    touch(bar, points);
    // One report per down and per move, however far off the bar; the lift at the last point adds
    // none.
    ASSERT_EQ(barRecorder->colors.size(), points.size());
    // points[1] is at x −20, clamped to column 0, pure red.
    EXPECT_EQ(describe(barRecorder->colors[1]), "(255, 0, 0)");
    EXPECT_EQ(barRecorder->markers[1], 0);
    // On the right the marker stops 2 points short of the end: at w − 2.
    EXPECT_EQ(barRecorder->markers.back(), w - 2);
    for (size_t i = 0; i < points.size(); ++i) {
        const double x = std::clamp(points[i].x, 0.0, w - 2);
        EXPECT_EQ(barRecorder->markers[i], x);
        // Each colour is the column at the whole part of the clamped x.
        EXPECT_EQ(barRecorder->colors[i], QRVSpectrumView::columnColor(int(x), 359));
    }
}

TEST_F(ColorPickerTest, PicksAreThePixelsOnTheScreen) {
    panel->setColor({0.2, 0.5, 0.9});
    // Inside the frame's 1-point border and its rounded corners.
    const gfx::Point squarePoints[] = {{1.5, 4},  {10, 10},      {17.3, 60.1},
                                       {180, 64}, {300.7, 90.2}, {356, 117}};
    std::vector<std::pair<gfx::Point, gfx::Color>> picks;
    for (const auto& p : squarePoints) {
        recorder->log.calls.clear();
        touch(square, {p});
        picks.emplace_back(p, square.colorOfTouchPoint());
    }
    // The marker is hidden so it does not cover the pixels being sampled.
    square.touchPointView->setHidden(true);
    auto snapshot = host.snapshot();
    for (const auto& [p, color] : picks)
        EXPECT_LE(levelDifference(host.pixelAt(snapshot, square, p), color), 1)
            << "(" << p.x << ", " << p.y << "): " << describe(color) << " shown "
            << describe(host.pixelAt(snapshot, square, p));
    auto barRecorder = std::make_shared<BarRecorder>();
    bar.delegate = barRecorder;
    for (double x : {0.0, 33.5, 180.2, 300.0, 356.9}) {
        touch(bar, {{x, 17}});
        // Hidden again after each touch, since a touch on the bar shows its marker.
        bar.touchPointView->setHidden(true);
        snapshot = host.snapshot();
        EXPECT_LE(levelDifference(host.pixelAt(snapshot, bar, {x, 17}), barRecorder->colors.back()), 1) << x;
    }
    host.screenshot("panels-color-picker-picked");
}

} // namespace
