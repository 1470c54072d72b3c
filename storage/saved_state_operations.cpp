// ToDoApp's saved-state file: read once at start, rewritten whole at each save point.
#include "app/todo_app.h"

#include "storage/wrap_up_record.h"

#include <QFileInfo>

#include <iostream>

namespace {

// The file a kept version was kept from: its path without the label and the time stamp,
// beside the file a link leads to, where it was kept.
QString kept_from(const QString& kept) {
    for (const char* label : {".changed-elsewhere-", ".unreadable-"})
        if (const qsizetype at = kept.lastIndexOf(QLatin1String(label)); at > 0)
            return kept.left(at);
    return kept;
}

} // namespace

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
                    .arg(kept.value(), kept_from(kept.value()));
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
    // Looked at first: the change time tells a rewrite in place that kept the size and put the
    // modification time back, which the exchange below will move for its own part.
    const auto before = identify_file(file_name);
    const bool rewritten_in_place = before.ok() &&
                                    before.value().same_file(saved_state_identity_) &&
                                    before.value() != saved_state_identity_;
    std::string bytes = SavedState{saved_tasks(), completed_tasks}.write();
    auto replacement = Replacement::write_aside(file_name, bytes);
    if (!replacement.ok())
        return Failure{replacement.error()};
    auto exchange = replacement.value().exchange_in_place();
    if (!exchange.ok())
        return Failure{exchange.error()};
    std::optional<QString> kept;
    if (!exchange.value().done) {
        // A file system that cannot exchange: look, keep, then replace, as well as it goes.
        auto other_version = keep_version_changed_elsewhere();
        if (!other_version.ok())
            return Failure{other_version.error()};
        kept = other_version.value();
        if (auto put = replacement.value().put_in_place(); !put.ok())
            return Failure{put.error()};
    } else if (const auto& displaced = exchange.value().displaced) {
        auto other_version = keep_if_changed_elsewhere(*displaced, rewritten_in_place);
        if (!other_version.ok()) {
            // Ours is in place and theirs under the copy's name, where the next save would
            // clear it: say where it is now, and that it must be moved to be kept.
            report_error(QStringLiteral("Saved Tasks Changed Elsewhere"),
                         QStringLiteral("%1 was changed outside KELVOTH since KELVOTH last read or "
                                        "saved it, and that version could not be kept under "
                                        "another name. It is in %2 now; copy it elsewhere before "
                                        "your next change, which replaces it.")
                                 .arg(file_name, displaced->path) +
                             details(other_version.error()));
        } else {
            kept = other_version.value();
        }
    }
    saved_state_identity_ = replacement.value().identity();
    saved_state_bytes_ = std::move(bytes);
    // The saved state now agrees with the history: a wrap-up's record has done its work.
    if (wrap_up_record_left_ && remove_file(wrap_up_record_name_).ok())
        wrap_up_record_left_ = false;
    if (kept)
        report(MessageKind::Warning, QStringLiteral("Saved Tasks Changed Elsewhere"),
               QStringLiteral("%1 was changed outside KELVOTH since KELVOTH last read or saved "
                              "it. That version was kept as %2, and your tasks here were saved "
                              "as usual.\n\nTo use the other version instead, close KELVOTH "
                              "and rename %2 to %3.")
                   .arg(file_name, *kept, kept_from(*kept)));
    return {};
}

// The queue as a save writes it: with the active task where "Cancel Task" would put it, at
// the end, so that a crash while working leaves the same file as closing the window does.
std::vector<Task> ToDoApp::saved_tasks() const {
    std::vector<Task> tasks = to_do_list.tasks();
    if (active_task)
        tasks.push_back(*active_task);
    return tasks;
}

// What a save displaced is this run's own last version, or another program's (an edit, a copy
// synchronised from another computer), which is then kept beside the file. Gives where it
// was kept, if it was.
Result<std::optional<QString>> ToDoApp::keep_if_changed_elsewhere(const Displaced& displaced,
                                                                  bool rewritten_in_place) {
    if (saved_state_identity_.exists && displaced.identity.same_file(saved_state_identity_) &&
        !rewritten_in_place) {
        drop(displaced);
        return std::optional<QString>();
    }
    // Only touched, or rewritten with the same bytes: nothing to keep.
    const auto file = read_file(displaced.path);
    if (file.ok() && saved_state_identity_.exists && file.value().bytes == saved_state_bytes_) {
        drop(displaced);
        return std::optional<QString>();
    }
    auto kept = keep_aside(displaced, file_name, QStringLiteral("changed-elsewhere"), file_stamp());
    if (!kept.ok())
        return Failure{kept.error()};
    return std::optional<QString>(kept.value());
}

