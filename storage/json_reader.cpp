#include "storage/json_reader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// No data file of ours nests deeper than three levels. Far deeper is damage or a hostile
// edit; stopping there keeps the reader's own bookkeeping small.
constexpr int max_depth = 512;

// A text longer than this that the parser would refuse (never closed, or broken by a raw
// control character) is refused here: the parser would spell all of it into its message, at
// a cost of seconds for a damaged file of tens of MB.
constexpr std::size_t long_text = 4096;

// Thrown through the parser, which has no other way to be stopped from its input.
struct LongTextRefused {
    std::string reason;
};

// Where the reading is: the source's current piece, the byte, line and column reached, and
// why the input ended early (a byte-order mark, a NUL byte, a failed read).
class Cursor {
public:
    explicit Cursor(ByteSource& source)
        : source_(source) {}

    // Called for every byte: only the end of a piece leaves the short way.
    bool at_end() { return at_ >= piece_.size() && !next_piece(); }
    char current() const { return piece_[at_]; }
    void advance() {
        const auto c = static_cast<unsigned char>(piece_[at_++]);
        if (c == '\n') {
            ++line_;
            column_ = 0;
            line_start_ = at_;
        } else if ((c & 0xC0) != 0x80) {
            ++column_; // counts characters, not the bytes of one
        }
        if (in_text_)
            within_text(c);
        else if (c == '"')
            begin_text();
    }
    // Reads on to the end, where the parser stopped early: a NUL byte anywhere is named
    // before whatever made it stop.
    void read_to_end() {
        watching_texts_ = false;
        while (!at_end())
            advance();
    }

    // "line 3, column 14": where the last character read stands.
    std::string place() const {
        return "line " + std::to_string(line_) + ", column " + std::to_string(column_);
    }
    const std::string& failure() const { return failure_; }
    const std::string& nul() const { return nul_; }

    // What stands around the place on its line: a little of what was read up to it and of
    // what follows, for a person to find it by.
    std::string_view context() const {
        std::size_t begin = std::max(line_start_, at_ > 24 ? at_ - 24 : 0);
        std::size_t end = std::min(piece_.size(), at_ + 12);
        if (const auto line_end = piece_.find('\n', at_); line_end < end)
            end = line_end;
        while (begin < at_ && (static_cast<unsigned char>(piece_[begin]) & 0xC0) == 0x80)
            ++begin;
        while (end > at_ && end < piece_.size() &&
               (static_cast<unsigned char>(piece_[end]) & 0xC0) == 0x80)
            --end;
        return piece_.substr(begin, end - begin);
    }

private:
    // Follows the texts the parser reads, to refuse a long one before the parser would.
    void begin_text() {
        in_text_ = true;
        escaped_ = false;
        text_begins_ = before_piece_ + at_;
        text_place_ = place();
    }
    void within_text(unsigned char c) {
        if (escaped_)
            escaped_ = false;
        else if (c == '\\')
            escaped_ = true;
        else if (c == '"')
            in_text_ = false;
        else if (c < 0x20 && long_text_open()) {
            char code[8];
            std::snprintf(code, sizeof code, "%04X", c);
            refuse_long_text("it holds the control character U+" + std::string(code) +
                             " unescaped (" + place() + ")");
        }
    }
    bool long_text_open() const {
        return watching_texts_ && in_text_ && before_piece_ + at_ - text_begins_ > long_text;
    }
    [[noreturn]] void refuse_long_text(const std::string& what) {
        throw LongTextRefused{"it is not valid JSON: the text that begins at " + text_place_ +
                              " is broken: " + what};
    }

    // Moves on to the next piece with something in it; false at the end of the input.
    [[gnu::noinline]] bool next_piece() {
        while (at_ >= piece_.size()) {
            if (ended_) {
                if (long_text_open())
                    refuse_long_text("it never ends (no closing quote before the end, " + place() +
                                     ")");
                return false;
            }
            if (nul_ahead_) {
                nul_ = "it is not valid JSON: a NUL byte stands at byte " +
                       std::to_string(before_piece_ + at_ + 1) + " (line " + std::to_string(line_) +
                       ", column " + std::to_string(column_ + 1) + ")";
                ended_ = true;
                continue; // a long text cut there is refused as one never ended
            }
            fetch();
        }
        return true;
    }

