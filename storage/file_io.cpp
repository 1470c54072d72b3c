#include "storage/file_io.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio> // renameat2
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string system_reason() { return std::strerror(errno); }

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::int64_t nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileIdentity identity_of(const struct stat& status) {
    return {true,
            static_cast<std::uint64_t>(status.st_dev),
            static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::uint64_t>(status.st_size),
            nanoseconds(status.st_mtim),
            nanoseconds(status.st_ctim)};
}

// "a folder", "a named pipe": what stands at a path where a regular file belongs.
std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

std::string not_a_file(mode_t mode) { return "it is " + kind_of(mode) + ", not a regular file"; }

std::string too_large() {
    return "it is larger than " + std::to_string(max_data_file_size >> 20) +
           " MB, far beyond any file this program writes";
}

// Opens a data file for reading without ever waiting (a named pipe would block an ordinary
// open until a writer comes): the open file, -1 when nothing is there, or the reason.
Result<int> open_for_reading(const QString& path, struct stat& status, bool follow_links = true) {
    const int fd = ::open(native(path).c_str(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        if (errno == ENOENT)
            return -1;
        if (errno == ELOOP && !follow_links)
            return Failure{"it is a symbolic link, not a regular file"};
        return Failure{"it cannot be opened (" + system_reason() + ")"};
    }
    if (::fstat(fd, &status) != 0) {
        const std::string reason = system_reason();
        ::close(fd);
        return Failure{"it cannot be read (" + reason + ")"};
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return Failure{not_a_file(status.st_mode)};
    }
    if (static_cast<std::uint64_t>(status.st_size) > max_data_file_size) {
        ::close(fd);
        return Failure{too_large()};
    }
    return fd;
}

// Reads up to `room` bytes into `buffer` at `at`, retrying when interrupted.
Result<std::size_t> read_some(int fd, char* buffer, std::size_t room) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, room);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno != EINTR)
            return Failure{"it cannot be read (" + system_reason() + ")"};
    }
}

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where a save that cannot exchange keeps the version it replaces, for a moment.
std::string old_version_name(const std::string& target) {
    return folder_of(target) + "/." + name_of(target) + ".kelvoth-old";
}

std::string save_note_name(const std::string& target) {
    return folder_of(target) + "/." + name_of(target) + ".kelvoth-saving";
}

// One fixed name per file, in the folder of the file itself so that the rename stays atomic
// there: a copy left by a killed save is the only thing there, and the next save of the same
// file clears it.
std::string copy_name(const std::string& target) {
    return folder_of(target) + "/." + name_of(target) + ".kelvoth-new";
}

// The file system refuses the call itself, not this use of it.
bool unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
}

// A rename is only durable once its folder's entry is on disk. Failing here does not fail
// the save: the new content is complete either way.
void sync_folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The file a path stands for once links are followed: the path itself when it is no link.
// A link to nothing leads to the file it names, which a save then creates.
Result<std::string> file_behind_links(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status{};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
        if (length < 0)
            return Failure{"its link cannot be read (" + system_reason() + ")"};
        const std::string next(target, static_cast<std::size_t>(length));
        path = next.front() == '/' ? next : folder_of(path) + "/" + next;
    }
    return Failure{"it is a chain of links that never ends"};
}

Result<void> write_all(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (written == 0)
            return Failure{"no more could be written"};
        else if (errno != EINTR)
            return Failure{system_reason()};
    }
    // The rename and the folder sync carry the metadata; the data must be on disk first.
    if (::fdatasync(fd) != 0 && errno != EINVAL && errno != ENOSYS)
        return Failure{system_reason()};
    return {};
}

} // namespace

Result<FileIdentity> identify_file(const QString& path) {
    struct stat status{};
    if (::stat(native(path).c_str(), &status) == 0)
        return identity_of(status);
    if (errno == ENOENT)
        return FileIdentity{};
    return Failure{"it cannot be looked at (" + system_reason() + ")"};
}

