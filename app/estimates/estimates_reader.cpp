/*
 * Boils a history down to figures, counts and a few task names as it streams by. date() sets the
 * day for the summaries after it; the builder's verdict on a summary decides which names or
 * counters change, and finish() joins them to the builder's result.
 */
#include "app/estimates/estimates_reader.h"

#include "storage/json_reader.h"
#include "tasks/completion.h"

#include <algorithm>

void FirstNames::add(std::string_view name) {
    // Cut as a message shows it: a name can be a whole paragraph.
    std::string shown = cut_short(name);
    // Compared after cutting, so long names that differ only past the cut count as one, and a
    // repeated kept name never sets `more`.
    if (std::find(names.begin(), names.end(), shown) != names.end())
        return;
    if (names.size() < kept)
        names.push_back(std::move(shown));
    else
        more = true;
}

void EstimatesReader::date(std::string_view date) { date_.assign(date); }

void EstimatesReader::summary(std::string_view summary) {
    const Counted counted = builder_.add(date_, summary);
    if (counted == Counted::unreadable)
        return;
    // The builder read the same summary, so this reading succeeds.
    const CompletionFigures figures = *read_completion_summary(summary);
    switch (counted) {
    case Counted::zero_or_negative_target:
        zero_or_negative_target_.add(split_task_line(figures.task_line).to_do);
        break;
    case Counted::no_time_spent:
        no_time_spent_.add(split_task_line(figures.task_line).to_do);
        break;
    // A tie raises neither counter: against a target of 30, 45 minutes is longer, 20 is less, and
    // 30 is neither.
    case Counted::comparable:
        if (figures.actual_minutes > static_cast<double>(figures.target_minutes))
            ++took_longer_;
        else if (figures.actual_minutes < static_cast<double>(figures.target_minutes))
            ++took_less_;
        break;
    case Counted::unreadable: break;
    }
}

void EstimatesReader::odd_value(std::string_view, bool) { ++odd_values_; }

EstimatesReading EstimatesReader::finish(std::optional<std::chrono::year_month_day> today) const {
    EstimatesReading reading{builder_.finish(today), zero_or_negative_target_, no_time_spent_,
                             took_longer_, took_less_};
    reading.estimates.unreadable += odd_values_;
    return reading;
}
