#include "app/single_instance.h"

#include <QDir>
#include <QLockFile>

SingleInstance::SingleInstance(const QString& home_directory)
    : path_(QDir(home_directory).filePath(QStringLiteral(".kelvoth.lock")))
    , lock_(std::make_unique<QLockFile>(path_)) {
    // No stale time: a live holder keeps the lock however long it runs; a dead one is
    // recognised by its process id and its lock removed.
    lock_->setStaleLockTime(0);
    another_copy_running_ = !lock_->tryLock(0) && lock_->error() == QLockFile::LockFailedError;
}

SingleInstance::~SingleInstance() = default;
