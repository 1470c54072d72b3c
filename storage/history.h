#pragma once

#include "storage/result.h"

#include <optional>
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

    // Is handed a history's dates, each followed by its summaries, in file order.
    class Visitor {
    public:
        virtual ~Visitor() = default;
        virtual void date(std::string_view date) = 0;
        virtual void summary(std::string_view summary) = 0;
        // Drop everything handed so far: the reading starts again from the first date.
        virtual void restart() = 0;
    };

    static Result<History> read(std::string_view bytes);
    // Reads as read() does, accepting and refusing the same files, but hands the contents
    // to `visitor` instead of keeping them: for the history window, which needs ten years of
    // summaries only once. Gives the reason for a refusal, after which whatever the visitor
    // was handed is to be dropped.
    static std::optional<std::string> visit(std::string_view bytes, Visitor& visitor);

    std::string write() const;

    // Appends the summaries to the date's array, adding the date at the end when new.
    void file(const std::string& date, const std::vector<std::string>& summaries);

    const std::vector<Day>& days() const { return days_; }

private:
    static Result<History> read_tree(std::string_view bytes);

    std::vector<Day> days_;
};

// The history window's text: "2026-12-15:\n  - summary\n\n" for each date, in file order.
std::string history_text(const History& history);
