#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

// Starts the programs measured as whole processes and times them.
//
// The kernel carries a process's peak resident size across exec, so a probe started from
// the benchmark program would report at least that program's own peak. Probes are therefore
// started by a launcher forked at the top of main, before anything big is loaded; its peak is
// a few megabytes, far below any probe's. It also does the timing, from spawn to reaping.
class Launcher {
public:
    struct Request {
        std::vector<std::string> argv;        // the program first
        std::vector<std::string> environment; // NAME=VALUE, replacing NAME if inherited
        std::string output;                   // standard output and error go here
    };
    struct Outcome {
        double spawned_at = 0; // CLOCK_MONOTONIC seconds, taken right before the spawn
        double seconds = 0;    // spawn to reaping
        double cpu_seconds = 0;
        long maxrss_kb = 0;
        long faults = 0;
        int status = 0;
        int spawn_error = 0;
    };

    // Forks the launcher; call first thing in main, and once.
    static void start();

    static Outcome run(const Request& request);

    // The same in two steps, for a caller that must act while the program runs (and may
    // end it): begin returns its process id, or -1 when it could not be started.
    static pid_t begin(const Request& request);
    static Outcome finish();
};

// CLOCK_MONOTONIC, the clock the probes report their first paint on, in seconds.
double monotonic_seconds();
