// Whatever the saved-state reader accepts, the writer turns into pure ASCII that reads
// back equal and writes again unchanged.
#include "fuzz/fuzz_checks.h"
#include "storage/saved_state.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto state = SavedState::read(bytes);
    if (!state.ok()) {
        FUZZ_CHECK(!state.error().empty());
        return 0;
    }
    const std::string written = state.value().write();
    FUZZ_CHECK(is_ascii(written));
    FUZZ_CHECK(written.find('\n') == std::string::npos);
    const auto again = SavedState::read(written);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.value().to_do_list == state.value().to_do_list);
    FUZZ_CHECK(again.value().completed_tasks == state.value().completed_tasks);
    FUZZ_CHECK(again.value().write() == written);
    return 0;
}
