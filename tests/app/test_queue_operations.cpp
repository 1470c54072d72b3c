#include "app/list_box.h"
#include "tests/support/app_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The order is name, description, minutes, the same as the arguments of app.add, so one comparison
// tells whether an add cleared the form or left the typed texts in place.
QStringList form_texts(const ToDoApp& app) {
    return {app.to_do_entry->text(), app.description_entry->text(), app.time_entry->text()};
}

// Adds tasks "t1".."tN" with description "d" and N minutes.
void add_numbered(AppUnderTest& app, int from, int to) {
    // Both ends are included: 1 to 20 brings an empty queue exactly to its limit. The number
    // doubles as the minutes, so the entries differ from one another.
    for (int i = from; i <= to; ++i)
        app.add(QString("t%1").arg(i), "d", QString::number(i));
}

// Spelled with the spacing the app itself writes, because several tests compare the file with this
// text byte for byte after the app has saved.
const std::string two_saved_tasks =
    R"({"to_do_list": [{"to_do": "T1", "description": "one", "target_time": 1}, )"
    R"({"to_do": "T2", "description": "two", "target_time": 2}], "completed_tasks": []})";

} // namespace

// Qt Test calls the private slots one after another on a single object. The class has no fields,
// so what a test needs must be set up inside its own slot and no order between slots matters.
class TestQueueOperations : public QObject {
    Q_OBJECT

private slots:
    // Adds twice, first with no file present and then behind an existing entry, to show that the
    // second save writes the whole state again and not just the new task.
    void add_appends_a_row_clears_the_form_and_saves() {
        TestHome home;
        AppUnderTest app(home);
        app.add("Report", "outline", "30");

        QCOMPARE(app->to_do_listbox->rows(), QStringList{"Report - outline (30 mins)"});
        // The parentheses around the braced list are needed: QCOMPARE is a macro, and the
        // preprocessor would otherwise split its arguments at the commas inside the braces.
        QCOMPARE(app->to_do_list.tasks(), (std::vector<Task>{{"Report", "outline", 30}}));
        QCOMPARE(form_texts(*app.app), (QStringList{"", "", ""}));
        QCOMPARE(app.messages->boxes.size(), 0u);
        QCOMPARE(home.saved_state(),
                 std::optional<std::string>(
                     R"({"to_do_list": [{"to_do": "Report", "description": "outline", )"
                     R"("target_time": 30}], "completed_tasks": []})"));

        // An empty description and a negative number both pass. The row keeps its fixed
        // separators, so "Mail" + " - " + "" + " (-5 mins)" has two spaces after the dash.
        app.add("Mail", "", "-5");
        QCOMPARE(app->to_do_listbox->rows(),
                 (QStringList{"Report - outline (30 mins)", "Mail -  (-5 mins)"}));
        QCOMPARE(home.saved_state(),
                 std::optional<std::string>(
                     R"({"to_do_list": [{"to_do": "Report", "description": "outline", )"
                     R"("target_time": 30}, {"to_do": "Mail", "description": "", )"
                     R"("target_time": -5}], "completed_tasks": []})"));
    }

    // Names and descriptions keep their outer spaces, while the minutes are read leniently: blanks
    // around the number, a plus sign, a leading zero and single underscores between digits are
    // accepted, so " +0_1_5\t" gives 15.
    void add_takes_texts_as_typed_and_reads_the_minutes() {
        TestHome home;
        AppUnderTest app(home);
        app.add("  Report ", " outline  ", " +0_1_5\t");
        QCOMPARE(app->to_do_list.tasks(), (std::vector<Task>{{"  Report ", " outline  ", 15}}));
        // The spaces add up from the parts: "  Report " and " - " give two before the dash, and "
        // outline  " and " (15 mins)" give three before the bracket.
        QCOMPARE(app->to_do_listbox->rows(), QStringList{"  Report  -  outline   (15 mins)"});
    }

    // Minutes are the one field that must hold something readable. Zero counts as readable, so
    // this add goes through without a message and is saved.
    void empty_name_and_description_are_accepted() {
        TestHome home;
        AppUnderTest app(home);
        app.add("", "", "0");
        QCOMPARE(app.messages->boxes.size(), 0u);
        QCOMPARE(app->to_do_listbox->rows(), QStringList{" -  (0 mins)"});
        QCOMPARE(home.saved_state(),
                 std::optional<std::string>(
                     R"({"to_do_list": [{"to_do": "", "description": "", "target_time": 0}], )"
                     R"("completed_tasks": []})"));
    }

