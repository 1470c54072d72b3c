#pragma once

#include "bench/process_readings.h"

#include <benchmark/benchmark.h>

#include <vector>

// Per-iteration samples of one benchmark; the median resists the odd slow fsync or scheduler
// hiccup. The processor time and page faults beside it tell computing from waiting: on a
// busy machine the wall time of computing grows, that of waiting for the disk much less.
class Samples {
public:
    // Brackets one timed stretch.
    void start();
    void stop(benchmark::State& state);
    // For stretches timed elsewhere, as whole processes are.
    void add(benchmark::State& state, double wall, double cpu, long faults);
    // median_ms, min_ms, max_ms, cpu_ms (median) and faults (mean) as counters.
    void report(benchmark::State& state) const;

private:
    std::vector<double> wall_;
    std::vector<double> cpu_;
    long faults_ = 0;
    SteadyClock::time_point wall_start_;
    double cpu_start_ = 0;
    long faults_start_ = 0;
};

// The middle value; the mean of the two middle ones for an even count. 0 when empty.
double median(std::vector<double> values);
