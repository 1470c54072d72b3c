// The Estimates window against the history window, on the same history:
//   in this process, as the history window's own rows: opening it until painted, ten and a
//   hundred years, each side the median of its iterations
//   whole processes that open one or the other right after the main window's first paint, the
//   two run in turn, round by round, each timed from its press to the new window's first
//   paint (the probes report both), on X and offscreen, with callgrind's instructions for the
//   same stretch
//   repainting the open window, a hundred years against ten
//   the peak memory of opening it on ten and a hundred years, above the same window on no
//   history file, per byte of the file (whole processes)
// Every figure includes the table of the tasks that recur: each of the data's 32 task names
// comes back over a thousand times in ten years, and a run whose window lists none is refused.
#include "app/estimates/estimates_window.h"
#include "app/todo_app.h"
#include "bench/bench_services.h"
#include "bench/new_window_paint.h"
#include "bench/probe.h"
#include "bench/process_readings.h"
#include "bench/rounds.h"
#include "bench/run_data.h"
#include "bench/samples.h"
#include "bench/window_waits.h"
#include "tests/support/fakes.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QString>
#include <QTableView>
#include <QWidget>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Whether the window shows what a real history gives it, the table of recurring tasks among it.
bool shows_everything(const EstimatesWindow* window, const RecordingMessages& messages) {
    return messages.boxes.empty() && window->recurring_table()->model()->rowCount() > 0;
}

// Argument 10 or 100: the years of history.
void estimates_window(benchmark::State& state) {
    const HistoryHome& history = state.range(0) == 100 ? run_data().century : run_data().ten_years;
    auto messages = std::make_shared<RecordingMessages>();
    QWidget window;
    const Services services = bench_services(history.home, messages);
    ToDoApp app(&window, services);
    if (!show_and_paint(window)) {
        state.SkipWithError("the main window was never painted");
        return;
    }
    const EstimatesSetup setup{app.historical_file_name,
                               {app.historical_file_name, app.file_name},
                               messages,
                               services.files};
    Samples samples;
    for (auto _ : state) {
        NewWindowPaint watch(&window);
        samples.start();
        const EstimatesWindow* estimates = open_estimates_window(&window, setup);
        const bool painted = process_until([&watch] { return watch.painted; });
        samples.stop(state);
        if (!painted || !shows_everything(estimates, *messages)) {
            state.SkipWithError("the Estimates window was not painted, showed an error, or "
                                "listed no recurring tasks");
            break;
        }
        close_windows_except(&window);
    }
    samples.report(state);
}

// Drawing the open window again, as a covered window is uncovered or a theme changes: its
// charts draw periods and cells, whatever the number of tasks behind them, so that a hundred
// years repaint as fast as ten. Argument 10 or 100: the years of history.
void estimates_repaint(benchmark::State& state) {
    const HistoryHome& history = state.range(0) == 100 ? run_data().century : run_data().ten_years;
    auto messages = std::make_shared<RecordingMessages>();
    QWidget window;
    const Services services = bench_services(history.home, messages);
    ToDoApp app(&window, services);
    if (!show_and_paint(window)) {
        state.SkipWithError("the main window was never painted");
        return;
    }
    NewWindowPaint watch(&window);
    EstimatesWindow* estimates =
        open_estimates_window(&window, {app.historical_file_name,
                                        {app.historical_file_name, app.file_name},
                                        messages,
                                        services.files});
    if (!process_until([&watch] { return watch.painted; }) ||
        !shows_everything(estimates, *messages)) {
        state.SkipWithError("the Estimates window was not painted, showed an error, or listed "
                            "no recurring tasks");
        return;
    }
    Samples samples;
    for (auto _ : state) {
        samples.start();
        estimates->repaint();
        samples.stop(state);
    }
    samples.report(state);
    close_windows_except(&window);
}

const std::vector<std::pair<std::string, std::string>> opening_pairs = {{"estimates", "history"}};

Probe opening(const QString& home, const QString& platform, bool estimates,
              std::vector<std::string> wrapper = {}, const QString& fonts_for = {}) {
    ProbeOptions options;
    options.home = home;
    options.platform = platform;
    options.open_history = !estimates;
    options.open_estimates = estimates;
    options.wrapper = std::move(wrapper);
    options.fonts_for = fonts_for;
    return Probe(KELVOTH_STARTUP_PROBE, options);
}

// The problem with a run, or nothing: it must have reported its press and its window's paint.
std::string problem_of(const ProbeRun& run, const std::string& side) {
    if (!run.problem.empty())
        return side + ": " + run.problem;
    if (run.pressed_seconds <= 0 || run.painted_seconds <= run.pressed_seconds)
        return side + " reported no press and paint: " + run.output;
    return {};
}

