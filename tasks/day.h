#pragma once

#include "tasks/task.h"
#include "tasks/task_queue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a task was started: the selected one, spending a cherrypick, or one drawn at random.
enum class StartedBy { cherrypick, random };

// The day's work, as the window shows it and the files keep it: the queue, the task being
// worked on and since when, the cherrypicks left, and the completion summaries not yet filed.
// Each operation takes plain values and gives what happened, a refusal included; the words
// and the widgets are the window's. The selection is the window's too: it is handed in.
class Day {
public:
    // The limits of a run: cherrypicks it grants, and tasks the queue holds.
    static constexpr int cherrypicks_per_run = 3;
    static constexpr std::size_t queue_capacity = 20;
    // The longest name or description a task takes, in characters as a user counts them. A
    // longer text costs every paint of the lists and the history window's layout dearly (a
    // million characters: a third of a second for each paint of the queue, a minute to open
    // the history).
    static constexpr std::size_t max_text_characters = 32767;
    // The shortest time away the user is asked about; a shorter sleep counts as work unasked.
    static constexpr double min_time_away_seconds = 60;

    TaskQueue to_do_list;
    std::vector<std::string> completed_tasks;
    int cherrypick_count = cherrypicks_per_run;
    std::size_t max_tasks = queue_capacity;
    std::optional<Task> active_task;
    std::optional<double> start_time; // on the clock handed to start() and complete()

    struct Added {
        enum class Refusal { none, minutes_not_a_number, queue_full, text_too_long };
        Refusal refusal = Refusal::none;
        bool in_description = false; // the text too long: the description's, else the name's
        std::size_t characters = 0;  // ... and how long it is
        EntryId id = 0;
        Task task;
    };
    // Checked in this order: the minutes, the room in the queue, the texts' length.
    Added add(std::string to_do, std::string description, std::string_view minutes);

    // The entry with that id leaves the queue; nullopt when there is none.
    std::optional<Task> remove(EntryId id);

    struct Started {
        enum class Refusal { none, task_in_progress, no_tasks };
        Refusal refusal = Refusal::none;
        StartedBy how = StartedBy::random;
        // The selection is spent (a cherrypick) or names a task the queue no longer holds.
        bool selection_dropped = false;
        EntryId left = 0; // the entry that left the queue
        Task task;
    };
    // The selected task while a cherrypick is left and the queue holds it, else one drawn by
    // `pick` (given the queue's size, it gives a position).
    Started start(const std::optional<Task>& selected,
                  const std::function<std::size_t(std::size_t)>& pick, double now);

    struct Completed {
        Task task;
        double seconds_spent = 0;
        std::string summary;
    };
    // nullopt when no task is active.
    std::optional<Completed> complete(double now);

    struct Cancelled {
        Task task;
        EntryId id = 0; // its new entry at the end of the queue
    };
    std::optional<Cancelled> cancel();

    struct Slept {
        bool ask = false;      // the sleeps not yet settled come to a minute or more
        double seconds = 0;    // ... added up
        std::uint64_t run = 0; // the start of the task they fell in
    };
    // The computer slept for `seconds` while the active task ran. It counts as work until the
    // user leaves it out. Sleeps add up until settled, so that one question covers them all;
    // a total under a minute is settled at once, counted. Nothing while no task is active.
    Slept slept(double seconds);
    // The user's answer about the sleeps in `run`: left out, they come off the active task's
    // time (its start moves later, never past `now`), so the timer, the target and complete()
    // all go by the shorter time; counted, they stay. An answer about a run that has ended,
    // done or cancelled, changes nothing.
    void settle_time_away(std::uint64_t run, bool leave_out, double now);

    // The queue as a save writes it: with the active task where "Cancel Task" would put it, at
    // the end, so that a crash while working leaves the same file as closing the window does.
    std::vector<Task> saved_tasks() const;

private:
    std::uint64_t runs_ = 0; // starts so far: tells an answer about an ended run
    double time_away_ = 0;   // the active run's sleeps not yet settled
    std::optional<std::size_t> cherrypick_position(const std::optional<Task>& selected) const;
};

// Characters as a user counts them in UTF-8 text: a code point is one, an emoji is one.
std::size_t character_count(std::string_view utf8);
