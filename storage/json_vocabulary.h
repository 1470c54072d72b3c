#pragma once

#include "storage/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What the reader, the writer and file access share, and all that they share: bytes to read,
// and a document's values as they are handed on one at a time. Neither the reader nor the
// writer needs the other's header.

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

// A fraction's JsonNumber text: the shortest form that reads back as the same double, spelled
// as the reference encoder spells it: 1.0, 0.0001, 1e-05, 1e+16, 1.5e+300, -0.0.
std::string shortest_decimal(double value);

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
