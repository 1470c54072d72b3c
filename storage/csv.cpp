/*
 * Turns completion summaries into CSV records. A summary is parsed, its task line split into name
 * and description, and its text cells guarded against being run as formulas. Quoting comes last,
 * when the fields are joined, so an added apostrophe lands inside the quotes. The header and the
 * records list their five columns separately, so the two orders must change together.
 */
#include "storage/csv.h"

#include "tasks/completion.h"

#include <array>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool needs_quotes(std::string_view field) {
    if (field.find_first_of(",\"\r\n") != std::string_view::npos)
        return true;
    // front() and back() are undefined on an empty view, hence the first test.
    return !field.empty() && (is_blank(field.front()) || is_blank(field.back()));
}

// Doubles inner quotes while copying: say "hi" becomes "say ""hi""".
void append_quoted(std::string& out, std::string_view field) {
    out += '"';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

// A spreadsheet runs a cell that begins with one of these as a formula: a text cell so begun
// gets a "'" in front, which the spreadsheet takes to mean text and does not show.
std::string as_text_cell(std::string_view field) {
    // "-5 pages" becomes "'-5 pages"; an empty field has no first character to look at and stays
    // empty.
    if (!field.empty() &&
        std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos)
        return std::string(1, '\'').append(field);
    return std::string(field);
}

} // namespace

std::string csv_record(std::span<const std::string_view> fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        const bool lone_empty = fields.size() == 1 && fields[i].empty();
        if (lone_empty || needs_quotes(fields[i]))
            append_quoted(out, fields[i]);
        else
            out += fields[i];
    }
    out += "\r\n";
    return out;
}

std::string completion_csv_header() {
    constexpr std::array<std::string_view, 5> names = {"date", "task", "description",
                                                       "target minutes", "actual minutes"};
    return csv_record(names);
}

Result<std::string> completion_csv_record(std::string_view date_key, std::string_view summary) {
    const auto figures = read_completion_summary(summary);
    if (!figures)
        return Failure{"the summary filed under " + std::string(date_key) +
                       " is not in the form \"<task> Target: <minutes> mins, Actual: <minutes> "
                       "mins\""};
    const TaskLineParts task = split_task_line(figures->task_line);
    const std::string target = std::to_string(figures->target_minutes);
    // The array below holds views, not strings: these results need names so that they live until
    // csv_record has copied them.
    const std::string date = as_text_cell(date_key);
    const std::string to_do = as_text_cell(task.to_do);
    const std::string description = as_text_cell(task.description);
    const std::array<std::string_view, 5> fields = {date, to_do, description, target,
                                                    figures->actual_text};
    return csv_record(fields);
}
