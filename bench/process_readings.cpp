/*
 * Takes readings of the current process from clocks, getrusage and /proc, and pulls the
 * instruction count out of a callgrind file.
 */
#include "bench/process_readings.h"

#include <fstream>
#include <string>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

double seconds_since(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

long minor_faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

ProcessIo process_io() {
    ProcessIo io;
    std::ifstream file("/proc/self/io");
    std::string key;
    long value = 0;
    // Each line is a name and a number, such as "syscr: 12"; names not matched below are skipped.
    while (file >> key >> value) {
        if (key == "syscr:")
            io.syscr = value;
        else if (key == "syscw:")
            io.syscw = value;
    }
    return io;
}

long resident_kb() {
    std::ifstream file("/proc/self/statm");
    long size = 0, resident = 0;
    file >> size >> resident;
    // statm counts pages, so with 4096-byte pages 250 resident pages make 1000 KB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::optional<double> callgrind_instructions(const std::string& callgrind_output) {
    std::ifstream file(callgrind_output);
    std::string line;
    // The first line that starts with either word wins: "totals: 1500" gives 1500. A file that is
    // missing or has neither line gives no value.
    while (std::getline(file, line))
        if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
            return std::stod(line.substr(line.find(':') + 1));
    return std::nullopt;
}