    void unreadable_minutes_give_input_error_data() {
        QTest::addColumn<QString>("minutes");
        QTest::newRow("decimal") << "15.5";
        QTest::newRow("unit") << "15 min";
        QTest::newRow("empty") << "";
        // A single underscore between digits is accepted, as the test of typed texts shows; two in
        // a row are not.
        QTest::newRow("double underscore") << "1__5";
        // This is 2^63, one more than a signed 64-bit integer can hold. It must be refused like
        // other unreadable input, not wrapped round to a negative number.
        QTest::newRow("too large") << "9223372036854775808";
    }

    // A refused add must leave no trace: no entry, no row and no file, with the form still holding
    // what was typed so that the user can correct it.
    void unreadable_minutes_give_input_error() {
        QFETCH(QString, minutes);
        TestHome home;
        AppUnderTest app(home);
        app.add("Report", "outline", minutes);

        // QVERIFY leaves the slot when its check fails, so front() below is reached only after
        // this has passed.
        QVERIFY(expect_one_box(*app.messages));
        const RecordingMessages::Box& box = app.messages->boxes.front();
        QCOMPARE(box.kind, MessageKind::Error);
        QCOMPARE(box.title, QString("Input Error"));
        QCOMPARE(box.text, QString("Targeted time must be a number."));
        QCOMPARE(form_texts(*app.app), (QStringList{"Report", "outline", minutes}));
        QVERIFY(app->to_do_list.empty());
        QCOMPARE(app->to_do_listbox->count(), 0);
        // An empty optional means that there is no file at all. The home started without one, so a
        // save made before the minutes were checked would show up here.
        QCOMPARE(home.saved_state(), std::optional<std::string>());
    }

    // Pins the limit from both sides: the add that makes 20 must succeed silently, and the next
    // one must change neither queue, list nor file.
    void twentieth_task_accepted_twenty_first_refused() {
        TestHome home;
        AppUnderTest app(home);
        add_numbered(app, 1, 19);
        app.add("t20", "d", "20");
        QCOMPARE(app.messages->boxes.size(), 0u);
        QCOMPARE(app->to_do_list.size(), 20u);
        QCOMPARE(app->to_do_listbox->count(), 20);
        // Taken while the queue holds exactly 20 tasks, so that the comparison at the end shows
        // the refused add did not alter the file.
        const auto saved = home.saved_state();

        app.add("t21", "d", "21");
        QVERIFY(expect_one_box(*app.messages));
        const RecordingMessages::Box& box = app.messages->boxes.front();
        QCOMPARE(box.kind, MessageKind::Warning);
        QCOMPARE(box.title, QString("Queue Full"));
        QCOMPARE(box.text, QString("Only 20 tasks are allowed in the queue."));
        // The refused task stays in the form, so the user can make room and add it without typing
        // it again.
        QCOMPARE(form_texts(*app.app), (QStringList{"t21", "d", "21"}));
        QCOMPARE(app->to_do_list.size(), 20u);
        QCOMPARE(app->to_do_listbox->count(), 20);
        QCOMPARE(home.saved_state(), saved);
    }

    // Both refusals apply here, a full queue and the unreadable "soon". The single box must name
    // the minutes, which fixes the order of the two checks in the add.
    void input_error_is_checked_before_queue_full() {
        TestHome home;
        AppUnderTest app(home);
        add_numbered(app, 1, 20);
        app.add("t21", "d", "soon");
        QVERIFY(expect_one_box(*app.messages));
        QCOMPARE(app.last_box_title(), QString("Input Error"));
        QCOMPARE(form_texts(*app.app), (QStringList{"t21", "d", "soon"}));
    }

