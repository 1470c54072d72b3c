#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

// Files as tests set them up and check them, without the program's own file access.

// A whole file's bytes; nullopt when it cannot be read (or does not exist).
std::optional<std::string> read_bytes(const QString& path);
void write_bytes(const QString& path, const std::string& bytes);

// A writable tmpfs on another file system than the temporary folder's, for moves and links
// across file systems; empty where there is none.
QString other_file_system();

// Every entry of a folder, hidden ones included, by name: what a test compares to prove that
// nothing was added or left behind.
QStringList entries(const QString& folder);

// JSON written with ' for ", to stay readable, and because moc misreads raw string literals
// whose quotes do not pair up. Only for texts that hold no '.
std::string json(std::string text);
