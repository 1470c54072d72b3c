// The daily wrap-up: filing the completion summaries under today's date, and leaving
// every file and list as it was when any step fails.
#include "app/list_box.h"
#include "storage/file_io.h"
#include "storage/wrap_up_record.h"
#include "tests/support/app_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <optional>
#include <string>

namespace {

QByteArray json_bytes(const char* text) { return QByteArray::fromStdString(json(text)); }

using Bytes = std::optional<std::string>;

// Adds a task to an empty queue, starts it and marks it done `seconds` later.
void complete(AppUnderTest& app, const QString& to_do, const QString& description,
              const QString& minutes, double seconds) {
    QVERIFY(app->to_do_list.empty());
    app.add(to_do, description, minutes);
    app->start_button->click();
    QVERIFY(app->active_task);
    app.clock->advance(seconds);
    app->done_button->click();
    QVERIFY(!app->active_task);
}

// The record a wrap-up leaves while it runs, as a crash at one of its steps would leave it:
// naming the history `named` and the saved state to follow.
void leave_record(const TestHome& home, const QString& named, const std::string& saved_after) {
    // No saved state named: as a record an earlier version wrote, which asks for no check.
    const WrapUpRecord record{identify_file(named).value(), saved_after, std::nullopt,
                              std::nullopt};
    write_bytes(home.path() + "/.kelvoth-wrap-up.json", record.write());
}

QString record_path(const TestHome& home) { return home.path() + "/.kelvoth-wrap-up.json"; }

const char* const summary_a = "A - x Target: 5 mins, Actual: 1.5 mins";
const char* const summary_b = "B - y Target: 1 mins, Actual: 0.5 mins";

} // namespace

class TestWrapUp : public QObject {
    Q_OBJECT

private slots:
    void first_wrap_up_creates_the_history() {
        TestHome home;
        AppUnderTest app(home);
        QCOMPARE(app->historical_file_name, home.history_path());
        complete(app, "A", "x", "5", 90);
        complete(app, "B", "y", "1", 30);
        QCOMPARE(app->completed_listbox->count(), 2);

        app->wrap_up_button->click();
        QVERIFY(app.messages->boxes.empty());
        QCOMPARE(home.history(),
                 Bytes(json("{'2026-12-15': ['A - x Target: 5 mins, Actual: 1.5 mins', "
                            "'B - y Target: 1 mins, Actual: 0.5 mins']}")));
        QCOMPARE(app->completed_listbox->count(), 0);
        QVERIFY(app->completed_tasks.empty());
        QCOMPARE(home.saved_state(), Bytes(json("{'to_do_list': [], 'completed_tasks': []}")));
    }

    void wrap_up_leaves_the_queue_and_the_active_task() {
        TestHome home;
        AppUnderTest app(home);
        complete(app, "A", "x", "5", 90);
        app.add("Q1", "", "1");
        app.add("Q2", "", "2");
        app.random->queue_pick(1);
        app->start_button->click();
        QCOMPARE(app->active_task, std::optional<Task>(Task{"Q2", "", 2}));

        app->wrap_up_button->click();
        QVERIFY(app.messages->boxes.empty());
        QCOMPARE(app->active_task, std::optional<Task>(Task{"Q2", "", 2}));
        QVERIFY(app->done_button->isEnabled());
        QCOMPARE(app->cherrypick_count, 3);
        QCOMPARE(app->to_do_list.size(), 1u);
        // The save point writes the active task where "Cancel Task" would put it.
        QCOMPARE(home.saved_state(),
                 Bytes(json("{'to_do_list': [{'to_do': 'Q1', 'description': '', 'target_time': 1}, "
                            "{'to_do': 'Q2', 'description': '', 'target_time': 2}], "
                            "'completed_tasks': []}")));
    }

