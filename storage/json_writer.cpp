#include "storage/json_writer.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// Printable ASCII other than '"' and '\\': the bytes that stand in a string as they are.
constexpr std::array<bool, 256> stands_as_is = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x7F; ++c)
        table[c] = c != '"' && c != '\\';
    return table;
}();

void append_u_escape(std::string& out, std::uint32_t unit) {
    const char escape[6] = {'\\',
                            'u',
                            hex_digits[(unit >> 12) & 0xF],
                            hex_digits[(unit >> 8) & 0xF],
                            hex_digits[(unit >> 4) & 0xF],
                            hex_digits[unit & 0xF]};
    out.append(escape, sizeof escape);
}

void append_code_point(std::string& out, std::uint32_t code_point) {
    if (code_point > 0xFFFF) {
        const std::uint32_t offset = code_point - 0x10000;
        append_u_escape(out, 0xD800 + (offset >> 10));
        append_u_escape(out, 0xDC00 + (offset & 0x3FF));
    } else {
        append_u_escape(out, code_point);
    }
}

// Decodes one UTF-8 sequence starting at text[i] (a byte >= 0x80). Returns the code point
// and advances i; a malformed sequence yields U+FFFD and skips one byte.
std::uint32_t decode_utf8(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t code_point = 0;
    std::uint32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code_point = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code_point = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code_point = lead & 0x07, minimum = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        code_point = (code_point << 6) | (next & 0x3F);
    }
    if (code_point < minimum || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return code_point;
}

} // namespace

void append_json_string(std::string& out, std::string_view utf8) {
    out += '"';
    std::size_t i = 0;
    while (i < utf8.size()) {
        // Most of a text stands as it is: copy such runs whole, not byte by byte.
        const std::size_t run = i;
        while (i < utf8.size() && stands_as_is[static_cast<unsigned char>(utf8[i])])
            ++i;
        if (i > run)
            out.append(utf8.data() + run, i - run);
        if (i == utf8.size())
            break;
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x80) {
            append_code_point(out, decode_utf8(utf8, i));
            continue;
        }
        ++i;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F)
                append_u_escape(out, c);
            else
                out += static_cast<char>(c);
        }
    }
    out += '"';
}

void WrittenForm::before_value() {
    if (after_name_) {
        after_name_ = false;
        return;
    }
    if (firsts_.empty())
        return;
    if (!firsts_.back())
        out_ += ", ";
    firsts_.back() = false;
}

bool WrittenForm::open(char bracket) {
    before_value();
    out_ += bracket;
    firsts_.push_back(true);
    return true;
}

bool WrittenForm::close(char bracket) {
    out_ += bracket;
    firsts_.pop_back();
    return true;
}

bool WrittenForm::begin_object() { return open('{'); }
bool WrittenForm::end_object() { return close('}'); }
bool WrittenForm::begin_array() { return open('['); }
bool WrittenForm::end_array() { return close(']'); }

bool WrittenForm::name(std::string& name) {
    before_value();
    append_json_string(out_, name);
    out_ += ": ";
    after_name_ = true;
    return true;
}

bool WrittenForm::text(std::string& text) {
    before_value();
    append_json_string(out_, text);
    return true;
}

bool WrittenForm::number(const JsonNumber& number) {
    before_value();
    out_ += number.text;
    return true;
}

bool WrittenForm::boolean(bool value) {
    before_value();
    out_ += value ? "true" : "false";
    return true;
}

bool WrittenForm::null() {
    before_value();
    out_ += "null";
    return true;
}

// Recognising the written form: the same rules as above, read the other way.

namespace {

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

} // namespace

std::optional<std::vector<WrittenTextArray>> scan_written_text_arrays(std::string_view bytes) {
    std::vector<WrittenTextArray> arrays;
    std::unordered_set<std::string_view> names;
    if (follows(bytes, 0, "{}"))
        return bytes.size() == 2 ? std::optional(arrays) : std::nullopt;
    if (!follows(bytes, 0, "{"))
        return std::nullopt;
    std::size_t at = 1;
    for (;;) {
        const std::size_t name_end = written_string_end(bytes, at);
        if (name_end == std::string_view::npos)
            return std::nullopt;
        const std::string_view name = bytes.substr(at, name_end - at);
        // The written form of a text is unique, so equal names are equal bytes.
        if (!names.insert(name).second || !follows(bytes, name_end, ": ["))
            return std::nullopt;
        at = name_end + 3;
        const bool empty = follows(bytes, at, "]");
        std::size_t count = 0;
        // Texts with ", " between them: a separator is always followed by a text.
        for (bool more = !empty; more; ++count) {
            at = written_string_end(bytes, at);
            if (at == std::string_view::npos)
                return std::nullopt;
            more = follows(bytes, at, ", ");
            if (more)
                at += 2;
            else if (!follows(bytes, at, "]"))
                return std::nullopt;
        }
        arrays.push_back({name, at, empty, count});
        ++at;
        if (follows(bytes, at, "}"))
            return at + 1 == bytes.size() ? std::optional(arrays) : std::nullopt;
        if (!follows(bytes, at, ", "))
            return std::nullopt;
        at += 2;
    }
}
