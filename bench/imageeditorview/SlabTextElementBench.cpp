// A tap on a style in the editor draws a new instance of it, builds its element tree and shows the
// first frame. This benchmark times that road per style for a 12-word text and a 300-point element:
// making the instance (line breaking, per-line fonts and fitted sizes), building the element, and
// rendering the element once into a canvas of its size at scale 2. The reference is the same
// instance drawn as plain glyph runs by the text layer (one run per line, no views), the floor of
// any element that shows those lines. Each figure is the median of the repetitions; the table lists
// every style and flags those above the goals (8 ms each, 16 ms for the slowest).
//
// Every style taps for half a second before its repetitions, so the pictures a style shows are
// decoded before it is timed, as they are after their first use in the editor. The first use is
// timed apart, on the badge style (the largest pictures): each tap there starts with no picture
// decoded.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "PairTable.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBDecorationPictures.h"
#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextElementView.h"
#include "content/SCBFont.h"
#include "platform/gfx/Context.h"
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

// The floor: the instance's lines as plain glyph runs at their fitted sizes, stacked.
void BM_TextLayerLines(benchmark::State& state) {
    const auto& style = SCBTextStylesManager::sharedManager().allPresets().front();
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

} // namespace

int main(int argc, char** argv) {
    const auto& styles = SCBTextStylesManager::sharedManager().allPresets();
    for (const auto& style : styles) {
        benchmark::RegisterBenchmark(("BM_StyleTap/" + style->name).c_str(), BM_StyleTap, style)
            ->Unit(benchmark::kMillisecond);
        if (style->name == kFirstTapStyle)
            benchmark::RegisterBenchmark("BM_FirstStyleTap", BM_FirstStyleTap, style)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_TextLayerLines", BM_TextLayerLines)->Unit(benchmark::kMillisecond);
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter, 5);

    bench::PairTable table("bench_slabtextelement");
    const double reference = reporter.ms("BM_TextLayerLines");
    double worst = 0;
    std::string worstName;
    for (const auto& style : styles) {
        const double ms = reporter.ms("BM_StyleTap/" + style->name);
        if (ms > worst) worst = ms, worstName = style->name;
        table.add("tap on " + style->name, ms, 1, "the text layer drawing plain lines", reference, 1,
                  ms > 8 ? "ABOVE the 8 ms goal" : "goal: at most 8 ms");
    }
    table.add(std::string("first tap on ") + kFirstTapStyle + ", no picture decoded yet",
              reporter.ms("BM_FirstStyleTap"), 1, "the text layer drawing plain lines", reference, 1,
              "the pictures decoded in the tap");
    table.note("a 12-word text in a 300-point element, rendered once at scale 2; each figure " +
               reporter.medianOf() + ", each style after half a second of taps");
    table.note("slowest style: " + worstName + " at " + std::to_string(worst) + " ms (goal: at most 16 ms)");
    table.print();
    return 0;
}
