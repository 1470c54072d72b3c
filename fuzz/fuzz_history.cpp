// Whatever the history reader accepts, the writer turns into pure ASCII that reads back the
// same and writes again unchanged; filing in place agrees byte for byte with reading, filing
// and writing the long way; the window's reading never takes what the wrap-up's refuses, and
// its text never fails to build.
#include "fuzz/fuzz_checks.h"
#include "storage/history.h"

#include <cstddef>
#include <cstdint>

namespace {

const std::vector<std::string> summaries = {"Report - outline Target: 30 mins, Actual: 1.5 mins",
                                            "Caf\xc3\xa9 \xf0\x9f\x98\x80"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto history = History::read(bytes);
    const auto text = history_text(bytes);
    // The window never shows less than the wrap-up accepts.
    FUZZ_CHECK(!history.ok() || text.ok());
    const auto in_place = file_in_written_form(bytes, "2026-12-15", summaries);
    if (!history.ok()) {
        FUZZ_CHECK(!history.error().empty());
        FUZZ_CHECK(!in_place.has_value());
        return 0;
    }
    const std::string written = history.value().write();
    FUZZ_CHECK(is_ascii(written));
    FUZZ_CHECK(written.find('\n') == std::string::npos);
    const auto again = History::read(written);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again.value().write() == written);
    if (text.ok()) {
        const auto text_again = history_text(written);
        FUZZ_CHECK(text_again.ok() && text_again.value() == text.value());
    }

    History filed = std::move(history).value();
    const bool could_file = filed.file("2026-12-15", summaries).ok();
    if (in_place) {
        FUZZ_CHECK(could_file);
        FUZZ_CHECK(*in_place == filed.write());
    }
    if (could_file)
        FUZZ_CHECK(History::read(filed.write()).ok());
    return 0;
}
