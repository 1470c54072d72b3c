/*
 * Counts the inotify events on one folder: the constructor opens a non-blocking queue and adds the
 * watch, and each take_events call drains the queue and returns how many events it held.
 */
#include "bench/folder_watch.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

FolderWatch::FolderWatch(const QString& folder) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0)
        inotify_add_watch(fd_, QFile::encodeName(folder).constData(),
                          IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_OPEN | IN_CLOSE | IN_CREATE |
                              IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO);
}

FolderWatch::~FolderWatch() {
    if (fd_ >= 0)
        ::close(fd_);
}

long FolderWatch::take_events() {
    long count = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length <= 0)
            return count;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            ++count;
            // Records vary in length: the name after the fixed header takes event->len bytes, so
            // the step must include it.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}
