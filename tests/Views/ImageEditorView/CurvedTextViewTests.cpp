// The curved line: the steps of its glyphs along the arc, where the arc lies in the view, and what
// redraws it.

#include "ViewPixels.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBCurvedTextView.h"
#include "platform/text/Font.h"
#include "textstyles/SCBTextMeasuring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <numeric>

namespace {

constexpr double kPi = std::numbers::pi;

TEST(CurvedTextView, GlyphStepsShareTheArcByTheirWidths) {
    struct Case {
        std::vector<double> widths;
        double arc;
        std::vector<double> steps;
    } cases[] = {
        {{10, 10, 10, 10}, 1, {0.125, 0.25, 0.25, 0.25}},
        {{30, 10}, 0.8, {0.3, 0.4}},
        {{5}, 2, {1}},
        {{}, 1, {}},
        {{0, 0}, 1, {}}, // a line without length has nowhere to go
    };
    for (const Case& c : cases) {
        const auto steps = SCBCurvedTextView::glyphAngles(c.widths, c.arc);
        ASSERT_EQ(steps.size(), c.steps.size());
        for (size_t i = 0; i < steps.size(); ++i)
            EXPECT_NEAR(steps[i], c.steps[i], 1e-12) << i;
        if (steps.empty()) continue;
        // From the line's start to the last glyph's centre, and half that glyph on to the end.
        const double length = std::accumulate(c.widths.begin(), c.widths.end(), 0.0);
        const double sum = std::accumulate(steps.begin(), steps.end(), 0.0);
        EXPECT_NEAR(sum + c.arc * c.widths.back() / 2 / length, c.arc, 1e-12);
    }
}

// The element's curved line: W wide, 0.7 W high, radius W / 2, an arc of 50 degrees.
std::shared_ptr<SCBCurvedTextView> elementsCurve(double width, const std::string& text) {
    return std::make_shared<SCBCurvedTextView>(gfx::Rect{0, 0, width, 0.7 * width},
                                               fontForPostScriptName("LeagueGothic-Regular", 30), text,
                                               float(width / 2), 50.0f, gfx::Color::black());
}

double angleOf(const gfx::AffineTransform& t) {
    return std::atan2(t.b, t.a);
}

TEST(CurvedTextView, ArcSitsWhereTheElementsGeometrySays) {
    constexpr double W = 300;
    auto view = elementsCurve(W, "IIIII");
    EXPECT_NEAR(view->arcSize(), 50, 1e-5);
    const auto placed = view->placedClusters();
    ASSERT_EQ(placed.size(), 5u);
    const gfx::Point centre{W / 2, 0.6 * W}; // half a radius below the view's centre
    for (const auto& glyph : placed) {
        const gfx::Point c = glyph.transform.apply(gfx::Point{0, W / 2});
        EXPECT_NEAR(c.x, centre.x, 1e-9);
        EXPECT_NEAR(c.y, centre.y, 1e-9);
    }
    // Equal glyphs: the middle one stands upright at the apex, 0.1 W below the top, and the steps
    // between neighbours are a fifth of the arc.
    const gfx::Point apex = placed[2].transform.apply(gfx::Point{0, 0});
    EXPECT_NEAR(apex.x, W / 2, 1e-9);
    EXPECT_NEAR(apex.y, 0.1 * W, 1e-9);
    EXPECT_NEAR(angleOf(placed[2].transform), 0, 1e-12);
    EXPECT_NEAR(angleOf(placed[3].transform) - angleOf(placed[2].transform), 10 * kPi / 180, 1e-12);
    // The baseline's ends lie 25 degrees either side of the top, 0.453 W above the centre.
    const double halfStep = 5 * kPi / 180;
    for (double end :
         {angleOf(placed.front().transform) - halfStep, angleOf(placed.back().transform) + halfStep}) {
        EXPECT_NEAR(std::abs(end), 25 * kPi / 180, 1e-9);
        const gfx::Point onBaseline =
            gfx::AffineTransform::translation(0, -W / 2)
                .concatenating(gfx::AffineTransform::rotation(end))
                .concatenating(gfx::AffineTransform::translation(centre.x, centre.y))
                .apply(gfx::Point{0, 0});
        EXPECT_NEAR(centre.y - onBaseline.y, 0.453 * W, 0.001 * W);
    }
    EXPECT_LT(angleOf(placed.front().transform), 0); // the line starts left of the top

    // Drawn: the middle glyph stands on the apex.
    auto image = viewpixels::render(*view, 1, view->bounds().size);
    int lowest = -1;
    for (int y = 0; y < image->pixelHeight(); ++y)
        if (viewpixels::alpha(*image, int(W / 2), y) > 0) lowest = y;
    EXPECT_NEAR(lowest + 1, 0.1 * W, 1);
}

// Each reader's character goes on the arc whole, in its shaped form: Arabic letters keep their
// joined forms and right-to-left order, a letter keeps its mark, an emoji sequence stays one
// picture.
TEST(CurvedTextView, ClustersGoOnTheArcWhole) {
    struct Case {
        const char* name;
        std::string text;
        size_t clusters;
    } cases[] = {
        {"marks", "e\u0301a\u0300", 2},
        {"emoji", "\U0001F44D\U0001F3FD\U0001F1EB\U0001F1F7", 2},
        {"family", "\U0001F468\u200D\U0001F469\u200D\U0001F467", 1},
        {"arabic", "\u0645\u0631\u062D\u0628\u0627", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = elementsCurve(300, c.text);
        const auto placed = view->placedClusters();
        ASSERT_EQ(placed.size(), c.clusters);
        for (const auto& cluster : placed)
            EXPECT_GT(cluster.width, 0);
    }
    // Right to left: the word's first letter is placed last, at the right of the arc.
    auto view = elementsCurve(300, "\u0645\u0631\u062D\u0628\u0627");
    const auto placed = view->placedClusters();
    EXPECT_EQ(placed.back().glyphs.front().cluster, 0u);
    EXPECT_GT(angleOf(placed.back().transform), 0);
    // Joined: the first letter takes its initial form, not the one it has alone.
    const auto alone = elementsCurve(300, "\u0645")->placedClusters();
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_NE(placed.back().glyphs.front().glyph, alone.front().glyphs.front().glyph);
}

TEST(CurvedTextView, TextAndColourRedrawTheOtherSettersOnlyStore) {
    auto view = elementsCurve(200, "CURVED");
    auto drawn = [&] { viewpixels::render(*view, 1, {10, 10}); };
    drawn();
    EXPECT_FALSE(view->layer()->needsDisplay());
    view->setFont(view->font()->withSize(40));
    view->setRadius(50);
    view->setArcSize(90);
    view->setShiftH(4);
    view->setShiftV(4);
    EXPECT_FALSE(view->layer()->needsDisplay());
    EXPECT_NEAR(view->arcSize(), 90, 1e-9);
    view->setText("AGAIN");
    EXPECT_TRUE(view->layer()->needsDisplay());
    drawn();
    view->setColor(gfx::Color(1, 0, 0, 1));
    EXPECT_TRUE(view->layer()->needsDisplay());
}

TEST(CurvedTextView, RelayoutScalesTheFontAndTakesHalfTheWidthAsRadius) {
    auto view = elementsCurve(200, "CURVED");
    view->setFrame({0, 0, 400, 280});
    view->layoutIfNeeded();
    EXPECT_EQ(view->font()->pointSize(), 30); // nothing recorded
    view->setFrame({0, 0, 200, 140});
    view->layoutIfNeeded();

    view->frameBeforeAutoResize = view->frame();
    view->setFrame({10, 10, 400, 280});
    view->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(view->font()->pointSize(), 60);
    EXPECT_DOUBLE_EQ(view->radius(), 200);
    view->setNeedsLayout();
    view->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(view->font()->pointSize(), 60);
}

TEST(CurvedTextView, NothingToDrawWithoutAFontOrText) {
    auto view = elementsCurve(200, "");
    EXPECT_TRUE(view->placedClusters().empty());
    view->setText("TEXT");
    view->setFont(nullptr);
    EXPECT_TRUE(view->placedClusters().empty());
    auto image = viewpixels::render(*view, 1, view->bounds().size);
    EXPECT_TRUE(viewpixels::inkBox(*image).empty());
}

} // namespace
