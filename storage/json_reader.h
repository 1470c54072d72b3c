#pragma once

#include "storage/result.h"

#include <nlohmann/json.hpp>

#include <string_view>

// Parses a whole data file. Refused, with the reason: a leading byte-order mark (the
// files are written as pure ASCII, so one means the file was edited elsewhere), any
// text that is not strict JSON (invalid UTF-8, lone surrogate escapes and raw NUL bytes
// included), and an object that names the same member twice, which would otherwise
// silently drop one.
Result<nlohmann::ordered_json> parse_json_document(std::string_view bytes);
