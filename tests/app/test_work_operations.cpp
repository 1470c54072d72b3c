/*
 * Drives the main window through starting, completing, cancelling and closing, and checks that the
 * queue, the list boxes, the labels and the saved file agree. A start takes a task out of
 * to_do_list into active_task; from there "done" turns it into a completed summary line, and a
 * cancel puts it at the end of the queue. A selected entry is started as a cherrypick while any
 * are left, otherwise the pick is random. The clock, the random picks and the message boxes are
 * under the test's control, so rows are selected, picks queued and time advanced before the click
 * or tick that uses them.
 */
#include "app/list_box.h"
#include "storage/saved_state.h"
#include "tests/support/app_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The Idle state: nothing active, no start time, no current-task line, both buttons off.
bool is_idle(const ToDoApp& app) {
    // The selection and the timer label are left out on purpose: both can keep an old value while
    // nothing is active.
    return !app.active_task && !app.start_time && app.active_task_display->count() == 0 &&
           !app.done_button->isEnabled() && !app.cancel_button->isEnabled();
}

// A fresh app whose queue list shows tasks "A", "B", "C" (description "a", "b", "c").
struct AbcApp {
    // Members are built in this order and destroyed in reverse, so home exists before the app that
    // uses it and outlives it.
    TestHome home;
    AppUnderTest app{home};

    AbcApp() {
        // Minutes 1, 2 and 3 differ as well as the texts, so a row or Task in a failed comparison
        // points to one entry.
        app.add("A", "a", "1");
        app.add("B", "b", "2");
        app.add("C", "c", "3");
        app->start_working_button->click();
    }
};

} // namespace

// Each slot builds its own app, so it begins with three cherrypicks, no queued pick and no
// recorded box. Slots ending in _data supply the rows for the slot of the same name.
class TestWorkOperations : public QObject {
    Q_OBJECT

private slots:
    // Row 1 of A, B, C is B. Starting it must spend one cherrypick (3 to 2), take only B out of
    // the queue and ask for no random number.
    void cherrypick_starts_exactly_the_selected_task() {
        AbcApp f;
        auto& app = f.app;
        const auto saved = f.home.saved_state();
        app.select_queue_row(1);
        app->start_button->click();

        QCOMPARE(app.messages->boxes.size(), 0u);
        QCOMPARE(app->active_task, std::optional<Task>(Task{"B", "b", 2}));
        QCOMPARE(app->cherrypick_count, 2);
        QCOMPARE(app->cherrypick_label->text(), QString("Cherrypicks left: 2"));
        // A cherrypick uses up the selection, so the next start cannot act on it again.
        QCOMPARE(app->selected_task, std::optional<Task>());
        // counts_asked holds the number of entries offered at each random pick; empty means that
        // chance played no part.
        QVERIFY(app.random->counts_asked.empty());
        QCOMPARE(app->to_do_listbox->rows(), (QStringList{"A - a (1 mins)", "C - c (3 mins)"}));
        // The started row took its selection with it; no neighbour inherits it.
        QCOMPARE(app->to_do_listbox->selected_row(), -1);
        // The queue and its list box are separate and must be changed together, so the rows are
        // checked against the queue as well as against fixed text.
        QCOMPARE(queue_lines(*app.app), app->to_do_listbox->rows());
        QCOMPARE(app->active_task_display->rows(), QStringList{"B - b"});
        QVERIFY(app->done_button->isEnabled());
        QVERIFY(app->cancel_button->isEnabled());
        // Start stays enabled during a task: a click then is answered with a warning box, not
        // blocked by a grey button.
        QVERIFY(app->start_button->isEnabled());
        QCOMPARE(app->start_time, std::optional<double>(app.clock->elapsed_seconds()));
        QCOMPARE(f.home.saved_state(), saved); // starting does not save
    }

    void selection_survives_start_working_for_a_cherrypick() {
        AbcApp f;
        auto& app = f.app;
        app.select_queue_row(2);
        // Refilling the list drops the highlighted row but not selected_task. The start goes by
        // selected_task, so it still cherrypicks C and spends one.
        app->start_working_button->click();
        QCOMPARE(app->to_do_listbox->selected_row(), -1);
        app->start_button->click();
        QCOMPARE(app->active_task, std::optional<Task>(Task{"C", "c", 3}));
        QCOMPARE(app->cherrypick_label->text(), QString("Cherrypicks left: 2"));
    }

