/*
 * Edits and walks a JSON object that maps dates to arrays of texts. Two routes add summaries. One
 * loads the document into members whose values stay as written JSON text, splices new texts in
 * before a closing bracket and joins the members again. The other splices straight into the file's
 * bytes and gives up when a scan does not accept their form. A separate streaming route turns
 * parse events into dates, summaries and odd values for a visitor, and the readable text, the
 * check after filing and the per-date lists are built on it. Where a date occurs twice, both
 * filing routes extend its last occurrence.
 */
#include "storage/history.h"

#include "storage/json_reader.h"
#include "storage/json_writer.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

// "a number", "an object": what a value in the written form is, for messages.
std::string kind_of_written(std::string_view value) {
    // The first character is enough to tell JSON values apart. Numbers have no single opening
    // character, so they take the default, as would an empty value.
    switch (value.empty() ? ' ' : value.front()) {
    case '{': return "an object";
    case '[': return "an array";
    case '"': return "a text";
    case 't': return "true";
    case 'f': return "false";
    case 'n': return "null";
    default: return "a number";
    }
}

std::string not_an_array(std::string_view date, const std::string& kind) {
    return "the entry for " + quoted_for_message(date) + " is not an array: it holds " + kind;
}

} // namespace

// Keeps each member of the top object with its value in the written form, whatever it holds.
class History::Reader final : public JsonHandler {
public:
    explicit Reader(std::vector<Member>& members)
        : members_(members) {}

    // The first brace opens the document and is not recorded. A later one belongs to the value
    // under the current date.
    bool begin_object() override {
        if (!in_document_)
            return in_document_ = true;
        return value_.begin_object();
    }
    // At depth 0 no value is open, so the name is a date. Deeper names belong to an object inside
    // a value and are written into it.
    bool name(std::string& name) override {
        if (value_.depth() > 0)
            return value_.name(name);
        date_ = std::move(name);
        return true;
    }
    // An object that is part of a value leaves the depth at 1 or more until it is closed here, so
    // depth 0 can only mean the document's own brace.
    bool end_object() override {
        if (value_.depth() == 0)
            return true; // the end of the document
        value_.end_object();
        return value_ended();
    }
    bool begin_array() override { return in_document() && value_.begin_array(); }
    bool end_array() override {
        value_.end_array();
        return value_ended();
    }
    bool text(std::string& text) override {
        return in_document() && value_.text(text) && value_ended();
    }
    bool number(const JsonNumber& number) override {
        return in_document() && value_.number(number) && value_ended();
    }
    bool boolean(bool value) override {
        return in_document() && value_.boolean(value) && value_ended();
    }
    bool null() override { return in_document() && value_.null() && value_ended(); }

private:
    bool in_document() { return in_document_ || refuse("its content is not a JSON object"); }

    // Runs after each event that can complete a value, and stores the member once nothing is open.
    // For [1, [2]] the depth is 1 after the 1, 2 inside the inner array, 1 after it and 0 at the
    // end, so one member is pushed. The exchange leaves written_ definitely empty, which a plain
    // move would not promise, because value_ goes on writing into that same string.
    bool value_ended() {
        if (value_.depth() == 0)
            members_.push_back({std::move(date_), std::exchange(written_, std::string())});
        return true;
    }

    std::vector<Member>& members_;
    bool in_document_ = false;
    std::string date_;
    std::string written_;
    // Bound to written_, so it has to stay declared after it: members are constructed in the order
    // of declaration.
    WrittenForm value_{written_};
};

Result<History> History::read(std::string_view bytes) {
    History history;
    // The reader fills the members directly, in file order. A date named twice becomes two
    // members, which are not merged here.
    Reader reader(history.members_);
    return read_document(bytes, reader, history);
}

namespace {

// ", "-separated texts in the written form.
std::string written_texts(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) {
        // Testing for an empty result is enough to place the commas: even an empty summary is
        // written as two quotes, so the result is not empty after the first text.
        if (!out.empty())
            out += ", ";
        append_json_string(out, text);
    }
    return out;
}

// Puts texts in the written form at the end of an array in the written form.
void append_written(std::string& array, const std::string& texts) {
    // Inserts before the closing bracket: "b" put into ["a"], which is 5 characters long, goes in
    // at position 4 as , "b" and gives ["a", "b"]. An empty array is recognised by its length of
    // 2, so it must be written as [] with no space inside.
    if (!texts.empty())
        array.insert(array.size() - 1, array.size() == 2 ? texts : ", " + texts);
}

} // namespace

