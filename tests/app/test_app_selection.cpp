// The selection in the main window: a queue row sets selected_task, and a selection
// anywhere else in the window (or in a history window) takes the row and empties it.
#include "app/list_box.h"
#include "tests/support/app_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the real window through its widgets and, after a step, compares the queue list's selected
// row with selected_task, and with the focus where keys matter. The two can part: a redraw drops
// the row and keeps the task, so the tests look at both where that counts. A shared helper brings
// the app to a known start, two tasks queued and the second selected, from which a lost selection
// shows as a change. Tests that rely on focus first show the window and wait until it is active,
// because a widget in an inactive window does not report hasFocus().
const Task first{"Report", "outline", 30};
const Task second{"Mail", "", 5};

// The places outside the queue whose selection takes the queue row. The three text values stand
// for line edits and share one path in the test; the others each need their own steps.
enum class Source {
    CompletedRow,
    CurrentTaskRow,
    ToDoText,
    DescriptionText,
    TimeText,
    HistoryText
};

// Gives null for a source that is not a line edit. The caller uses the result unchecked, so a new
// Source value needs its own case in the test's switch, or it lands in the default branch and
// dereferences null.
QLineEdit* field_of(ToDoApp& app, Source source) {
    switch (source) {
    case Source::ToDoText: return app.to_do_entry;
    case Source::DescriptionText: return app.description_entry;
    case Source::TimeText: return app.time_entry;
    default: return nullptr;
    }
}

// Passes a window that did not open on as null, so that the caller can fail with QVERIFY instead
// of crashing.
QPlainTextEdit* open_history_text(AppUnderTest& app) {
    QWidget* window = open_history(app);
    return window ? history_text_area(window) : nullptr;
}

// Two queued tasks shown in the list, the second one selected.
void queue_two_and_select_second(AppUnderTest& app) {
    // The typed strings must match the constants first and second: "30" has to come back as the
    // number 30 for the comparison with selected_task to hold.
    app.add("Report", "outline", "30");
    app.add("Mail", "", "5");
    QCOMPARE(app->to_do_listbox->count(), 2);
    app.select_queue_row(1);
    // A failed check in here returns from this helper alone; the calling test is marked as failed
    // but still runs on.
    QCOMPARE(app->selected_task, std::optional<Task>(second));
}

} // namespace

// Lets the test table store a Source and QFETCH read it back. The macro specializes a Qt template,
// so it must stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Source)

class TestAppSelection : public QObject {
    Q_OBJECT

private slots:
    void a_queue_row_selects_its_task() {
        TestHome home;
        AppUnderTest app(home);
        queue_two_and_select_second(app);
        // Moves from row 1 to row 0, so the task must be replaced, not merely set once.
        app.select_queue_row(0);
        QCOMPARE(app->selected_task, std::optional<Task>(first));
        // Emptying the queue's own selection also empties selected_task, without a selection
        // elsewhere.
        app->to_do_listbox->clearSelection();
        QCOMPARE(app->selected_task, std::nullopt);
    }

    void a_selection_elsewhere_takes_the_queue_row_data() {
        QTest::addColumn<Source>("source");
        QTest::newRow("completed list row") << Source::CompletedRow;
        QTest::newRow("current-task line") << Source::CurrentTaskRow;
        QTest::newRow("text in To Do") << Source::ToDoText;
        QTest::newRow("text in Description") << Source::DescriptionText;
        QTest::newRow("text in Targeted Time") << Source::TimeText;
        QTest::newRow("text in a history window") << Source::HistoryText;
    }
    void a_selection_elsewhere_takes_the_queue_row() {
        QFETCH(Source, source);
        TestHome home;
        // The history needs a day in it, or the history window would hold no summary to select.
        home.write_history(R"({"2026-12-14": ["Plan - Targeted: 10 mins, Actual: 12 mins"]})");
        AppUnderTest app(home);
        queue_two_and_select_second(app);

        switch (source) {
        case Source::CompletedRow:
            // The row goes straight into the widget: the test needs something to select, not a
            // task that was really finished.
            app->completed_listbox->addItem("Plan - Targeted: 10 mins, Actual: 12 mins");
            app->completed_listbox->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
            break;
        case Source::CurrentTaskRow:
            app->active_task_display->addItem("Plan - draft");
            app->active_task_display->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
            break;
        case Source::HistoryText: {
            QPlainTextEdit* text = open_history_text(app);
            QVERIFY(text);
            QVERIFY(app->selected_task); // opening the window selects nothing
            text->selectAll();
            break;
        }
        // Covers the three line edits. Characters 0 to 4 are selected, which is "typed" out of
        // "typed text".
        default: {
            QLineEdit* field = field_of(*app.app, source);
            field->setText("typed text");
            field->setSelection(0, 5);
            break;
        }
        }
        // The highlight and the data must go together; a row still shown as selected while
        // selected_task is empty would mislead the user.
        QCOMPARE(app->to_do_listbox->selected_row(), -1);
        QCOMPARE(app->selected_task, std::nullopt);
    }

