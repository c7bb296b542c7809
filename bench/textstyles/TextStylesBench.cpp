// One instance of each built-in style for a 12-word text, box width 300. Every instance draws
// anew from the unseeded random source, so the time varies with the drawn values; the median and
// the worst instance per style are reported as counters (microseconds).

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

struct Summary {
    double median = 0;
    double worst = 0;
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
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    Summary summary{times[times.size() / 2], times.back()};
    state.counters["median_us"] = summary.median;
    state.counters["worst_us"] = summary.worst;
    (cold ? g_cold : g_warm)[style->name] = summary;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SCBTextStylesManager manager(12);
    for (const auto& style : manager.allPresets()) {
        benchmark::RegisterBenchmark(("BM_ApplyStyle/" + style->name).c_str(),
                                     [style](benchmark::State& s) { applyStyle(s, style, false); })
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.2);
        benchmark::RegisterBenchmark(("BM_ApplyStyle_ColdShaping/" + style->name).c_str(),
                                     [style](benchmark::State& s) { applyStyle(s, style, true); })
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.2);
    }
    benchmark::RunSpecifiedBenchmarks();
    auto overall = [](const std::map<std::string, Summary>& runs, const char* label) {
        if (runs.empty()) return;
        double worstMedian = 0, worst = 0;
        std::string slowest;
        for (const auto& [name, s] : runs) {
            if (s.median > worstMedian) {
                worstMedian = s.median;
                slowest = name;
            }
            worst = std::max(worst, s.worst);
        }
        std::printf("%s: slowest median %.0f us (%s), worst single instance %.0f us over %zu styles\n", label,
                    worstMedian, slowest.c_str(), worst, runs.size());
    };
    overall(g_warm, "warm caches");
    overall(g_cold, "shaping cache emptied before each instance (reference)");
    benchmark::Shutdown();
    return 0;
}