Result<void> History::file(std::string_view date, const std::vector<std::string>& summaries) {
    const std::string added = written_texts(summaries);
    // Today is nearly always the last date, so look from the end.
    const auto member = std::find_if(members_.rbegin(), members_.rend(),
                                     [date](const Member& m) { return m.date == date; });
    // A new date goes at the end whatever its order; file_in_date_order() is the one that looks
    // for its place. With no summaries the date is still added, with an empty array.
    if (member == members_.rend()) {
        members_.push_back({std::string(date), "[" + added + "]"});
        return {};
    }
    std::string& value = member->value;
    // Checked before anything is changed, so a refusal leaves the history as it was.
    if (value.front() != '[')
        return Failure{not_an_array(date, kind_of_written(value))};
    append_written(value, added);
    return {};
}

// Works in two passes: the first only collects what is to be added and may refuse, the second
// changes the members. A date that holds something other than an array therefore fails the whole
// call with no summary filed. The map's keys are views into the members' own dates, so the members
// must not move while it is in use.
Result<void> History::file_in_date_order(const Dated& dated) {
    // The last member of each date, as file() extends.
    std::unordered_map<std::string_view, std::size_t> at;
    at.reserve(members_.size());
    for (std::size_t i = 0; i < members_.size(); ++i)
        at[members_[i].date] = i;
    std::vector<std::pair<std::size_t, std::string>> added; // to members there
    std::vector<Member> new_dates;
    // Keyed by the dates in the argument, not by those in new_dates: that vector may move its
    // strings as it grows, which would leave the views dangling.
    std::unordered_map<std::string_view, std::size_t> new_at; // a new date named twice is one
    for (const auto& [date, summaries] : dated) {
        const auto there = at.find(date);
        if (there == at.end()) {
            // The index offered is used only if the date was not yet there. A new date named twice
            // gets one member the first time, and the second time its summaries join the same
            // array.
            const auto [pending, first] = new_at.try_emplace(date, new_dates.size());
            if (first)
                new_dates.push_back({date, "[]"});
            append_written(new_dates[pending->second].value, written_texts(summaries));
            continue;
        }
        const std::string& value = members_[there->second].value;
        if (value.front() != '[')
            return Failure{not_an_array(date, kind_of_written(value))};
        if (!summaries.empty())
            added.emplace_back(there->second, written_texts(summaries));
    }
    // Additions are applied in the order given, so a date listed twice gets its summaries in that
    // order.
    for (const auto& [index, texts] : added)
        append_written(members_[index].value, texts);
    if (new_dates.empty())
        return {};
    // Each new date goes before the first member later than it. Taken in date order, those
    // places only move on, so one walk along the members finds them all.
    std::sort(new_dates.begin(), new_dates.end(),
              [](const Member& a, const Member& b) { return a.date < b.date; });
    std::vector<Member> members;
    members.reserve(members_.size() + new_dates.size());
    auto next = new_dates.begin();
    // Existing members keep their order even if it is not date order: with days 01, 05, 03 and the
    // new days 02 and 04, both go before 05, giving 01, 02, 04, 05, 03.
    for (Member& member : members_) {
        for (; next != new_dates.end() && next->date < member.date; ++next)
            members.push_back(std::move(*next));
        members.push_back(std::move(member));
    }
    for (; next != new_dates.end(); ++next)
        members.push_back(std::move(*next));
    members_ = std::move(members);
    return {};
}

// Looks at the last member of that date, the one file() would extend. A missing date and a value
// that is not an array both count as 0.
std::size_t History::entries_under(std::string_view date) const {
    const auto member = std::find_if(members_.rbegin(), members_.rend(),
                                     [date](const Member& m) { return m.date == date; });
    if (member == members_.rend() || member->value.front() != '[')
        return 0;
    // Counted by reading the one array, which is small, as a value of its own.
    class Counter final : public JsonHandler {
    public:
        bool begin_object() override { return step_in(); }
        bool name(std::string&) override { return true; }
        bool end_object() override { return step_out(); }
        bool begin_array() override { return step_in(); }
        bool end_array() override { return step_out(); }
        bool text(std::string&) override { return value(); }
        bool number(const JsonNumber&) override { return value(); }
        bool boolean(bool) override { return value(); }
        bool null() override { return value(); }
        std::size_t count = 0;

    private:
        // Counts the array or object as one value of its parent before going deeper, so what it
        // holds is not counted: ["a", [1, 2], {"k": 3}] gives 3. The outermost array is met at
        // depth 0 and does not count itself.
        bool step_in() {
            value();
            ++depth_;
            return true;
        }
        bool step_out() {
            --depth_;
            return true;
        }
        bool value() {
            count += depth_ == 1 ? 1 : 0;
            return true;
        }
        int depth_ = 0;
    } counter;
    BytesInMemory source(member->value);
    (void)read_json(source, counter); // the history was read whole already
    return counter.count;
}