namespace {

// Everything an open file holds from its current offset, `expected` bytes or any other number.
Result<std::string> read_rest(int fd, std::size_t expected) {
    std::string bytes;
    // A file may grow while it is read: never more than the limit, whatever fstat said.
    bytes.resize(std::min(expected, max_data_file_size) + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > max_data_file_size)
                return Failure{too_large()};
            bytes.resize(std::min(filled * 2, max_data_file_size + 1));
        }
        auto got = read_some(fd, bytes.data() + filled, bytes.size() - filled);
        if (!got.ok())
            return Failure{got.error()};
        if (got.value() == 0)
            break;
        filled += got.value();
    }
    bytes.resize(filled);
    return bytes;
}

Result<FileContent> read_whole(const QString& path, bool follow_links) {
    struct stat status{};
    auto opened = open_for_reading(path, status, follow_links);
    if (!opened.ok())
        return Failure{opened.error()};
    const int fd = opened.value();
    if (fd < 0)
        return FileContent{};
    auto bytes = read_rest(fd, static_cast<std::size_t>(status.st_size));
    ::close(fd);
    if (!bytes.ok())
        return Failure{bytes.error()};
    return FileContent{true, std::move(bytes.value()), identity_of(status)};
}

} // namespace

Result<FileContent> read_file(const QString& path) { return read_whole(path, true); }

Result<FileContent> read_file_itself(const QString& path) { return read_whole(path, false); }

Result<std::unique_ptr<FileStream>> FileStream::open(const QString& path) {
    struct stat status{};
    auto opened = open_for_reading(path, status);
    if (!opened.ok())
        return Failure{opened.error()};
    return std::unique_ptr<FileStream>(new FileStream(opened.value()));
}

FileStream::~FileStream() {
    if (fd_ >= 0)
        ::close(fd_);
}

Result<std::string_view> FileStream::next_piece() {
    if (fd_ < 0)
        return std::string_view();
    buffer_.resize(std::size_t{1} << 16);
    auto got = read_some(fd_, buffer_.data(), buffer_.size());
    if (!got.ok())
        return Failure{got.error()};
    read_ += got.value();
    if (read_ > max_data_file_size)
        return Failure{too_large()};
    return std::string_view(buffer_.data(), got.value());
}

Result<Replacement> Replacement::write_aside(const QString& path, std::string_view bytes) {
    auto target = file_behind_links(native(path));
    if (!target.ok())
        return Failure{"it cannot be written: " + target.error()};
    // A second name left by a save killed while it kept the old version (see
    // put_in_place_keeping_old): gone before the file's names are counted.
    ::unlink(old_version_name(target.value()).c_str());
    struct stat old{};
    const bool exists = ::stat(target.value().c_str(), &old) == 0;
    // Only a regular file is ever replaced: a link to a device or a pipe must not get a
    // file renamed over what it names.
    if (exists && !S_ISREG(old.st_mode))
        return Failure{"it cannot be written: " + not_a_file(old.st_mode)};
    const std::string copy = copy_name(target.value());
    ::unlink(copy.c_str());
    // The user's mode is kept, but never one that would lock the owner out of their own tasks.
    const mode_t mode = exists ? ((old.st_mode & 07777) | S_IRUSR | S_IWUSR) : 0666;
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return Failure{"it cannot be written (" + system_reason() + ")"};
    if (exists)
        ::fchmod(fd, mode); // the umask must not narrow what the user set
    auto written = write_all(fd, bytes);
    struct stat status{};
    if (written.ok() && ::fstat(fd, &status) != 0)
        written = Failure{system_reason()};
    if (!written.ok()) {
        ::close(fd);
        ::unlink(copy.c_str());
        return Failure{"it cannot be written (" + written.error() + ")"};
    }
    Replacement replacement(fd, copy, target.value(), identity_of(status));
    replacement.had_other_names_ = exists && old.st_nlink > 1;
    return replacement;
}

