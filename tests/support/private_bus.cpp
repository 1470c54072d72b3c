/*
 * Runs a dbus-daemon of the test's own: start() writes its configuration, launches it and returns
 * the address it prints. On failure the result is empty and why_ holds the reason.
 */
#include "tests/support/private_bus.h"

#include <QFile>
#include <QStandardPaths>

namespace {

QString daemon_path() { return QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")); }

} // namespace

PrivateBus::~PrivateBus() {
    if (daemon_.state() == QProcess::NotRunning)
        return;
    daemon_.terminate();
    // Waiting lets the daemon end by itself; a QProcess destroyed while running kills its process.
    daemon_.waitForFinished();
}

bool PrivateBus::available() { return !daemon_path().isEmpty(); }

QString PrivateBus::start(Type type) {
    const QString config = folder_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!folder_.isValid() || !file.open(QIODevice::WriteOnly)) {
        why_ = QStringLiteral("no folder for the bus");
        return {};
    }
    file.write(QStringLiteral("<busconfig><type>%1</type><listen>unix:dir=%2</listen>"
                              "<auth>EXTERNAL</auth><policy context=\"default\">"
                              "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                              "</policy></busconfig>")
                   .arg(type == Type::system ? QStringLiteral("system") : QStringLiteral("session"),
                        folder_.path())
                   .toUtf8());
    // Closing flushes the buffered text, so that the daemon reads a complete configuration.
    file.close();
    // --nofork keeps the daemon as the very process that daemon_ follows, so that terminate()
    // reaches it. The printed address is also the sign that it is up, which the wait below relies
    // on.
    daemon_.start(daemon_path(), {"--config-file=" + config, "--print-address", "--nofork"});
    if (!daemon_.waitForReadyRead(10000)) {
        why_ = QStringLiteral("dbus-daemon did not start: ") +
               QString::fromLocal8Bit(daemon_.readAllStandardError());
        return {};
    }
    const QString address = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address.isEmpty())
        why_ = QStringLiteral("dbus-daemon gave no address");
    return address;
}
