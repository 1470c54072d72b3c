#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Reads the "Targeted Time (mins):" field. Accepted: ASCII white space around an optional
// sign and decimal digits, leading zeros, and single underscores between digits
// (" +1_000 " is 1000). Refused: anything else, and values outside 64 bits.
std::optional<std::int64_t> parse_minutes(std::string_view text);
