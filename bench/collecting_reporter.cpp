/*
 * Stores the figures of each iteration run under its full benchmark name while the console output
 * goes on as usual, so that they can be looked up by name prefix later.
 */
#include "bench/collecting_reporter.h"

double CollectingReporter::Figures::operator[](const std::string& name) const {
    const auto it = counters.find(name);
    return it == counters.end() ? 0 : it->second;
}

namespace {

// Google Benchmark 1.8 replaced a run's `error_occurred` with `skipped` (Debian 12 has 1.7,
// Debian 13 has 1.9).
template <typename Run> bool failed(const Run& run) {
    // Only the branch whose member exists is compiled, which needs `Run` to be a template
    // parameter.
    if constexpr (requires { run.skipped; })
        return run.skipped != 0;
    else
        return run.error_occurred;
}

} // namespace

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration)
            continue;
        Figures figures;
        figures.failed = failed(run);
        figures.label = run.report_label;
        for (const auto& [name, counter] : run.counters)
            figures.counters[name] = counter.value;
        results_[run.benchmark_name()] = figures;
    }
    ConsoleReporter::ReportRuns(runs);
}

const CollectingReporter::Figures* CollectingReporter::find(const std::string& prefix) const {
    // First in name order, not run order; a failed first match ends the search.
    for (const auto& [name, figures] : results_)
        if (name.rfind(prefix, 0) == 0)
            return figures.failed ? nullptr : &figures;
    return nullptr;
}
