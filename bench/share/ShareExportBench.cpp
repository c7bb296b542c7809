// The export of a share, from the tap to the file in the album, on a 3000 x 2000 design (a noisy
// photo with a filter and a screened overlay, three text elements and a text watermark) at render
// qualities 2, 5, 6 and 10 and screen scales 1 and 2. Each case is split into its parts: the
// canvas render at 2048 x 1365 points (its pixels follow the quality: the screen's scale from 6 up),
// the one PNG encode with 300-dpi resolution, and the album write (a new file in a temporary
// Pictures folder). The reference is the phone's road: it encoded the picture three times (the
// round trip of the album's copy, the resolution's re-encode and the album's own), here three
// encodes of the same picture on the same pool. Each figure is the median of the iterations.

#include "PairTable.h"

#include "Percentile.h"
#include "Views/ImageEditorView/Elements/SCBBaseElementView.h"
#include "Views/ImageEditorView/SCBImageEditorImageView.h"
#include "Views/ImageEditorView/SCBImageEditorView.h"
#include "editor/SCBShareImages.h"
#include "model/SCBFilter.h"
#include "platform/core/Memory.h"
#include "platform/core/RunLoop.h"
#include "platform/core/SystemInfo.h"
#include "platform/core/UserDefaults.h"
#include "platform/gfx/Parallel.h"
#include "platform/services/FolderPhotoLibrary.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/controls/Label.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Times the share export of one fixed design for each quality and scale case, splitting every
// iteration into render, PNG encode and album write, beside a reference that encodes three times.
// The design is built once, as a function-local static, and shared by all cases; each case only
// sets the screen scale and the stored quality before its loop. The render answers through a
// callback, so the loop turns the main run loop until the image arrives. Each part's times are
// kept per iteration and reported as medians through counters, which main reads back by benchmark
// name to fill the table.
constexpr int kWidth = 3000, kHeight = 2000;
constexpr gfx::Size kCanvas{375, 250};
constexpr gfx::Size kExport{2048, 1365};
const int kQualities[] = {2, 5, 6, 10};
const double kScales[] = {1, 2};

// Smooth colour fields under a little noise, as a photo compresses.
gfx::ImagePtr photo(int width, int height, uint32_t seed) {
    auto image = gfx::Image::create(width, height).value();
    std::minstd_rand random(seed);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = image->row(y);
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            // Noise of -4 to 4 (random() % 9 - 4) on a smooth base, clamped to 0..255.
            auto level = [&](double base) {
                return uint32_t(std::clamp(base + double(random() % 9) - 4, 0.0, 255.0));
            };
            // Packed as 0xAARRGGBB with opaque alpha; at u = v = 0 the base levels are red 0,
            // green 190, blue 220, and blue falls to near 0 at the bottom row.
            row[x] = 0xff000000u | (level(180 * u + 50 * std::sin(9 * v)) << 16) |
                     (level(110 + 80 * std::cos(5 * u * v)) << 8) | level(220 * (1 - v));
        }
    }
    image->markDirty();
    return image;
}

// An element view holding one white bold label that fills it; the label's frame starts at 0, 0
// because it is in the element's own coordinates.
SCBBaseElementViewPtr text(const gfx::Rect& frame, const char* words, double size) {
    auto element = std::make_shared<SCBBaseElementView>(frame);
    auto label = std::make_shared<ui::Label>(gfx::Rect{0, 0, frame.size.width, frame.size.height});
    label->setText(words);
    label->setFont(txt::FontRegistry::shared().boldSystemFont(size));
    label->setTextColor(gfx::Color::white());
    element->addSubview(label);
    return element;
}

struct Design {
    ui::ViewPtr root = ui::View::create({0, 0, kCanvas.width, kCanvas.height});
    SCBImageEditorViewPtr canvas = SCBImageEditorView::create(photo(kWidth, kHeight, 1), {}, true);

    Design() {
        canvas->setFrame(root->bounds());
        root->addSubview(canvas);
        auto filter = std::make_shared<SCBFilter>();
        filter->contrast = 1.1;
        filter->saturation = 0.85;
        filter->hasFadeEffect = true;
        canvas->setFilter(filter);
        canvas->setFilterIntensity(0.8);
        // The overlay is a second, half-size picture with another seed, blended in screen mode.
        canvas->setOverlay(
            std::make_shared<SCBOverlayItem>(photo(kWidth / 2, kHeight / 2, 2), SCBBlendModeScreen));
        canvas->setOverlayIntensity(0.5);
        canvas->addElementView(text({20, 30, 300, 50}, "Summer nights", 40));
        canvas->addElementView(text({40, 100, 260, 40}, "by the lake", 32));
        canvas->addElementView(text({60, 170, 220, 30}, "all together", 24));
        // Sits 10 points in from the right and bottom: x 265 to 365, y 220 to 240 on the 375 x 250
        // canvas.
        canvas->addWatermarkElementView(
            text({kCanvas.width - 110, kCanvas.height - 30, 100, 20}, "@scriblo", 12));
        // Lays the views out here, so that this work is not counted in the first timed render.
        root->layoutIfNeeded();
    }
};

