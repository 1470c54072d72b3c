#include "storage/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string reason(const QFileDevice& file) { return file.errorString().toStdString(); }

// A rename is only durable once its folder's entry is on disk. Failing here does not
// fail the save: the new content is complete either way.
void sync_folder_of(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

Result<std::optional<std::string>> read_file(const QString& path) {
    using Outcome = Result<std::optional<std::string>>;
    const QFileInfo info(path);
    if (!info.exists())
        return Outcome::success(std::nullopt);
    if (info.isDir())
        return Outcome::failure("it is a folder, not a file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Outcome::failure("it cannot be opened (" + reason(file) + ")");
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Outcome::failure("it cannot be read (" + reason(file) + ")");
    return Outcome::success(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

std::optional<std::string> replace_file(const QString& path, std::string_view bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return "it cannot be written (" + reason(file) + ")";
    // Written and synced through the temporary file's own descriptor: QSaveFile's buffered
    // write reports a write cut short by a full disk or a size limit as "Unknown error",
    // its commit() renames a cut-short file into place when its final flush fails, and it
    // ignores a failed sync. fdatasync suffices: the rename and the folder sync carry the rest.
    const int fd = file.handle();
    std::string problem;
    for (std::size_t done = 0; done < bytes.size() && problem.empty();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (written == 0)
            problem = "no more could be written";
        else if (errno != EINTR)
            problem = std::strerror(errno);
    }
    if (problem.empty() && ::fdatasync(fd) != 0 && errno != EINVAL && errno != ENOSYS)
        problem = std::strerror(errno);
    if (!problem.empty()) {
        file.cancelWriting();
        return "it cannot be written (" + problem + ")";
    }
    if (!file.commit())
        return "it cannot be written (" + reason(file) + ")";
    sync_folder_of(path);
    return std::nullopt;
}

std::optional<std::string> remove_file(const QString& path) {
    QFile file(path);
    if (!file.remove())
        return "it cannot be removed (" + reason(file) + ")";
    sync_folder_of(path);
    return std::nullopt;
}

QString move_aside(const QString& path, const QString& label, const QString& stamp) {
    const QString base = path + "." + label + "-" + stamp;
    for (int attempt = 1; attempt < 100; ++attempt) {
        const QString target = attempt == 1 ? base : base + "-" + QString::number(attempt);
        if (QFileInfo::exists(target))
            continue;
        // Renaming keeps the bytes and everything about the file; a copy is the fallback
        // when the folder allows no rename (the original then stays too).
        if (QFile::rename(path, target) || QFile::copy(path, target)) {
            sync_folder_of(target);
            return target;
        }
        return {};
    }
    return {};
}