void opening_rounds(benchmark::State& state, const QString& platform, const HistoryHome& history) {
    if (platform == QLatin1String("xcb") && !qEnvironmentVariableIsSet("DISPLAY")) {
        state.SkipWithError("no X display; scripts/bench.sh starts one");
        for (auto _ : state) {
        }
        return;
    }
    const std::vector<std::pair<std::string, Probe>> sides = {
        {"history", opening(history.home, platform, false)},
        {"estimates", opening(history.home, platform, true)}};
    // One untimed run of each fills the file system and font caches for both alike.
    for (const auto& [name, probe] : sides)
        (void)probe.run();
    Rounds rounds;
    for (auto _ : state) {
        double round_seconds = 0;
        for (const auto& [name, probe] : sides) {
            const ProbeRun run = probe.run();
            if (const std::string problem = problem_of(run, name); !problem.empty())
                return state.SkipWithError(problem.c_str());
            const double seconds = run.painted_seconds - run.pressed_seconds;
            rounds.add("wall", name, seconds * 1e3);
            rounds.add("cpu", name, (run.painted_cpu_seconds - run.pressed_cpu_seconds) * 1e3);
            round_seconds += seconds;
        }
        state.SetIterationTime(round_seconds);
    }
    rounds.report(state, opening_pairs);
}

void estimates_opening_x(benchmark::State& state) {
    opening_rounds(state, QStringLiteral("xcb"), run_data().ten_years);
}
void estimates_opening_offscreen(benchmark::State& state) {
    opening_rounds(state, QStringLiteral("offscreen"), run_data().ten_years);
}
void estimates_opening_century(benchmark::State& state) {
    opening_rounds(state, QStringLiteral("offscreen"), run_data().century);
}

// Callgrind counts from the press (report_press starts it) to the paint (report_first_paint
// stops it).
void estimates_instructions(benchmark::State& state) {
    const std::string counts = file_in(run_data().root.path(), "callgrind.out").toStdString();
    const std::vector<std::string> callgrind = {
        "valgrind", "--tool=callgrind", "--collect-atstart=no", "--callgrind-out-file=" + counts};
    const QString platform = QStringLiteral("offscreen");
    const std::vector<std::pair<std::string, Probe>> sides = {
        {"history", opening(run_data().ten_years.home, platform, false, callgrind)},
        {"estimates", opening(run_data().ten_years.home, platform, true, callgrind)}};
    Rounds rounds;
    for (auto _ : state) {
        for (const auto& [name, probe] : sides) {
            std::remove(counts.c_str());
            const ProbeRun run = probe.run();
            const auto count = callgrind_instructions(counts);
            if (!run.problem.empty() || !count)
                return state.SkipWithError(
                    (name + " under callgrind: " + run.problem + run.output).c_str());
            rounds.add("instructions", name, *count / 1e6);
        }
        state.SetIterationTime(1);
    }
    rounds.report(state, opening_pairs);
}

// Peak resident sizes of whole processes opening the Estimates window, in turn round by
// round: on no history file, on the first month, on ten and on a hundred years. Each process
// first draws every task name of the data, so that the fonts they need are loaded on every
// side: the table draws only the rows in view, and which names sort into them differs with
// the history (a Japanese one in ten years, none in the first month), so that otherwise a
// font for one name in view (3.5 MB of Noto CJK) would count as if it grew with the file.
void estimates_memory(benchmark::State& state) {
    const RunData& data = run_data();
    const QString platform = QStringLiteral("offscreen");
    const auto side = [&data, &platform](const QString& home) {
        return opening(home, platform, true, {}, data.task_names_file);
    };
    const std::vector<std::pair<std::string, Probe>> sides = {
        {"empty", side(data.first_day_home)},
        {"first_month", side(data.first_month.home)},
        {"ten_years", side(data.ten_years.home)},
        {"century", side(data.century.home)},
    };
    Rounds rounds;
    for (auto _ : state) {
        for (const auto& [name, probe] : sides) {
            const ProbeRun run = probe.run();
            if (!run.problem.empty())
                return state.SkipWithError(run.problem.c_str());
            rounds.add("peak_kB", name, static_cast<double>(run.maxrss_kb));
        }
        state.SetIterationTime(1);
    }
    rounds.report(state, {});
    state.counters["bytes first_month"] = static_cast<double>(data.first_month.bytes.size());
    state.counters["bytes ten_years"] = static_cast<double>(data.ten_years.bytes.size());
    state.counters["bytes century"] = static_cast<double>(data.century.bytes.size());
}

} // namespace

// As the history window's rows: many short openings of ten years, a few of a hundred.
BENCHMARK(estimates_window)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(10)->MinTime(1.5);
BENCHMARK(estimates_window)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(100)
    ->Iterations(3);
BENCHMARK(estimates_repaint)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(10)
    ->Arg(100)
    ->Iterations(60);
BENCHMARK(estimates_opening_x)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(estimates_opening_offscreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);
BENCHMARK(estimates_opening_century)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(estimates_instructions)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);
BENCHMARK(estimates_memory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
