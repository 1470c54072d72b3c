// ToDoApp's timed work: starting a task by cherrypick or at random, completing it,
// cancelling it, and the desktop notice when its target time is reached.
#include "app/todo_app.h"

#include "app/announcements.h"
#include "app/list_box.h"
#include "tasks/completion.h"
#include "tasks/time_up.h"

#include <QLabel>
#include <QPushButton>

#include <utility>

void ToDoApp::start_task() {
    if (active_task) {
        report(MessageKind::Warning, QStringLiteral("Task in Progress"),
               QStringLiteral("Complete the current task before starting a new one."));
        return;
    }
    std::optional<std::size_t> position = cherrypick_position();
    const StartedBy how = position ? StartedBy::cherrypick : StartedBy::random;
    if (position) {
        --cherrypick_count;
        cherrypick_label->setText(cherrypicks_left_text());
        selected_task.reset();
    } else {
        if (selected_task && cherrypick_count > 0)
            selected_task.reset(); // its entry has left the queue: see cherrypick_position
        if (to_do_list.empty()) {
            report(MessageKind::Information, QStringLiteral("No Tasks"),
                   QStringLiteral("No tasks in the queue."));
            return;
        }
        position = services_.random->pick(to_do_list.size());
    }
    active_task = to_do_list[*position];
    start_time = services_.clock->elapsed_seconds();
    time_up_notified_ = false;

    // Equal entries are interchangeable; the first of them leaves, with its row if shown.
    const std::size_t leaving = to_do_list.first_equal(*active_task).value_or(*position);
    remove_queue_row(to_do_list.entry(leaving).id);
    to_do_list.remove_at(leaving);

    show_current_task(active_task);
    set_work_buttons_enabled(true);
    announce(task_started(*active_task, how, cherrypick_count));
}

void ToDoApp::complete_task() {
    if (!active_task)
        return;
    const double seconds_spent = services_.clock->elapsed_seconds() - *start_time;
    const std::string summary = completion_summary(*active_task, seconds_spent);
    completed_tasks.push_back(summary);
    completed_listbox->addItem(QString::fromStdString(summary));
    const Task completed = *std::exchange(active_task, std::nullopt);

    show_current_task(std::nullopt);
    start_time.reset();
    set_work_buttons_enabled(false);
    withdraw_time_up_notice();
    save_tasks();
    announce(task_completed(completed, seconds_spent));
}

void ToDoApp::cancel_task() {
    if (!active_task)
        return;
    // Back at the end, without the capacity test: the task was in the queue already.
    const Task cancelled = *std::exchange(active_task, std::nullopt);
    const EntryId id = to_do_list.append(cancelled);
    append_queue_row(id, cancelled);

    show_current_task(std::nullopt);
    start_time.reset();
    set_work_buttons_enabled(false);
    withdraw_time_up_notice();
    // Saved, unlike a start: a save point while the task was active wrote the queue without
    // it, and only this puts it back in the file.
    save_tasks();
    announce(task_cancelled(cancelled));
}

// One notice per start, at the first tick at or past the target. A task completed or
// cancelled before that has no start_time, so its ticks never come here.
void ToDoApp::notify_when_time_is_up(double elapsed_seconds) {
    if (time_up_notified_ || !services_.notifier || !target_reached(*active_task, elapsed_seconds))
        return;
    time_up_notified_ = true;
    services_.notifier->notify(QString::fromStdString(time_up_summary(*active_task)),
                               QString::fromStdString(time_up_body(*active_task)));
}

// The notice is about a task that is over now: done or put back.
void ToDoApp::withdraw_time_up_notice() {
    if (time_up_notified_ && services_.notifier)
        services_.notifier->withdraw();
}

// Where a cherrypick would start: the first entry equal to the selected task, while
// cherrypicks are left. A selection whose entry has left the queue (deleted, or started
// at random) finds nothing; start_task then drops it and picks at random, so it spends
// no cherrypick and cannot later cherrypick a task the user merely re-added.
std::optional<std::size_t> ToDoApp::cherrypick_position() const {
    if (!selected_task || cherrypick_count <= 0)
        return std::nullopt;
    return to_do_list.first_equal(*selected_task);
}

void ToDoApp::show_current_task(const std::optional<Task>& task) {
    active_task_display->clear();
    if (task)
        active_task_display->addItem(QString::fromStdString(current_task_line(*task)));
}

void ToDoApp::set_work_buttons_enabled(bool enabled) {
    // A disabled button hands the focus on to the next in the Tab order, which may lie in
    // another column. Work goes on with "Start Task": the focus goes there first.
    QWidget* focused = root->focusWidget();
    if (!enabled && (focused == done_button || focused == cancel_button))
        start_button->setFocus(Qt::OtherFocusReason);
    done_button->setEnabled(enabled);
    cancel_button->setEnabled(enabled);
}
