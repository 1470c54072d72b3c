/*
 * Turns completion summaries, fed in one at a time, into ratios, period totals and scatter data.
 * add() parses the date and the figures, counts the summary under one outcome and keeps a small
 * record if it is comparable. finish() then derives the headlines, the bars, the scatter and the
 * recurring tasks from those same records, changing none of them. The divisions by a target and
 * the logarithms rely on add() letting only figures above zero into the records.
 */
#include "tasks/estimates.h"

#include "tasks/completion.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <numeric>
#include <tuple>

namespace chrono = std::chrono;

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "2026-12-15" as a day number; nullopt unless it is exactly a valid calendar date.
std::optional<std::int32_t> read_date_key(std::string_view key) {
    // With the length and both dashes settled here, the loop needs to test only the other eight
    // characters for digits.
    if (key.size() != 10 || key[4] != '-' || key[7] != '-')
        return std::nullopt;
    int parts[3] = {0, 0, 0};
    for (std::size_t i = 0, part = 0; i < key.size(); ++i) {
        if (i == 4 || i == 7) {
            ++part;
        } else if (!is_digit(key[i])) {
            return std::nullopt;
        } else {
            parts[part] = parts[part] * 10 + (key[i] - '0');
        }
    }
    const chrono::year_month_day date{chrono::year{parts[0]},
                                      chrono::month{static_cast<unsigned>(parts[1])},
                                      chrono::day{static_cast<unsigned>(parts[2])}};
    // Refuses dates such as 2026-02-30, which the conversion below would otherwise carry over into
    // March.
    if (!date.ok())
        return std::nullopt;
    return static_cast<std::int32_t>(chrono::sys_days{date}.time_since_epoch().count());
}

chrono::sys_days as_date(std::int32_t day) { return chrono::sys_days{chrono::days{day}}; }

