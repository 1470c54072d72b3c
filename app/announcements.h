#pragma once

#include "tasks/day.h"
#include "tasks/task.h"

#include <QString>

#include <cstddef>

// What a screen reader is told after each action that succeeds: one or two short sentences in
// words of their own, naming the task by its name (its description where it has no name).
// Failures are not here: their message boxes say them.

// "Added Report. 3 tasks in the queue."
QString task_added(const Task& task, std::size_t queued);
// "Showing the queue: 3 tasks." or "The queue is empty."
QString queue_shown(std::size_t queued);

// "Started Report, your cherrypick. 2 cherrypicks left." or "Started Mail, drawn at random."
QString task_started(const Task& task, StartedBy how, int cherrypicks_left);
// "Completed Report in 1.5 minutes; the target was 30." The minutes as the completed list
// shows them.
QString task_completed(const Task& task, double seconds_spent);
// "Cancelled Report; it is back at the end of the queue."
QString task_cancelled(const Task& task);
// "Deleted Report. 2 tasks in the queue."
QString task_deleted(const Task& task, std::size_t queued);
// The current task's row as a screen reader names it, the row's text with what the window
// shows elsewhere: "Report - outline, target 30 minutes, 3 minutes 10 seconds so far".
QString current_task_heard(const Task& task, double seconds_spent);

// "Wrapped up the day: 3 summaries filed."
QString day_wrapped_up(std::size_t filed);
