#include "tasks/recurring_tasks.h"

#include <algorithm>
#include <tuple>

namespace {

// The median of a copy: nth_element twice rather than a whole sort.
double median(std::vector<double> values) {
    const std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle),
                     values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1)
        return upper;
    const double lower =
        *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle));
    return lower + (upper - lower) / 2;
}

bool runs_over_more(const RecurringTask& a, const RecurringTask& b) {
    return std::tie(b.minutes_over, b.times, a.name) < std::tie(a.minutes_over, a.times, b.name);
}

} // namespace

void RecurringTasks::add(std::string_view name, std::int64_t target_minutes,
                         double actual_minutes) {
    if (target_minutes <= 0 || !(actual_minutes > 0))
        return;
    // Looked up by a temporary string: heterogeneous lookup in unordered_map is C++20 but
    // not yet in GCC 12's library.
    Tally& tally = by_name_[std::string(name)];
    const auto target = static_cast<double>(target_minutes);
    tally.ratios.push_back(actual_minutes / target);
    tally.minutes_over += actual_minutes - target;
}

std::vector<RecurringTask> RecurringTasks::finish() const {
    std::vector<RecurringTask> out;
    for (const auto& [name, tally] : by_name_)
        if (tally.ratios.size() >= fewest_times_to_recur)
            out.push_back({name, tally.ratios.size(), median(tally.ratios), tally.minutes_over});
    std::sort(out.begin(), out.end(), runs_over_more);
    return out;
}
