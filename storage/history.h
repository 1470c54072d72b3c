#pragma once

#include "storage/result.h"

#include <string>
#include <string_view>
#include <vector>

// The history file: completion summaries filed by date, dates in the order first filed.
//
// Accepted shape: an object whose every member is an array of texts. The wrap-up and the
// history window both read through here, so they agree on what a damaged file is.
class History {
public:
    struct Day {
        std::string date; // "%Y-%m-%d"
        std::vector<std::string> summaries;
    };

    static Result<History> read(std::string_view bytes);
    std::string write() const;

    // Appends the summaries to the date's array, adding the date at the end when new.
    void file(const std::string& date, const std::vector<std::string>& summaries);

    const std::vector<Day>& days() const { return days_; }

private:
    std::vector<Day> days_;
};

// The history window's text: "2026-12-15:\n  - summary\n\n" for each date, in file order.
std::string history_text(const History& history);
