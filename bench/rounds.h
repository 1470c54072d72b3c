#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// Figures of several sides measured in turn, round by round (ABCABC...), so that a change in
// the machine's speed touches every side alike. A ratio between two sides is taken round by
// round, and its median and quartiles reported.
class Rounds {
public:
    // One round's `figure` ("wall", "cpu", "instructions", ...) of one side.
    void add(const std::string& figure, const std::string& side, double value);

    // As counters: "FIGURE SIDE" (median), "... min", "... max" for every side, and
    // "FIGURE A/B" (median of the per-round ratios), "... q1", "... q3" for every pair.
    void report(benchmark::State& state,
                const std::vector<std::pair<std::string, std::string>>& pairs) const;

private:
    std::map<std::string, std::map<std::string, std::vector<double>>> values_;
};

// The value a fraction `at` of the way through the sorted values, interpolated.
double quantile(std::vector<double> values, double at);
