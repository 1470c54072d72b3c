// The history window on ten and on a hundred years of history:
//   opening it, until painted         vs setPlainText of the same text in a shown text area
//   the peak memory of opening it     above the same window opened on the history's first
//                                     week, per byte more in the file (whole processes; for
//                                     reference, a bare text area given the same text)
#include "app/todo_app.h"
#include "bench/bench_services.h"
#include "bench/new_window_paint.h"
#include "bench/paint_watch.h"
#include "bench/probe.h"
#include "bench/rounds.h"
#include "bench/run_data.h"
#include "bench/samples.h"
#include "bench/window_waits.h"
#include "tests/support/fakes.h"

#include <benchmark/benchmark.h>

#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Argument 10 or 100: the years of history.
const HistoryHome& history_of(const benchmark::State& state) {
    return state.range(0) == 100 ? run_data().century : run_data().ten_years;
}

void history_window(benchmark::State& state) {
    const HistoryHome& history = history_of(state);
    auto messages = std::make_shared<RecordingMessages>();
    QWidget window;
    ToDoApp app(&window, bench_services(history.home, messages));
    if (!show_and_paint(window)) {
        state.SkipWithError("the main window was never painted");
        return;
    }
    Samples samples;
    for (auto _ : state) {
        NewWindowPaint watch(&window);
        samples.start();
        app.show_historical_data();
        const bool painted = process_until([&watch] { return watch.painted; });
        samples.stop(state);
        if (!painted || !messages->boxes.empty()) {
            state.SkipWithError("the history window was not painted, or showed an error");
            break;
        }
        close_windows_except(&window);
    }
    samples.report(state);
}

void history_window_baseline(benchmark::State& state) {
    const QString text = QString::fromStdString(history_of(state).text);
    QWidget window;
    window.resize(500, 400);
    auto* stack = new QVBoxLayout(&window);
    auto* area = new QPlainTextEdit(&window);
    stack->addWidget(area);
    if (!show_and_paint(window)) {
        state.SkipWithError("the window was never painted");
        return;
    }
    Samples samples;
    for (auto _ : state) {
        AfterFirstPaint watch(area->viewport(), {});
        samples.start();
        area->setPlainText(text);
        const bool painted = process_until([&watch] { return watch.painted(); });
        samples.stop(state);
        area->viewport()->removeEventFilter(&watch);
        if (!painted) {
            state.SkipWithError("the text was never painted");
            break;
        }
        area->clear();
        QCoreApplication::processEvents();
    }
    samples.report(state);
}

// Peak resident sizes of whole processes, run in turn round by round: KELVOTH opening the
// history window on no history, on the first week, on ten and on a hundred years; and, for
// reference, a bare label and bare text areas given the same texts. The first week fills the
// window with the same scripts as the long histories' first screen, so the fonts they need
// are loaded on both sides and what is left grows with the file.
void history_memory(benchmark::State& state) {
    const RunData& data = run_data();
    const auto opening = [](const QString& home) {
        ProbeOptions options;
        options.home = home;
        options.open_history = true;
        return Probe(KELVOTH_STARTUP_PROBE, options);
    };
    const auto text_area = [](const QString& text_file) {
        ProbeOptions options;
        options.text_file = text_file;
        return Probe(KELVOTH_TEXT_PROBE, options);
    };
    const std::vector<std::pair<std::string, Probe>> sides = {
        {"bare", Probe(KELVOTH_BARE_PROBE, {})},
        {"empty", opening(data.first_day_home)},
        {"first_week", opening(data.first_week.home)},
        {"ten_years", opening(data.ten_years.home)},
        {"century", opening(data.century.home)},
        {"text_ten_years", text_area(data.ten_years.text_file)},
        {"text_century", text_area(data.century.text_file)},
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
    state.counters["bytes first_week"] = static_cast<double>(data.first_week.bytes.size());
    state.counters["bytes ten_years"] = static_cast<double>(data.ten_years.bytes.size());
    state.counters["bytes century"] = static_cast<double>(data.century.bytes.size());
}

} // namespace

// Ten years: many short openings; a hundred years: a few long ones.
BENCHMARK(history_window)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(10)->MinTime(1.5);
BENCHMARK(history_window)->UseManualTime()->Unit(benchmark::kMillisecond)->Arg(100)->Iterations(3);
BENCHMARK(history_window_baseline)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(10)
    ->MinTime(1.5);
BENCHMARK(history_window_baseline)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Arg(100)
    ->Iterations(3);
BENCHMARK(history_memory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
