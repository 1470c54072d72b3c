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

// Fed one comparable task at a time as the history streams by. Keeps per name a count and a
// sum, about 100 bytes, and nothing per task: the caller, which keeps each task's figures
// anyway, keeps the number add() gives the task's name beside them, and hands the tasks back
// to finish() for the medians.
class RecurringTasks {
public:
    // Counts a comparable task under its name as written, and gives the name's number.
    std::uint32_t add(std::string_view name, std::int64_t target_minutes, double actual_minutes);

    // The names done fewest_times_to_recur times or more, most minutes over first; ties by
    // more times, then by name. `for_each_task(visit)` calls visit(name number, actual /
    // target) once for every task added, in any order. Holds the recurring names' ratios
    // meanwhile: 8 bytes per task.
    template <typename ForEachTask>
    std::vector<RecurringTask> finish(const ForEachTask& for_each_task) const {
        Ratios ratios = room_for_ratios();
        for_each_task([&ratios](std::uint32_t name, double ratio) { ratios.add(name, ratio); });
        return finish(ratios);
    }

private:
    struct Tally {
        std::size_t times = 0;
        double minutes_over = 0;
    };

    // The recurring names' ratios, each name's side by side.
    struct Ratios {
        static constexpr std::uint32_t none = UINT32_MAX;
        std::vector<std::uint32_t> next; // by name number: where its next ratio goes, or none
        std::vector<double> values;

        void add(std::uint32_t name, double ratio);
    };

    Ratios room_for_ratios() const;
    std::vector<RecurringTask> finish(Ratios& ratios) const;

    std::unordered_map<std::string, std::uint32_t> numbers_;
    std::vector<Tally> tallies_; // by name number
};
