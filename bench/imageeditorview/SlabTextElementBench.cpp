// A tap on a style in the editor draws a new instance of it, builds its element tree and shows the
// first frame. This benchmark times that road per style for a 12-word text and a 300-point element:
// making the instance (line breaking, per-line fonts and fitted sizes), building the element, and
// rendering the element once into a canvas of its size at scale 2. Each style's reference is its
// own instance made and drawn as plain glyph runs by the text layer (one run per line in the
// line's font at its fitted size, no views, no decoration), the floor of any element that shows
// those lines. Each figure is the median of the repetitions; the table lists
// every style and flags those above the goals (8 ms each, 16 ms for the slowest).
//
// Every style taps for half a second before its repetitions, so the pictures a style shows are
// decoded before it is timed, as they are after their first use in the editor. The first use is
// timed apart, on the badge style (the largest pictures): each tap there starts with no picture
// decoded.
//
// The tap as the editor makes it is timed too, split per step: the instance for 0.7 of a
// 375-point canvas, the element tree added to the canvas in place of the selected element, the
// style history's thumbnail (the instance drawn black at 0.3 of its size) and the canvas composed
// again at scale 2 (a 1600 x 1600 background, two more text elements and a text watermark). Goal:
// at most 16 ms for the whole tap.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "PairTable.h"

#include "Views/ImageEditorView/Elements/SCBTextElementView.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBDecorationPictures.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "Views/ImageEditorView/SCBImageEditorView.h"
#include "content/SCBFont.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/ImageOps.h"
#include "platform/text/Font.h"
#include "platform/text/TextDrawing.h"
#include "platform/text/TextMeasure.h"
#include "platform/text/TextUtilities.h"
#include "platform/ui/Renderer.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextMeasuring.h"
#include "textstyles/SCBTextStylesManager.h"

namespace {

const char* const kText = "Every morning we walk along the quiet river to watch the sun rise";
constexpr double kBox = 300, kScale = 2;
const std::vector<gfx::Color> kColors = {gfx::Color(0.95, 0.9, 0.8)};

const char* const kFirstTapStyle = "Badges";
constexpr double kWarmUpSeconds = 0.5;

void tap(const SCBSlabTextStylePtr& style) {
    auto slab = std::make_shared<SCBSlabText>(style, kText, kBox, kColors, false);
    auto element = std::make_shared<SCBSlabTextElementView>(gfx::Rect{0, 0, kBox, kBox}, slab);
    element->setColors(kColors);
    element->setBadgeColor(gfx::Color::black());
    element->showSubViewsWithAnimationDuration(0, [] {});
    element->layoutIfNeeded();
    auto context = gfx::Context::create(element->bounds().size, kScale);
    ui::Renderer::render(*element->layer(), **context, ui::LayerTree::Model);
    benchmark::DoNotOptimize((*context)->target());
}

// Taps for kWarmUpSeconds, once per style, before its first timed run.
void warmUp(const SCBSlabTextStylePtr& style) {
    static std::set<const SCBSlabTextStyle*> warmed;
    if (!warmed.insert(style.get()).second) return;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < kWarmUpSeconds)
        tap(style);
}

void BM_StyleTap(benchmark::State& state, SCBSlabTextStylePtr style) {
    warmUp(style);
    for (auto _ : state)
        tap(style);
}

void BM_FirstStyleTap(benchmark::State& state, SCBSlabTextStylePtr style) {
    for (auto _ : state) {
        state.PauseTiming();
        SCBDecorationPictures::shared().clear();
        state.ResumeTiming();
        tap(style);
    }
}

// The floor of a style: its instance made, and its lines drawn as plain glyph runs at their fitted
// sizes, stacked.
void BM_TextLayerLines(benchmark::State& state, SCBSlabTextStylePtr style) {
    for (auto _ : state) {
        auto slab = std::make_shared<SCBSlabText>(style, kText, kBox, kColors, false);
        auto context = gfx::Context::create({kBox, kBox}, kScale);
        double y = 0;
        for (const auto& line : slab->linesData()) {
            const auto font =
                fontForPostScriptName(line.font ? line.font->postScriptName.value_or("") : "", line.fontSize);
            const std::u16string text = txt::toUtf16(line.text);
            y += font->metrics().ascender;
            txt::drawText(**context, *font, text, {0, y}, kColors.front(), 0);
        }
        benchmark::DoNotOptimize((*context)->target());
    }
}

// The editor's canvas: 375 x 375 points on a 1600 x 1600 background, two text elements of other
// styles and a text watermark; the tapped element is the third, selected one.
struct EditorCanvas {
    SCBImageEditorViewPtr canvas;
    double box = 0.7 * 375;