Replacement::Replacement(Replacement&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , copy_(std::exchange(other.copy_, std::string()))
    , target_(std::move(other.target_))
    , identity_(other.identity_)
    , had_other_names_(other.had_other_names_) {}

Replacement::~Replacement() {
    if (!copy_.empty())
        ::unlink(copy_.c_str());
    if (fd_ >= 0)
        ::close(fd_);
}

// The copy is the file now: its identity as it stands there (a rename moves the change
// time), and the rename made durable.
void Replacement::placed() {
    struct stat status{};
    if (::fstat(fd_, &status) == 0)
        identity_ = identity_of(status);
    ::close(std::exchange(fd_, -1));
    copy_.clear();
    sync_folder(folder_of(target_));
}

Result<void> Replacement::put_in_place() {
    if (::rename(copy_.c_str(), target_.c_str()) != 0)
        return Failure{"it cannot be written (" + system_reason() + ")"};
    placed();
    return {};
}

Result<Replacement::Exchange> Replacement::exchange_in_place() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::renameat2(AT_FDCWD, copy_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
            // The old file now has the copy's name; the copy is the file.
            struct stat old{};
            const bool looked = ::lstat(copy_.c_str(), &old) == 0;
            Displaced displaced{QFile::decodeName(QByteArray::fromStdString(copy_)),
                                looked ? identity_of(old) : FileIdentity{}};
            placed();
            return Exchange{true, std::move(displaced)};
        }
        if (unsupported(errno))
            return Exchange{};
        if (errno != ENOENT)
            return Failure{"it cannot be written (" + system_reason() + ")"};
        // Nothing there to exchange with: put in place, unless someone has just put a file
        // there, which is then exchanged instead.
        if (::renameat2(AT_FDCWD, copy_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) ==
            0) {
            placed();
            return Exchange{true, std::nullopt};
        }
        if (unsupported(errno))
            return Exchange{};
        if (errno != EEXIST)
            return Failure{"it cannot be written (" + system_reason() + ")"};
    }
    return Failure{"it cannot be written: it keeps appearing and disappearing"};
}

Result<Replacement::KeptOld> Replacement::put_in_place_keeping_old() {
    const std::string old = old_version_name(target_);
    // A second name first: whatever stands at the path keeps it when the copy is renamed over
    // the path, and the path is never without a file. Named again when another file took the
    // path meanwhile, so that only the instant between the last look and the rename is blind.
    bool linked = false;
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
        ::unlink(old.c_str());
        if (::link(target_.c_str(), old.c_str()) != 0)
            break;
        struct stat named{}, there{};
        linked = ::lstat(old.c_str(), &named) == 0 && ::stat(target_.c_str(), &there) == 0 &&
                 named.st_dev == there.st_dev && named.st_ino == there.st_ino;
    }
    if (!linked && errno != ENOENT) {
        // No hard links here: the old version moved away by a rename instead, which leaves the
        // path without a file for a moment.
        if (::rename(target_.c_str(), old.c_str()) != 0 && errno != ENOENT)
            return Failure{"it cannot be written (" + system_reason() + ")"};
    }
    struct stat status{};
    const bool kept = ::lstat(old.c_str(), &status) == 0;
    if (auto placed = put_in_place(); !placed.ok()) {
        if (kept && !linked)
            ::rename(old.c_str(), target_.c_str()); // put back what was moved away
        else if (kept)
            ::unlink(old.c_str());
        return Failure{placed.error()};
    }
    KeptOld result;
    result.by_link = linked || !kept;
    if (kept)
        result.displaced =
            Displaced{QFile::decodeName(QByteArray::fromStdString(old)), identity_of(status)};
    return result;
}

Result<FileIdentity> replace_file(const QString& path, std::string_view bytes) {
    auto replacement = Replacement::write_aside(path, bytes);
    if (!replacement.ok())
        return Failure{replacement.error()};
    if (auto placed = replacement.value().put_in_place(); !placed.ok())
        return Failure{placed.error()};
    return replacement.value().identity();
}

QStringList leftovers_of(const QString& path) {
    QStringList found;
    const auto target = file_behind_links(native(path));
    if (!target.ok())
        return found;
    for (const std::string& name : {copy_name(target.value()), old_version_name(target.value())}) {
        struct stat status{};
        if (::lstat(name.c_str(), &status) == 0)
            found << QFile::decodeName(QByteArray::fromStdString(name));
    }
    return found;
}

