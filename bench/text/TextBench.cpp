// The text-style engine fits a line by measuring its ink dozens of times at different sizes and
// kerns. These benchmarks measure that step: the ink bounds of a 20-character line with its shaping
// cached (the common case inside a fit), the same with shaping every time, and Pango laying out and
// measuring the same line, which has no cache of shaped text across layouts.

#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <map>
#include <string>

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

void BM_Pango_LayoutAndInkExtents(benchmark::State& state) {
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
        size = size > 400 ? 40 : size * 1.01;
    }
    pango_font_description_free(description);
    g_object_unref(layout);
    g_object_unref(context);
}
BENCHMARK(BM_Pango_LayoutAndInkExtents);

// Prints what it is given and keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.iterations > 0) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.times;
    const std::string pango = "BM_Pango_LayoutAndInkExtents";
    if (t.count(pango)) {
        for (const char* ours : {"BM_InkBounds_Cached", "BM_ShapeAndInkBounds_Uncached"})
            if (t.count(ours) && t[ours] > 0)
                std::printf("%s: %.1fx faster than Pango (%.3g vs %.3g per measurement)\n", ours,
                            t[pango] / t[ours], t[ours], t[pango]);
    }
    benchmark::Shutdown();
    return 0;
}
