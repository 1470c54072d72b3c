// ToDoApp's saved-state file: read once at start, rewritten whole at each save point.
#include "app/todo_app.h"

#include "storage/history.h"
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
    auto saved = write_saved_state();
    if (saved.ok())
        return;
    // Only a file that is there keeps anything.
    const QFileInfo there(file_name);
    const QString file_now = !there.exists() ? QStringLiteral("no file was made there")
                             : there.isFile()
                                 ? QStringLiteral("the file keeps what it held before")
                                 : QStringLiteral("what stands there was left as it is");
    report_error(QStringLiteral("Save Failed"),
                 QStringLiteral("Your tasks could not be saved to %1.\n\nThe change is shown "
                                "here but not saved yet, and %2. The next add, delete, "
                                "\"DONE!!!\" or cancel tries again.")
                         .arg(file_name, file_now) +
                     details(saved.error()));
}

Result<void> ToDoApp::write_saved_state() {
    std::string bytes = SavedState{saved_tasks(), completed_tasks}.write();
    auto replacement = Replacement::write_aside(file_name, bytes);
    if (!replacement.ok())
        return Failure{replacement.error()};
    auto exchange = replacement.value().exchange_in_place();
    if (!exchange.ok())
        return Failure{exchange.error()};
    std::optional<Displaced> displaced = exchange.value().displaced;
    if (!exchange.value().done) {
        // A file system that cannot exchange: the old version keeps a second name while the
        // new one takes its place, and is then looked at as an exchanged one is.
        auto placed = replacement.value().put_in_place_keeping_old();
        if (!placed.ok())
            return Failure{placed.error()};
        displaced = placed.value().displaced;
        tell_once_that_saves_cannot_exchange(placed.value().by_link);
    }
    std::optional<QString> kept;
    if (displaced) {
        auto other_version = keep_if_changed_elsewhere(*displaced);
        if (!other_version.ok()) {
            // Ours is in place and theirs under a temporary name, where the next save would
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
    if (replacement.value().had_other_names() && !told_of_other_names_) {
        told_of_other_names_ = true;
        report(MessageKind::Warning, QStringLiteral("Saved Tasks Separated"),
               QStringLiteral("%1 also had another name (a hard link). KELVOTH saves by "
                              "replacing the file, so the other name now keeps the tasks as they "
                              "were before this save, and your tasks are saved in %1 only.\n\nTo "
                              "reach the file from elsewhere, use a symbolic link (ln -s) instead.")
                   .arg(file_name));
    }
    return {};
}

// Once a run: on a file system that cannot exchange two files, a version another program
// writes at the very moment of a save can go unseen.
void ToDoApp::tell_once_that_saves_cannot_exchange(bool by_link) {
    if (told_saves_cannot_exchange_)
        return;
    told_saves_cannot_exchange_ = true;
    std::cerr << "kelvoth: the file system of " << file_name.toStdString()
              << " cannot exchange two files in one step; each save keeps the version it "
                 "replaces "
              << (by_link ? "under a second name" : "by renaming it")
              << " first, but a version another program writes at the very moment of a save "
                 "can go unseen."
              << std::endl;
    if (!by_link)
        report(MessageKind::Warning, QStringLiteral("Saves Less Safe Here"),
               QStringLiteral("The file system of %1 can neither exchange two files in one step "
                              "nor give a file a second name. KELVOTH keeps the version each save "
                              "replaces by renaming it first, but a version another program (a "
                              "sync client) writes at the very moment of a save could be lost.")
                   .arg(file_name));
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
// synchronised from another computer), which is then kept beside the file. The bytes decide,
// never the identity alone: another program's write into the file in place, even one that
// lands while this save looks at its own new file, leaves the identity this run knows. Gives
// where it was kept, if it was.
Result<std::optional<QString>> ToDoApp::keep_if_changed_elsewhere(const Displaced& displaced) {
    // Only touched, or rewritten with the same bytes: nothing to keep. What cannot be read is
    // kept, unseen.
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
    if (history_holds_what_was_filed(record.value())) {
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

// The history the wrap-up put in place is still there, or the history holds what it filed
// (touched since, or replaced by a copy that has it). Unreadable, it is taken as not filed: a
// summary then kept in the saved state may be filed twice, but is never lost.
bool ToDoApp::history_holds_what_was_filed(const WrapUpRecord& record) const {
    const auto history = identify_file(historical_file_name);
    if (history.ok() && history.value().same_file(record.history))
        return true;
    if (!record.filed)
        return false;
    const auto file = read_file(historical_file_name);
    if (!file.ok() || !file.value().exists)
        return false;
    const auto holds = holds_filed(file.value().bytes, record.filed->date,
                                   record.filed->entries_before, record.filed->summaries);
    return holds.ok() && holds.value();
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
    // Not the file the wrap-up left (a backup put back, the other computer's version), or one
    // that cannot be read and so cannot be told apart from one: kept aside before the recorded
    // state takes its place.
    FileIdentity there = saved.ok() ? saved.value().identity : FileIdentity{};
    if (const auto found = identify_file(file_name); !saved.ok() && found.ok())
        there = found.value();
    const bool left_by_the_wrap_up =
        saved.ok() && (!record.saved_state_before || there.same_file(*record.saved_state_before) ||
                       (!there.exists && !record.saved_state_before->exists));
    std::optional<QString> kept;
    if (!left_by_the_wrap_up && there.exists && QFileInfo(file_name).isFile()) {
        const QString label =
            saved.ok() ? QStringLiteral("changed-elsewhere") : QStringLiteral("unreadable");
        auto moved = move_aside(file_name, label, file_stamp());
        if (!moved.ok())
            return cannot_write("another version could not be kept aside: " + moved.error());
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
    if (kept && saved.ok())
        report(MessageKind::Warning, QStringLiteral("Saved Tasks Changed Elsewhere"),
               QStringLiteral("%1 was changed outside KELVOTH after the last wrap-up was cut "
                              "short. That version was kept as %2, and the tasks the wrap-up "
                              "left were saved in its place, so that nothing is filed twice."
                              "\n\nTo use the other version instead, close KELVOTH and rename "
                              "%2 to %3.")
                   .arg(file_name, *kept, kept_from(*kept)));
    else if (kept)
        report(MessageKind::Warning, QStringLiteral("Saved Tasks Unreadable"),
               QStringLiteral("%1 could not be read after the last wrap-up was cut short. It was "
                              "kept as %2, and the tasks the wrap-up left were saved in its "
                              "place, so that nothing is filed twice.\n\nTo put it back, close "
                              "KELVOTH, repair that file if you can, and rename it to %3.")
                       .arg(file_name, *kept, kept_from(*kept)) +
                   details(saved.error()));
    if (!remove_file(wrap_up_record_name_).ok())
        wrap_up_record_left_ = true;
    return std::nullopt; // load_tasks reads the file, now this run's own
}

QString ToDoApp::file_stamp() const {
    return services_.clock->local_now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}