    void the_limit_counts_loaded_entries() {
        // A file may hold more than the form allows; the form still refuses.
        std::string tasks;
        // The separator goes in front of each entry but the first, which keeps the array valid
        // JSON without a trailing comma.
        for (int i = 0; i < 21; ++i)
            tasks += std::string(i ? ", " : "") +
                     R"({"to_do": "x", "description": "", "target_time": 1})";
        TestHome home;
        home.write_saved_state(R"({"to_do_list": [)" + tasks + R"(], "completed_tasks": []})");
        AppUnderTest app(home);
        // Loading does not cut the queue down to the limit; all 21 entries are kept.
        QCOMPARE(app->to_do_list.size(), 21u);
        // The input itself is valid, so the limit alone can refuse it. With 21 entries already
        // loaded, a check for exactly 20 would let this add through; the check has to cover larger
        // sizes too.
        app.add("y", "", "1");
        QCOMPARE(app.last_box_title(), QString("Queue Full"));
        QCOMPARE(app->to_do_list.size(), 21u);
    }

    void start_working_shows_each_entry_once() {
        TestHome home;
        home.write_saved_state(two_saved_tasks);
        AppUnderTest app(home);
        // Loading fills to_do_list but builds no rows. Those appear with "Start Working".
        QCOMPARE(app->to_do_listbox->count(), 0);

        app->start_working_button->click();
        // The second press shows that the list is rebuilt and not appended to; otherwise there
        // would be four rows.
        app->start_working_button->click();
        QCOMPARE(app->to_do_listbox->rows(),
                 (QStringList{"T1 - one (1 mins)", "T2 - two (2 mins)"}));
        QCOMPARE(home.saved_state(), std::optional<std::string>(two_saved_tasks));
        QCOMPARE(app.messages->boxes.size(), 0u);
    }

    void start_working_keeps_the_selection_but_shows_no_selected_row() {
        TestHome home;
        home.write_saved_state(two_saved_tasks);
        AppUnderTest app(home);
        app->start_working_button->click();
        app.select_queue_row(1);
        QCOMPARE(app->selected_task, std::optional<Task>(Task{"T2", "two", 2}));

        // Rebuilding the rows drops the list's own selection, but selected_task must survive it.
        // The two may therefore disagree, and the delete below goes by the selected row.
        app->start_working_button->click();
        QCOMPARE(app->to_do_listbox->selected_row(), -1);
        QCOMPARE(app->selected_task, std::optional<Task>(Task{"T2", "two", 2}));

        // With no row selected there is nothing to delete, whatever selected_task holds.
        app->delete_button->click();
        QCOMPARE(app.last_box_title(), QString("No Selection"));
        QCOMPARE(app->to_do_list.size(), 2u);
        QCOMPARE(app->selected_task, std::optional<Task>(Task{"T2", "two", 2}));
    }

    // Rows leave the list with their entries, so an emptied queue has no row left for
    // "Start Working" to clear; what is checked is that the refill brings none back.
    void start_working_after_the_last_delete_shows_no_row() {
        TestHome home;
        AppUnderTest app(home);
        app.add("a", "", "1");
        app.select_queue_row(0);
        app->delete_button->click();
        QCOMPARE(app->to_do_listbox->count(), 0);
        // The refill takes its rows from the queue, which is empty by now, so the deleted task
        // must not come back.
        app->start_working_button->click();
        QCOMPARE(app->to_do_listbox->count(), 0);
        QVERIFY(app->to_do_list.empty());
    }

    void on_select_task_follows_the_selected_row() {
        TestHome home;
        AppUnderTest app(home);
        app.add("a", "x", "1");
        app.add("b", "y", "2");

        app.select_queue_row(1);
        QCOMPARE(app->selected_task, std::optional<Task>(Task{"b", "y", 2}));
        app.select_queue_row(0);
        QCOMPARE(app->selected_task, std::optional<Task>(Task{"a", "x", 1}));

        // Clearing the selection by hand reaches the app through the list's signal, unlike the
        // refill by "Start Working", which leaves selected_task as it was.
        app->to_do_listbox->clearSelection();
        QCOMPARE(app->selected_task, std::optional<Task>());

        // A notice while no row is selected empties the selection.
        app.select_queue_row(1);
        app->to_do_listbox->clearSelection();
        app.select_queue_row(1);
        {
            // The blocker silences the list's signals until the end of this block, so the row is
            // deselected without the app hearing of it.
            const QSignalBlocker quiet(app->to_do_listbox);
            app->to_do_listbox->clearSelection();
        }
        // Confirms that selected_task is still set after the silent change. Without this the last
        // comparison could pass even if on_select_task did nothing.
        QVERIFY(app->selected_task.has_value());
        app->on_select_task();
        QCOMPARE(app->selected_task, std::optional<Task>());
    }

