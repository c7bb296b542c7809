#pragma once
// What every benchmark program ends with: a table of pairs, one line per figure, giving our time,
// the reference's, their ratio (reference / ours, so above 1 means ours is faster; below 1 against
// a floor says how far above it we are) and the threads each side ran on. The table goes to
// standard output and, when SCRIBLO_BENCH_TABLES names a file, is appended to it as well
// (tools/bench collects the tables of every program there).

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// A console reporter that also keeps every run's real time per iteration in milliseconds, by the
// benchmark's full name ("BM_X/real_time" for runs that use real time); with repetitions, their
// median (--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true alternates ours and
// the reference in time, which keeps the pairs fair on a machine whose load changes).
class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Milliseconds per iteration, or 0 when the benchmark did not run (filtered out, skipped).
    double ms(const std::string& name) const;
    // The value of a user counter of a run, or 0.
    double counter(const std::string& name, const std::string& counter) const;
    // How many times each benchmark ran (--benchmark_repetitions, else 1): what a note quotes when
    // it says its figures are medians.
    int repetitions() const { return m_repetitions; }
    // "the median of 5 repetitions", or "one run" when there was one.
    std::string medianOf() const;

private:
    std::map<std::string, double> m_ms;
    std::map<std::string, std::map<std::string, double>> m_counters;
    int m_repetitions = 1;
};

class PairTable {
public:
    explicit PairTable(std::string program);
    // Times in milliseconds; a pair with a missing side (0) is left out. `note` says what the
    // reference is when its name alone does not (a floor, a different amount of work).
    void add(std::string figure, double ours, int oursThreads, std::string reference, double referenceMs,
             int referenceThreads, std::string note = {});
    // A line of context printed under the table (sizes, load, what a ratio means here).
    void note(std::string line);
    // Prints the table, and appends it to $SCRIBLO_BENCH_TABLES when that is set.
    void print() const;

private:
    struct Row {
        std::string figure, reference, note;
        double ours, referenceMs;
        int oursThreads, referenceThreads;
    };
    std::string m_program;
    std::vector<Row> m_rows;
    std::vector<std::string> m_notes;
};

// Takes the library's flags from the command line, runs the benchmarks it chooses through
// `reporter`, and shuts the library down: what a program does before it prints its table.
// With `defaultRepetitions` above 0 each benchmark runs that many times unless the command line
// asks for another count.
void runBenchmarks(int argc, char** argv, TimesReporter& reporter, int defaultRepetitions = 0);

// The machine's load average over the last minute, for the table's header.
double loadAverage();

} // namespace bench
