// The real notifier against a stand-in notification service on a private session bus:
// a dbus-daemon of the test's own, which no desktop service can reach or be started on.
#include "app/desktop/notifier.h"
#include "tests/support/private_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QTest>

#include <vector>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString app_id = QStringLiteral("io.github.kelvoth.kelvoth");

// The notifier has heard the service's answers to its calls: each call's watcher goes once its
// answer is handled. Waited for as such, since a loaded machine can take longer than any fixed
// time.
bool answered(const DBusNotifier& notifier) {
    return notifier.findChildren<QDBusPendingCallWatcher*>().isEmpty();
}

// Answers Notify as a notification service does, and keeps each call it got.
class StandInNotifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    std::vector<QDBusMessage> calls;
    std::vector<uint> closed;

public slots:
    uint Notify(const QString&, uint, const QString&, const QString&, const QString&,
                const QStringList&, const QVariantMap&, int) {
        calls.push_back(message());
        return static_cast<uint>(calls.size());
    }
    void CloseNotification(uint id) { closed.push_back(id); }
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
    void withdraw_closes_the_notice_data();
    void withdraw_closes_the_notice();
    void a_click_hands_on_the_permission_to_take_the_focus();

private:
    // The stand-in takes the service's name on a connection of its own.
    void start_service();
    // A signal of the service's, as the stand-in sends it to every listener.
    void service_signal(const QString& name, const QList<QVariant>& arguments);

    PrivateBus bus_;
    QDBusConnection stand_in_bus_{QString()};
    StandInNotifications stand_in_;
};

void TestDBusNotifier::initTestCase() {
    if (!PrivateBus::available())
        QSKIP("dbus-daemon is not installed");
    const QString address = bus_.start(PrivateBus::Type::session);
    QVERIFY2(!address.isEmpty(), qPrintable(bus_.why()));

    // Read by Qt when the notifier first asks for the session bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
    stand_in_bus_ = QDBusConnection::connectToBus(address, QStringLiteral("stand-in"));
    QVERIFY(stand_in_bus_.isConnected());
    QVERIFY(stand_in_bus_.registerObject(path, &stand_in_, QDBusConnection::ExportAllSlots));
}

void TestDBusNotifier::start_service() { QVERIFY(stand_in_bus_.registerService(service)); }

void TestDBusNotifier::service_signal(const QString& name, const QList<QVariant>& arguments) {
    QDBusMessage signal = QDBusMessage::createSignal(path, service, name);
    signal.setArguments(arguments);
    QVERIFY(stand_in_bus_.send(signal));
}

void TestDBusNotifier::cleanup() {
    stand_in_bus_.unregisterService(service);
    stand_in_.calls.clear();
    stand_in_.closed.clear();
}

void TestDBusNotifier::cleanupTestCase() {
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
}

void TestDBusNotifier::notify_calls_the_service_data() {
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    QTest::newRow("plain") << "Time is up: Report - outline"
                           << "The target of 30 minutes is reached.";
    QTest::newRow("markup characters and accents")
        << QString::fromUtf8("Time is up: Caf\u00e9 <b>order</b> - beans & milk")
        << "The target of 2 minutes is reached.";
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
    // The default action, which a click on the notice invokes.
    QCOMPARE(arguments[5].toStringList(), (QStringList{"default", "Show KELVOTH"}));
    const auto hints = qdbus_cast<QVariantMap>(arguments[6]);
    QCOMPARE(hints.keys(), (QStringList{"desktop-entry", "sound-name"}));
    QCOMPARE(hints["desktop-entry"].toString(), app_id);
    QCOMPARE(hints["sound-name"].toString(), QString("alarm-clock-elapsed"));
    QCOMPARE(arguments[7].toInt(), 0); // expire_timeout: never, until dismissed or withdrawn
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

// The task's end takes the notice back, also when the service answers only after it.
void TestDBusNotifier::withdraw_closes_the_notice_data() {
    QTest::addColumn<bool>("answered_first");
    QTest::newRow("after the service answered") << true;
    QTest::newRow("before the service answered") << false;
}

void TestDBusNotifier::withdraw_closes_the_notice() {
    QFETCH(bool, answered_first);
    start_service();
    DBusNotifier notifier("KELVOTH", app_id);
    notifier.notify("first", "body");
    uint shown = 1;
    if (answered_first) {
        QTRY_COMPARE(stand_in_.calls.size(), 1u);
        QTRY_VERIFY(answered(notifier)); // through this thread's event loop
        // A new notice takes the place of the one shown.
        notifier.notify("second", "body");
        QTRY_COMPARE(stand_in_.calls.size(), 2u);
        QCOMPARE(stand_in_.calls[1].arguments()[1].toUInt(), 1u); // replaces_id
        QTRY_VERIFY(answered(notifier));
        shown = 2;
    }
    notifier.withdraw(); // else before the service has even seen the call
    QTRY_COMPARE(stand_in_.closed, std::vector<uint>{shown});
    QTest::qWait(100);
    QCOMPARE(stand_in_.closed, std::vector<uint>{shown}); // and nothing else

    notifier.withdraw(); // nothing shown: nothing to close
    QTest::qWait(100);
    QCOMPARE(stand_in_.closed.size(), 1u);
}

// The service sends the click's activation token, then the action; the notifier hands the
// token on as the platform data a window needs to take the focus. Clicks on other programs'
// notices, and actions other than the default, do nothing.
void TestDBusNotifier::a_click_hands_on_the_permission_to_take_the_focus() {
    start_service();
    DBusNotifier notifier("KELVOTH", app_id);
    std::vector<QVariantMap> clicks;
    notifier.on_clicked([&clicks](const QVariantMap& data) { clicks.push_back(data); });
    notifier.notify("Time is up: Report - outline", "body");
    QTRY_COMPARE(stand_in_.calls.size(), 1u);
    QTRY_VERIFY(answered(notifier));

    service_signal("ActionInvoked", {7u, "default"}); // someone else's notice
    service_signal("ActionInvoked", {1u, "other"});
    service_signal("ActivationToken", {1u, "token-42"});
    service_signal("ActionInvoked", {1u, "default"});
    QTRY_COMPARE(clicks.size(), 1u);
    QCOMPARE(clicks[0]["activation-token"].toString(), QString("token-42"));
    QCOMPARE(clicks[0]["desktop-startup-id"].toString(), QString("token-42"));

    // Closed by the user: a click on it cannot come any more, nor a withdrawal close it.
    service_signal("NotificationClosed", {1u, 2u});
    service_signal("ActionInvoked", {1u, "default"});
    QTest::qWait(100);
    notifier.withdraw();
    QTest::qWait(100);
    QCOMPARE(clicks.size(), 1u);
    QVERIFY(stand_in_.closed.empty());
}

QTEST_GUILESS_MAIN(TestDBusNotifier)
#include "test_dbus_notifier.moc"
