// The two displays that tick once a second: the date/time label and the elapsed-time label.
#include "tests/support/app_fixture.h"

#include <QAbstractEventDispatcher>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestTicks : public QObject {
    Q_OBJECT

private slots:
    void datetime_label_shows_the_clock_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        QTest::newRow("every field one digit")
            << QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)) << "Date/Time: 2027-01-02 03:04:05";
        QTest::newRow("24-hour clock") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))
                                       << "Date/Time: 2026-12-31 23:59:59";
    }
    void datetime_label_shows_the_clock() {
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        TestHome home;
        AppUnderTest app(home);
        // The label is filled while the window is built, from the date the fixture's clock starts
        // with; no update has been called yet.
        QCOMPARE(app->datetime_label->text(), QString("Date/Time: 2026-12-15 09:00:00"));
        app.clock->set_calendar(now);
        app->update_datetime();
        QCOMPARE(app->datetime_label->text(), text);
        // A second update must read the clock afresh. From 2026-12-31 23:59:59 two seconds lead to
        // 2027-01-01 00:00:01, so that row also crosses the year.
        app.clock->set_calendar(now.addSecs(2));
        app->update_datetime();
        QCOMPARE(app->datetime_label->text(),
                 QString("Date/Time: ") + now.addSecs(2).toString("yyyy-MM-dd HH:mm:ss"));
    }

    void timer_label_is_left_alone_before_any_task() {
        TestHome home;
        AppUnderTest app(home);
        // The initial text has three fields and an elapsed time has two, so an unwanted write
        // would show: 90 s would read "01:30".
        QCOMPARE(app->timer_label->text(), QString("00:00:00"));
        app.clock->advance(90);
        app->update_timer();
        QCOMPARE(app->timer_label->text(), QString("00:00:00"));
    }

    void timer_label_shows_time_since_start_data() {
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QString>("text");
        QTest::newRow("just started") << 0.0 << "00:00";
        QTest::newRow("7 s") << 7.0 << "00:07";
        QTest::newRow("fraction cut off") << 59.999 << "00:59";
        QTest::newRow("65 min 3 s") << 65.0 * 60 + 3 << "65:03";
        QTest::newRow("1 h 2 min 5.5 s") << 3725.5 << "62:05";
        QTest::newRow("125 min") << 125.0 * 60 << "125:00";
    }
    void timer_label_shows_time_since_start() {
        QFETCH(double, elapsed);
        QFETCH(QString, text);
        TestHome home;
        AppUnderTest app(home);
        // No task is started here: start_time is set back on the clock's own scale, so the
        // difference at the update is the row's value.
        app->start_time = app.clock->elapsed_seconds() - elapsed;
        app->update_timer();
        QCOMPARE(app->timer_label->text(), text);
    }

    void timer_label_keeps_its_last_value_once_start_time_is_empty() {
        TestHome home;
        AppUnderTest app(home);
        app->start_time = app.clock->elapsed_seconds() - 3725.5;
        app->update_timer();
        QCOMPARE(app->timer_label->text(), QString("62:05"));
        // An empty start_time means there is nothing to count from; had the update counted on, 30
        // more seconds would give "62:35".
        app->start_time.reset();
        app.clock->advance(30);
        app->update_timer();
        QCOMPARE(app->timer_label->text(), QString("62:05"));
    }

    // The label counts on the clock the start of a task reads.
    void timer_label_follows_a_started_task() {
        TestHome home;
        AppUnderTest app(home);
        app.add("Report", "outline", "30");
        app->start_button->click();
        QVERIFY(app->start_time);
        app.clock->advance(65 * 60 + 3);
        app->update_timer();
        QCOMPARE(app->timer_label->text(), QString("65:03"));
        app->done_button->click();
        // Once the task is done the label keeps its final time; counting on would show "65:23".
        app.clock->advance(20);
        app->update_timer();
        QCOMPARE(app->timer_label->text(), QString("65:03"));
    }

    // Qt's default timers may fire up to 5% early; the ticks are armed as precise timers,
    // which never do, for one second each time.
    void both_ticks_are_precise_single_shots() {
        TestHome home;
        AppUnderTest app(home);
        // Direct children only, so that a timer inside a nested widget does not upset the count of
        // two.
        const QList<QTimer*> ticks = app->root->findChildren<QTimer*>(Qt::FindDirectChildrenOnly);
        QCOMPARE(ticks.size(), 2);
        for (QTimer* tick : ticks) {
            QVERIFY(tick->isSingleShot());
            // The dispatcher lists what is actually armed, so an idle timer gives an empty list.
            // The size is checked before first(), which must not be called on an empty list.
            const QList<QAbstractEventDispatcher::TimerInfo> armed =
                QAbstractEventDispatcher::instance()->registeredTimers(tick);
            QCOMPARE(armed.size(), 1);
            QCOMPARE(armed.first().timerType, Qt::PreciseTimer);
            QCOMPARE(armed.first().interval, 1000);
        }
        // Each update arms its tick again. The same two timers are then looked up once more, to
        // show that the new arming kept the precise type.
        app->update_timer();
        app->update_datetime();
        for (QTimer* tick : ticks)
            QCOMPARE(QAbstractEventDispatcher::instance()->registeredTimers(tick).first().timerType,
                     Qt::PreciseTimer);
    }

    // The only test that waits on the real event loop: each tick arms the next one, so the
    // labels follow the clock twice in a row without any call from the test.
    void both_ticks_rearm_themselves() {
        TestHome home;
        AppUnderTest app(home);
        // The first round could be met by the timers armed at start-up; the second needs a tick
        // that armed its successor.
        for (int round = 1; round <= 2; ++round) {
            const QDateTime now(QDate(2027, 1, 2), QTime(3, 4, round));
            app.clock->set_calendar(now);
            // The round number serves as the seconds in both labels, "00:01" and then "00:02"
            // here, so a text left from the round before cannot pass.
            app->start_time = app.clock->elapsed_seconds() - round;
            // Runs the event loop while it polls, giving a one-second tick up to 3 seconds to
            // arrive.
            QTRY_COMPARE_WITH_TIMEOUT(app->datetime_label->text(),
                                      QString("Date/Time: 2027-01-02 03:04:0%1").arg(round), 3000);
            QTRY_COMPARE_WITH_TIMEOUT(app->timer_label->text(), QString("00:0%1").arg(round), 3000);
        }
    }
};

QTEST_MAIN(TestTicks)
#include "test_ticks.moc"
