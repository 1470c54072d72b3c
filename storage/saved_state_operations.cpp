// ToDoApp's saved-state file: read once at start, rewritten whole at each save point.
#include "app/todo_app.h"

#include "storage/file_io.h"
#include "storage/saved_state.h"

#include <QFileInfo>

#include <iostream>

void ToDoApp::load_tasks() {
    const auto file = read_file(file_name);
    std::string problem;
    if (!file.ok()) {
        problem = file.error();
    } else if (!file.value()) {
        return; // first start: nothing saved yet
    } else {
        auto state = SavedState::read(*file.value());
        if (state.ok()) {
            to_do_list = TaskQueue(std::move(state).value().to_do_list);
            completed_tasks = state.value().completed_tasks;
            return;
        }
        problem = state.error();
    }

    // The next save would replace the file, so keep its bytes beside it and say where.
    QString text = QStringLiteral("The saved tasks in %1 could not be read: %2.\n\n")
                       .arg(file_name, QString::fromStdString(problem));
    if (QFileInfo(file_name).isFile()) {
        const QString stamp =
            services_.clock->local_now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const QString kept = move_aside(file_name, QStringLiteral("unreadable"), stamp);
        text += kept.isEmpty()
                    ? QStringLiteral("It could not be set aside: the next save will replace it. ")
                    : QStringLiteral("Its content was kept as %1. ").arg(kept);
    }
    text += QStringLiteral("KELVOTH starts with an empty queue.");
    std::cerr << "kelvoth: " << text.toStdString() << std::endl;
    report(MessageKind::Warning, QStringLiteral("Saved Tasks Unreadable"), text);
}

void ToDoApp::save_tasks() {
    if (const auto problem = write_saved_state())
        report_error(QStringLiteral("Save Failed"),
                     QStringLiteral("The tasks could not be saved to %1: %2.")
                         .arg(file_name, QString::fromStdString(*problem)));
}

std::optional<std::string> ToDoApp::write_saved_state() {
    const SavedState state{to_do_list.tasks(), completed_tasks};
    return replace_file(file_name, state.write());
}
