// Every ribbon of the style table on a line, plain lines, curved lines and the two kinds of block,
// laid out on one sheet over a patterned background. Each ribbon must show its picture with the
// letters cut out; with SCRIBLO_SCREENSHOTS set the sheet is written there as slabtext-sheet.png.

#include "ViewPixels.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBCurvedTextView.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextLineView.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextMultipleLineView.h"
#include "content/SCBFont.h"
#include "platform/core/Random.h"
#include "tests/support/ScreenSupport.h"
#include "textstyles/SCBSlabTextStyle.h"
#include "textstyles/SCBTextMeasuring.h"
#include "textstyles/SCBTextStylesManager.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr double kWidth = 620, kScale = 2;

// Stripes behind the views, so that the knocked-out letters show what lies behind them.
class StripedView : public ui::View {
public:
    using ui::View::View;
    void drawRect(gfx::Context& context, const gfx::Rect& rect) override {
        context.setFillColor(gfx::Color(0.95, 0.93, 0.88));
        context.fillRect(rect);
        context.setFillColor(gfx::Color(0.80, 0.86, 0.92));
        for (double x = -rect.height(); x < rect.width(); x += 24) {
            context.beginPath();
            context.moveTo({x, rect.height()});
            context.lineTo({x + 10, rect.height()});
            context.lineTo({x + 10 + rect.height(), 0});
            context.lineTo({x + rect.height(), 0});
            context.closePath();
            context.fillPath();
        }
    }
};

txt::TextAttributes attributes(const std::string& font, double size, const gfx::Color& color,
                               double kerningPercentage = 0) {
    txt::TextAttributes made;
    made.font = fontForPostScriptName(font, size);
    made.kern = size * kerningPercentage;
    made.foregroundColor = color;
    return made;
}

