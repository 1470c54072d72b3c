#pragma once

#include "tasks/recurring_tasks.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How the minutes actually spent compare with the targets, over the completion summaries of
// the history. Built while the history file streams by, one summary at a time, keeping a few
// numbers per summary and never its text (only each task name, once, for the recurring
// tasks); then finished once.
//
// A task is comparable when both its target and its actual minutes are above zero: only then
// is actual / target a ratio, and only then does it show on log scales.

// The spread of actual / target. Quartiles by linear interpolation between closest ranks
// (numpy's default, Hyndman and Fan's type 7): of n ratios sorted x[0] <= ... <= x[n-1], the
// p-quantile is x[k] + f (x[k+1] - x[k]) where k + f = (n - 1) p, k whole and 0 <= f < 1.
struct Spread {
    double lower_quartile = 0; // p = 0.25
    double median = 0;         // p = 0.5
    double upper_quartile = 0; // p = 0.75
};

// Under this many comparable tasks a spread says too little, and none is given.
inline constexpr std::size_t fewest_tasks_for_spread = 5;

// The headline over a span of days.
struct Headline {
    std::size_t tasks = 0;        // comparable tasks
    std::size_t days = 0;         // distinct dates in the span holding a readable summary
    std::optional<Spread> spread; // absent under fewest_tasks_for_spread tasks
};

// The chart's periods: ISO weeks (Monday to Sunday) while the weeks from the first dated
// summary to the last number at most most_periods, calendar months beyond that.
inline constexpr std::size_t most_periods = 26;
enum class PeriodLength { week, month };

// One bar of the chart. Only comparable tasks count into the totals, so that the bars and the
// ratio tell the same story. Totals are doubles: 64-bit targets can add up past 64 bits.
struct Period {
    std::string start; // date key of its first day: a Monday, or the first of a month
    double target_minutes = 0;
    double actual_minutes = 0;
    std::size_t tasks = 0;
    std::optional<double> ratio; // actual total / target total; absent without tasks
};

// A comparable task on the scatter: x its target, y its actual minutes, both log scales.
struct Point {
    double target_minutes = 0;
    double actual_minutes = 0;
};

// The scatter as counts in a square grid of bins, log-spaced over the data's range on each
// axis: of n bins from low to high, bin i spans low (high/low)^(i/n) to low (high/low)^((i+1)/n).
// A range of a single value is widened to half and twice that value.
struct Density {
    std::size_t bins = 0; // per axis
    double target_low = 0, target_high = 0;
    double actual_low = 0, actual_high = 0;
    // bins * bins, a row per actual bin: counts[actual_bin * bins + target_bin]
    std::vector<std::uint32_t> counts;

    std::uint32_t count(std::size_t target_bin, std::size_t actual_bin) const;
    std::vector<double> target_edges() const; // bins + 1, low to high
    std::vector<double> actual_edges() const;
};

// Up to most_points comparable tasks the scatter is their points; beyond, a density of
// density_bins x density_bins, so that drawing it costs the bins, not the tasks.
inline constexpr std::size_t most_points = 2000;
inline constexpr std::size_t density_bins = 48;

// Targets are round numbers, so the tasks of one target stand in a column up the scatter,
// where dots on dots hide how they spread. From fewest_tasks_in_stripe tasks on, the
// median of their actual minutes (interpolated as Spread's) says where most of them lie.
inline constexpr std::size_t fewest_tasks_in_stripe = 3;
struct Stripe {
    double target_minutes = 0;
    std::size_t tasks = 0;
    double median_actual_minutes = 0;
};

struct Scatter {
    std::vector<Point> points;      // in the order added, when there is no density
    std::optional<Density> density; // past most_points
    std::vector<Stripe> stripes;    // lowest target first; with points or density alike
};

// No real task runs longer than a year: a target or actual time beyond this many minutes was
// typed into the file by hand, and is counted with the summaries that cannot be read rather
// than let one absurd figure swamp every total, ratio and scale.
inline constexpr std::int64_t longest_task_minutes = 525'600;

// The headline's recent span: this many calendar days up to today, today included, whether or
// not they hold summaries. A date after today is not in it, only in everything.
inline constexpr std::size_t recent_days = 30;

struct Estimates {
    Headline recent;
    Headline all_time;
    PeriodLength period_length = PeriodLength::week;
    std::vector<Period> periods; // the most recent most_periods, oldest first, empty ones too
    Scatter scatter;
    std::vector<RecurringTask> recurring; // most minutes over first

    // Left out of every ratio and total, each summary counted under the first that applies:
    std::size_t unreadable = 0; // date key or summary not in the written form, or a figure
                                // not finite or beyond longest_task_minutes
    std::size_t zero_or_negative_target = 0; // nothing to compare with
    std::size_t no_time_spent = 0;           // actual <= 0: done at once, or the clock set back
};

// What add() made of one summary: the counter it went to.
enum class Counted { comparable, zero_or_negative_target, no_time_spent, unreadable };

// No summary that reads as a task's figures takes fewer bytes of the file, its quotes and
// separator included: "a - b Target: 1 mins, Actual: 1 mins", .
inline constexpr std::size_t shortest_summary_bytes = 32;

class EstimatesBuilder {
public:
    // `date_key` "YYYY-MM-DD" is the history's member the summary is filed under. Says where
    // the summary was counted, for a reader that names the tasks left out.
    Counted add(std::string_view date_key, std::string_view summary);

    // Room for as many tasks as a history of `bytes` can hold, so that the records are never
    // copied as they grow (a copy doubles the peak for a moment). Reserved, not touched: the
    // pages cost memory only as tasks fill them.
    void expect_history_bytes(std::size_t bytes);

    // O(n log n) in the comparable tasks: sorting their ratios. `today` ends the recent span;
    // without it, the day of the latest dated summary does, as if the history were looked at
    // on the day it was last filed.
    Estimates finish(std::optional<std::chrono::year_month_day> today = std::nullopt) const;

private:
    // What a comparable task keeps: 24 bytes.
    struct Record {
        std::int32_t day;   // days since 1970-01-01
        std::uint32_t name; // RecurringTasks' number for it, in what would be padding
        std::int64_t target_minutes;
        double actual_minutes;
    };
    static_assert(sizeof(Record) <= 24);

    Headline headline(std::int32_t from_day, std::int32_t to_day, std::size_t days) const;
    void fill_periods(Estimates& out, std::int32_t first_day, std::int32_t last_day) const;
    Scatter scatter() const;
    Density density() const;
    std::vector<Stripe> stripes() const;

    std::vector<Record> records_;
    std::vector<std::int32_t> days_; // of readable summaries; a day repeated is kept once in a row
    std::size_t unreadable_ = 0;
    std::size_t zero_or_negative_target_ = 0;
    std::size_t no_time_spent_ = 0;
    RecurringTasks recurring_;
};
