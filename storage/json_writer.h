#pragma once

#include "storage/json_vocabulary.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one written form of both data files: a single line, ", " between elements and
// members, ": " after a name, members in the order held, pure ASCII. Strings escape '"'
// and '\\', use \b \f \n \r \t, and write every other control character, U+007F and all
// non-ASCII characters as lowercase \uXXXX (a surrogate pair beyond U+FFFF); '/' stays.
// Numbers, true, false and null are spelled as a reference JSON encoder with default settings
// spells them. Example: {"to_do": "Caf\u00e9 \ud83d\ude00", "target_time": -5, "x": 1e-05}
//
// Writing the form and recognising it in bytes both stand here, so that the two cannot drift
// apart.

// Appends `utf8` as a JSON string. Invalid UTF-8 becomes U+FFFD, so the output is always
// valid JSON.
void append_json_string(std::string& out, std::string_view utf8);

// Writes what it is handed, value by value, in the written form: a value read from a file
// goes back out exactly as the reference encoder would write it.
class WrittenForm final : public JsonHandler {
public:
    explicit WrittenForm(std::string& out)
        : out_(out) {}

    bool begin_object() override;
    bool name(std::string& name) override;
    bool end_object() override;
    bool begin_array() override;
    bool end_array() override;
    bool text(std::string& text) override;
    bool number(const JsonNumber& number) override;
    bool boolean(bool value) override;
    bool null() override;

    // Arrays and objects begun and not yet ended.
    std::size_t depth() const { return firsts_.size(); }

private:
    void before_value();
    bool open(char bracket);
    bool close(char bracket);

    std::string& out_;
    // For each open array or object: whether nothing has been written in it yet.
    std::vector<bool> firsts_;
    bool after_name_ = false;
};

// Recognising the written form, so that a file the program wrote can be extended in place
// without reading it as JSON and writing it all again: the same rules as the writing above.

// A member of an object of arrays of texts, as found in its written bytes.
struct WrittenTextArray {
    std::string_view name; // as written, quotes included
    std::size_t close;     // where its array's ']' stands
    bool empty;
    std::size_t count; // how many texts it holds
};

// The members in order, when `bytes` are to the last byte exactly the written form of an
// object whose every member is an array of texts, no name standing twice: bytes that reading,
// then writing, would give back unchanged. Otherwise nullopt.
std::optional<std::vector<WrittenTextArray>> scan_written_text_arrays(std::string_view bytes);
