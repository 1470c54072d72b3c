// ToDoApp's daily wrap-up into the history file, and the history window.
#include "app/todo_app.h"

#include "app/announcements.h"
#include "app/estimates_window.h"
#include "app/history_window.h"
#include "app/list_box.h"
#include "storage/history.h"
#include "storage/wrap_up_record.h"

#include <QFileInfo>
#include <QPushButton>

namespace {

// What the user can do about a file that could not be written: a folder (or anything but a
// file) standing at its place is in the way, not short of room or permission.
QString make_writable(const QString& path) {
    const QFileInfo there(path);
    if (there.exists() && !there.isFile())
        return QStringLiteral("Move away what stands at %1").arg(path);
    return QStringLiteral("Make room or fix the file's permissions");
}

} // namespace

void ToDoApp::wrap_up() {
    save_to_history();
    // Filed: the completed list goes with what it showed. Not filed: both stay as they were.
    if (completed_tasks.empty())
        completed_listbox->clear();
}

// Files the day exactly once, whoever calls it: the summaries go into the history and out of
// the saved state in one step (see WrapUpRecord), or nowhere.
void ToDoApp::save_to_history() {
    (void)file_the_day(); // reports its own failure
}

Result<void> ToDoApp::file_the_day() {
    const auto history_before = file_completed_in_history();
    if (!history_before.ok())
        return Failure{history_before.error()}; // reported; nothing changed
    std::vector<std::string> filed = std::exchange(completed_tasks, {});
    if (auto saved = write_saved_state(); !saved.ok()) {
        undo_wrap_up(history_before.value(), std::move(filed), saved.error());
        return Failure{saved.error()};
    }
    announce(day_wrapped_up(filed.size()));
    return {};
}

// Files the completed summaries under today's date, leaving the record of a wrap-up in
// progress (see WrapUpRecord) for the saved state to follow. Gives the history as it was.
Result<FileContent> ToDoApp::file_completed_in_history() {
    const auto fail = [this](const QString& why, const QString& next_step,
                             const std::string& reason) {
        report_error(QStringLiteral("Wrap-up Failed"),
                     QStringLiteral("Today's tasks could not be filed in %1: %2.\n\nNothing was "
                                    "changed in it or in %3; the completed tasks are kept for "
                                    "the next wrap-up. %4")
                             .arg(historical_file_name, why, file_name, next_step) +
                         details(reason));
        return Failure{reason};
    };
    const QString repair =
        QStringLiteral("Repair the history file or move it away, then wrap up again.");
    const QString retry =
        make_writable(historical_file_name) + QStringLiteral(", then wrap up again.");

    auto history_before = read_file(historical_file_name);
    if (!history_before.ok())
        return fail(QStringLiteral("that file cannot be read"), repair, history_before.error());
    const std::string_view old_bytes = history_before.value().exists
                                           ? std::string_view(history_before.value().bytes)
                                           : std::string_view("{}");
    const std::string today =
        services_.clock->local_now().date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();

    // A file the program wrote itself is extended in place; anything else is read and written
    // again in full.
    std::size_t entries_before = 0;
    std::optional<std::string> filed =
        file_in_written_form(old_bytes, today, completed_tasks, &entries_before);
    if (!filed) {
        auto history = History::read(old_bytes);
        if (!history.ok())
            return fail(QStringLiteral("that file cannot be read"), repair, history.error());
        entries_before = history.value().entries_under(today);
        if (auto added = history.value().file(today, completed_tasks); !added.ok())
            return fail(QStringLiteral("that file holds something else under today's date"), repair,
                        added.error());
        filed = history.value().write();
    }
    if (filed->size() > max_data_file_size)
        return fail(
            QStringLiteral("the file would grow too large"),
            QStringLiteral("Move the history file away to start a new history, then wrap up "
                           "again."),
            "it would be larger than " + std::to_string(max_data_file_size >> 20) + " MB");

    auto replacement = Replacement::write_aside(historical_file_name, *filed);
    if (!replacement.ok())
        return fail(QStringLiteral("that file cannot be written"), retry, replacement.error());
    const auto saved_state_now = identify_file(file_name);
    const WrapUpRecord record{replacement.value().identity(), SavedState{saved_tasks(), {}}.write(),
                              saved_state_now.ok() ? std::optional(saved_state_now.value())
                                                   : std::nullopt,
                              WrapUpRecord::Filed{today, entries_before, completed_tasks}};
    if (auto recorded = replace_file(wrap_up_record_name_, record.write()); !recorded.ok())
        return fail(QStringLiteral("the record of the wrap-up in progress, %1, cannot be written")
                        .arg(wrap_up_record_name_),
                    QStringLiteral("Make room, fix the permissions, or move away what stands at "
                                   "%1, then wrap up again.")
                        .arg(wrap_up_record_name_),
                    recorded.error());
    if (auto placed = replacement.value().put_in_place(); !placed.ok()) {
        // The history was not replaced: a record left behind names one that never took its
        // place, and the next start drops it.
        (void)remove_file(wrap_up_record_name_);
        return fail(QStringLiteral("that file cannot be written"), retry, placed.error());
    }
    wrap_up_record_left_ = true;
    return history_before;
}

// The saved state could not follow the history. Putting the history back makes the two agree
// again; when even that fails, the summaries stay filed, and the record of the wrap-up makes
// sure the saved state drops them before anything could file them again.
void ToDoApp::undo_wrap_up(const FileContent& history_before, std::vector<std::string> filed,
                           const std::string& reason) {
    const auto restored = history_before.exists
                              ? replace_file(historical_file_name, history_before.bytes).ok()
                              : remove_file(historical_file_name).ok();
    if (!restored) {
        report_error(QStringLiteral("Save Failed"),
                     QStringLiteral("Today's tasks were filed in %1, but %2 could not be updated "
                                    "to match.\n\nThey will not be filed twice: the next add, "
                                    "delete, \"DONE!!!\" or cancel, or the next start, brings %2 "
                                    "up to date.")
                             .arg(historical_file_name, file_name) +
                         details(reason));
        return;
    }
    if (remove_file(wrap_up_record_name_).ok())
        wrap_up_record_left_ = false;
    completed_tasks = std::move(filed);
    report_error(QStringLiteral("Wrap-up Failed"),
                 QStringLiteral("Today's tasks could not be filed: %1 could not be updated to "
                                "match %2.\n\nThe wrap-up was undone, so nothing was filed and "
                                "the completed tasks wait for the next wrap-up. %3, then wrap up "
                                "again.")
                         .arg(file_name, historical_file_name, make_writable(file_name)) +
                     details(reason));
}

void ToDoApp::show_historical_data() {
    auto* window = new HistoryWindow(root);
    selection.add(window->text_area());
    // The Estimates window belongs to the main window, as the history window does, so it
    // stays open when this one closes.
    const EstimatesSetup estimates{historical_file_name,
                                   {historical_file_name, file_name},
                                   services_.messages,
                                   services_.files};
    QObject::connect(
        window->estimates_button(), &QPushButton::clicked, window,
        [main_window = root, estimates] { open_estimates_window(main_window, estimates); });
    if (auto shown = window->show_history(historical_file_name); !shown.ok())
        window->show_error(historical_file_name, shown.error());
    window->show();
}