SaveNote::SaveNote(const QString& path, const FileIdentity& replacing) {
    const auto target = file_behind_links(native(path));
    if (!target.ok())
        return;
    const std::string note = save_note_name(target.value());
    const int fd =
        ::open(note.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string text =
        std::to_string(replacing.exists) + ' ' + std::to_string(replacing.device) + ' ' +
        std::to_string(replacing.inode) + ' ' + std::to_string(replacing.size) + ' ' +
        std::to_string(replacing.modified_ns) + '\n';
    const bool whole = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    if (whole)
        note_ = note;
    else
        ::unlink(note.c_str());
}

SaveNote::~SaveNote() {
    if (!note_.empty())
        ::unlink(note_.c_str());
}

std::optional<FileIdentity> SaveNote::left_for(const QString& path) {
    const auto target = file_behind_links(native(path));
    if (!target.ok())
        return std::nullopt;
    const auto note = read_file(QFile::decodeName(save_note_name(target.value()).c_str()));
    if (!note.ok() || !note.value().exists)
        return std::nullopt;
    FileIdentity named;
    int exists = 0;
    unsigned long long device = 0, inode = 0, size = 0;
    long long modified = 0;
    if (std::sscanf(note.value().bytes.c_str(), "%d %llu %llu %llu %lld", &exists, &device, &inode,
                    &size, &modified) != 5)
        return std::nullopt;
    named.exists = exists != 0;
    named.device = device;
    named.inode = inode;
    named.size = size;
    named.modified_ns = modified;
    return named;
}

void SaveNote::remove_left_for(const QString& path) {
    if (const auto target = file_behind_links(native(path)); target.ok())
        ::unlink(save_note_name(target.value()).c_str());
}

Result<QString> path_behind_links(const QString& path) {
    auto file = file_behind_links(native(path));
    if (!file.ok())
        return Failure{file.error()};
    return QFile::decodeName(QByteArray::fromStdString(file.value()));
}

Result<void> remove_file(const QString& path) {
    auto file = file_behind_links(native(path));
    if (!file.ok())
        return Failure{"it cannot be removed: " + file.error()};
    if (::unlink(file.value().c_str()) != 0 && errno != ENOENT)
        return Failure{"it cannot be removed (" + system_reason() + ")"};
    sync_folder(folder_of(file.value()));
    return {};
}

namespace {

// rename() that never replaces, on a file system without RENAME_NOREPLACE; errno set when
// it fails.
bool renamed_without_replacing(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return true;
    }
    if (errno == EEXIST || !unsupported(errno))
        return false;
    struct stat status{};
    if (::lstat(to.c_str(), &status) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Renames `from` to "<name>.<label>-<stamp>" beside `name` (or with "-2", "-3", ... when that
// is taken), never over anything.
Result<QString> rename_beside(const std::string& from, const std::string& name,
                              const QString& label, const QString& stamp) {
    const QString base =
        QFile::decodeName(QByteArray::fromStdString(name)) + "." + label + "-" + stamp;
    for (int attempt = 1; attempt < 100; ++attempt) {
        const QString target = attempt == 1 ? base : base + "-" + QString::number(attempt);
        const std::string to = native(target);
        struct stat status{};
        if (::lstat(to.c_str(), &status) == 0)
            continue;
        // Renaming keeps the bytes and everything about the file, and never a copy: a copy
        // made while another program writes may hold none of its version. Where the file
        // system cannot rename without replacing, a second name and then the old one removed
        // does the same; where it has no second names, a plain rename of a name just seen free.
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0 &&
            (errno == EEXIST || !unsupported(errno) || !renamed_without_replacing(from, to))) {
            if (errno == EEXIST)
                continue; // taken since it was looked at
            return Failure{"it could not be renamed (" + system_reason() + ")"};
        }
        sync_folder(folder_of(to));
        if (folder_of(from) != folder_of(to))
            sync_folder(folder_of(from));
        return target;
    }
    return Failure{"too many kept copies stand beside it already"};
}

} // namespace

Result<QString> move_aside(const QString& path, const QString& label, const QString& stamp) {
    auto file = file_behind_links(native(path));
    if (!file.ok())
        return Failure{"it could not be kept aside: " + file.error()};
    return rename_beside(file.value(), file.value(), label, stamp);
}

Result<QString> keep_aside(const Displaced& displaced, const QString& path, const QString& label,
                           const QString& stamp) {
    auto file = file_behind_links(native(path));
    if (!file.ok())
        return Failure{"it could not be kept aside: " + file.error()};
    return rename_beside(native(displaced.path), file.value(), label, stamp);
}

void drop(const Displaced& displaced) { ::unlink(native(displaced.path).c_str()); }

namespace {

const char taken_label[] = ".kelvoth-merging";

// renameat2 without replacing, or the same by other means where the file system cannot: true,
// or false with errno set (EEXIST: something stands at `to`).
bool rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST || !unsupported(errno))
        return false;
    return renamed_without_replacing(from, to);
}

} // namespace

