#pragma once
// The pairs of the panel benchmarks. A file of bench/panels registers its benchmarks with
// BENCHMARK as usual and its pairs with a static PanelPair; the program's main runs the chosen
// benchmarks and prints one table (bench/support/PairTable.h) of every pair whose two sides ran.
//
//     static const bool registered = panels_bench::addPair({"square move, median", "BM_SquareMove/...",
//         "median_ms", "two gradient draws", "BM_SquareGradients/...", "median_ms"});
//
// A side is read as the counter named (a median in milliseconds), or as the run's real time per
// iteration when the counter name is empty.

#include <string>
#include <vector>

namespace panels_bench {

struct PanelPair {
    std::string figure;
    std::string ours;        // the run's full name as the library reports it
    std::string oursCounter; // "" for the real time per iteration
    std::string reference;   // what the reference is, for the table
    std::string referenceRun;
    std::string referenceCounter;
    std::string note;
    int oursThreads = 1;
    int referenceThreads = 1;
};

bool addPair(PanelPair pair);
const std::vector<PanelPair>& pairs();

// A line under the table (sizes, settings).
bool addNote(std::string line);

} // namespace panels_bench
