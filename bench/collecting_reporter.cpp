#include "bench/collecting_reporter.h"

double CollectingReporter::Figures::operator[](const std::string& name) const {
    const auto it = counters.find(name);
    return it == counters.end() ? 0 : it->second;
}

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration)
            continue;
        Figures figures;
        figures.failed = run.error_occurred;
        figures.label = run.report_label;
        for (const auto& [name, counter] : run.counters)
            figures.counters[name] = counter.value;
        results_[run.benchmark_name()] = figures;
    }
    ConsoleReporter::ReportRuns(runs);
}

const CollectingReporter::Figures* CollectingReporter::find(const std::string& prefix) const {
    for (const auto& [name, figures] : results_)
        if (name.rfind(prefix, 0) == 0)
            return figures.failed ? nullptr : &figures;
    return nullptr;
}
