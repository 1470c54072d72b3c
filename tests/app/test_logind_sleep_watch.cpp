// The real sleep watch against a stand-in logind (python3-dbusmock's logind template) on a
// private system bus: the delay lock held while a task runs, let go for the sleep and taken
// again on waking; the question after a sleep, on the fake clock; and the clocks' word where
// no logind answers. Skipped where dbus-daemon or python3-dbusmock is missing.
#include "app/desktop/sleep_watch.h"
#include "app/list_box.h"
#include "tests/support/app_fixture.h"
#include "tests/support/private_bus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString login1_path = QStringLiteral("/org/freedesktop/login1");
const QString manager = QStringLiteral("org.freedesktop.login1.Manager");

// A Python that has dbusmock: Debian's, which a Python of the user's own may stand before.
QString python_with_dbusmock() {
    for (const QString& python : {QStandardPaths::findExecutable(QStringLiteral("python3")),
                                  QStringLiteral("/usr/bin/python3")}) {
        if (python.isEmpty())
            continue;
        QProcess probe;
        probe.start(python, {"-c", "import dbusmock"});
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
            probe.exitCode() == 0)
            return python;
    }
    return {};
}

// A watch on the app's own clock, kept for the test to look at.
struct Watched {
    std::shared_ptr<LogindSleepWatch> watch;
    AppUnderTest::SleepWatchMaker maker() {
        return [this](std::shared_ptr<Clock> clock) {
            watch = std::make_shared<LogindSleepWatch>(std::move(clock));
            return watch;
        };
    }
};

} // namespace

class TestLogindSleepWatch : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void lock_and_question_over_a_sleep_data();
    void lock_and_question_over_a_sleep();
    void a_lock_granted_after_the_task_ended_is_let_go();
    void without_logind_the_clocks_tell_of_the_sleep();

private:
    void start_logind();
    // The inhibitors logind holds, as "what who mode".
    QStringList inhibitors();
    void prepare_for_sleep(bool starting);

    PrivateBus bus_;
    QProcess logind_;
    QString python_;
    QString address_;
};

void TestLogindSleepWatch::initTestCase() {
    if (!PrivateBus::available())
        QSKIP("dbus-daemon is not installed");
    python_ = python_with_dbusmock();
    if (python_.isEmpty())
        QSKIP("python3-dbusmock is not installed");
    address_ = bus_.start(PrivateBus::Type::system);
    QVERIFY2(!address_.isEmpty(), qPrintable(bus_.why()));
    // Read by Qt when the watch first asks for the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
    QVERIFY(QDBusConnection::systemBus().isConnected());
}

void TestLogindSleepWatch::start_logind() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address_);
    logind_.setProcessEnvironment(environment);
    logind_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    logind_.start(python_, {"-m", "dbusmock", "--system", "--template", "logind"});
    QVERIFY(logind_.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(
        QDBusConnection::systemBus().interface()->isServiceRegistered(login1).value(), 30000);
}

void TestLogindSleepWatch::cleanup() {
    if (logind_.state() != QProcess::NotRunning) {
        logind_.terminate();
        logind_.waitForFinished();
    }
}

QStringList TestLogindSleepWatch::inhibitors() {
    const QDBusMessage reply = QDBusConnection::systemBus().call(QDBusMessage::createMethodCall(
        login1, login1_path, manager, QStringLiteral("ListInhibitors")));
    if (reply.type() != QDBusMessage::ReplyMessage) {
        qWarning() << reply.errorMessage();
        return {QStringLiteral("ListInhibitors failed")};
    }
    QStringList held;
    const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString what, who, why, mode;
        uint uid = 0, pid = 0;
        list.beginStructure();
        list >> what >> who >> why >> mode >> uid >> pid;
        list.endStructure();
        held << QStringList{what, who, mode}.join(' ');
    }
    list.endArray();
    return held;
}

void TestLogindSleepWatch::prepare_for_sleep(bool starting) {
    QDBusMessage emit_signal = QDBusMessage::createMethodCall(
        login1, login1_path, QStringLiteral("org.freedesktop.DBus.Mock"),
        QStringLiteral("EmitSignal"));
    emit_signal << manager << QStringLiteral("PrepareForSleep") << QStringLiteral("b")
                << QVariant::fromValue(QVariantList{QVariant::fromValue(QDBusVariant(starting))});
    const QDBusMessage reply = QDBusConnection::systemBus().call(emit_signal);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
}

