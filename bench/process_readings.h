#pragma once

#include <chrono>
#include <optional>
#include <string>

// What the kernel counts for this process, read between the steps a benchmark times.

using SteadyClock = std::chrono::steady_clock;

double seconds_since(SteadyClock::time_point start);

// Processor time of this process, all threads, user and system.
double cpu_seconds();

long minor_faults();

struct ProcessIo {
    long syscr = 0; // read-like system calls
    long syscw = 0; // write-like system calls
};
ProcessIo process_io();

long resident_kb();

// Callgrind's count of instructions executed, from the totals line of the file it wrote.
std::optional<double> callgrind_instructions(const std::string& callgrind_output);
