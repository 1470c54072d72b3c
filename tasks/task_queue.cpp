/*
 * Keeps tasks in the order they were appended, each under an id from a counter that only goes up.
 * Positions shift when an earlier entry is removed, while ids do not, so a caller holding an id
 * looks up its position just before using it. Both searches are linear and give nullopt when
 * nothing matches.
 */
#include "tasks/task_queue.h"

#include <algorithm>

TaskQueue::TaskQueue(std::vector<Task> tasks) {
    entries_.reserve(tasks.size());
    // Going through append gives the initial tasks ids from 1 upwards, in their order.
    for (Task& task : tasks)
        append(std::move(task));
}

EntryId TaskQueue::append(Task task) {
    const EntryId id = next_id_++;
    entries_.push_back({id, std::move(task)});
    return id;
}

Task TaskQueue::remove_at(std::size_t position) {
    // at() throws on a position out of range before anything has changed.
    Task task = std::move(entries_.at(position).task);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(position));
    return task;
}

std::optional<std::size_t> TaskQueue::position_of(EntryId id) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [id](const Entry& entry) { return entry.id == id; });
    if (it == entries_.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - entries_.begin());
}

std::optional<std::size_t> TaskQueue::first_equal(const Task& task) const {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [&task](const Entry& entry) { return entry.task == task; });
    if (it == entries_.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - entries_.begin());
}

std::vector<Task> TaskQueue::tasks() const {
    std::vector<Task> tasks;
    tasks.reserve(entries_.size());
    for (const Entry& entry : entries_)
        tasks.push_back(entry.task);
    return tasks;
}
