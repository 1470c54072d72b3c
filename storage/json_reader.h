#pragma once

#include "storage/result.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

// Parses a whole data file. Refused, with the reason: a leading byte-order mark (the
// files are written as pure ASCII, so one means the file was edited elsewhere), any
// text that is not strict JSON (invalid UTF-8, lone surrogate escapes and raw NUL bytes
// included), an object that names the same member twice, which would otherwise silently
// drop one, and arrays and objects nested more than 512 levels deep.
Result<nlohmann::ordered_json> parse_json_document(std::string_view bytes);

// A name or text from a file as a message shows it: at most 40 bytes, cut at a character
// and ended with "...", so a damaged file cannot flood a message box.
std::string cut_short(std::string_view text);
// The same in double quotes.
std::string quoted_for_message(std::string_view text);
