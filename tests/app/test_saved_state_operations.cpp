// load_tasks and save_tasks as the running app performs them: what a start reads, what a
// save point writes, and what happens to a file that cannot be used.
#include "app/list_box.h"
#include "storage/saved_state.h"
#include "tests/support/app_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

namespace {

// The fake clock starts at 2026-12-15 09:00:00.
const QString kept_suffix = QStringLiteral(".unreadable-20261215-090000");

// Returns a copy, so the result stays as it was when later actions change the queue.
std::vector<Task> queue_of(AppUnderTest& app) { return app->to_do_list.tasks(); }

// The state that the app loads in the tests of outside changes, before the file is rewritten,
// touched or removed behind its back.
const std::string two_tasks =
    R"({"to_do_list": [{"to_do": "Report", "description": "outline", "target_time": 30}, )"
    R"({"to_do": "Mail", "description": "", "target_time": 5}], "completed_tasks": []})";

// Gives bare file names, not paths, so callers join them with the home folder before reading. The
// Hidden flag makes names with a leading dot count too.
QStringList kept_files(const TestHome& home) {
    return QDir(home.path()).entryList({"*.unreadable-*"}, QDir::Files | QDir::Hidden);
}

} // namespace

// What stands in the TestHome when AppUnderTest is built is what a start reads; what a test puts
// there afterwards plays a change from outside or an obstacle to the next save. A restart is a
// second AppUnderTest on the same home. Most tests reach a save point through app.add, since a
// successful add saves.
class TestSavedStateOperations : public QObject {
    Q_OBJECT

private slots:
    void first_start_without_a_file() {
        TestHome home;
        AppUnderTest app(home);
        QVERIFY(app->to_do_list.empty());
        QVERIFY(app->completed_tasks.empty());
        QVERIFY(app.messages->boxes.empty());
        // The app must work on the path inside the temporary home, because the helpers that read
        // and write the state use that path.
        QCOMPARE(app->file_name, home.saved_state_path());
        QVERIFY(!home.saved_state()); // starting writes nothing
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    // A missing file must not hinder the first save or cause a message, and the new file has both
    // members even though nothing is completed yet.
    void first_add_creates_the_file() {
        TestHome home;
        AppUnderTest app(home);
        app.add("Report", "outline", "30");
        QVERIFY(app.messages->boxes.empty());
        QCOMPARE(home.saved_state(),
                 std::optional<std::string>(
                     R"({"to_do_list": [{"to_do": "Report", "description": "outline", )"
                     R"("target_time": 30}], "completed_tasks": []})"));
    }

    void loads_tasks_and_summaries_without_showing_them() {
        TestHome home;
        const std::string saved =
            R"({"to_do_list": [{"to_do": "Report", "description": "outline", "target_time": 30}, )"
            R"({"to_do": "Mail", "description": "", "target_time": -2}], )"
            R"("completed_tasks": ["Old - one Target: 5 mins, Actual: 1.5 mins", "second"]})";
        // Written before the app is built, because the state is read during construction.
        home.write_saved_state(saved);
        AppUnderTest app(home);

        QVERIFY(app.messages->boxes.empty());
        QVERIFY(queue_of(app) == (std::vector<Task>{{"Report", "outline", 30}, {"Mail", "", -2}}));
        QCOMPARE(
            app->completed_tasks,
            (std::vector<std::string>{"Old - one Target: 5 mins, Actual: 1.5 mins", "second"}));
        // Both lists stay empty after a start although the queue and the summaries are in memory.
        QCOMPARE(app->to_do_listbox->count(), 0);
        QCOMPARE(app->completed_listbox->count(), 0);
        // The file has no member for the cherrypick count, so a start shows the full three
        // whatever was loaded.
        QCOMPARE(app->cherrypick_label->text(), QString("Cherrypicks left: 3"));
        QCOMPARE(home.saved_state(), std::optional<std::string>(saved)); // loading writes nothing

        // The next save keeps what was loaded and adds to it.
        app.add("New", "d", "1");
        QCOMPARE(
            home.saved_state(),
            std::optional<std::string>(
                R"({"to_do_list": [{"to_do": "Report", "description": "outline", )"
                R"("target_time": 30}, {"to_do": "Mail", "description": "", "target_time": -2}, )"
                R"({"to_do": "New", "description": "d", "target_time": 1}], "completed_tasks": )"
                R"(["Old - one Target: 5 mins, Actual: 1.5 mins", "second"]})"));
    }

    // A missing "completed_tasks" is read as an empty list and not as damage, and the next save
    // adds the member. A member that is present but of the wrong type is a different case, covered
    // by the unreadable files below.
    void file_with_only_the_queue_gets_both_members_at_the_next_save() {
        TestHome home;
        home.write_saved_state(
            R"({"to_do_list": [{"to_do": "a", "description": "b", "target_time": 1}]})");
        AppUnderTest app(home);
        QVERIFY(app.messages->boxes.empty());
        QCOMPARE(app->to_do_list.size(), 1u);
        QVERIFY(app->completed_tasks.empty());

        app.add("c", "d", "2");
        QCOMPARE(
            home.saved_state(),
            std::optional<std::string>(
                R"({"to_do_list": [{"to_do": "a", "description": "b", "target_time": 1}, )"
                R"({"to_do": "c", "description": "d", "target_time": 2}], "completed_tasks": []})"));
    }

    void unreadable_file_is_kept_and_reported_data() {
        // The contents are raw bytes because some rows are not valid text of the expected form;
        // "reason" is a fragment that the message must contain.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("corrupt") << QByteArray("{\"to_do_list\": [{\"to_do\": ")
                                 << QString("not valid JSON");
        // A file of zero length is not treated like a missing one: it is reported and kept as
        // well.
        QTest::newRow("empty") << QByteArray() << QString("not valid JSON");
        // The three bytes are the UTF-8 byte-order mark. What follows is a valid state, so the
        // mark alone must cause the refusal.
        QTest::newRow("byte-order mark")
            << QByteArray("\xef\xbb\xbf{\"to_do_list\": [], \"completed_tasks\": []}")
            << QString("byte-order mark");
        QTest::newRow("top level not an object")
            << QByteArray("[\"Report\"]") << QString("not a JSON object");
        // Null is not taken as an empty queue, even though it could be read that way.
        QTest::newRow("null for the queue")
            << QByteArray("{\"to_do_list\": null, \"completed_tasks\": []}")
            << QString("\"to_do_list\" is not an array");
        QTest::newRow("minutes as text")
            << QByteArray("{\"to_do_list\": [{\"to_do\": \"a\", \"description\": \"b\", "
                          "\"target_time\": \"30\"}]}")
            << QString("\"target_time\" of entry 1 of \"to_do_list\"");
        // Entries are numbered from 1 in the message: "a" is entry 1, so the number 7 is entry 2.
        QTest::newRow("summary not a text")
            << QByteArray("{\"to_do_list\": [], \"completed_tasks\": [\"a\", 7]}")
            << QString("entry 2 of \"completed_tasks\"");
    }
    void unreadable_file_is_kept_and_reported() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        TestHome home;
        // Kept for the byte comparisons below, which show that the file was set aside unaltered.
        const std::string original = bytes.toStdString();
        home.write_saved_state(original);
        AppUnderTest app(home);

        QVERIFY(expect_one_box(*app.messages));
        // This refers to an element of boxes, so it is read before the next add, which could
        // append another box.
        const auto& box = app.messages->boxes.front();
        QCOMPARE(box.kind, MessageKind::Warning);
        QCOMPARE(box.title, QString("Saved Tasks Unreadable"));
        QVERIFY2(box.text.contains(home.saved_state_path()), qPrintable(box.text));
        QVERIFY2(box.text.contains(reason), qPrintable(box.text));

        const QString kept = home.saved_state_path() + kept_suffix;
        QCOMPARE(kept_files(home), QStringList{QFileInfo(kept).fileName()});
        QVERIFY2(box.text.contains(kept), qPrintable(box.text));
        QCOMPARE(read_bytes(kept), std::optional<std::string>(original));
        // The file was moved and not copied: its old place is empty until the next save.
        QVERIFY(!home.saved_state());

        QVERIFY(app->to_do_list.empty());
        QVERIFY(app->completed_tasks.empty());

        // The next save writes a fresh file and leaves the kept one alone.
        app.add("Report", "outline", "30");
        // Still the box from the start. The save found nothing in the way and had nothing to
        // report.
        QVERIFY(expect_one_box(*app.messages));
        QCOMPARE(home.saved_state(),
                 std::optional<std::string>(
                     R"({"to_do_list": [{"to_do": "Report", "description": "outline", )"
                     R"("target_time": 30}], "completed_tasks": []})"));
        QCOMPARE(read_bytes(kept), std::optional<std::string>(original));
        QCOMPARE(kept_files(home).size(), 1);
    }

