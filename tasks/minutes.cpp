/*
 * Turns typed text into a signed 64-bit number, or nullopt if any part of it does not fit the
 * format. White space is cut from both ends and one sign is taken off. The remaining characters
 * are then gathered from left to right against a limit chosen by the sign.
 */
#include "tasks/minutes.h"

#include <limits>

namespace {

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_space(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<std::int64_t> parse_minutes(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // With a digit required at both ends, an underscore is never last, so text[i + 1] below stays
    // in range.
    if (text.empty() || !is_digit(text.front()) || !is_digit(text.back()))
        return std::nullopt;

    // The magnitude is gathered unsigned so that the most negative value still fits.
    const std::uint64_t limit =
        negative ? std::uint64_t{1} << 63 : std::uint64_t{std::numeric_limits<std::int64_t>::max()};
    std::uint64_t magnitude = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') {
            // Both neighbours are digits: the ends are digits, so only "__" can break this.
            if (text[i + 1] == '_')
                return std::nullopt;
            continue;
        }
        if (!is_digit(c))
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so magnitude never passes limit. Without a minus sign,
        // 922337203685477580 may still take a 7 but not an 8, for which the right side drops to
        // 922337203685477579.
        if (magnitude > (limit - digit) / 10)
            return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative)
        return static_cast<std::int64_t>(magnitude);
    // 2^63 has no positive std::int64_t counterpart to negate, so the minimum is returned
    // directly.
    return magnitude == limit ? std::numeric_limits<std::int64_t>::min()
                              : -static_cast<std::int64_t>(magnitude);
}
