#pragma once

#include "storage/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The one reader of both data files. It reads a document once, front to back, and hands its
// values to a handler as it meets them, so that a file is never held as a tree and reading
// costs time and memory in proportion to its size, whatever it holds.

// Bytes to read, piece by piece: a whole file's bytes at once, or an open file a piece at a
// time, so that a reader need not hold all of it.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // The next piece; an empty piece is the end. A piece stays valid until the next call.
    virtual Result<std::string_view> next_piece() = 0;
};

class BytesInMemory final : public ByteSource {
public:
    explicit BytesInMemory(std::string_view bytes)
        : bytes_(bytes) {}
    Result<std::string_view> next_piece() override;

private:
    std::string_view bytes_;
};

struct JsonNumber {
    // As the written form spells it: a whole number as it stands in the file (any size), a
    // fraction in the shortest form that reads back the same (1.0, 1e-05, 1e+16).
    std::string text;
    // The value, when the number is a whole number that fits 64 bits.
    std::optional<std::int64_t> whole;
};

// Handed a document's values in order. Each call returns false to stop the reading; a handler
// that stops says why with refuse().
class JsonHandler {
public:
    virtual ~JsonHandler() = default;

    virtual bool begin_object() = 0;
    virtual bool name(std::string& name) = 0; // of the member whose value comes next
    virtual bool end_object() = 0;
    virtual bool begin_array() = 0;
    virtual bool end_array() = 0;
    virtual bool text(std::string& text) = 0;
    virtual bool number(const JsonNumber& number) = 0;
    virtual bool boolean(bool value) = 0;
    virtual bool null() = 0;

    const std::string& refusal() const { return refusal_; }

protected:
    bool refuse(std::string reason) {
        refusal_ = std::move(reason);
        return false;
    }

private:
    std::string refusal_;
};

// Reads one document. Accepted: strict JSON in UTF-8. Refused, with the reason and the line and
// column where the reading stopped: a leading byte-order mark (the files are written as pure
// ASCII, so one means the file was edited elsewhere), a NUL byte anywhere, invalid UTF-8 and
// lone surrogate escapes, text after the value, a number beyond the range of a double, a name
// that stands twice in one object (one of the two values would silently be lost), arrays and
// objects nested deeper than 512 levels, and whatever the handler refuses.
Result<void> read_json(ByteSource& source, JsonHandler& handler);

// A name or text from a file as a message shows it: at most 40 bytes, cut at a character and
// ended with "...", so that a damaged file cannot flood a message box.
std::string cut_short(std::string_view text);
// The same in double quotes.
std::string quoted_for_message(std::string_view text);
