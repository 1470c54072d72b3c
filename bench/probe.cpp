/*
 * Turns a set of options into a launcher request, runs the probe to its end and gathers the result
 * from two sources. Times and memory for the whole process come from the launcher's outcome, while
 * the paint and press figures are parsed from the text the probe wrote to its output file. Both
 * use the same monotonic clock, so a reported moment less the spawn time gives a duration.
 */
#include "bench/probe.h"

#include "bench/launcher.h"
#include "bench/paint_report.h"
#include "bench/run_data.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

namespace {

// A file that can't be opened gives an empty string, which the report readers treat as no report.
std::string text_of_file(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The line AfterFirstPaint's report printed, if any.
void read_paint_report(ProbeRun& run, double spawned_at) {
    // Searches the whole output, since other messages may come before the tag; only the first
    // report counts.
    const std::size_t at = run.output.find(paint_report_tag);
    if (at == std::string::npos)
        return;
    std::istringstream line(run.output.substr(at + std::strlen(paint_report_tag)));
    double painted_at = 0, cpu = 0;
    int width = 0, height = 0;
    // The fields are set only if all four numbers parse, so a line cut short leaves the defaults
    // in place.
    if (line >> painted_at >> cpu >> width >> height) {
        // Painted at 105.30 with the spawn at 105.00 gives 0.30 seconds.
        run.painted_seconds = painted_at - spawned_at;
        run.painted_cpu_seconds = cpu;
        run.painted_size = QSize(width, height);
    }
}

// The line report_press() printed, if any.
void read_press_report(ProbeRun& run, double spawned_at) {
    const std::size_t at = run.output.find(press_report_tag);
    if (at == std::string::npos)
        return;
    std::istringstream line(run.output.substr(at + std::strlen(press_report_tag)));
    double pressed_at = 0, cpu = 0;
    if (line >> pressed_at >> cpu) {
        run.pressed_seconds = pressed_at - spawned_at;
        run.pressed_cpu_seconds = cpu;
    }
}

} // namespace

Probe::Probe(std::string program, ProbeOptions options)
    : program_(std::move(program))
    , options_(std::move(options)) {}

ProbeRun Probe::run() const {
    const RunData& data = run_data();
    Launcher::Request request;
    // The wrapper comes first, so that it is the program spawned and gets the probe and its
    // arguments as its own: {"valgrind"} gives "valgrind probe args".
    request.argv = options_.wrapper;
    request.argv.push_back(program_);
    request.argv.insert(request.argv.end(), options_.arguments.begin(), options_.arguments.end());
    const QString home = options_.home.isEmpty() ? data.home : options_.home;
    const QString platform =
        options_.platform.isEmpty() ? QStringLiteral("offscreen") : options_.platform;
    request.environment = {"HOME=" + home.toStdString(),
                           "QT_QPA_PLATFORM=" + platform.toStdString()};
    if (options_.open_history)
        request.environment.emplace_back("KELVOTH_PROBE_OPEN_HISTORY=1");
    if (options_.open_estimates)
        request.environment.emplace_back("KELVOTH_PROBE_OPEN_ESTIMATES=1");
    // A default QSize is -1 by -1 and so not valid, which leaves the variable unset; 800 by 600 is
    // passed as "800x600".
    if (options_.window_size.isValid())
        request.environment.push_back(
            "KELVOTH_PROBE_SIZE=" + std::to_string(options_.window_size.width()) + "x" +
            std::to_string(options_.window_size.height()));
    if (!options_.text_file.isEmpty())
        request.environment.push_back("KELVOTH_PROBE_TEXT=" + options_.text_file.toStdString());
    if (!options_.fonts_for.isEmpty())
        request.environment.push_back("KELVOTH_PROBE_FONTS_FOR=" +
                                      options_.fonts_for.toStdString());
    request.output = data.child_output.toStdString();

    const Launcher::Outcome launched = Launcher::run(request);
    ProbeRun run;
    run.seconds = launched.seconds;
    run.cpu_seconds = launched.cpu_seconds;
    run.maxrss_kb = launched.maxrss_kb;
    run.faults = launched.faults;
    run.output = text_of_file(request.output);
    read_paint_report(run, launched.spawned_at);
    read_press_report(run, launched.spawned_at);
    // Checked before the status, which stays 0 when nothing was spawned and would read as a clean
    // exit.
    if (launched.spawn_error != 0)
        run.problem = "cannot start " + program_ + ": " + std::strerror(launched.spawn_error);
    else if (!WIFEXITED(launched.status) || WEXITSTATUS(launched.status) != 0)
        run.problem =
            program_ + " failed (status " + std::to_string(launched.status) + "): " + run.output;
    return run;
}
