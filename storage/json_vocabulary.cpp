#include "storage/json_vocabulary.h"

#include <charconv>
#include <utility>

Result<std::string_view> BytesInMemory::next_piece() {
    return std::exchange(bytes_, std::string_view());
}

std::string shortest_decimal(double value) {
    // Shortest digits that read back the same, as d.ddde±x; then laid out as the reference
    // encoder does: plain decimals while the point falls within 16 digits of the first and no
    // more than 4 places behind it, else an exponent of at least two digits.
    char buffer[64];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t e = scientific.find('e');
    std::string_view mantissa = scientific.substr(0, e);
    const int exponent = std::stoi(std::string(scientific.substr(e + 1)));
    std::string out;
    if (mantissa.front() == '-') {
        out += '-';
        mantissa.remove_prefix(1);
    }
    std::string digits(mantissa.substr(0, 1));
    if (mantissa.size() > 2)
        digits += mantissa.substr(2);
    const int point = exponent + 1; // digits before the decimal point
    const int count = static_cast<int>(digits.size());
    if (point > -4 && point <= 16) {
        if (point <= 0)
            out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
        else if (point >= count)
            out += digits + std::string(static_cast<std::size_t>(point - count), '0') + ".0";
        else
            out += digits.substr(0, static_cast<std::size_t>(point)) + '.' +
                   digits.substr(static_cast<std::size_t>(point));
        return out;
    }
    out += digits.front();
    if (count > 1)
        out += '.' + digits.substr(1);
    const int magnitude = exponent < 0 ? -exponent : exponent;
    out += exponent < 0 ? "e-" : "e+";
    if (magnitude < 10)
        out += '0';
    out += std::to_string(magnitude);
    return out;
}
