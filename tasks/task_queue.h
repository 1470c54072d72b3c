#pragma once

#include "tasks/task.h"

#include <cstdint>
#include <optional>
#include <vector>

using EntryId = std::uint64_t;

// The queue of planned tasks. Each entry carries an id that never repeats within a run,
// so a row of the queue list can stay tied to the entry it was built from even while the
// list and the queue do not line up (before the first "Start Working", or with equal
// tasks queued).
class TaskQueue {
public:
    struct Entry {
        EntryId id;
        Task task;
    };

    TaskQueue() = default;
    explicit TaskQueue(std::vector<Task> tasks);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const Entry& entry(std::size_t position) const { return entries_.at(position); }
    const Task& operator[](std::size_t position) const { return entries_.at(position).task; }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

    EntryId append(Task task);
    Task remove_at(std::size_t position);

    std::optional<std::size_t> position_of(EntryId id) const;
    std::optional<std::size_t> first_equal(const Task& task) const;
    std::vector<Task> tasks() const;

private:
    std::vector<Entry> entries_;
    EntryId next_id_ = 1;
};
