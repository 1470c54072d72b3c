#pragma once

#include "storage/json_vocabulary.h"
#include "storage/result.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Whole-file access for the data files. Qt only for paths; contents are bytes.

// The largest data file read. Ten years of history are about 4 MB and a hundred about 40 MB;
// beyond this a file is damage or something else entirely, and reading it would only exhaust
// memory. What the program writes stays below it.
constexpr std::size_t max_data_file_size = std::size_t{64} << 20;

// Which file stands at a path, cheaply told apart from any other: a file replaced, changed
// or touched since has another identity.
struct FileIdentity {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What stands at a path now (through links). A path where nothing stands is not an error.
Result<FileIdentity> identify_file(const QString& path);

struct FileContent {
    bool exists = false; // nothing at the path: no bytes, and that is not an error
    std::string bytes;
    FileIdentity identity;
};

// Reads a data file whole, never waiting and never without bound. Refused: anything but a
// regular file (a folder, a named pipe, a device, also behind a link), a file larger than
// max_data_file_size, a failed read.
Result<FileContent> read_file(const QString& path);

// The same, a piece at a time, for a reader that need not hold the whole file.
class FileStream final : public ByteSource {
public:
    static Result<std::unique_ptr<FileStream>> open(const QString& path);
    ~FileStream() override;

    bool exists() const { return fd_ >= 0; }
    Result<std::string_view> next_piece() override;

private:
    explicit FileStream(int fd)
        : fd_(fd) {}

    int fd_;
    std::uint64_t read_ = 0;
    std::string buffer_;
};

// New content for a file, written beside it and synced to disk, not yet in its place. The
// copy is removed unless put in place.
class Replacement {
public:
    // Fails, changing nothing, when the path (or the file a link at it leads to) exists and is
    // not a regular file, or the copy cannot be written whole.
    static Result<Replacement> write_aside(const QString& path, std::string_view bytes);

    Replacement(Replacement&& other) noexcept;
    Replacement& operator=(Replacement&&) = delete;
    ~Replacement();

    // The new file's identity, which it keeps in its place.
    const FileIdentity& identity() const { return identity_; }
    // Renames the copy over the file, atomically, and syncs the folder.
    Result<void> put_in_place();

private:
    Replacement(std::string copy, std::string target, FileIdentity identity)
        : copy_(std::move(copy))
        , target_(std::move(target))
        , identity_(identity) {}

    std::string copy_; // empty once in place
    std::string target_;
    FileIdentity identity_;
};

// Replaces the file whole: write_aside() and put_in_place(). On failure the old file is as it
// was. A link keeps pointing at its file.
Result<FileIdentity> replace_file(const QString& path, std::string_view bytes);

// Removes the file and syncs its folder; nothing at the path is no error.
Result<void> remove_file(const QString& path);

// Keeps a file by renaming it beside itself with `label` and `stamp` in the name
// ("todo_data.json.unreadable-20261215-094500"), never over an existing file. Gives the new
// path.
Result<QString> move_aside(const QString& path, const QString& label, const QString& stamp);
