/*
 * Builds the files and expected texts that the benchmarks share, in one temporary folder.
 * make_run_data must run before run_data is used, and drop_run_data ends the life of everything
 * obtained from it. Each history is written by the fixtures, read back as bytes, and opened in the
 * real window to learn the text it shows.
 */
#include "bench/run_data.h"

#include "app/todo_app.h"
#include "bench/bench_services.h"
#include "bench/fixtures.h"
#include "bench/window_waits.h"
#include "storage/file_io.h"
#include "tests/support/fakes.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QWidget>

#include <memory>
#include <stdexcept>

namespace {

// Null outside the span between make_run_data and drop_run_data; run_data dereferences it without
// a check.
std::unique_ptr<RunData> data;

// The text of the history window that "Historical data" opens in `home`.
std::string shown_history_text(const QString& home) {
    // Declared before the app, which is given its address, so that it is destroyed after it.
    QWidget window;
    ToDoApp app(&window, bench_services(home, std::make_shared<RecordingMessages>()));
    // Taken before the window opens: the history window is then recognised as a top-level widget
    // that was not there earlier. The text stays empty if no new window holds a text area.
    const QWidgetList before = QApplication::topLevelWidgets();
    app.show_historical_data();
    QString text;
    for (QWidget* opened : QApplication::topLevelWidgets())
        if (!before.contains(opened))
            if (const auto* area = opened->findChild<QPlainTextEdit*>())
                text = area->toPlainText();
    close_windows_except(&window);
    return text.toStdString();
}

// The order matters: the folder comes before its files, and the history must be on disk before the
// window can show it.
HistoryHome history_home(const QDir& root, const char* name, std::size_t days) {
    HistoryHome result;
    root.mkdir(QString::fromLatin1(name));
    result.home = root.filePath(QString::fromLatin1(name));
    fixtures::write_home(result.home, days);
    result.bytes = read_file(file_in(result.home, "task_history.json")).value().bytes;
    result.text = shown_history_text(result.home);
    result.text_file = root.filePath(QString::fromLatin1(name) + QStringLiteral("-text.txt"));
    fixtures::put_file(result.text_file, result.text);
    return result;
}

} // namespace

QString file_in(const QString& folder, const char* name) {
    return QDir(folder).filePath(QString::fromLatin1(name));
}

void make_run_data() {
    data = std::make_unique<RunData>();
    // Checked before the path is used, since every other path is built upon it.
    if (!data->root.isValid())
        throw std::runtime_error("no temporary folder");
    const QDir root(data->root.path());
    data->ten_years = history_home(root, "home", fixtures::history_days);
    data->century = history_home(root, "century", fixtures::century_days);
    data->first_week = history_home(root, "first-week", 7);
    data->first_month = history_home(root, "first-month", 30);
    data->home = data->ten_years.home;
    data->saved_state_bytes = read_file(file_in(data->home, "todo_data.json")).value().bytes;

    // The folder for saving is left empty here, while the wrap-up and idle folders get full homes
    // of their own, so writing to them leaves the homes that are only read unchanged.
    for (const char* name : {"save", "wrap", "idle", "first-day"})
        root.mkdir(QString::fromLatin1(name));
    data->save_home = root.filePath(QStringLiteral("save"));
    data->wrap_home = root.filePath(QStringLiteral("wrap"));
    data->idle_home = root.filePath(QStringLiteral("idle"));
    data->first_day_home = root.filePath(QStringLiteral("first-day"));
    data->child_output = root.filePath(QStringLiteral("child-output.txt"));
    data->task_names_file = root.filePath(QStringLiteral("task-names.txt"));
    fixtures::put_file(data->task_names_file, fixtures::task_names());
    for (const QString& home : {data->wrap_home, data->idle_home})
        fixtures::write_home(home);
    // Only the saved state is copied, which makes this a home without history.
    fixtures::put_file(file_in(data->first_day_home, "todo_data.json"), data->saved_state_bytes);
    data->full_queue = fixtures::saved_state(21, true, 21);
    data->day_of_summaries = fixtures::summaries(fixtures::summaries_per_day, 7);
}

const RunData& run_data() { return *data; }

// Destroying the QTemporaryDir also removes the folder from disk, and references from run_data
// dangle afterwards.
void drop_run_data() { data.reset(); }
