// Whatever the history reader accepts, the writer turns into pure ASCII that reads back
// equal and writes again unchanged; the window's text never fails to build; visiting, the
// window's way of reading, agrees with reading on every input.
#include "fuzz/fuzz_checks.h"
#include "storage/history.h"

#include <cstddef>
#include <cstdint>

namespace {

bool same_days(const History& a, const History& b) {
    if (a.days().size() != b.days().size())
        return false;
    for (std::size_t i = 0; i < a.days().size(); ++i)
        if (a.days()[i].date != b.days()[i].date || a.days()[i].summaries != b.days()[i].summaries)
            return false;
    return true;
}

// Keeps what visiting hands over, as days.
class Recorder final : public History::Visitor {
public:
    void date(std::string_view date) override { history.file(std::string(date), {}); }
    void summary(std::string_view summary) override {
        history.file(history.days().back().date, {std::string(summary)});
    }
    void restart() override { history = History(); }

    History history;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto history = History::read(bytes);
    // Visiting accepts and refuses exactly as reading does, and hands over the same days.
    Recorder recorder;
    const std::optional<std::string> refusal = History::visit(bytes, recorder);
    FUZZ_CHECK(refusal.has_value() != history.ok());
    if (!history.ok()) {
        FUZZ_CHECK(*refusal == history.error());
        return 0;
    }
    FUZZ_CHECK(same_days(recorder.history, history.value()));
    (void)history_text(history.value());
    const std::string written = history.value().write();
    FUZZ_CHECK(is_ascii(written));
    const auto again = History::read(written);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(same_days(again.value(), history.value()));
    FUZZ_CHECK(again.value().write() == written);

    History extended = std::move(history).value();
    extended.file("2026-12-15", {"Report - outline Target: 30 mins, Actual: 1.5 mins"});
    FUZZ_CHECK(History::read(extended.write()).ok());
    return 0;
}
