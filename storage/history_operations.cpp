// ToDoApp's daily wrap-up into the history file, and the history window.
#include "app/todo_app.h"

#include "app/list_box.h"
#include "storage/file_io.h"
#include "storage/history.h"
#include "storage/history_window.h"

void ToDoApp::wrap_up() {
    const std::optional<HistoryBefore> before = file_completed_in_history();
    if (!before)
        return;
    const QStringList shown = completed_listbox->rows();
    std::vector<std::string> summaries = std::move(completed_tasks);
    completed_listbox->clear();
    completed_tasks.clear();

    const std::optional<std::string> problem = write_saved_state();
    if (!problem)
        return;
    // All or nothing: with the saved tasks still listing the summaries, keeping them in
    // the history too would file them twice at the next wrap-up.
    restore_history(*before);
    completed_tasks = std::move(summaries);
    completed_listbox->addItems(shown);
    report_error(QStringLiteral("Wrap-up Failed"),
                 QStringLiteral("The tasks could not be saved to %1: %2.\n\n"
                                "The wrap-up was undone; nothing was filed.")
                     .arg(file_name, QString::fromStdString(*problem)));
}

void ToDoApp::save_to_history() { file_completed_in_history(); }

std::optional<ToDoApp::HistoryBefore> ToDoApp::file_completed_in_history() {
    const auto fail = [this](const std::string& reason) {
        report_error(QStringLiteral("Wrap-up Failed"),
                     QStringLiteral("The day could not be filed in %1: %2.\n\nNothing was changed.")
                         .arg(historical_file_name, QString::fromStdString(reason)));
        return std::nullopt;
    };
    auto file = read_file(historical_file_name);
    if (!file.ok())
        return fail(file.error());
    History history;
    if (file.value()) {
        auto parsed = History::read(*file.value());
        if (!parsed.ok())
            return fail(parsed.error());
        history = std::move(parsed).value();
    }
    const QString today =
        services_.clock->local_now().date().toString(QStringLiteral("yyyy-MM-dd"));
    history.file(today.toStdString(), completed_tasks);
    if (const auto problem = replace_file(historical_file_name, history.write()))
        return fail(*problem);
    return HistoryBefore{std::move(file).value()};
}

void ToDoApp::restore_history(const HistoryBefore& before) {
    const auto problem = before.bytes ? replace_file(historical_file_name, *before.bytes)
                                      : remove_file(historical_file_name);
    if (problem)
        report_error(QStringLiteral("Wrap-up Failed"),
                     QStringLiteral("The history in %1 could not be restored: %2.\n\n"
                                    "Today's summaries stay in the completed list and may be "
                                    "filed there a second time.")
                         .arg(historical_file_name, QString::fromStdString(*problem)));
}

void ToDoApp::show_historical_data() {
    auto* window = new HistoryWindow(root);
    selection.add(window->text_area());
    auto file = read_file(historical_file_name);
    if (!file.ok()) {
        window->show_error(historical_file_name, file.error());
    } else if (std::optional<std::string> bytes = std::move(file).value()) {
        if (const auto problem = window->show_history(std::move(*bytes)))
            window->show_error(historical_file_name, *problem);
    }
    window->show();
}
