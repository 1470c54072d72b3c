// ToDoApp's timed work: starting a task by cherrypick or at random, completing it,
// cancelling it, and the desktop notice when its target time is reached. The rules are the
// Day's (tasks/day.h).
#include "app/todo_app.h"

#include "app/announcements.h"
#include "app/list_box.h"
#include "tasks/time_up.h"

#include <QLabel>
#include <QPushButton>

void ToDoApp::start_task() {
    using Refusal = Day::Started::Refusal;
    const Day::Started started = day.start(
        selected_task, [this](std::size_t size) { return services_.random->pick(size); },
        services_.clock->elapsed_seconds());
    if (started.refusal == Refusal::task_in_progress) {
        report(MessageKind::Warning, QStringLiteral("Task in Progress"),
               QStringLiteral("Complete the current task before starting a new one."));
        return;
    }
    if (started.selection_dropped)
        selected_task.reset();
    if (started.refusal == Refusal::no_tasks) {
        report(MessageKind::Information, QStringLiteral("No Tasks"),
               QStringLiteral("No tasks in the queue."));
        return;
    }
    if (started.how == StartedBy::cherrypick)
        cherrypick_label->setText(cherrypicks_left_text());
    time_up_notified_ = false;
    remove_queue_row(started.left);
    show_current_task(active_task);
    set_work_buttons_enabled(true);
    announce(task_started(started.task, started.how, cherrypick_count));
}

void ToDoApp::complete_task() {
    const std::optional<Day::Completed> completed =
        day.complete(services_.clock->elapsed_seconds());
    if (!completed)
        return;
    completed_listbox->addItem(QString::fromStdString(completed->summary));
    show_current_task(std::nullopt);
    set_work_buttons_enabled(false);
    withdraw_time_up_notice();
    save_tasks();
    announce(task_completed(completed->task, completed->seconds_spent));
}

void ToDoApp::cancel_task() {
    const std::optional<Day::Cancelled> cancelled = day.cancel();
    if (!cancelled)
        return;
    append_queue_row(cancelled->id, cancelled->task);
    show_current_task(std::nullopt);
    set_work_buttons_enabled(false);
    withdraw_time_up_notice();
    // Saved, unlike a start: a save point while the task was active wrote the queue without
    // it, and only this puts it back in the file.
    save_tasks();
    announce(task_cancelled(cancelled->task));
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
