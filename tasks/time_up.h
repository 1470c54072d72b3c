#pragma once

#include "tasks/task.h"

#include <string>

// Whether a task worked on for elapsed_seconds has reached its target minutes. A target
// of 0 or less asks for no notice and is never reached; a huge one simply is not yet.
bool target_reached(const Task& task, double elapsed_seconds);

// The notice that the target is reached. The task's own texts stay in the summary, which
// notification services show as plain text: "Time is up: Report - outline".
std::string time_up_summary(const Task& task);
// "The target of 30 minutes is reached.", "The target of 1 minute is reached."
std::string time_up_body(const Task& task);
