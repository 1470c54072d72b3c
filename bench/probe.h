#pragma once

#include <QSize>
#include <QString>

#include <string>
#include <vector>

// How to run a probe program.
struct ProbeOptions {
    QString home;                       // HOME; empty: the ten-year home
    QString platform;                   // QT_QPA_PLATFORM; empty: offscreen
    bool open_history = false;          // and report the press and the history window's paint
    bool open_estimates = false;        // the same for the Estimates window
    QSize window_size;                  // KELVOTH_PROBE_SIZE, for the fonts probe
    QString text_file;                  // KELVOTH_PROBE_TEXT, for the text area probe
    QString fonts_for;                  // KELVOTH_PROBE_FONTS_FOR, for the start-up probe
    std::vector<std::string> wrapper;   // a command the probe runs under, such as valgrind
    std::vector<std::string> arguments; // the probe's own
};

// One run of a probe as a whole process, through the launcher.
struct ProbeRun {
    double seconds = 0;     // spawn to reaping
    double cpu_seconds = 0; // the whole process, by the kernel's accounting
    // From the probe's own report, taken right after its window's first paint reached the
    // display; 0 when it made none (when it ran under a wrapper, say).
    double painted_seconds = 0; // spawn to painted
    double painted_cpu_seconds = 0;
    // From its report of a press (a window opened after the main window's paint); 0 when none.
    double pressed_seconds = 0;
    double pressed_cpu_seconds = 0;
    QSize painted_size;
    long maxrss_kb = 0;
    long faults = 0;
    std::string output;  // what it printed
    std::string problem; // empty when it ran and exited with 0
};

class Probe {
public:
    Probe(std::string program, ProbeOptions options);

    ProbeRun run() const;

private:
    std::string program_;
    ProbeOptions options_;
};