    EditorCanvas() {
        auto background = *gfx::solidColorImage({1600, 1600}, gfx::Color(0.3, 0.45, 0.6));
        canvas = SCBImageEditorView::create(background, {}, true);
        canvas->setFrame({0, 0, 375, 375});
        canvas->layoutIfNeeded();
        const auto& styles = SCBTextStylesManager::sharedManager().getTextStyles();
        for (int i : {1, 2}) {
            auto slab = std::make_shared<SCBSlabText>(styles.at(i), "Two more words", box, kColors, false);
            auto element = std::make_shared<SCBSlabTextElementView>(gfx::Rect{0, 0, box, box}, slab);
            canvas->addElementView(element);
            element->showSubViewsWithAnimationDuration(0, [] {});
            element->setCenter({120.0 * i, 100.0 * i});
        }
        auto watermark = std::make_shared<SCBTextElementView>(
            gfx::Rect{0, 0, 140, 50},
            txt::AttributedString(u"@scriblo", {fontForPostScriptName("", 20), gfx::Color::white()}));
        canvas->addWatermarkElementView(watermark);
        watermark->setCenter({300, 340});
        auto slab = std::make_shared<SCBSlabText>(styles.front(), kText, box, kColors, false);
        auto element = std::make_shared<SCBSlabTextElementView>(gfx::Rect{0, 0, box, box}, slab);
        canvas->addElementView(element);
        element->showSubViewsWithAnimationDuration(0, [] {});
    }
};

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_EditorStyleTap(benchmark::State& state, SCBSlabTextStylePtr style) {
    warmUp(style);
    EditorCanvas editor;
    double instanceMs = 0, elementMs = 0, thumbnailMs = 0, composeMs = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        auto slab = std::make_shared<SCBSlabText>(style, kText, editor.box, kColors, false);
        instanceMs += msSince(start);

        start = Clock::now();
        editor.canvas->removeSelectedSlabTextElementView();
        auto element =
            std::make_shared<SCBSlabTextElementView>(gfx::Rect{0, 0, editor.box, editor.box}, slab);
        editor.canvas->addElementView(element);
        element->setColors(kColors);
        element->adjustScaleToFitScreen();
        element->setCenter({187.5, 187.5});
        element->showSubViewsWithAnimationDuration(0, [] {});
        elementMs += msSince(start);

        start = Clock::now();
        auto copy = std::make_shared<SCBSlabTextElementView>(gfx::Rect{0, 0, editor.box, editor.box}, slab);
        copy->setColors({gfx::Color::black()});
        copy->showSubViewsWithAnimationDuration(0, [] {});
        copy->layoutIfNeeded();
        auto thumbnail = ui::Renderer::snapshot(*copy->layer(), 0.3 * kScale, ui::LayerTree::Model);
        benchmark::DoNotOptimize(thumbnail);
        thumbnailMs += msSince(start);

        start = Clock::now();
        editor.canvas->layoutIfNeeded();
        auto context = gfx::Context::create(editor.canvas->bounds().size, kScale);
        ui::Renderer::render(*editor.canvas->layer(), **context, ui::LayerTree::Model);
        benchmark::DoNotOptimize((*context)->target());
        composeMs += msSince(start);
    }
    const auto perTap = benchmark::Counter::kAvgIterations;
    state.counters["instance_ms"] = benchmark::Counter(instanceMs, perTap);
    state.counters["element_ms"] = benchmark::Counter(elementMs, perTap);
    state.counters["thumbnail_ms"] = benchmark::Counter(thumbnailMs, perTap);
    state.counters["compose_ms"] = benchmark::Counter(composeMs, perTap);
}

} // namespace

int main(int argc, char** argv) {
    const auto& styles = SCBTextStylesManager::sharedManager().allPresets();
    for (const auto& style : styles) {
        benchmark::RegisterBenchmark(("BM_StyleTap/" + style->name).c_str(), BM_StyleTap, style)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_TextLayerLines/" + style->name).c_str(), BM_TextLayerLines, style)
            ->Unit(benchmark::kMillisecond);
        if (style->name == kFirstTapStyle)
            benchmark::RegisterBenchmark("BM_FirstStyleTap", BM_FirstStyleTap, style)
                ->Unit(benchmark::kMillisecond);
    }
    const auto editorStyle =
        SCBTextStylesManager::sharedManager().getTextStyleWithName(std::string(kFirstTapStyle));
    benchmark::RegisterBenchmark("BM_EditorStyleTap", BM_EditorStyleTap, editorStyle)
        ->Unit(benchmark::kMillisecond);
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter, 5);

    bench::PairTable table("bench_slabtextelement");
    const double reference = reporter.ms(std::string("BM_TextLayerLines/") + kFirstTapStyle);
    double worst = 0;
    std::string worstName;
    for (const auto& style : styles) {
        const double ms = reporter.ms("BM_StyleTap/" + style->name);
        if (ms > worst) worst = ms, worstName = style->name;
        table.add("tap on " + style->name, ms, 1, "its lines drawn plain",
                  reporter.ms("BM_TextLayerLines/" + style->name), 1,
                  ms > 8 ? "ABOVE the 8 ms goal" : "goal: at most 8 ms");
    }
    table.add(std::string("first tap on ") + kFirstTapStyle + ", no picture decoded yet",
              reporter.ms("BM_FirstStyleTap"), 1, "its lines drawn plain", reference, 1,
              "the pictures decoded in the tap");
    const double editorTap = reporter.ms("BM_EditorStyleTap");
    table.add(std::string("editor tap on ") + kFirstTapStyle + " to the canvas's first frame", editorTap, 1,
              "its lines drawn plain", reference, 1,
              editorTap > 16 ? "ABOVE the 16 ms goal" : "goal: at most 16 ms");
    for (const char* step : {"instance", "element", "thumbnail", "compose"})
        table.note(std::string("editor tap, ") + step + ": " +
                   std::to_string(reporter.counter("BM_EditorStyleTap", std::string(step) + "_ms")) + " ms");
    table.note("a 12-word text in a 300-point element, rendered once at scale 2; each figure " +
               reporter.medianOf() + ", each style after half a second of taps");
    table.note("slowest style: " + worstName + " at " + std::to_string(worst) + " ms (goal: at most 16 ms)");
    table.print();
    return 0;
}
