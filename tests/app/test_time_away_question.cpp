// The question on waking from a sleep while a task runs, as the window asks it and acts on the
// answer: the words, the timer, the target notice and the minutes "DONE!!!" records. The
// computer's sleeps come from a watch the test wakes, on a clock it moves.
#include "app/list_box.h"
#include "tests/support/app_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

const QString night_question = "The computer slept for 9 hours while \"Report\" was running. "
                               "Count that time as work on it?";

// A fresh app with one queued task of `minutes`, started.
struct WorkingApp {
    TestHome home;
    AppUnderTest app{home};

    explicit WorkingApp(const QString& minutes = "60") {
        app.add("Report", "outline", minutes);
        app->start_button->click();
    }

    // The computer sleeps `seconds` and wakes; the watch tells the window at once.
    void sleep(double seconds) {
        app.clock->sleep(seconds);
        app.sleep_watch->wake(seconds);
    }
    void tick_after(double seconds) {
        app.clock->advance(seconds);
        app->update_timer();
    }
    QString timer() { return app->timer_label->text(); }
    QStringList completed() { return app->completed_listbox->rows(); }
};

} // namespace

class TestTimeAwayQuestion : public QObject {
    Q_OBJECT

private slots:
    // Ten minutes of work, a sleep, the answer, five more minutes, "DONE!!!".
    void answer_decides_the_minutes_data() {
        QTest::addColumn<double>("asleep");
        QTest::addColumn<bool>("leave_out");
        QTest::addColumn<QString>("question"); // empty: none asked
        QTest::addColumn<QString>("timer_after_answer");
        QTest::addColumn<QString>("actual");
        QTest::newRow("a night, left out")
            << 9 * 3600.0 << true << night_question << "10:00" << "15.0";
        QTest::newRow("a night, counted (Escape too)")
            << 9 * 3600.0 << false << night_question << "550:00" << "555.0";
        QTest::newRow("exactly a minute, left out")
            << 60.0 << true
            << "The computer slept for 1 minute while \"Report\" was running. Count that time as "
               "work on it?"
            << "10:00" << "15.0";
        QTest::newRow("59 s: counted, unasked") << 59.0 << true << "" << "10:59" << "15.98";
    }
    void answer_decides_the_minutes() {
        QFETCH(double, asleep);
        QFETCH(bool, leave_out);
        QFETCH(QString, question);
        QFETCH(QString, timer_after_answer);
        QFETCH(QString, actual);
        WorkingApp f;
        f.tick_after(600);
        f.app.messages->queue_answer(leave_out);
        f.sleep(asleep);

        if (question.isEmpty()) {
            QCOMPARE(f.app.messages->questions.size(), 0u);
            f.app->update_timer();
        } else {
            QCOMPARE(f.app.messages->questions.size(), 1u);
            const RecordingMessages::Question& asked = f.app.messages->questions[0];
            QCOMPARE(asked.title, QString("Time Away"));
            QCOMPARE(asked.text, question);
            QCOMPARE(asked.keep, QString("Count It"));
            QCOMPARE(asked.act, QString("Leave It Out"));
        }
        QCOMPARE(f.timer(), timer_after_answer); // at once, without a tick
        f.tick_after(300);
        f.app->done_button->click();
        QCOMPARE(f.completed(),
                 QStringList{"Report - outline Target: 60 mins, Actual: " + actual + " mins"});
        QCOMPARE(f.app.messages->boxes.size(), 0u);
    }

    // The machine sleeps again before the first question is answered: the open question grows
    // to the whole time, and the answer takes all of it.
    void sleeps_before_the_answer_make_one_question() {
        WorkingApp f;
        f.tick_after(600);
        f.app.messages->while_asking = [&f] {
            f.sleep(30); // a short one adds too
            f.sleep(3600);
        };
        f.app.messages->queue_answer(true);
        f.sleep(7200);

        QCOMPARE(f.app.messages->questions.size(), 1u);
        QCOMPARE(f.app.messages->questions[0].rewordings,
                 (QStringList{"The computer slept for 2 hours 1 minute while \"Report\" was "
                              "running. Count that time as work on it?",
                              "The computer slept for 3 hours 1 minute while \"Report\" was "
                              "running. Count that time as work on it?"}));
        QCOMPARE(f.timer(), QString("10:00"));
    }

