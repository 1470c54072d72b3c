// Time the computer slept while a task ran: the question's words, and what the day does with
// the user's answer, on a clock the test moves.
#include "tasks/day.h"
#include "tasks/time_away.h"
#include "tasks/time_up.h"

#include <QList>
#include <QTest>

#include <optional>

namespace {

// A day with one 30-minute task, started at `at`.
Day day_started_at(double at, Task task = {"Report", "outline", 30}) {
    Day day;
    day.to_do_list.append(task);
    day.start(std::nullopt, [](std::size_t) { return std::size_t{0}; }, at);
    return day;
}

} // namespace

class TestTimeAway : public QObject {
    Q_OBJECT

private slots:
    void words_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("words");
        QTest::newRow("exactly a minute") << 60.0 << "1 minute";
        QTest::newRow("a minute and 29 s, down") << 89.9 << "1 minute";
        QTest::newRow("a minute and a half, up") << 90.0 << "2 minutes";
        QTest::newRow("59 minutes") << 59.0 * 60 << "59 minutes";
        QTest::newRow("half a minute short of an hour, up") << 3570.0 << "1 hour";
        QTest::newRow("an hour and 29 s, hours only") << 3629.0 << "1 hour";
        QTest::newRow("an hour and a minute") << 3660.0 << "1 hour 1 minute";
        QTest::newRow("two hours and five minutes") << 7500.0 << "2 hours 5 minutes";
        QTest::newRow("a night") << 15.0 * 3600 << "15 hours";
        QTest::newRow("a weekend stays in hours") << (62 * 60 + 5) * 60.0 << "62 hours 5 minutes";
    }
    void words() {
        QFETCH(double, seconds);
        QFETCH(QString, words);
        QCOMPARE(QString::fromStdString(time_away_words(seconds)), words);
    }

    void question_names_the_task_alone() {
        const Task task{"Caf\u00e9 \"plan\"", "beans - milk", 30};
        QCOMPARE(QString::fromStdString(time_away_question(task, 7500)),
                 QString::fromUtf8("The computer slept for 2 hours 5 minutes while \"Caf\u00e9 "
                                   "\"plan\"\" was running. Count that time as work on it?"));
    }

    // Ten minutes of work, the sleeps (each reported as the clock moves on by it), five more
    // minutes of work, then the answer and "DONE!!!" in either order.
    void answer_and_minutes_recorded_data() {
        QTest::addColumn<QList<double>>("sleeps");
        QTest::addColumn<bool>("leave_out");
        QTest::addColumn<bool>("answer_after_done");
        QTest::addColumn<double>("asked_about"); // 0: no question
        QTest::addColumn<QString>("actual");
        const double night = 9 * 3600;
        QTest::newRow("a night, left out")
            << QList<double>{night} << true << false << night << "15.0";
        QTest::newRow("a night, counted")
            << QList<double>{night} << false << false << night << "555.0";
        QTest::newRow("several sleeps, one question, all left out")
            << QList<double>{7200, 30, 3600} << true << false << 10830.0 << "15.0";
        QTest::newRow("exactly 60 s asks and is left out")
            << QList<double>{60} << true << false << 60.0 << "15.0";
        QTest::newRow("59 s asks nothing and counts")
            << QList<double>{59} << true << false << 0.0 << "15.98";
        QTest::newRow("short sleeps do not add up to a question")
            << QList<double>{40, 40} << true << false << 0.0 << "16.33";
        QTest::newRow("left out after DONE changes nothing")
            << QList<double>{night} << true << true << night << "555.0";
    }
    void answer_and_minutes_recorded() {
        QFETCH(QList<double>, sleeps);
        QFETCH(bool, leave_out);
        QFETCH(bool, answer_after_done);
        QFETCH(double, asked_about);
        QFETCH(QString, actual);
        double now = 1000;
        Day day = day_started_at(now);
        now += 600;
        std::optional<Day::Slept> question;
        for (const double seconds : sleeps) {
            now += seconds;
            const Day::Slept slept = day.slept(seconds);
            if (slept.ask)
                question = slept;
        }
        now += 300;
        QCOMPARE(question ? question->seconds : 0.0, asked_about);

        std::optional<Day::Completed> completed;
        if (answer_after_done)
            completed = day.complete(now);
        if (question)
            day.settle_time_away(question->run, leave_out, now);
        if (!answer_after_done)
            completed = day.complete(now);
        QVERIFY(completed);
        QCOMPARE(QString::fromStdString(completed->summary),
                 "Report - outline Target: 30 mins, Actual: " + actual + " mins");
    }

    // The target is reached by the time worked once the sleep is left out, not before.
    void target_follows_the_time_left_out() {
        double now = 0;
        Day day = day_started_at(now);
        now += 20 * 60 + 9 * 3600;
        const Day::Slept slept = day.slept(9 * 3600);
        QVERIFY(target_reached(*day.active_task, now - *day.start_time));

        day.settle_time_away(slept.run, true, now);
        QCOMPARE(now - *day.start_time, 20 * 60.0);
        QVERIFY(!target_reached(*day.active_task, now - *day.start_time));
        now += 10 * 60;
        QVERIFY(target_reached(*day.active_task, now - *day.start_time));
    }

    // The same task cancelled and started again is a new run: the old question's answer
    // takes nothing off it, and its own sleeps start from nothing.
    void an_answer_about_an_ended_run_changes_nothing() {
        Day day = day_started_at(0);
        const Day::Slept old = day.slept(3600);
        QVERIFY(old.ask);
        day.cancel();
        day.start(std::nullopt, [](std::size_t) { return std::size_t{0}; }, 4000);
        day.settle_time_away(old.run, true, 8000);
        QCOMPARE(*day.start_time, 4000.0);

        const Day::Slept fresh = day.slept(30);
        QVERIFY(!fresh.ask);
        QCOMPARE(fresh.seconds, 30.0);
    }

    void no_sleep_is_kept_without_an_active_task() {
        Day day;
        QVERIFY(!day.slept(3600).ask);
    }
};

QTEST_APPLESS_MAIN(TestTimeAway)
#include "test_time_away.moc"