    // Filing the day on its own is as exactly-once as the wrap-up: what it filed leaves the
    // saved state with it, and a wrap-up after it files nothing twice.
    void filing_the_day_on_its_own_files_each_summary_once() {
        TestHome home;
        AppUnderTest app(home);
        complete(app, "A", "x", "5", 90);
        app->save_to_history();
        QVERIFY(app.messages->boxes.empty());
        QVERIFY(app->completed_tasks.empty());
        QCOMPARE(home.saved_state(), Bytes(json("{'to_do_list': [], 'completed_tasks': []}")));
        app->wrap_up_button->click();
        app->save_to_history();
        QCOMPARE(home.history(), Bytes(json("{'2026-12-15': ['" + std::string(summary_a) + "']}")));
        QVERIFY(!QFileInfo::exists(record_path(home)));
    }

    // A crash after the history was replaced, then another version of the saved state put in
    // place before the next start (a backup restored, the other computer's copy arriving): the
    // start writes the recorded saved state, but keeps that version aside first, and says so;
    // the same start then merges what that version holds and the history lacks.
    void the_next_start_keeps_a_version_changed_since_the_crash() {
        TestHome home;
        const std::string filed = json("{'2026-12-15': ['s']}");
        home.write_history(filed);
        home.write_saved_state(json("{'to_do_list': [], 'completed_tasks': ['s']}"));
        const WrapUpRecord record{identify_file(home.history_path()).value(),
                                  json("{'to_do_list': [], 'completed_tasks': []}"),
                                  identify_file(home.saved_state_path()).value(),
                                  WrapUpRecord::Filed{"2026-12-15", 0, {"s"}}};
        write_bytes(record_path(home), record.write());
        const std::string other =
            json("{'to_do_list': [{'to_do': 'Other', 'description': '', 'target_time': 3}]}");
        write_bytes(home.saved_state_path() + ".new", other);
        QVERIFY(QFile::remove(home.saved_state_path()));
        QVERIFY(QFile::rename(home.saved_state_path() + ".new", home.saved_state_path()));

        AppUnderTest app(home);
        QCOMPARE(app.messages->boxes.size(), std::size_t{2});
        QCOMPARE(app.messages->boxes[0].title, QString("Saved Tasks Changed Elsewhere"));
        QCOMPARE(app.messages->boxes[1].title, QString("Copies Merged"));
        QVERIFY2(app.messages->boxes[0].text.contains(".changed-elsewhere-") &&
                     app.messages->boxes[0].text.endsWith(
                         "into your tasks at the next start or wrap-up; there is nothing you "
                         "need to do."),
                 qPrintable(app.messages->boxes[0].text));
        QVERIFY2(app.messages->boxes[1].text.contains(".changed-elsewhere-") &&
                     app.messages->boxes[1].text.contains(": 1 task added") &&
                     app.messages->boxes[1].text.contains("its own kept versions") &&
                     !app.messages->boxes[1].text.contains("sync tool"),
                 qPrintable(app.messages->boxes[1].text));
        // Its task merged, and nothing of it filed twice: the summary stays out.
        QCOMPARE(home.saved_state(), Bytes(json("{'to_do_list': [{'to_do': 'Other', "
                                                "'description': '', 'target_time': 3}], "
                                                "'completed_tasks': []}")));
        QVERIFY(QDir(home.path()).entryList({"todo_data.json.changed-elsewhere-*"}).isEmpty());
        QCOMPARE(home.history(), Bytes(filed));
        QVERIFY(app->completed_tasks.empty());
        QVERIFY(!QFileInfo::exists(record_path(home)));
    }

