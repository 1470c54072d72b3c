// Whatever the history reader accepts, the writer turns into pure ASCII that reads back the
// same and writes again unchanged; filing in place agrees byte for byte with reading, filing
// and writing the long way; the window's reading takes exactly what the wrap-up's takes, and
// what it hands on (dates, summaries and values of another kind) is the whole file in its
// written form.
#include "fuzz/fuzz_checks.h"
#include "storage/history.h"
#include "storage/json_writer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The file written again from what the reading hands on: dates, summaries and odd values.
class Rewriting final : public HistoryVisitor {
public:
    void date(std::string_view date) override {
        close_date();
        out_ += out_.empty() ? "{" : ", ";
        append_json_string(out_, date);
        out_ += ": ";
        first_ = true;
        whole_ = false;
    }
    void summary(std::string_view summary) override {
        entry();
        append_json_string(out_, summary);
    }
    void odd_value(std::string_view written, bool whole_date) override {
        if (whole_date) {
            out_ += written;
            whole_ = true;
            return;
        }
        entry();
        out_ += written;
    }
    std::string finish() {
        close_date();
        return out_.empty() ? "{}" : out_ + "}";
    }

private:
    void entry() {
        out_ += first_ ? "[" : ", ";
        first_ = false;
    }
    void close_date() {
        if (out_.empty() || whole_)
            return;
        out_ += first_ ? "[]" : "]";
    }

    std::string out_;
    bool first_ = true;
    bool whole_ = false;
};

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
    Rewriting rewriting;
    BytesInMemory source(bytes);
    const bool handed_on = visit_history(source, rewriting).ok();
    FUZZ_CHECK(handed_on == history.ok());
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
    FUZZ_CHECK(rewriting.finish() == written);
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
