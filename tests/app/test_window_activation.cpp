// A second start brings the running copy's window to the front over the session bus, and
// exits without touching either file; without a bus, or without a copy to answer, it says
// so. Runs on a private session bus of its own.
#include "app/desktop/single_instance.h"
#include "app/desktop/window_activation.h"
#include "app/desktop/x11_activation.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

class TestWindowActivation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        bus_.start(daemon, {"--session", "--nofork", "--print-address=1"});
        QVERIFY(bus_.waitForStarted());
        QVERIFY(bus_.waitForReadyRead(10000));
        address_ = QString::fromUtf8(bus_.readLine()).trimmed();
        QVERIFY(!address_.isEmpty());
        // Before anything asks for the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
        QGuiApplication::setDesktopFileName("io.github.kelvoth.kelvoth");
    }
    void cleanupTestCase() {
        bus_.kill();
        bus_.waitForFinished();
    }

    void the_running_copy_comes_to_the_front_when_asked() {
        QWidget window;
        window.show();
        window.setWindowState(Qt::WindowMinimized);
        auto* activation = new WindowActivation(&window);
        QVERIFY(activation->offer());
        QSignalSpy activated(activation, &WindowActivation::activated);

        // Asked as a second start asks, over a connection of its own.
        QDBusConnection second = QDBusConnection::connectToBus(address_, "second start");
        QVERIFY(second.isConnected());
        QDBusMessage call = QDBusMessage::createMethodCall(
            "io.github.kelvoth.kelvoth", "/io/github/kelvoth/kelvoth",
            "org.freedesktop.Application", "Activate");
        call << QVariantMap();
        const QDBusMessage reply = second.call(call, QDBus::BlockWithGui, 5000);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        QCOMPARE(activated.size(), 1);
        QVERIFY(window.isVisible());
        QVERIFY(!(window.windowState() & Qt::WindowMinimized));
        QDBusConnection::disconnectFromBus("second start");
        // The name goes with the program; here the test goes on.
        QDBusConnection::sessionBus().unregisterService("io.github.kelvoth.kelvoth");
    }

    void a_second_program_hands_over_and_touches_nothing() {
        const QString program = QStringLiteral(KELVOTH_PROGRAM);
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address_);
        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        QTest::qWait(500); // its window is painted and it has offered itself

        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(program, {});
        // A box would wait for a click for good: only the hand-over ends it this soon.
        QVERIFY2(second.waitForFinished(15000), "the second start did not hand over");
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(first.state() == QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(QDir(home.path()).entryList(QDir::Files), QStringList{});
    }

    // The running copy's lock file deleted (a clean-up tool, a user): a second start still
    // finds it, by its name on the session bus, and hands over instead of running beside it.
    void a_deleted_lock_file_does_not_let_a_second_copy_run() {
        const QString program = QStringLiteral(KELVOTH_PROGRAM);
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address_);
        QProcess first;
        first.setProcessEnvironment(environment);
        first.start(program, {});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus()
                                     .interface()
                                     ->isServiceRegistered("io.github.kelvoth.kelvoth")
                                     .value(),
                                 15000);
        QVERIFY(QFile::remove(home.filePath(".kelvoth.lock")));

        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(program, {});
        QVERIFY2(second.waitForFinished(15000), "the second start ran beside the first");
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(first.state() == QProcess::Running);
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }

    void without_a_copy_to_answer_nothing_comes_to_the_front() {
        QGuiApplication::setDesktopFileName("io.github.kelvoth.Nobody");
        QVERIFY(!bring_running_copy_to_front({}));
        QGuiApplication::setDesktopFileName("io.github.kelvoth.kelvoth");
    }

    // A launcher's permission to take the focus reaches the running copy: the second start
    // finds the first by its lock (held here), and hands on what its environment holds.
    void the_second_start_hands_on_the_launchers_permission_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("key");
        QTest::newRow("Wayland") << "XDG_ACTIVATION_TOKEN" << "activation-token";
        QTest::newRow("X") << "DESKTOP_STARTUP_ID" << "desktop-startup-id";
    }
    void the_second_start_hands_on_the_launchers_permission() {
        QFETCH(QString, variable);
        QFETCH(QString, key);
        QTemporaryDir home;
        const SingleInstance first(home.path());
        QCOMPARE(first.outcome(), SingleInstance::Outcome::first_copy);
        QWidget window;
        auto* activation = new WindowActivation(&window);
        QVERIFY(activation->offer());
        QVariantMap received;
        connect(activation, &WindowActivation::activated,
                [&received](const QVariantMap& data) { received = data; });

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("DBUS_SESSION_BUS_ADDRESS", address_);
        environment.insert(variable, "launch-17_TIME4242");
        QProcess second;
        second.setProcessEnvironment(environment);
        second.start(QStringLiteral(KELVOTH_PROGRAM), {});
        // The call is answered by this thread's event loop, so wait in it.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 15000);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(received.value(key).toString(), QString("launch-17_TIME4242"));
        QDBusConnection::sessionBus().unregisterService("io.github.kelvoth.kelvoth");
    }

    void startup_time_stamp_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<uint>("stamp");
        QTest::newRow("a launcher's")
            << "xfce4-panel/|usr|bin|kelvoth/1234-0-host_TIME887766" << 887766u;
        QTest::newRow("the last _TIME counts") << "a_TIME1_TIME2" << 2u;
        QTest::newRow("none") << "kelvoth-1234" << 0u;
        QTest::newRow("not a number") << "a_TIMEsoon" << 0u;
        QTest::newRow("empty") << "" << 0u;
    }
    void startup_time_stamp() {
        QFETCH(QString, id);
        QFETCH(uint, stamp);
        QCOMPARE(::startup_time_stamp(id), stamp);
    }

private:
    QProcess bus_;
    QString address_;
};

QTEST_MAIN(TestWindowActivation)
#include "test_window_activation.moc"
