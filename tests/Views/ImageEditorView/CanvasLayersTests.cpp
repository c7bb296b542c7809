// The canvas's small layers: the guide grid, the mask layer and the eraser's loupe.

#include "Fixtures.h"
#include "ViewPixels.h"

#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "Views/ImageEditorView/SCBGridView.h"
#include "Views/ImageEditorView/SCBImageEditorView.h"
#include "Views/ImageEditorView/SCBMagnifyingGlassView.h"
#include "Views/ImageEditorView/SCBMasksView.h"
#include "platform/core/Resources.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/ImageEncoder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <string>
#include <vector>

using namespace canvas_test;

namespace {

// --- Grid -------------------------------------------------------------------------------------------

struct GridLines {
    std::vector<double> xs, ys;
};

GridLines gridFor(gfx::Size size) {
    auto grid = std::make_shared<SCBGridView>(gfx::Rect{0, 0, size.width, size.height});
    grid->layoutIfNeeded();
    GridLines lines;
    for (const auto& line : grid->subviews()) {
        const gfx::Rect f = line->frame();
        EXPECT_EQ(line->backgroundColor(), gfx::Color::white());
        if (f.size.width == 1 && f.size.height == size.height)
            lines.xs.push_back(f.origin.x);
        else if (f.size.height == 1 && f.size.width == size.width)
            lines.ys.push_back(f.origin.y);
        else
            ADD_FAILURE() << "a line of " << f.size.width << " x " << f.size.height;
    }
    return lines;
}

TEST(Grid, ColumnsAQuarterOfTheShorterSideAndRowsNearSquare) {
    struct Case {
        gfx::Size size;
        std::vector<double> xs, ys;
    };
    const Case cases[] = {
        {{375, 500}, {93.75, 187.5, 281.25}, {100, 200, 300, 400}},
        {{500, 375}, {100, 200, 300, 400}, {93.75, 187.5, 281.25}},
        {{414, 414}, {103.5, 207, 310.5}, {103.5, 207, 310.5}},
        // Not yet placed, or a line: nothing, and no division by a zero cell.
        {{0, 0}, {}, {}},
        {{0, 500}, {}, {}},
        {{375, 0}, {}, {}},
    };
    for (const Case& c : cases) {
        const GridLines lines = gridFor(c.size);
        EXPECT_EQ(lines.xs, c.xs) << c.size.width << " x " << c.size.height;
        EXPECT_EQ(lines.ys, c.ys) << c.size.width << " x " << c.size.height;
    }
}

TEST(Grid, RebuiltForANewSizeAndShadowed) {
    auto grid = std::make_shared<SCBGridView>(gfx::Rect{0, 0, 375, 500});
    grid->layoutIfNeeded();
    grid->layoutIfNeeded();
    EXPECT_EQ(grid->subviews().size(), 7u);
    grid->setFrame({0, 0, 414, 414});
    grid->layoutIfNeeded();
    EXPECT_EQ(grid->subviews().size(), 6u);
    EXPECT_FALSE(grid->clipsToBounds());
    EXPECT_DOUBLE_EQ(grid->layer()->shadowOpacity(), 0.3);
    EXPECT_EQ(grid->layer()->shadowOffset(), (gfx::Size{0, 0}));
    EXPECT_DOUBLE_EQ(grid->layer()->shadowRadius(), 1.0);
}

// --- Masks ------------------------------------------------------------------------------------------

class Masks : public ::testing::Test {
protected:
    void SetUp() override {
        const auto png = gfx::encodePNG(*solid(4, 4, {0, 1, 0})).value();
        std::ofstream(resources.path() / "Frost.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        core::Resources::reload();
    }
    ~Masks() override {
        core::SystemInfo::shared().resetOverrides();
        core::Resources::reload();
    }
    testing_support::TempDir home, resources;
    testing_support::ScopedEnv envHome{"SCRIBLO_HOME", home.path().string()};
    testing_support::ScopedEnv envResources{"SCRIBLO_RESOURCES", resources.path().string()};
};

TEST_F(Masks, OneTaggedImageViewPerMaskInOrder) {
    SCBMasksView masks({0, 0, 40, 30}, {{"Frost", 0.5}, {"Missing", 1}});
    ASSERT_EQ(masks.subviews().size(), 2u);
    auto imageAt = [&](size_t i) { return static_cast<ui::ImageView*>(masks.subviews()[i].get()); };
    EXPECT_EQ(imageAt(0)->tag(), 0);
    EXPECT_EQ(imageAt(1)->tag(), 1);
    EXPECT_EQ(imageAt(0)->frame(), (gfx::Rect{0, 0, 40, 30}));
    EXPECT_EQ(imageAt(0)->contentMode(), ui::ContentMode::ScaleToFill);
    EXPECT_DOUBLE_EQ(imageAt(0)->alpha(), 0.5);
    EXPECT_TRUE(imageAt(0)->image());
    EXPECT_FALSE(imageAt(1)->image()); // no such resource: shows nothing

    masks.updateMask({"Missing", 0.25}, 0);
    EXPECT_FALSE(imageAt(0)->image());
    EXPECT_DOUBLE_EQ(imageAt(0)->alpha(), 0.25);
    EXPECT_EQ(masks.masks()[0].imageName, "Frost"); // only the view changes

    masks.addMask({"Frost", 1});
    masks.removeMaskAtIndex(0);
    masks.removeMaskAtIndex(7); // outside the list: nothing
    ASSERT_EQ(masks.masks().size(), 2u);
    EXPECT_EQ(masks.masks()[0].imageName, "Missing");
    EXPECT_EQ(imageAt(1)->tag(), 1);
    EXPECT_TRUE(imageAt(1)->image());
}

TEST_F(Masks, NamesThatCouldLeaveTheResourcesFindNothing) {
    for (const char* name : {"../Frost", "sub/Frost", "/etc/passwd", ".Frost", "a\\b", ""})
        EXPECT_FALSE(SCBMasksView::maskImageNamed(name)) << name;
    EXPECT_TRUE(SCBMasksView::maskImageNamed("Frost"));
    EXPECT_TRUE(SCBMasksView::maskImageNamed("Frost.png"));
}

TEST_F(Masks, RenderSizeByBranch) {
    core::UserDefaults::standard().setInteger(3, "user_selected_quality");
    core::SystemInfo::shared().setScreenScale(2);
    SCBMasksView masks({0, 0, 40, 30}, {{"Frost", 1}});
    struct Case {
        const char* version;
        gfx::Size size;
        int width, height;
    };
    // From 13 the layer's bounds at the quality's pixels per point, or at the export's own when
    // it holds fewer; before, the export's size over the screen's scale.
    for (const Case c : {Case{"13.0", {150, 120}, 120, 90}, Case{"13.0", {80, 60}, 80, 60},
                         Case{"12.4", {100.5, 80}, 50, 40}}) {
        core::SystemInfo::shared().setSystemVersion(c.version);
        const gfx::ImagePtr image = masks.renderViewWithSize(c.size);
        ASSERT_TRUE(image) << c.version;
        EXPECT_EQ(image->pixelWidth(), c.width) << c.version;
        EXPECT_EQ(image->pixelHeight(), c.height) << c.version;
        const RGBA middle = at(*image, c.width / 2, c.height / 2);
        EXPECT_EQ(middle.g, 255);
        EXPECT_EQ(middle.a, 255);
    }
}

TEST_F(Masks, ASizeNoPictureCanHaveIsRefusedAsItWasAsked) {
    // A project's picture size of 1e308 x 1e308 makes its thumbnail infinitely wide and 300 high;
    // the empty mask layer is drawn at that size. It was made a whole number of pixels first, out
    // of the range of one, and logged as "-2147483648 x 300".
    SCBMasksView masks({0, 0, 40, 30}, {});
    struct Case {
        gfx::Size size;
        const char* logged;
    };
    const double inf = std::numeric_limits<double>::infinity(),
                 nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case c : {Case{{inf, 300}, "inf x 300"}, Case{{1e12, 300}, "1e+12 x 300"},
                         Case{{300, nan}, "300 x nan"}, Case{{-4e9, 300}, "-4e+09 x 300"}}) {
        SCOPED_TRACE(c.logged);
        testing::internal::CaptureStderr();
        const gfx::ImagePtr image = masks.renderViewWithSize(c.size);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(image);
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_EQ(log.find("2147483648"), std::string::npos) << log;
    }
}

// --- Loupe ------------------------------------------------------------------------------------------

class Loupe : public ::testing::Test {
protected:
    void place(gfx::ImagePtr photo, gfx::Size size) {
        root = ui::View::create({0, 0, size.width, size.height});
        canvas = SCBImageEditorView::create(std::move(photo), {}, true);
        canvas->setFrame({0, 0, size.width, size.height});
        root->addSubview(canvas);
        root->layoutIfNeeded();
    }
    ~Loupe() override { core::RunLoop::main().cancelAllTimers(); }
    SCBMagnifyingGlassView& loupe() { return *canvas->magnifyingGlass(); }

