#include "storage/history.h"

#include "storage/json_reader.h"
#include "storage/json_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_set>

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
    BytesInMemory source(bytes);
    if (auto read = read_json(source, reader); !read.ok())
        return Failure{read.error()};
    return history;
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

namespace {

// Bytes that stand in a written string as they are: printable ASCII but '"' and '\'.
constexpr std::array<bool, 256> stands_as_is = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x7F; ++c)
        table[c] = c != '"' && c != '\\';
    return table;
}();

bool follows(std::string_view bytes, std::size_t at, std::string_view what) {
    return at <= bytes.size() && bytes.substr(at).starts_with(what);
}

// The value of a lowercase hexadecimal digit, as the writer writes them; -1 for any other byte.
constexpr std::array<std::int8_t, 256> lower_hex = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int c = 0; c < 10; ++c)
        table['0' + c] = static_cast<std::int8_t>(c);
    for (int c = 0; c < 6; ++c)
        table['a' + c] = static_cast<std::int8_t>(10 + c);
    return table;
}();

// Four lowercase hexadecimal digits at `at`; -1 when they are not.
std::int32_t lower_hex4(std::string_view bytes, std::size_t at) {
    if (at + 4 > bytes.size())
        return -1;
    const auto digit = [&](std::size_t k) {
        return std::int32_t{lower_hex[static_cast<unsigned char>(bytes[at + k])]};
    };
    const std::int32_t a = digit(0), b = digit(1), c = digit(2), d = digit(3);
    if ((a | b | c | d) < 0)
        return -1;
    return a << 12 | b << 8 | c << 4 | d;
}

// The \u escape at `at` (its backslash) is one the writer makes: never for printable ASCII
// or a character with a short escape, surrogates only as a pair. Returns its length, or 0.
std::size_t written_u_escape(std::string_view bytes, std::size_t at) {
    const std::int32_t unit = lower_hex4(bytes, at + 2);
    if (unit < 0x20) // not hexadecimal, or a control character
        return unit >= 0 && unit != '\b' && unit != '\t' && unit != '\n' && unit != '\f' &&
                       unit != '\r'
                   ? 6
                   : 0;
    if (unit < 0x7F)
        return 0; // printable ASCII stands as it is
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        const std::int32_t low = follows(bytes, at + 6, "\\u") ? lower_hex4(bytes, at + 8) : -1;
        return low >= 0xDC00 && low <= 0xDFFF ? 12 : 0;
    }
    return unit >= 0xDC00 && unit <= 0xDFFF ? 0 : 6;
}

// Whether any of the eight bytes of `word` must not stand in a written string as it is: a
// control character, U+007F or beyond, '"' or '\'. Eight bytes at a time, as most of a file
// is plain text between escapes.
constexpr bool holds_special(std::uint64_t word) {
    constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    const auto has_zero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    const std::uint64_t control = (word - ones * 0x20) & ~word & highs;
    const std::uint64_t beyond = ((word + ones * (0x80 - 0x7F)) | word) & highs;
    return (control | beyond | has_zero(word ^ (ones * '"')) | has_zero(word ^ (ones * '\\'))) != 0;
}

// Just past the written string that starts at `at`; npos when there is none, or it is not
// exactly as the writer writes it.
std::size_t written_string_end(std::string_view bytes, std::size_t at) {
    if (!follows(bytes, at, "\""))
        return std::string_view::npos;
    ++at;
    for (;;) {
        while (at + 8 <= bytes.size()) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + at, 8);
            if (holds_special(word))
                break;
            at += 8;
        }
        while (at < bytes.size() && stands_as_is[static_cast<unsigned char>(bytes[at])])
            ++at;
        if (at + 1 >= bytes.size())
            return follows(bytes, at, "\"") ? at + 1 : std::string_view::npos;
        const char c = bytes[at];
        if (c == '"')
            return at + 1;
        if (c != '\\')
            return std::string_view::npos;
        const char escaped = bytes[at + 1];
        std::size_t length = 0;
        switch (escaped) {
        case '"':
        case '\\':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't': length = 2; break;
        case 'u': length = written_u_escape(bytes, at); break;
        default: break;
        }
        if (length == 0)
            return std::string_view::npos;
        at += length;
    }
}

