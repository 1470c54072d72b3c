#pragma once

#include "storage/result.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// Whole-file access for the two data files. Qt at this edge only; contents are bytes.

// The file's bytes, or nullopt inside a success when nothing exists at `path`.
Result<std::optional<std::string>> read_file(const QString& path);

// Replaces the file whole: written aside, flushed to disk, renamed over the old one, and
// the folder synced so the rename survives a power cut. A symlink keeps pointing at its
// target. Returns the reason on failure; the old file is then as it was.
std::optional<std::string> replace_file(const QString& path, std::string_view bytes);

// Removes the file; used to undo the creation of a file that did not exist before.
std::optional<std::string> remove_file(const QString& path);

// Keeps a damaged file by renaming it beside itself with `label` and `stamp` in the name
// ("todo_data.json.damaged-20261215-094500"), never over an existing file. Returns the new
// path, or an empty string when it could not be kept.
QString move_aside(const QString& path, const QString& label, const QString& stamp);
