#pragma once

#include "tasks/task.h"

#include <string>

// The minutes spent as the completion summary writes them: seconds / 60 rounded to two
// decimals on the exact binary value, an exact tie to the even digit, then a final zero
// dropped. 90 s -> "1.5", 180 s -> "3.0", 7.5 s -> "0.12" (0.125 is exact, ties to even),
// 4.5 s -> "0.07" (4.5 / 60 lies just below 0.075).
std::string minutes_spent_text(double seconds);

// "Report - outline Target: 30 mins, Actual: 1.5 mins"
std::string completion_summary(const Task& task, double seconds_spent);
