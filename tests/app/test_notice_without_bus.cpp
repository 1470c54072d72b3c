// With no session bus to reach, the real notifier leaves the program exactly as it is
// when a task runs past its target.
#include "app/desktop/notifier.h"
#include "app/list_box.h"
#include "tests/support/app_fixture.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestNoticeWithoutBus : public QObject {
    Q_OBJECT

private slots:
    void a_task_runs_past_its_target_as_ever() {
        TestHome home;
        AppUnderTest app(home,
                         std::make_shared<DBusNotifier>("KELVOTH", "io.github.kelvoth.kelvoth"));
        app.add("Report", "outline", "1");
        app->start_button->click();
        app.clock->advance(60);
        app->update_timer(); // the notice is due
        QCOMPARE(app->timer_label->text(), QString("01:00"));
        app.clock->advance(30);
        app->update_timer();
        QCOMPARE(app->timer_label->text(), QString("01:30"));
        app->done_button->click();

        QCOMPARE(app->completed_listbox->rows(),
                 QStringList{"Report - outline Target: 1 mins, Actual: 1.5 mins"});
        QCOMPARE(app.messages->boxes.size(), 0u);
        QVERIFY(app->start_button->isEnabled());
        // The setting up is right: the notifier had no bus.
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
    }
};

int main(int argc, char* argv[]) {
    // Before anything in Qt looks for the session bus: an address where none listens.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kelvoth-test/bus");
    QApplication application(argc, argv);
    TestNoticeWithoutBus test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_notice_without_bus.moc"
