// TaskFiles::merge_copies: the copies sync tools leave beside the files, merged into them.
// The history only grows, so a union of two copies loses nothing: each summary is there as
// many times as in the copy that holds it most under its date.
#include "storage/conflict_copies.h"
#include "storage/history.h"
#include "storage/task_files.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

namespace {

// Under each date, how many times each summary stands there.
using Counts = std::unordered_map<std::string, std::unordered_map<std::string, std::size_t>>;

Counts counts_of(const DatedSummaries& history) {
    Counts counts;
    for (const auto& [date, summaries] : history.dates)
        for (const std::string& summary : summaries)
            ++counts[date][summary];
    return counts;
}

struct TaskHash {
    std::size_t operator()(const Task& task) const {
        const std::size_t to_do = std::hash<std::string>()(task.to_do);
        const std::size_t description = std::hash<std::string>()(task.description);
        const std::size_t minutes = std::hash<std::int64_t>()(task.target_time);
        return (to_do * 31 + description) * 31 + minutes;
    }
};

// How many times each item stands in a list: the saved state's lists are multisets, as the
// same task or summary text may well stand twice.
template <typename T, typename Hash = std::hash<T>>
using Tally = std::unordered_map<T, std::size_t, Hash>;

template <typename T, typename Hash = std::hash<T>>
Tally<T, Hash> tally(const std::vector<T>& items) {
    Tally<T, Hash> counts;
    for (const T& item : items)
        ++counts[item];
    return counts;
}

// Whether `ours` holds each item of `theirs` at least as many times.
template <typename T, typename Hash = std::hash<T>>
bool holds_all(const std::vector<T>& ours, const std::vector<T>& theirs) {
    const Tally<T, Hash> have = tally<T, Hash>(ours);
    for (const auto& [item, count] : tally<T, Hash>(theirs)) {
        const auto at = have.find(item);
        if (at == have.end() || at->second < count)
            return false;
    }
    return true;
}

// A copy of the history as merged: only dates with lists of texts, which is all the program
// writes. Anything else could not be carried over whole, and is left to the user.
Result<DatedSummaries> history_copy(std::string_view bytes) {
    auto dated = dated_summaries(bytes);
    if (dated.ok() && dated.value().odd_values > 0)
        return Failure{"it holds something other than lists of summaries under dates"};
    return dated;
}

// What the history file holds now; a missing file holds nothing.
Result<std::string> history_bytes(const QString& path) {
    auto file = read_file(path);
    if (!file.ok())
        return Failure{file.error()};
    return file.value().exists ? std::move(file.value().bytes) : std::string("{}");
}

// A copy not merged gets its own name back, unless another file stands there now (a newer
// copy): it then stays under the private name, which the next merge takes up.
void give_back(const QString& taken, const QString& own) { (void)rename_if_free(taken, own); }

} // namespace

TaskFiles::Merged TaskFiles::merge_copies(const SavedState& state, std::size_t queue_capacity) {
    Merged merged;
    const QStringList history_copies = conflict_copies_of(history_path_);
    const QStringList saved_state_copies = conflict_copies_of(saved_state_path_);
    // Nearly always: nothing read, so that a start or a wrap-up costs no more than before.
    if (history_copies.isEmpty() && saved_state_copies.isEmpty())
        return merged;
    std::vector<TakenCopy> taken;
    take_copies(history_copies, true, merged, taken);
    take_copies(saved_state_copies, false, merged, taken);
    merge_history_copies(taken, merged);
    merge_saved_state_copies(taken, state, queue_capacity, merged);
    remove_merged_copies(taken, merged);
    return merged;
}

// Each copy moved to a private name before it is read, so that what is read, merged and then
// removed is one file: a newer copy renamed to its name meanwhile, or a link put there, is
// another file and is left alone. One an earlier merge left under a private name is taken up
// where it is.
void TaskFiles::take_copies(const QStringList& found, bool of_history, Merged& merged,
                            std::vector<TakenCopy>& taken) {
    for (const QString& path : found) {
        CopyMerge entry;
        entry.of_history = of_history;
        entry.path = taken_from(path);
        QString private_path = path;
        if (entry.path.isEmpty())
            entry.path = path;
        const QString name = QFileInfo(entry.path).fileName();
        entry.kept_here = kept_from(name) != name;
        if (private_path == entry.path) {
            const auto aside = take_aside(path);
            if (aside.ok() && !aside.value())
                continue; // gone: the sync tool removed it, the other computer having merged it
            if (!aside.ok()) {
                entry.outcome = CopyMerge::Outcome::unreadable;
                entry.reason = aside.error();
                merged.copies.push_back(std::move(entry));
                continue;
            }
            private_path = *aside.value();
        }
        auto content = read_file_itself(private_path);
        if (content.ok() && !content.value().exists)
            continue;
        if (!content.ok()) {
            entry.outcome = CopyMerge::Outcome::unreadable;
            entry.reason = content.error();
            give_back(private_path, entry.path);
            merged.copies.push_back(std::move(entry));
            continue;
        }
        merged.copies.push_back(std::move(entry));
        taken.push_back({merged.copies.size() - 1, private_path, std::move(content.value())});
    }
}

