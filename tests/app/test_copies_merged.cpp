// What the window says of the copies a sync tool left beside the files, and that the day it
// shows takes in what they held: at start, before the queue is shown, and before a wrap-up.
#include "app/list_box.h"
#include "storage/saved_state.h"
#include "tests/support/app_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <string>

namespace {

using Bytes = std::optional<std::string>;

std::string state_bytes(std::vector<Task> queue, std::vector<std::string> completed = {}) {
    return SavedState{std::move(queue), std::move(completed)}.write();
}

Task task(const char* to_do) { return Task{to_do, "", 5}; }

const QString history_copy = "task_history.sync-conflict-20261215-184500-ABCDEF1.json";
const QString state_copy = "todo_data (conflicted copy 2026-12-15 184500).json";
// The parser's own words, which the box passes on.
const QString not_json = R"(it is not valid JSON: line 1, column 2, at "not json": syntax error )"
                         R"(while parsing value - invalid literal)";

} // namespace

class TestCopiesMerged : public QObject {
    Q_OBJECT

private slots:
    // The box at start: its title and its words, one line for each copy.
    void the_box_at_start_data() {
        QTest::addColumn<std::string>("history_copy_bytes"); // empty: none
        QTest::addColumn<std::string>("state_copy_bytes");   // empty: none
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("may_repeat"); // a copy added to the saved state
        const std::string three = json("{'2026-12-14': ['a', 'b'], '2026-12-16': ['c']}");
        const std::string two_and_one = state_bytes({task("X"), task("Y")}, {"open there"});
        QTest::newRow("both files")
            << three << two_and_one << "Copies Merged"
            << QStringList{history_copy + ": 3 summaries added to the history; the copy was "
                                          "removed.",
                           state_copy + ": 2 tasks and 1 completed summary added; the copy was "
                                        "removed."}
            << true;
        QTest::newRow("one of each, singular")
            << std::string() << state_bytes({task("X")}) << "Copies Merged"
            << QStringList{state_copy + ": 1 task added; the copy was removed."} << true;
        QTest::newRow("nothing new in it")
            << json("{'2026-12-14': ['ours']}") << std::string() << "Copies Merged"
            << QStringList{history_copy +
                           ": nothing new, it was all here already; the copy was removed."}
            << false;
        QTest::newRow("one merged, one unreadable")
            << std::string("not json") << two_and_one << "Copies Merged"
            << QStringList{history_copy + ": left as it is, because it cannot be read (" +
                               not_json + ").",
                           state_copy + ": 2 tasks and 1 completed summary added; the copy was "
                                        "removed."}
            << true;
        QTest::newRow("only an unreadable copy")
            << std::string("not json") << std::string() << "Copy Not Merged"
            << QStringList{history_copy + ": left as it is, because it cannot be read (" +
                           not_json + ")."}
            << false;
    }
    void the_box_at_start() {
        QFETCH(std::string, history_copy_bytes);
        QFETCH(std::string, state_copy_bytes);
        QFETCH(QString, title);
        QFETCH(QStringList, lines);
        QFETCH(bool, may_repeat);
        TestHome home;
        home.write_history(json("{'2026-12-14': ['ours']}"));
        home.write_saved_state(state_bytes({task("Ours")}));
        if (!history_copy_bytes.empty())
            write_bytes(QDir(home.path()).filePath(history_copy), history_copy_bytes);
        if (!state_copy_bytes.empty())
            write_bytes(QDir(home.path()).filePath(state_copy), state_copy_bytes);
        AppUnderTest app(home);
        QVERIFY(expect_one_box(*app.messages));
        const RecordingMessages::Box& box = app.messages->boxes[0];
        QCOMPARE(box.title, title);
        QVERIFY(box.kind ==
                (title == "Copies Merged" ? MessageKind::Information : MessageKind::Warning));
        const QString words = title == "Copies Merged"
                                  ? "KELVOTH merged the copies into %1 and %2:"
                                  : "KELVOTH could not merge it into %1 and %2:";
        QCOMPARE(box.text,
                 "Your files were changed on two computers between two syncs, and the sync tool "
                 "kept the other version in a copy beside them. " +
                     words.arg(home.history_path(), home.saved_state_path()) + "\n\n" +
                     lines.join("\n") +
                     (may_repeat ? "\n\nKELVOTH cannot tell which tasks were already done or "
                                   "filed on either computer, so some tasks or completed "
                                   "summaries may now stand twice."
                                 : ""));
    }