    void earlier_kept_file_is_never_overwritten() {
        TestHome home;
        const QString kept = home.saved_state_path() + kept_suffix;
        // Takes the very name that the fake clock's time would give, so the app has to find
        // another one for the file it sets aside now.
        write_bytes(kept, "kept last time");
        home.write_saved_state("not JSON");
        AppUnderTest app(home);
        QCOMPARE(app.last_box_title(), QString("Saved Tasks Unreadable"));
        QCOMPARE(read_bytes(kept), std::optional<std::string>("kept last time"));
        QCOMPARE(kept_files(home).size(), 2);
        // The test does not fix the second name. It finds the new file as the one that is not the
        // earlier one, then checks that the message names it and that it holds the unreadable
        // bytes.
        for (const QString& name : kept_files(home))
            if (name != QFileInfo(kept).fileName()) {
                QVERIFY2(app.messages->boxes.back().text.contains(name), qPrintable(name));
                QCOMPARE(read_bytes(QDir(home.path()).filePath(name)),
                         std::optional<std::string>("not JSON"));
            }
    }

    void folder_in_place_of_the_file_at_start() {
        TestHome home;
        // A folder under the state file's name cannot be read as a file, yet it is not a damaged
        // state either, so it is reported but stays where it is.
        QVERIFY(QDir(home.path()).mkdir("todo_data.json"));
        AppUnderTest app(home);
        QVERIFY(expect_one_box(*app.messages));
        QCOMPARE(app.last_box_title(), QString("Saved Tasks Unreadable"));
        const QString text = app.messages->boxes.back().text;
        QVERIFY2(text.contains(home.saved_state_path()), qPrintable(text));
        QVERIFY2(text.contains("folder"), qPrintable(text));
        QVERIFY(app->to_do_list.empty());
        QVERIFY(QFileInfo(home.saved_state_path()).isDir()); // a folder is not moved aside
    }

