#pragma once

#include "storage/json_vocabulary.h"
#include "storage/result.h"

#include <string>
#include <string_view>
#include <utility>

// The one reader of both data files. It reads a document once, front to back, and hands its
// values to a handler as it meets them, so that a file is never held as a tree and reading
// costs time and memory in proportion to its size, whatever it holds.

// Reads one document. Accepted: strict JSON in UTF-8. Refused, with the reason and the line and
// column where the reading stopped: a leading byte-order mark (the files are written as pure
// ASCII, so one means the file was edited elsewhere), a NUL byte anywhere, invalid UTF-8 and
// lone surrogate escapes, text after the value, a number beyond the range of a double, a name
// that stands twice in one object (one of the two values would silently be lost), arrays and
// objects nested deeper than 512 levels, and whatever the handler refuses.
Result<void> read_json(ByteSource& source, JsonHandler& handler);

// Reads a whole document held in memory with `handler`, which fills `value` as it goes: gives
// the value once the document is read, or why it was refused.
template <typename T>
Result<T> read_document(std::string_view bytes, JsonHandler& handler, T& value) {
    BytesInMemory source(bytes);
    if (auto read = read_json(source, handler); !read.ok())
        return Failure{read.error()};
    return std::move(value);
}

// A name or text from a file as a message shows it: at most 40 bytes, cut at a character and
// ended with "...", so that a damaged file cannot flood a message box.
std::string cut_short(std::string_view text);
// The same in double quotes.
std::string quoted_for_message(std::string_view text);