// The same where the file system cannot exchange: looked at, and kept aside, before it is
// replaced.
Result<std::optional<QString>> ToDoApp::keep_version_changed_elsewhere() {
    const auto now = identify_file(file_name);
    if (!now.ok() || now.value() == saved_state_identity_ || !now.value().exists)
        return std::optional<QString>();
    // What cannot be read (a folder put in its place) holds no tasks, and the save itself will
    // say so.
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
// history holds its summaries, over the file the wrap-up left there; any other version found
// there is kept aside first. Gives that saved state when it could not be written now, for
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
    if (history.ok() && history.value().same_file(record.value().history)) {
        const auto saved = read_file(file_name);
        const bool up_to_date = saved.ok() && saved.value().bytes == record.value().saved_state;
        if (!up_to_date)
            return bring_saved_state_up_to_date(record.value(), saved);
    }
    // Either the wrap-up is complete now, or the history was never replaced and the saved
    // state still holds the summaries: the record has nothing more to say.
    if (!remove_file(wrap_up_record_name_).ok())
        wrap_up_record_left_ = true;
    return std::nullopt;
}

std::optional<SavedState> ToDoApp::bring_saved_state_up_to_date(const WrapUpRecord& record,
                                                                const Result<FileContent>& saved) {
    const auto recorded = [&record]() -> std::optional<SavedState> {
        if (auto state = SavedState::read(record.saved_state); state.ok())
            return std::move(state.value());
        return std::nullopt;
    };
    const auto cannot_write = [this, &recorded](const std::string& reason) {
        wrap_up_record_left_ = true;
        report_error(QStringLiteral("Save Failed"),
                     QStringLiteral("The last wrap-up was cut short, and %1 could not be brought "
                                    "up to date with %2.\n\nKELVOTH goes on from where the "
                                    "wrap-up left off and nothing will be filed twice; the next "
                                    "add, delete, \"DONE!!!\" or cancel tries again.")
                             .arg(file_name, historical_file_name) +
                         details(reason));
        return recorded();
    };
    // Not the file the wrap-up left (a backup put back, the other computer's version): kept
    // aside before the recorded state takes its place.
    const FileIdentity there = saved.ok() ? saved.value().identity : FileIdentity{};
    const bool left_by_the_wrap_up = !record.saved_state_before ||
                                     there.same_file(*record.saved_state_before) ||
                                     (!there.exists && !record.saved_state_before->exists);
    std::optional<QString> kept;
    if (!left_by_the_wrap_up && there.exists) {
        auto moved = move_aside(file_name, QStringLiteral("changed-elsewhere"), file_stamp());
        if (!moved.ok())
            return cannot_write("a version changed elsewhere could not be kept aside: " +
                                moved.error());
        kept = moved.value();
    }
    auto written = replace_file(file_name, record.saved_state);
    if (!written.ok()) {
        // What stands there is the wrap-up's own leftover: the next save replaces it without
        // calling it a change made elsewhere.
        if (saved.ok() && left_by_the_wrap_up) {
            saved_state_identity_ = there;
            saved_state_bytes_ = saved.value().bytes;
        }
        return cannot_write(written.error());
    }
    if (kept)
        report(MessageKind::Warning, QStringLiteral("Saved Tasks Changed Elsewhere"),
               QStringLiteral("%1 was changed outside KELVOTH after the last wrap-up was cut "
                              "short. That version was kept as %2, and the tasks the wrap-up "
                              "left were saved in its place, so that nothing is filed twice."
                              "\n\nTo use the other version instead, close KELVOTH and rename "
                              "%2 to %3.")
                   .arg(file_name, *kept, kept_from(*kept)));
    if (!remove_file(wrap_up_record_name_).ok())
        wrap_up_record_left_ = true;
    return std::nullopt; // load_tasks reads the file, now this run's own
}

QString ToDoApp::file_stamp() const {
    return services_.clock->local_now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}
