// A phone screen (375 x 812 points) laid out by 300 constraints: a header and a menu bar pinned to
// the edges, the area between them, a grid of 60 cards in rows of three (each placed by four
// constraints relative to its neighbours and the area's width), and a square badge in twelve of the
// cards. "From scratch" builds the tree and its constraints outside the timing and times the first
// layout pass: a new engine, 300 constraints plus the pins of the window, solved and applied. The
// constant change times the pass after the menu bar's height changes, as an animated constraint
// does. The reference places the same 124 frames by hand.

#include "platform/ui/View.h"
#include "platform/ui/layout/LayoutConstraint.h"

#include "PairTable.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRows = 20, kColumns = 3, kBadges = 12;

struct Screen {
    ui::ViewPtr root, header, menu, area;
    std::vector<ui::ViewPtr> cards, badges;
    ui::LayoutConstraintPtr menuHeight;
    size_t constraintCount = 0;
};

ui::ViewPtr add(ui::View& parent) {
    auto view = ui::View::create();
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent.addSubview(view);
    return view;
}

Screen buildScreen() {
    Screen s;
    s.root = ui::View::create({0, 0, 375, 812});
    s.header = add(*s.root);
    s.menu = add(*s.root);
    s.area = add(*s.root);
    auto& root = *s.root;
    s.menuHeight = s.menu->heightAnchor().constraintEqualTo(50);
    std::vector<ui::LayoutConstraintPtr> all = {
        s.header->leftAnchor().constraintEqualTo(root.leftAnchor()),
        s.header->rightAnchor().constraintEqualTo(root.rightAnchor()),
        s.header->topAnchor().constraintEqualTo(root.topAnchor()),
        s.header->heightAnchor().constraintEqualTo(44),
        s.menu->leftAnchor().constraintEqualTo(root.leftAnchor()),
        s.menu->rightAnchor().constraintEqualTo(root.rightAnchor()),
        s.menu->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
        s.menuHeight,
        s.area->topAnchor().constraintEqualTo(s.header->bottomAnchor()),
        s.area->bottomAnchor().constraintEqualTo(s.menu->topAnchor()),
        s.area->leftAnchor().constraintEqualTo(root.leftAnchor()),
        s.area->rightAnchor().constraintEqualTo(root.rightAnchor()),
    };
    auto& area = *s.area;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            auto card = add(area);
            auto& previous = c == 0 ? area : *s.cards.back();
            all.push_back(c == 0 ? card->leftAnchor().constraintEqualTo(area.leftAnchor(), 10)
                                 : card->leftAnchor().constraintEqualTo(previous.rightAnchor(), 10));
            all.push_back(r == 0 ? card->topAnchor().constraintEqualTo(area.topAnchor(), 10)
                                 : card->topAnchor().constraintEqualTo(
                                       s.cards[s.cards.size() - kColumns]->bottomAnchor(), 10));
            all.push_back(card->widthAnchor().constraintEqualTo(area.widthAnchor() * (1.0 / 3), -40.0 / 3));
            all.push_back(card->heightAnchor().constraintEqualTo(36));
            s.cards.push_back(card);
        }
    }
    for (int i = 0; i < kBadges; ++i) {
        auto& card = *s.cards[size_t(i)];
        auto badge = add(card);
        all.push_back(badge->rightAnchor().constraintEqualTo(card.rightAnchor(), -4));
        all.push_back(badge->topAnchor().constraintEqualTo(card.topAnchor(), 4));
        all.push_back(badge->widthAnchor().constraintEqualTo(10));
        all.push_back(badge->heightAnchor().constraintEqualTo(badge->widthAnchor()));
        s.badges.push_back(badge);
    }
    ui::LayoutConstraint::activate(all);
    s.constraintCount = all.size();
    return s;
}

void BM_LayoutScreenFromScratch(benchmark::State& state) {
    size_t count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Screen screen = buildScreen();
        count = screen.constraintCount;
        state.ResumeTiming();
        screen.root->layoutIfNeeded();
        benchmark::DoNotOptimize(screen.cards.back()->frame());
        state.PauseTiming();
        screen = {}; // the tree goes outside the timing too
        state.ResumeTiming();
    }
    state.counters["constraints"] = double(count);
}

void BM_LayoutConstantChange(benchmark::State& state) {
    Screen screen = buildScreen();
    screen.root->layoutIfNeeded();
    double height = 50;
    for (auto _ : state) {
        height = height == 50 ? 60 : 50;
        screen.menuHeight->setConstant(height);
        screen.root->layoutIfNeeded();
        benchmark::DoNotOptimize(screen.cards.back()->frame());
    }
    state.counters["constraints"] = double(screen.constraintCount);
}

// The same frames computed and set by hand: what any layout costs at least.
void BM_FramesByHandReference(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Screen screen;
        screen.root = ui::View::create({0, 0, 375, 812});
        screen.header = ui::View::create();
        screen.menu = ui::View::create();
        screen.area = ui::View::create();
        for (auto& v : {screen.header, screen.menu, screen.area})
            screen.root->addSubview(v);
        for (int i = 0; i < kRows * kColumns; ++i) {
            screen.cards.push_back(ui::View::create());
            screen.area->addSubview(screen.cards.back());
        }
        for (int i = 0; i < kBadges; ++i) {
            screen.badges.push_back(ui::View::create());
            screen.cards[size_t(i)]->addSubview(screen.badges.back());
        }
        state.ResumeTiming();
        gfx::Size size = screen.root->bounds().size;
        screen.header->setFrame({0, 0, size.width, 44});
        screen.menu->setFrame({0, size.height - 50, size.width, 50});
        gfx::Rect area{0, 44, size.width, size.height - 94};
        screen.area->setFrame(area);
        double w = area.width() / 3 - 40.0 / 3;
        for (int i = 0; i < kRows * kColumns; ++i) {
            int r = i / kColumns, c = i % kColumns;
            screen.cards[size_t(i)]->setFrame({10 + c * (w + 10), 10 + r * 46.0, w, 36});
        }
        for (int i = 0; i < kBadges; ++i)
            screen.badges[size_t(i)]->setFrame({w - 14, 4, 10, 10});
        screen.root->layoutIfNeeded();
        benchmark::DoNotOptimize(screen.cards.back()->frame());
        state.PauseTiming();
        screen = {};
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_FramesByHandReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutScreenFromScratch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutConstantChange)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    bench::PairTable table("bench_layout");
    const double byHand = reporter.ms("BM_FramesByHandReference");
    table.add("300 constraints solved from scratch", reporter.ms("BM_LayoutScreenFromScratch"), 1,
              "the same frames set by hand", byHand, 1, "floor: what placing 124 frames costs at least");
    table.add("one constant changed, pass again", reporter.ms("BM_LayoutConstantChange"), 1,
              "the same frames set by hand", byHand, 1);
    table.print();
    return 0;
}
