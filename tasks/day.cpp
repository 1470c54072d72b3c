/*
 * Moves tasks between a queue, one active slot and a list of completion summaries, taking the time
 * and the random draw from its caller. start() takes an entry out of the queue into the slot;
 * complete() turns it into a summary, while cancel() appends it to the queue again, and both clear
 * the slot, its start time and the unsettled sleep together. slept() gathers sleep for the active
 * run, and settle_time_away() applies the answer if the run number it carries is still the current
 * one.
 */
#include "tasks/day.h"

#include "tasks/completion.h"
#include "tasks/minutes.h"

#include <algorithm>
#include <utility>

std::size_t character_count(std::string_view utf8) {
    std::size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "é", the bytes C3 A9,
    // counts once.
    for (const char byte : utf8)
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

Day::Added Day::add(std::string to_do, std::string description, std::string_view minutes) {
    Added added;
    const std::optional<std::int64_t> parsed = parse_minutes(minutes);
    if (!parsed) {
        added.refusal = Added::Refusal::minutes_not_a_number;
        return added;
    }
    // A full queue is the problem to name, whatever the text.
    if (to_do_list.size() >= max_tasks) {
        added.refusal = Added::Refusal::queue_full;
        return added;
    }
    // The name is tested first, so when both texts are too long the refusal reports the name's
    // length.
    for (const bool in_description : {false, true}) {
        const std::size_t length = character_count(in_description ? description : to_do);
        if (length > max_text_characters) {
            added.refusal = Added::Refusal::text_too_long;
            added.in_description = in_description;
            added.characters = length;
            return added;
        }
    }
    added.task = Task{std::move(to_do), std::move(description), *parsed};
    added.id = to_do_list.append(added.task);
    return added;
}

std::optional<Task> Day::remove(EntryId id) {
    const std::optional<std::size_t> position = to_do_list.position_of(id);
    if (!position)
        return std::nullopt;
    return to_do_list.remove_at(*position);
}

Day::Started Day::start(const std::optional<Task>& selected,
                        const std::function<std::size_t(std::size_t)>& pick, double now) {
    Started started;
    if (active_task) {
        started.refusal = Started::Refusal::task_in_progress;
        return started;
    }
    std::optional<std::size_t> position = cherrypick_position(selected);
    if (position) {
        started.how = StartedBy::cherrypick;
        // cherrypick_position() gives a position only while the count is above zero, so this
        // cannot go negative.
        --cherrypick_count;
        started.selection_dropped = true;
    } else {
        // A selection whose entry has left the queue (deleted, or started at random) spends
        // no cherrypick and cannot later cherrypick a task the user merely re-added.
        started.selection_dropped = selected && cherrypick_count > 0;
        if (to_do_list.empty()) {
            started.refusal = Started::Refusal::no_tasks;
            return started;
        }
        // Reached only with a non-empty queue. The result is used as an index unchecked, so `pick`
        // must return less than the size it is given.
        position = pick(to_do_list.size());
    }
    // Copied before the removal, which may take another position: if `pick` gives 4 and an equal
    // entry stands at 1, entry 1 leaves and its id is reported.
    active_task = to_do_list[*position];
    start_time = now;
    ++runs_;
    time_away_ = 0;
    // Equal entries are interchangeable; the first of them leaves.
    const std::size_t leaving = to_do_list.first_equal(*active_task).value_or(*position);
    started.left = to_do_list.entry(leaving).id;
    started.task = to_do_list.remove_at(leaving);
    return started;
}

std::optional<Day::Completed> Day::complete(double now) {
    if (!active_task)
        return std::nullopt;
    Completed completed;
    // Without a start time the task counts as zero seconds.
    completed.seconds_spent = now - start_time.value_or(now);
    completed.summary = completion_summary(*active_task, completed.seconds_spent);
    completed.task = *std::exchange(active_task, std::nullopt);
    start_time.reset();
    time_away_ = 0;
    completed_tasks.push_back(completed.summary);
    return completed;
}

std::optional<Day::Cancelled> Day::cancel() {
    if (!active_task)
        return std::nullopt;
    // Back at the end, without the capacity test: the task was in the queue already.
    Cancelled cancelled;
    cancelled.task = *std::exchange(active_task, std::nullopt);
    start_time.reset();
    time_away_ = 0;
    cancelled.id = to_do_list.append(cancelled.task);
    return cancelled;
}

Day::Slept Day::slept(double seconds) {
    // Written as a negation so that NaN is turned away too.
    if (!active_task || !(seconds > 0))
        return {};
    time_away_ += seconds;
    Slept slept{true, time_away_, runs_};
    // Sleeps of 40 s and then 50 s are each settled alone and never asked about; 70 s and then 10
    // s ask twice, the second time about 80 s.
    if (time_away_ < min_time_away_seconds) {
        slept.ask = false;
        time_away_ = 0;
    }
    return slept;
}

void Day::settle_time_away(std::uint64_t run, bool leave_out, double now) {
    if (!active_task || !start_time || run != runs_)
        return;
    // With a start at 100 and 70 s away, the start becomes 170, or 150 if `now` is 150. The outer
    // max keeps it from moving earlier when `now` lies before the start.
    if (leave_out)
        start_time = std::max(*start_time, std::min(*start_time + time_away_, now));
    // Cleared for either answer, so a repeated answer moves nothing more.
    time_away_ = 0;
}

std::vector<Task> Day::saved_tasks() const {
    std::vector<Task> tasks = to_do_list.tasks();
    if (active_task)
        tasks.push_back(*active_task);
    return tasks;
}

// Where a cherrypick would start: the first entry equal to the selected task, while
// cherrypicks are left.
std::optional<std::size_t> Day::cherrypick_position(const std::optional<Task>& selected) const {
    if (!selected || cherrypick_count <= 0)
        return std::nullopt;
    return to_do_list.first_equal(*selected);
}
