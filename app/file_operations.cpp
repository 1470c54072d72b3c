// ToDoApp's operations on the two files: load_tasks and save_tasks, the daily wrap-up, and the
// history window. The files themselves are TaskFiles' (storage/task_files.h); here is what the
// user is shown of them.
#include "app/todo_app.h"

#include "app/announcements.h"
#include "app/estimates/estimates_window.h"
#include "app/history_window.h"
#include "app/list_box.h"

#include <QFileInfo>
#include <QPushButton>

#include <algorithm>

#include <iostream>

namespace {

// What the user can do about a file that could not be written: a folder (or anything but a
// file) standing at its place is in the way, not short of room or permission.
QString make_writable(const QString& path) {
    // QFileInfo follows symbolic links, so a link to a regular file counts as a file here. Both
    // answers lack a full stop because the callers go on with ", then wrap up again."
    const QFileInfo there(path);
    if (there.exists() && !there.isFile())
        return QStringLiteral("Move away what stands at %1").arg(path);
    return QStringLiteral("Make room or fix the file's permissions");
}

QString counted(std::size_t count, const QString& one, const QString& many) {
    return QStringLiteral("%1 %2").arg(count).arg(count == 1 ? one : many);
}

// What becomes of a version kept aside because it was changed elsewhere. Putting it back by
// hand would lose this run's changes, and is never needed: the merge takes it in.
QString kept_version_merged(const QString& kept) {
    return QStringLiteral("KELVOTH merges %1 into your tasks at the next start or wrap-up; there "
                          "is nothing you need to do.")
        .arg(QFileInfo(kept).fileName());
}

// "3 summaries added to the history", "2 tasks and 1 completed summary added": what one copy
// brought in; empty when it brought nothing.
QString what_a_copy_added(const CopyMerge& copy) {
    // Two parts, either of which may be missing. 3 summaries filed, 2 tasks and 1 completed
    // summary give "3 summaries added to the history; 2 tasks and 1 completed summary added". An
    // empty result lets callers put their own words for nothing.
    QStringList added;
    if (copy.summaries_filed > 0)
        added << counted(copy.summaries_filed, QStringLiteral("summary"),
                         QStringLiteral("summaries")) +
                     QStringLiteral(" added to the history");
    QStringList state;
    if (copy.tasks_added > 0)
        state << counted(copy.tasks_added, QStringLiteral("task"), QStringLiteral("tasks"));
    if (copy.completed_added > 0)
        state << counted(copy.completed_added, QStringLiteral("completed summary"),
                         QStringLiteral("completed summaries"));
    if (!state.isEmpty())
        added << state.join(QStringLiteral(" and ")) + QStringLiteral(" added");
    return added.join(QStringLiteral("; "));
}

// One line for one copy: its file name, what it added, and why it is still there if it is.
QString copy_line(const CopyMerge& copy, std::size_t queue_capacity) {
    using Outcome = CopyMerge::Outcome;
    const QString name = QFileInfo(copy.path).fileName();
    const QString added = what_a_copy_added(copy);
    const QString reason = QString::fromStdString(copy.reason);
    // The first three cases are copies whose content is now in the files, whatever became of the
    // copy itself. In the last three the copy stays because some or all of its content is not.
    switch (copy.outcome) {
    case Outcome::merged:
        return QStringLiteral("%1: %2; the copy was removed.")
            .arg(name,
                 added.isEmpty() ? QStringLiteral("nothing new, it was all here already") : added);
    case Outcome::not_removed:
        return QStringLiteral("%1: %2; but the copy could not be removed (%3). Everything in it "
                              "is in your files: you can delete it.")
            .arg(name, added.isEmpty() ? QStringLiteral("nothing new") : added, reason);
    case Outcome::replaced:
        return QStringLiteral("%1: %2; another file took its name while it was merged, and "
                              "was left as it is for the next start or wrap-up to merge.")
            .arg(name, added.isEmpty() ? QStringLiteral("nothing new") : added);
    case Outcome::not_all_fit:
        return QStringLiteral("%1: %2; left as it is, because not all its tasks fit in the queue "
                              "of %3. Make room in the queue, and the next start adds the rest.")
            .arg(name, added.isEmpty() ? QStringLiteral("nothing added") : added)
            .arg(queue_capacity);
    case Outcome::unreadable:
        return QStringLiteral("%1: left as it is, because it cannot be read (%2).")
            .arg(name, reason);
    case Outcome::not_written:
        return QStringLiteral("%1: left as it is, because your files could not take what it "
                              "holds (%2).")
            .arg(name, reason);
    }
    // Reached only with a value that none of the cases above names.
    return name;
}

} // namespace