    void failed_save_keeps_the_change_on_screen() {
        TestHome home;
        AppUnderTest app(home);
        // Made after the start, so loading goes through without a message and the save is what
        // fails.
        QVERIFY(QDir(home.path()).mkdir("todo_data.json"));

        app.add("Report", "outline", "30");
        QVERIFY(expect_one_box(*app.messages));
        const auto& box = app.messages->boxes.front();
        QCOMPARE(box.kind, MessageKind::Error);
        QCOMPARE(box.title, QString("Save Failed"));
        QVERIFY2(box.text.contains(home.saved_state_path()), qPrintable(box.text));

        // The failed save does not undo the add: the entry, its row and the cleared form are the
        // same as after a successful one.
        QVERIFY(queue_of(app) == (std::vector<Task>{{"Report", "outline", 30}}));
        QCOMPARE(app->to_do_listbox->rows(), QStringList{"Report - outline (30 mins)"});
        QCOMPARE(app->to_do_entry->text(), QString());
        QCOMPARE(app->description_entry->text(), QString());
        QCOMPARE(app->time_entry->text(), QString());
        QVERIFY(QFileInfo(home.saved_state_path()).isDir());

        // Once the way is clear again, the next save point writes everything in memory.
        QVERIFY(QDir(home.saved_state_path()).removeRecursively());
        app.add("Mail", "", "5");
        QVERIFY(expect_one_box(*app.messages));
        // Report is in the file although its own save failed, because a save writes the whole
        // state in memory.
        QCOMPARE(home.saved_state(),
                 std::optional<std::string>(
                     R"({"to_do_list": [{"to_do": "Report", "description": "outline", )"
                     R"("target_time": 30}, {"to_do": "Mail", "description": "", )"
                     R"("target_time": 5}], "completed_tasks": []})"));
    }