void TestLogindSleepWatch::lock_and_question_over_a_sleep_data() {
    QTest::addColumn<double>("asleep");
    QTest::addColumn<QString>("question"); // empty: none asked
    QTest::addColumn<QString>("timer");    // once answered "Leave It Out"
    QTest::addColumn<bool>("done");        // the task ends by "DONE!!!", else "Cancel Task"
    QTest::newRow("three hours, then DONE!!!")
        << 3 * 3600.0
        << "The computer slept for 3 hours while \"Report\" was running. Count that time as "
           "work on it?"
        << "10:00" << true;
    QTest::newRow("59 s, then Cancel Task") << 59.0 << "" << "10:59" << false;
}

void TestLogindSleepWatch::lock_and_question_over_a_sleep() {
    QFETCH(double, asleep);
    QFETCH(QString, question);
    QFETCH(QString, timer);
    QFETCH(bool, done);
    start_logind();
    const QStringList lock{"sleep KELVOTH delay"};
    TestHome home;
    Watched watched;
    AppUnderTest app(home, nullptr, watched.maker());
    app.add("Report", "outline", "60");
    QTest::qWait(100);
    QCOMPARE(inhibitors(), QStringList()); // nothing asked before a task runs

    app->start_button->click();
    QTRY_COMPARE(inhibitors(), lock);
    QTRY_VERIFY(watched.watch->holds_lock());
    QCOMPARE(watched.watch->source(), LogindSleepWatch::Source::logind);
    app.clock->advance(600);

    prepare_for_sleep(true);
    QTRY_COMPARE(inhibitors(), QStringList()); // let go: the machine may sleep
    app.clock->sleep(asleep);
    app.messages->queue_answer(true);
    prepare_for_sleep(false);
    QTRY_COMPARE(inhibitors(), lock); // the task is still active
    if (question.isEmpty()) {
        QCOMPARE(app.messages->questions.size(), 0u);
        app->update_timer();
    } else {
        QCOMPARE(app.messages->questions.size(), 1u);
        QCOMPARE(app.messages->questions[0].title, QString("Time Away"));
        QCOMPARE(app.messages->questions[0].text, question);
    }
    QCOMPARE(app->timer_label->text(), timer);

    (done ? app->done_button : app->cancel_button)->click();
    QTRY_COMPARE(inhibitors(), QStringList());
}

// Logind's answer comes after the task was cancelled: the lock it grants is let go at once.
void TestLogindSleepWatch::a_lock_granted_after_the_task_ended_is_let_go() {
    start_logind();
    TestHome home;
    Watched watched;
    AppUnderTest app(home, nullptr, watched.maker());
    app.add("Report", "outline", "60");
    app->start_button->click();
    app->cancel_button->click();
    QTRY_COMPARE(watched.watch->source(), LogindSleepWatch::Source::logind);
    QVERIFY(!watched.watch->holds_lock());
    QTRY_COMPARE(inhibitors(), QStringList());
}

// No logind on the bus: the elapsed-time clock's gain on the awake clock between two ticks is
// the sleep, and the question is the same.
void TestLogindSleepWatch::without_logind_the_clocks_tell_of_the_sleep() {
    TestHome home;
    Watched watched;
    AppUnderTest app(home, nullptr, watched.maker());
    app.add("Report", "outline", "60");
    app->start_button->click();
    QTRY_COMPARE(watched.watch->source(), LogindSleepWatch::Source::clocks);
    app.clock->advance(600);
    app->update_timer();
    QCOMPARE(app.messages->questions.size(), 0u);

    app.clock->sleep(2 * 3600 + 5 * 60);
    app.messages->queue_answer(true);
    app->update_timer();
    QCOMPARE(app.messages->questions.size(), 1u);
    QCOMPARE(app.messages->questions[0].text,
             QString("The computer slept for 2 hours 5 minutes while \"Report\" was running. "
                     "Count that time as work on it?"));
    QCOMPARE(app->timer_label->text(), QString("10:00"));
    app->update_timer(); // the same sleep is not told twice
    QCOMPARE(app.messages->questions.size(), 1u);
}

QTEST_MAIN(TestLogindSleepWatch)
#include "test_logind_sleep_watch.moc"