using bench::median;

// Milliseconds elapsed since start.
double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Case {
    int quality;
    double scale;
};

void BM_Share(benchmark::State& state, Case c) {
    static Design design;
    // Scale and quality are set before any timing, so every iteration of the case runs with them.
    core::SystemInfo::shared().setScreenScale(c.scale);
    auto& defaults = core::UserDefaults::standard();
    defaults.setInteger(c.quality, "user_selected_quality");
    defaults.setBool(true, "quality_disclaimer_accepted");
    // One folder per process, static so that every case writes into it; main removes it under the
    // same name.
    static const fs::path pictures =
        fs::temp_directory_path() / ("scriblo-share-bench-" + std::to_string(::getpid()));
    static services::FolderPhotoLibrary library(pictures, defaults);
    std::vector<double> render, encode, write, total, reference;
    double bytes = 0, pixels = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        gfx::ImagePtr image;
        design.canvas->getOutputImageAtResolution(kExport, false, false, [&](gfx::ImagePtr i) { image = i; });
        // Turns the main run loop in 0.5 ms slices until the callback sets the image, so the
        // render figure includes that wait.
        while (!image)
            core::RunLoop::main().runFor(0.0005);
        render.push_back(since(start));
        start = std::chrono::steady_clock::now();
        auto png = SCBShareImages::pngWithResolution(*image).value();
        encode.push_back(since(start));
        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(library.addPNGToAlbum(png, services::kApplicationAlbumTitle).value());
        write.push_back(since(start));
        total.push_back(render.back() + encode.back() + write.back());
        // The manual time is the sum of the three parts, so the reference encodes below stay out
        // of it; it is given in seconds, hence the division by 1000.
        state.SetIterationTime(total.back() / 1000);
        // Overwritten each iteration; only the last iteration's sizes are reported.
        bytes = double(png.size());
        pixels = double(image->pixelWidth()) * image->pixelHeight();

        start = std::chrono::steady_clock::now();
        for (int i = 0; i < 3; ++i)
            benchmark::DoNotOptimize(SCBShareImages::pngWithResolution(*image).value());
        // The reference reuses this iteration's render and write and replaces only the encode with
        // the three just timed.
        reference.push_back(render.back() + since(start) + write.back());
    }
    state.counters["render_ms"] = median(render);
    state.counters["encode_ms"] = median(encode);
    state.counters["write_ms"] = median(write);
    state.counters["median_ms"] = median(total);
    state.counters["reference_ms"] = median(reference);
    state.counters["png_bytes"] = bytes;
    state.counters["megapixels"] = pixels / 1e6;
}

// Quality 6 at scale 2 gives "share/q6/scale2"; main appends "/manual_time" to find the reporter's
// entry, so the two must agree.
std::string name(Case c) {
    return "share/q" + std::to_string(c.quality) + "/scale" + std::to_string(int(c.scale));
}

} // namespace

int main(int argc, char** argv) {
    core::keepLargeBlocksForReuse();
    core::RunLoop::main().bindToCurrentThread();
    // Reports 8 GiB (8 << 30 bytes) of physical memory to the code under test, whatever the host
    // has.
    core::SystemInfo::shared().setPhysicalMemory(std::uint64_t(8) << 30);
    // Eight cases, quality outer and scale inner: q2 at scales 1 and 2, then q5, q6 and q10.
    std::vector<Case> cases;
    for (int quality : kQualities)
        for (double scale : kScales)
            cases.push_back({quality, scale});
    for (Case c : cases)
        benchmark::RegisterBenchmark(name(c).c_str(), [c](benchmark::State& state) { BM_Share(state, c); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);

    // Both sides of each row use this pool width, since the reference's encodes run on the same
    // pool.
    const int threads = gfx::parallelism();
    bench::PairTable table("bench_share");
    for (Case c : cases) {
        auto counter = [&](const char* key) { return reporter.counter(name(c) + "/manual_time", key); };
        table.add("tap to album file, quality " + std::to_string(c.quality) + ", scale " +
                      std::to_string(int(c.scale)) + ", median",
                  counter("median_ms"), threads, "the same with three encodes", counter("reference_ms"),
                  threads);
        table.note(name(c) + ": render " + std::to_string(counter("render_ms")) + " ms, encode " +
                   std::to_string(counter("encode_ms")) + " ms, write " +
                   std::to_string(counter("write_ms")) + " ms; " + std::to_string(counter("megapixels")) +
                   " MP, " + std::to_string(int(counter("png_bytes"))) + " PNG bytes");
    }
    table.note(
        "3000 x 2000 photo, filter + screened overlay, three text elements and a text watermark; canvas "
        "375 x 250 points; export 2048 x 1365 points; album = a temporary Pictures folder");
    table.print();
    std::error_code error;
    fs::remove_all(fs::temp_directory_path() / ("scriblo-share-bench-" + std::to_string(::getpid())), error);
    return 0;
}