    // The recovery could not write the saved state; the file there is the one the wrap-up left,
    // superseded by the record, so the save that settles it later keeps nothing aside.
    void a_failed_recovery_then_a_save_calls_nothing_changed_elsewhere() {
        TestHome home;
        home.write_history(json("{'2026-12-15': ['s']}"));
        home.write_saved_state(json("{'to_do_list': [], 'completed_tasks': ['s']}"));
        const WrapUpRecord record{identify_file(home.history_path()).value(),
                                  json("{'to_do_list': [], 'completed_tasks': []}"),
                                  identify_file(home.saved_state_path()).value(),
                                  WrapUpRecord::Filed{"2026-12-15", 0, {"s"}}};
        write_bytes(record_path(home), record.write());
        // Where the new copy would be written stands a folder: the recovery's write fails.
        QVERIFY(QDir(home.path()).mkdir(".todo_data.json.kelvoth-new"));

        AppUnderTest app(home);
        QCOMPARE(app.last_box_title(), QString("Save Failed"));
        QVERIFY(app->completed_tasks.empty());
        QVERIFY(QDir(home.path() + "/.todo_data.json.kelvoth-new").removeRecursively());
        app.add("N", "", "2");
        QVERIFY(expect_one_box(*app.messages)); // the "Save Failed" alone
        QVERIFY(QDir(home.path())
                    .entryList({"todo_data.json.changed-elsewhere-*"}, QDir::Files)
                    .isEmpty());
        QVERIFY(!QFileInfo::exists(record_path(home)));
    }

    void second_wrap_up_the_same_day_appends() {
        TestHome home;
        AppUnderTest app(home);
        complete(app, "A", "x", "5", 90);
        app->wrap_up_button->click();
        app.clock->advance(3600);
        complete(app, "B", "y", "1", 30);
        app->wrap_up_button->click();
        QVERIFY(app.messages->boxes.empty());
        QCOMPARE(home.history(),
                 Bytes(json("{'2026-12-15': ['A - x Target: 5 mins, Actual: 1.5 mins', "
                            "'B - y Target: 1 mins, Actual: 0.5 mins']}")));
    }

    void wrap_up_after_midnight_files_under_the_new_date() {
        TestHome home;
        AppUnderTest app(home);
        complete(app, "A", "x", "5", 90);
        app->wrap_up_button->click();

        app.clock->set_calendar(QDateTime(QDate(2026, 12, 15), QTime(23, 59, 30)));
        complete(app, "B", "y", "1", 30); // done at 00:00:00 on the 16th
        app->wrap_up_button->click();
        QVERIFY(app.messages->boxes.empty());
        QCOMPARE(home.history(),
                 Bytes(json("{'2026-12-15': ['A - x Target: 5 mins, Actual: 1.5 mins'], "
                            "'2026-12-16': ['B - y Target: 1 mins, Actual: 0.5 mins']}")));
    }

    void empty_wrap_up_as_the_first_action_creates_both_files() {
        TestHome home;
        AppUnderTest app(home);
        app->wrap_up_button->click();
        QVERIFY(app.messages->boxes.empty());
        QCOMPARE(home.history(), Bytes(json("{'2026-12-15': []}")));
        QCOMPARE(home.saved_state(), Bytes(json("{'to_do_list': [], 'completed_tasks': []}")));

        // Again the same day: today's key is there already and stays empty.
        app->wrap_up_button->click();
        QCOMPARE(home.history(), Bytes(json("{'2026-12-15': []}")));
    }

    void summaries_from_the_saved_state_are_filed_first() {
        TestHome home;
        home.write_saved_state(json("{'to_do_list': [], 'completed_tasks': ['old 1', 'old 2']}"));
        AppUnderTest app(home);
        complete(app, "A", "x", "5", 90);
        QCOMPARE(app->completed_listbox->rows(), QStringList{summary_a});

        app->wrap_up_button->click();
        QVERIFY(app.messages->boxes.empty());
        QCOMPARE(home.history(), Bytes(json("{'2026-12-15': ['old 1', 'old 2', "
                                            "'A - x Target: 5 mins, Actual: 1.5 mins']}")));
        QVERIFY(app->completed_tasks.empty());
        QCOMPARE(home.saved_state(), Bytes(json("{'to_do_list': [], 'completed_tasks': []}")));
    }

