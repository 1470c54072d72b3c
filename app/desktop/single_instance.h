#pragma once

#include <QString>

// Two copies running at once would each save their own queue over the other's, so the last
// to save would silently drop the other's tasks. A copy holds an advisory lock on a file
// beside the data files for as long as it runs; the kernel releases it when the process ends,
// however it ends, so no crash can leave a copy locked out.
class SingleInstance {
public:
    enum class Outcome {
        first_copy,           // this copy holds the lock
        another_copy_running, // a running copy holds it
        no_lock,              // no lock can be taken: see problem()
    };

    explicit SingleInstance(const QString& home_directory);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    Outcome outcome() const { return outcome_; }
    // Why no lock could be taken, in words a user can act on.
    const QString& problem() const { return problem_; }
    const QString& lock_path() const { return path_; }

private:
    int open_lock_file();
    void cannot_lock(const QString& what_stands_there);

    QString home_;
    QString path_;
    int fd_ = -1;
    Outcome outcome_ = Outcome::no_lock;
    QString problem_;
};