void ToDoApp::load_tasks() {
    TaskFiles::Loaded loaded = files_.load();
    to_do_list = TaskQueue(std::move(loaded.state.to_do_list));
    completed_tasks = std::move(loaded.state.completed_tasks);
    tell(loaded.notices);
    // Comes last because it hands over the tasks this run holds, which must already be the loaded
    // ones, and adds to them. It also puts the notices about the user's own files before the box
    // about the copies.
    merge_copies();
}

// Brings in what another computer's changes left in copies beside the files (a sync tool's
// conflict copies), into what this run holds and shows as well as into the files.
void ToDoApp::merge_copies() {
    // The merge is told what this run holds now and how many tasks the queue may take. It answers
    // with just the additions, which the loops below bring into memory and onto the screen.
    TaskFiles::Merged merged =
        files_.merge_copies(SavedState{day.saved_tasks(), completed_tasks}, max_tasks);
    for (Task& task : merged.tasks_added) {
        // append takes the task by move but returns the id its row needs, so a copy is kept to
        // draw the row from.
        const Task shown = task;
        const EntryId id = to_do_list.append(std::move(task));
        // While the list boxes are still null, only the data takes the additions.
        if (to_do_listbox)
            append_queue_row(id, shown);
    }
    for (std::string& summary : merged.completed_added) {
        // The row is added before the summary is moved away; in the other order it would show a
        // moved-from string.
        if (completed_listbox)
            completed_listbox->addItem(QString::fromStdString(summary));
        completed_tasks.push_back(std::move(summary));
    }
    tell(merged.notices);
    tell(merged.copies);
}

// One box for all the copies found: what each added, and each left where it is, and why.
void ToDoApp::tell(const std::vector<CopyMerge>& copies) {
    // Needed for more than avoiding an empty box: std::all_of is true for an empty list, so
    // all_own below would be true without a single copy.
    if (copies.empty())
        return;
    // Decides between the two titles and wordings. A copy of which only part fitted counts as
    // merged if it added anything: with 2 of its 5 tasks taken in, the box is the informative one,
    // and that copy's line tells why it stays.
    const bool any_merged = std::any_of(copies.begin(), copies.end(), [](const CopyMerge& copy) {
        return copy.outcome == CopyMerge::Outcome::merged ||
               copy.outcome == CopyMerge::Outcome::not_removed ||
               copy.outcome == CopyMerge::Outcome::replaced || !what_a_copy_added(copy).isEmpty();
    });
    QStringList lines;
    for (const CopyMerge& copy : copies)
        lines << copy_line(copy, max_tasks);
    const auto own = [](const CopyMerge& copy) { return copy.kept_here; };
    const bool any_own = std::any_of(copies.begin(), copies.end(), own);
    const bool all_own = std::all_of(copies.begin(), copies.end(), own);
    // The opening depends on where the copies come from. Only sync copies give the first sentence,
    // only versions kept by this program the second, and a mixture gives both.
    QString text;
    if (!all_own)
        text += QStringLiteral("Your files were changed on two computers between two syncs, and "
                               "the sync tool kept the other version in a copy beside them. ");
    if (any_own)
        text += QStringLiteral("%1 was changed outside KELVOTH, and KELVOTH kept that version "
                               "beside it. ")
                    .arg(file_name);
    const QString merged_what = all_own   ? QStringLiteral("its own kept versions")
                                : any_own ? QStringLiteral("the copies and its own kept versions")
                                          : QStringLiteral("the copies");
    // The first arg fills %1 and leaves %2 and %3 to the two file names. The copies' lines are
    // joined on afterwards, so a percent sign in a copy's name is not taken for a placeholder.
    text += (any_merged ? QStringLiteral("KELVOTH merged %1 into %2 and %3:").arg(merged_what)
                        : QStringLiteral("KELVOTH could not merge %1 into %2 and %3:")
                              .arg(all_own ? QStringLiteral("its own kept version")
                                           : QStringLiteral("it")))
                .arg(historical_file_name, file_name) +
            QStringLiteral("\n\n") + lines.join(QStringLiteral("\n"));
    if (std::any_of(copies.begin(), copies.end(),
                    [](const CopyMerge& copy) { return copy.may_repeat; }))
        text += QStringLiteral("\n\nKELVOTH cannot tell which tasks were already done or filed "
                               "on either computer, so some tasks or completed summaries may "
                               "now stand twice.");
    if (any_merged)
        report(MessageKind::Information, QStringLiteral("Copies Merged"), text);
    else
        report(MessageKind::Warning, QStringLiteral("Copy Not Merged"), text);
}

