#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The task names done again and again, and how their actual minutes compare with their
// targets: what a user looks at to set the next target. Only comparable tasks (target and
// actual minutes both above zero) count, for the number of times as for the figures, so that
// the times and the median describe the same tasks. Names are compared exactly as written: a
// name in other letter case, or with a trailing space, is another name.

// A name counts as recurring from this many comparable tasks on.
inline constexpr std::size_t fewest_times_to_recur = 3;

struct RecurringTask {
    std::string name;
    std::size_t times = 0;
    double median_ratio = 0; // of actual / target, the middle two averaged for an even count
    double minutes_over = 0; // actual minus target, summed: below zero when under the targets
};

// Fed one task at a time as the history streams by, those not comparable ignored. Keeps per
// name its ratios and a sum, never a summary's text: about 100 bytes per distinct name, and 8
// per task.
class RecurringTasks {
public:
    void add(std::string_view name, std::int64_t target_minutes, double actual_minutes);

    // The names done fewest_times_to_recur times or more, most minutes over first; ties by
    // more times, then by name. O(n) in the tasks, medians by selection.
    std::vector<RecurringTask> finish() const;

private:
    struct Tally {
        std::vector<double> ratios;
        double minutes_over = 0;
    };

    std::unordered_map<std::string, Tally> by_name_;
};
