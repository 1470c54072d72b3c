/*
 * Streams a history file through a visitor that turns readable summaries into CSV records, dated
 * by the last date handed over, and returns the text with its record count.
 */
#include "app/estimates/completions_csv.h"

#include "storage/csv.h"
#include "storage/file_io.h"

CompletionsCsv::CompletionsCsv()
    : text_(completion_csv_header()) {}

void CompletionsCsv::date(std::string_view date) { date_.assign(date); }

void CompletionsCsv::summary(std::string_view summary) {
    // A summary that yields no record is skipped without an error, so text and count grow
    // together.
    if (auto record = completion_csv_record(date_, summary); record.ok()) {
        text_ += record.value();
        ++records_;
    }
}

Result<CsvText> completions_csv(const QString& path) {
    auto file = FileStream::open(path);
    if (!file.ok())
        return Failure{file.error()};
    CompletionsCsv csv;
    if (file.value()->exists())
        if (auto read = visit_history(*file.value(), csv); !read.ok())
            return Failure{read.error()};
    const std::size_t records = csv.records();
    return CsvText{csv.take(), records};
}
