#pragma once

#include <QString>

// Counts events on a folder and everything in it: opening, reading, writing, creating.
class FolderWatch {
public:
    explicit FolderWatch(const QString& folder);
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    bool ok() const { return fd_ >= 0; }
    // The events since the last call.
    long take_events();

private:
    int fd_ = -1;
};
