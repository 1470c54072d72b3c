#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints Google Benchmark's usual console output and keeps every benchmark's counters for
// the table at the end.
class CollectingReporter final : public benchmark::ConsoleReporter {
public:
    struct Figures {
        std::map<std::string, double> counters;
        std::string label;
        bool failed = false;

        // The counter, or 0 when it is missing.
        double operator[](const std::string& name) const;
    };

    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override;

    // The figures of the first benchmark whose name starts with `prefix`, or nullptr when it
    // was filtered out or failed.
    const Figures* find(const std::string& prefix) const;

private:
    std::map<std::string, Figures> results_;
};
