// Lines in scripts and emoji that the display fonts lack, through the text layer: each script run
// in one face, words keeping their spaces, right-to-left words in reading order, emoji sequences
// as single clusters, and the ink drawn where it is measured.

#include <gtest/gtest.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/text/FontFace.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/ShapedText.h"
#include "platform/text/TextDrawing.h"
#include "platform/text/TextMeasure.h"
#include "platform/text/TextUtilities.h"

using namespace txt;

namespace {

// Display fonts with Latin letters only: a plain one, the label-tape one and the letter-tile one.
constexpr const char* kDisplayFonts[] = {"AbrilFatface-Regular", "ImpactLabel", "DJBLetterGameTiles3"};

struct Line {
    const char* name;
    std::u16string text;
    // The words in the order they read on the page, left to right.
    std::vector<std::u16string> visualWords;
    // Whether the words are set in a face other than the display font's.
    bool fallsBack;
};

const Line kLines[] = {
    {"Greek", u"Καλημέρα κόσμε", {u"Καλημέρα", u"κόσμε"}, true},
    {"Cyrillic", u"Привет, дорогой мир", {u"Привет,", u"дорогой", u"мир"}, true},
    {"Arabic", u"مرحبا بالعالم", {u"بالعالم", u"مرحبا"}, true},
    {"Hebrew", u"שלום עולם", {u"עולם", u"שלום"}, true},
    {"Japanese", u"こんにちは世界", {u"こんにちは世界"}, true},
    {"LatinAndArabic", u"Say مرحبا بالعالم now", {u"Say", u"بالعالم", u"مرحبا", u"now"}, false},
    {"Emoji",
     u"😀 🇫🇷 👍🏽 👨‍👩‍👧",
     {u"😀", u"🇫🇷", u"👍🏽", u"👨‍👩‍👧"},
     true},
};

struct WordSpan {
    size_t start, end;
};

std::vector<WordSpan> wordsOf(std::u16string_view text) {
    std::vector<WordSpan> words;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == u' ') {
            if (i > start) words.push_back({start, i});
            start = i + 1;
        }
    return words;
}

// The ink of the glyphs whose characters lie in [start, end), in points from the line's origin.
struct Extent {
    double left = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
};

Extent inkOf(const GlyphRun& run, size_t start, size_t end) {
    Extent extent;
    for (const Glyph& glyph : run.glyphs)
        if (glyph.cluster >= start && glyph.cluster < end && glyph.ink.size.width > 0) {
            const double x = glyph.x + glyph.xOffset + glyph.ink.origin.x;
            extent.left = std::min(extent.left, x);
            extent.right = std::max(extent.right, x + glyph.ink.size.width);
        }
    return extent;
}

std::optional<gfx::Rect> inkedPixels(const gfx::Image& image) {
    int left = image.pixelWidth(), top = image.pixelHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.pixelHeight(); ++y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (image.row(y)[x] >> 24) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return std::nullopt;
    return gfx::Rect{{double(left), double(top)}, {double(right - left + 1), double(bottom - top + 1)}};
}

} // namespace