    void existing_dates_keep_their_order_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("new date goes last, out-of-order dates kept")
            << json_bytes("{'2026-12-20': ['x'], '2026-12-01': []}")
            << json_bytes("{'2026-12-20': ['x'], '2026-12-01': [], '2026-12-15': ['s']}");
        QTest::newRow("today in the middle is appended to in place")
            << json_bytes("{'2026-12-14': [], '2026-12-15': ['a'], '2026-12-16': ['b']}")
            << json_bytes("{'2026-12-14': [], '2026-12-15': ['a', 's'], '2026-12-16': ['b']}");
        QTest::newRow("hand-edited file is rewritten in the one-line form")
            << QByteArray("{\n  \"2026-12-15\": [\n    \"Caf\xc3\xa9\"\n  ]\n}\n")
            << json_bytes("{'2026-12-15': ['Caf\\u00e9', 's']}");
    }
    void existing_dates_keep_their_order() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        TestHome home;
        home.write_history(before.toStdString());
        home.write_saved_state(json("{'completed_tasks': ['s']}"));
        AppUnderTest app(home);
        app->wrap_up_button->click();
        QVERIFY(app.messages->boxes.empty());
        QCOMPARE(home.history(), Bytes(after.toStdString()));
    }

    void failed_filing_changes_nothing_data() {
        QTest::addColumn<QByteArray>("history"); // "<folder>" puts a folder there
        QTest::addColumn<QString>("reason");
        QTest::newRow("history is a folder") << QByteArray("<folder>") << QString("folder");
        QTest::newRow("empty") << QByteArray("") << QString("not valid JSON");
        QTest::newRow("invalid JSON")
            << QByteArray("{\"2026-12-15\": [") << QString("not valid JSON");
        QTest::newRow("byte-order mark")
            << QByteArray("\xef\xbb\xbf{\"2026-12-15\": []}") << QString("byte-order mark");
        QTest::newRow("not an object")
            << QByteArray("[\"2026-12-15\"]") << QString("not a JSON object");
        QTest::newRow("text under today's key")
            << QByteArray("{\"2026-12-15\": \"a\"}") << QString("\"2026-12-15\" is not an array");
        QTest::newRow("number under today's key")
            << QByteArray("{\"2026-12-14\": [], \"2026-12-15\": 7}")
            << QString("\"2026-12-15\" is not an array: it holds a number");
        QTest::newRow("number beyond a double")
            << QByteArray("{\"2026-12-14\": [1e999]}") << QString("\"1e999\" is too large");
        QTest::newRow("date twice") << QByteArray("{\"2026-12-14\": [\"a\"], \"2026-12-14\": []}")
                                    << QString("\"2026-12-14\" stands twice");
    }
    void failed_filing_changes_nothing() {
        QFETCH(QByteArray, history);
        QFETCH(QString, reason);
        TestHome home;
        home.write_saved_state(json("{'completed_tasks': ['old']}"));
        if (history == "<folder>") {
            QVERIFY(QDir(home.path()).mkpath("task_history.json/inside"));
        } else {
            home.write_history(history.toStdString());
        }
        AppUnderTest app(home);
        complete(app, "A", "x", "5", 90);
        const Bytes saved_before = home.saved_state();
        const Bytes history_before = home.history();
        QVERIFY(app.messages->boxes.empty());

        app->wrap_up_button->click();
        QVERIFY(expect_one_box(*app.messages));
        const auto& box = app.messages->boxes.front();
        QCOMPARE(box.kind, MessageKind::Error);
        QCOMPARE(box.title, QString("Wrap-up Failed"));
        QVERIFY2(box.text.contains(home.history_path()), qPrintable(box.text));
        QVERIFY2(box.text.contains(reason), qPrintable(box.text));

        QCOMPARE(home.history(), history_before);
        if (history == "<folder>")
            QVERIFY(QFileInfo(home.path() + "/task_history.json/inside").isDir());
        QCOMPARE(home.saved_state(), saved_before);
        QCOMPARE(app->completed_listbox->rows(), QStringList{summary_a});
        QCOMPARE(app->completed_tasks, (std::vector<std::string>{"old", summary_a}));
    }

    // What stands in the way of the record is what the message names, not the history's
    // folder; nothing is filed.
    void a_folder_at_the_records_place_is_named() {
        TestHome home;
        QVERIFY(QDir(home.path()).mkpath(".kelvoth-wrap-up.json/inside"));
        AppUnderTest app(home);
        complete(app, "A", "x", "5", 90);
        const Bytes saved_before = home.saved_state();
        app->wrap_up_button->click();
        QVERIFY(expect_one_box(*app.messages));
        const auto& box = app.messages->boxes.front();
        QCOMPARE(box.title, QString("Wrap-up Failed"));
        QVERIFY2(box.text.contains(record_path(home)), qPrintable(box.text));
        QVERIFY(!home.history());
        QCOMPARE(home.saved_state(), saved_before);
        QCOMPARE(app->completed_listbox->rows(), QStringList{summary_a});
    }

    // A hand-edited history holding more than arrays of texts is filed into all the same:
    // every other value goes back out as it was, in the written form.
    void carries_what_else_the_history_holds() {
        TestHome home;
        home.write_history(json("{'2026-12-01': {'note': [1.50, true, null]}, "
                                "'2026-12-15': [3, 'a']}"));
        AppUnderTest app(home);
        complete(app, "A", "x", "5", 90);
        app->wrap_up_button->click();
        QVERIFY(app.messages->boxes.empty());
        QCOMPARE(home.history(),
                 Bytes(json("{'2026-12-01': {'note': [1.5, true, null]}, '2026-12-15': [3, 'a', "
                            "'A - x Target: 5 mins, Actual: 1.5 mins']}")));
        QVERIFY(app->completed_tasks.empty());
    }

    // A crash between the wrap-up's steps, as the next start finds it: the history holds the
    // summaries or it does not, and the saved state follows the history either way.
    void the_next_start_finishes_or_drops_a_wrap_up_cut_short_data() {
        QTest::addColumn<bool>("history_replaced");
        QTest::addColumn<bool>("saved_state_written");
        QTest::addColumn<QStringList>("completed_after");
        QTest::newRow("killed before the history was replaced")
            << false << false << QStringList{"s"};
        QTest::newRow("killed between the two files") << true << false << QStringList{};
        QTest::newRow("killed before the record was removed") << true << true << QStringList{};
    }
    void the_next_start_finishes_or_drops_a_wrap_up_cut_short() {
        QFETCH(bool, history_replaced);
        QFETCH(bool, saved_state_written);
        QFETCH(QStringList, completed_after);
        TestHome home;
        const std::string before = json("{'2026-12-14': ['old']}");
        const std::string filed = json("{'2026-12-14': ['old'], '2026-12-15': ['s']}");
        const std::string saved_before =
            json("{'to_do_list': [{'to_do': 'Q', 'description': '', 'target_time': 1}], "
                 "'completed_tasks': ['s']}");
        const std::string saved_after =
            json("{'to_do_list': [{'to_do': 'Q', 'description': '', 'target_time': 1}], "
                 "'completed_tasks': []}");
        // The record names the history the wrap-up wrote, whether or not it got into place.
        home.write_history(filed);
        leave_record(home, home.history_path(), saved_after);
        if (!history_replaced)
            home.write_history(before); // another file: the rename never happened
        home.write_saved_state(saved_state_written ? saved_after : saved_before);

        AppUnderTest app(home);
        QVERIFY2(app.messages->boxes.empty(), qPrintable(app.last_box_title()));
        QVERIFY(!QFileInfo::exists(record_path(home)));
        QCOMPARE(home.history(), Bytes(history_replaced ? filed : before));
        QCOMPARE(home.saved_state(), Bytes(history_replaced ? saved_after : saved_before));
        std::vector<std::string> completed;
        for (const QString& summary : completed_after)
            completed.push_back(summary.toStdString());
        QCOMPARE(app->completed_tasks, completed);

        // And the next wrap-up files what is left, once.
        app->wrap_up_button->click();
        QCOMPARE(home.history(), Bytes(filed));
    }

    // After a crash, what the history holds decides whether the day was filed, whatever else
    // touched the file since: a backup tool's touch, a sync client writing the same bytes
    // anew, the other computer's copy with a day more. A history that was never replaced,
    // even one whose date already ends with the same summary, has not filed it.
    void what_the_history_holds_decides_whether_the_day_was_filed_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("since");
        QTest::addColumn<bool>("filed");
        const QString earlier = "{'2026-12-14': ['old']}";
        const QString same_today = "{'2026-12-14': ['old'], '2026-12-15': ['s']}";
        QTest::newRow("touched") << earlier << "touch" << true;
        QTest::newRow("the same bytes, a new file") << earlier << "rewrite" << true;
        QTest::newRow("a day more from elsewhere") << earlier << "add a day" << true;
        QTest::newRow("filed earlier today, touched") << same_today << "touch" << true;
        QTest::newRow("never replaced, touched") << earlier << "never replaced" << false;
        QTest::newRow("never replaced, ending the same") << same_today << "never replaced" << false;
    }
    void what_the_history_holds_decides_whether_the_day_was_filed() {
        QFETCH(QString, before);
        QFETCH(QString, since);
        QFETCH(bool, filed);
        TestHome home;
        const std::string history_before = json(before.toStdString());
        // The summary under today's date, after what the date held.
        const std::string history_filed =
            history_before.find("2026-12-15") == std::string::npos
                ? history_before.substr(0, history_before.size() - 1) + ", \"2026-12-15\": [\"s\"]}"
                : history_before.substr(0, history_before.size() - 2) + ", \"s\"]}";
        const std::size_t entries_before =
            history_before.find("2026-12-15") == std::string::npos ? 0 : 1;
        const std::string saved_before = json("{'to_do_list': [], 'completed_tasks': ['s']}");
        const std::string saved_after = json("{'to_do_list': [], 'completed_tasks': []}");
        home.write_saved_state(saved_before);
        home.write_history(history_filed);
        const WrapUpRecord record{identify_file(home.history_path()).value(), saved_after,
                                  identify_file(home.saved_state_path()).value(),
                                  WrapUpRecord::Filed{"2026-12-15", entries_before, {"s"}}};
        write_bytes(record_path(home), record.write());
        const auto replace_history = [&home](const std::string& bytes) {
            write_bytes(home.path() + "/new", bytes);
            QVERIFY(QFile::rename(home.path() + "/new", home.history_path()) ||
                    (QFile::remove(home.history_path()) &&
                     QFile::rename(home.path() + "/new", home.history_path())));
        };
        if (since == "rewrite")
            replace_history(history_filed);
        else if (since == "add a day")
            replace_history(history_filed.substr(0, history_filed.size() - 1) +
                            ", \"2026-12-16\": [\"x\"]}");
        else if (since == "never replaced")
            replace_history(history_before);
        QFile history(home.history_path());
        QVERIFY(history.open(QIODevice::ReadWrite));
        QVERIFY(history.setFileTime(QDateTime::currentDateTime().addDays(1),
                                    QFileDevice::FileModificationTime));
        history.close();

        AppUnderTest app(home);
        QVERIFY2(app.messages->boxes.empty(), qPrintable(app.last_box_title()));
        QVERIFY(!QFileInfo::exists(record_path(home)));
        QCOMPARE(app->completed_tasks,
                 filed ? std::vector<std::string>{} : std::vector<std::string>{"s"});
        QCOMPARE(home.saved_state(), Bytes(filed ? saved_after : saved_before));

        // The next wrap-up files it once in all.
        const std::string history_now = *home.history();
        app->wrap_up_button->click();
        const std::string after = *home.history();
        const auto count = [](const std::string& text) {
            std::size_t found = 0;
            for (auto at = text.find("\"s\""); at != std::string::npos;
                 at = text.find("\"s\"", at + 1))
                ++found;
            return found;
        };
        QCOMPARE(count(after), entries_before + 1);
        if (filed)
            QCOMPARE(after, history_now);
    }

    // After a crash, a saved state that cannot be read (too large, or locked) cannot be told
    // apart from another version: it is kept aside, never written over, and the message says
    // where it went.
    void the_next_start_keeps_an_unreadable_saved_state_aside() {
        TestHome home;
        const std::string filed = json("{'2026-12-15': ['s']}");
        home.write_history(filed);
        home.write_saved_state(json("{'to_do_list': [], 'completed_tasks': ['s']}"));
        const std::string saved_after = json("{'to_do_list': [], 'completed_tasks': []}");
        const WrapUpRecord record{identify_file(home.history_path()).value(), saved_after,
                                  identify_file(home.saved_state_path()).value(),
                                  WrapUpRecord::Filed{"2026-12-15", 0, {"s"}}};
        write_bytes(record_path(home), record.write());
        // Another version, past the reading limit.
        write_bytes(home.path() + "/other", "{\"to_do_list\": []}");
        QFile other(home.path() + "/other");
        QVERIFY(other.resize(static_cast<qint64>(max_data_file_size) + 1));
        QVERIFY(QFile::remove(home.saved_state_path()));
        QVERIFY(QFile::rename(home.path() + "/other", home.saved_state_path()));

        AppUnderTest app(home);
        QVERIFY(expect_one_box(*app.messages));
        QCOMPARE(app.messages->boxes[0].title, QString("Saved Tasks Unreadable"));
        const QStringList kept =
            QDir(home.path()).entryList({"todo_data.json.unreadable-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QVERIFY(app.messages->boxes[0].text.contains(kept[0]));
        QCOMPARE(QFileInfo(home.path() + "/" + kept[0]).size(),
                 static_cast<qint64>(max_data_file_size) + 1);
        QCOMPARE(home.saved_state(), Bytes(saved_after));
        QVERIFY(!QFileInfo::exists(record_path(home)));
        QVERIFY(app->completed_tasks.empty());
    }

    // When the saved state cannot be brought up to date at start, the run goes on from where
    // the wrap-up left off, and the first save that succeeds settles it.
    void a_start_that_cannot_finish_the_wrap_up_goes_on_from_it() {
        TestHome home;
        const std::string filed = json("{'2026-12-15': ['s']}");
        home.write_history(filed);
        leave_record(home, home.history_path(), json("{'to_do_list': [], 'completed_tasks': []}"));
        QVERIFY(QDir(home.path()).mkdir("todo_data.json")); // the saved state cannot be written

        AppUnderTest app(home);
        QCOMPARE(app.last_box_title(), QString("Save Failed"));
        QVERIFY(app->completed_tasks.empty()); // filed already: not to be filed again
        QVERIFY(QFileInfo::exists(record_path(home)));

        QVERIFY(QDir(home.saved_state_path()).removeRecursively());
        app.add("N", "", "2");
        QVERIFY(!QFileInfo::exists(record_path(home)));
        app->wrap_up_button->click();
        QCOMPARE(home.history(), Bytes(filed));
        QCOMPARE(home.saved_state(),
                 Bytes(json("{'to_do_list': [{'to_do': 'N', 'description': '', 'target_time': "
                            "2}], 'completed_tasks': []}")));
    }

    void a_damaged_record_is_kept_and_changes_nothing() {
        TestHome home;
        const std::string saved = json("{'completed_tasks': ['s']}");
        home.write_saved_state(saved);
        write_bytes(record_path(home), "{\"history\": 5}");
        AppUnderTest app(home);
        QCOMPARE(app->completed_tasks, std::vector<std::string>{"s"});
        QVERIFY(!QFileInfo::exists(record_path(home)));
        QCOMPARE(entries(home.path()).size(), 2); // the saved state and the kept record
        const QString kept = entries(home.path()).at(0);
        QVERIFY(kept.startsWith(".kelvoth-wrap-up.json.unreadable-"));
        QCOMPARE(read_bytes(home.path() + "/" + kept), Bytes("{\"history\": 5}"));
        QCOMPARE(home.saved_state(), Bytes(saved));
        QVERIFY(!home.history());
    }

    // A wrap-up leaves nothing behind but the two files.
    void a_wrap_up_leaves_no_other_file() {
        TestHome home;
        AppUnderTest app(home);
        complete(app, "A", "x", "5", 90);
        app->wrap_up_button->click();
        QCOMPARE(entries(home.path()), (QStringList{"task_history.json", "todo_data.json"}));
    }

    void failed_filing_under_a_file_used_as_a_folder() {
        TestHome home;
        write_bytes(home.path() + "/blocker", "not a folder");
        AppUnderTest app(home);
        complete(app, "A", "x", "5", 90);
        const Bytes saved_before = home.saved_state();
        // The history's folder is a regular file: the path cannot be created.
        app->historical_file_name = home.path() + "/blocker/task_history.json";

        app->wrap_up_button->click();
        QVERIFY(expect_one_box(*app.messages));
        QCOMPARE(app.last_box_title(), QString("Wrap-up Failed"));
        QVERIFY2(app.messages->boxes.back().text.contains(app->historical_file_name),
                 qPrintable(app.messages->boxes.back().text));
        QCOMPARE(read_bytes(home.path() + "/blocker"), Bytes("not a folder"));
        QCOMPARE(home.saved_state(), saved_before);
        QCOMPARE(app->completed_listbox->rows(), QStringList{summary_a});
        QCOMPARE(app->completed_tasks, std::vector<std::string>{summary_a});
    }

    void failed_save_undoes_the_filing_data() {
        QTest::addColumn<bool>("had_history");
        QTest::newRow("history existed") << true;
        QTest::newRow("no history yet") << false;
    }
    void failed_save_undoes_the_filing() {
        QFETCH(bool, had_history);
        TestHome home;
        const std::string earlier = json("{'2026-12-14': ['earlier']}");
        if (had_history)
            home.write_history(earlier);
        home.write_saved_state(json("{'completed_tasks': ['old']}"));
        AppUnderTest app(home);
        complete(app, "A", "x", "5", 90);
        complete(app, "B", "y", "1", 30);
        QVERIFY(QFile::remove(home.saved_state_path()));
        QVERIFY(QDir(home.path()).mkdir("todo_data.json"));

        app->wrap_up_button->click();
        QVERIFY(expect_one_box(*app.messages));
        const auto& box = app.messages->boxes.front();
        QCOMPARE(box.kind, MessageKind::Error);
        QCOMPARE(box.title, QString("Wrap-up Failed"));
        QVERIFY2(box.text.contains(home.saved_state_path()), qPrintable(box.text));
        // A folder is in the way: neither room nor permissions would help.
        QVERIFY2(box.text.contains("Move away what stands at " + home.saved_state_path()),
                 qPrintable(box.text));
        QVERIFY2(!box.text.contains("permissions"), qPrintable(box.text));

        QCOMPARE(home.history(), had_history ? Bytes(earlier) : std::nullopt);
        QCOMPARE(app->completed_listbox->rows(), (QStringList{summary_a, summary_b}));
        QCOMPARE(app->completed_tasks, (std::vector<std::string>{"old", summary_a, summary_b}));

        // With the way clear the same summaries are filed once, not twice.
        QVERIFY(QDir(home.saved_state_path()).removeRecursively());
        app->wrap_up_button->click();
        QVERIFY(expect_one_box(*app.messages));
        const std::string today =
            json("'2026-12-15': ['old', 'A - x Target: 5 mins, Actual: 1.5 mins', "
                 "'B - y Target: 1 mins, Actual: 0.5 mins']");
        QCOMPARE(home.history(),
                 Bytes(had_history ? json("{'2026-12-14': ['earlier'], ") + today + "}"
                                   : "{" + today + "}"));
        QCOMPARE(home.saved_state(), Bytes(json("{'to_do_list': [], 'completed_tasks': []}")));
    }
};

QTEST_MAIN(TestWrapUp)
#include "test_wrap_up.moc"
