#include "tasks/time_up.h"

bool target_reached(const Task& task, double elapsed_seconds) {
    // In floating point: the target in seconds overflows std::int64_t for huge targets.
    return task.target_time > 0 && elapsed_seconds >= static_cast<double>(task.target_time) * 60.0;
}

std::string time_up_summary(const Task& task) { return "Time is up: " + current_task_line(task); }

std::string time_up_body(const Task& task) {
    // Our own words, unlike the window's "mins": a notice reads as a sentence.
    const std::string minutes = task.target_time == 1 ? " minute" : " minutes";
    return "The target of " + std::to_string(task.target_time) + minutes + " is reached.";
}