std::string History::write() const {
    std::size_t size = 2;
    // The 8 covers the two quotes, the colon and comma with their spaces, and a little escaping.
    // It is only an estimate; a date that needs more makes the string grow.
    for (const Member& member : members_)
        size += member.date.size() + member.value.size() + 8;
    std::string out;
    out.reserve(size);
    out += '{';
    for (const Member& member : members_) {
        if (out.size() > 1)
            out += ", ";
        append_json_string(out, member.date);
        out += ": ";
        // Copied as it is: the value is already JSON text, and escaping it again would turn it
        // into a string.
        out += member.value;
    }
    out += '}';
    return out;
}

// Adds summaries by copying the bytes around one insertion point, so the rest of the document
// stays byte for byte the same. Gives nullopt, leaving entries_before unset, when the scan does
// not accept the bytes.
std::optional<std::string> file_in_written_form(std::string_view bytes, std::string_view date,
                                                const std::vector<std::string>& summaries,
                                                std::size_t* entries_before) {
    const auto days = scan_written_text_arrays(bytes);
    if (!days)
        return std::nullopt;
    std::string written_date;
    append_json_string(written_date, date);
    std::string added;
    for (const std::string& summary : summaries) {
        if (!added.empty())
            added += ", ";
        append_json_string(added, summary);
    }
    std::string out;
    out.reserve(bytes.size() + written_date.size() + added.size() + 8);
    // Names are compared in their written form, quotes and escapes included, which is why the date
    // was written out first. Searching from the end finds the last occurrence, as file() does.
    const auto today = std::find_if(days->rbegin(), days->rend(), [&](const WrittenTextArray& day) {
        return day.name == written_date;
    });
    // The count before the addition, which holds_filed() takes to know where the new summaries
    // start. A null pointer means the caller does not want it.
    if (entries_before)
        *entries_before = today != days->rend() ? today->count : 0;
    // The close position is that of the array's closing bracket. In {"d": ["a"]} it is 10: the
    // first 10 bytes are copied, then , "b" and then the remaining ]}. With no summaries the
    // result equals the input.
    if (today != days->rend()) {
        out.append(bytes.substr(0, today->close));
        if (!today->empty && !added.empty())
            out += ", ";
        out += added;
        out.append(bytes.substr(today->close));
        return out;
    }
    // Drops the document's last byte, which has to be its closing brace, and puts it back after
    // the new date. {} becomes {"d": ["x"]}, with no comma because there was no day before it.
    out.append(bytes.substr(0, bytes.size() - 1));
    if (!days->empty())
        out += ", ";
    out += written_date;
    out += ": [";
    out += added;
    out += "]}";
    return out;
}

namespace {

// Hands on dates and summaries of an object of arrays of texts, and any other value under a
// date, or within a date's list, in the written form; refuses a document that is not an object.
class ShownHistoryReader final : public JsonHandler {
public:
    explicit ShownHistoryReader(HistoryVisitor& visitor)
        : visitor_(visitor) {}