TEST(SlabTextSheet, EveryRibbonCutsItsLineOut) {
    // The blocks draw a font per phrase: seeded, the sheet comes out the same on every run.
    core::RandomSource::install(std::make_shared<core::SeededRandom>(1));
    auto& manager = SCBTextStylesManager::sharedManager();
    std::set<std::string> seen;
    std::vector<SCBSlabRibbonPtr> ribbons;
    for (const auto& style : manager.getTextStyles())
        for (const auto& ribbon : style->ribbons)
            if (seen.insert(ribbon->imageName).second) ribbons.push_back(ribbon);
    ASSERT_EQ(ribbons.size(), 7u);

    auto root = std::make_shared<StripedView>(gfx::Rect{0, 0, kWidth, 10});
    const gfx::Color colours[] = {{0.80, 0.10, 0.20}, {0.10, 0.30, 0.60}, {0.15, 0.15, 0.15},
                                  {0.90, 0.50, 0.10}, {0.20, 0.55, 0.30}, {0.45, 0.20, 0.55},
                                  {0.05, 0.45, 0.50}};
    const char* texts[] = {"SUMMER TIME", "Stay Wild",   "HELLO THERE", "Good Vibes",
                           "RIBBONS",     "Chalk it up", "ON THE ROAD"};
    const char* fonts[] = {
        "LeagueGothic-Regular", "ChunkFive-Roman", "UniSansHeavyCAPS", "Quicksand-Bold", "Bebas",
        "NexaRustSans-Black03", "Gagalin"};
    double y = 16;
    for (size_t i = 0; i < ribbons.size(); ++i) {
        const SCBSlabRibbonPtr& ribbon = ribbons[i];
        const double size = getBestFontSizeWithKerning(texts[i], 0.02, fonts[i], 280);
        auto line = std::make_shared<SCBSlabTextLineView>(
            gfx::Point{16, y}, texts[i], attributes(fonts[i], size, colours[i], 0.02), ribbon, true);
        line->setLetterKerningPercentage(0.02);
        root->addSubview(line);

        // The picture is drawn, in the line's colour, and the letters are cut out of its middle.
        auto alone = viewpixels::render(*line, kScale, line->bounds().size);
        const auto holes = viewpixels::boxOf(*alone, [](uint32_t p) { return (p >> 24) == 0; });
        // (The chalk ribbons are grainy: nowhere fully opaque.)
        const auto covered = viewpixels::boxOf(*alone, [](uint32_t p) { return (p >> 24) >= 128; });
        EXPECT_FALSE(covered.empty()) << ribbon->imageName;
        const int middle = alone->pixelHeight() / 2;
        int cut = 0;
        for (int x = alone->pixelWidth() / 4; x < alone->pixelWidth() * 3 / 4; ++x)
            cut += viewpixels::alpha(*alone, x, middle + int(ribbon->multiplier * alone->pixelHeight())) == 0;
        EXPECT_GT(cut, 0) << ribbon->imageName;
        EXPECT_FALSE(holes.empty()) << ribbon->imageName;

        // The same line a third smaller, beside it, to see the knock-out at another size.
        auto small = std::make_shared<SCBSlabTextLineView>(
            gfx::Point{line->frame().maxX() + 16, y}, texts[i],
            attributes(fonts[i], size * 0.66, colours[i], 0.02), ribbon, false);
        root->addSubview(small);
        y = std::max(line->frame().maxY(), small->frame().maxY()) + 14;
    }

    // Plain lines, aligned and not.
    for (bool aligns : {true, false}) {
        auto plain = std::make_shared<SCBSlabTextLineView>(
            gfx::Point{16, y}, aligns ? "Plain, ink to the edges" : "Plain, whole typographic line",
            attributes("PlayfairDisplay-Italic", 34, gfx::Color(0.1, 0.1, 0.1)), nullptr, aligns);
        plain->setBackgroundColor(gfx::Color(1, 1, 1, 0.6));
        root->addSubview(plain);
        y = plain->frame().maxY() + 12;
    }

    // Curved first lines as the element makes them: W wide, 0.7 W high, in the font at 30 points,
    // radius W / 2, 50 degrees; W is a usual box width.
    const double w = (kWidth - 40) / 2;
    const char* curved[][2] = {{"Adventure", "LeagueGothic-Regular"},
                               {"SUMMER", "UniSansHeavyCAPS"},
                               {"Coffee!", "Acknowledgement"},
                               {"Wanderlust", "PlayfairDisplay-Italic"}};
    for (int i = 0; i < 4; ++i) {
        const gfx::Rect frame{16 + (i % 2) * (w + 8), y + (i / 2) * (0.7 * w + 8), w, 0.7 * w};
        auto curve = std::make_shared<SCBCurvedTextView>(frame, fontForPostScriptName(curved[i][1], 30),
                                                         curved[i][0], float(w / 2), 50.0f, colours[i]);
        curve->setBackgroundColor(gfx::Color(1, 1, 1, 0.35));
        root->addSubview(curve);
    }
    y += 2 * (0.7 * w + 8) + 4;

    // A blocked and an ornamented line at the same fit width.
    std::vector<SCBConstFontPtr> blockFonts;
    for (const char* name : {"LeagueGothic-Regular", "ChunkFive-Roman", "AbrilFatface-Regular"}) {
        auto font = std::make_shared<SCBFont>();
        font->postScriptName = name;
        blockFonts.push_back(font);
    }
    auto blocked = std::make_shared<SCBSlabTextMultipleLineView>(
        gfx::Point{16, y}, 280, std::vector<std::string>{"we become", "what we", "think"}, true, blockFonts,
        colours[1]);
    auto ornamented = std::make_shared<SCBSlabTextMultipleLineView>(
        gfx::Point{16, y}, 280, std::vector<std::string>{"merry", "christmas"}, false, blockFonts,
        std::optional<std::string>("ChristmasIcon5"), colours[0]);
    for (auto& block : {blocked, ornamented}) {
        root->addSubview(block);
        gfx::Rect frame = block->frame();
        frame.origin = {block == blocked ? 16.0 : 16.0 + 280 + 24, y};
        block->setFrame(frame);
    }
    y = std::max(blocked->frame().maxY(), ornamented->frame().maxY()) + 16;

    root->setFrame({0, 0, kWidth, y});
    root->layoutIfNeeded();
    auto sheet = viewpixels::render(*root, kScale, root->bounds().size);
    core::RandomSource::install(nullptr);
    ASSERT_TRUE(sheet);
    testing_support::saveScreenshot(*sheet, "slabtext-sheet");
}

} // namespace
