// The text-style engine fits a line by measuring its ink dozens of times at different sizes and
// kerns. These benchmarks measure that step for a 20-character line: with its shaping cached (a
// lookup in the cache of shaped runs, the common case inside a fit), and with the cache emptied
// before every measurement (shaping and ink bounds every time). The uncached path is set against
// Pango laying out and measuring the same line at the same size and kern (Pango has no cache of
// shaped text across layouts) and against HarfBuzz shaping the line and adding up its glyph
// extents, with nothing else around it: the floor of any measurement by shaping. The cached path
// changes the size at every step, as a fit does, and is set against Pango doing the same. All on
// one thread.

#include "PairTable.h"

#include <benchmark/benchmark.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <string>

#include "platform/text/FontFace.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/ShapedText.h"
#include "platform/text/TextMeasure.h"

namespace {

const std::u16string kLine = u"The Northern People!"; // 20 characters
const char* const kLineUtf8 = "The Northern People!";
const char* const kFontName = "Quicksand-Bold"; // a Debian font fontconfig knows too
const char* const kPangoFont = "Quicksand Bold";

void BM_InkBounds_Cached(benchmark::State& state) {
    auto font = txt::FontRegistry::shared().fontWithName(kFontName, 40);
    if (!font) {
        state.SkipWithError("font missing");
        return;
    }
    double size = 40;
    for (auto _ : state) {
        // A fit changes the size (and with it the kern) at every step.
        auto sized = txt::Font(font->postScriptName(), font->face(), size);
        benchmark::DoNotOptimize(txt::inkBounds(sized, kLine, size * 0.02));
        size = size > 400 ? 40 : size * 1.01;
    }
}
BENCHMARK(BM_InkBounds_Cached);

void BM_ShapeAndInkBounds_Uncached(benchmark::State& state) {
    auto font = txt::FontRegistry::shared().fontWithName(kFontName, 40);
    if (!font) {
        state.SkipWithError("font missing");
        return;
    }
    for (auto _ : state) {
        txt::clearShapingCache();
        benchmark::DoNotOptimize(txt::inkBounds(*font, kLine, 0.8));
    }
}
BENCHMARK(BM_ShapeAndInkBounds_Uncached);

// Pango measuring the line at 40 points with a kern of 2 % of the size; with `changing`, the size
// grows by 1 % at every step as in BM_InkBounds_Cached.
void pangoLayoutAndInkExtents(benchmark::State& state, bool changing) {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* context = pango_font_map_create_context(map);
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* description = pango_font_description_from_string(kPangoFont);
    double size = 40;
    for (auto _ : state) {
        pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, description);
        PangoAttrList* attributes = pango_attr_list_new();
        pango_attr_list_insert(attributes, pango_attr_letter_spacing_new(int(size * 0.02 * PANGO_SCALE)));
        pango_layout_set_attributes(layout, attributes);
        pango_attr_list_unref(attributes);
        pango_layout_set_text(layout, kLineUtf8, -1);
        PangoRectangle ink;
        pango_layout_get_extents(layout, &ink, nullptr);
        benchmark::DoNotOptimize(ink);
        if (changing) size = size > 400 ? 40 : size * 1.01;
    }
    pango_font_description_free(description);
    g_object_unref(layout);
    g_object_unref(context);
}
void BM_Pango_LayoutAndInkExtents(benchmark::State& state) {
    pangoLayoutAndInkExtents(state, false);
}
BENCHMARK(BM_Pango_LayoutAndInkExtents);
void BM_Pango_LayoutAndInkExtents_SizeChanging(benchmark::State& state) {
    pangoLayoutAndInkExtents(state, true);
}
BENCHMARK(BM_Pango_LayoutAndInkExtents_SizeChanging);

// HarfBuzz alone: shape the line with the same font and add up the extents of its glyphs.
void BM_HarfBuzz_ShapeAndGlyphExtents(benchmark::State& state) {
    auto font = txt::FontRegistry::shared().fontWithName(kFontName, 40);
    if (!font) {
        state.SkipWithError("font missing");
        return;
    }
    hb_font_t* hbFont = font->face().file().hbFont();
    hb_buffer_t* buffer = hb_buffer_create();
    for (auto _ : state) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(kLine.data()), int(kLine.size()), 0,
                            int(kLine.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(hbFont, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        int pen = 0, x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
        for (unsigned i = 0; i < count; ++i) {
            hb_glyph_extents_t e;
            if (hb_font_get_glyph_extents(hbFont, info[i].codepoint, &e) && e.width != 0) {
                const int x = pen + pos[i].x_offset, y = pos[i].y_offset;
                x0 = std::min(x0, x + e.x_bearing);
                x1 = std::max(x1, x + e.x_bearing + e.width);
                y1 = std::max(y1, y + e.y_bearing);
                y0 = std::min(y0, y + e.y_bearing + e.height);
            }
            pen += pos[i].x_advance;
        }
        benchmark::DoNotOptimize(x0 + y0 + x1 + y1);
    }
    hb_buffer_destroy(buffer);
}
BENCHMARK(BM_HarfBuzz_ShapeAndGlyphExtents);

} // namespace

int main(int argc, char** argv) {
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    bench::PairTable table("bench_text");
    const double pango = reporter.ms("BM_Pango_LayoutAndInkExtents");
    const double uncached = reporter.ms("BM_ShapeAndInkBounds_Uncached");
    table.add("ink bounds, shaping cache emptied", uncached, 1, "Pango layout and ink extents", pango, 1);
    table.add("ink bounds, shaping cache emptied", uncached, 1, "HarfBuzz shaping + glyph extents",
              reporter.ms("BM_HarfBuzz_ShapeAndGlyphExtents"), 1, "floor: shaping and extents alone");
    table.add("ink bounds, cache hit (shaped run looked up), size changing",
              reporter.ms("BM_InkBounds_Cached"), 1, "Pango layout and ink extents, size changing",
              reporter.ms("BM_Pango_LayoutAndInkExtents_SizeChanging"), 1,
              "not like for like: ours looks the shaped line up, Pango lays it out anew");
    table.note(
        "one 20-character line, Quicksand Bold; the uncached pair at 40 points with a kern of 0.8 on "
        "both sides, the cached pair at a size growing by 1 % a step (40 to 400) on both sides; times per "
        "measurement");
    table.print();
    return 0;
}
