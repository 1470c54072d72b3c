#pragma once

#include <cstdint>
#include <string>

// One planned task. Texts are UTF-8.
struct Task {
    std::string to_do;
    std::string description;
    std::int64_t target_time = 0;

    friend bool operator==(const Task&, const Task&) = default;
};

// "Report - outline (30 mins)": how a task shows in the queue list.
std::string queue_line(const Task& task);

// "Report - outline": the single row of the current-task line.
std::string current_task_line(const Task& task);
