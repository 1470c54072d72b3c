/*
 * Times single iterations and reports their medians as counters. start and stop enclose the
 * measured work, add takes figures measured elsewhere, and report comes after the last iteration.
 */
#include "bench/samples.h"

#include <algorithm>

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count averages the middle two: {1, 3, 4, 10} gives 3.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

void Samples::start() {
    wall_start_ = SteadyClock::now();
    cpu_start_ = cpu_seconds();
    faults_start_ = minor_faults();
}

void Samples::stop(benchmark::State& state) {
    add(state, seconds_since(wall_start_), cpu_seconds() - cpu_start_,
        minor_faults() - faults_start_);
}

void Samples::add(benchmark::State& state, double wall, double cpu, long faults) {
    // Hands the benchmark library the same wall time, in seconds, that is kept for the median.
    state.SetIterationTime(wall);
    wall_.push_back(wall);
    cpu_.push_back(cpu);
    faults_ += faults;
}

void Samples::report(benchmark::State& state) const {
    // Without samples there is no minimum to dereference and no count to divide by.
    if (wall_.empty())
        return;
    state.counters["median_ms"] = median(wall_) * 1e3;
    state.counters["min_ms"] = *std::min_element(wall_.begin(), wall_.end()) * 1e3;
    state.counters["max_ms"] = *std::max_element(wall_.begin(), wall_.end()) * 1e3;
    state.counters["cpu_ms"] = median(cpu_) * 1e3;
    state.counters["faults"] = static_cast<double>(faults_) / static_cast<double>(wall_.size());
}