    // A version kept aside at a save, as the box then said, is merged at the next start, and
    // called this program's own kept version, not a sync tool's copy; beside a sync tool's
    // copy, each is called what it is.
    void a_version_kept_at_a_save_is_merged_at_the_next_start_data() {
        QTest::addColumn<bool>("with_a_sync_copy");
        QTest::newRow("on its own") << false;
        QTest::newRow("beside a sync tool's copy") << true;
    }
    void a_version_kept_at_a_save_is_merged_at_the_next_start() {
        QFETCH(bool, with_a_sync_copy);
        TestHome home;
        home.write_saved_state(state_bytes({task("Ours")}));
        {
            AppUnderTest app(home);
            home.write_saved_state(state_bytes({task("Ours")}, {"done elsewhere"}));
            app.add("Mail", "", "5");
            QVERIFY(expect_one_box(*app.messages));
            QCOMPARE(app.last_box_title(), QString("Saved Tasks Changed Elsewhere"));
        }
        const QStringList kept =
            QDir(home.path()).entryList({"todo_data.json.changed-elsewhere-*"});
        QCOMPARE(kept.size(), 1);
        if (with_a_sync_copy)
            write_bytes(QDir(home.path()).filePath(history_copy), json("{'2026-12-14': ['a']}"));

        AppUnderTest app(home);
        QVERIFY(expect_one_box(*app.messages));
        QCOMPARE(app.last_box_title(), QString("Copies Merged"));
        const QString own = home.saved_state_path() +
                            " was changed outside KELVOTH, and KELVOTH kept that version beside "
                            "it. ";
        const QString sync = "Your files were changed on two computers between two syncs, and "
                             "the sync tool kept the other version in a copy beside them. ";
        const QString kept_line = kept[0] + ": 1 completed summary added; the copy was removed.";
        const QString history_line = history_copy + ": 1 summary added to the history; the copy "
                                                    "was removed.";
        QCOMPARE(app.messages->boxes[0].text,
                 (with_a_sync_copy ? sync + own +
                                         "KELVOTH merged the copies and its own kept "
                                         "versions into %1 and %2:\n\n" +
                                         history_line + "\n" + kept_line
                                   : own +
                                         "KELVOTH merged its own kept versions into %1 and "
                                         "%2:\n\n" +
                                         kept_line)
                         .arg(home.history_path(), home.saved_state_path()) +
                     "\n\nKELVOTH cannot tell which tasks were already done or filed on either "
                     "computer, so some tasks or completed summaries may now stand twice.");
        QCOMPARE(app->completed_tasks, std::vector<std::string>{"done elsewhere"});
        QVERIFY(QDir(home.path()).entryList({"todo_data.json.changed-elsewhere-*"}).isEmpty());
    }

    // No copy, no box; and the queue a start shows holds the other computer's tasks.
    void the_window_shows_the_merged_day() {
        TestHome home;
        home.write_saved_state(state_bytes({task("Ours")}));
        {
            AppUnderTest app(home);
            QVERIFY(app.messages->boxes.empty());
        }
        write_bytes(QDir(home.path()).filePath(state_copy),
                    state_bytes({task("Theirs")}, {"open there"}));
        AppUnderTest app(home);
        app->start_working_button->click();
        QCOMPARE(queue_lines(*app.app), (QStringList{"Ours -  (5 mins)", "Theirs -  (5 mins)"}));
        QCOMPARE(app->completed_tasks, std::vector<std::string>{"open there"});
    }

    // A copy that arrives while the window is open is merged before the wrap-up files the day:
    // the lists show what it added, its completed summaries are filed with today's, and its
    // filed day stays in the history. The summary it had completed and filed too is filed
    // again: its text in the history cannot tell it from one completed twice, and the box says
    // it may stand twice.
    void a_copy_arriving_during_the_day_is_merged_before_the_wrap_up() {
        TestHome home;
        home.write_history(json("{'2026-12-14': ['old']}"));
        AppUnderTest app(home);
        app.add("Ours", "", "5");
        app->start_working_button->click();
        write_bytes(QDir(home.path()).filePath(history_copy),
                    json("{'2026-12-14': ['old'], '2026-12-15': ['filed there']}"));
        write_bytes(QDir(home.path()).filePath(state_copy),
                    state_bytes({task("Theirs")}, {"filed there", "open there"}));
        app->wrap_up_button->click();
        QVERIFY(expect_one_box(*app.messages));
        QCOMPARE(app.last_box_title(), QString("Copies Merged"));
        QVERIFY(app.messages->boxes[0].text.endsWith("may now stand twice."));
        QCOMPARE(queue_lines(*app.app), (QStringList{"Ours -  (5 mins)", "Theirs -  (5 mins)"}));
        QCOMPARE(app->completed_listbox->count(), 0); // filed
        QCOMPARE(home.history(),
                 Bytes(json("{'2026-12-14': ['old'], "
                            "'2026-12-15': ['filed there', 'filed there', 'open there']}")));
        QCOMPARE(home.saved_state(), Bytes(state_bytes({task("Ours"), task("Theirs")})));
        QVERIFY(!QFileInfo::exists(QDir(home.path()).filePath(history_copy)));
        QVERIFY(!QFileInfo::exists(QDir(home.path()).filePath(state_copy)));
    }
};

QTEST_MAIN(TestCopiesMerged)
#include "test_copies_merged.moc"