TEST(Shaping, LinesInOtherScriptsThroughDisplayFonts) {
    constexpr double kSize = 40;
    for (const char* fontName : kDisplayFonts) {
        const FontPtr font = FontRegistry::shared().fontWithName(fontName, kSize);
        ASSERT_TRUE(font) << fontName;
        const FontFace& primary = font->face();
        for (const Line& line : kLines) {
            SCOPED_TRACE(std::string(fontName) + " / " + line.name);
            clearShapingCache();
            const auto shaped = shapeText(primary, line.text);
            const GlyphRun run = layoutGlyphs(*font, line.text);
            const auto words = wordsOf(line.text);

            // One face for the words of a script run and the spaces between them.
            std::set<const FontFace*> otherFaces;
            for (const ShapedGlyph& glyph : shaped->glyphs) {
                const char16_t c = line.text[glyph.cluster];
                const bool latin = c < 0x250;
                if (!latin || c == u' ') {
                    if (glyph.face != &primary && glyph.face != primary.extension())
                        otherFaces.insert(glyph.face);
                }
            }
            const char32_t first = [&] {
                char32_t found = 0;
                forEachCodePoint(line.text, [&](char32_t c, size_t, size_t) {
                    if (!found && c >= 0x250) found = c;
                });
                return found;
            }();
            if (FontRegistry::shared().fallbackFace(first, first >= 0x1F000)) {
                EXPECT_EQ(otherFaces.size(), 1u);
            }
            if (line.fallsBack && !otherFaces.empty()) {
                // The spaces between the words come from the words' face.
                for (const ShapedGlyph& glyph : shaped->glyphs) {
                    if (line.text[glyph.cluster] == u' ') {
                        EXPECT_EQ(glyph.face, *otherFaces.begin());
                    }
                }
            }

            // Words read in order, with a visible gap between neighbours.
            std::vector<std::pair<double, std::u16string>> placed;
            for (const WordSpan& word : words)
                placed.emplace_back(inkOf(run, word.start, word.end).left,
                                    line.text.substr(word.start, word.end - word.start));
            std::sort(placed.begin(), placed.end());
            std::vector<std::u16string> order;
            for (const auto& entry : placed)
                order.push_back(entry.second);
            EXPECT_EQ(order, line.visualWords);
            std::vector<Extent> extents;
            for (const auto& word : line.visualWords) {
                const size_t at = line.text.find(word);
                extents.push_back(inkOf(run, at, at + word.size()));
            }
            for (size_t i = 0; i + 1 < extents.size(); ++i) {
                const FontFace* spaceFace = nullptr;
                for (const Glyph& glyph : run.glyphs)
                    if (line.text[glyph.cluster] == u' ') spaceFace = glyph.face;
                ASSERT_TRUE(spaceFace);
                const uint32_t space = spaceFace->file().glyphForCharacter(U' ');
                const double spaceWidth =
                    space ? hb_font_get_glyph_h_advance(spaceFace->file().hbFont(), space) /
                                spaceFace->file().unitsPerEm() * kSize
                          : 0;
                EXPECT_GE(extents[i + 1].left - extents[i].right, 0.25 * spaceWidth)
                    << "between word " << i << " and the next";
            }

            // Ink = measure: the drawn pixels lie where inkBounds says.
            const gfx::Rect ink = inkBounds(*font, line.text);
            ASSERT_GT(ink.size.width, 0);
            const gfx::Point baseline{20 - ink.origin.x, 20 + ink.origin.y + ink.size.height};
            auto context = gfx::Context::create({ink.size.width + 40, ink.size.height + 40}, 1);
            ASSERT_TRUE(context.ok());
            drawText(**context, *font, line.text, baseline, gfx::Color::black());
            auto image = (*context)->makeImage();
            ASSERT_TRUE(image);
            const auto drawn = inkedPixels(**image);
            ASSERT_TRUE(drawn);
            if (std::string_view(line.name) == "Emoji" && primary.look() == FaceLook::Plain) {
                // A colour picture is measured by its bitmap, whose clear margin draws nothing:
                // the drawn pixels lie inside the measure.
                EXPECT_GE(drawn->origin.x, 20 - 1.5);
                EXPECT_GE(drawn->origin.y, 20 - 1.5);
                EXPECT_LE(drawn->origin.x + drawn->size.width, 20 + ink.size.width + 1.5);
                EXPECT_LE(drawn->origin.y + drawn->size.height, 20 + ink.size.height + 1.5);
                EXPECT_GT(drawn->size.width, 0.9 * ink.size.width);
            } else {
                EXPECT_NEAR(drawn->origin.x, 20, 1.5);
                EXPECT_NEAR(drawn->origin.y, 20, 1.5);
                EXPECT_NEAR(drawn->size.width, ink.size.width, 2.5);
                EXPECT_NEAR(drawn->size.height, ink.size.height, 2.5);
            }
        }
    }
}

TEST(Shaping, EmojiSequencesAreOneClusterInTheColourFace) {
    const FontPtr font = FontRegistry::shared().fontWithName("AbrilFatface-Regular", 40);
    ASSERT_TRUE(font);
    struct Case {
        const char* name;
        std::u16string text;
    } cases[] = {
        {"flag", u"🇫🇷"},
        {"skin tone", u"👍🏽"},
        {"family", u"👨‍👩‍👧"},
        {"picture selector", u"❤️"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shaped = shapeText(font->face(), c.text);
        ASSERT_FALSE(shaped->glyphs.empty());
        EXPECT_EQ(shaped->clusterCount, 1);
        for (const ShapedGlyph& glyph : shaped->glyphs) {
            EXPECT_TRUE(glyph.face->file().hasColorGlyphs());
            EXPECT_NE(glyph.glyph, 0u);
        }
    }
}
