// Rendering a phone screen (375 x 812 points at scale 2) made of a few hundred views: a scrolling
// list of rounded cards with borders, icons and labels, as the home and panel screens are. The
// effects variant adds what the editor canvas has: group opacity, shadows, a mask and a tilted
// element. The plain-Cairo reference fills and strokes the same rounded rectangles directly, with
// no tree, groups or effects: the floor of any compositor drawing through Cairo. What the plain
// tree pays above it is the walk over 301 layers, a saved and restored Cairo state and transform
// per layer, and a path for each layer's background, corners and border; the effects variant adds
// offscreen groups for opacity, blurred shadows, a mask and a perspective warp, which the
// reference does not draw at all.

#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Parallel.h"
#include "platform/gfx/Transform3D.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"

#include "PairTable.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

namespace {

constexpr gfx::Size kScreen{375, 812};
constexpr double kScale = 2;
constexpr int kCards = 60; // 5 views each, 300 in all

struct Card {
    gfx::Rect frame;
    gfx::Color color;
};

std::vector<Card> cards() {
    std::vector<Card> out;
    for (int i = 0; i < kCards; ++i) {
        double x = 10 + (i % 3) * 120, y = 10 + (i / 3) * 40;
        out.push_back({{x, y, 110, 36}, gfx::Color(0.2 + 0.01 * i, 0.5, 0.8 - 0.01 * i)});
    }
    return out;
}

ui::ViewPtr buildScreen(bool effects) {
    auto root = ui::View::create({{0, 0}, kScreen});
    root->setBackgroundColor(gfx::Color::white());
    int index = 0;
    for (const auto& card : cards()) {
        auto view = ui::View::create(card.frame);
        view->setBackgroundColor(card.color);
        view->layer()->setCornerRadius(8);
        view->layer()->setBorderWidth(1);
        view->layer()->setBorderColor(gfx::Color(0, 0, 0, 0.2));
        auto icon = ui::View::create({4, 4, 28, 28});
        icon->setBackgroundColor(gfx::Color(1, 1, 1, 0.8));
        icon->layer()->setCornerRadius(14);
        auto title = ui::View::create({38, 6, 60, 10});
        title->setBackgroundColor(gfx::Color(0, 0, 0, 0.6));
        auto subtitle = ui::View::create({38, 20, 40, 8});
        subtitle->setBackgroundColor(gfx::Color(0, 0, 0, 0.3));
        auto badge = ui::View::create({96, 4, 10, 10});
        badge->setBackgroundColor(gfx::Color(1, 0, 0));
        badge->layer()->setCornerRadius(5);
        for (auto& v : {icon, title, subtitle, badge})
            view->addSubview(v);
        if (effects && index % 6 == 0) {
            view->setAlpha(0.9);
            view->layer()->setShadowOpacity(0.4);
            view->layer()->setShadowRadius(4);
            view->layer()->setShadowOffset({0, 2});
        }
        if (effects && index == 7) {
            auto mask = ui::ShapeLayer::create();
            mask->setFrame({{0, 0}, card.frame.size});
            gfx::Path path;
            path.addEllipse({{0, 0}, card.frame.size});
            mask->setPath(path);
            view->layer()->setMask(mask);
        }
        if (effects && index == 10) {
            gfx::Transform3D perspective;
            perspective.m34 = -1.0 / 400;
            view->layer()->setTransform(gfx::Transform3D::rotation(0.5, 0, 1, 0).concatenating(perspective));
        }
        root->addSubview(view);
        ++index;
    }
    return root;
}

void renderTree(benchmark::State& state, bool effects) {
    auto root = buildScreen(effects);
    auto context = gfx::Context::create(kScreen, kScale).value();
    for (auto _ : state) {
        context->clearRect({{0, 0}, kScreen});
        ui::Renderer::render(*root->layer(), *context);
        benchmark::DoNotOptimize(context->target()->data());
    }
    state.counters["views"] = double(kCards * 5 + 1);
}

void BM_RenderTreePlain(benchmark::State& state) {
    renderTree(state, false);
}
void BM_RenderTreeWithEffects(benchmark::State& state) {
    renderTree(state, true);
}
// The shadows' blurs and the warp use the worker pool; the reference draws on one thread.
void BM_RenderTreeWithEffectsOneThread(benchmark::State& state) {
    gfx::setParallelismLimit(1);
    renderTree(state, true);
    gfx::setParallelismLimit(0);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The same shapes straight into Cairo: the floor.
void BM_CairoReference(benchmark::State& state) {
    auto list = cards();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kScreen.width * kScale),
                                                          int(kScreen.height * kScale));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kScale, kScale);
    for (auto _ : state) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (const auto& c : list) {
            double x = c.frame.x(), y = c.frame.y(), w = c.frame.width(), h = c.frame.height();
            cairo_set_source_rgba(cr, c.color.red, c.color.green, c.color.blue, 1);
            roundedRect(cr, x, y, w, h, 8);
            cairo_fill(cr);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
            roundedRect(cr, x + 4, y + 4, 28, 28, 14);
            cairo_fill(cr);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
            cairo_rectangle(cr, x + 38, y + 6, 60, 10);
            cairo_fill(cr);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
            cairo_rectangle(cr, x + 38, y + 20, 40, 8);
            cairo_fill(cr);
            cairo_set_source_rgba(cr, 1, 0, 0, 1);
            roundedRect(cr, x + 96, y + 4, 10, 10, 5);
            cairo_fill(cr);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
            roundedRect(cr, x, y, w, h, 8);
            roundedRect(cr, x + 1, y + 1, w - 2, h - 2, 7);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        }
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

} // namespace

BENCHMARK(BM_CairoReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTreePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTreeWithEffects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderTreeWithEffectsOneThread)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    bench::PairTable table("bench_ui");
    const double cairo = reporter.ms("BM_CairoReference");
    table.add("screen of 301 views, scale 2", reporter.ms("BM_RenderTreePlain"), 1,
              "plain Cairo, same shapes", cairo, 1,
              "floor; the difference is the tree walk and a saved state and path per layer");
    table.add(
        "the same with the canvas's effects", reporter.ms("BM_RenderTreeWithEffects"), gfx::parallelism(),
        "plain Cairo, same shapes", cairo, 1,
        "not like for like: groups, shadows (blurred on the pool), a mask and a warp (on the pool) that "
        "the reference does not draw");
    table.add("the same with the canvas's effects", reporter.ms("BM_RenderTreeWithEffectsOneThread"), 1,
              "plain Cairo, same shapes", cairo, 1);
    table.print();
    return 0;
}
