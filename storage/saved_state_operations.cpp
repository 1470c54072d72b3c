// ToDoApp's saved-state file: read once at start, rewritten whole at each save point.
#include "app/todo_app.h"

#include "storage/wrap_up_record.h"

#include <QDir>
#include <QFileInfo>

#include <iostream>

void ToDoApp::load_tasks() {
    if (const std::optional<SavedState> recorded = finish_interrupted_wrap_up()) {
        to_do_list = TaskQueue(recorded->to_do_list);
        completed_tasks = recorded->completed_tasks;
        return;
    }
    auto file = read_file(file_name);
    if (!file.ok())
        return set_aside_unreadable_saved_state(file.error());
    saved_state_identity_ = file.value().identity;
    if (!file.value().exists)
        return; // first start: nothing saved yet
    auto state = SavedState::read(file.value().bytes);
    if (!state.ok())
        return set_aside_unreadable_saved_state(state.error());
    saved_state_bytes_ = std::move(file.value().bytes);
    to_do_list = TaskQueue(std::move(state.value().to_do_list));
    completed_tasks = std::move(state.value().completed_tasks);
}

// The next save would replace the file, so its bytes are kept beside it, and the user is told
// where and how to put them back.
void ToDoApp::set_aside_unreadable_saved_state(const std::string& reason) {
    QString text = QStringLiteral("The saved tasks in %1 could not be read, so KELVOTH starts "
                                  "with an empty queue.\n\n")
                       .arg(file_name);
    const auto found = identify_file(file_name);
    // Only a file is moved aside: a folder or a pipe holds no saved tasks to keep.
    const auto kept = QFileInfo(file_name).isFile()
                          ? move_aside(file_name, QStringLiteral("unreadable"), file_stamp())
                          : Result<QString>(Failure{reason});
    if (kept.ok()) {
        saved_state_identity_ = FileIdentity{};
        text += QStringLiteral("The file was kept as %1. To put it back, close KELVOTH, repair "
                               "that file if you can, and rename it to %2.")
                    .arg(kept.value(), QDir(file_name).dirName());
    } else if (!QFileInfo(file_name).isFile()) {
        text += QStringLiteral("Nothing was changed there. Until it is moved away, your changes "
                               "cannot be saved.");
        saved_state_identity_ = found.ok() ? found.value() : FileIdentity{};
    } else {
        text += QStringLiteral("The file could not be kept aside, and your next change will "
                               "replace it. To keep it, copy it elsewhere now.");
        saved_state_identity_ = found.ok() ? found.value() : FileIdentity{};
    }
    text += details(reason);
    report(MessageKind::Warning, QStringLiteral("Saved Tasks Unreadable"), text);
    std::cerr << "kelvoth: " << text.toStdString() << std::endl;
}

void ToDoApp::save_tasks() {
    if (auto saved = write_saved_state(); !saved.ok())
        report_error(QStringLiteral("Save Failed"),
                     QStringLiteral("Your tasks could not be saved to %1.\n\nThe change is shown "
                                    "here but not saved yet, and the file keeps what it held "
                                    "before. The next add, delete, \"DONE!!!\" or cancel tries "
                                    "again.")
                             .arg(file_name) +
                         details(saved.error()));
}

Result<void> ToDoApp::write_saved_state() {
    const auto other_version = keep_version_changed_elsewhere();
    if (!other_version.ok())
        return Failure{other_version.error()};
    std::string bytes = SavedState{to_do_list.tasks(), completed_tasks}.write();
    auto written = replace_file(file_name, bytes);
    if (!written.ok())
        return Failure{written.error()};
    saved_state_identity_ = written.value();
    saved_state_bytes_ = std::move(bytes);
    // The saved state now agrees with the history: a wrap-up's record has done its work.
    if (wrap_up_record_left_ && remove_file(wrap_up_record_name_).ok())
        wrap_up_record_left_ = false;
    if (const std::optional<QString>& kept = other_version.value())
        report(MessageKind::Warning, QStringLiteral("Saved Tasks Changed Elsewhere"),
               QStringLiteral("%1 was changed outside KELVOTH since KELVOTH last read or saved "
                              "it. That version was kept as %2, and your tasks here were saved "
                              "as usual.\n\nTo use the other version instead, close KELVOTH "
                              "and rename %2 to %3.")
                   .arg(file_name, *kept, QDir(file_name).dirName()));
    return {};
}

// Someone else changed the file since this run last read or wrote it (an edit, a copy
// synchronised from another computer): that version is kept beside it before it is replaced.
// Gives where it was kept, if it was.
Result<std::optional<QString>> ToDoApp::keep_version_changed_elsewhere() {
    const auto now = identify_file(file_name);
    if (!now.ok() || now.value() == saved_state_identity_ || !now.value().exists)
        return std::optional<QString>();
    // Only touched, or rewritten with the same bytes: nothing to keep. What cannot be read
    // (a folder put in its place) holds no tasks either, and the save itself will say so.
    const auto file = read_file(file_name);
    if (!file.ok() || (saved_state_identity_.exists && file.value().bytes == saved_state_bytes_))
        return std::optional<QString>();
    const auto kept = move_aside(file_name, QStringLiteral("changed-elsewhere"), file_stamp());
    if (!kept.ok())
        return Failure{"it was changed outside KELVOTH, and that version could not be kept "
                       "aside: " +
                       kept.error()};
    saved_state_identity_ = FileIdentity{};
    return std::optional<QString>(kept.value());
}

// A wrap-up cut short by a crash finished: the saved state written as it recorded, when the
// history holds its summaries. Gives that saved state when it could not be written now, for
// this run to go on from; its record then stays until a save succeeds.
std::optional<SavedState> ToDoApp::finish_interrupted_wrap_up() {
    const auto file = read_file(wrap_up_record_name_);
    if (!file.ok() || !file.value().exists)
        return std::nullopt;
    const auto record = WrapUpRecord::read(file.value().bytes);
    if (!record.ok()) {
        // Kept aside if it can be; if not, the next start meets it again and tries again.
        (void)move_aside(wrap_up_record_name_, QStringLiteral("unreadable"), file_stamp());
        return std::nullopt;
    }
    const auto history = identify_file(historical_file_name);
    if (history.ok() && history.value() == record.value().history) {
        const auto saved = read_file(file_name);
        const bool up_to_date = saved.ok() && saved.value().bytes == record.value().saved_state;
        if (!up_to_date) {
            if (auto written = replace_file(file_name, record.value().saved_state); !written.ok()) {
                wrap_up_record_left_ = true;
                report_error(QStringLiteral("Save Failed"),
                             QStringLiteral("The last wrap-up was cut short, and %1 could not be "
                                            "brought up to date with %2.\n\nKELVOTH goes on from "
                                            "where the wrap-up left off and nothing will be filed "
                                            "twice; the next add, delete, \"DONE!!!\" or cancel "
                                            "tries again.")
                                     .arg(file_name, historical_file_name) +
                                 details(written.error()));
                if (auto state = SavedState::read(record.value().saved_state); state.ok())
                    return std::move(state.value());
                return std::nullopt;
            }
        }
    }
    // Either the wrap-up is complete now, or the history was never replaced and the saved
    // state still holds the summaries: the record has nothing more to say.
    if (!remove_file(wrap_up_record_name_).ok())
        wrap_up_record_left_ = true;
    return std::nullopt;
}

QString ToDoApp::file_stamp() const {
    return services_.clock->local_now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}
