// Any document the reader accepts is written as pure ASCII on one line that means the same to
// another reader, and is written again unchanged.
#include "fuzz/fuzz_checks.h"
#include "storage/json_reader.h"
#include "storage/json_writer.h"
#include "tests/support/rewritten.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto written = rewritten(bytes);
    if (!written.ok()) {
        FUZZ_CHECK(!written.error().empty());
        return 0;
    }
    FUZZ_CHECK(is_ascii(written.value()));
    FUZZ_CHECK(written.value().find('\n') == std::string::npos);
    FUZZ_CHECK(nlohmann::ordered_json::parse(written.value()) ==
               nlohmann::ordered_json::parse(bytes.begin(), bytes.end()));
    const auto again = rewritten(written.value());
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.value() == written.value());
    return 0;
}