Result<std::optional<QString>> take_aside(const QString& path) {
    const std::string from = native(path);
    const std::string base = folder_of(from) + "/." + name_of(from) + taken_label;
    for (int attempt = 1; attempt < 100; ++attempt) {
        const std::string to = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (rename_no_replace(from, to)) {
            sync_folder(folder_of(to));
            return std::optional<QString>(QFile::decodeName(QByteArray::fromStdString(to)));
        }
        if (errno == ENOENT)
            return std::optional<QString>();
        if (errno != EEXIST)
            return Failure{"it could not be renamed to be merged (" + system_reason() + ")"};
    }
    return Failure{"too many copies by its name are being merged already"};
}

QString taken_from(const QString& taken) {
    // Every name in the home folder is asked at each start: the pattern is compiled only for
    // one that carries the label.
    if (!taken.contains(QLatin1String(taken_label)))
        return {};
    static const QRegularExpression form(
        QStringLiteral(R"(^(.*/)?\.(.+)\.kelvoth-merging(?:-[1-9][0-9]*)?$)"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = form.match(taken);
    return match.hasMatch() ? match.captured(1) + match.captured(2) : QString();
}

Result<bool> remove_if_unchanged(const QString& path, const FileIdentity& as_read) {
    const std::string file = native(path);
    struct stat status{};
    if (::lstat(file.c_str(), &status) != 0)
        return errno == ENOENT
                   ? Result<bool>(false)
                   : Result<bool>(Failure{"it cannot be looked at (" + system_reason() + ")"});
    // A link put in its place is never followed: the same file is a regular one.
    if (!S_ISREG(status.st_mode) || !identity_of(status).same_file(as_read))
        return false;
    if (::unlink(file.c_str()) != 0)
        return errno == ENOENT
                   ? Result<bool>(false)
                   : Result<bool>(Failure{"it cannot be removed (" + system_reason() + ")"});
    sync_folder(folder_of(file));
    return true;
}

Result<bool> rename_if_free(const QString& from, const QString& to) {
    const std::string target = native(to);
    if (rename_no_replace(native(from), target)) {
        sync_folder(folder_of(target));
        return true;
    }
    if (errno == EEXIST)
        return false;
    return Failure{"it could not be renamed (" + system_reason() + ")"};
}

Result<bool> drop_if_holding(const Displaced& displaced, std::string_view bytes) {
    const std::string path = native(displaced.path);
    struct stat status{};
    auto opened = open_for_reading(displaced.path, status);
    if (!opened.ok() || opened.value() < 0)
        return false; // what cannot be read is kept, unseen
    const int fd = opened.value();
    auto before = read_rest(fd, static_cast<std::size_t>(status.st_size));
    if (!before.ok() || before.value() != bytes) {
        ::close(fd);
        return false;
    }
    // Another program may hold the file open and write into it at any instant: what it wrote
    // before the name went is read again through the same open file.
    if (::unlink(path.c_str()) != 0) {
        ::close(fd);
        return true; // it stays under its temporary name, which the next save clears
    }
    auto after = ::lseek(fd, 0, SEEK_SET) == 0 && ::fstat(fd, &status) == 0
                     ? read_rest(fd, static_cast<std::size_t>(status.st_size))
                     : Result<std::string>(Failure{"it cannot be read (" + system_reason() + ")"});
    ::close(fd);
    if (after.ok() && after.value() == bytes)
        return true;
    if (!after.ok())
        return Failure{"it was written into as it was removed and then could not be read: " +
                       after.error()};
    // Written into meanwhile: given back its name, whole, for the caller to keep.
    const int again = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             status.st_mode & 07777);
    if (again < 0)
        return Failure{"it was written into as it was removed and could not be written again (" +
                       system_reason() + ")"};
    auto written = write_all(again, after.value());
    ::close(again);
    if (!written.ok()) {
        ::unlink(path.c_str());
        return Failure{"it was written into as it was removed and could not be written again (" +
                       written.error() + ")"};
    }
    return false;
}