bool ToDoApp::try_save() {
    // Writes the tasks and the completed summaries together. The notices are told whether or not
    // the save succeeded, since a save can succeed and still have something to say, such as a
    // foreign version kept aside.
    const TaskFiles::Saved saved = files_.save(SavedState{day.saved_tasks(), completed_tasks});
    tell(saved.notices);
    // unsaved_because_ is set exactly as long as the latest attempt has failed; may_close relies
    // on it to know whether closing would lose a change.
    if (saved.result.ok())
        unsaved_because_.reset();
    else
        unsaved_because_ = saved.result.error();
    return saved.result.ok();
}

void ToDoApp::save_tasks() {
    // The save is tried even while closing, since try_save stands first. A failure then raises no
    // box here, but unsaved_because_ stays set for may_close to find.
    if (try_save() || closing_)
        return;
    // Only a file that is there keeps anything.
    const QFileInfo there(file_name);
    const QString file_now = !there.exists() ? QStringLiteral("no file was made there")
                             : there.isFile()
                                 ? QStringLiteral("the file keeps what it held before")
                                 : QStringLiteral("what stands there was left as it is");
    // The reason can be dereferenced because try_save has just failed and set it. details() is
    // added after arg, so percent signs in its text stay as they are.
    report_error(QStringLiteral("Save Failed"),
                 QStringLiteral("Your tasks could not be saved to %1.\n\nThe change is shown "
                                "here but not saved yet, and %2. The next add, delete, "
                                "\"DONE!!!\" or cancel tries again.")
                         .arg(file_name, file_now) +
                     details(*unsaved_because_));
}

bool ToDoApp::may_close(bool tried) {
    // Nothing unsaved means nothing to ask. Otherwise one more save is tried, unless the caller
    // says through `tried` that it has just done so. Past this line unsaved_because_ holds a
    // reason, which the question shows.
    if (!unsaved_because_ || (!tried && try_save()))
        return true;
    return services_.messages->ask(
        root, QStringLiteral("Not Saved"),
        QStringLiteral("Your last change could not be saved to %1, and it is lost if KELVOTH "
                       "closes now.")
                .arg(file_name) +
            details(*unsaved_because_) +
            QStringLiteral("\n\nClose anyway and lose the last change?"),
        QStringLiteral("Keep Open"), QStringLiteral("Close Anyway"));
}

void ToDoApp::wrap_up() {
    // The result is read from completed_tasks, which save_to_history empties once the day is filed
    // and leaves alone otherwise. Summaries merged from a copy on the way have their rows too, and
    // these are cleared with the rest.
    save_to_history();
    // Filed: the completed list goes with what it showed. Not filed: both stay as they were.
    if (completed_tasks.empty())
        completed_listbox->clear();
}