    bool begin_object() override {
        if (odd_ || at_ != At::document)
            return odd([](JsonHandler& h) { return h.begin_object(); });
        at_ = At::date;
        return true;
    }
    // The visitor hears of a date before its value is known, so an odd value handed on later
    // belongs to the date last announced.
    bool name(std::string& name) override {
        if (odd_)
            return odd([&name](JsonHandler& h) { return h.name(name); });
        date_ = std::move(name);
        visitor_.date(date_);
        at_ = At::value;
        return true;
    }
    bool end_object() override {
        return !odd_ || odd([](JsonHandler& h) { return h.end_object(); });
    }
    // An array right under a date is its list of summaries. One within that list is an odd value
    // and is collected whole.
    bool begin_array() override {
        if (odd_ || at_ == At::summaries)
            return odd([](JsonHandler& h) { return h.begin_array(); });
        if (at_ == At::document)
            return not_an_object();
        at_ = At::summaries;
        return true;
    }
    bool end_array() override {
        if (odd_)
            return odd([](JsonHandler& h) { return h.end_array(); });
        at_ = At::date;
        return true;
    }
    // A text is a summary only directly inside a date's list. Right under a date it is an odd
    // value, and in place of the document it is refused.
    bool text(std::string& text) override {
        if (!odd_ && at_ == At::summaries) {
            visitor_.summary(text);
            return true;
        }
        return odd([&text](JsonHandler& h) { return h.text(text); });
    }
    bool number(const JsonNumber& number) override {
        return odd([&number](JsonHandler& h) { return h.number(number); });
    }
    bool boolean(bool value) override {
        return odd([value](JsonHandler& h) { return h.boolean(value); });
    }
    bool null() override {
        return odd([](JsonHandler& h) { return h.null(); });
    }

private:
    // What is expected next, or where the reader stands: document until the first brace, date
    // between members, value after a name, summaries inside a date's array. It stays unchanged
    // while an odd value is being collected.
    enum class At { document, date, value, summaries };

    // Writes the event into the odd value being read, begun here if none is, and hands the
    // value on once it is whole.
    template <typename Event> bool odd(Event event) {
        // Whether the value stands for the whole date is settled at its first event. In {"d": 5}
        // the 5 does, and the reader then waits for the next date; in {"d": ["a", [1]]} the [1]
        // does not, and the reader stays in the list for further summaries.
        if (!odd_) {
            if (at_ == At::document)
                return not_an_object();
            odd_text_.clear();
            odd_whole_date_ = at_ == At::value;
            odd_.emplace(odd_text_);
        }
        if (!event(*odd_))
            return false;
        if (odd_->depth() > 0)
            return true;
        // Reset first, so that the next event is no longer taken as part of this value. The text
        // itself lives in odd_text_ and stays valid for the visitor until another odd value
        // begins.
        odd_.reset();
        visitor_.odd_value(odd_text_, odd_whole_date_);
        if (odd_whole_date_)
            at_ = At::date;
        return true;
    }
    bool not_an_object() { return refuse("its content is not a JSON object"); }

    HistoryVisitor& visitor_;
    At at_ = At::document;
    std::string date_;
    std::optional<WrittenForm> odd_;
    std::string odd_text_;
    bool odd_whole_date_ = false;
};

} // namespace

// The visitor is called while reading goes on, so when this fails it may already have been given
// part of the history.
Result<void> visit_history(ByteSource& source, HistoryVisitor& visitor) {
    ShownHistoryReader reader(visitor);
    return read_json(source, reader);
}

HistoryText::HistoryText(Breaks breaks, std::function<void(std::string_view)> take_piece,
                         std::size_t piece_size)
    : breaks_(breaks)
    , take_piece_(std::move(take_piece))
    , piece_size_(piece_size) {
    // A piece is handed on only at the end of a line and so may exceed piece_size_ by part of one;
    // the extra room spares most such lines a reallocation.
    piece_.reserve(piece_size_ + 256);
}

void HistoryText::date(std::string_view date) {
    date_ = date;
    if (any_date_)
        piece_ += breaks_.date_end; // the previous date's empty line
    any_date_ = true;
    lines_in_paragraph_ = 0;
    piece_ += date;
    piece_ += ':';
    end_line();
}

void HistoryText::summary(std::string_view summary) {
    piece_ += "  - ";
    piece_ += summary;
    end_line();
}

void HistoryText::odd_value(std::string_view written, bool whole_date) {
    piece_ += whole_date ? "  " : "  - ";
    piece_ += written;
    end_line();
    ++odd_values_;
    // Compares with the last date only, which is enough because values arrive date by date: three
    // odd values under one date count as 3 values and name 1 date.
    if (odd_dates_.empty() || odd_dates_.back() != date_)
        odd_dates_.push_back(date_);
}

std::string HistoryText::odd_values_notice() const {
    if (odd_values_ == 0)
        return {};
    // A hand-edited file may hold many: name a few dates, count the rest.
    constexpr std::size_t dates_named = 5;
    std::string notice = odd_values_ == 1
                             ? "1 value is not a summary and is shown as the file holds it"
                             : std::to_string(odd_values_) +
                                   " values are not summaries and are shown as the file holds them";
    notice += odd_dates_.size() == 1 ? ", under the date " : ", under the dates ";
    for (std::size_t i = 0; i < std::min(dates_named, odd_dates_.size()); ++i)
        notice += (i == 0 ? "" : ", ") + quoted_for_message(odd_dates_[i]);
    // With odd values under 7 dates, five are named and " and 2 more" follows.
    if (odd_dates_.size() > dates_named)
        notice += " and " + std::to_string(odd_dates_.size() - dates_named) + " more";
    return notice + ".";
}