std::string date_key(chrono::sys_days day) {
    const chrono::year_month_day date{day};
    // More than the usual ten characters, because %04d pads a year to four digits but does not cut
    // a longer one.
    char key[32];
    std::snprintf(key, sizeof key, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return key;
}

chrono::sys_days week_start(chrono::sys_days day) {
    // Weekday subtraction wraps around to 0 to 6 days, so a Sunday goes back six days to its
    // Monday, not forward one.
    return day - (chrono::weekday{day} - chrono::Monday);
}

// Months counted from year 0, so that months across a year end are neighbours.
std::int64_t month_number(chrono::sys_days day) {
    const chrono::year_month_day date{day};
    // December 2026 gives 2026 * 12 + 11 = 24323 and January 2027 gives 24324.
    return std::int64_t{static_cast<int>(date.year())} * 12 + static_cast<unsigned>(date.month()) -
           1;
}

// The inverse of month_number(): 24323 is year 2026 with remainder 11, hence month 12. The number
// must not be negative, which holds for dates read from four-digit years.
chrono::sys_days month_start(std::int64_t number) {
    return chrono::sys_days{chrono::year{static_cast<int>(number / 12)} /
                            chrono::month{static_cast<unsigned>(number % 12) + 1} / 1};
}

// Numbers the periods of one length from 0, the period holding the first dated summary.
class PeriodCalendar {
public:
    // Both origins are worked out whatever the length, so index() and start_key() count from the
    // same first period.
    PeriodCalendar(PeriodLength length, std::int32_t first_day)
        : length_(length)
        , first_week_(week_start(as_date(first_day)))
        , first_month_(month_number(as_date(first_day))) {}

    std::int64_t index(std::int32_t day) const {
        if (length_ == PeriodLength::month)
            return month_number(as_date(day)) - first_month_;
        // Both dates are Mondays, so the difference is a multiple of 7 and the division is exact.
        return (week_start(as_date(day)) - first_week_).count() / 7;
    }

    std::string start_key(std::int64_t index) const {
        if (length_ == PeriodLength::month)
            return date_key(month_start(first_month_ + index));
        return date_key(first_week_ + chrono::weeks{index});
    }

private:
    PeriodLength length_;
    chrono::sys_days first_week_;
    std::int64_t first_month_;
};

// Linear interpolation between closest ranks; `sorted` is not empty.
double quantile(const std::vector<double>& sorted, double p) {
    // For four values and p = 0.5 the rank is 1.5, halfway between the second and third values.
    const double rank = static_cast<double>(sorted.size() - 1) * p;
    const auto below = static_cast<std::size_t>(rank);
    // The last rank has no neighbour above to interpolate towards; a single value also ends here.
    if (below + 1 >= sorted.size())
        return sorted[below];
    const double fraction = rank - static_cast<double>(below);
    return sorted[below] + fraction * (sorted[below + 1] - sorted[below]);
}

// Taken by value because it is sorted in place, as quantile() needs; a caller done with its ratios
// can move them in.
std::optional<Spread> spread(std::vector<double> ratios) {
    if (ratios.size() < fewest_tasks_for_spread)
        return std::nullopt;
    std::sort(ratios.begin(), ratios.end());
    return Spread{quantile(ratios, 0.25), quantile(ratios, 0.5), quantile(ratios, 0.75)};
}

// A range on a log scale: a single value is widened to half and twice it, short of infinity.
std::pair<double, double> log_range(double low, double high) {
    // Equal ends would make log_bin() divide by zero. A lone 30 becomes the range 15 to 60.
    if (low == high)
        return {low / 2, std::min(high * 2, std::numeric_limits<double>::max())};
    return {low, high};
}

// Subtracting logarithms, not dividing values: high / low can overflow.
std::size_t log_bin(double value, double low, double high, std::size_t bins) {
    // Over 1 to 100 in 48 bins, the value 20 lies at about 0.65 of the way and falls in bin 31.
    const double position = (std::log(value) - std::log(low)) / (std::log(high) - std::log(low));
    const double bin = std::floor(position * static_cast<double>(bins));
    // The highest value has position 1 and would land in bin `bins`, one past the end; the clamp
    // puts it in the last bin.
    return static_cast<std::size_t>(std::clamp(bin, 0.0, static_cast<double>(bins - 1)));
}

std::vector<double> log_edges(double low, double high, std::size_t bins) {
    std::vector<double> edges(bins + 1);
    const double step = (std::log(high) - std::log(low)) / static_cast<double>(bins);
    for (std::size_t i = 0; i <= bins; ++i)
        edges[i] = std::exp(std::log(low) + step * static_cast<double>(i));
    // Going through log and exp can shift the ends by a rounding error, so they are set to the
    // exact range.
    edges.front() = low;
    edges.back() = high;
    return edges;
}

// A figure no real task has: the charts' scales and the totals stay within reason.
bool beyond_any_task(const CompletionFigures& figures) {
    constexpr auto longest = static_cast<double>(longest_task_minutes);
    // Only the upper side is tested for finite figures: zero and negative ones pass, for add() to
    // count under their own outcomes.
    return figures.target_minutes > longest_task_minutes ||
           !std::isfinite(figures.actual_minutes) || figures.actual_minutes > longest;
}

} // namespace

void EstimatesBuilder::expect_history_bytes(std::size_t bytes) {
    try {
        // A history of 64,000 bytes reserves 2,000 records.
        records_.reserve(bytes / shortest_summary_bytes);
    } catch (const std::exception&) {
        // Only a hint: without the room the records grow as they come.
    }
}

Counted EstimatesBuilder::add(std::string_view date_key, std::string_view summary) {
    const auto day = read_date_key(date_key);
    const auto figures = read_completion_summary(summary);
    if (!day || !figures || beyond_any_task(*figures)) {
        ++unreadable_;
        return Counted::unreadable;
    }
    // Noted before the target and the time are judged, so a date holding only a zero-target
    // summary still counts among the days. Comparing with the last entry alone drops neighbouring
    // repeats; finish() removes the rest.
    if (days_.empty() || days_.back() != *day)
        days_.push_back(*day);
    // Tested before the time spent, so a summary with neither a target nor any time is counted
    // once, here.
    if (figures->target_minutes <= 0) {
        ++zero_or_negative_target_;
        return Counted::zero_or_negative_target;
    }
    if (figures->actual_minutes <= 0) {
        ++no_time_spent_;
        return Counted::no_time_spent;
    }
    // Only comparable tasks reach the recurring names. The number returned is kept in the record
    // so that finish() can hand each ratio back under its name.
    const std::uint32_t name = recurring_.add(split_task_line(figures->task_line).to_do,
                                              figures->target_minutes, figures->actual_minutes);
    records_.push_back({*day, name, figures->target_minutes, figures->actual_minutes});
    return Counted::comparable;
}