// Files the day exactly once, whoever calls it: the summaries go into the history and out of
// the saved state in one step (see WrapUpRecord), or nowhere.
void ToDoApp::save_to_history() {
    // Another computer's day, arrived as a copy, is filed with this one's, never over it.
    merge_copies();
    // The local date is the key the day is filed under. It is read after the merge, whose boxes
    // may stand open for a while, so it is the date at filing.
    const std::string today =
        services_.clock->local_now().date().toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    const TaskFiles::Filed filed = files_.file_the_day(today, completed_tasks, day.saved_tasks());
    tell(filed.notices);
    if (filed.outcome == TaskFiles::Filed::Outcome::filed)
        unsaved_because_.reset(); // the saved state was written whole
    // Asked apart from the outcome: the two tests differ when the day is in the history but the
    // saved state could not follow. The summaries must leave memory then as well, or the next
    // wrap-up would hold them again.
    if (filed.filed_now()) {
        // Empties the list and counts what it held in one step: with 5 summaries, count is 5 and
        // completed_tasks is empty.
        const std::size_t count = std::exchange(completed_tasks, {}).size();
        // Announced only when both files are up to date; otherwise the report below is what the
        // user gets.
        if (filed.outcome == TaskFiles::Filed::Outcome::filed)
            announce(day_wrapped_up(count));
    }
    // Called with every result; a filed day returns from it without a word.
    report_wrap_up_failure(filed);
}

void ToDoApp::report_wrap_up_failure(const TaskFiles::Filed& filed) {
    using Outcome = TaskFiles::Filed::Outcome;
    // For the outcomes that left both files as they were, which its text promises. `why` completes
    // the first sentence and `next_step` is the last one. The four values go in with one arg call,
    // so a percent sign inside a path is not replaced in turn.
    const auto not_filed = [this, &filed](const QString& why, const QString& next_step) {
        report_error(QStringLiteral("Wrap-up Failed"),
                     QStringLiteral("Today's tasks could not be filed in %1: %2.\n\nNothing was "
                                    "changed in it or in %3; the completed tasks are kept for "
                                    "the next wrap-up. %4")
                             .arg(historical_file_name, why, file_name, next_step) +
                         details(filed.reason));
    };
    const QString repair =
        QStringLiteral("Repair the history file or move it away, then wrap up again.");
    // Looks at the path now, after the failure, so the advice fits what stands there: a folder is
    // to be moved away, while a file or an empty place calls for room or permissions.
    const QString retry =
        make_writable(historical_file_name) + QStringLiteral(", then wrap up again.");
    // There is no default, so a compiler that warns about unhandled enumerators points here when
    // an outcome is added.
    switch (filed.outcome) {
    case Outcome::filed: return;
    case Outcome::history_unreadable:
        return not_filed(QStringLiteral("that file cannot be read"), repair);
    case Outcome::other_value_under_date:
        return not_filed(QStringLiteral("that file holds something else under today's date"),
                         repair);
    case Outcome::history_too_large:
        return not_filed(QStringLiteral("the file would grow too large"),
                         QStringLiteral("Move the history file away to start a new history, "
                                        "then wrap up again."));
    case Outcome::history_not_written:
        return not_filed(QStringLiteral("that file cannot be written"), retry);
    // The file at fault is neither of the two the user knows but the wrap-up's own record, so its
    // path is given both in the reason and in the advice.
    case Outcome::record_not_written:
        return not_filed(
            QStringLiteral("the record of the wrap-up in progress, %1, cannot be written")
                .arg(files_.wrap_up_record_path()),
            QStringLiteral("Make room, fix the permissions, or move away what stands at %1, "
                           "then wrap up again.")
                .arg(files_.wrap_up_record_path()));
    // Does not use not_filed, because here the wrap-up had begun and was taken back. The advice
    // concerns the saved state's file, not the history.
    case Outcome::saved_state_not_written:
        return report_error(
            QStringLiteral("Wrap-up Failed"),
            QStringLiteral("Today's tasks could not be filed: %1 could not be updated to match "
                           "%2.\n\nThe wrap-up was undone, so nothing was filed and the "
                           "completed tasks wait for the next wrap-up. %3, then wrap up again.")
                    .arg(file_name, historical_file_name, make_writable(file_name)) +
                details(filed.reason));
    // The one failure after which the day counts as filed. It is titled as a failed save, and it
    // does not ask for another wrap-up, since any later save brings the second file up to date.
    case Outcome::filed_saved_state_behind:
        return report_error(
            QStringLiteral("Save Failed"),
            QStringLiteral("Today's tasks were filed in %1, but %2 could not be updated to "
                           "match.\n\nThey will not be filed twice: the next add, delete, "
                           "\"DONE!!!\" or cancel, or the next start, brings %2 up to date.")
                    .arg(historical_file_name, file_name) +
                details(filed.reason));
    }
}