// Must be called after the last event: what has not yet filled a piece is handed on only here. An
// empty history hands on one empty piece.
void HistoryText::finish() {
    if (any_date_)
        piece_ += breaks_.date_end;
    take_piece_(piece_);
    piece_.clear();
}

// The date's own line counts too. With most_lines at 3, the date and the first entry end in a
// plain break, and the second entry ends the paragraph and starts the count again.
void HistoryText::end_line() {
    if (++lines_in_paragraph_ < breaks_.most_lines) {
        piece_ += breaks_.line;
    } else {
        piece_ += breaks_.date_end;
        lines_in_paragraph_ = 0;
    }
    hand_on_if_full();
}

void HistoryText::hand_on_if_full() {
    if (piece_.size() < piece_size_)
        return;
    // The view is good only during the call, as the buffer is cleared right after it; the receiver
    // has to copy what it keeps.
    take_piece_(piece_);
    piece_.clear();
}

Result<std::string> history_text(std::string_view bytes) {
    std::string text;
    HistoryText builder(HistoryText::plain, [&text](std::string_view piece) { text += piece; });
    BytesInMemory source(bytes);
    if (auto read = visit_history(source, builder); !read.ok())
        return Failure{read.error()};
    builder.finish();
    // The notice goes first in the text but is known only when everything has been read, so the
    // text is collected before it.
    if (const std::string notice = builder.odd_values_notice(); !notice.empty())
        return notice + "\n\n" + text;
    return text;
}

namespace {

// The values under one date, texts as they are and anything else as nothing.
class DateEntries final : public HistoryVisitor {
public:
    explicit DateEntries(std::string_view date)
        : date_(date) {}

    void date(std::string_view date) override { in_date_ = date == date_; }
    void summary(std::string_view summary) override {
        if (in_date_)
            entries.emplace_back(summary);
    }
    // An odd value in the list takes up an empty place, so positions match the counts made when
    // filing: in ["a", 5, "b"] the "b" stays at index 2. A value that replaces the whole list is
    // no entry.
    void odd_value(std::string_view, bool whole_date) override {
        if (in_date_ && !whole_date)
            entries.emplace_back();
    }

    std::vector<std::optional<std::string>> entries;

private:
    std::string_view date_;
    bool in_date_ = false;
};

} // namespace

Result<bool> holds_filed(std::string_view bytes, std::string_view date, std::size_t entries_before,
                         const std::vector<std::string>& summaries) {
    DateEntries found(date);
    BytesInMemory source(bytes);
    if (auto read = visit_history(source, found); !read.ok())
        return Failure{read.error()};
    const auto& entries = found.entries;
    // The first test keeps the unsigned subtraction in the second from wrapping round. Entries
    // beyond the summaries are allowed, so a later addition to the date does not make the answer
    // false.
    if (entries.size() < entries_before || entries.size() - entries_before < summaries.size())
        return false;
    return std::equal(summaries.begin(), summaries.end(), entries.begin() + entries_before,
                      [](const std::string& summary, const std::optional<std::string>& entry) {
                          return entry && *entry == summary;
                      });
}

Result<DatedSummaries> dated_summaries(std::string_view bytes) {
    class Collector final : public HistoryVisitor {
    public:
        void date(std::string_view date) override {
            // A date that occurs again continues the list of its first occurrence. The list is
            // remembered by index, not by pointer, because the vector may move its elements as it
            // grows.
            const auto [there, added] = index_.try_emplace(std::string(date), found.dates.size());
            current_ = there->second;
            if (added)
                found.dates.emplace_back(std::string(date), std::vector<std::string>());
        }
        void summary(std::string_view summary) override {
            found.dates[current_].second.emplace_back(summary);
        }
        // Only counted, so a date whose value is not an array still appears, with an empty list.
        void odd_value(std::string_view, bool) override { ++found.odd_values; }

        DatedSummaries found;

    private:
        std::size_t current_ = 0;
        std::unordered_map<std::string, std::size_t> index_; // where each date's list is
    } collector;
    BytesInMemory source(bytes);
    if (auto read = visit_history(source, collector); !read.ok())
        return Failure{read.error()};
    return std::move(collector.found);
}
