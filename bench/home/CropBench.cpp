// The crop screen on a phone (375 x 812 points at scale 2) with a 1600 x 1200 photo framed 4:5, the
// frame 300 x 375 points. One frame changes the photo's place or zoom and brings the window's
// picture up to date (the offscreen host draws what changed, as the desktop window does):
// - BM_PanFrame moves the content by a point, back and forth;
// - BM_ZoomFrame pinches by 0.5 % a frame between fill and 1.5 x fill, so the photo is shown at a
//   new size every frame;
// References for the zoom frame: the photo drawn straight from its pixels at the shown size
// (a filtered shrink, what a frame cost when every new size was resampled) and drawn with bilinear
// filtering from a half-size level made once. The median frame is reported (milliseconds).
// BM_Next times NEXT: the framed part cut from the full photo and fitted into 1280 x 1600.

#include "foundation/SCBButton.h"
#include "foundation/UIImageExtension.h"
#include "home/SCBCanvasOptionButton.h"
#include "home/SCBCropViewController.h"
#include "platform/core/Clock.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageOps.h"
#include "platform/host/OffscreenHost.h"
#include "platform/ui/screens/Window.h"
#include "platform/ui/scroll/ScrollView.h"

#include "PairTable.h"
#include "Percentile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr double kScale = 2;

gfx::ImagePtr makePhoto() {
    auto photo = gfx::Image::create(1600, 1200).value();
    auto context = gfx::Context::forImage(photo);
    auto sky = gfx::Gradient::evenlySpaced({gfx::Color(0.1, 0.3, 0.7), gfx::Color(0.9, 0.6, 0.3)});
    context->drawLinearGradient(sky, {0, 0}, {0, 1200});
    context->setFillColor(gfx::Color(0.2, 0.15, 0.1));
    context->fillEllipse({200, 700, 1400, 900});
    return photo;
}

using bench::median;

// The crop screen in an offscreen phone, framed 4:5 at fill, its first frames drawn.
struct CropScreen {
    core::ManualClockScope clock;
    host::OffscreenHost host{host::ScreenProfile::phone()};
    std::shared_ptr<SCBCropViewController> crop = SCBCropViewController::create(makePhoto(), {1600, 1600});

    CropScreen() {
        host.setRootViewController(crop);
        host.runFor(0.1);
        host.window()->layoutIfNeeded();
        host.runFor(0.5);
        for (const auto& button : crop->ratioButtons)
            if (button->tag() == 2) crop->ratioButtonTapped(*button); // Portrait 4:5
        host.runFor(0.5);
        host.drawIfNeeded();
    }
    ~CropScreen() { host.window()->setRootViewController(nullptr); }
    ui::ScrollView& scroll() { return *crop->imageScrollView; }
};

template <typename Step> void measureFrames(benchmark::State& state, CropScreen& screen, Step&& step) {
    std::vector<double> times;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        step();
        screen.host.drawIfNeeded();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    state.counters["median_ms"] = median(times);
}

void BM_PanFrame(benchmark::State& state) {
    CropScreen screen;
    screen.scroll().setZoomScale(0.4); // room to pan both ways
    screen.host.drawIfNeeded();
    double direction = 1;
    measureFrames(state, screen, [&] {
        gfx::Point offset = screen.scroll().contentOffset();
        if (offset.x > 150 || offset.x < 50) direction = -direction;
        screen.scroll().setContentOffset({offset.x + direction, offset.y});
    });
}

void BM_ZoomFrame(benchmark::State& state) {
    CropScreen screen;
    const double fill = screen.crop->fillZoomScale;
    double factor = 1.005;
    measureFrames(state, screen, [&] {
        double zoom = screen.scroll().zoomScale() * factor;
        if (zoom > 1.5 * fill || zoom < fill) {
            factor = 1 / factor;
            zoom = screen.scroll().zoomScale() * factor;
        }
        screen.scroll().setZoomScale(zoom);
        screen.crop->scrollViewDidZoom(screen.scroll());
    });
}

// The photo at 0.3125 x 2: 1000 x 750 pixels, each iteration at a size 0.5 % away.
void drawPhoto(benchmark::State& state, bool fromLevel) {
    auto photo = makePhoto();
    auto level = gfx::scaleImage(*photo, 800, 600).value();
    auto context = gfx::Context::create({375, 812}, kScale).value();
    double shown = 500;
    for (auto _ : state) {
        shown = shown > 740 ? 500 : shown * 1.005;
        context->save();
        if (fromLevel) context->setInterpolationQuality(gfx::InterpolationQuality::Low);
        context->drawImage(fromLevel ? *level : *photo, {0, 0, shown, shown * 0.75});
        context->restore();
        benchmark::DoNotOptimize(context->target()->data());
    }
}

void BM_ZoomPhotoStraight(benchmark::State& state) {
    drawPhoto(state, false);
}
void BM_ZoomPhotoFromHalfLevel(benchmark::State& state) {
    drawPhoto(state, true);
}

void BM_Next(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = std::make_unique<CropScreen>();
        state.ResumeTiming();
        screen->crop->doneButtonTapped(*screen->crop->doneButton);
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_PanFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);
BENCHMARK(BM_ZoomFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);
BENCHMARK(BM_ZoomPhotoStraight)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_ZoomPhotoFromHalfLevel)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Next)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    bench::PairTable table("bench_crop");
    table.add("zoom frame (0.5 % a step), median",
              reporter.counter("BM_ZoomFrame/iterations:200/manual_time", "median_ms"), 1,
              "the photo drawn straight at its shown size",
              reporter.ms("BM_ZoomPhotoStraight/iterations:200"), 1, "goal: 4 ms at most");
    table.add("zoom frame (0.5 % a step), median",
              reporter.counter("BM_ZoomFrame/iterations:200/manual_time", "median_ms"), 1,
              "bilinear from a half-size level made once",
              reporter.ms("BM_ZoomPhotoFromHalfLevel/iterations:200"), 1, "the drawing floor of a level");
    table.add("pan frame (1 point), median",
              reporter.counter("BM_PanFrame/iterations:200/manual_time", "median_ms"), 1, "zoom frame",
              reporter.counter("BM_ZoomFrame/iterations:200/manual_time", "median_ms"), 1);
    table.add("NEXT: cut and fit 1280 x 1600", reporter.ms("BM_Next/iterations:10"), 1,
              "the photo drawn straight once", reporter.ms("BM_ZoomPhotoStraight/iterations:200"), 1);
    table.note("375 x 812 points at scale 2, a 1600 x 1200 photo in the 300 x 375 frame (4:5), 200 frames");
    table.print();
    return 0;
}
