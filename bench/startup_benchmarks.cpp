// Start-up as a user waits for it: whole processes, from exec until the main window's pixels
// are painted, on the X platform (under the X server and session bus that scripts/bench.sh
// starts) and offscreen. Three sides run in turn, round by round:
//   kelvoth  the real main window, built as the program's entry point builds it
//   bare     a bare Qt label, the least a Qt Widgets program does
//   fonts    the main window's texts as bare labels in its fonts, in a window of its size:
//            the floor under KELVOTH's start-up that the window's fonts and size set
// Wall and processor time come from the probes' own report at the first paint; the
// instruction counts from callgrind running the same probes, counting up to the same point.
#include "bench/probe.h"
#include "bench/process_readings.h"
#include "bench/rounds.h"
#include "bench/run_data.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <optional>

namespace {

struct Side {
    std::string name;
    Probe probe;
};

const std::vector<std::pair<std::string, std::string>> startup_pairs = {
    {"kelvoth", "fonts"}, {"kelvoth", "bare"}, {"fonts", "bare"}};

void skip(benchmark::State& state, const std::string& why) {
    state.SkipWithError(why.c_str());
    for (auto _ : state) {
    }
}

// The three sides on `platform`; the fonts probe gets the main window's size there, which
// an untimed run of the real window tells. Nothing when that run fails (`problem` says why).
std::optional<std::vector<Side>> startup_sides(const QString& platform,
                                               const std::vector<std::string>& wrapper,
                                               std::string& problem) {
    if (platform == QLatin1String("xcb") && !qEnvironmentVariableIsSet("DISPLAY")) {
        problem = "no X display; scripts/bench.sh starts one";
        return std::nullopt;
    }
    ProbeOptions options;
    options.platform = platform;
    const ProbeRun sizing = Probe(KELVOTH_STARTUP_PROBE, options).run();
    if (!sizing.problem.empty() || !sizing.painted_size.isValid()) {
        problem = sizing.problem.empty() ? "the main window made no paint report" : sizing.problem;
        return std::nullopt;
    }
    options.wrapper = wrapper;
    ProbeOptions fonts = options;
    fonts.window_size = sizing.painted_size;
    return std::vector<Side>{{"kelvoth", Probe(KELVOTH_STARTUP_PROBE, options)},
                             {"bare", Probe(KELVOTH_BARE_PROBE, options)},
                             {"fonts", Probe(KELVOTH_FONTS_PROBE, fonts)}};
}

void startup(benchmark::State& state, const QString& platform) {
    std::string problem;
    const auto sides = startup_sides(platform, {}, problem);
    if (!sides)
        return skip(state, problem);
    // One untimed run of each fills the file system and font caches for all alike.
    for (const Side& side : *sides)
        side.probe.run();
    Rounds rounds;
    for (auto _ : state) {
        double round_seconds = 0;
        for (const Side& side : *sides) {
            const ProbeRun run = side.probe.run();
            if (run.problem.empty() && run.painted_seconds <= 0)
                problem = side.name + " made no paint report: " + run.output;
            if (!run.problem.empty() || !problem.empty())
                return state.SkipWithError((run.problem + problem).c_str());
            rounds.add("wall", side.name, run.painted_seconds * 1e3);
            rounds.add("cpu", side.name, run.painted_cpu_seconds * 1e3);
            rounds.add("peak", side.name, static_cast<double>(run.maxrss_kb) / 1024.0);
            round_seconds += run.painted_seconds;
        }
        state.SetIterationTime(round_seconds);
    }
    rounds.report(state, startup_pairs);
}

void instructions(benchmark::State& state, const QString& platform) {
    const std::string counts = file_in(run_data().root.path(), "callgrind.out").toStdString();
    std::string problem;
    const auto sides = startup_sides(
        platform,
        {"valgrind", "--tool=callgrind", "--collect-atstart=yes", "--callgrind-out-file=" + counts},
        problem);
    if (!sides)
        return skip(state, problem);
    Rounds rounds;
    for (auto _ : state) {
        for (const Side& side : *sides) {
            std::remove(counts.c_str());
            const ProbeRun run = side.probe.run();
            const auto count = callgrind_instructions(counts);
            if (!run.problem.empty() || !count)
                return state.SkipWithError(
                    (side.name + " under callgrind: " + run.problem + run.output).c_str());
            rounds.add("instructions", side.name, *count / 1e6);
        }
        state.SetIterationTime(1);
    }
    rounds.report(state, startup_pairs);
}

void startup_x(benchmark::State& state) { startup(state, QStringLiteral("xcb")); }
void startup_offscreen(benchmark::State& state) { startup(state, QStringLiteral("offscreen")); }
void instructions_x(benchmark::State& state) { instructions(state, QStringLiteral("xcb")); }
void instructions_offscreen(benchmark::State& state) {
    instructions(state, QStringLiteral("offscreen"));
}

} // namespace

BENCHMARK(startup_x)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(startup_offscreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(instructions_x)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(instructions_offscreen)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);
