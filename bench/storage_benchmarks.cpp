// The two writes a user waits for, each against the same bytes written by the same
// replace-and-sync path the program's saves take:
//   save point, full queue    vs writing the same bytes with QSaveFile
//   ToDoApp::wrap_up onto     vs reading the history file and replacing it, and the saved
//   ten years of history         state, with the same bytes unchanged
// Both sides rewrite the same files and restore them untimed, so the file system sees the
// same pattern.
#include "app/todo_app.h"
#include "bench/bench_services.h"
#include "bench/fixtures.h"
#include "bench/run_data.h"
#include "bench/samples.h"
#include "storage/file_io.h"
#include "tests/support/fakes.h"

#include <benchmark/benchmark.h>

#include <QSaveFile>
#include <QWidget>

namespace {

void save_point(benchmark::State& state) {
    const QString path = file_in(run_data().save_home, "todo_data.json");
    Samples samples;
    std::size_t bytes_written = 0;
    for (auto _ : state) {
        samples.start();
        const std::string bytes = run_data().full_queue.write();
        const auto problem = replace_file(path, bytes);
        samples.stop(state);
        if (problem) {
            state.SkipWithError(problem->c_str());
            break;
        }
        bytes_written = bytes.size();
    }
    samples.report(state);
    state.counters["bytes"] = static_cast<double>(bytes_written);
}

void save_point_baseline(benchmark::State& state) {
    const QString path = file_in(run_data().save_home, "todo_data.json");
    const std::string bytes = run_data().full_queue.write();
    Samples samples;
    for (auto _ : state) {
        samples.start();
        QSaveFile file(path);
        const bool ok = file.open(QIODevice::WriteOnly) &&
                        file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                            static_cast<qint64>(bytes.size()) &&
                        file.commit();
        samples.stop(state);
        if (!ok) {
            state.SkipWithError("QSaveFile failed");
            break;
        }
    }
    samples.report(state);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void restore_wrap_home() {
    fixtures::put_file(file_in(run_data().wrap_home, "task_history.json"),
                       run_data().ten_years.bytes);
    fixtures::put_file(file_in(run_data().wrap_home, "todo_data.json"),
                       run_data().saved_state_bytes);
}

// Whatever ToDoApp::wrap_up does with ten years of history and a day of summaries.
void wrap_up(benchmark::State& state) {
    restore_wrap_home();
    auto messages = std::make_shared<RecordingMessages>();
    QWidget window;
    ToDoApp app(&window, bench_services(run_data().wrap_home, messages));
    Samples samples;
    for (auto _ : state) {
        app.completed_tasks = run_data().day_of_summaries;
        samples.start();
        app.wrap_up();
        samples.stop(state);
        if (!messages->boxes.empty() || !app.completed_tasks.empty()) {
            state.SkipWithError(("wrap-up failed: " + last_box(*messages)).c_str());
            break;
        }
        restore_wrap_home();
    }
    samples.report(state);
}

// Reading the history file and replacing it and the saved state unchanged, through the
// program's own replace-and-sync path: the least any wrap-up that keeps both files durable
// does.
void wrap_up_baseline(benchmark::State& state) {
    const QString history_path = file_in(run_data().wrap_home, "task_history.json");
    const QString saved_path = file_in(run_data().wrap_home, "todo_data.json");
    restore_wrap_home();
    Samples samples;
    for (auto _ : state) {
        samples.start();
        auto file = read_file(history_path);
        auto problem = replace_file(history_path, *file.value());
        if (!problem)
            problem = replace_file(saved_path, run_data().saved_state_bytes);
        samples.stop(state);
        if (problem) {
            state.SkipWithError(problem->c_str());
            break;
        }
        restore_wrap_home();
    }
    samples.report(state);
}

} // namespace

BENCHMARK(save_point)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(save_point_baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(wrap_up)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.5);
BENCHMARK(wrap_up_baseline)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