    void fetch() {
        before_piece_ += piece_.size();
        auto piece = source_.next_piece();
        if (!piece.ok()) {
            failure_ = piece.error();
            piece_ = {};
            ended_ = true;
            return;
        }
        piece_ = piece.value();
        at_ = 0;
        line_start_ = 0;
        if (piece_.empty()) {
            ended_ = true;
            return;
        }
        if (begins_with_mark()) {
            failure_ = "it begins with a byte-order mark";
            piece_ = {};
            ended_ = true;
            return;
        }
        // JSON allows no raw NUL anywhere, and the parser would take one for the end of the
        // text: the input ends there, and the reading is refused.
        if (const void* nul = std::memchr(piece_.data(), '\0', piece_.size())) {
            piece_ = piece_.substr(
                0, static_cast<std::size_t>(static_cast<const char*>(nul) - piece_.data()));
            nul_ahead_ = true;
        }
    }

    // Whether the input's first three bytes, however the pieces split them, are a byte-order
    // mark; known once the third has come.
    bool begins_with_mark() {
        static constexpr std::string_view mark = "\xEF\xBB\xBF";
        for (std::size_t i = 0; i < piece_.size() && leading_seen_ < mark.size(); ++i)
            leading_mark_ = leading_mark_ && piece_[i] == mark[leading_seen_++];
        return leading_seen_ == mark.size() && std::exchange(leading_mark_, false);
    }

    ByteSource& source_;
    std::string_view piece_;
    std::size_t at_ = 0;
    std::size_t before_piece_ = 0; // bytes in the pieces before this one
    std::size_t line_start_ = 0;   // in the piece
    std::size_t line_ = 1;
    std::size_t column_ = 0;
    std::size_t leading_seen_ = 0;
    bool leading_mark_ = true;
    bool ended_ = false;
    bool nul_ahead_ = false;
    bool watching_texts_ = true;
    bool in_text_ = false;
    bool escaped_ = false;
    std::size_t text_begins_ = 0; // the byte after its opening quote
    std::string text_place_;      // where its opening quote stands
    std::string failure_;
    std::string nul_;
};

// The cursor as the parser's input: an input iterator of chars; the default one is the end.
class CursorIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    CursorIterator() = default;
    explicit CursorIterator(Cursor* cursor)
        : cursor_(cursor) {}

    char operator*() const { return cursor_->current(); }
    CursorIterator& operator++() {
        cursor_->advance();
        return *this;
    }
    bool operator==(const CursorIterator& other) const { return at_end() == other.at_end(); }
    bool operator!=(const CursorIterator& other) const { return !(*this == other); }

private:
    bool at_end() const { return !cursor_ || cursor_->at_end(); }

    Cursor* cursor_ = nullptr;
};

bool written_as_integer(std::string_view token) {
    return token.find_first_of(".eE") == std::string_view::npos;
}

// "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error while
// parsing object key - invalid literal; last read: '{t'; expected string literal"
// -> "syntax error while parsing object key - invalid literal; expected string literal":
// the parser's own wording, without its place and quote, which the reader gives itself.
std::string parser_wording(const std::string& message) {
    std::string wording = message;
    if (const auto at = wording.find("syntax error"); at != std::string::npos)
        wording.erase(0, at);
    else if (const auto end = wording.find("] "); end != std::string::npos)
        wording.erase(0, end + 2);
    if (const auto quote = wording.find("; last read: '"); quote != std::string::npos) {
        const auto close = wording.find("'; expected ", quote);
        wording.erase(quote, close == std::string::npos ? std::string::npos : close + 1 - quote);
    }
    return wording;
}

// Turns the parser's events into the handler's, checking depth and repeated names on the way.
// A refusal by the handler, or a repeated name, does not stop the parsing: a file is refused
// first for not being JSON, then for a repeated name, and only then for its shape, wherever
// in the file each stands.
class Events final : public nlohmann::json_sax<nlohmann::json> {
public:
    Events(JsonHandler& handler, Cursor& cursor)
        : handler_(handler)
        , cursor_(cursor) {}