    void three_cherrypicks_then_random_starts() {
        TestHome home;
        AppUnderTest app(home);
        for (const char* name : {"A", "B", "C", "D", "E"})
            app.add(name, "", "1");
        // Row 1 is a different task each time because the started one leaves the queue: A B C D E
        // gives B, A C D E gives C, A D E gives D. A and E remain.
        for (const char* expected : {"B", "C", "D"}) {
            app.select_queue_row(1);
            app->start_button->click();
            QCOMPARE(QString::fromStdString(app->active_task->to_do), QString(expected));
            app->done_button->click();
        }
        QCOMPARE(app->cherrypick_label->text(), QString("Cherrypicks left: 0"));
        QVERIFY(app.random->counts_asked.empty());

        // No cherrypicks left: the selection no longer matters and keeps its value.
        app.select_queue_row(1);
        QCOMPARE(app->selected_task, std::optional<Task>(Task{"E", "", 1}));
        // Pick 0 is A while E is selected, so the result tells a random start from a cherrypick.
        // The pick is made among 2 entries, and the count stays at 0 instead of going below it.
        app.random->queue_pick(0);
        app->start_button->click();
        QCOMPARE(app->active_task, std::optional<Task>(Task{"A", "", 1}));
        QCOMPARE(app.random->counts_asked, std::vector<std::size_t>{2});
        QCOMPARE(app->selected_task, std::optional<Task>(Task{"E", "", 1}));
        QCOMPARE(app->cherrypick_count, 0);
        QCOMPARE(app->cherrypick_label->text(), QString("Cherrypicks left: 0"));
        QCOMPARE(app->to_do_listbox->rows(), QStringList{"E -  (1 mins)"});
        QCOMPARE(app->to_do_listbox->selected_row(), 0); // E's row, still selected
    }

    void without_a_selection_the_start_is_random_and_free() {
        AbcApp f;
        auto& app = f.app;
        // Index 2 of the three entries is C. A first or default pick would give A, so C shows that
        // the drawn index is the one used.
        app.random->queue_pick(2);
        app->start_button->click();
        QCOMPARE(app->active_task, std::optional<Task>(Task{"C", "c", 3}));
        QCOMPARE(app.random->counts_asked, std::vector<std::size_t>{3});
        QCOMPARE(app->cherrypick_count, 3);
        QCOMPARE(app->cherrypick_label->text(), QString("Cherrypicks left: 3"));
        QCOMPARE(app->to_do_listbox->rows(), (QStringList{"A - a (1 mins)", "B - b (2 mins)"}));
        QCOMPARE(app->active_task_display->rows(), QStringList{"C - c"});
        QVERIFY(app->done_button->isEnabled());
        QVERIFY(app->cancel_button->isEnabled());
    }

    // With "A", "B", "A" queued, starting the second A by either way removes the first equal
    // entry and its row; the row left still leads to an entry of its own.
    void a_start_of_an_equal_entry_removes_the_first_equal_one_data() {
        // Both ways must end with the same queue and differ only in cost: the random start asks
        // once among 3 entries and keeps 3 cherrypicks, the cherrypick asks nothing and leaves 2.
        QTest::addColumn<bool>("cherrypick");
        QTest::newRow("picked at random") << false;
        QTest::newRow("cherrypicked") << true;
    }
    void a_start_of_an_equal_entry_removes_the_first_equal_one() {
        QFETCH(bool, cherrypick);
        TestHome home;
        AppUnderTest app(home);
        app.add("A", "", "1");
        app.add("B", "", "1");
        app.add("A", "", "1");
        // Taken before the start, because afterwards the two equal A tasks could not be told apart
        // by value.
        const EntryId b = app->to_do_list.entry(1).id;
        const EntryId second_a = app->to_do_list.entry(2).id;
        if (cherrypick)
            app.select_queue_row(2);
        else
            app.random->queue_pick(2);
        app->start_button->click();
        QCOMPARE(app->active_task, std::optional<Task>(Task{"A", "", 1}));
        // Equal values alone cannot tell which A left; the entries' ids can.
        QCOMPARE(app->to_do_list.size(), 2u);
        // Although index 2 was chosen, the entry at index 0 is the one gone: the ids left are
        // those of B and the second A, in their old order.
        QCOMPARE(app->to_do_list.entry(0).id, b);
        QCOMPARE(app->to_do_list.entry(1).id, second_a);
        QCOMPARE(app->cherrypick_count, cherrypick ? 2 : 3);
        QCOMPARE(app.random->counts_asked,
                 cherrypick ? std::vector<std::size_t>{} : std::vector<std::size_t>{3});
        QCOMPARE(app->to_do_listbox->rows(), (QStringList{"B -  (1 mins)", "A -  (1 mins)"}));
        QCOMPARE(queue_lines(*app.app), app->to_do_listbox->rows());

        // The cancel puts the started A at the end, giving B, A, A. The selection made before it
        // still serves the delete, which must remove one A and not both, leaving B, A in the queue
        // and in the list box.
        app.select_queue_row(1);
        app->cancel_button->click();
        app->delete_button->click();
        QCOMPARE(queue_lines(*app.app), (QStringList{"B -  (1 mins)", "A -  (1 mins)"}));
        QCOMPARE(app->to_do_listbox->rows(), queue_lines(*app.app));
    }

