// The desktop notice when the active task's elapsed time reaches its target: sent by the
// one-second tick, once per start, and never for a task that is no longer active.
#include "app/list_box.h"
#include "tests/support/app_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// A fresh app with one queued task, started.
struct StartedApp {
    TestHome home;
    AppUnderTest app{home};

    explicit StartedApp(const QString& minutes, const QString& to_do = "Report",
                        const QString& description = "outline") {
        app.add(to_do, description, minutes);
        app->start_button->click();
    }

    std::size_t notices() const { return app.notifier->notices.size(); }
    // Moves the clock on and lets the elapsed-time tick run.
    void tick_after(double seconds) {
        app.clock->advance(seconds);
        app->update_timer();
    }
};

} // namespace

class TestTimeUpNotice : public QObject {
    Q_OBJECT

private slots:
    void notice_at_the_first_tick_that_reaches_the_target_data() {
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<double>("just_before");
        QTest::addColumn<QString>("label_at_target");
        QTest::addColumn<QString>("body");
        QTest::newRow("1 min") << "1" << 59.0 << "01:00" << "The target of 1 minute is reached.";
        QTest::newRow("1 min, half a second short")
            << "1" << 59.5 << "01:00" << "The target of 1 minute is reached.";
        QTest::newRow("30 mins") << "30" << 1799.0 << "30:00"
                                 << "The target of 30 minutes is reached.";
        QTest::newRow("125 mins") << "125" << 7499.0 << "125:00"
                                  << "The target of 125 minutes is reached.";
    }
    void notice_at_the_first_tick_that_reaches_the_target() {
        QFETCH(QString, minutes);
        QFETCH(double, just_before);
        QFETCH(QString, label_at_target);
        QFETCH(QString, body);
        StartedApp f(minutes);
        f.tick_after(0);
        f.tick_after(just_before);
        QCOMPARE(f.notices(), 0u);

        f.tick_after(minutes.toDouble() * 60 - just_before);
        QCOMPARE(f.notices(), 1u);
        QCOMPARE(f.app.notifier->notices[0].summary, QString("Time is up: Report - outline"));
        QCOMPARE(f.app.notifier->notices[0].body, body);
        // The main window goes on as without a notice.
        QCOMPARE(f.app->timer_label->text(), label_at_target);
        QCOMPARE(f.app.messages->boxes.size(), 0u);
        QVERIFY(f.app->done_button->isEnabled());
        QCOMPARE(f.app->active_task_display->rows(), QStringList{"Report - outline"});

        // Later ticks, a late one far past the target included, send no second notice.
        f.tick_after(1);
        f.tick_after(10 * 3600);
        QCOMPARE(f.notices(), 1u);
    }

    // The task's own texts reach the notice unchanged, markup characters included: the
    // summary is plain text to the notification service.
    void notice_carries_the_task_line_as_typed() {
        StartedApp f("2", QString::fromUtf8("Caf\u00e9 <b>order</b>"), "beans & milk");
        f.tick_after(120);
        QCOMPARE(f.notices(), 1u);
        QCOMPARE(f.app.notifier->notices[0].summary,
                 QString::fromUtf8("Time is up: Caf\u00e9 <b>order</b> - beans & milk"));
        QCOMPARE(f.app.notifier->notices[0].body, QString("The target of 2 minutes is reached."));
    }

    void no_notice_for_a_target_never_reached_data() {
        QTest::addColumn<QString>("minutes");
        QTest::newRow("0") << "0";
        QTest::newRow("negative") << "-5";
        QTest::newRow("most negative") << "-9223372036854775808";
        // Its seconds overflow a 64-bit integer: the test must not wrap around.
        QTest::newRow("largest") << "9223372036854775807";
        QTest::newRow("largest / 60 + 1") << "153722867280912931";
    }
    void no_notice_for_a_target_never_reached() {
        QFETCH(QString, minutes);
        StartedApp f(minutes);
        QVERIFY(f.app->active_task);
        f.tick_after(0);
        f.tick_after(1);
        f.tick_after(100.0 * 365 * 24 * 3600); // a century
        QCOMPARE(f.notices(), 0u);
        QCOMPARE(f.app->timer_label->text(), QString("52560000:01"));
    }

    void no_notice_once_the_task_is_no_longer_active_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("done") << "done_button";
        QTest::newRow("cancelled") << "cancel_button";
    }
    void no_notice_once_the_task_is_no_longer_active() {
        QFETCH(QString, button);
        StartedApp f("1");
        f.tick_after(59);
        press(f, button);
        QVERIFY(!f.app->active_task);
        f.tick_after(1);
        f.tick_after(3600);
        QCOMPARE(f.notices(), 0u);
    }

    // The notice is about the active task: its end takes it back, whichever way it ends, and
    // a task that ended before its target has no notice to take back.
    void the_end_of_the_task_withdraws_its_notice_data() {
        no_notice_once_the_task_is_no_longer_active_data();
    }
    void the_end_of_the_task_withdraws_its_notice() {
        QFETCH(QString, button);
        StartedApp f("1");
        f.tick_after(60);
        QCOMPARE(f.notices(), 1u);
        QCOMPARE(f.app.notifier->withdrawals, 0);
        press(f, button);
        QCOMPARE(f.app.notifier->withdrawals, 1);

        StartedApp early("1");
        early.tick_after(59);
        press(early, button);
        QCOMPARE(early.app.notifier->withdrawals, 0);
    }

    // Clicking the notice brings the main window back, even from the taskbar.
    void a_click_on_the_notice_shows_the_window() {
        StartedApp f("1");
        f.app->root->show();
        f.app->root->setWindowState(Qt::WindowMinimized);
        f.tick_after(60);
        f.app.notifier->click({});
        QVERIFY(f.app->root->isVisible());
        QVERIFY(!(f.app->root->windowState() & Qt::WindowMinimized));
    }

    // Each start is timed afresh: the same task started again notifies again.
    void every_start_notifies_again_data() { no_notice_once_the_task_is_no_longer_active_data(); }
    void every_start_notifies_again() {
        QFETCH(QString, button);
        StartedApp f("1");
        f.tick_after(60);
        QCOMPARE(f.notices(), 1u);
        press(f, button);
        if (f.app->to_do_list.empty())
            f.app.add("Report", "outline", "1"); // a done task has left the queue

        f.app->start_button->click();
        f.tick_after(59);
        QCOMPARE(f.notices(), 1u);
        f.tick_after(1);
        QCOMPARE(f.notices(), 2u);
        QCOMPARE(f.app.notifier->notices[1].summary, QString("Time is up: Report - outline"));
    }

private:
    static void press(StartedApp& f, const QString& button) {
        qobject_cast<QPushButton*>(named_widgets(*f.app.app)[button])->click();
    }
};

QTEST_MAIN(TestTimeUpNotice)
#include "test_time_up_notice.moc"
