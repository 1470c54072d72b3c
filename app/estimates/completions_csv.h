#pragma once

#include "storage/history.h"
#include "storage/result.h"

#include <QString>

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

private:
    std::string date_;
    std::string text_;
};

// The CSV of the history file at `path`; without a file, the header alone.
Result<std::string> completions_csv(const QString& path);
