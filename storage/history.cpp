#include "storage/history.h"

#include "storage/json_reader.h"
#include "storage/json_writer.h"

#include <algorithm>
#include <utility>

namespace {

// "a number", "an object": what a value in the written form is, for messages.
std::string kind_of_written(std::string_view value) {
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

    bool begin_object() override {
        if (!in_document_)
            return in_document_ = true;
        return value_.begin_object();
    }
    bool name(std::string& name) override {
        if (value_.depth() > 0)
            return value_.name(name);
        date_ = std::move(name);
        return true;
    }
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

    bool value_ended() {
        if (value_.depth() == 0)
            members_.push_back({std::move(date_), std::exchange(written_, std::string())});
        return true;
    }

    std::vector<Member>& members_;
    bool in_document_ = false;
    std::string date_;
    std::string written_;
    WrittenForm value_{written_};
};

Result<History> History::read(std::string_view bytes) {
    History history;
    Reader reader(history.members_);
    return read_document(bytes, reader, history);
}

Result<void> History::file(std::string_view date, const std::vector<std::string>& summaries) {
    std::string added;
    for (const std::string& summary : summaries) {
        if (!added.empty())
            added += ", ";
        append_json_string(added, summary);
    }
    // Today is nearly always the last date, so look from the end.
    const auto member = std::find_if(members_.rbegin(), members_.rend(),
                                     [date](const Member& m) { return m.date == date; });
    if (member == members_.rend()) {
        members_.push_back({std::string(date), "[" + added + "]"});
        return {};
    }
    std::string& value = member->value;
    if (value.front() != '[')
        return Failure{not_an_array(date, kind_of_written(value))};
    if (!added.empty())
        value.insert(value.size() - 1, value.size() == 2 ? added : ", " + added);
    return {};
}

std::string History::write() const {
    std::size_t size = 2;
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
        out += member.value;
    }
    out += '}';
    return out;
}

std::optional<std::string> file_in_written_form(std::string_view bytes, std::string_view date,
                                                const std::vector<std::string>& summaries) {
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
    const auto today = std::find_if(days->rbegin(), days->rend(), [&](const WrittenTextArray& day) {
        return day.name == written_date;
    });
    if (today != days->rend()) {
        out.append(bytes.substr(0, today->close));
        if (!today->empty && !added.empty())
            out += ", ";
        out += added;
        out.append(bytes.substr(today->close));
        return out;
    }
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

// Hands on dates and summaries of an object of arrays of texts. Anything else where a date's
// array or a summary would stand is refused with what stands where, or, for a reader that
// takes them, written out and handed on as an odd value.
class ShownHistoryReader final : public JsonHandler {
public:
    ShownHistoryReader(HistoryVisitor& visitor, OddValues odd_values)
        : visitor_(visitor)
        , odd_values_(odd_values) {}

    bool begin_object() override {
        if (at_ == At::document && !in_odd_value())
            return at_ = At::date, true;
        return odd("an object", [](WrittenForm& form) { return form.begin_object(); });
    }
    bool name(std::string& name) override {
        if (in_odd_value())
            return odd_form_.name(name);
        date_ = std::move(name);
        visitor_.date(date_);
        at_ = At::value;
        return true;
    }
    bool end_object() override {
        if (in_odd_value())
            return odd("", [](WrittenForm& form) { return form.end_object(); });
        return true;
    }
    bool begin_array() override {
        if (at_ == At::value && !in_odd_value()) {
            at_ = At::summaries;
            entries_ = 0;
            return true;
        }
        return odd("an array", [](WrittenForm& form) { return form.begin_array(); });
    }
    bool end_array() override {
        if (in_odd_value())
            return odd("", [](WrittenForm& form) { return form.end_array(); });
        at_ = At::date;
        return true;
    }
    bool text(std::string& text) override {
        if (at_ == At::summaries && !in_odd_value()) {
            ++entries_;
            visitor_.summary(text);
            return true;
        }
        return odd("a text", [&text](WrittenForm& form) { return form.text(text); });
    }
    bool number(const JsonNumber& number) override {
        return odd("a number", [&number](WrittenForm& form) { return form.number(number); });
    }
    bool boolean(bool value) override {
        return odd(value ? "true" : "false",
                   [value](WrittenForm& form) { return form.boolean(value); });
    }
    bool null() override {
        return odd("null", [](WrittenForm& form) { return form.null(); });
    }

private:
    enum class At { document, date, value, summaries };

    bool in_odd_value() const { return odd_form_.depth() > 0; }

    // A value of `kind` where none belongs, or the next part of one: refused, or written out
    // and, once whole, handed on.
    template <typename Write> bool odd(const std::string& kind, Write write) {
        if (!in_odd_value() && (at_ == At::document || odd_values_ == OddValues::refuse))
            return misplaced(kind);
        write(odd_form_);
        if (in_odd_value())
            return true;
        const bool whole_date = at_ == At::value;
        if (whole_date)
            at_ = At::date;
        else
            ++entries_;
        visitor_.odd_value(odd_written_, whole_date);
        odd_written_.clear();
        return true;
    }

    bool misplaced(const std::string& kind) {
        switch (at_) {
        case At::document: return refuse("its content is not a JSON object");
        case At::value: return refuse(not_an_array(date_, kind));
        default:
            return refuse("entry " + std::to_string(entries_ + 1) + " under " +
                          quoted_for_message(date_) + " is not a text: it is " + kind);
        }
    }

    HistoryVisitor& visitor_;
    OddValues odd_values_;
    At at_ = At::document;
    std::string date_;
    std::size_t entries_ = 0;
    std::string odd_written_;
    WrittenForm odd_form_{odd_written_};
};

} // namespace

Result<void> visit_history(ByteSource& source, HistoryVisitor& visitor, OddValues odd_values) {
    ShownHistoryReader reader(visitor, odd_values);
    return read_json(source, reader);
}

HistoryText::HistoryText(Breaks breaks, std::function<void(std::string_view)> take_piece,
                         std::size_t piece_size)
    : breaks_(breaks)
    , take_piece_(std::move(take_piece))
    , piece_size_(piece_size) {
    piece_.reserve(piece_size_ + 256);
}

void HistoryText::date(std::string_view date) {
    if (any_date_)
        piece_ += breaks_.date_end; // the previous date's empty line
    any_date_ = true;
    piece_ += date;
    piece_ += ':';
    piece_ += breaks_.line;
    hand_on_if_full();
}

void HistoryText::summary(std::string_view summary) {
    piece_ += "  - ";
    piece_ += summary;
    piece_ += breaks_.line;
    hand_on_if_full();
}

void HistoryText::finish() {
    if (any_date_)
        piece_ += breaks_.date_end;
    take_piece_(piece_);
    piece_.clear();
}

void HistoryText::hand_on_if_full() {
    if (piece_.size() < piece_size_)
        return;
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
    return text;
}
