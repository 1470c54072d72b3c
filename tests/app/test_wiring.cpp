// Each button of the main window invokes its own operation, once; Return in a field
// invokes nothing.
#include "app/list_box.h"
#include "tests/support/app_fixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The adjacent raw strings join into one JSON text. Mail has an empty description, so its row
// reads "Mail -  (5 mins)" with two spaces; no task is completed yet, so a completed line seen
// later comes from the test itself.
const char* const two_saved_tasks =
    R"({"to_do_list": [{"to_do": "Report", "description": "outline", "target_time": 30}, )"
    R"({"to_do": "Mail", "description": "", "target_time": 5}], "completed_tasks": []})";

} // namespace

// Each slot declares home before the app that is built on it, so the app is destroyed first.
class TestWiring : public QObject {
    Q_OBJECT

private slots:
    void add_button_adds_from_the_form() {
        TestHome home;
        AppUnderTest app(home);
        // "x" is no number of minutes, so the box shows that the click reached the add. The valid
        // add below must then leave exactly one entry: the refused one left none.
        app.add("Report", "outline", "x");
        QVERIFY(expect_one_box(*app.messages));
        QCOMPARE(app.last_box_title(), QString("Input Error"));
        app.add("Report", "outline", "30");
        QCOMPARE(app->to_do_list.size(), std::size_t{1});
        QCOMPARE(app->to_do_listbox->rows(), QStringList{"Report - outline (30 mins)"});
    }

    void delete_button_deletes_the_selected_task() {
        TestHome home;
        AppUnderTest app(home);
        // With nothing selected, the title of the refusal is enough to tell which operation ran.
        app->delete_button->click();
        QVERIFY(expect_one_box(*app.messages));
        QCOMPARE(app.last_box_title(), QString("No Selection"));
    }

    void start_button_starts_a_task() {
        TestHome home;
        AppUnderTest app(home);
        app->start_button->click();
        QVERIFY(expect_one_box(*app.messages));
        QCOMPARE(app.last_box_title(), QString("No Tasks"));
    }

    void start_working_button_refills_the_queue_list() {
        TestHome home;
        home.write_saved_state(two_saved_tasks);
        AppUnderTest app(home);
        QCOMPARE(app->to_do_listbox->count(), 0);
        // Saved tasks are not listed at startup, so the two rows can only come from this click.
        app->start_working_button->click();
        QCOMPARE(app->to_do_listbox->rows(),
                 QStringList({"Report - outline (30 mins)", "Mail -  (5 mins)"}));
    }

    void done_and_cancel_buttons_end_the_active_task() {
        TestHome home;
        home.write_saved_state(two_saved_tasks);
        AppUnderTest app(home);
        // Start works on the loaded queue although the list box has not been filled. Either task
        // may be picked, since the checks below only count entries.
        app->start_button->click();
        QVERIFY(app->active_task);
        QVERIFY(app->cancel_button->isEnabled());
        app->cancel_button->click();
        QCOMPARE(app->active_task, std::nullopt);
        QCOMPARE(app->to_do_list.size(), std::size_t{2});
        QVERIFY(app->completed_tasks.empty());

        app->start_button->click();
        QVERIFY(app->done_button->isEnabled());
        app->done_button->click();
        QCOMPARE(app->active_task, std::nullopt);
        QCOMPARE(app->completed_tasks.size(), std::size_t{1});
        QCOMPARE(app->completed_listbox->count(), 1);
        QVERIFY(app.messages->boxes.empty());
    }

    void wrap_up_button_files_the_day() {
        TestHome home;
        AppUnderTest app(home);
        QVERIFY(!home.history());
        app->wrap_up_button->click();
        QVERIFY(home.history());
        QVERIFY(app.messages->boxes.empty());
    }

    void historical_button_opens_a_history_window() {
        TestHome home;
        AppUnderTest app(home);
        QCOMPARE(history_windows().size(), 0);
        // Each click opens a window of its own. A button connected twice would already show 2
        // here.
        app->historical_button->click();
        QCOMPARE(history_windows().size(), 1);
        app->historical_button->click();
        QCOMPARE(history_windows().size(), 2);
    }

    void return_in_a_field_adds_nothing_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("key");
        // The order must match the fields list in the test, which is indexed by the same number.
        // Qt has separate key codes for Return and the keypad's Enter, so three fields give six
        // rows.
        const char* names[] = {"To Do", "Description", "Targeted Time"};
        for (int field = 0; field < 3; ++field) {
            QTest::addRow("Return in %s", names[field]) << field << int(Qt::Key_Return);
            QTest::addRow("Enter in %s", names[field]) << field << int(Qt::Key_Enter);
        }
    }
    void return_in_a_field_adds_nothing() {
        QFETCH(int, field);
        QFETCH(int, key);
        TestHome home;
        AppUnderTest app(home);
        app->root->show();
        QVERIFY(QTest::qWaitForWindowActive(app->root));
        const QList<QLineEdit*> fields{app->to_do_entry, app->description_entry, app->time_entry};
        const QStringList texts{"Report", "outline", "30"};
        for (int i = 0; i < 3; ++i)
            fields[i]->setText(texts[i]);
        fields[field]->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(fields[field], Qt::Key(key));
        // The form holds a valid task, so an add set off by the key would succeed and show up here
        // as an entry, a row and a saved file.
        QVERIFY(app->to_do_list.empty());
        QCOMPARE(app->to_do_listbox->count(), 0);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(fields[i]->text(), texts[i]);
        QVERIFY(app.messages->boxes.empty());
        QVERIFY(!home.saved_state());
    }
};

QTEST_MAIN(TestWiring)
#include "test_wiring.moc"