    void tab_into_a_field_selects_its_text_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("empties_selected_task");
        // Makes six rows, two for each of the three fields. With text, Tab selects it and the
        // queue row is lost; an empty field has nothing to select, so the row stays.
        for (int field = 0; field < 3; ++field) {
            QTest::addRow("field %d with text", field) << field << "15" << true;
            QTest::addRow("field %d empty", field) << field << "" << false;
        }
    }
    void tab_into_a_field_selects_its_text() {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(bool, empties_selected_task);
        TestHome home;
        AppUnderTest app(home);
        app->root->show();
        QVERIFY(QTest::qWaitForWindowActive(app->root));
        queue_two_and_select_second(app);
        QLineEdit* entry =
            QList<QLineEdit*>{app->to_do_entry, app->description_entry, app->time_entry}[field];
        entry->setText(text);
        // Leaves the field with no selection, so text found selected later was selected by the Tab
        // focus.
        entry->setCursorPosition(0);
        // The focus has to be elsewhere first: setFocus on a widget that already has it sends no
        // focus event, and the To Do rows would then test nothing.
        app->add_button->setFocus(Qt::OtherFocusReason); // the add left the focus in To Do

        entry->setFocus(Qt::TabFocusReason);
        QVERIFY(entry->hasFocus());
        QCOMPARE(entry->selectedText(), text);
        QCOMPARE(app->selected_task.has_value(), !empties_selected_task);
        QCOMPARE(app->to_do_listbox->selected_row() == 1, !empties_selected_task);
    }

    void tab_key_moves_from_field_to_field_selecting() {
        TestHome home;
        AppUnderTest app(home);
        app->root->show();
        QVERIFY(QTest::qWaitForWindowActive(app->root));
        queue_two_and_select_second(app);
        app->description_entry->setText("outline");
        app->to_do_entry->setFocus(Qt::MouseFocusReason);
        QVERIFY(app->selected_task); // focus alone, with no text selected, takes nothing
        // A real key press, so the order of the fields is tested along with the selecting: To Do
        // must lead to Description.
        QTest::keyClick(app->to_do_entry, Qt::Key_Tab);
        QVERIFY(app->description_entry->hasFocus());
        QCOMPARE(app->description_entry->selectedText(), QString("outline"));
        QCOMPARE(app->selected_task, std::nullopt);
    }

    // Tab or Shift+Tab into the queue selects the row a screen reader then names, so that
    // "Start Task" starts that row as a cherrypick and "Delete Task" removes it. The random
    // draw is scripted to a different row, so a start that is not the cherrypick shows.
    void keyboard_focus_selects_the_queue_row_it_lands_on_data() {
        QTest::addColumn<bool>("after_a_start");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<bool>("delete_it");
        QTest::newRow("Tab from Start Working, then Start Task") << false << false << false;
        QTest::newRow("Shift+Tab from Start Task, then Start Task") << false << true << false;
        QTest::newRow("Shift+Tab from Start Task, then Delete Task") << false << true << true;
        // The current row was started and is gone: the focus comes back to the first row.
        QTest::newRow("after DONE!!!, Shift+Tab, then Start Task") << true << true << false;
        QTest::newRow("after DONE!!!, Shift+Tab, then Delete Task") << true << true << true;
    }
    void keyboard_focus_selects_the_queue_row_it_lands_on() {
        QFETCH(bool, after_a_start);
        QFETCH(bool, backwards);
        QFETCH(bool, delete_it);
        TestHome home;
        AppUnderTest app(home);
        app->root->show();
        QVERIFY(QTest::qWaitForWindowActive(app->root));
        app.add("Alpha", "first", "5");
        app.add("Bravo", "second", "10");
        app.add("Charlie", "third", "15");
        app.add("Delta", "fourth", "20");
        // Read before the optional first start, so the check at the end counts that start as well.
        const int cherrypicks = app->cherrypick_count;
        if (after_a_start) {
            // Tab from Start Working lands on row 0 and selects Alpha, so the click starts Alpha
            // as a cherrypick and takes it out of the queue.
            app->start_working_button->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(app->start_working_button, Qt::Key_Tab);
            app->start_button->click();
            QCOMPARE(app->active_task, std::optional<Task>(Task{"Alpha", "first", 5}));
            app->done_button->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(app->done_button, Qt::Key_Space);
            QVERIFY(app->start_button->hasFocus());
        }
        // Row 0 holds Alpha in the full queue, and Bravo once Alpha has been started.
        const Task expected =
            after_a_start ? Task{"Bravo", "second", 10} : Task{"Alpha", "first", 5};
        // Scripted after the first start, so the draw is still waiting when the start under test
        // comes.
        app.random->queue_pick(2);

        // Start Working stands before the queue in the Tab order and Start Task after it, so both
        // directions reach the same list.
        QWidget* from =
            backwards ? static_cast<QWidget*>(app->start_button) : app->start_working_button;
        from->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(from, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QVERIFY(app->to_do_listbox->hasFocus());
        QCOMPARE(app->to_do_listbox->currentRow(), 0);
        QCOMPARE(app->to_do_listbox->selected_row(), 0);
        QCOMPARE(app->selected_task, std::optional<Task>(expected));

        const std::size_t queued = app->to_do_list.size();
        if (delete_it) {
            app->delete_button->click();
            QCOMPARE(app.messages->boxes.size(), 0u);
            QCOMPARE(app->to_do_list.size(), queued - 1);
            // The smaller size shows that one entry went; this loop shows that it was the selected
            // one.
            for (const TaskQueue::Entry& entry : app->to_do_list)
                QVERIFY(entry.task != expected);
            QCOMPARE(queue_lines(*app.app), app->to_do_listbox->rows());
            return;
        }
        app->start_button->click();
        QCOMPARE(app->active_task, std::optional<Task>(expected));
        // The count falls by one for each cherrypick: by 1 for the start under test, by 2 when
        // Alpha was started before it.
        QCOMPARE(app->cherrypick_count, cherrypicks - (after_a_start ? 2 : 1));
    }

    // A click focuses and selects as before; focus from a click that misses the rows, or given
    // by the program, selects nothing. The other lists never select on focus: the completed
    // list, passed through by Tab, leaves the queue's row selected.
    void focus_that_is_not_the_keyboard_s_selects_nothing() {
        TestHome home;
        AppUnderTest app(home);
        app->root->show();
        QVERIFY(QTest::qWaitForWindowActive(app->root));
        app.add("Alpha", "first", "5");
        app.add("Bravo", "second", "10");

        app->to_do_listbox->setFocus(Qt::MouseFocusReason);
        QVERIFY(app->to_do_listbox->hasFocus());
        QCOMPARE(app->to_do_listbox->selected_row(), -1);
        // Takes the focus away, so that the next line gives the queue a new focus event, this time
        // with the program's reason.
        app->to_do_entry->setFocus(Qt::OtherFocusReason);
        app->to_do_listbox->setFocus(Qt::OtherFocusReason);
        QCOMPARE(app->to_do_listbox->selected_row(), -1);
        QCOMPARE(app->selected_task, std::nullopt);

        app.select_queue_row(1);
        // Gives the completed list a row it could wrongly select; an empty list would pass without
        // proving anything.
        app->completed_listbox->addItem("Plan - Target: 10 mins, Actual: 12 mins");
        app->active_task_display->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(app->active_task_display, Qt::Key_Tab);
        QVERIFY(app->completed_listbox->hasFocus());
        QCOMPARE(app->completed_listbox->selected_row(), -1);
        QCOMPARE(app->selected_task, std::optional<Task>(Task{"Bravo", "second", 10}));
    }

    // "Start Working" redraws the list without a selected row but keeps selected_task;
    // a later selection elsewhere still empties it although no row was shown selected.
    void start_working_keeps_selected_task_until_a_selection_elsewhere() {
        TestHome home;
        AppUnderTest app(home);
        queue_two_and_select_second(app);
        app->start_working_button->click();
        QCOMPARE(app->to_do_listbox->count(), 2);
        QCOMPARE(app->to_do_listbox->selected_row(), -1);
        QCOMPARE(app->selected_task, std::optional<Task>(second));

        // setText leaves nothing selected; it is selectAll that makes the selection which empties
        // selected_task.
        app->to_do_entry->setText("new");
        app->to_do_entry->selectAll();
        QCOMPARE(app->selected_task, std::nullopt);
    }
};

QTEST_MAIN(TestAppSelection)
#include "test_app_selection.moc"