    void selecting_text_in_the_to_do_field_empties_the_selection() {
        TestHome home;
        AppUnderTest app(home);
        app.add("a", "x", "1");
        app.select_queue_row(0);
        QVERIFY(app->selected_task.has_value());

        // The field needs some text first, because selectAll on an empty field selects nothing and
        // so would not take the selection away from the list.
        app->to_do_entry->setText("typed");
        app->to_do_entry->selectAll();
        QCOMPARE(app->to_do_listbox->selected_row(), -1);
        QCOMPARE(app->selected_task, std::optional<Task>());
    }

    void delete_without_a_selected_row_is_refused() {
        TestHome home;
        home.write_saved_state(two_saved_tasks);
        AppUnderTest app(home);
        // Puts two rows on screen with none selected, so the refusal comes from the missing
        // selection and not from an empty list.
        app->start_working_button->click();
        app->delete_button->click();

        QVERIFY(expect_one_box(*app.messages));
        const RecordingMessages::Box& box = app.messages->boxes.front();
        QCOMPARE(box.kind, MessageKind::Warning);
        QCOMPARE(box.title, QString("No Selection"));
        QCOMPARE(box.text, QString("Please select a task to delete."));
        QCOMPARE(app->to_do_list.size(), 2u);
        QCOMPARE(app->to_do_listbox->count(), 2);
        QCOMPARE(home.saved_state(), std::optional<std::string>(two_saved_tasks));
    }

    void delete_removes_the_selected_row_and_its_entry_data() {
        // "row" is the row to delete, and "left" holds the texts expected afterwards, both in the
        // list box and in the queue.
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("left");
        // Rows 0 and 2 hold equal tasks; either goes, and only it.
        QTest::newRow("first of two equal") << 0 << QStringList{"b - y (2 mins)", "a - x (1 mins)"};
        QTest::newRow("middle") << 1 << QStringList{"a - x (1 mins)", "a - x (1 mins)"};
        QTest::newRow("second of two equal")
            << 2 << QStringList{"a - x (1 mins)", "b - y (2 mins)"};
    }

    void delete_removes_the_selected_row_and_its_entry() {
        QFETCH(int, row);
        QFETCH(QStringList, left);
        TestHome home;
        AppUnderTest app(home);
        app.add("a", "x", "1");
        app.add("b", "y", "2");
        app.add("a", "x", "1");
        app.select_queue_row(row);
        // Remembered before the delete, because the deleted task must remain in selected_task
        // afterwards.
        const std::optional<Task> selected = app->selected_task;

        app->delete_button->click();
        QCOMPARE(app.messages->boxes.size(), 0u);
        QCOMPARE(app->to_do_listbox->rows(), left);
        // Checks the queue apart from the list box: taking the right row away but the wrong entry
        // would pass the comparison above and fail here.
        QCOMPARE(queue_lines(*app.app), left);
        QCOMPARE(app->selected_task, selected); // delete leaves the selection alone
        // No neighbour inherits the deleted row's selection: a second press has nothing to
        // delete.
        QCOMPARE(app->to_do_listbox->selected_row(), -1);
        // Taken after the first delete, so it serves both as the reference for the refused second
        // press and as the text checked against the expected JSON below.
        const auto saved = home.saved_state();
        app->delete_button->click();
        QCOMPARE(app.last_box_title(), QString("No Selection"));
        QCOMPARE(app->to_do_list.size(), 2u);
        QCOMPARE(home.saved_state(), saved);
        const std::string a = R"({"to_do": "a", "description": "x", "target_time": 1})";
        const std::string b = R"({"to_do": "b", "description": "y", "target_time": 2})";
        // Derives the expected file from the expected rows: after deleting row 0, left starts with
        // "b - y", so b is written first and a second.
        const std::string first = left[0].startsWith('a') ? a : b;
        const std::string second = left[1].startsWith('a') ? a : b;
        QCOMPARE(saved, std::optional<std::string>(R"({"to_do_list": [)" + first + ", " + second +
                                                   R"(], "completed_tasks": []})"));

        // Refilling must show the same rows: row i still shows entry i.
        app->start_working_button->click();
        QCOMPARE(app->to_do_listbox->rows(), left);
    }

