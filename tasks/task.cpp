/*
 * Builds a task's display lines, the longer one by extending the shorter.
 */
#include "tasks/task.h"

std::string queue_line(const Task& task) {
    return current_task_line(task) + " (" + std::to_string(task.target_time) + " mins)";
}

std::string current_task_line(const Task& task) { return task.to_do + " - " + task.description; }