Estimates EstimatesBuilder::finish(std::optional<chrono::year_month_day> today) const {
    Estimates out;
    out.unreadable = unreadable_;
    out.zero_or_negative_target = zero_or_negative_target_;
    out.no_time_spent = no_time_spent_;
    // Sorted as a copy, since finish() is const. Dates may arrive out of order or come back later,
    // and the searches below need them sorted and distinct.
    std::vector<std::int32_t> days = days_;
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    // Every record's day is also in this list, so an empty list means no records, and the code
    // below may rely on a first and last day.
    if (days.empty())
        return out;
    const std::int32_t last_day =
        today ? static_cast<std::int32_t>(chrono::sys_days{*today}.time_since_epoch().count())
              : days.back();
    // Both ends are included: a last day numbered 100 starts the span at 71, which makes 30 days.
    const std::int32_t first_day = last_day - static_cast<std::int32_t>(recent_days) + 1;
    const auto recent_count =
        static_cast<std::size_t>(std::upper_bound(days.begin(), days.end(), last_day) -
                                 std::lower_bound(days.begin(), days.end(), first_day));
    out.recent = headline(first_day, last_day, recent_count);
    // Ends at the latest dated summary, not at `today`, so later dates are included here.
    out.all_time = headline(days.front(), days.back(), days.size());
    fill_periods(out, days.front(), days.back());
    out.scatter = scatter();
    // Supplies name numbers and ratios straight from the records, in the order added, without
    // building a separate list of ratios.
    out.recurring = recurring_.finish([this](const auto& visit) {
        for (const Record& record : records_)
            visit(record.name, record.actual_minutes / static_cast<double>(record.target_minutes));
    });
    return out;
}

Headline EstimatesBuilder::headline(std::int32_t from_day, std::int32_t to_day,
                                    std::size_t days) const {
    // Counted first, so that the ratios are held once, never copied as they grow.
    const auto in_span = [from_day, to_day](const Record& record) {
        return record.day >= from_day && record.day <= to_day;
    };
    std::vector<double> ratios;
    ratios.reserve(
        static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(), in_span)));
    for (const Record& record : records_)
        if (in_span(record))
            ratios.push_back(record.actual_minutes / static_cast<double>(record.target_minutes));
    // Read before the ratios are moved away, after which their size no longer tells the count.
    const std::size_t tasks = ratios.size();
    return {tasks, days, spread(std::move(ratios))};
}

void EstimatesBuilder::fill_periods(Estimates& out, std::int32_t first_day,
                                    std::int32_t last_day) const {
    const auto most = static_cast<std::int64_t>(most_periods);
    // Indices start at 0, so a last week below 26 means at most 26 weeks.
    const bool weeks = PeriodCalendar(PeriodLength::week, first_day).index(last_day) < most;
    out.period_length = weeks ? PeriodLength::week : PeriodLength::month;
    const PeriodCalendar calendar(out.period_length, first_day);
    const std::int64_t count = calendar.index(last_day) + 1;
    // For 30 months, 4 are skipped and 26 kept, so the first bar is the fifth month.
    const std::int64_t skipped = count - std::min(count, most);
    out.periods.resize(static_cast<std::size_t>(count - skipped));
    for (std::size_t i = 0; i < out.periods.size(); ++i)
        out.periods[i].start = calendar.start_key(skipped + static_cast<std::int64_t>(i));
    for (const Record& record : records_) {
        // A negative index belongs to a skipped period. Such a record gets no bar but still counts
        // in the all-time headline.
        const std::int64_t index = calendar.index(record.day) - skipped;
        if (index < 0)
            continue;
        Period& period = out.periods[static_cast<std::size_t>(index)];
        period.target_minutes += static_cast<double>(record.target_minutes);
        period.actual_minutes += record.actual_minutes;
        ++period.tasks;
    }
    // The ratio of the totals, not the mean of the ratios: targets 10 and 30 with actuals 20 and
    // 30 give 50 / 40 = 1.25, where the mean would be 1.5. Empty periods keep no ratio, which
    // avoids dividing by zero.
    for (Period& period : out.periods)
        if (period.tasks > 0)
            period.ratio = period.actual_minutes / period.target_minutes;
}

