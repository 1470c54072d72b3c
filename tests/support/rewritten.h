#pragma once

#include "storage/json_reader.h"
#include "storage/json_writer.h"

#include <string>
#include <string_view>

// A whole document read and written again in the written form: what the reader accepts,
// as the writer writes it. For the reader's tests and fuzzer; the program itself writes
// only its own two shapes.
inline Result<std::string> rewritten(std::string_view bytes) {
    std::string out;
    WrittenForm writer(out);
    BytesInMemory source(bytes);
    if (auto read = read_json(source, writer); !read.ok())
        return Failure{read.error()};
    return out;
}
