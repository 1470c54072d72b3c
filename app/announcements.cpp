/*
 * Builds the sentences spoken after an action from a task and the counts or seconds the caller
 * passes in. The functions keep no state; small helpers choose the task's name, the singular or
 * plural noun and the wording of a duration, and the public functions fit these into fixed
 * sentences.
 */
#include "app/announcements.h"

#include "tasks/completion.h"

#include <algorithm>
#include <cstdint>

namespace {

// Only an empty string makes it fall through to the next choice; a name made of spaces is used as
// it stands.
QString spoken_name(const Task& task) {
    if (!task.to_do.empty())
        return QString::fromStdString(task.to_do);
    if (!task.description.empty())
        return QString::fromStdString(task.description);
    return QStringLiteral("a task without a name");
}

// "1 task", "3 tasks"; `none` for zero.
QString count_of(std::size_t count, const char* one, const char* many, const char* none) {
    if (count == 0)
        return QLatin1String(none);
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

QString in_the_queue(std::size_t queued) {
    return count_of(queued, "task", "tasks", "No tasks") + QStringLiteral(" in the queue.");
}

// "1 minute 5 seconds", "10 seconds", "2 minutes": whole seconds, rounded down.
QString duration(double seconds) {
    // Negative input is raised to 0 first, because casting a value such as -1.0 to an unsigned
    // type is undefined. 125.9 becomes 125, which splits into 2 minutes and 5 seconds.
    const auto whole = static_cast<std::size_t>(std::max(seconds, 0.0));
    const std::size_t minutes = whole / 60;
    const std::size_t rest = whole % 60;
    QString words;
    if (minutes > 0)
        words = count_of(minutes, "minute", "minutes", "");
    // Zero seconds are dropped after whole minutes, so 120 gives "2 minutes", but kept when they
    // are all there is, so 0.4 gives "0 seconds".
    if (rest > 0 || minutes == 0) {
        if (!words.isEmpty())
            words += QLatin1Char(' ');
        words += count_of(rest, "second", "seconds", "0 seconds");
    }
    return words;
}

} // namespace

QString task_added(const Task& task, std::size_t queued) {
    return QStringLiteral("Added %1. ").arg(spoken_name(task)) + in_the_queue(queued);
}

QString queue_shown(std::size_t queued) {
    if (queued == 0)
        return QStringLiteral("The queue is empty.");
    return QStringLiteral("Showing the queue: %1.").arg(count_of(queued, "task", "tasks", ""));
}

QString task_started(const Task& task, StartedBy how, int cherrypicks_left) {
    if (how == StartedBy::random)
        return QStringLiteral("Started %1, drawn at random.").arg(spoken_name(task));
    // Both texts go into a single arg() call, which fills %1 and %2 in one pass, so a task name
    // that itself contains "%2" is left as typed. A negative count is read as zero, since the
    // unsigned cast would turn it into a huge number.
    return QStringLiteral("Started %1, your cherrypick. %2 left.")
        .arg(spoken_name(task), count_of(static_cast<std::size_t>(std::max(cherrypicks_left, 0)),
                                         "cherrypick", "cherrypicks", "No cherrypicks"));
}

QString task_completed(const Task& task, double seconds_spent) {
    return QStringLiteral("Completed %1 in %2 minutes; the target was %3.")
        .arg(spoken_name(task), QString::fromStdString(minutes_spent_text(seconds_spent)),
             QString::number(task.target_time));
}

QString task_cancelled(const Task& task) {
    return QStringLiteral("Cancelled %1; it is back at the end of the queue.")
        .arg(spoken_name(task));
}

QString task_deleted(const Task& task, std::size_t queued) {
    return QStringLiteral("Deleted %1. ").arg(spoken_name(task)) + in_the_queue(queued);
}

QString current_task_heard(const Task& task, double seconds_spent) {
    // A negative target is spoken as "0 minutes", for the same reason as the cherrypick count.
    return QStringLiteral("%1, target %2, %3 so far")
        .arg(QString::fromStdString(current_task_line(task)),
             count_of(static_cast<std::size_t>(std::max<std::int64_t>(task.target_time, 0)),
                      "minute", "minutes", "0 minutes"),
             duration(seconds_spent));
}

QString day_wrapped_up(std::size_t filed) {
    return QStringLiteral("Wrapped up the day: %1 filed.")
        .arg(count_of(filed, "summary", "summaries", "no summaries"));
}