void TaskFiles::merge_history_copies(const std::vector<TakenCopy>& taken, Merged& merged) {
    std::vector<const TakenCopy*> copies;
    for (const TakenCopy& copy : taken)
        if (merged.copies[copy.entry].of_history)
            copies.push_back(&copy);
    if (copies.empty())
        return;
    const auto leave_all = [&](const std::string& reason) {
        for (const TakenCopy* copy : copies) {
            CopyMerge& entry = merged.copies[copy->entry];
            if (entry.outcome == CopyMerge::Outcome::merged) {
                entry.outcome = CopyMerge::Outcome::not_written;
                entry.reason = reason;
                entry.summaries_filed = 0;
            }
        }
    };
    const auto bytes = history_bytes(history_path_);
    if (!bytes.ok())
        return leave_all("the history cannot be read: " + bytes.error());
    auto history = History::read(bytes.value());
    auto ours = dated_summaries(bytes.value());
    if (!history.ok() || !ours.ok())
        return leave_all("the history cannot be read: " +
                         (history.ok() ? ours.error() : history.error()));
    Counts counts = counts_of(ours.value());

    std::size_t added = 0;
    for (const TakenCopy* copy : copies) {
        CopyMerge& entry = merged.copies[copy->entry];
        const auto theirs = history_copy(copy->content.bytes);
        if (!theirs.ok()) {
            entry.outcome = CopyMerge::Outcome::unreadable;
            entry.reason = theirs.error();
            continue;
        }
        // What it holds more often than the history, under each date, filed in one pass, which
        // changes nothing when the copy cannot be merged whole.
        History::Dated missing;
        std::size_t filed = 0;
        for (const auto& [date, summaries] : theirs.value().dates) {
            const auto ours = counts.find(date);
            std::unordered_map<std::string_view, std::size_t> seen;
            std::vector<std::string> more;
            for (const std::string& summary : summaries) {
                std::size_t there = 0;
                if (ours != counts.end())
                    if (const auto at = ours->second.find(summary); at != ours->second.end())
                        there = at->second;
                if (++seen[summary] > there)
                    more.push_back(summary);
            }
            if (more.empty())
                continue;
            filed += more.size();
            missing.emplace_back(date, std::move(more));
        }
        if (auto put = history.value().file_in_date_order(missing); !put.ok()) {
            entry.outcome = CopyMerge::Outcome::not_written;
            entry.reason = put.error();
            continue;
        }
        for (const auto& [date, summaries] : missing)
            for (const std::string& summary : summaries)
                ++counts[date][summary];
        entry.summaries_filed = filed;
        added += filed;
    }
    if (added == 0)
        return;
    const std::string written = history.value().write();
    if (written.size() > max_data_file_size)
        return leave_all("the history would be larger than " +
                         std::to_string(max_data_file_size >> 20) + " MB");
    // Replaced whole and synced before any copy goes; a crash before the replacement leaves
    // the history as it was, one after it a history the next merge adds nothing to.
    if (auto replaced = replace_file(history_path_, written); !replaced.ok())
        leave_all("the history cannot be written: " + replaced.error());
}

