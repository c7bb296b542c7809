// One instance of each built-in style for a 12-word text, box width 300. Every instance draws
// anew from the unseeded random source, so the time varies with the drawn values; each style is
// applied a fixed number of times and its median, 99th percentile and slowest instance are
// printed, with warm text-layer caches (a tap on a text already shown) and with the shaping cache
// emptied before each instance (the first tap on a new text). The table of pairs sets each
// style's warm median against its cold one, and the worst figures over all styles likewise.

#include "PairTable.h"

#include "platform/text/ShapedText.h"
#include "textstyles/SCBSlabText.h"
#include "textstyles/SCBTextStylesManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

const char* kText = "The quiet morning light falls softly on the old harbour town again";
const std::vector<gfx::Color> kColors = {gfx::Color(0.9, 0.2, 0.2), gfx::Color(0.1, 0.1, 0.1),
                                         gfx::Color(1, 1, 1)};
constexpr int kInstances = 200;

struct Summary {
    double median = 0, p99 = 0, worst = 0; // milliseconds
};
std::map<std::string, Summary> g_warm, g_cold;

void applyStyle(benchmark::State& state, SCBSlabTextStylePtr style, bool cold) {
    std::vector<double> times;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            txt::clearShapingCache();
            state.ResumeTiming();
        }
        const auto start = std::chrono::steady_clock::now();
        SCBSlabText slab(style, kText, 300, kColors, false);
        benchmark::DoNotOptimize(slab.linesData().data());
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    const Summary summary{times[times.size() / 2], times[std::min(times.size() - 1, times.size() * 99 / 100)],
                          times.back()};
    state.counters["median_ms"] = summary.median;
    state.counters["p99_ms"] = summary.p99;
    state.counters["worst_ms"] = summary.worst;
    (cold ? g_cold : g_warm)[style->name] = summary;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SCBTextStylesManager manager(12);
    for (const auto& style : manager.allPresets()) {
        for (bool cold : {false, true})
            benchmark::RegisterBenchmark(
                ((cold ? "BM_ApplyStyle_ColdShaping/" : "BM_ApplyStyle/") + style->name).c_str(),
                [style, cold](benchmark::State& s) { applyStyle(s, style, cold); })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(kInstances);
    }
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-24s %29s   %29s\n", "", "warm caches (ms)", "shaping cache emptied (ms)");
    std::printf("%-24s %9s %9s %9s   %9s %9s %9s\n", "style", "median", "p99", "max", "median", "p99", "max");
    bench::PairTable table("bench_textstyles");
    Summary warmWorst, coldWorst;
    for (const auto& [name, warm] : g_warm) {
        const Summary cold = g_cold.count(name) ? g_cold[name] : Summary{};
        std::printf("%-24s %9.3f %9.3f %9.3f   %9.3f %9.3f %9.3f\n", name.c_str(), warm.median, warm.p99,
                    warm.worst, cold.median, cold.p99, cold.worst);
        table.add("style " + name + ", median", warm.median, 1, "shaping cache emptied", cold.median, 1);
        warmWorst = {std::max(warmWorst.median, warm.median), std::max(warmWorst.p99, warm.p99),
                     std::max(warmWorst.worst, warm.worst)};
        coldWorst = {std::max(coldWorst.median, cold.median), std::max(coldWorst.p99, cold.p99),
                     std::max(coldWorst.worst, cold.worst)};
    }
    table.add("slowest style's median", warmWorst.median, 1, "shaping cache emptied", coldWorst.median, 1);
    table.add("worst 99th percentile of a style", warmWorst.p99, 1, "shaping cache emptied", coldWorst.p99,
              1);
    table.add("slowest single instance", warmWorst.worst, 1, "shaping cache emptied", coldWorst.worst, 1);
    table.note(std::to_string(kInstances) + " instances per style and state, 12 words, box width 300; the "
                                            "reference is the same style's first tap on a new text");
    table.print();
    return 0;
}