Scatter EstimatesBuilder::scatter() const {
    Scatter out;
    out.stripes = stripes();
    // Exactly most_points records are still drawn as points.
    if (records_.size() > most_points) {
        out.density = density();
        return out;
    }
    out.points.reserve(records_.size());
    for (const Record& record : records_)
        out.points.push_back({static_cast<double>(record.target_minutes), record.actual_minutes});
    return out;
}

// O(n log n): the tasks' places sorted by target (4 bytes a task, where the records are 24),
// then each stripe's actual minutes gathered and sorted on their own.
std::vector<Stripe> EstimatesBuilder::stripes() const {
    std::vector<std::uint32_t> order(records_.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
        return records_[a].target_minutes < records_[b].target_minutes;
    });
    std::vector<Stripe> out;
    std::vector<double> actuals;
    // Each pass takes one run of equal targets, from `first` up to but not including `end`. The
    // run holds at least its first task, so the loop moves on.
    for (std::size_t first = 0, end = 0; first < order.size(); first = end) {
        const std::int64_t target = records_[order[first]].target_minutes;
        for (end = first; end < order.size() && records_[order[end]].target_minutes == target;
             ++end)
            ;
        if (end - first < fewest_tasks_in_stripe)
            continue;
        // One buffer serves all the stripes, keeping its capacity from one to the next.
        actuals.clear();
        for (std::size_t i = first; i < end; ++i)
            actuals.push_back(records_[order[i]].actual_minutes);
        std::sort(actuals.begin(), actuals.end());
        out.push_back({static_cast<double>(target), end - first, quantile(actuals, 0.5)});
    }
    return out;
}

Density EstimatesBuilder::density() const {
    Density out;
    out.bins = density_bins;
    // The iterators are dereferenced below, so there must be at least one record; scatter() calls
    // this only past most_points.
    const auto [targets_low, targets_high] =
        std::minmax_element(records_.begin(), records_.end(), [](const Record& a, const Record& b) {
            return a.target_minutes < b.target_minutes;
        });
    const auto [actuals_low, actuals_high] =
        std::minmax_element(records_.begin(), records_.end(), [](const Record& a, const Record& b) {
            return a.actual_minutes < b.actual_minutes;
        });
    std::tie(out.target_low, out.target_high) =
        log_range(static_cast<double>(targets_low->target_minutes),
                  static_cast<double>(targets_high->target_minutes));
    std::tie(out.actual_low, out.actual_high) =
        log_range(actuals_low->actual_minutes, actuals_high->actual_minutes);
    out.counts.assign(out.bins * out.bins, 0);
    for (const Record& record : records_) {
        const std::size_t x = log_bin(static_cast<double>(record.target_minutes), out.target_low,
                                      out.target_high, out.bins);
        const std::size_t y =
            log_bin(record.actual_minutes, out.actual_low, out.actual_high, out.bins);
        // log_bin() keeps both indices inside the grid, so each record is counted and the counts
        // add up to the number of records.
        ++out.counts[y * out.bins + x];
    }
    return out;
}

std::uint32_t Density::count(std::size_t target_bin, std::size_t actual_bin) const {
    // Neither index is checked: both must be below `bins`. The actual bin picks the row, matching
    // how density() fills the grid.
    return counts[actual_bin * bins + target_bin];
}

std::vector<double> Density::target_edges() const {
    return log_edges(target_low, target_high, bins);
}

std::vector<double> Density::actual_edges() const {
    return log_edges(actual_low, actual_high, bins);
}
