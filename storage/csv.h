#pragma once

#include "storage/result.h"

#include <span>
#include <string>
#include <string_view>

// Comma-separated values as RFC 4180 has them: fields separated by commas, each record ended
// by CRLF. Bytes pass through as they are: UTF-8 stays UTF-8, with no byte order mark.

// One record, its CRLF included. A field is put in double quotes, its own quotes doubled, when
// it holds a comma, a double quote, CR or LF; also when it starts or ends with a space or a
// tab, since some readers trim unquoted fields; and when it is a record's only field and
// empty, so that the record is not an empty line, which readers skip.
std::string csv_record(std::span<const std::string_view> fields);

// The completions export: a header record, then one record per completion summary.
std::string completion_csv_header(); // date,task,description,target minutes,actual minutes

// The record of a summary filed under `date_key`: the date as filed, the task's name and
// description (split at the first " - "), the target, and the actual minutes exactly as the
// summary wrote them, so that nothing is lost to formatting again. A date, name or description
// that begins with "=", "+", "-", "@", a tab or a CR gets a "'" in front, so that a spreadsheet
// shows it as text rather than run it as a formula; the two numbers stay numbers. Fails for a
// summary not in the written form.
Result<std::string> completion_csv_record(std::string_view date_key, std::string_view summary);
