// Scrolling a phone screen (375 x 812 points at scale 2) filled by a three-column collection of
// picture cells: about 60 cells on screen, each a rounded cell with a photo thumbnail (a 1600 x
// 1200 picture shown at 36 points, aspect-filled and rounded) and a label. One frame moves the
// content by 1.5 points, runs the layout pass (cells leave and come back through the reuse
// queue) and brings the window's frame up to date.
//
// BM_ScrollFrame keeps the frame (ScreenRenderer: only the scrolled area is redrawn, the moving
// cells come from their pictures); BM_ScrollFrameFullRedraw draws every frame whole (Renderer),
// the reference. The median frame time is reported as a counter (milliseconds); the goal is a
// quarter of a 60 Hz frame, 4 ms. BM_ShrinkPhoto* show why thumbnails are drawn from a copy
// shrunk once: a filtered shrink of the photo against a plain draw of the ready copy.

#include "platform/gfx/Context.h"
#include "platform/gfx/Gradient.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageOps.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/collection/CollectionView.h"
#include "platform/ui/collection/CollectionViewFlowLayout.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

#include "PairTable.h"
#include "Percentile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr gfx::Size kScreen{375, 812};
constexpr double kScale = 2;
constexpr double kCellHeight = 40;
constexpr int kItems = 600;
constexpr double kStep = 1.5;

gfx::ImagePtr makePhoto(int seed) {
    auto photo = gfx::Image::create(1600, 1200).value();
    auto context = gfx::Context::forImage(photo);
    auto sky = gfx::Gradient::evenlySpaced(
        {gfx::Color(0.1 + 0.1 * seed, 0.3, 0.7), gfx::Color(0.9, 0.6 + 0.05 * seed, 0.3)});
    context->drawLinearGradient(sky, {0, 0}, {0, 1200});
    context->setFillColor(gfx::Color(0.2, 0.15, 0.1));
    context->fillEllipse({200.0 * seed, 700, 1400, 900});
    return photo;
}

class PictureCell : public ui::CollectionViewCell {
public:
    explicit PictureCell(const gfx::Rect& frame)
        : CollectionViewCell(frame) {
        layer()->setCornerRadius(8);
        setClipsToBounds(true);
        contentView()->setBackgroundColor(gfx::Color(0.15, 0.15, 0.18));
        picture->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        picture->layer()->setCornerRadius(6);
        title->setTextColor(gfx::Color::white());
        contentView()->addSubview(picture);
        contentView()->addSubview(title);
    }
    void layoutSubviews() override {
        CollectionViewCell::layoutSubviews();
        picture->setFrame({2, 2, 36, 36});
        title->setFrame({44, 4, bounds().width() - 48, 32});
    }

    std::shared_ptr<ui::ImageView> picture = std::make_shared<ui::ImageView>();
    std::shared_ptr<ui::Label> title = std::make_shared<ui::Label>();
};

class Photos : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    std::vector<gfx::ImagePtr> photos;
    Photos() {
        for (int i = 0; i < 6; ++i)
            photos.push_back(makePhoto(i));
    }
    int collectionViewNumberOfItemsInSection(ui::CollectionView&, int) override { return kItems; }
    std::shared_ptr<ui::CollectionViewCell>
    collectionViewCellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& p) override {
        auto cell = std::static_pointer_cast<PictureCell>(view.dequeueReusableCell("Photo", p));
        cell->picture->setImage(photos[size_t(p.item) % photos.size()]);
        cell->title->setText("Photo " + std::to_string(p.item + 1));
        return cell;
    }
};

struct Screen {
    ui::ViewPtr root = ui::View::create({{0, 0}, kScreen});
    std::shared_ptr<ui::CollectionViewFlowLayout> layout = std::make_shared<ui::CollectionViewFlowLayout>();
    std::shared_ptr<ui::CollectionView> grid = ui::CollectionView::create({{0, 0}, kScreen}, layout);
    std::shared_ptr<Photos> photos = std::make_shared<Photos>();
    double direction = 1;

