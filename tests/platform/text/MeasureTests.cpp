#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <thread>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/TextDrawing.h"
#include "platform/text/TextMeasure.h"

using namespace txt;

namespace {

FontPtr font(const char* name, double size) {
    auto f = FontRegistry::shared().fontWithName(name, size);
    EXPECT_TRUE(f) << name;
    return f;
}

// The box of the pixels a drawing touched (alpha > 0), in pixel edges; nullopt when none.
struct PixelBox {
    int left, top, right, bottom;
};

std::optional<PixelBox> inkedPixels(gfx::Context& context) {
    auto image = context.makeImage();
    EXPECT_TRUE(image);
    std::optional<PixelBox> box;
    for (int y = 0; y < (*image)->pixelHeight(); ++y)
        for (int x = 0; x < (*image)->pixelWidth(); ++x)
            if ((*image)->row(y)[x] >> 24) {
                if (!box) box = PixelBox{x, y, x + 1, y + 1};
                box->left = std::min(box->left, x);
                box->top = std::min(box->top, y);
                box->right = std::max(box->right, x + 1);
                box->bottom = std::max(box->bottom, y + 1);
            }
    return box;
}

} // namespace

TEST(Measure, InkBoundsMatchThePixelsCairoDraws) {
    struct Case {
        const char* font;
        double size;
        double kern;
        std::u16string text;
    } cases[] = {
        {"WorkSans-Regular", 24, 0, u"Typography"},
        {"Helvetica-Bold", 61.5, 3.25, u"AVATAR jumps"},
        {"GreatVibes-Regular", 48, 0, u"fly away"},
        {"LeagueGothic-Italic", 72, -2, u"QUIET NIGHT"},
        {"Kristi", 33.3, 10, u"  gently  "},
        {"Lobster1.4", 120, 0, u"Øy, ffi!"},
        {"PlayfairDisplay-Italic", 17, 0.5, u"Jäger j"},
        {"Amatic-Bold", 200, -8, u"WOW"},
        {"BioRhyme-ExtraBold", 40, 0, u"Ångström € 漢"},
        // Faces that set capitals, and that cut them out of tiles or tape.
        {"UniSansHeavyCAPS", 50, 0, u"summer, time"},
        {"DJBLetterGameTiles3", 64, 3, u"word game"},
        {"ImpactLabel", 40, 1, u"  label tape "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        auto f = font(c.font, c.size);
        ASSERT_TRUE(f);
        gfx::Rect ink = inkBounds(*f, c.text, c.kern);
        ASSERT_GT(ink.size.width, 0);
        // Draw with the baseline origin well inside the bitmap, at a fractional position.
        const double ox = 20.25, oy = std::ceil(f->metrics().ascender) + 20.5;
        const int width = int(std::ceil(ink.origin.x + ink.size.width + 2 * ox));
        const int height = int(std::ceil(oy - f->metrics().descender + 20));
        auto context = gfx::Context::create(gfx::Size(width, height));
        ASSERT_TRUE(context);
        drawText(**context, *f, c.text, gfx::Point{ox, oy}, gfx::Color{0, 0, 0, 1}, c.kern);
        auto pixels = inkedPixels(**context);
        ASSERT_TRUE(pixels);
        // Ink is y up from the baseline; pixels are y down.
        EXPECT_NEAR(pixels->left, ox + ink.origin.x, 1.0);
        EXPECT_NEAR(pixels->right, ox + ink.origin.x + ink.size.width, 1.0);
        EXPECT_NEAR(pixels->bottom, oy - ink.origin.y, 1.0);
        EXPECT_NEAR(pixels->top, oy - (ink.origin.y + ink.size.height), 1.0);
    }
}

TEST(Measure, CapitalsOnlyFacesSetLowerCaseAsCapitals) {
    struct Case {
        const char* font;
        std::u16string lower, upper;
    } cases[] = {
        {"UniSansHeavyCAPS", u"summer time", u"SUMMER TIME"},
        {"Everlong", u"crème brûlée – ok", u"CRÈME BRÛLÉE – OK"},
        // No capital of the same length in the face: ß and µ stay themselves, in the face's own glyphs.
        {"UniSansHeavyCAPS", u"straße µ", u"STRAßE µ"},
        {"DJBLetterGameTiles3", u"quiz", u"QUIZ"},
        {"ImpactLabel", u"label 2", u"LABEL 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        auto f = font(c.font, 40);
        ASSERT_TRUE(f);
        EXPECT_DOUBLE_EQ(measureLine(*f, c.lower).width, measureLine(*f, c.upper).width);
        gfx::Rect a = inkBounds(*f, c.lower), b = inkBounds(*f, c.upper);
        EXPECT_DOUBLE_EQ(a.size.width, b.size.width);
        EXPECT_DOUBLE_EQ(a.size.height, b.size.height);
        GlyphRun lower = layoutGlyphs(*f, c.lower), upper = layoutGlyphs(*f, c.upper);
        ASSERT_EQ(lower.glyphs.size(), upper.glyphs.size());
        for (size_t i = 0; i < lower.glyphs.size(); ++i) {
            EXPECT_EQ(lower.glyphs[i].glyph, upper.glyphs[i].glyph) << i;
            EXPECT_EQ(lower.glyphs[i].cluster, upper.glyphs[i].cluster) << i;
            EXPECT_EQ(lower.glyphs[i].face, &f->face()) << i;
        }
    }
    // An ordinary face keeps its lower case.
    auto plain = font("WorkSans-Black", 40);
    EXPECT_LT(measureLine(*plain, u"summer").width, measureLine(*plain, u"SUMMER").width);
}

TEST(Measure, TilesAreOneSizeAndShowTheLetterCutOut) {
    auto tiles = font("DJBLetterGameTiles3", 80);
    ASSERT_TRUE(tiles);
    // Narrow and wide letters take the same room, and a tile is a square about the capitals.
    const double i = measureLine(*tiles, u"I").width, w = measureLine(*tiles, u"W").width;
    EXPECT_DOUBLE_EQ(i, w);
    gfx::Rect ink = inkBounds(*tiles, u"M");
    EXPECT_NEAR(ink.size.width, ink.size.height, 1e-9);
    EXPECT_LT(ink.origin.y, 0);
    EXPECT_GT(ink.origin.y + ink.size.height, tiles->metrics().capHeight);
    EXPECT_GE(tiles->metrics().ascender, ink.origin.y + ink.size.height);
    EXPECT_LE(tiles->metrics().descender, ink.origin.y);

    // Drawn over red, the letter and its point value let the red through the tile.
    const int side = 200;
    auto context = gfx::Context::create(gfx::Size(side, side));
    ASSERT_TRUE(context);
    (*context)->setFillColor(gfx::Color{1, 0, 0, 1});
    (*context)->fillRect(gfx::Rect(0, 0, side, side));
    drawText(**context, *tiles, u"H", gfx::Point{40, 140}, gfx::Color{0, 0, 1, 1});
    auto image = (*context)->makeImage();
    ASSERT_TRUE(image);
    auto pixel = [&](double x, double y) { return (*image)->row(int(140 - y))[int(40 + x)]; };
    const gfx::Rect h = inkBounds(*tiles, u"H");
    const double cap = tiles->metrics().capHeight;
    // Blue just inside the tile's top edge, red in the middle of the H's crossbar.
    EXPECT_EQ(pixel(h.origin.x + h.size.width / 2, h.origin.y + h.size.height - 3) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(pixel(h.origin.x + h.size.width / 2, cap * 0.5) & 0xFFFFFF, 0xFF0000u);
}

TEST(Measure, InkAndWidthScaleLinearlyWithTheSize) {
    for (const char* name : {"Quicksand-Bold", "LeagueGothic-Italic", "ThirstyScriptMedium"}) {
        SCOPED_TRACE(name);
        auto small = font(name, 7), big = font(name, 1400);
        ASSERT_TRUE(small && big);
        const double fraction = 0.03; // the width search kerns by a fraction of the size
        gfx::Rect a = inkBounds(*small, u"Quarterly Fig", fraction * 7),
                  b = inkBounds(*big, u"Quarterly Fig", fraction * 1400);
        EXPECT_NEAR(b.size.width, a.size.width * 200, 1e-9 * b.size.width);
        EXPECT_NEAR(b.size.height, a.size.height * 200, 1e-9 * b.size.height);
        EXPECT_NEAR(b.origin.y, a.origin.y * 200, 1e-9 * b.size.height);
        EXPECT_NEAR(measureLine(*big, u"Quarterly Fig").width,
                    measureLine(*small, u"Quarterly Fig").width * 200, 1e-9 * b.size.width);
    }
}

TEST(Measure, SpacesHaveNoInkAndBlankTextIsZero) {
    auto f = font("WorkSans-Regular", 50);
    ASSERT_TRUE(f);
    for (std::u16string blank : {u"", u" ", u"   ", u"\u00A0\u2003"}) {
        gfx::Rect ink = inkBounds(*f, blank);
        EXPECT_EQ(ink.origin.x, 0);
        EXPECT_EQ(ink.origin.y, 0);
        EXPECT_EQ(ink.size.width, 0);
        EXPECT_EQ(ink.size.height, 0);
    }
    EXPECT_EQ(measureLine(*f, u"").width, 0);
    EXPECT_GT(measureLine(*f, u" ").width, 0);

    // Leading spaces move the ink; trailing ones only widen the line.
    gfx::Rect word = inkBounds(*f, u"ink"), padded = inkBounds(*f, u"  ink  ");
    EXPECT_NEAR(padded.origin.x - word.origin.x, measureLine(*f, u"  ").width, 1e-9);
    EXPECT_DOUBLE_EQ(padded.size.width, word.size.width);
    EXPECT_DOUBLE_EQ(padded.size.height, word.size.height);
    // Descenders reach below the baseline, y up.
    EXPECT_LT(inkBounds(*f, u"g").origin.y, 0);
    EXPECT_GT(inkBounds(*f, u"x").origin.y, -0.5);
}

TEST(Measure, KernIsAddedAfterEveryCharacterOnTopOfPairKerning) {
    auto f = font("WorkSans-Regular", 100);
    ASSERT_TRUE(f);
    const double plain = measureLine(*f, u"AVATAR").width;
    EXPECT_NEAR(measureLine(*f, u"AVATAR", 2.5).width, plain + 6 * 2.5, 1e-9);
    EXPECT_NEAR(measureLine(*f, u"AVATAR", -1).width, plain - 6, 1e-9);
    // The ink spans five gaps between six letters.
    EXPECT_NEAR(inkBounds(*f, u"AVATAR", 4).size.width, inkBounds(*f, u"AVATAR").size.width + 5 * 4, 1e-9);
    // A kern of 0 keeps the font's pair kerning: "AV" is tighter than "A" and "V" apart.
    EXPECT_LT(measureLine(*f, u"AV").width, measureLine(*f, u"A").width + measureLine(*f, u"V").width - 1);
}

TEST(Measure, GlyphsTheFontLacksComeFromAnotherFace) {
    auto kristi = font("Kristi", 40);
    ASSERT_TRUE(kristi);
    GlyphRun run = layoutGlyphs(*kristi, u"5€");
    ASSERT_EQ(run.glyphs.size(), 2u);
    EXPECT_EQ(run.glyphs[0].face, &kristi->face());
    EXPECT_NE(run.glyphs[1].face, &kristi->face());
    EXPECT_NE(run.glyphs[1].glyph, 0u);
    EXPECT_GT(run.glyphs[1].ink.size.width, 0);
    EXPECT_EQ(run.glyphs[1].cluster, 1u);
    // A Latin Extended letter comes from the font's own extension file.
    auto oswald = font("QuorvelAlternateGotNo3D", 40);
    ASSERT_TRUE(oswald);
    GlyphRun polish = layoutGlyphs(*oswald, u"Ł");
    ASSERT_EQ(polish.glyphs.size(), 1u);
    EXPECT_EQ(polish.glyphs[0].face, oswald->face().extension());
    // Surrogate pairs keep their UTF-16 indices.
    GlyphRun wide = layoutGlyphs(*kristi, u"a\U0001D400b");
    ASSERT_EQ(wide.glyphs.size(), 3u);
    EXPECT_EQ(wide.glyphs[2].cluster, 3u);
}

TEST(Measure, GlyphRunAdvancesAddUpToTheLineWidth) {
    auto f = font("Pincoyablack-Black", 36);
    ASSERT_TRUE(f);
    GlyphRun run = layoutGlyphs(*f, u"Hello there ", 1.5);
    double sum = 0;
    for (const Glyph& glyph : run.glyphs) {
        EXPECT_NEAR(glyph.x, sum, 1e-9);
        sum += glyph.advance;
    }
    EXPECT_NEAR(run.width, sum, 1e-9);
    EXPECT_NEAR(run.width, measureLine(*f, u"Hello there ", 1.5).width, 1e-9);
}

TEST(Measure, SingleGlyphsDrawAndOutlineWhereTheirInkSays) {
    auto f = font("ThirstyScriptMedium", 90);
    ASSERT_TRUE(f);
    GlyphRun run = layoutGlyphs(*f, u"Qg");
    ASSERT_EQ(run.glyphs.size(), 2u);
    for (const Glyph& glyph : run.glyphs) {
        const gfx::Point origin{40.5, 100.25};
        // The ink box in y-down user space around `origin`.
        const gfx::Rect ink(origin.x + glyph.xOffset + glyph.ink.origin.x,
                            origin.y - glyph.yOffset - glyph.ink.origin.y - glyph.ink.size.height,
                            glyph.ink.size.width, glyph.ink.size.height);
        // Cairo scales outlines in 1/64 pixel steps.
        gfx::Rect control = glyphPath(*f, glyph, origin).controlBounds();
        EXPECT_LE(control.minX(), ink.minX() + 0.05);
        EXPECT_GE(control.maxX(), ink.maxX() - 0.05);
        EXPECT_LE(control.minY(), ink.minY() + 0.05);
        EXPECT_GE(control.maxY(), ink.maxY() - 0.05);

        auto context = gfx::Context::create(gfx::Size(200, 160));
        ASSERT_TRUE(context);
        drawGlyph(**context, *f, glyph, origin, gfx::Color::black());
        auto pixels = inkedPixels(**context);
        ASSERT_TRUE(pixels);
        EXPECT_NEAR(pixels->left, ink.minX(), 1.0);
        EXPECT_NEAR(pixels->right, ink.maxX(), 1.0);
        EXPECT_NEAR(pixels->top, ink.minY(), 1.0);
        EXPECT_NEAR(pixels->bottom, ink.maxY(), 1.0);
    }
}

TEST(Measure, MeasuringAndDrawingWorkFromSeveralThreads) {
    // The upright and oblique League Gothic share one FreeType face, which Cairo uses while drawing.
    const char* names[] = {"LeagueGothic-Regular", "LeagueGothic-Italic", "WorkSans-Light", "Kristi"};
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            auto f = FontRegistry::shared().fontWithName(names[t], 30 + t);
            auto context = gfx::Context::create(gfx::Size(300, 60));
            if (!f || !context) {
                ++failures;
                return;
            }
            for (int i = 0; i < 40; ++i) {
                std::u16string text = u"Line " + std::u16string(1, char16_t(u'A' + i % 26)) + u" 5€ ŁÅ";
                gfx::Rect ink = inkBounds(*f, text, i * 0.1);
                drawText(**context, *f, text, gfx::Point{5, 45}, gfx::Color::black(), i * 0.1);
                if (!(ink.size.width > 0)) ++failures;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}

namespace {

// Alpha of every pixel of a context, row by row.
std::vector<int> alphas(gfx::Context& context) {
    auto image = context.makeImage();
    EXPECT_TRUE(image);
    std::vector<int> out;
    if (!image) return out;
    for (int y = 0; y < (*image)->pixelHeight(); ++y)
        for (int x = 0; x < (*image)->pixelWidth(); ++x)
            out.push_back(int((*image)->row(y)[x] >> 24));
    return out;
}

} // namespace

TEST(Drawing, FilledTextCoversWhatItsOutlinesCoverUnderAnyTransform) {
    // Text is filled from a coverage mask in device space; filling the same glyphs' outlines as a
    // path is the yardstick. Edges may differ by a little; a glyph misplaced, mirrored or scaled
    // wrongly differs by whole glyphs.
    struct Case {
        const char* font;
        std::u16string text;
        gfx::AffineTransform transform;
    } cases[] = {
        {"Kristi", u"joined script", gfx::AffineTransform::identity()},
        {"Kristi", u"joined script", gfx::AffineTransform::rotation(0.4)},
        {"LeagueGothic-Italic", u"SLANTED FACE", gfx::AffineTransform{1, 0, 0.35, 1, 0, 0}},
        {"ThirstyScriptMedium", u"Mirror", gfx::AffineTransform{-1, 0, 0, 1, 0, 0}},
        {"DJBLetterGameTiles3", u"tiles", gfx::AffineTransform::rotation(-0.2)},
        {"ImpactLabel", u"tape", gfx::AffineTransform{0.7, 0.2, -0.1, 1.3, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        auto f = font(c.font, 40);
        ASSERT_TRUE(f);
        const gfx::Point baseline{-0.37 * f->pointSize() * double(c.text.size()) / 2, 0.21};
        const gfx::FillRule rule = f->face().look() == FaceLook::Tiles || f->face().look() == FaceLook::Tape
                                       ? gfx::FillRule::EvenOdd
                                       : gfx::FillRule::Winding;
        std::vector<int> drawn, outlined;
        for (bool asText : {true, false}) {
            auto context = gfx::Context::create(gfx::Size(300, 200), 2);
            ASSERT_TRUE(context);
            gfx::Context& cg = **context;
            cg.translate(150.3, 100.6);
            cg.concat(c.transform);
            if (asText) {
                drawText(cg, *f, c.text, baseline, gfx::Color::black());
                drawn = alphas(cg);
            } else {
                cg.beginPath();
                for (const Glyph& glyph : layoutGlyphs(*f, c.text).glyphs)
                    cg.addPath(glyphPath(*f, glyph, {baseline.x + glyph.x, baseline.y}));
                cg.setFillColor(gfx::Color::black());
                cg.fillPath(rule);
                outlined = alphas(cg);
            }
        }
        ASSERT_EQ(drawn.size(), outlined.size());
        long drawnSum = 0, outlinedSum = 0, inked = 0, apart = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            drawnSum += drawn[i];
            outlinedSum += outlined[i];
            inked += outlined[i] > 0;
            apart += std::abs(drawn[i] - outlined[i]) > 64;
        }
        ASSERT_GT(inked, 1000);
        EXPECT_NEAR(double(drawnSum) / double(outlinedSum), 1.0, 0.01);
        EXPECT_LT(double(apart) / double(inked), 0.005);
    }
}

TEST(Drawing, TranslucentTextDoesNotDarkenWhereGlyphsOverlap) {
    auto f = font("Kristi", 80);
    ASSERT_TRUE(f);
    auto context = gfx::Context::create(gfx::Size(300, 150), 2);
    ASSERT_TRUE(context);
    // A strong negative kern pushes each letter well into the one before it.
    drawText(**context, *f, u"mmmm", {20, 100}, gfx::Color(0, 0, 0, 0.5), -20);
    const std::vector<int> a = alphas(**context);
    EXPECT_LE(*std::max_element(a.begin(), a.end()), 129);
    EXPECT_GE(*std::max_element(a.begin(), a.end()), 126);
}

TEST(Drawing, AGlyphOnAHalfStepOfTheCoverageGridDrawsTheSameWhateverItsLastBit) {
    // At this size one font unit is 1/64 pixel, so with the origin a 1/128 pixel past a whole pixel
    // every outline point lies exactly halfway between two of the rasteriser's steps. An origin
    // one bit short of that (the same place, added up in another order) must not move the glyphs.
    for (const char* name : {"LeagueGothic-Regular", "Kristi"}) {
        SCOPED_TRACE(name);
        auto probe = font(name, 10);
        ASSERT_TRUE(probe);
        auto f = probe->withSize(probe->face().file().unitsPerEm() / 128.0);
        std::vector<int> drawn[2];
        const double x = 10 + 1.0 / 256, y = 40 + 1.0 / 256;
        for (int i = 0; i < 2; ++i) {
            auto context = gfx::Context::create(gfx::Size(200, 60), 2);
            ASSERT_TRUE(context);
            const gfx::Point baseline =
                i == 0 ? gfx::Point{x, y} : gfx::Point{std::nextafter(x, 0.0), std::nextafter(y, 100.0)};
            drawText(**context, *f, u"HUMS", baseline, gfx::Color::black());
            drawn[i] = alphas(**context);
        }
        ASSERT_EQ(drawn[0].size(), drawn[1].size());
        ASSERT_GT(std::count_if(drawn[0].begin(), drawn[0].end(), [](int a) { return a > 0; }), 100);
        int moved = 0, largest = 0;
        for (size_t i = 0; i < drawn[0].size(); ++i) {
            moved += drawn[0][i] != drawn[1][i];
            largest = std::max(largest, std::abs(drawn[0][i] - drawn[1][i]));
        }
        EXPECT_EQ(moved, 0) << "pixels, up to " << largest << " levels apart";
    }
}
