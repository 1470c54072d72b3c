#pragma once

#include "tasks/task.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The minutes spent as the completion summary writes them: seconds / 60 rounded to two
// decimals on the exact binary value, an exact tie to the even digit, then a final zero
// dropped. 90 s -> "1.5", 180 s -> "3.0", 7.5 s -> "0.12" (0.125 is exact, ties to even),
// 4.5 s -> "0.07" (4.5 / 60 lies just below 0.075).
std::string minutes_spent_text(double seconds);

// "Report - outline Target: 30 mins, Actual: 1.5 mins"
std::string completion_summary(const Task& task, double seconds_spent);

// A completion summary read back. The views point into the summary read.
struct CompletionFigures {
    std::string_view task_line; // "Report - outline"
    std::int64_t target_minutes = 0;
    double actual_minutes = 0;
    std::string_view actual_text; // "1.5", exactly as written
};

// Reads a summary from its end, so that a name or description holding " Target: ", " - " or
// even " mins, Actual: " still splits right. Only the written form reads: the task line,
// " Target: ", a 64-bit integer, " mins, Actual: ", an optional "-", digits, "." and one or two
// digits, and " mins" at the very end. Anything else, hand-edited, is nullopt.
std::optional<CompletionFigures> read_completion_summary(std::string_view summary);

struct TaskLineParts {
    std::string_view to_do;
    std::string_view description;
};

// Splits a task line at its first " - ": a name is short, a description free text and the more
// likely of the two to hold " - ". A name that held " - " is therefore split inside the name.
// A line without " - " is all name, with an empty description.
TaskLineParts split_task_line(std::string_view task_line);