    testing_support::TempDir home;
    testing_support::ScopedEnv env{"SCRIBLO_HOME", home.path().string()};
    ui::ViewPtr root;
    SCBImageEditorViewPtr canvas;
};

TEST_F(Loupe, PlacedUpAndLeftOfTheFingerInsideTheCanvas) {
    place(solid(1600, 1600, {0.3, 0.5, 0.7}), {375, 500});
    struct Case {
        gfx::Point finger, centre;
    };
    const Case cases[] = {
        {{300, 400}, {225, 325}},
        // Clamped into the canvas, then moved right of a finger near the top-left corner.
        {{100, 100}, {200, 75}},
        {{40, 300}, {75, 225}},
        {{374, 20}, {299, 75}},
    };
    for (const Case& c : cases) {
        canvas->createMagnifyingGlassAtPoint(c.finger);
        EXPECT_EQ(loupe().center(), c.centre) << c.finger.x << ", " << c.finger.y;
        EXPECT_EQ(loupe().superview(), root.get());
    }
    EXPECT_EQ(loupe().frame().size, (gfx::Size{150, 150}));
    EXPECT_EQ(loupe().layer()->zPosition(), 10000);
    EXPECT_TRUE(loupe().clipsToBounds());
    EXPECT_EQ(loupe().layer()->cornerRadius(), 75);

    // Taken off the screen when the touch ends, kept for the next one.
    auto* kept = &loupe();
    auto element = std::make_shared<SCBBaseElementView>(gfx::Rect{10, 10, 50, 20});
    canvas->elementsViewElementViewTouchesEnded(*canvas->elementsView(), *element);
    EXPECT_EQ(loupe().superview(), nullptr);
    canvas->moveMagnifyingGlassAtPoint(gfx::Point{300, 400});
    EXPECT_EQ(&loupe(), kept);
}

TEST_F(Loupe, LargeMovesAfterTheFirstAreAnimated) {
    place(solid(1600, 1600, {0.3, 0.5, 0.7}), {375, 500});
    canvas->createMagnifyingGlassAtPoint(gfx::Point{300, 400});
    struct Step {
        gfx::Point finger, centre;
        bool animated;
    };
    const Step steps[] = {
        {{200, 400}, {125, 325}, false}, // the first move follows at once, however far
        {{220, 400}, {145, 325}, false}, // 20 points
        {{320, 400}, {245, 325}, true},  // 100 points
    };
    for (const Step& s : steps) {
        loupe().layer()->removeAllAnimations();
        canvas->moveMagnifyingGlassAtPoint(s.finger);
        EXPECT_EQ(loupe().center(), s.centre) << s.finger.x;
        EXPECT_EQ(loupe().layer()->hasAnimations(), s.animated) << s.finger.x;
    }
}

// The finger's point at the loupe's centre, twice the size the canvas shows it: stripes 10 points
// wide on the canvas are 20 pixels wide in the loupe, and the element layer draws over the photo.
TEST_F(Loupe, ShowsTheFingersAreaTwiceAsLarge) {
    const gfx::Color red(1, 0, 0), blue(0, 0, 1), green(0, 1, 0);
    // A 200 x 160 photo in a 100 x 80 canvas: one canvas point is two photo pixels.
    place(imageOf(200, 160, [&](int x, int) { return (x / 20) % 2 ? blue : red; }), {100, 80});
    auto element = std::make_shared<SCBBaseElementView>(gfx::Rect{62, 30, 10, 20});
    element->setBackgroundColor(green);
    canvas->addElementView(element);
    canvas->createMagnifyingGlassAtPoint(gfx::Point{50, 40});
    const gfx::ImagePtr shot = viewpixels::render(loupe(), 1, {150, 150});
    ASSERT_TRUE(shot);
    struct Sample {
        int x; // loupe pixel on the middle row
        gfx::Color colour;
    };
    // Canvas x = 50 + (x - 75) / 2: 45 red (40..50), 55 blue (50..60), 65 green (the element).
    for (const Sample s : {Sample{65, red}, Sample{72, red}, Sample{78, blue}, Sample{85, blue},
                           Sample{92, blue}, Sample{105, green}}) {
        const RGBA c = at(*shot, s.x, 75);
        EXPECT_NEAR(c.r, s.colour.red * 255, 2) << s.x;
        EXPECT_NEAR(c.g, s.colour.green * 255, 2) << s.x;
        EXPECT_NEAR(c.b, s.colour.blue * 255, 2) << s.x;
    }
    // Round: the corners are cut away.
    EXPECT_EQ(at(*shot, 2, 2).a, 0);
}

} // namespace
