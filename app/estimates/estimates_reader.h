#pragma once

#include "storage/history.h"
#include "tasks/estimates.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The first few distinct task names of a kind, to name what the window counts apart without
// holding every name.
struct FirstNames {
    static constexpr std::size_t kept = 3;
    std::vector<std::string> names; // in file order, each cut short as messages cut texts
    bool more = false;              // some other name was seen besides

    void add(std::string_view name);
};

// What the Estimates window shows of a history.
struct EstimatesReading {
    Estimates estimates; // `unreadable` counts the values of another kind too
    FirstNames zero_or_negative_target;
    FirstNames no_time_spent;
    // Of the comparable tasks: actual minutes above the target, and below it.
    std::size_t took_longer = 0;
    std::size_t took_less = 0;
};

// Handed the history as it streams by, keeps numbers (EstimatesBuilder) and a few names,
// never the summaries' texts.
class EstimatesReader final : public HistoryVisitor {
public:
    // The history's size, when known before reading: see EstimatesBuilder.
    void expect_history_bytes(std::size_t bytes) { builder_.expect_history_bytes(bytes); }

    void date(std::string_view date) override;
    void summary(std::string_view summary) override;
    // A value of another kind where summaries stand: counted as one unreadable summary.
    void odd_value(std::string_view written, bool whole_date) override;

    // `today` ends the headline's recent span (EstimatesBuilder::finish).
    EstimatesReading finish(std::optional<std::chrono::year_month_day> today = std::nullopt) const;

private:
    std::string date_;
    EstimatesBuilder builder_;
    std::size_t odd_values_ = 0;
    FirstNames zero_or_negative_target_;
    FirstNames no_time_spent_;
    std::size_t took_longer_ = 0;
    std::size_t took_less_ = 0;
};