void TaskFiles::merge_saved_state_copies(const std::vector<TakenCopy>& taken,
                                         const SavedState& state, std::size_t queue_capacity,
                                         Merged& merged) {
    std::vector<const TakenCopy*> copies;
    for (const TakenCopy& copy : taken)
        if (!merged.copies[copy.entry].of_history)
            copies.push_back(&copy);
    if (copies.empty())
        return;
    // Without the version both computers last shared, nothing tells a task done or a summary
    // filed from one that stands twice on purpose: each list takes every item as many times as
    // the file that holds it most, and a summary whose text is in the history is kept as well.
    SavedState next = state;
    Tally<Task, TaskHash> queued = tally<Task, TaskHash>(next.to_do_list);
    Tally<std::string> completed = tally(next.completed_tasks);
    for (const TakenCopy* copy : copies) {
        CopyMerge& entry = merged.copies[copy->entry];
        const auto theirs = SavedState::read(copy->content.bytes);
        if (!theirs.ok()) {
            entry.outcome = CopyMerge::Outcome::unreadable;
            entry.reason = theirs.error();
            continue;
        }
        Tally<Task, TaskHash> seen;
        for (const Task& task : theirs.value().to_do_list) {
            if (++seen[task] <= queued[task])
                continue;
            if (next.to_do_list.size() >= queue_capacity) {
                entry.outcome = CopyMerge::Outcome::not_all_fit;
                continue;
            }
            ++queued[task];
            next.to_do_list.push_back(task);
            merged.tasks_added.push_back(task);
            ++entry.tasks_added;
        }
        Tally<std::string> seen_completed;
        for (const std::string& summary : theirs.value().completed_tasks) {
            if (++seen_completed[summary] <= completed[summary])
                continue;
            ++completed[summary];
            next.completed_tasks.push_back(summary);
            merged.completed_added.push_back(summary);
            ++entry.completed_added;
        }
        entry.may_repeat = entry.tasks_added + entry.completed_added > 0;
    }
    if (merged.tasks_added.empty() && merged.completed_added.empty())
        return;
    Saved saved = save(next);
    merged.notices = std::move(saved.notices);
    if (saved.result.ok())
        return;
    merged.tasks_added.clear();
    merged.completed_added.clear();
    for (const TakenCopy* copy : copies) {
        CopyMerge& entry = merged.copies[copy->entry];
        if (entry.tasks_added + entry.completed_added == 0)
            continue;
        entry.outcome = CopyMerge::Outcome::not_written;
        entry.reason = "the saved tasks cannot be written: " + saved.result.error();
        entry.tasks_added = entry.completed_added = 0;
        entry.may_repeat = false;
    }
}

// A copy goes only when the files, as read back from the disk now, hold everything it held
// as read: what a merge wrote, or what an earlier merge cut short by a crash wrote. Only the
// file read goes; anything else gets its own name back.
void TaskFiles::remove_merged_copies(const std::vector<TakenCopy>& taken, Merged& merged) {
    // Each file read back only when a copy of it is to go: a long history is not read again
    // for a copy of the saved state alone.
    const auto any_of_history = [&](bool of_history) {
        return std::any_of(taken.begin(), taken.end(), [&](const TakenCopy& copy) {
            return merged.copies[copy.entry].of_history == of_history &&
                   merged.copies[copy.entry].outcome == CopyMerge::Outcome::merged;
        });
    };
    Result<DatedSummaries> history = Failure{"not read"};
    if (any_of_history(true)) {
        const auto bytes = history_bytes(history_path_);
        history = bytes.ok() ? dated_summaries(bytes.value())
                             : Result<DatedSummaries>(Failure{bytes.error()});
    }
    Result<SavedState> saved = Failure{"not read"};
    if (any_of_history(false)) {
        const auto saved_file = read_file(saved_state_path_);
        saved = !saved_file.ok()            ? Result<SavedState>(Failure{saved_file.error()})
                : saved_file.value().exists ? SavedState::read(saved_file.value().bytes)
                                            : Result<SavedState>(SavedState{});
    }
    std::optional<Counts> history_counts; // once, for all the history's copies
    for (const TakenCopy& copy : taken) {
        CopyMerge& entry = merged.copies[copy.entry];
        if (entry.outcome != CopyMerge::Outcome::merged) {
            give_back(copy.path, entry.path);
            continue;
        }
        bool held = false;
        if (entry.of_history) {
            const auto theirs = history_copy(copy.content.bytes);
            held = history.ok() && theirs.ok();
            if (held) {
                if (!history_counts)
                    history_counts = counts_of(history.value());
                const Counts& ours = *history_counts;
                for (const auto& [date, summaries] : counts_of(theirs.value())) {
                    const auto at = ours.find(date);
                    for (const auto& [summary, count] : summaries)
                        held = held && at != ours.end() && at->second.count(summary) &&
                               at->second.at(summary) >= count;
                }
            }
        } else {
            const auto theirs = SavedState::read(copy.content.bytes);
            held = saved.ok() && theirs.ok() &&
                   holds_all<Task, TaskHash>(saved.value().to_do_list, theirs.value().to_do_list) &&
                   holds_all(saved.value().completed_tasks, theirs.value().completed_tasks);
        }
        if (!held) {
            entry.outcome = CopyMerge::Outcome::not_written;
            entry.reason = "the files do not hold all of it";
            give_back(copy.path, entry.path);
            continue;
        }
        const auto removed = remove_if_unchanged(copy.path, copy.content.identity);
        if (removed.ok() && removed.value())
            continue;
        if (removed.ok())
            entry.outcome = CopyMerge::Outcome::replaced;
        else {
            entry.outcome = CopyMerge::Outcome::not_removed;
            entry.reason = removed.error();
        }
        give_back(copy.path, entry.path);
    }
}
