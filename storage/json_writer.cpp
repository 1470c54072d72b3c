#include "storage/json_writer.h"

#include <array>
#include <cstdint>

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
