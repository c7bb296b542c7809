// A slab-text line is redrawn whenever its colour changes and for every export. These benchmarks
// draw one 11-character line at 60 points into a canvas of 375 x 375 points at scale 2: the text
// layer drawing the glyphs straight (the reference), the plain line view through the compositor,
// and the same line on a ribbon (the tinted picture with the half-size text knocked out in a
// transparency layer). Each figure is the median of the repetitions, printed beside the reference.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "PairTable.h"

#include "Views/ImageEditorView/Elements/SlabText/SCBSlabTextLineView.h"
#include "platform/gfx/Context.h"
#include "platform/text/Font.h"
#include "platform/text/TextDrawing.h"
#include "platform/text/TextMeasure.h"
#include "platform/ui/Renderer.h"
#include "textstyles/SCBSlabTextStyle.h"
#include "textstyles/SCBTextMeasuring.h"

namespace {

const char* const kText = "SUMMER TIME";
const std::u16string kText16 = u"SUMMER TIME";
constexpr double kSize = 60, kKerning = 1.2, kScale = 2;
const gfx::Size kCanvas{375, 375};
const gfx::Point kLineOrigin{24, 150};

txt::TextAttributes attributes() {
    txt::TextAttributes made;
    made.font = fontForPostScriptName("LeagueGothic-Regular", kSize);
    made.kern = kKerning;
    made.foregroundColor = gfx::Color(0.8, 0.1, 0.2, 1);
    return made;
}

// The canvas with user space moved to the line's origin.
std::unique_ptr<gfx::Context> canvas() {
    auto made = gfx::Context::create(kCanvas, kScale);
    if (!made.ok()) return nullptr;
    (*made)->translate(kLineOrigin.x, kLineOrigin.y);
    return std::move(*made);
}

void BM_TextLayer_DrawGlyphs(benchmark::State& state) {
    const auto attrs = attributes();
    const gfx::Rect ink = txt::inkBounds(*attrs.font, kText16, kKerning);
    auto context = canvas();
    const gfx::Point at{-ink.x(), ink.height() + ink.y()};
    for (auto _ : state) {
        txt::drawText(*context, *attrs.font, kText16, at, attrs.foregroundColor, kKerning);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TextLayer_DrawGlyphs);

void drawLine(benchmark::State& state, SCBSlabRibbonPtr ribbon) {
    auto view =
        std::make_shared<SCBSlabTextLineView>(gfx::Point{0, 0}, kText, attributes(), std::move(ribbon), true);
    auto context = canvas();
    for (auto _ : state) {
        ui::Renderer::render(*view->layer(), *context, ui::LayerTree::Model);
        benchmark::ClobberMemory();
    }
}

void BM_LineView_Plain(benchmark::State& state) {
    drawLine(state, nullptr);
}
BENCHMARK(BM_LineView_Plain);

void BM_LineView_Ribbon(benchmark::State& state) {
    drawLine(state, SCBSlabRibbon::ribbonWithImageName("ribbon5", 0.12));
}
BENCHMARK(BM_LineView_Ribbon);

} // namespace

int main(int argc, char** argv) {
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter, 5);
    bench::PairTable table("bench_imageeditorview");
    const double reference = reporter.ms("BM_TextLayer_DrawGlyphs");
    table.add("plain line view", reporter.ms("BM_LineView_Plain"), 1,
              "the text layer drawing the same glyphs", reference, 1, "floor; goal within 1.5x of it");
    table.add("ribbon line view", reporter.ms("BM_LineView_Ribbon"), 1,
              "the text layer drawing the same glyphs", reference, 1, "floor; goal within 3x of it");
    table.note("one 11-character line at 60 points into a 375 x 375-point canvas at scale 2; each figure " +
               reporter.medianOf());
    table.print();
    return 0;
}