    bool null() override {
        return hand_on([&] { return handler_.null(); });
    }
    bool boolean(bool value) override {
        return hand_on([&] { return handler_.boolean(value); });
    }
    bool number_integer(number_integer_t value) override {
        return hand_on([&] { return handler_.number({std::to_string(value), value}); });
    }
    bool number_unsigned(number_unsigned_t value) override {
        std::optional<std::int64_t> whole;
        if (value <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            whole = static_cast<std::int64_t>(value);
        return hand_on([&] { return handler_.number({std::to_string(value), whole}); });
    }
    bool number_float(number_float_t value, const string_t& token) override {
        // Whole numbers beyond 64 bits arrive here too; they are kept as they stand.
        return hand_on([&] {
            return handler_.number(
                {written_as_integer(token) ? token : shortest_decimal(value), std::nullopt});
        });
    }
    bool string(string_t& text) override {
        return hand_on([&] { return handler_.text(text); });
    }
    bool binary(binary_t&) override { return false; } // JSON text has none

    bool start_object(std::size_t) override {
        if (!deeper())
            return false;
        names_.emplace_back();
        return hand_on([&] { return handler_.begin_object(); });
    }
    bool key(string_t& name) override {
        if (!names_.back().insert(name).second && duplicate_.empty()) {
            duplicate_ = "the name " + quoted_for_message(name) + " stands twice in one object (" +
                         cursor_.place() + ")";
            handing_on_ = false;
        }
        return hand_on([&] { return handler_.name(name); });
    }
    bool end_object() override {
        names_.pop_back();
        --depth_;
        return hand_on([&] { return handler_.end_object(); });
    }
    bool start_array(std::size_t) override {
        return deeper() && hand_on([&] { return handler_.begin_array(); });
    }
    bool end_array() override {
        --depth_;
        return hand_on([&] { return handler_.end_array(); });
    }

    bool parse_error(std::size_t, const std::string& last_token,
                     const nlohmann::detail::exception& error) override {
        if (error.id == 406) // a number too large for a double
            stopped_ = "it is not valid JSON as this program reads it: the number " +
                       quoted_for_message(last_token) + " is too large (" + cursor_.place() + ")";
        else
            stopped_ = "it is not valid JSON: " + cursor_.place() + ", at " +
                       quoted_for_message(cursor_.context()) + ": " + parser_wording(error.what());
        return false;
    }

    // Why the reading was refused, the worst first; empty when it was not.
    std::string refusal() const {
        if (!stopped_.empty())
            return stopped_;
        if (!duplicate_.empty())
            return duplicate_;
        if (!refused_at_.empty())
            return handler_.refusal() + " (" + refused_at_ + ")";
        return {};
    }
    // Whether the parser stopped before the end.
    bool stopped() const { return !stopped_.empty(); }

private:
    template <typename Event> bool hand_on(Event event) {
        if (handing_on_ && !event()) {
            handing_on_ = false;
            refused_at_ = cursor_.place();
        }
        return true;
    }

    bool deeper() {
        if (depth_ >= max_depth) {
            stopped_ = "its arrays and objects are nested deeper than " +
                       std::to_string(max_depth) + " levels (" + cursor_.place() + ")";
            return false;
        }
        ++depth_;
        return true;
    }

    JsonHandler& handler_;
    Cursor& cursor_;
    bool handing_on_ = true;
    int depth_ = 0;
    // The names met so far in each object still open, innermost last.
    std::vector<std::unordered_set<std::string>> names_;
    std::string stopped_;
    std::string duplicate_;
    std::string refused_at_;
};

} // namespace

Result<void> read_json(ByteSource& source, JsonHandler& handler) {
    Cursor cursor(source);
    Events events(handler, cursor);
    std::string long_text_refused;
    bool parsed = false;
    try {
        parsed = nlohmann::json::sax_parse(CursorIterator(&cursor), CursorIterator(), &events);
    } catch (LongTextRefused& refused) {
        long_text_refused = std::move(refused.reason);
    }
    if ((!parsed && events.stopped()) || !long_text_refused.empty())
        cursor.read_to_end();
    // An input cut short by a byte-order mark, a failed read or a NUL byte may have parsed,
    // or failed for want of what was cut: either way, that is the reason.
    if (!cursor.failure().empty())
        return Failure{cursor.failure()};
    if (!cursor.nul().empty())
        return Failure{cursor.nul()};
    if (!long_text_refused.empty())
        return Failure{std::move(long_text_refused)};
    if (std::string refusal = events.refusal(); !refusal.empty())
        return Failure{std::move(refusal)};
    return {};
}

std::string cut_short(std::string_view text) {
    constexpr std::size_t most = 40;
    if (text.size() <= most)
        return std::string(text);
    std::size_t cut = most;
    // Not inside a UTF-8 sequence: back to the byte that starts it.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + "...";
}

std::string quoted_for_message(std::string_view text) {
    std::string quoted(1, '"');
    quoted += cut_short(text);
    quoted += '"';
    return quoted;
}
