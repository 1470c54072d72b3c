/*
 * Groups tasks by name and ranks the names that recur. Adding a task gives its name a number,
 * which is also the index of its tally. At the end the tallies' counts cut one array into a
 * stretch per recurring name, the ratios are dropped into their stretches, and each stretch yields
 * its median.
 */
#include "tasks/recurring_tasks.h"

#include <algorithm>
#include <tuple>

namespace {

// The median of [first, last), reordering it: selection rather than a whole sort.
double median(double* first, double* last) {
    const std::ptrdiff_t middle = (last - first) / 2;
    std::nth_element(first, first + middle, last);
    const double upper = first[middle];
    if ((last - first) % 2 == 1)
        return upper;
    // nth_element leaves nothing greater than upper before middle, so the greatest value there is
    // the other middle one. Of 4 values, upper is index 2 and lower the larger of indexes 0 and 1.
    const double lower = *std::max_element(first, first + middle);
    return lower + (upper - lower) / 2;
}

// The names stand on opposite sides from the figures, so figures sort downwards and names upwards.
bool runs_over_more(const RecurringTask& a, const RecurringTask& b) {
    return std::tie(b.minutes_over, b.times, a.name) < std::tie(a.minutes_over, a.times, b.name);
}

} // namespace

std::uint32_t RecurringTasks::add(std::string_view name, std::int64_t target_minutes,
                                  double actual_minutes) {
    // Looked up by a temporary string: heterogeneous lookup in unordered_map is C++20 but
    // not yet in GCC 12's library.
    const auto [at, added] =
        numbers_.try_emplace(std::string(name), static_cast<std::uint32_t>(tallies_.size()));
    // The new name's number was the size before this call, so the tally must be appended now to
    // land at that index.
    if (added)
        tallies_.emplace_back();
    Tally& tally = tallies_[at->second];
    ++tally.times;
    tally.minutes_over += actual_minutes - static_cast<double>(target_minutes);
    return at->second;
}

void RecurringTasks::Ratios::add(std::uint32_t name, double ratio) {
    // A reference, so the increment moves the name's stored slot on to its next ratio.
    if (std::uint32_t& at = next[name]; at != none)
        values[at++] = ratio;
}

RecurringTasks::Ratios RecurringTasks::room_for_ratios() const {
    Ratios ratios;
    ratios.next.assign(tallies_.size(), Ratios::none);
    std::size_t total = 0;
    for (std::size_t name = 0; name < tallies_.size(); ++name)
        if (tallies_[name].times >= fewest_times_to_recur) {
            // Counts of 3, 2 and 4 give the starts 0, none and 3, and 7 values in all.
            ratios.next[name] = static_cast<std::uint32_t>(total);
            total += tallies_[name].times;
        }
    ratios.values.resize(total);
    return ratios;
}

std::vector<RecurringTask> RecurringTasks::finish(Ratios& ratios) const {
    std::vector<RecurringTask> out;
    for (const auto& [name, number] : numbers_) {
        const Tally& tally = tallies_[number];
        if (tally.times < fewest_times_to_recur)
            continue;
        // Filled, `next` stands just past the name's ratios.
        double* end = ratios.values.data() + ratios.next[number];
        // Stepping back by the count finds the stretch's start only if each counted task has
        // delivered its ratio exactly once.
        const double ratio = median(end - static_cast<std::ptrdiff_t>(tally.times), end);
        out.push_back({name, tally.times, ratio, tally.minutes_over});
    }
    std::sort(out.begin(), out.end(), runs_over_more);
    return out;
}
