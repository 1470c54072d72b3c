/*
 * Takes a lock on one file in the home folder and sorts the result into three outcomes. The
 * constructor does the work: it opens the file, checks that the descriptor is a regular file, then
 * tries to lock it. The outcome starts as no_lock, so a path that gives up early need only leave
 * its reason in problem_. The descriptor carries the lock, so it stays open until the destructor.
 */
#include "app/desktop/single_instance.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString kind_of(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

} // namespace

SingleInstance::SingleInstance(const QString& home_directory)
    : home_(home_directory)
    , path_(QDir(home_directory).filePath(QStringLiteral(".kelvoth.lock"))) {
    fd_ = open_lock_file();
    if (fd_ < 0)
        return;
    // Judged on the open descriptor, not the path, so the file checked is the file locked. A named
    // pipe, for one, can open without error and is caught here.
    struct stat status{};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        cannot_lock(kind_of(status.st_mode));
        return;
    }
    // LOCK_NB makes flock return at once: EWOULDBLOCK means the lock is held through another open
    // of the file, and other errors go on to problem_.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        outcome_ = Outcome::first_copy;
        return;
    }
    if (errno == EWOULDBLOCK) {
        outcome_ = Outcome::another_copy_running;
        return;
    }
    problem_ = QStringLiteral("KELVOTH could not lock %1 (%2), which makes sure that only one "
                              "copy runs at a time.\n\nStart KELVOTH again; if this happens "
                              "again, the file system of your home folder may not allow locks.")
                   .arg(path_, QString::fromLocal8Bit(std::strerror(errno)));
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0)
        ::close(fd_); // releases the lock
}

// The lock file, opened without following a link and without waiting on a pipe; -1 when it
// cannot be, with the problem set.
int SingleInstance::open_lock_file() {
    const QByteArray path = QFile::encodeName(path_);
    // O_CLOEXEC matters to the lock: it belongs to the open file, so a child program that
    // inherited the descriptor could keep it held after this copy ended.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | flags, 0600);
    int error = errno;
    // A lock needs no writing: a lock file already there serves in a read-only home too.
    if (fd < 0 && (error == EROFS || error == EACCES)) {
        fd = ::open(path.constData(), O_RDONLY | flags);
        // ENOENT only says there was no file to fall back on. In a read-only home without a lock
        // file the first open gives EROFS and this one ENOENT; keeping EROFS leads to the message
        // about a folder that cannot be written to.
        if (fd < 0 && errno != ENOENT)
            error = errno;
    }
    if (fd >= 0)
        return fd;
    struct stat status{};
    const bool exists = ::lstat(path.constData(), &status) == 0;
    if (error == ELOOP)
        cannot_lock(QStringLiteral("a symbolic link"));
    else if (exists && !S_ISREG(status.st_mode))
        cannot_lock(kind_of(status.st_mode));
    else if (exists)
        problem_ = QStringLiteral("KELVOTH may not open %1 (%2), the file it locks to make sure "
                                  "that only one copy runs at a time.\n\nRemove it, then start "
                                  "KELVOTH again.")
                       .arg(path_, QString::fromLocal8Bit(std::strerror(error)));
    else if (error == EROFS || error == EACCES)
        problem_ = QStringLiteral("Your home folder %1 cannot be written to, so KELVOTH can "
                                  "neither save your tasks nor make sure that only one copy "
                                  "runs.\n\nMake the folder writable, then start KELVOTH again.")
                       .arg(home_);
    else if (error == ENOENT)
        problem_ = QStringLiteral("Your home folder %1 does not exist, so KELVOTH has nowhere to "
                                  "keep your tasks.\n\nCreate it, or set HOME to your home "
                                  "folder, then start KELVOTH again.")
                       .arg(home_);
    else
        problem_ = QStringLiteral("KELVOTH could not open %1 (%2), the file it locks to make sure "
                                  "that only one copy runs at a time.\n\nCheck that you may "
                                  "write to your home folder, then start KELVOTH again.")
                       .arg(path_, QString::fromLocal8Bit(std::strerror(error)));
    return -1;
}

// Both values go into one arg call, so a "%2" within the path is left as it is.
void SingleInstance::cannot_lock(const QString& what_stands_there) {
    problem_ = QStringLiteral("%1 is %2, not the file KELVOTH locks to make sure that only one "
                              "copy runs at a time.\n\nRemove it, then start KELVOTH again.")
                   .arg(path_, what_stands_there);
}