// Where one date's array ends in written bytes, as a scan finds it.
struct WrittenDay {
    std::string_view date; // as written, quotes included
    std::size_t close;     // at its array's ']'
    bool empty;
};

// Scans an object of arrays of written strings, each date once, to its last byte.
std::optional<std::vector<WrittenDay>> scan_written_history(std::string_view bytes) {
    std::vector<WrittenDay> days;
    std::unordered_set<std::string_view> dates;
    if (follows(bytes, 0, "{}"))
        return bytes.size() == 2 ? std::optional(days) : std::nullopt;
    if (!follows(bytes, 0, "{"))
        return std::nullopt;
    std::size_t at = 1;
    for (;;) {
        const std::size_t date_end = written_string_end(bytes, at);
        if (date_end == std::string_view::npos)
            return std::nullopt;
        const std::string_view date = bytes.substr(at, date_end - at);
        // The written form of a text is unique, so equal dates are equal bytes.
        if (!dates.insert(date).second || !follows(bytes, date_end, ": ["))
            return std::nullopt;
        at = date_end + 3;
        const bool empty = follows(bytes, at, "]");
        // Texts with ", " between them: a separator is always followed by a text.
        for (bool more = !empty; more;) {
            at = written_string_end(bytes, at);
            if (at == std::string_view::npos)
                return std::nullopt;
            more = follows(bytes, at, ", ");
            if (more)
                at += 2;
            else if (!follows(bytes, at, "]"))
                return std::nullopt;
        }
        days.push_back({date, at, empty});
        ++at;
        if (follows(bytes, at, "}"))
            return at + 1 == bytes.size() ? std::optional(days) : std::nullopt;
        if (!follows(bytes, at, ", "))
            return std::nullopt;
        at += 2;
    }
}

} // namespace

std::optional<std::string> file_in_written_form(std::string_view bytes, std::string_view date,
                                                const std::vector<std::string>& summaries) {
    const auto days = scan_written_history(bytes);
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
    const auto today = std::find_if(days->rbegin(), days->rend(), [&](const WrittenDay& day) {
        return day.date == written_date;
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

// Hands on dates and summaries of an object of arrays of texts, refusing anything else with
// what stands where.
class ShownHistoryReader final : public JsonHandler {
public:
    explicit ShownHistoryReader(HistoryVisitor& visitor)
        : visitor_(visitor) {}

    bool begin_object() override {
        if (at_ == At::document)
            return at_ = At::date, true;
        return misplaced("an object");
    }
    bool name(std::string& name) override {
        date_ = std::move(name);
        visitor_.date(date_);
        at_ = At::value;
        return true;
    }
    bool end_object() override { return true; }
    bool begin_array() override {
        if (at_ != At::value)
            return misplaced("an array");
        at_ = At::summaries;
        entries_ = 0;
        return true;
    }
    bool end_array() override {
        at_ = At::date;
        return true;
    }
    bool text(std::string& text) override {
        if (at_ != At::summaries)
            return misplaced("a text");
        ++entries_;
        visitor_.summary(text);
        return true;
    }
    bool number(const JsonNumber&) override { return misplaced("a number"); }
    bool boolean(bool value) override { return misplaced(value ? "true" : "false"); }
    bool null() override { return misplaced("null"); }

private:
    enum class At { document, date, value, summaries };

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
    At at_ = At::document;
    std::string date_;
    std::size_t entries_ = 0;
};

} // namespace

Result<void> visit_history(ByteSource& source, HistoryVisitor& visitor) {
    ShownHistoryReader reader(visitor);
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
