/*
 * Gathers benchmark timings and prints them as a table of pairs. runBenchmarks hands a
 * TimesReporter to the benchmark library, whose ReportRuns calls store each run's real time and
 * counters under the run's name. After the runs end, ms and counter read those figures back,
 * PairTable::add turns them into rows, and print writes the table once.
 */
#include "PairTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <sched.h>

namespace bench {

void TimesReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // With --benchmark_repetitions the median of the repetitions stands for the benchmark; it
        // is reported after them, so it replaces the last one's figure.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // Aggregates other than the median (mean, stddev and the like) and iteration runs with no
        // iterations leave the stored figures as they are.
        if (!median && (run.run_type != Run::RT_Iteration || run.iterations == 0)) continue;
        // The largest repetition count seen is what medianOf quotes; m_repetitions starts at 1, so
        // with no runs it reads "one run".
        m_repetitions = std::max(m_repetitions, int(run.repetitions));
        const std::string name = run.run_name.str();
        // Real time in the run's own unit, converted to milliseconds.
        const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        m_ms[name] = seconds * 1e3;
        for (const auto& [key, value] : run.counters)
            m_counters[name][key] = value.value;
    }
}

void runBenchmarks(int argc, char** argv, TimesReporter& reporter, int defaultRepetitions) {
    // Copied so that one argument can be inserted; `repetitions` must outlive Initialize, because
    // args points into its buffer.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=" + std::to_string(defaultRepetitions);
    if (defaultRepetitions > 0 && argc > 0)
        args.insert(args.begin() + 1, repetitions.data()); // a later argument still overrides it
    // Initialize removes the flags it takes from args and lowers argc to match.
    argc = int(args.size());
    benchmark::Initialize(&argc, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

std::string TimesReporter::medianOf() const {
    return m_repetitions > 1 ? "the median of " + std::to_string(m_repetitions) + " repetitions" : "one run";
}

double TimesReporter::ms(const std::string& name) const {
    auto it = m_ms.find(name);
    return it == m_ms.end() ? 0 : it->second;
}

double TimesReporter::counter(const std::string& name, const std::string& key) const {
    auto it = m_counters.find(name);
    if (it == m_counters.end()) return 0;
    auto c = it->second.find(key);
    return c == it->second.end() ? 0 : c->second;
}

PairTable::PairTable(std::string program)
    : m_program(std::move(program)) {}

void PairTable::add(std::string figure, double ours, int oursThreads, std::string reference,
                    double referenceMs, int referenceThreads, std::string note) {
    // `!(x > 0)` turns away zero, negative and NaN times, so a benchmark that did not run drops
    // its row, and print never divides by a zero `ours`.
    if (!(ours > 0) || !(referenceMs > 0)) return;
    m_rows.push_back({std::move(figure), std::move(reference), std::move(note), ours, referenceMs,
                      oursThreads, referenceThreads});
}

void PairTable::note(std::string line) {
    m_notes.push_back(std::move(line));
}

namespace {
// A time in the unit that suits it: "12.34 ms", "56.78 us", "90.1 ns".
std::string formatTime(double ms) {
    // Under a microsecond the time is shown in nanoseconds: 0.0005 ms prints as "500.0 ns".
    char text[32];
    if (ms >= 1)
        std::snprintf(text, sizeof text, "%.2f ms", ms);
    else if (ms >= 1e-3)
        std::snprintf(text, sizeof text, "%.2f us", ms * 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f ns", ms * 1e6);
    return text;
}
} // namespace

double loadAverage() {
    double load[1] = {0};
    // getloadavg returns how many samples it filled; on failure the header shows -1.0.
    return getloadavg(load, 1) == 1 ? load[0] : -1;
}

void PairTable::print() const {
    // The set is zeroed first, so if sched_getaffinity fails the header reports 0 allowed threads
    // rather than garbage.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof cpus, &cpus);
    std::ostringstream out;
    char line[512];
    std::snprintf(line, sizeof line, "\n== %s: pairs (ratio = reference / ours; above 1 ours is faster)\n",
                  m_program.c_str());
    out << line;
    std::snprintf(line, sizeof line, "   %d of %u hardware threads allowed, load average %.1f\n",
                  CPU_COUNT(&cpus), std::thread::hardware_concurrency(), loadAverage());
    out << line;
    std::snprintf(line, sizeof line, "%-44s %11s  %-32s %11s %8s %9s\n", "figure", "ours", "reference", "",
                  "ratio", "threads");
    out << line;
    for (const Row& r : m_rows) {
        char threads[32];
        std::snprintf(threads, sizeof threads, "%d/%d", r.oursThreads, r.referenceThreads);
        // The ratio is reference over ours: a reference of 3 ms against ours of 1.5 ms prints
        // "2.00x".
        std::snprintf(line, sizeof line, "%-44s %11s  %-32s %11s %7.2fx %9s\n", r.figure.c_str(),
                      formatTime(r.ours).c_str(), r.reference.c_str(), formatTime(r.referenceMs).c_str(),
                      r.referenceMs / r.ours, threads);
        out << line;
        if (!r.note.empty()) out << "      " << r.note << "\n";
    }
    for (const std::string& n : m_notes)
        out << "   " << n << "\n";
    // The whole table is built as one string, so standard output and the file get the same text;
    // opening in append mode lets several programs add their tables to one file.
    const std::string text = out.str();
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    // An empty variable counts as unset.
    if (const char* file = std::getenv("SCRIBLO_BENCH_TABLES"); file && *file) {
        std::ofstream append(file, std::ios::app);
        append << text;
    }
}

} // namespace bench