    // The message says what the file holds now, whatever stood in the way.
    void a_failed_save_says_what_is_there_now_data() {
        QTest::addColumn<bool>("had_file");
        QTest::addColumn<QString>("in_the_way");
        QTest::addColumn<QString>("said");
        // Here the obstacle has the name of the state file itself, so the message must speak of
        // what stands there and not of a file.
        QTest::newRow("a folder in the file's place")
            << false << "todo_data.json" << "what stands there was left as it is";
        QTest::newRow("no file yet") << false << ".todo_data.json.kelvoth-new"
                                     << "no file was made there";
        QTest::newRow("a file") << true << ".todo_data.json.kelvoth-new"
                                << "the file keeps what it held before";
    }
    void a_failed_save_says_what_is_there_now() {
        QFETCH(bool, had_file);
        QFETCH(QString, in_the_way);
        QFETCH(QString, said);
        TestHome home;
        const std::string saved = R"({"to_do_list": [], "completed_tasks": []})";
        // The file must exist before the app starts, so that it counts as the known state and not
        // as a change from outside.
        if (had_file)
            home.write_saved_state(saved);
        AppUnderTest app(home);
        // Placed after the start for the same reason as in the test above: loading must succeed
        // and only the save may fail.
        QVERIFY(QDir(home.path()).mkdir(in_the_way));
        app.add("Report", "outline", "30");
        QVERIFY(expect_one_box(*app.messages));
        QCOMPARE(app.messages->boxes[0].title, QString("Save Failed"));
        QVERIFY2(app.messages->boxes[0].text.contains(said),
                 qPrintable(app.messages->boxes[0].text));
        // Proves the claim in the message: the failed save left the earlier contents whole,
        // without a partial write.
        if (had_file)
            QCOMPARE(home.saved_state(), std::optional<std::string>(saved));
    }

    // A saved state with a second name (a hard link): the first save says the two are
    // separate now, once.
    void a_hard_linked_file_is_named_once() {
        TestHome home;
        home.write_saved_state(R"({"to_do_list": [], "completed_tasks": []})");
        const QString other = home.path() + "/elsewhere.json";
        // link() returns 0 on success. encodeName turns the path into the bytes that the system
        // call expects, and the second name exists before the app starts.
        QCOMPARE(::link(QFile::encodeName(home.saved_state_path()).constData(),
                        QFile::encodeName(other).constData()),
                 0);
        AppUnderTest app(home);
        app.add("Report", "outline", "30");
        app.add("Mail", "", "5");
        // Two saves but one box: the first save parts the two names, so the second finds nothing
        // left to report.
        QVERIFY(expect_one_box(*app.messages));
        QCOMPARE(app.messages->boxes[0].title, QString("Saved Tasks Separated"));
        QVERIFY(app.messages->boxes[0].text.contains("symbolic link"));
        // The second name still leads to the old bytes. Writing into the existing file would have
        // changed both names, so the save must have put a new file in its place.
        QCOMPARE(read_bytes(other),
                 std::optional<std::string>(R"({"to_do_list": [], "completed_tasks": []})"));
    }

    void tricky_texts_survive_a_restart() {
        TestHome home;
        // Covers an accented letter, the quote and backslash that JSON must escape, and an emoji
        // that needs two UTF-16 units.
        const QStringList names = {QString::fromUtf8("Caf\xc3\xa9 cr\xc3\xa8me"),
                                   QString("say \"hi\" \\ back/slash"),
                                   QString::fromUtf8("smile \xf0\x9f\x98\x80 \xe2\x82\xac")};
        {
            // The first app lives in an inner block, so it is destroyed before the second one
            // reads the file.
            AppUnderTest app(home);
            for (const QString& name : names)
                app.add(name, name + " too", "-7");
            QVERIFY(app.messages->boxes.empty());
        }
        const std::string file = *home.saved_state();
        // The file must be pure ASCII. The cast matters: where char is signed, a byte from 0x80 up
        // would be negative and pass the comparison unnoticed.
        for (const char c : file)
            QVERIFY(static_cast<unsigned char>(c) < 0x80);
        QVERIFY(file.find("Caf\\u00e9") != std::string::npos);
        // U+1F600 lies above 0xFFFF and is written as a surrogate pair: 0x1F600 - 0x10000 =
        // 0xF600, whose upper ten bits 0x3D give d83d and whose lower ten bits 0x200 give de00.
        QVERIFY(file.find("\\ud83d\\ude00") != std::string::npos);

        AppUnderTest again(home);
        QVERIFY(again.messages->boxes.empty());
        // Needed before looking at rows, since a start loads the queue without showing it.
        again->start_working_button->click();
        QStringList expected;
        for (const QString& name : names)
            expected << name + " - " + name + " too (-7 mins)";
        QCOMPARE(again->to_do_listbox->rows(), expected);
    }