    void start_while_active_is_refused() {
        AbcApp f;
        auto& app = f.app;
        // With no pick queued the random double takes the first entry, here A, so row 0 selected
        // below is B.
        app->start_button->click();
        app.clock->advance(5);
        app.select_queue_row(0);
        app->start_button->click();

        QVERIFY(expect_one_box(*app.messages));
        const RecordingMessages::Box& box = app.messages->boxes.front();
        QCOMPARE(box.kind, MessageKind::Warning);
        QCOMPARE(box.title, QString("Task in Progress"));
        QCOMPARE(box.text, QString("Complete the current task before starting a new one."));
        QCOMPARE(app->active_task, std::optional<Task>(Task{"A", "a", 1}));
        // Five seconds have passed since the first start. The old start time must stand, or a
        // refused click would shorten the time recorded for A.
        QCOMPARE(app->start_time, std::optional<double>(app.clock->elapsed_seconds() - 5));
        QCOMPARE(app->cherrypick_label->text(), QString("Cherrypicks left: 3"));
        // The refused start leaves the selection and the cherrypicks alone, so B can still be
        // cherrypicked once A has ended.
        QCOMPARE(app->selected_task, std::optional<Task>(Task{"B", "b", 2}));
        QCOMPARE(app->to_do_listbox->rows(), (QStringList{"B - b (2 mins)", "C - c (3 mins)"}));
        QCOMPARE(app->active_task_display->rows(), QStringList{"A - a"});
    }

    void start_on_an_empty_queue_says_no_tasks() {
        TestHome home;
        AppUnderTest app(home);
        app->start_button->click();

        QVERIFY(expect_one_box(*app.messages));
        const RecordingMessages::Box& box = app.messages->boxes.front();
        // An empty queue is reported as information, while a start during a task is a warning.
        QCOMPARE(box.kind, MessageKind::Information);
        QCOMPARE(box.title, QString("No Tasks"));
        QCOMPARE(box.text, QString("No tasks in the queue."));
        QVERIFY(is_idle(*app.app));
        // The empty queue has to be noticed before a pick is asked for, as there is no valid index
        // among 0 entries.
        QVERIFY(app.random->counts_asked.empty());
        QCOMPARE(app->cherrypick_count, 3);
        // No file has been written at all: neither the startup nor the refused start saves.
        QCOMPARE(home.saved_state(), std::optional<std::string>());
    }