    // The task ends while the question is open: "Leave It Out" then changes nothing, neither
    // the minutes recorded nor the next run of the same task.
    void an_answer_after_the_task_ended_changes_nothing_data() {
        QTest::addColumn<bool>("done");
        QTest::newRow("DONE!!!") << true;
        QTest::newRow("window closed, task put back") << false;
    }
    void an_answer_after_the_task_ended_changes_nothing() {
        QFETCH(bool, done);
        WorkingApp f;
        f.tick_after(600);
        f.app.messages->while_asking = [&f, done] {
            f.app.clock->advance(300);
            if (done)
                f.app->done_button->click();
            else
                f.app->root->close();
        };
        f.app.messages->queue_answer(true);
        f.sleep(9 * 3600);
        QCOMPARE(f.app.messages->questions.size(), 1u);

        if (done) {
            QCOMPARE(f.completed(),
                     QStringList{"Report - outline Target: 60 mins, Actual: 555.0 mins"});
            return;
        }
        QCOMPARE(queue_lines(*f.app.app), QStringList{"Report - outline (60 mins)"});
        f.app->start_button->click();
        f.tick_after(120);
        QCOMPARE(f.timer(), QString("02:00"));
    }

    // The notice goes by the time worked: withdrawn when the time left out takes the task
    // back under its target, sent again when the time worked reaches it; none while asked.
    void target_notice_follows_the_time_left_out() {
        WorkingApp f("30");
        f.tick_after(20 * 60);
        f.app.clock->sleep(9 * 3600);
        f.app->update_timer(); // the first tick after waking comes before the watch's word
        QCOMPARE(f.app.notifier->notices.size(), 1u);

        f.app.messages->queue_answer(true);
        f.app.sleep_watch->wake(9 * 3600);
        QCOMPARE(f.app.notifier->withdrawals, 1);
        QCOMPARE(f.timer(), QString("20:00"));
        f.tick_after(9 * 60);
        QCOMPARE(f.app.notifier->notices.size(), 1u);
        f.tick_after(60);
        QCOMPARE(f.app.notifier->notices.size(), 2u);
    }

    void no_target_notice_while_the_question_is_open() {
        WorkingApp f("30");
        f.tick_after(20 * 60);
        std::size_t notices_while_asked = 99;
        f.app.messages->while_asking = [&f, &notices_while_asked] {
            f.tick_after(1);
            notices_while_asked = f.app.notifier->notices.size();
        };
        f.sleep(9 * 3600); // counted: Escape
        QCOMPARE(notices_while_asked, 0u);
        f.tick_after(1);
        QCOMPARE(f.app.notifier->notices.size(), 1u);
    }

    // The watch is on exactly while a task is active, and hears the ticks only then.
    void the_watch_follows_the_active_task() {
        WorkingApp f;
        QVERIFY(f.app.sleep_watch->watching);
        f.tick_after(1);
        QCOMPARE(f.app.sleep_watch->ticks, 1);
        f.app->done_button->click();
        QVERIFY(!f.app.sleep_watch->watching);
        f.tick_after(1);
        QCOMPARE(f.app.sleep_watch->ticks, 1);

        f.app.add("Slides", "", "10");
        f.app->start_button->click();
        QVERIFY(f.app.sleep_watch->watching);
        f.app->cancel_button->click();
        QVERIFY(!f.app.sleep_watch->watching);
        // A wake with no task active asks nothing.
        f.sleep(3600);
        QCOMPARE(f.app.messages->questions.size(), 0u);
    }
};

QTEST_MAIN(TestTimeAwayQuestion)
#include "test_time_away_question.moc"
