#pragma once

#include "storage/saved_state.h"

#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

// One length of history on disk, and what the history window shows for it.
struct HistoryHome {
    QString home;      // the 20-task saved state and the history; only read
    std::string bytes; // the history file
    std::string text;  // the history window's text, as toPlainText gives it
    QString text_file; // the same text, for the bare text area probe
};

// The data files of one run, written once before the first benchmark into a temporary
// folder, and what the benchmarks compare against. Needs the QApplication.
struct RunData {
    QTemporaryDir root;
    QString home;            // ten_years.home
    HistoryHome ten_years;   // 3,650 dates
    HistoryHome century;     // 36,500 dates
    HistoryHome first_week;  // the first 7 of those dates: a window's worth, every script
    HistoryHome first_month; // the first 30: every task name done three times or more
    QString save_home;       // the save point writes here
    QString wrap_home;       // the wrap-up writes here, ten years of history
    QString idle_home;       // watched during the idle hour
    QString first_day_home;  // the 20-task saved state and no history yet
    QString task_names_file; // every task name in the data, one per line
    QString child_output;
    std::string saved_state_bytes; // the 20-task state, as in every home
    SavedState full_queue;         // 21 long, non-ASCII tasks
    std::vector<std::string> day_of_summaries;
};

void make_run_data();
const RunData& run_data();
void drop_run_data();

// `name` in `folder`.
QString file_in(const QString& folder, const char* name);