    void line_breaks_survive_a_restart() {
        // An entry field cannot take a line break, so it comes from the state directly.
        TestHome home;
        {
            AppUnderTest app(home);
            app->to_do_list.append({"two\nlines", "tab\there\r\n", 3});
            app->completed_tasks.push_back("done\non two lines");
            // The state was changed behind the widgets, so no button has triggered a save and it
            // has to be asked for here.
            app->save_tasks();
            QVERIFY(app.messages->boxes.empty());
        }
        const std::string file = *home.saved_state();
        // Line breaks inside texts must be written as escapes, which keeps the file on one line.
        QVERIFY(file.find('\n') == std::string::npos);
        QVERIFY(file.find('\r') == std::string::npos);

        AppUnderTest again(home);
        // The pair \r\n comes back unchanged, so neither saving nor loading translates line ends.
        QVERIFY(queue_of(again) == (std::vector<Task>{{"two\nlines", "tab\there\r\n", 3}}));
        QCOMPARE(again->completed_tasks, std::vector<std::string>{"done\non two lines"});
    }

    // The file changed on disk by someone else since this run read or wrote it: that version
    // is kept aside, the save goes ahead, and the user is told once where the other is.
    void a_file_changed_elsewhere_is_kept_before_a_save_data() {
        // "change" names what happens to the file after the start, and "kept" tells whether a
        // second version must be set aside.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("rewritten by someone else") << QString("rewrite") << true;
        QTest::newRow("created where there was none") << QString("create") << true;
        // A new modification time alone is no change: with equal bytes there is nothing that the
        // save could lose.
        QTest::newRow("touched, same bytes") << QString("touch") << false;
        // With the file gone there is no other version to keep, so the save simply writes it again
        // without a message.
        QTest::newRow("removed") << QString("remove") << false;
    }
    void a_file_changed_elsewhere_is_kept_before_a_save() {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        TestHome home;
        // The "create" row starts with no file, so one that appears later is unknown to the
        // running app.
        if (change != "create")
            home.write_saved_state(two_tasks);
        AppUnderTest app(home);
        const std::string other = R"({"to_do_list": [], "completed_tasks": ["from elsewhere"]})";
        if (change == "rewrite" || change == "create") {
            home.write_saved_state(other);
        } else if (change == "touch") {
            // ReadWrite opens the file without emptying it, and setFileTime needs it open. The
            // time is moved a minute ahead so that it differs clearly from the one seen at the
            // start.
            QFile file(home.saved_state_path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                     QFileDevice::FileModificationTime));
        } else {
            QVERIFY(QFile::remove(home.saved_state_path()));
        }

        app.add("Mail", "", "5");
        // A missing file becomes the empty text, which is not valid JSON, so ok() fails in the
        // next line instead of an empty optional being read.
        const auto saved = SavedState::read(home.saved_state().value_or(""));
        QVERIFY(saved.ok());
        // Holds for all four changes: the save goes ahead with the task just added at the end of
        // the queue.
        QCOMPARE(saved.value().to_do_list.back(), (Task{"Mail", "", 5}));
        const QStringList files = entries(home.path());
        if (!kept) {
            QVERIFY2(app.messages->boxes.empty(), qPrintable(app.last_box_title()));
            // Nothing was set aside, and no temporary file was left behind by the save.
            QCOMPARE(files, QStringList{"todo_data.json"});
            return;
        }
        QVERIFY(expect_one_box(*app.messages));
        QCOMPARE(app.last_box_title(), QString("Saved Tasks Changed Elsewhere"));
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0), QString("todo_data.json"));
        QVERIFY2(files.at(1).startsWith("todo_data.json.changed-elsewhere-"),
                 qPrintable(files.at(1)));
        const QString other_version = home.path() + "/" + files.at(1);
        // Nothing asked of the user: putting it back by hand would lose the change made here.
        QCOMPARE(app.messages->boxes.back().text,
                 home.saved_state_path() +
                     " was changed outside KELVOTH since KELVOTH last read or saved it. That "
                     "version was kept as " +
                     other_version + ", and " + home.saved_state_path() +
                     " holds your tasks as KELVOTH saved them.\n\nKELVOTH merges " + files.at(1) +
                     " into your tasks at the next start or wrap-up; there is nothing you need "
                     "to do.");
        // The kept version holds the outside bytes exactly, so the summary "from elsewhere" is not
        // lost although the save replaced the file.
        QCOMPARE(read_bytes(other_version), std::optional<std::string>(other));

        // Told once: the next save finds the file as this run wrote it.
        app.add("Call", "", "1");
        QVERIFY(expect_one_box(*app.messages));
        QCOMPARE(entries(home.path()).size(), 2);
    }
};

// Defines a main() of its own, so this test has to be built as a separate program and cannot be
// linked with another test that does the same.
QTEST_MAIN(TestSavedStateOperations)
#include "test_saved_state_operations.moc"
