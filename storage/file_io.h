#pragma once

#include "storage/json_vocabulary.h"
#include "storage/result.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Whole-file access for the data files. Qt only for paths; contents are bytes.

// The largest data file read. Ten years of history are about 4 MB and a hundred about 40 MB;
// beyond this a file is damage or something else entirely, and reading it would only exhaust
// memory. What the program writes stays below it.
constexpr std::size_t max_data_file_size = std::size_t{64} << 20;

// Which file stands at a path, cheaply told apart from any other: a file replaced, changed
// or touched since has another identity. The change time catches a rewrite that kept the
// size and put the modification time back, which no program can do to the change time.
struct FileIdentity {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    // The same file, not written since: the change time aside, which renaming it moves too.
    bool same_file(const FileIdentity& other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && modified_ns == other.modified_ns;
    }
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

// What stood at a file's path when a replacement took its place: kept under a temporary
// name beside it, for the caller to look at and then keep aside or drop.
struct Displaced {
    QString path;          // where it is now
    FileIdentity identity; // as it was, but for the change time the exchange moved
};

// New content for a file, written beside it (beside the file a link leads to) and synced to
// disk, not yet in its place. The copy is removed unless put in place.
class Replacement {
public:
    // Fails, changing nothing, when the path (or the file a link at it leads to) exists and is
    // not a regular file, or the copy cannot be written whole.
    static Result<Replacement> write_aside(const QString& path, std::string_view bytes);

    Replacement(Replacement&& other) noexcept;
    Replacement& operator=(Replacement&&) = delete;
    ~Replacement();

    // The new file's identity: as written aside, and once in place as it stands there.
    const FileIdentity& identity() const { return identity_; }
    // Renames the copy over the file, atomically, and syncs the folder.
    Result<void> put_in_place();
    // Exchanges the copy with whatever stands at the path in one atomic step, so that a
    // version another program put there a moment before is never lost unseen: it is handed
    // back. Where the file system cannot exchange, nothing is changed and says so; the
    // caller then looks before it puts the copy in place.
    struct Exchange {
        bool done = false;                  // false: this file system cannot exchange
        std::optional<Displaced> displaced; // none when nothing stood there
    };
    Result<Exchange> exchange_in_place();
    // Where the file system cannot exchange: the version at the path is given a second name
    // (or, without second names, renamed), then the copy renamed over the path; that version
    // is handed back as an exchange would. A version another program puts there between the
    // two steps is not seen.
    struct KeptOld {
        bool by_link = true; // false: the path was without a file for a moment
        std::optional<Displaced> displaced;
    };
    Result<KeptOld> put_in_place_keeping_old();
    // The file replaced had other names (hard links), which keep the old version.
    bool had_other_names() const { return had_other_names_; }

private:
    Replacement(int fd, std::string copy, std::string target, FileIdentity identity)
        : fd_(fd)
        , copy_(std::move(copy))
        , target_(std::move(target))
        , identity_(identity) {}
    void placed();

    int fd_;           // open until in place, for the identity it then has
    std::string copy_; // empty once in place
    std::string target_;
    FileIdentity identity_;
    bool had_other_names_ = false;
};

// What a save cut short may have left beside the file (the one links lead to): its new copy,
// and the second name of the version it was replacing; those there are. The next save of the
// file removes them.
QStringList leftovers_of(const QString& path);

// While a save is under way, a note beside the file (the one links lead to) names the version
// the save expects to replace. After a kill, what the save left under temporary names is this
// program's own when the note names it, or names what still stands at the path (the new copy
// never took its place). Not synced: a note lost makes a version kept, never one lost.
class SaveNote {
public:
    SaveNote(const QString& path, const FileIdentity& replacing);
    SaveNote(const SaveNote&) = delete;
    SaveNote& operator=(const SaveNote&) = delete;
    ~SaveNote(); // removes it: the save has ended, whichever way

    // The version a save cut short named; none when there is no note, or it cannot be read.
    static std::optional<FileIdentity> left_for(const QString& path);
    static void remove_left_for(const QString& path);

private:
    std::string note_; // empty: none was written
};

// Replaces the file whole: write_aside() and put_in_place(). On failure the old file is as it
// was. A link keeps pointing at its file.
Result<FileIdentity> replace_file(const QString& path, std::string_view bytes);

// The file a path stands for once links are followed (a link to nothing: the file it names),
// which is where a sync tool keeps its copies of it.
Result<QString> path_behind_links(const QString& path);

// Removes the file (the one a link leads to; the link stays) and syncs its folder; nothing
// at the path is no error.
Result<void> remove_file(const QString& path);

// Keeps a file by renaming it beside itself with `label` and `stamp` in the name
// ("todo_data.json.unreadable-20261215-094500"), never over an existing file. Behind a link it
// is the linked file that is kept, beside itself, and the link stays. Gives the new path.
Result<QString> move_aside(const QString& path, const QString& label, const QString& stamp);

// Keeps a displaced version the same way, under the name of the file it was displaced from.
Result<QString> keep_aside(const Displaced& displaced, const QString& path, const QString& label,
                           const QString& stamp);

// Removes a displaced version that holds nothing to keep.
void drop(const Displaced& displaced);

// Another program's file (a sync tool's copy) is worked on under a private name of this
// program's own beside it: ".<name>.kelvoth-merging", or with "-2", "-3" when that is taken.
// Whatever is put at its own name meanwhile is another file, never touched; a crash leaves it
// under the private name, which no other program uses, for the next run to take up.

// Renames the file at `path` to its first free private name, never over anything. Gives that
// name, or nullopt when nothing stands at `path` any more.
Result<std::optional<QString>> take_aside(const QString& path);
// The name a file taken aside had: `taken` without the dot and the label; empty when `taken`
// is no such name.
QString taken_from(const QString& taken);

// read_file() of what stands at the path itself: a link there is refused, as anything but a
// regular file is, and never followed.
Result<FileContent> read_file_itself(const QString& path);

// Removes what stands at the path itself (never what a link leads to) only while it is still
// the file that was read: the same, not written since. Gives whether it was removed.
Result<bool> remove_if_unchanged(const QString& path, const FileIdentity& as_read);

// Renames what stands at `from` itself (a link as a link) to `to`, unless something stands
// there. Gives whether it was renamed.
Result<bool> rename_if_free(const QString& from, const QString& to);

// Removes a displaced version when it holds `bytes` and nothing else; true when it did. It is
// read once more through the same open file after its name is gone: a write another program
// made into it until then is never lost, the file is written again under its name and false
// given, for the caller to keep it. What cannot be read is not removed.
Result<bool> drop_if_holding(const Displaced& displaced, std::string_view bytes);
