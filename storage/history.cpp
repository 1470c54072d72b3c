#include "storage/history.h"

#include "storage/json_reader.h"
#include "storage/json_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_set>

using nlohmann::ordered_json;

namespace {

// Reads the history in one pass, handing each text on as it is decoded. Ten years of wrap-ups make
// a file of several megabytes, and building a JSON tree of it first costs most of a wrap-up and of
// opening the history window: the tree's object looks each new name up among all earlier
// ones, and every text is copied twice. This reader takes only strict JSON holding an object
// of arrays of texts, each date once; on anything else it gives up, and the tree reader
// decides and words the reason, so both accept exactly the same files.
class DirectReader {
public:
    explicit DirectReader(std::string_view text)
        : text_(text) {}

    // Hands the contents to `visitor`; false when the text is not strict JSON of the
    // accepted shape, or names a date twice.
    bool read(History::Visitor& visitor) {
        std::unordered_set<std::string> dates;
        skip_space();
        if (!take('{'))
            return false;
        skip_space();
        if (!take('}')) {
            do {
                skip_space();
                if (!string() || !dates.insert(decoded_).second)
                    return false;
                visitor.date(decoded_);
                skip_space();
                if (!take(':'))
                    return false;
                skip_space();
                if (!take('['))
                    return false;
                skip_space();
                if (!take(']')) {
                    do {
                        skip_space();
                        if (!string())
                            return false;
                        visitor.summary(decoded_);
                        skip_space();
                    } while (take(','));
                    if (!take(']'))
                        return false;
                }
                skip_space();
            } while (take(','));
            if (!take('}'))
                return false;
        }
        skip_space();
        return at_ == text_.size();
    }

private:
    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    void skip_space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }

    unsigned char byte(std::size_t at) const { return static_cast<unsigned char>(text_[at]); }