    Screen() {
        root->setBackgroundColor(gfx::Color::white());
        grid->setBackgroundColor(gfx::Color::black());
        layout->setItemSize({(kScreen.width - 4) / 3, kCellHeight});
        layout->setMinimumLineSpacing(1);
        layout->setMinimumInteritemSpacing(1);
        layout->setSectionInset(gfx::EdgeInsets::uniform(1));
        grid->registerClass<PictureCell>("Photo");
        grid->setDataSource(photos);
        grid->setDelegate(photos);
        root->addSubview(grid);
        root->layoutIfNeeded();
    }
    // One frame of scrolling: back and forth over the first part of the grid.
    void scroll() {
        double y = grid->contentOffset().y + direction * kStep;
        if (y > 2000 || y < 0) direction = -direction;
        grid->setContentOffset({0, std::clamp(y, 0.0, 2000.0)});
        root->layoutIfNeeded();
    }
    size_t visibleCells() { return grid->visibleCells().size(); }
};

using bench::median;

template <typename Frame> void measureFrames(benchmark::State& state, Screen& screen, Frame&& frame) {
    std::vector<double> times;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        screen.scroll();
        frame();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000);
    }
    state.counters["median_ms"] = median(times);
    state.counters["cells"] = double(screen.visibleCells());
}

void BM_ScrollFrame(benchmark::State& state) {
    Screen screen;
    ui::ScreenRenderer renderer(kScreen, kScale);
    for (int i = 0; i < 5; ++i) { // the first frames draw everything and make the pictures
        screen.scroll();
        renderer.render(*screen.root->layer());
    }
    size_t fromPictures = 0, frames = 0;
    measureFrames(state, screen, [&] {
        renderer.render(*screen.root->layer());
        fromPictures += renderer.statistics().drawnFromPictures;
        ++frames;
    });
    state.counters["fromPictures"] = frames ? double(fromPictures) / double(frames) : 0;
}

void BM_ScrollFrameFullRedraw(benchmark::State& state) {
    Screen screen;
    auto context = gfx::Context::create(kScreen, kScale).value();
    measureFrames(state, screen, [&] {
        context->clearRect({{0, 0}, kScreen});
        ui::Renderer::render(*screen.root->layer(), *context);
    });
}

void shrinkPhoto(benchmark::State& state, bool fromCopy) {
    auto photo = makePhoto(1);
    auto copy = gfx::scaleImage(*photo, 72, 72 * 3 / 4).value();
    auto context = gfx::Context::create({36, 36}, kScale).value();
    for (auto _ : state) {
        context->save();
        if (fromCopy) context->setInterpolationQuality(gfx::InterpolationQuality::Low);
        context->drawImage(fromCopy ? *copy : *photo, {0, 4.5, 36, 27});
        context->restore();
        benchmark::DoNotOptimize(context->target()->data());
    }
}

void BM_ShrinkPhotoFiltered(benchmark::State& state) {
    shrinkPhoto(state, false);
}
void BM_ShrinkPhotoFromCopy(benchmark::State& state) {
    shrinkPhoto(state, true);
}

} // namespace

BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_ScrollFrameFullRedraw)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_ShrinkPhotoFiltered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShrinkPhotoFromCopy)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    const char* const kept = "BM_ScrollFrame/min_time:2.000/manual_time";
    const char* const whole = "BM_ScrollFrameFullRedraw/min_time:2.000/manual_time";
    bench::PairTable table("bench_scroll");
    table.add("scroll frame, kept frame, median", reporter.counter(kept, "median_ms"), 1,
              "the same frame redrawn whole", reporter.counter(whole, "median_ms"), 1,
              "goal: 4 ms, a quarter of a 60 Hz frame");
    table.add("thumbnail drawn from its shrunk copy", reporter.ms("BM_ShrinkPhotoFromCopy"), 1,
              "filtered shrink of the photo", reporter.ms("BM_ShrinkPhotoFiltered"), 1,
              "the copy is shrunk once per picture, not drawn each frame");
    table.note("375 x 812 points at scale 2, about 60 picture cells, 1.5 points a frame");
    table.print();
    return 0;
}
