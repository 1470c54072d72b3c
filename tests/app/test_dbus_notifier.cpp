// The real notifier against a stand-in notification service on a private session bus:
// a dbus-daemon of the test's own, which no desktop service can reach or be started on.
#include "app/notifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString app_id = QStringLiteral("io.github.kelvoth.kelvoth");

// Answers Notify as a notification service does, and keeps each call it got.
class StandInNotifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    std::vector<QDBusMessage> calls;

public slots:
    uint Notify(const QString&, uint, const QString&, const QString&, const QString&,
                const QStringList&, const QVariantMap&, int) {
        calls.push_back(message());
        return static_cast<uint>(calls.size());
    }
};

} // namespace

class TestDBusNotifier : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void notify_calls_the_service_data();
    void notify_calls_the_service();
    void without_a_service_the_notice_is_dropped();

private:
    // The stand-in takes the service's name on a connection of its own.
    void start_service();

    QTemporaryDir folder_;
    QProcess bus_;
    QDBusConnection stand_in_bus_{QString()};
    StandInNotifications stand_in_;
};

void TestDBusNotifier::initTestCase() {
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed");

    // The standard session bus policy, listening in the test's folder, with no service
    // folders: nothing can be started on it.
    const QString config = folder_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                              "<auth>EXTERNAL</auth><policy context=\"default\">"
                              "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                              "</policy></busconfig>")
                   .arg(folder_.path())
                   .toUtf8());
    file.close();
    bus_.start(daemon, {"--config-file=" + config, "--print-address", "--nofork"});
    QVERIFY2(bus_.waitForReadyRead(10000), qPrintable(bus_.readAllStandardError()));
    const QString address = QString::fromUtf8(bus_.readLine()).trimmed();
    QVERIFY(!address.isEmpty());

    // Read by Qt when the notifier first asks for the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    stand_in_bus_ = QDBusConnection::connectToBus(address, QStringLiteral("stand-in"));
    QVERIFY(stand_in_bus_.isConnected());
    QVERIFY(stand_in_bus_.registerObject(path, &stand_in_, QDBusConnection::ExportAllSlots));
}

void TestDBusNotifier::start_service() { QVERIFY(stand_in_bus_.registerService(service)); }

void TestDBusNotifier::cleanup() {
    stand_in_bus_.unregisterService(service);
    stand_in_.calls.clear();
}

void TestDBusNotifier::cleanupTestCase() {
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
    bus_.terminate();
    bus_.waitForFinished();
}

void TestDBusNotifier::notify_calls_the_service_data() {
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    QTest::newRow("plain") << "Time is up: Report - outline"
                           << "The target of 30 mins is reached.";
    QTest::newRow("markup characters and accents")
        << QString::fromUtf8("Time is up: Caf\u00e9 <b>order</b> - beans & milk")
        << "The target of 2 mins is reached.";
}

void TestDBusNotifier::notify_calls_the_service() {
    QFETCH(QString, summary);
    QFETCH(QString, body);
    start_service();

    DBusNotifier("KELVOTH", app_id).notify(summary, body);
    // The stand-in runs on this thread: had notify waited for the reply, the call would
    // have been answered by now.
    QCOMPARE(stand_in_.calls.size(), 0u);
    QTRY_COMPARE(stand_in_.calls.size(), 1u);

    const QDBusMessage& call = stand_in_.calls[0];
    QCOMPARE(call.path(), path);
    QCOMPARE(call.interface(), service);
    QCOMPARE(call.member(), QString("Notify"));
    QCOMPARE(call.signature(), QString("susssasa{sv}i"));
    const QList<QVariant> arguments = call.arguments();
    QCOMPARE(arguments[0].toString(), QString("KELVOTH")); // app_name
    QCOMPARE(arguments[1].toUInt(), 0u);                   // replaces_id: a new notice
    QCOMPARE(arguments[2].toString(), app_id);             // app_icon
    QCOMPARE(arguments[3].toString(), summary);
    QCOMPARE(arguments[4].toString(), body);
    QCOMPARE(arguments[5].toStringList(), QStringList()); // actions
    const auto hints = qdbus_cast<QVariantMap>(arguments[6]);
    QCOMPARE(hints.keys(), QStringList{"desktop-entry"});
    QCOMPARE(hints["desktop-entry"].toString(), app_id);
    QCOMPARE(arguments[7].toInt(), -1); // expire_timeout: the service's own
}

// The bus answers a call to a service nobody provides with an error, which the notifier
// never waits for; it goes on sending, and a service that comes later gets what follows.
void TestDBusNotifier::without_a_service_the_notice_is_dropped() {
    DBusNotifier notifier("KELVOTH", app_id);
    notifier.notify("lost", "no service yet");
    // A call on the same connection, answered after the bus has handled the lost notice.
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(service).value());

    start_service();
    notifier.notify("found", "the service is back");
    QTRY_COMPARE(stand_in_.calls.size(), 1u);
    QCOMPARE(stand_in_.calls[0].arguments()[3].toString(), QString("found"));
}

QTEST_GUILESS_MAIN(TestDBusNotifier)
#include "test_dbus_notifier.moc"
