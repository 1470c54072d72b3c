// An hour of the two one-second ticks on a clock moved by hand: no file access, no growth,
// no relayout of the main window.
#include "app/todo_app.h"
#include "bench/bench_services.h"
#include "bench/folder_watch.h"
#include "bench/process_readings.h"
#include "bench/run_data.h"
#include "bench/tick_effects.h"
#include "bench/window_waits.h"
#include "tests/support/fakes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

#include <malloc.h>

namespace {

constexpr long ticks_per_hour = 3600;

// Turns what one measured hour caused into counters and a label. It assigns rather than adds, so
// the figures are those of the latest iteration, and the effects must have been gathered over
// exactly ticks_per_hour steps, since painted_pct divides by that number.
void count_effects(benchmark::State& state, const TickEffects& effects, const QWidget& window) {
    const double window_area = static_cast<double>(window.width()) * window.height();
    state.counters["window_layouts"] = static_cast<double>(effects.main_window_layouts);
    long all_layouts = 0;
    std::string receivers;
    for (const auto& [receiver, count] : effects.layout_requests) {
        all_layouts += count;
        receivers +=
            (receivers.empty() ? "" : ", ") + receiver.toStdString() + " x" + std::to_string(count);
    }
    state.counters["layout_requests"] = static_cast<double>(all_layouts);
    state.counters["geometry_changes"] = static_cast<double>(effects.geometry_changes);
    // The painted area is a sum over the hour, so it is divided by the window area times the
    // steps: a 400 x 300 window has 120,000 pixels, and 1,200 painted per step give 4,320,000 /
    // 432,000,000, or 1 %.
    state.counters["painted_pct"] =
        100.0 * effects.painted_area / (window_area * static_cast<double>(ticks_per_hour));
    if (!receivers.empty())
        state.SetLabel("layout requests: " + receivers);
}

void idle_hour(benchmark::State& state) {
    auto messages = std::make_shared<RecordingMessages>();
    auto clock = std::make_shared<FakeClock>();
    QWidget window;
    ToDoApp app(&window, bench_services(run_data().idle_home, messages, clock));
    if (!show_and_paint(window)) {
        state.SkipWithError("the main window was never painted");
        return;
    }
    // The clock moves before the updates so that both read the new second; processEvents then
    // delivers the paint and layout events they caused within the same step.
    const auto tick = [&] {
        clock->advance(1);
        app.update_datetime();
        app.update_timer();
        QCoreApplication::processEvents();
    };
    // A task is running, so both labels change every tick. A first hour with a task fills
    // whatever caches the ticks touch (glyphs, time zone data, timer bookkeeping); the hour
    // measured is that of the next task, so it shows the same elapsed times again.
    app.start_time = clock->elapsed_seconds();
    for (long i = 0; i < ticks_per_hour; ++i)
        tick();
    app.start_time = clock->elapsed_seconds();

    FolderWatch watch(run_data().idle_home);
    if (!watch.ok()) {
        state.SkipWithError("inotify unavailable");
        return;
    }
    // Empties the queue, so the count read after the hour starts at zero.
    watch.take_events();
    const QString datetime_before = app.datetime_label->text();
    for (auto _ : state) {
        TickEffects effects(&window);
        const ProcessIo io_before = process_io();
        const std::size_t heap_before = mallinfo2().uordblks;
        const long rss_before = resident_kb();
        const auto start = SteadyClock::now();
        for (long i = 0; i < ticks_per_hour; ++i)
            tick();
        state.SetIterationTime(seconds_since(start));
        // Each step runs two updates, hence the factor 2: an hour done in 0.36 s gives 360,000 /
        // 7,200 = 50 us.
        state.counters["tick_us"] = seconds_since(start) * 1e6 / (2.0 * ticks_per_hour);
        const std::size_t heap_after = mallinfo2().uordblks;
        const long rss_after = resident_kb();
        const ProcessIo io_after = process_io();

        state.counters["file_events"] = static_cast<double>(watch.take_events());
        state.counters["heap_growth_B"] =
            static_cast<double>(heap_after) - static_cast<double>(heap_before);
        state.counters["rss_growth_kB"] = static_cast<double>(rss_after - rss_before);
        state.counters["syscr"] = static_cast<double>(io_after.syscr - io_before.syscr);
        state.counters["syscw"] = static_cast<double>(io_after.syscw - io_before.syscw);
        count_effects(state, effects, window);
    }
    // An unchanged label means the ticks did not reach the window, and low counters would then
    // prove nothing.
    if (app.datetime_label->text() == datetime_before)
        state.SkipWithError("the date/time label did not change");
}

} // namespace

// One iteration is already 3,600 steps, after an equally long warm-up outside the loop.
BENCHMARK(idle_hour)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