    // Before the first "Start Working" the list shows only rows added in this run, so row i
    // is not entry i; every action must still act on the entry its row shows.
    void rows_added_before_start_working_act_on_their_own_entries() {
        TestHome home;
        home.write_saved_state(two_saved_tasks);
        AppUnderTest app(home);
        app.add("T3", "three", "3");
        QCOMPARE(app->to_do_listbox->rows(), QStringList{"T3 - three (3 mins)"});

        // Row 0 stands for the third entry here, as T1 and T2 were loaded without rows. Using the
        // row number as a queue position would select T1.
        app.select_queue_row(0);
        QCOMPARE(app->selected_task, std::optional<Task>(Task{"T3", "three", 3}));

        app->delete_button->click();
        QCOMPARE(app.messages->boxes.size(), 0u);
        QCOMPARE(app->to_do_list.tasks(), (std::vector<Task>{{"T1", "one", 1}, {"T2", "two", 2}}));
        QCOMPARE(app->to_do_listbox->count(), 0);
        // With T3 gone the queue is back to the loaded tasks, so the save must reproduce the
        // starting file exactly.
        QCOMPARE(home.saved_state(), std::optional<std::string>(two_saved_tasks));
    }

    void cherrypicking_a_row_added_before_start_working_removes_that_row() {
        TestHome home;
        home.write_saved_state(two_saved_tasks);
        AppUnderTest app(home);
        app.add("T3", "three", "3");
        app.add("T4", "four", "4");
        // Row 1 shows T4, which is at position 3 of the queue behind T1, T2 and T3. The start must
        // take that entry out and remove its row.
        app.select_queue_row(1);
        app->start_button->click();

        QCOMPARE(app->active_task, std::optional<Task>(Task{"T4", "four", 4}));
        QCOMPARE(app->to_do_listbox->rows(), QStringList{"T3 - three (3 mins)"});
        QCOMPARE(app->to_do_list.tasks(),
                 (std::vector<Task>{{"T1", "one", 1}, {"T2", "two", 2}, {"T3", "three", 3}}));
    }

    void random_start_of_an_unshown_entry_removes_no_row() {
        TestHome home;
        home.write_saved_state(two_saved_tasks);
        AppUnderTest app(home);
        app.add("T3", "three", "3");
        // Makes the next random choice fall on position 0, which is T1, a loaded entry without a
        // row. No row is selected, so the start below picks at random.
        app.random->queue_pick(0);
        app->start_button->click();
        QCOMPARE(app->active_task, std::optional<Task>(Task{"T1", "one", 1}));
        QCOMPARE(app->to_do_listbox->rows(), QStringList{"T3 - three (3 mins)"});

        // The cancelled task comes back as a row tied to its new entry at the end.
        app->cancel_button->click();
        QCOMPARE(app->to_do_listbox->rows(),
                 (QStringList{"T3 - three (3 mins)", "T1 - one (1 mins)"}));
        app.select_queue_row(1);
        QCOMPARE(app->selected_task, std::optional<Task>(Task{"T1", "one", 1}));
        app.select_queue_row(0);
        app->delete_button->click();
        // The start left T2, T3, the cancel made it T2, T3, T1, and deleting row 0 took out T3.
        // Treating row 0 as position 0 would have removed T2 instead.
        QCOMPARE(app->to_do_list.tasks(), (std::vector<Task>{{"T2", "two", 2}, {"T1", "one", 1}}));
        QCOMPARE(app->to_do_listbox->rows(), QStringList{"T1 - one (1 mins)"});
    }

