// Runs the panel benchmarks chosen on the command line and prints the table of their pairs.

#include "PairTable.h"
#include "PanelBench.h"

#include <benchmark/benchmark.h>

namespace panels_bench {

namespace {
// Built on first call, so the static addPair and addNote calls in other files, whose
// initialization order across files is unspecified, always find the list ready.
std::vector<PanelPair>& registry() {
    static std::vector<PanelPair> all;
    return all;
}
std::vector<std::string>& notes() {
    static std::vector<std::string> all;
    return all;
}
} // namespace

// Returns true only so a file can register from the initializer of a static bool.
bool addPair(PanelPair pair) {
    registry().push_back(std::move(pair));
    return true;
}

const std::vector<PanelPair>& pairs() {
    return registry();
}

bool addNote(std::string line) {
    notes().push_back(std::move(line));
    return true;
}

} // namespace panels_bench

int main(int argc, char** argv) {
    bench::TimesReporter reporter;
    bench::runBenchmarks(argc, argv, reporter);
    // Matches the header's rule: an empty counter name reads the run's real time per iteration,
    // any other name reads that counter.
    auto read = [&](const std::string& run, const std::string& counter) {
        return counter.empty() ? reporter.ms(run) : reporter.counter(run, counter);
    };
    bench::PairTable table("bench_panels");
    for (const auto& pair : panels_bench::pairs())
        table.add(pair.figure, read(pair.ours, pair.oursCounter), pair.oursThreads, pair.reference,
                  read(pair.referenceRun, pair.referenceCounter), pair.referenceThreads, pair.note);
    for (const auto& line : panels_bench::notes())
        table.note(line);
    table.print();
    return 0;
}