// Each notice in the words the user reads, in the order the files gave them.
void ToDoApp::tell(const std::vector<FileNotice>& notices) {
    // One box for each notice, unlike the copies, which share one.
    for (const FileNotice& notice : notices)
        tell(notice);
}

void ToDoApp::tell(const FileNotice& notice) {
    using Kind = FileNotice::Kind;
    // Shared by the three notices about an unreadable file at the start; each adds what became of
    // that file.
    const QString unreadable_start =
        QStringLiteral("The saved tasks in %1 could not be read, so KELVOTH starts with an "
                       "empty queue.\n\n")
            .arg(file_name);
    const auto warn = [this](const QString& title, const QString& text) {
        report(MessageKind::Warning, title, text);
    };
    // Also written to the standard error stream, so that a start with an empty queue leaves a
    // trace outside the box. The box comes first.
    const auto warn_at_start = [this](const QString& text) {
        report(MessageKind::Warning, QStringLiteral("Saved Tasks Unreadable"), text);
        std::cerr << "kelvoth: " << text.toStdString() << std::endl;
    };
    switch (notice.kind) {
    // The name to restore is worked out from the kept file's path by kept_from, so that it belongs
    // to that very file.
    case Kind::unreadable_kept:
        return warn_at_start(unreadable_start +
                             QStringLiteral("The file was kept as %1. To put it back, close "
                                            "KELVOTH, repair that file if you can, and rename "
                                            "it to %2.")
                                 .arg(notice.path, kept_from(notice.path)) +
                             details(notice.reason));
    // Here the obstacle stays and blocks saving, whereas in the next case saving goes on and
    // replaces the file. Hence the different advice: move it away, or copy it now.
    case Kind::unreadable_in_the_way:
        return warn_at_start(unreadable_start +
                             QStringLiteral("Nothing was changed there. Until it is moved away, "
                                            "your changes cannot be saved.") +
                             details(notice.reason));
    case Kind::unreadable_not_kept:
        return warn_at_start(unreadable_start +
                             QStringLiteral("The file could not be kept aside, and your next "
                                            "change will replace it. To keep it, copy it "
                                            "elsewhere now.") +
                             details(notice.reason));
    // This version could be read, so the user is told that it will be merged. The unreadable one
    // in the next case cannot be, and so gets instructions for repairing and renaming it.
    case Kind::recovery_kept_other:
        return warn(QStringLiteral("Saved Tasks Changed Elsewhere"),
                    QStringLiteral("%1 was changed outside KELVOTH after the last wrap-up was "
                                   "cut short. That version was kept as %2, and the tasks the "
                                   "wrap-up left were saved in its place.\n\n")
                            .arg(file_name, notice.path) +
                        kept_version_merged(notice.path));
    case Kind::recovery_kept_unreadable:
        return warn(QStringLiteral("Saved Tasks Unreadable"),
                    QStringLiteral("%1 could not be read after the last wrap-up was cut short. "
                                   "It was kept as %2, and the tasks the wrap-up left were saved "
                                   "in its place, so that nothing is filed twice.\n\nTo put it "
                                   "back, close KELVOTH, repair that file if you can, and rename "
                                   "it to %3.")
                            .arg(file_name, notice.path, kept_from(notice.path)) +
                        details(notice.reason));
    // An error and not a warning, because the file on disk is still behind what this run holds.
    // The same holds for changed_elsewhere_not_kept below.
    case Kind::recovery_not_written:
        return report_error(QStringLiteral("Save Failed"),
                            QStringLiteral("The last wrap-up was cut short, and %1 could not be "
                                           "brought up to date with %2.\n\nKELVOTH goes on from "
                                           "where the wrap-up left off and nothing will be filed "
                                           "twice; the next add, delete, \"DONE!!!\" or cancel "
                                           "tries again.")
                                    .arg(file_name, historical_file_name) +
                                details(notice.reason));
    // The user's tasks did reach the file here, and the foreign version waits under another name,
    // so a warning is enough. %1 stands twice in the text, and one argument fills both.
    case Kind::changed_elsewhere_kept:
        return warn(QStringLiteral("Saved Tasks Changed Elsewhere"),
                    QStringLiteral("%1 was changed outside KELVOTH since KELVOTH last read or "
                                   "saved it. That version was kept as %2, and %1 holds your "
                                   "tasks as KELVOTH saved them.\n\n")
                            .arg(file_name, notice.path) +
                        kept_version_merged(notice.path));
    case Kind::changed_elsewhere_not_kept:
        // notice.path tells where the foreign version is at this moment, which need not be the
        // usual name, so the text gives it separately.
        return report_error(QStringLiteral("Saved Tasks Changed Elsewhere"),
                            QStringLiteral("%1 was changed outside KELVOTH since KELVOTH last "
                                           "read or saved it, and that version could not be "
                                           "kept under another name. It is in %2 now; your "
                                           "next change tries again to keep it, and is not "
                                           "saved until it can. To be sure, copy it elsewhere.")
                                    .arg(file_name, notice.path) +
                                details(notice.reason));
    case Kind::saves_less_safe:
        return warn(QStringLiteral("Saves Less Safe Here"),
                    QStringLiteral("The file system of %1 can neither exchange two files in one "
                                   "step nor give a file a second name. KELVOTH keeps the version "
                                   "each save replaces by renaming it first, but a version "
                                   "another program (a sync client) writes at the very moment of "
                                   "a save could be lost.")
                        .arg(file_name));
    // A hard link names the file's content, not its place. Once a new file takes over one name,
    // the other still leads to the old content, while a symbolic link follows the name and so
    // finds the new one.
    case Kind::other_names_separated:
        return warn(QStringLiteral("Saved Tasks Separated"),
                    QStringLiteral("%1 also had another name (a hard link). KELVOTH saves by "
                                   "replacing the file, so the other name now keeps the tasks "
                                   "as they were before this save, and your tasks are saved in "
                                   "%1 only.\n\nTo reach the file from elsewhere, use a symbolic "
                                   "link (ln -s) instead.")
                        .arg(file_name));
    }
}

QString ToDoApp::file_stamp() const {
    // Fixed-width fields from year down to second, so stamps sort as text in the order of local
    // time. Two taken within the same second are equal.
    return services_.clock->local_now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

void ToDoApp::show_historical_data() {
    // A new window for each call, with the main window as its parent. Its text area joins
    // `selection` before anything is loaded into it.
    auto* window = new HistoryWindow(root);
    selection.add(window->text_area());
    // The Estimates window belongs to the main window, as the history window does, so it
    // stays open when this one closes.
    const EstimatesSetup estimates{historical_file_name, {historical_file_name, file_name},
                                   services_.messages,   services_.files,
                                   services_.clock,      services_.announcer};
    // The lambda runs long after this function has returned, so it holds the setup and the main
    // window's pointer by value. With the history window as context, the connection ends when that
    // window is destroyed.
    QObject::connect(
        window->estimates_button(), &QPushButton::clicked, window,
        [main_window = root, estimates] { open_estimates_window(main_window, estimates); });
    // A history that cannot be read does not keep the window from opening: the error is shown
    // inside it.
    if (auto shown = window->show_history(historical_file_name); !shown.ok())
        window->show_error(historical_file_name, shown.error());
    window->show();
}