    // A JSON string, decoded to UTF-8 into decoded_, whose room is reused from string to
    // string.
    bool string() {
        std::string& out = decoded_;
        out.clear();
        if (!take('"'))
            return false;
        for (;;) {
            const std::size_t start = at_;
            while (at_ < text_.size() && plain[byte(at_)])
                ++at_;
            if (at_ > start)
                out.append(text_.data() + start, at_ - start);
            if (at_ == text_.size())
                return false;
            const unsigned char c = byte(at_);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c == '\\') {
                if (!escape(out))
                    return false;
            } else if (c >= 0x80) {
                if (!utf8_sequence(out))
                    return false;
            } else {
                return false; // a control character must be escaped
            }
        }
    }

    bool escape(std::string& out) {
        ++at_; // the backslash
        if (at_ == text_.size())
            return false;
        const char c = text_[at_++];
        switch (c) {
        case '"': out += '"'; return true;
        case '\\': out += '\\'; return true;
        case '/': out += '/'; return true;
        case 'b': out += '\b'; return true;
        case 'f': out += '\f'; return true;
        case 'n': out += '\n'; return true;
        case 'r': out += '\r'; return true;
        case 't': out += '\t'; return true;
        case 'u': break;
        default: return false;
        }
        std::uint32_t code_point = 0;
        if (!hex4(code_point))
            return false;
        if (code_point >= 0xDC00 && code_point <= 0xDFFF)
            return false; // a low surrogate alone
        if (code_point >= 0xD800 && code_point <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            code_point = 0x10000 + ((code_point - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(out, code_point);
        return true;
    }

    bool hex4(std::uint32_t& value) {
        if (text_.size() - at_ < 4)
            return false;
        const std::int8_t a = hex_value[byte(at_)], b = hex_value[byte(at_ + 1)],
                          c = hex_value[byte(at_ + 2)], d = hex_value[byte(at_ + 3)];
        if ((a | b | c | d) < 0)
            return false;
        value = static_cast<std::uint32_t>(a << 12 | b << 8 | c << 4 | d);
        at_ += 4;
        return true;
    }

    static void append_utf8(std::string& out, std::uint32_t code_point) {
        char bytes[4];
        std::size_t length = 0;
        if (code_point < 0x80) {
            bytes[length++] = static_cast<char>(code_point);
        } else if (code_point < 0x800) {
            bytes[length++] = static_cast<char>(0xC0 | (code_point >> 6));
            bytes[length++] = static_cast<char>(0x80 | (code_point & 0x3F));
        } else if (code_point < 0x10000) {
            bytes[length++] = static_cast<char>(0xE0 | (code_point >> 12));
            bytes[length++] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
            bytes[length++] = static_cast<char>(0x80 | (code_point & 0x3F));
        } else {
            bytes[length++] = static_cast<char>(0xF0 | (code_point >> 18));
            bytes[length++] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
            bytes[length++] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
            bytes[length++] = static_cast<char>(0x80 | (code_point & 0x3F));
        }
        out.append(bytes, length);
    }

    // Bytes that may stand unescaped in a string and end nothing: not a control
    // character, '"', '\\' or the start of a multi-byte sequence.
    static constexpr std::array<bool, 256> plain = [] {
        std::array<bool, 256> table{};
        for (int c = 0x20; c < 0x80; ++c)
            table[c] = c != '"' && c != '\\';
        return table;
    }();
    static constexpr std::array<std::int8_t, 256> hex_value = [] {
        std::array<std::int8_t, 256> table{};
        for (auto& value : table)
            value = -1;
        for (int c = 0; c < 10; ++c)
            table['0' + c] = static_cast<std::int8_t>(c);
        for (int c = 0; c < 6; ++c)
            table['a' + c] = table['A' + c] = static_cast<std::int8_t>(10 + c);
        return table;
    }();

    // One well-formed UTF-8 sequence (no overlong forms, surrogates or values past
    // U+10FFFF), copied as it is.
    bool utf8_sequence(std::string& out) {
        const unsigned char lead = byte(at_);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (text_.size() - at_ < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = byte(at_ + k);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        out.append(text_.data() + at_, length);
        at_ += length;
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::string decoded_;
};

// Keeps what a reading hands over, as History's days.
class DayCollector final : public History::Visitor {
public:
    void date(std::string_view date) override { days.push_back({std::string(date), {}}); }
    void summary(std::string_view summary) override { days.back().summaries.emplace_back(summary); }
    void restart() override { days.clear(); }

    std::vector<History::Day> days;
};

} // namespace

Result<History> History::read(std::string_view bytes) {
    DayCollector collector;
    if (!DirectReader(bytes).read(collector))
        return read_tree(bytes);
    History history;
    history.days_ = std::move(collector.days);
    return Result<History>::success(std::move(history));
}

std::optional<std::string> History::visit(std::string_view bytes, Visitor& visitor) {
    if (DirectReader(bytes).read(visitor))
        return std::nullopt;
    const auto history = read_tree(bytes);
    if (!history.ok())
        return history.error();
    visitor.restart();
    for (const Day& day : history.value().days()) {
        visitor.date(day.date);
        for (const std::string& summary : day.summaries)
            visitor.summary(summary);
    }
    return std::nullopt;
}

// The strict tree reader: slower, but it words every refusal.
Result<History> History::read_tree(std::string_view bytes) {
    auto parsed = parse_json_document(bytes);
    if (!parsed.ok())
        return Result<History>::failure(parsed.error());
    const ordered_json& document = parsed.value();
    if (!document.is_object())
        return Result<History>::failure("its content is not a JSON object");

    History history;
    history.days_.reserve(document.size());
    for (const auto& [date, summaries] : document.items()) {
        if (!summaries.is_array())
            return Result<History>::failure("the entry for " + quoted_for_message(date) +
                                            " is not an array");
        Day day{date, {}};
        day.summaries.reserve(summaries.size());
        for (std::size_t i = 0; i < summaries.size(); ++i) {
            if (!summaries[i].is_string())
                return Result<History>::failure("entry " + std::to_string(i + 1) + " under " +
                                                quoted_for_message(date) + " is not a text");
            day.summaries.push_back(summaries[i].get<std::string>());
        }
        history.days_.push_back(std::move(day));
    }
    return Result<History>::success(std::move(history));
}

std::string History::write() const {
    // Room for the usual case, all texts ASCII: one allocation instead of a dozen copies.
    std::size_t size = 2;
    for (const Day& day : days_) {
        size += day.date.size() + 8;
        for (const std::string& summary : day.summaries)
            size += summary.size() + 4;
    }
    std::string out;
    out.reserve(size);
    out += '{';
    for (std::size_t d = 0; d < days_.size(); ++d) {
        if (d > 0)
            out += ", ";
        append_json_string(out, days_[d].date);
        out += ": [";
        const auto& summaries = days_[d].summaries;
        for (std::size_t i = 0; i < summaries.size(); ++i) {
            if (i > 0)
                out += ", ";
            append_json_string(out, summaries[i]);
        }
        out += ']';
    }
    out += '}';
    return out;
}

void History::file(const std::string& date, const std::vector<std::string>& summaries) {
    // Today is nearly always the last date, so look from the end.
    auto day = std::find_if(days_.rbegin(), days_.rend(),
                            [&date](const Day& candidate) { return candidate.date == date; });
    std::vector<std::string>* target = nullptr;
    if (day == days_.rend()) {
        days_.push_back({date, {}});
        target = &days_.back().summaries;
    } else {
        target = &day->summaries;
    }
    target->insert(target->end(), summaries.begin(), summaries.end());
}

std::string history_text(const History& history) {
    std::size_t size = 0;
    for (const History::Day& day : history.days()) {
        size += day.date.size() + 3;
        for (const std::string& summary : day.summaries)
            size += summary.size() + 5;
    }
    std::string text;
    text.reserve(size);
    for (const History::Day& day : history.days()) {
        text += day.date;
        text += ":\n";
        for (const std::string& summary : day.summaries) {
            text += "  - ";
            text += summary;
            text += '\n';
        }
        text += '\n';
    }
    return text;
}
