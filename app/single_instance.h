#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Two copies running at once would each save their own queue over the other's, so the
// last to save would silently drop the other's tasks. The lock sits beside the data files
// and is held for the life of the process; a lock left by a process that died is taken
// over, however old or new it is.
class SingleInstance {
public:
    explicit SingleInstance(const QString& home_directory);
    ~SingleInstance();

    // True only when a running copy holds the lock. A lock that cannot be made at all (no
    // home folder) does not stop the program: its saves will report that folder's fault.
    bool another_copy_running() const { return another_copy_running_; }
    QString lock_path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool another_copy_running_ = false;
};