    void complete_records_the_summary_and_saves() {
        TestHome home;
        AppUnderTest app(home);
        app.add("Report", "outline", "30");
        app->start_button->click();
        // 90 seconds are 1.5 minutes, the "Actual" figure in the summary; the target is copied
        // from the task.
        app.clock->advance(90);
        app->done_button->click();

        const std::string summary = "Report - outline Target: 30 mins, Actual: 1.5 mins";
        QCOMPARE(app->completed_tasks, std::vector<std::string>{summary});
        QCOMPARE(app->completed_listbox->rows(), QStringList{QString::fromStdString(summary)});
        QVERIFY(is_idle(*app.app));
        // The file is compared as text, so a change in key order or spacing fails here even if the
        // data is the same.
        QCOMPARE(home.saved_state(),
                 std::optional<std::string>(R"({"to_do_list": [], "completed_tasks": [")" +
                                            summary + R"("]})"));

        // A second completion, at once, goes below the first.
        app.add("Mail", "", "5");
        app->start_button->click();
        app->done_button->click();
        // No time passes for Mail, so it records 0.0 mins. Its empty description leaves two spaces
        // after the dash.
        QCOMPARE(app->completed_listbox->rows(),
                 (QStringList{QString::fromStdString(summary),
                              "Mail -  Target: 5 mins, Actual: 0.0 mins"}));
        QCOMPARE(app->completed_tasks.size(), 2u);
    }

    void complete_and_cancel_do_nothing_when_idle() {
        AbcApp f;
        auto& app = f.app;
        const auto saved = f.home.saved_state();
        // Called directly, because both buttons are disabled when idle and a click on them would
        // do nothing.
        app->complete_task();
        app->cancel_task();
        QVERIFY(is_idle(*app.app));
        QVERIFY(app->completed_tasks.empty());
        QCOMPARE(app->completed_listbox->count(), 0);
        QCOMPARE(queue_lines(*app.app), app->to_do_listbox->rows());
        QCOMPARE(app->to_do_list.size(), 3u);
        QCOMPARE(app.messages->boxes.size(), 0u);
        QCOMPARE(f.home.saved_state(), saved);
    }

    // Unlike a start, a cancel saves: a save point while the task was active wrote the queue
    // without it, and only the cancel's save puts it back in the file.
    void cancel_puts_the_task_back_at_the_end_and_saves() {
        AbcApp f;
        auto& app = f.app;
        const auto saved = f.home.saved_state();
        app.select_queue_row(0);
        app->start_button->click();
        app.clock->advance(42);
        app->cancel_button->click();

        QCOMPARE(app->to_do_listbox->rows(),
                 (QStringList{"B - b (2 mins)", "C - c (3 mins)", "A - a (1 mins)"}));
        QCOMPARE(queue_lines(*app.app), app->to_do_listbox->rows());
        QVERIFY(is_idle(*app.app));
        // The cancel returns the task but not the cherrypick spent on starting it: 3 became 2 and
        // stays 2.
        QCOMPARE(app->cherrypick_label->text(), QString("Cherrypicks left: 2"));
        QCOMPARE(app->cherrypick_count, 2);
        QVERIFY(app->completed_tasks.empty());
        // The first saved text had the order A, B, C. The cancel must have written B, C, A, which
        // is read back below and compared with the queue in memory.
        QVERIFY(f.home.saved_state() != saved);
        const auto in_file = SavedState::read(f.home.saved_state().value_or(""));
        QVERIFY(in_file.ok());
        QVERIFY(in_file.value().to_do_list == app->to_do_list.tasks());
    }

    // A save point while A is active writes A where "Cancel Task" would put it, at the end:
    // a crash then leaves the file that closing the window would. The cancel itself then
    // writes the same queue, and "DONE!!!" drops A.
    void a_save_point_while_working_keeps_the_active_task_at_the_end() {
        AbcApp f;
        auto& app = f.app;
        app.select_queue_row(0);
        app->start_button->click();
        // This add is the save point, since a start does not save. In memory the queue is now B,
        // C, D with A active; the file must hold B, C, D, A.
        app.add("D", "d", "4");
        const std::vector<Task> with_a_last{
            {"B", "b", 2}, {"C", "c", 3}, {"D", "d", 4}, {"A", "a", 1}};
        const auto while_active = SavedState::read(f.home.saved_state().value_or(""));
        QVERIFY(while_active.ok());
        QVERIFY(while_active.value().to_do_list == with_a_last);
        QVERIFY(app->active_task); // still worked on here
        app->cancel_button->click();
        const auto in_file = SavedState::read(f.home.saved_state().value_or(""));
        QVERIFY(in_file.ok());
        QVERIFY(in_file.value().to_do_list == with_a_last);

        // After the cancel A is the fourth entry, row 3. Completing it moves it to the completed
        // tasks in the file, so 3 queued and 1 completed are left.
        app.select_queue_row(3);
        app->start_button->click();
        app->done_button->click();
        const auto done = SavedState::read(f.home.saved_state().value_or(""));
        QVERIFY(done.ok());
        QCOMPARE(done.value().to_do_list.size(), 3u);
        QCOMPARE(done.value().completed_tasks.size(), 1u);
    }

    // Closing the main window while a task is active does what "Cancel Task" does first, so
    // the task is not lost; closing while idle writes nothing.
    void closing_while_active_cancels_first() {
        AbcApp f;
        auto& app = f.app;
        app.select_queue_row(0);
        app->start_button->click();
        // D joins the queue after A was started, so A at the back of the file shows that it was
        // put behind the newest entry and not back in its old first place.
        app.add("D", "d", "4");
        app.window->close();
        const auto in_file = SavedState::read(f.home.saved_state().value_or(""));
        QVERIFY(in_file.ok());
        QCOMPARE(in_file.value().to_do_list.back(), (Task{"A", "a", 1}));
        QVERIFY(!app->active_task);

        // Taken after the first close, so the comparison covers the idle close alone.
        const auto before = f.home.saved_state();
        app.window->show();
        app.window->close(); // idle now
        QCOMPARE(f.home.saved_state(), before);
    }

    // The active task does not count towards the limit on adding: 20 entries, 19 after the start,
    // 20 after adding t21. The cancel must still take t1 back as the 21st, without a box, or the
    // task would be lost.
    void a_cancel_can_make_twenty_one_entries() {
        TestHome home;
        AppUnderTest app(home);
        for (int i = 1; i <= 20; ++i)
            app.add(QString("t%1").arg(i), "", "1");
        app->start_button->click(); // random: t1
        QCOMPARE(app->to_do_list.size(), 19u);
        app.add("t21", "", "1");
        QCOMPARE(app->to_do_list.size(), 20u);
        app->cancel_button->click();
        QCOMPARE(app->to_do_list.size(), 21u);
        QCOMPARE(app->to_do_listbox->count(), 21);
        QCOMPARE(app->to_do_listbox->rows().last(), QString("t1 -  (1 mins)"));
        QCOMPARE(app.messages->boxes.size(), 0u);

        app.add("x", "", "1");
        QCOMPARE(app.last_box_title(), QString("Queue Full"));
        // Deleting one entry brings 21 down to 20, which is still full, so this add is refused too
        // and a second box appears.
        app.select_queue_row(0);
        app->delete_button->click();
        app.add("x", "", "1");
        QCOMPARE(app.messages->boxes.size(), 2u);
        QCOMPARE(app->to_do_list.size(), 20u);

        // From 20 down to 19 there is room again: the add succeeds, the box count stays at 2 and x
        // is the last row.
        app.select_queue_row(0);
        app->delete_button->click();
        app.add("x", "", "1");
        QCOMPARE(app.messages->boxes.size(), 2u);
        QCOMPARE(app->to_do_list.size(), 20u);
        QCOMPARE(app->to_do_listbox->rows().last(), QString("x -  (1 mins)"));
    }

    void timer_label_changes_only_on_ticks() {
        AbcApp f;
        auto& app = f.app;
        // A tick while idle leaves the initial text, whose three fields tell it apart from the
        // minutes and seconds shown once a task is timed.
        app->update_timer();
        QCOMPARE(app->timer_label->text(), QString("00:00:00"));

        app->start_button->click();
        app.clock->advance(90);
        QCOMPARE(app->timer_label->text(), QString("00:00:00"));
        app->update_timer();
        QCOMPARE(app->timer_label->text(), QString("01:30"));

        // 90.5 seconds still read 01:30: the label shows whole seconds that have passed.
        app.clock->advance(0.5);
        app->update_timer();
        QCOMPARE(app->timer_label->text(), QString("01:30"));

        // Done: the label keeps what it last showed.
        app->done_button->click();
        app.clock->advance(30);
        app->update_timer();
        QCOMPARE(app->timer_label->text(), QString("01:30"));

        // The next task starts counting from its own start, at its first tick.
        app->start_button->click();
        QCOMPARE(app->timer_label->text(), QString("01:30"));
        app->update_timer();
        // Counted from the second start, not from the first, so no time of the earlier task or of
        // the pause is carried over.
        QCOMPARE(app->timer_label->text(), QString("00:00"));
        // 3725 seconds are 62 minutes and 5 seconds. Minutes run on past 59 instead of turning
        // into hours.
        app.clock->advance(3725);
        app->update_timer();
        QCOMPARE(app->timer_label->text(), QString("62:05"));

        // A cancel freezes the label just as completing does; later ticks find no active task.
        app->cancel_button->click();
        app.clock->advance(10);
        app->update_timer();
        QCOMPARE(app->timer_label->text(), QString("62:05"));
    }

    // The selected entry was deleted: its Task is in no queue entry, so no cherrypick can
    // use it. The start is random, spends nothing and leaves the selection empty.
    void a_stale_selection_spends_no_cherrypick() {
        TestHome home;
        AppUnderTest app(home);
        app.add("A", "a", "1");
        app.add("B", "b", "2");
        app.select_queue_row(0);
        // Deleting the entry does not clear selected_task, which still holds A's values. The start
        // therefore has to look the task up in the queue before treating it as a cherrypick.
        app->delete_button->click();
        QCOMPARE(app->selected_task, std::optional<Task>(Task{"A", "a", 1}));

        app->start_button->click();
        QCOMPARE(app.messages->boxes.size(), 0u);
        // Only B is left, so the random pick is made among 1 entry.
        QCOMPARE(app.random->counts_asked, std::vector<std::size_t>{1});
        QCOMPARE(app->cherrypick_count, 3);
        QCOMPARE(app->cherrypick_label->text(), QString("Cherrypicks left: 3"));
        QCOMPARE(app->active_task, std::optional<Task>(Task{"B", "b", 2}));
        QCOMPARE(app->active_task_display->rows(), QStringList{"B - b"});
        QVERIFY(app->done_button->isEnabled());
        QVERIFY(app->cancel_button->isEnabled());
        // A selection that matches no entry is dropped by the start. One that still matches is
        // kept by a random start, as E is when the cherrypicks have run out.
        QCOMPARE(app->selected_task, std::optional<Task>());

        // Re-adding an equal task later is not cherrypicked from the old selection.
        app->cancel_button->click();
        // The cancel has put B back, so the queue is B, A and pick 0 is B. Had the old selection
        // survived, the new A would match it, be started instead and leave 2 cherrypicks.
        app.add("A", "a", "1");
        app.random->queue_pick(0);
        app->start_button->click();
        QCOMPARE(app->active_task, std::optional<Task>(Task{"B", "b", 2}));
        QCOMPARE(app->cherrypick_count, 3);
    }

    void a_stale_selection_on_an_empty_queue_says_no_tasks() {
        TestHome home;
        AppUnderTest app(home);
        app.add("A", "a", "1");
        app.select_queue_row(0);
        app->delete_button->click();
        // The leftover selection must not pass for a task to start: the queue is empty, so the box
        // appears and no cherrypick is spent.
        app->start_button->click();
        QCOMPARE(app.last_box_title(), QString("No Tasks"));
        QVERIFY(is_idle(*app.app));
        QCOMPARE(app->cherrypick_count, 3);
    }

    void a_wall_clock_change_does_not_change_the_minutes_spent() {
        TestHome home;
        AppUnderTest app(home);
        app.add("Report", "outline", "30");
        app->start_button->click();
        app.clock->advance(60);
        // Only the calendar jumps here; the elapsed-seconds reading is untouched. The 60 seconds
        // before and 30 after add up to 90, shown as 01:30 and recorded as 1.5 mins, so time spent
        // must be taken from elapsed seconds and not from calendar times.
        app.clock->set_calendar(QDateTime(QDate(2026, 12, 14), QTime(8, 0, 0)));
        app.clock->advance(30);
        app->update_timer();
        QCOMPARE(app->timer_label->text(), QString("01:30"));
        app->done_button->click();
        QCOMPARE(app->completed_tasks,
                 std::vector<std::string>{"Report - outline Target: 30 mins, Actual: 1.5 mins"});
    }
};

QTEST_MAIN(TestWorkOperations)
#include "test_work_operations.moc"
