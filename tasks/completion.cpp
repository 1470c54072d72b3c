#include "tasks/completion.h"

#include <cstdio>

std::string minutes_spent_text(double seconds) {
    // printf rounds the exact binary value, with exact ties to even, which is the rule.
    const double minutes = seconds / 60.0;
    const int length = std::snprintf(nullptr, 0, "%.2f", minutes);
    if (length <= 0)
        return "0.0";
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.2f", minutes);
    text.pop_back();
    if (text.size() > 3 && text.back() == '0' && text[text.size() - 3] == '.')
        text.pop_back();
    return text;
}

std::string completion_summary(const Task& task, double seconds_spent) {
    return current_task_line(task) + " Target: " + std::to_string(task.target_time) +
           " mins, Actual: " + minutes_spent_text(seconds_spent) + " mins";
}
