#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

// The one written form of both data files: a single line, ", " between elements and
// members, ": " after a name, members in the order held, pure ASCII. Strings escape '"'
// and '\', use \b \f \n \r \t, and write every other control character, U+007F and all
// non-ASCII characters as lowercase \uXXXX (a surrogate pair beyond U+FFFF); '/' stays.
// Example: {"to_do": "Caf\u00e9 \ud83d\ude00", "target_time": -5}

// Appends `utf8` as a JSON string. Invalid UTF-8 becomes U+FFFD, so the output is always
// valid JSON.
void append_json_string(std::string& out, std::string_view utf8);

// Writes any JSON value in the written form.
void append_json(std::string& out, const nlohmann::ordered_json& value);
std::string write_json(const nlohmann::ordered_json& value);
