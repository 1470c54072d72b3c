// The two writes a user waits for, each against the same bytes written by the same
// replace-and-sync path the program's saves take:
//   save point, full queue    vs writing the same bytes with QSaveFile
//   ToDoApp::wrap_up onto     vs reading the history file and taking the wrap-up's replace-
//   ten years of history         and-sync steps with the same bytes unchanged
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
        const auto replaced = replace_file(path, bytes);
        samples.stop(state);
        if (!replaced.ok()) {
            state.SkipWithError(replaced.error().c_str());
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
        // Only the history: the saved state is as this wrap-up wrote it, and the program
        // would take any other bytes there for a change made outside it.
        fixtures::put_file(file_in(run_data().wrap_home, "task_history.json"),
                           run_data().ten_years.bytes);
    }
    samples.report(state);
}

// Reading the history file, then the steps of the wrap-up's replace-and-sync path with the
// bytes unchanged: the history replaced, a record of the saved state's size written beside it
// (what makes a wrap-up cut short finish once, not twice), the saved state replaced, and the
// record removed. The least any wrap-up that keeps both files durable does.
Result<void> rewrite_unchanged(const QString& history_path, const QString& record_path,
                               const QString& saved_path) {
    auto history = read_file(history_path);
    if (!history.ok())
        return Failure{history.error()};
    for (const auto& [path, bytes] :
         {std::pair{history_path, std::string_view(history.value().bytes)},
          std::pair{record_path, std::string_view(run_data().saved_state_bytes)},
          std::pair{saved_path, std::string_view(run_data().saved_state_bytes)}})
        if (auto replaced = replace_file(path, bytes); !replaced.ok())
            return Failure{replaced.error()};
    return remove_file(record_path);
}

void wrap_up_baseline(benchmark::State& state) {
    const QString& home = run_data().wrap_home;
    restore_wrap_home();
    Samples samples;
    for (auto _ : state) {
        samples.start();
        const auto rewritten =
            rewrite_unchanged(file_in(home, "task_history.json"), file_in(home, "wrap-up-record"),
                              file_in(home, "todo_data.json"));
        samples.stop(state);
        if (!rewritten.ok()) {
            state.SkipWithError(rewritten.error().c_str());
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
