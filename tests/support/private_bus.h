#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A dbus-daemon of the test's own: the standard policy, listening in a folder of its own, with
// no service folders, so that no desktop service can reach it or be started on it. Stopped
// when destroyed.
class PrivateBus {
public:
    enum class Type { session, system };

    PrivateBus() = default;
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    ~PrivateBus();

    // Whether dbus-daemon is installed at all: a test skips without it.
    static bool available();

    // Starts the daemon and gives its address; empty when it did not start, why() says why.
    QString start(Type type);
    QString why() const { return why_; }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString why_;
};