    void equal_task_before_start_working_keeps_a_row_for_an_entry_that_stays() {
        // A start removes the first equal entry, here the loaded one that has no row; the
        // row stays and still shows an entry that is in the queue.
        TestHome home;
        home.write_saved_state(
            R"({"to_do_list": [{"to_do": "A", "description": "", "target_time": 1}], )"
            R"("completed_tasks": []})");
        AppUnderTest app(home);
        app.add("A", "", "1");
        // The queue now holds two equal tasks, the loaded one at position 0 without a row and the
        // added one at position 1 with row 0.
        app.select_queue_row(0);
        app->start_button->click();
        QCOMPARE(app->active_task, std::optional<Task>(Task{"A", "", 1}));
        QCOMPARE(app->to_do_list.size(), 1u);
        QCOMPARE(app->to_do_listbox->rows(), QStringList{"A -  (1 mins)"});

        // The row is still selected; deleting it takes the entry it was built from.
        QCOMPARE(app->to_do_listbox->selected_row(), 0);
        app->delete_button->click();
        QCOMPARE(app.messages->boxes.size(), 0u);
        QVERIFY(app->to_do_list.empty());
        QCOMPARE(app->to_do_listbox->count(), 0);
    }

    // A pasted text longer than a task takes is refused with a word, never cut short unseen;
    // the limit counts characters as a user does, an emoji (two UTF-16 units) as one.
    void an_over_long_text_is_refused_not_cut_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("name_length");
        QTest::addColumn<int>("description_length");
        QTest::addColumn<QString>("refusal");
        // One UTF-16 unit but two bytes in UTF-8, so 32,767 of them would be refused if the limit
        // counted bytes.
        const QString accent(QChar(0x00e9));
        // Outside the 16-bit range, so 32,767 of these take 65,534 UTF-16 units and would be
        // refused if the limit counted units.
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        // An empty refusal marks a row whose text must be accepted whole.
        QTest::newRow("both at the limit") << accent << 32767 << 32767 << QString();
        QTest::newRow("name one over")
            << accent << 32768 << 10 << "The name is 32,768 characters long";
        QTest::newRow("description far over")
            << accent << 5 << 100000 << "The description is 100,000 characters long";
        QTest::newRow("emoji at the limit") << emoji << 32767 << 1 << QString();
        QTest::newRow("emoji one over")
            << emoji << 32768 << 1 << "The name is 32,768 characters long";
    }
    void an_over_long_text_is_refused_not_cut() {
        QFETCH(QString, unit);
        QFETCH(int, name_length);
        QFETCH(int, description_length);
        QFETCH(QString, refusal);
        TestHome home;
        AppUnderTest app(home);
        const QString name = unit.repeated(name_length);
        const QString description = unit.repeated(description_length);
        app.add(name, description, "5");
        // The fields take the whole paste.
        if (!refusal.isEmpty()) {
            QCOMPARE(app->to_do_entry->text(), name);
            QCOMPARE(app->description_entry->text(), description);
            QCOMPARE(app.last_box_title(), QString("Text Too Long"));
            const QString text = app.messages->boxes.back().text;
            // Compares just the beginning, which names the offending field and its length; the
            // limit itself is looked for separately below.
            QVERIFY2(text.startsWith(refusal), qPrintable(text));
            QVERIFY(text.contains("at most 32,767 characters"));
            QVERIFY(app->to_do_list.empty());
            QVERIFY(!home.saved_state());
            // A refused row ends here. What follows applies to accepted texts, where an entry must
            // exist before it can be indexed.
            return;
        }
        QVERIFY(app.messages->boxes.empty());
        QCOMPARE(app->to_do_list.size(), 1u);
        // Compares the stored text in full, so a silent cut or a split emoji would be noticed even
        // though the add succeeded.
        QCOMPARE(QString::fromStdString(app->to_do_list[0].to_do), name);
        QCOMPARE(QString::fromStdString(app->to_do_list[0].description), description);
    }

    // A full queue is what a user must hear of first: shortening the text would not help.
    void a_full_queue_is_named_before_a_long_text() {
        TestHome home;
        AppUnderTest app(home);
        // The bound is read from the app, so the queue is filled to its limit even if that number
        // changes.
        for (std::size_t i = 0; i < app->max_tasks; ++i)
            app.add(QString("Task %1").arg(i), "d", "5");
        QVERIFY(app.messages->boxes.empty());
        // At 40,000 characters the name is over its own limit as well, so both refusals apply and
        // the title tells which check comes first.
        app.add(QString(40000, 'x'), "d", "5");
        QCOMPARE(app.last_box_title(), QString("Queue Full"));
        QCOMPARE(app->to_do_list.size(), app->max_tasks);
    }
};

// Supplies main() with an application object, which widgets need. The .moc include must stay as
// well, because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestQueueOperations)
#include "test_queue_operations.moc"
