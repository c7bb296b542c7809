// The two hot paths of a canvas element under a finger, on a screen of scale 2:
//
//   - an eraser move on a 300 x 300-point element (a 1200 x 1200-pixel mask): the touch move that
//     adds a segment, the stroke step that redraws the mask and installs it, and the recomposite
//     of the element into a 600 x 600-pixel bitmap; goal at most 2 ms (median);
//   - a tilt drag frame of a text element scaled 2: the touch move whose pan tilts the content and
//     refits the border, and the recomposite (the content drawn flat and warped); goal at most 4 ms.
//
// Each is printed beside the same element drawn without the effect (no mask, no tilt), which is the
// floor the effect adds to.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "PairTable.h"

#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "platform/core/Memory.h"
#include "platform/core/SystemInfo.h"
#include "platform/gfx/Context.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/controls/Label.h"
#include "textstyles/SCBTextMeasuring.h"

namespace {

constexpr double kScale = 2;

struct Scene {
    ui::ViewPtr root;
    std::shared_ptr<SCBBaseElementView> element;
    std::shared_ptr<ui::TouchRouter> router;
    std::unique_ptr<gfx::Context> context;

    // An element of `side` points square in a layer of 400 x 400 points with a text in it.
    explicit Scene(double side, double elementScale) {
        core::SystemInfo::shared().setScreenScale(kScale);
        root = ui::View::create({0, 0, 400, 400});
        element = std::make_shared<SCBBaseElementView>(gfx::Rect{200 - side / 2, 200 - side / 2, side, side});
        auto label = std::make_shared<ui::Label>(gfx::Rect{0, 0, side, side});
        label->setText("Summer");
        label->setFont(fontForPostScriptName("LeagueGothic-Regular", side / 3));
        label->setTextColor(gfx::Color(0.9, 0.3, 0.2));
        label->setTextAlignment(txt::TextAlignment::Center);
        element->contentView()->insertSubview(label, 0);
        element->setShadowOpacity(0.5);
        element->setShadowBlurRadius(3);
        element->setShadowOffset({2, 2});
        element->setTransform(gfx::AffineTransform::scale(elementScale, elementScale));
        root->addSubview(element);
        router = ui::TouchRouter::create(root);
        context = std::move(gfx::Context::create({400, 400}, kScale).value());
    }
    void recomposite() {
        ui::Renderer::render(*root->layer(), *context, ui::LayerTree::Model);
        benchmark::ClobberMemory();
    }
};

// A finger circling the centre, so every move adds a fresh segment.
gfx::Point onCircle(int step, double radius) {
    const double a = step * 0.05;
    return {200 + radius * std::cos(a), 200 + radius * std::sin(a)};
}

void BM_Element_Recomposite(benchmark::State& state) {
    Scene scene(state.range(0), state.range(1) / 10.0);
    for (auto _ : state)
        scene.recomposite();
}
BENCHMARK(BM_Element_Recomposite)
    ->Args({300, 10})
    ->Args({150, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Element_EraserMove(benchmark::State& state) {
    Scene scene(300, 1);
    scene.element->setDisplayMode(SCBBaseElementView::DisplayMode::Erase);
    int step = 0;
    scene.router->touchDown(1, onCircle(step, 100));
    for (auto _ : state) {
        scene.router->touchMove(1, onCircle(++step, 100));
        scene.element->eraseMask();
        scene.recomposite();
    }
    scene.router->touchUp(1, onCircle(step, 100));
    scene.element->invalidate();
}
BENCHMARK(BM_Element_EraserMove)->Unit(benchmark::kMillisecond)->UseRealTime();

// The eraser move's floor: the same element in the same state (selected, finger down, shadow
// hidden, its mask in place) drawn again with no stroke added.
void BM_Element_EraserStill(benchmark::State& state) {
    Scene scene(300, 1);
    scene.element->setDisplayMode(SCBBaseElementView::DisplayMode::Erase);
    scene.router->touchDown(1, onCircle(0, 100));
    scene.router->touchMove(1, onCircle(1, 100));
    scene.element->eraseMask();
    for (auto _ : state)
        scene.recomposite();
    scene.router->touchUp(1, onCircle(1, 100));
    scene.element->invalidate();
}
BENCHMARK(BM_Element_EraserStill)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Element_TiltDragFrame(benchmark::State& state) {
    Scene scene(150, 2);
    scene.element->setThreeDimensionalPerspectiveValue(0.3);
    scene.element->setDisplayMode(SCBBaseElementView::DisplayMode::ThreeDimension);
    int step = 0;
    scene.router->touchDown(1, {200, 200});
    for (auto _ : state) {
        // Back and forth over 60 points: the tilt stays within a sixth of a turn.
        const double phase = (++step % 120) < 60 ? step % 60 : 60 - step % 60;
        scene.router->touchMove(1, {170 + phase, 200 + phase / 2});
        scene.recomposite();
    }
    scene.router->touchUp(1, {200, 200});
}
BENCHMARK(BM_Element_TiltDragFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tilt frame's floor: the same element tilted and held (selected, finger down) drawn again
// with the tilt unchanged.
void BM_Element_TiltStill(benchmark::State& state) {
    Scene scene(150, 2);
    scene.element->setThreeDimensionalPerspectiveValue(0.3);
    scene.element->setDisplayMode(SCBBaseElementView::DisplayMode::ThreeDimension);
    scene.router->touchDown(1, {200, 200});
    scene.router->touchMove(1, {200, 215});
    for (auto _ : state)
        scene.recomposite();
    scene.router->touchUp(1, {200, 200});
}
BENCHMARK(BM_Element_TiltStill)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // As the application does: frame-sized buffers are reused rather than mapped afresh.
    core::keepLargeBlocksForReuse();
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter, 5);
    bench::PairTable table("bench_elements");
    table.add("eraser move, 300 x 300 points", reporter.ms("BM_Element_EraserMove/real_time"), 1,
              "the same element, finger still", reporter.ms("BM_Element_EraserStill/real_time"), 1,
              "floor; goal at most 2 ms");
    table.add("tilt drag frame, text at scale 2", reporter.ms("BM_Element_TiltDragFrame/real_time"), 1,
              "the same element, tilt held", reporter.ms("BM_Element_TiltStill/real_time"), 1,
              "floor; goal at most 4 ms");
    table.note(
        "screen scale 2; the recomposite draws the whole 400 x 400-point layer (800 x 800 pixels); each "
        "figure " +
        reporter.medianOf());
    table.print();
    return 0;
}
