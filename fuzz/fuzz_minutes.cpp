// The minutes parser never crashes, and what it accepts it accepts again when written
// back in plain decimal.
#include "fuzz/fuzz_checks.h"
#include "tasks/minutes.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto minutes = parse_minutes(text);
    if (!minutes)
        return 0;
    FUZZ_CHECK(parse_minutes(std::to_string(*minutes)) == minutes);
    // Accepted text holds only white space, a sign, digits and underscores.
    for (const char c : text)
        FUZZ_CHECK((c >= '0' && c <= '9') || c == '_' || c == '+' || c == '-' || c == ' ' ||
                   (c >= '\t' && c <= '\r'));
    return 0;
}
