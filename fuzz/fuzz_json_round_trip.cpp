// Any document the reader accepts is written as pure ASCII on one line, reads back equal,
// and is unchanged when written again.
#include "fuzz/fuzz_checks.h"
#include "storage/json_reader.h"
#include "storage/json_writer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto document = parse_json_document(bytes);
    if (!document.ok())
        return 0;
    const std::string written = write_json(document.value());
    FUZZ_CHECK(is_ascii(written));
    FUZZ_CHECK(written.find('\n') == std::string::npos);
    const auto again = parse_json_document(written);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.value() == document.value());
    FUZZ_CHECK(write_json(again.value()) == written);
    return 0;
}
