#pragma once

#include "storage/json_vocabulary.h"
#include "storage/result.h"

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The history file: completion summaries filed by date, an object whose members are the dates
// in the order first filed, each holding an array of texts.

// The file as the wrap-up rewrites it. Any object is taken, and every member's value is carried
// through unchanged, in the written form; filing only needs the date's value, when there is
// one, to be an array.
class History {
public:
    static Result<History> read(std::string_view bytes);

    // Appends the summaries to the date's array, adding the date at the end when new. Fails,
    // changing nothing, when the date holds something other than an array.
    Result<void> file(std::string_view date, const std::vector<std::string>& summaries);
    // The same for many dates at once, in one pass, but a date not there is put before the
    // first later date (or at the end), as a date brought in from another copy of the history
    // belongs among the others; new dates that meet there stand in date order. Fails, changing
    // nothing, when any date holds something other than an array.
    using Dated = std::vector<std::pair<std::string, std::vector<std::string>>>;
    Result<void> file_in_date_order(const Dated& dated);
    // How many values the date's array holds (0 for a date not there, or not an array).
    std::size_t entries_under(std::string_view date) const;

    std::string write() const;

private:
    class Reader;
    struct Member {
        std::string date;
        std::string value; // in the written form
    };

    std::vector<Member> members_;
};

// When `bytes` are exactly in the written form of an object of arrays of texts, with no date
// twice: the bytes that read(), file() and write() would give, found without decoding and
// encoding again what is already there. Otherwise nullopt, and the long way serves.
// `entries_before`, when given, is set to how many summaries the date held before.
std::optional<std::string> file_in_written_form(std::string_view bytes, std::string_view date,
                                                const std::vector<std::string>& summaries,
                                                std::size_t* entries_before = nullptr);

// Whether the history holds `summaries` under `date` right after the date's first
// `entries_before` values: what a wrap-up that filed them left, whatever touched the file
// since. A history that cannot be read is refused.
Result<bool> holds_filed(std::string_view bytes, std::string_view date, std::size_t entries_before,
                         const std::vector<std::string>& summaries);

// Each date's summaries in file order, a date named twice taken as one; what is not a date's
// list of texts is only counted.
struct DatedSummaries {
    std::vector<std::pair<std::string, std::vector<std::string>>> dates;
    std::size_t odd_values = 0;
};
Result<DatedSummaries> dated_summaries(std::string_view bytes);

// The file as the history window shows it: only an object whose every member is an array of
// texts. Is handed the dates, each followed by its summaries, in file order.
class HistoryVisitor {
public:
    virtual ~HistoryVisitor() = default;
    virtual void date(std::string_view date) = 0;
    virtual void summary(std::string_view summary) = 0;
    // A value that is not a text where a summary would stand (whole_date false), or not an
    // array where a date's summaries would (true), in the written form.
    virtual void odd_value(std::string_view written, bool whole_date) {
        (void)written; // a visitor that has no use for such values leaves them out
        (void)whole_date;
    }
};

// Reads the file for showing: every date, each odd value handed on in its place. Only a file that
// is not JSON, or not an object, is refused; whatever the visitor was handed before is then to
// be dropped.
Result<void> visit_history(ByteSource& source, HistoryVisitor& visitor);

// The history's text: for each date "2026-12-15:", a line break, "  - <summary>" and a line
// break for each summary, and one empty line. An odd value stands in its place as written in
// the file: "  - <value>" within a list, "  <value>" for a whole date. Built as the file is read
// and handed on in pieces of about `piece_size` bytes, so that ten years of history need not be
// held twice.
class HistoryText final : public HistoryVisitor {
public:
    // What ends a line within a date, and what ends a date's empty last line: "\n" and "\n"
    // for the plain text; a text area keeps a date as one paragraph with line separators. A
    // date of more than `most_lines` lines goes on in a new paragraph, its line ended by
    // `date_end`: a text area lays a paragraph out whole whenever any of it is shown, and a
    // hand-edited date of millions of values would hold the window for seconds.
    struct Breaks {
        std::string_view line;
        std::string_view date_end;
        std::size_t most_lines;
    };
    static constexpr Breaks plain{"\n", "\n", std::numeric_limits<std::size_t>::max()};

    HistoryText(Breaks breaks, std::function<void(std::string_view)> take_piece,
                std::size_t piece_size = 1 << 16);

    void date(std::string_view date) override;
    void summary(std::string_view summary) override;
    void odd_value(std::string_view written, bool whole_date) override;
    // Hands on the rest; call once the reading has succeeded.
    void finish();

    // The line that goes above the dates when some values were shown as written, saying how
    // many and under which dates; empty when there were none.
    std::string odd_values_notice() const;

private:
    void end_line();
    void hand_on_if_full();

    Breaks breaks_;
    std::function<void(std::string_view)> take_piece_;
    std::size_t piece_size_;
    std::string piece_;
    bool any_date_ = false;
    std::size_t lines_in_paragraph_ = 0;
    std::string date_;
    std::size_t odd_values_ = 0;
    std::vector<std::string> odd_dates_;
};

// The whole text at once, with "\n" line breaks.
Result<std::string> history_text(std::string_view bytes);
