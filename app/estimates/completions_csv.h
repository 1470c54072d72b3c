#pragma once

#include "storage/history.h"
#include "storage/result.h"

#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

// The history's readable summaries as CSV, built as the file streams by: the header, then a
// record per summary in file order. Summaries not in the written form, and values of
// another kind in their places, are left out.
class CompletionsCsv final : public HistoryVisitor {
public:
    CompletionsCsv();

    void date(std::string_view date) override;
    void summary(std::string_view summary) override;

    std::string take() { return std::move(text_); }
    // Records written so far, the header not counted; a record may span lines.
    std::size_t records() const { return records_; }

private:
    std::string date_;
    std::string text_;
    std::size_t records_ = 0;
};

struct CsvText {
    std::string text;
    std::size_t records = 0;
};

// The CSV of the history file at `path`; without a file, the header alone.
Result<CsvText> completions_csv(const QString& path);
