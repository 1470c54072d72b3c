// ToDoApp's timed work: starting a task by cherrypick or at random, completing it,
// cancelling it, the desktop notice when its target time is reached, and the question whether
// time the computer slept counts. The rules are the Day's (tasks/day.h).
#include "app/todo_app.h"

#include "app/announcements.h"
#include "app/list_box.h"
#include "tasks/time_away.h"
#include "tasks/time_up.h"

#include <QLabel>
#include <QListWidgetItem>
#include <QPushButton>

#include <functional>
#include <utility>

namespace {

// A row that shows one text and gives screen readers another, worked out when they ask: the
// time it has run changes every second, and a row that changed its data every tick would have
// the list tell assistive technologies so every tick.
class HeardRow final : public QListWidgetItem {
public:
    HeardRow(const QString& shown, std::function<QString()> heard)
        : QListWidgetItem(shown)
        , heard_(std::move(heard)) {}

    QVariant data(int role) const override {
        if (role == Qt::AccessibleTextRole)
            return heard_();
        return QListWidgetItem::data(role);
    }

private:
    std::function<QString()> heard_;
};

} // namespace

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
    if (services_.sleep_watch)
        services_.sleep_watch->watch(true);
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
    if (services_.sleep_watch)
        services_.sleep_watch->watch(false);
    completed_listbox->addItem(QString::fromStdString(completed->summary));
    show_current_task(std::nullopt);
    withdraw_time_up_notice();
    save_tasks();
    // Told before the buttons are disabled and the focus moves on, so that a screen reader
    // says the result before the button it lands on.
    announce(task_completed(completed->task, completed->seconds_spent));
    set_work_buttons_enabled(false);
}

void ToDoApp::cancel_task() {
    const std::optional<Day::Cancelled> cancelled = day.cancel();
    if (!cancelled)
        return;
    if (services_.sleep_watch)
        services_.sleep_watch->watch(false);
    append_queue_row(cancelled->id, cancelled->task);
    show_current_task(std::nullopt);
    withdraw_time_up_notice();
    // Saved, unlike a start: a save point while the task was active wrote the queue without
    // it, and only this puts it back in the file.
    save_tasks();
    announce(task_cancelled(cancelled->task)); // before the focus moves, as for a completion
    set_work_buttons_enabled(false);
}

// One question however many sleeps come before its answer: a sleep while it is open adds to
// what it asks about. The answer goes to the run it was asked about; if that run is over,
// done or cancelled meanwhile, the day ignores it.
void ToDoApp::time_away(double seconds) {
    const Day::Slept slept = day.slept(seconds);
    if (!slept.ask)
        return;
    const QString text = QString::fromStdString(time_away_question(*active_task, slept.seconds));
    if (asking_about_run_) {
        if (*asking_about_run_ == slept.run)
            services_.messages->reword(text);
        return;
    }
    asking_about_run_ = slept.run;
    const bool leave_out =
        services_.messages->ask(root, QStringLiteral("Time Away"), text, QStringLiteral("Count It"),
                                QStringLiteral("Leave It Out"));
    asking_about_run_.reset();
    day.settle_time_away(slept.run, leave_out, services_.clock->elapsed_seconds());
    if (start_time)
        show_elapsed(); // at once, not at the next tick
}

// One notice per start, at the first tick at or past the target. A task completed or
// cancelled before that has no start_time, so its ticks never come here. Time away left out
// can take the task back under its target: the notice is withdrawn, to come again when the
// time worked reaches it. None goes out while the question about time away is open.
void ToDoApp::notify_when_time_is_up(double elapsed_seconds) {
    const bool reached = target_reached(*active_task, elapsed_seconds);
    if (time_up_notified_ && !reached) {
        withdraw_time_up_notice();
        time_up_notified_ = false;
    }
    if (time_up_notified_ || !services_.notifier || !reached || asking_about_run_)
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
    if (!task)
        return;
    // The row shows the task; heard, it also says its target and the time on the timer.
    active_task_display->addItem(
        new HeardRow(QString::fromStdString(current_task_line(*task)), [this, shown = *task] {
            const double spent = start_time ? services_.clock->elapsed_seconds() - *start_time : 0;
            return current_task_heard(shown, spent);
        }));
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
