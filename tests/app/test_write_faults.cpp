// Writes that really fail: a file-size limit that stops a write part-way, a folder where
// the file belongs, a regular file where its folder belongs, a home folder gone. Whatever
// fails, the old files stay byte for byte, no temporary file is left, the user is told
// which file, and the program keeps what it must to try again.
#include "app/list_box.h"
#include "storage/file_io.h"
#include "storage/history.h"
#include "storage/saved_state.h"
#include "tests/support/app_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <map>
#include <optional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every file and folder below `root` with its bytes, so one comparison shows that nothing
// was changed, added or left behind.
using Tree = std::map<QString, std::string>;

Tree snapshot(const QString& root) {
    Tree tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        tree[QDir(root).relativeFilePath(path)] =
            info.isDir() ? "<folder>" : read_bytes(path).value_or("<unreadable>");
    }
    return tree;
}

QString differences(const Tree& before, const Tree& after) {
    QStringList lines;
    for (const auto& [name, bytes] : before) {
        const auto now = after.find(name);
        if (now == after.end())
            lines << "gone: " + name;
        else if (now->second != bytes)
            lines << "changed: " + name;
    }
    for (const auto& [name, bytes] : after)
        if (!before.count(name))
            lines << "added: " + name;
    return lines.join("; ");
}

// Lowers this process's file-size limit for its lifetime. A write past the limit then
// fails with EFBIG instead of raising SIGXFSZ. The soft limit goes back up to the hard
// one, which is never touched.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0)
            qFatal("getrlimit failed");
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        if (setrlimit(RLIMIT_FSIZE, &lowered) != 0)
            qFatal("setrlimit failed");
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// Runs replace_file in a child process under a file-size limit; returns what the child
// reported: "written" or "failed: <reason>".
std::string replace_in_child(const QString& path, const std::string& bytes, rlim_t limit) {
    int channel[2];
    if (pipe(channel) != 0)
        qFatal("pipe failed");
    const pid_t child = fork();
    if (child < 0)
        qFatal("fork failed");
    if (child == 0) {
        close(channel[0]);
        std::string outcome;
        {
            FileSizeLimit guard(limit);
            const auto written = replace_file(path, bytes);
            outcome = written.ok() ? "written" : "failed: " + written.error();
        }
        const ssize_t sent = write(channel[1], outcome.data(), outcome.size());
        _exit(sent == static_cast<ssize_t>(outcome.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string outcome;
    char chunk[512];
    for (ssize_t got; (got = read(channel[0], chunk, sizeof chunk)) > 0;)
        outcome.append(chunk, static_cast<std::size_t>(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child ended abnormally, status " + std::to_string(status);
    return outcome;
}

// Long non-ASCII texts: each character is written as a six-byte escape.
SavedState saved_state_of(int tasks) {
    SavedState state;
    std::string description = "\xf0\x9f\x98\x80";
    for (int k = 0; k < 20; ++k)
        description += "\xce\xb1\xce\xb2\xce\xb3";
    for (int i = 0; i < tasks; ++i)
        state.to_do_list.push_back(
            {"T\xc3\xa2sk \xe2\x84\x96" + std::to_string(i), description, i * 7 - 3});
    state.completed_tasks = {"Caf\xc3\xa9 - done Target: 5 mins, Actual: 1.5 mins"};
    return state;
}

History history_of(int days) {
    History history;
    for (int d = 0; d < days; ++d)
        (void)history.file("2026-" + std::to_string(10 + d / 28) + "-" +
                               std::to_string(10 + d % 28),
                           {"\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82 - " + std::to_string(d) +
                                " Target: 30 mins, Actual: 29.5 mins",
                            "second"}); // always an array: new dates
    return history;
}

// Which file a fault is put on, and what the program does that writes it.
enum class Step { Add, WrapUpHistory, WrapUpSavedState };
enum class Fault { SizeLimit, FolderAtPath, FileAsParent, HomeGone };

const char* const summary_a = "A - x Target: 5 mins, Actual: 1.5 mins";
const QString long_description = QString(1500, QChar(0x00e9)); // written as 9000 bytes

// ToDoApp on a home folder of the test's choosing, with the fakes of the test support.
struct Program {
    explicit Program(const QString& home) {
        app = std::make_unique<ToDoApp>(window.get(), Services{clock, random, messages, home});
    }
    ~Program() {
        app.reset();
        window.reset();
    }
    ToDoApp* operator->() { return app.get(); }

    void add(const QString& to_do, const QString& description, const QString& minutes) {
        app->to_do_entry->setText(to_do);
        app->description_entry->setText(description);
        app->time_entry->setText(minutes);
        app->add_button->click();
    }

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeRandomChoice> random = std::make_shared<FakeRandomChoice>();
    std::shared_ptr<RecordingMessages> messages = std::make_shared<RecordingMessages>();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<ToDoApp> app;
};

} // namespace

Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Fault)

class TestWriteFaults : public QObject {
    Q_OBJECT

private slots:
    // The save path itself, SavedState::write or History::write into replace_file, in a
    // child process whose file-size limit stops the temporary file part-way.
    void size_limit_stops_the_write_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QByteArray>("old"); // empty: no file before
        QTest::addColumn<bool>("written");

        const QByteArray big_state = QByteArray::fromStdString(saved_state_of(300).write());
        const QByteArray old_state = QByteArray::fromStdString(saved_state_of(150).write());
        const QByteArray small_state = QByteArray::fromStdString(saved_state_of(2).write());
        const QByteArray big_history = QByteArray::fromStdString(history_of(300).write());
        const QByteArray old_history = QByteArray::fromStdString(history_of(20).write());
        const QByteArray small_history = QByteArray::fromStdString(history_of(1).write());
        QVERIFY(big_state.size() > 100000 && old_state.size() > 16384);
        QVERIFY(small_state.size() < 16384 && small_history.size() < 16384);

        QTest::newRow("saved state, limit 1 byte, no file before")
            << big_state << qint64(1) << QByteArray() << false;
        QTest::newRow("saved state, limit 4 KiB, smaller old file")
            << big_state << qint64(4096) << small_state << false;
        QTest::newRow("saved state, limit 16 KiB, old file larger than the limit")
            << big_state << qint64(16384) << old_state << false;
        QTest::newRow("saved state, limit one byte short")
            << big_state << qint64(big_state.size() - 1) << old_state << false;
        QTest::newRow("small saved state, stopped half-way")
            << small_state << qint64(small_state.size() / 2) << old_state << false;
        QTest::newRow("saved state, limit exactly its size: written")
            << big_state << qint64(big_state.size()) << old_state << true;
        QTest::newRow("history, limit 1 byte, old file")
            << big_history << qint64(1) << old_history << false;
        QTest::newRow("history, limit one byte short")
            << big_history << qint64(big_history.size() - 1) << old_history << false;
        QTest::newRow("small history, stopped 10 bytes short, no file before")
            << small_history << qint64(small_history.size() - 10) << QByteArray() << false;
        QTest::newRow("history, limit exactly its size: written")
            << big_history << qint64(big_history.size()) << old_history << true;
    }
    void size_limit_stops_the_write() {
        QFETCH(QByteArray, content);
        QFETCH(qint64, limit);
        QFETCH(QByteArray, old);
        QFETCH(bool, written);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("data.json");
        if (!old.isEmpty())
            write_bytes(path, old.toStdString());

        const std::string outcome =
            replace_in_child(path, content.toStdString(), static_cast<rlim_t>(limit));

        // No temporary file is left beside it, whatever the outcome.
        const QStringList expected_entries =
            written || !old.isEmpty() ? QStringList{"data.json"} : QStringList{};
        QCOMPARE(entries(dir.path()), expected_entries);
        if (written) {
            QCOMPARE(outcome, std::string("written"));
            QVERIFY(read_bytes(path) == content.toStdString());
            return;
        }
        QVERIFY2(outcome.rfind("failed: it cannot be written (", 0) == 0, outcome.c_str());
        QVERIFY2(outcome.find("File too large") != std::string::npos, outcome.c_str());
        if (old.isEmpty())
            QVERIFY(!QFileInfo::exists(path));
        else
            QVERIFY(read_bytes(path) == old.toStdString());
    }

    // Each fault on each file a save point or a wrap-up writes, in the running program.
    void failed_write_keeps_everything_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<Step>("step");
        const std::pair<Fault, const char*> faults[] = {
            {Fault::SizeLimit, "file-size limit stops the write"},
            {Fault::FolderAtPath, "a folder stands at the path"},
            {Fault::FileAsParent, "the parent path is a regular file"},
            {Fault::HomeGone, "the home folder is gone"},
        };
        const std::pair<Step, const char*> steps[] = {
            {Step::Add, "add, saved state"},
            {Step::WrapUpHistory, "wrap-up, history"},
            {Step::WrapUpSavedState, "wrap-up, saved state"},
        };
        for (const auto& [fault, fault_name] : faults)
            for (const auto& [step, step_name] : steps)
                QTest::addRow("%s: %s", step_name, fault_name) << fault << step;
    }
    void failed_write_keeps_everything() {
        QFETCH(Fault, fault);
        QFETCH(Step, step);
        QTemporaryDir world;
        QVERIFY(world.isValid());
        const QString home = world.filePath("home");
        QVERIFY(QDir().mkdir(home));
        const std::string earlier = json("{'2026-12-14': ['earlier']}");
        write_bytes(home + "/task_history.json", earlier);
        Program program(home);
        // A long task makes the saved state far larger than the history.
        program.add("Long", long_description, "50");
        if (step != Step::Add) {
            program.add("A", "x", "5");
            program.random->queue_pick(1);
            program->start_button->click();
            program.clock->advance(90);
            program->done_button->click();
            QCOMPARE(program->completed_tasks, std::vector<std::string>{summary_a});
        }
        QVERIFY(program.messages->boxes.empty());

        const QString saved_path = program->file_name;
        const QString history_path = program->historical_file_name;
        QString& faulted =
            step == Step::WrapUpHistory ? program->historical_file_name : program->file_name;
        const QString original = faulted;
        rlim_t limit = 0;
        switch (fault) {
        case Fault::SizeLimit:
            // Room for the history the wrap-up writes and then restores, not for the saved
            // state; when the history is the one to fail, no room beyond its old size.
            limit = step == Step::WrapUpSavedState ? 1024 : QFileInfo(faulted).size();
            QVERIFY(limit > 0 && QFileInfo(saved_path).size() > 1024);
            break;
        case Fault::FolderAtPath:
            QVERIFY(QFile::remove(faulted));
            QVERIFY(QDir().mkdir(faulted));
            write_bytes(faulted + "/inside.txt", "kept");
            break;
        case Fault::FileAsParent:
            write_bytes(home + "/blocker", "a file, not a folder");
            faulted = home + "/blocker/" + QFileInfo(original).fileName();
            break;
        case Fault::HomeGone:
            if (step == Step::WrapUpSavedState) {
                // The history lives elsewhere, so the wrap-up files it and must undo that.
                program->historical_file_name = world.filePath("task_history.json");
                QVERIFY(QFile::rename(history_path, program->historical_file_name));
            }
            QVERIFY(QDir().rename(home, world.filePath("home-moved-away")));
            break;
        }
        const QString target = faulted;
        const Tree before = snapshot(world.path());
        const std::vector<Task> queue = program->to_do_list.tasks();
        const QStringList queue_rows = program->to_do_listbox->rows();
        const std::vector<std::string> completed = program->completed_tasks;
        const QStringList completed_rows = program->completed_listbox->rows();

        {
            std::optional<FileSizeLimit> guard;
            if (fault == Fault::SizeLimit)
                guard.emplace(limit);
            if (step == Step::Add)
                program.add("New", "d", "5");
            else
                program->wrap_up_button->click();
        }

        QVERIFY(expect_one_box(*program.messages));
        const auto& box = program.messages->boxes.front();
        QCOMPARE(box.kind, MessageKind::Error);
        QCOMPARE(box.title, step == Step::Add ? QString("Save Failed") : QString("Wrap-up Failed"));
        QVERIFY2(box.text.contains(target), qPrintable(box.text));
        QVERIFY2(box.text.contains("\nDetails: it "), qPrintable(box.text));
        if (fault == Fault::SizeLimit)
            QVERIFY2(box.text.contains("File too large"), qPrintable(box.text));
        const Tree after = snapshot(world.path());
        QVERIFY2(after == before, qPrintable(differences(before, after)));

        if (step == Step::Add) {
            std::vector<Task> grown = queue;
            grown.push_back({"New", "d", 5});
            QVERIFY(program->to_do_list.tasks() == grown);
            QCOMPARE(program->to_do_listbox->rows(), queue_rows + QStringList{"New - d (5 mins)"});
            QCOMPARE(program->to_do_entry->text(), QString());
            QCOMPARE(program->description_entry->text(), QString());
            QCOMPARE(program->time_entry->text(), QString());
        } else {
            QCOMPARE(program->completed_tasks, completed);
            QCOMPARE(program->completed_listbox->rows(), completed_rows);
            QVERIFY(program->to_do_list.tasks() == queue);
        }

        // With the fault gone the same action succeeds and loses nothing, files nothing twice.
        switch (fault) {
        case Fault::SizeLimit: break;
        case Fault::FolderAtPath: QVERIFY(QDir(target).removeRecursively()); break;
        case Fault::FileAsParent: faulted = original; break;
        case Fault::HomeGone:
            QVERIFY(QDir().rename(world.filePath("home-moved-away"), home));
            break;
        }
        if (step == Step::Add)
            program.add("Next", "e", "6");
        else
            program->wrap_up_button->click();
        QVERIFY(expect_one_box(*program.messages));
        const auto saved = SavedState::read(read_bytes(program->file_name).value_or(""));
        QVERIFY2(saved.ok(), saved.error().c_str());
        QVERIFY(saved.value().to_do_list == program->to_do_list.tasks());
        QCOMPARE(saved.value().completed_tasks, program->completed_tasks);
        if (step != Step::Add) {
            // The folder that stood in its place had taken the old history away.
            const bool history_replaced =
                fault == Fault::FolderAtPath && step == Step::WrapUpHistory;
            QVERIFY(program->completed_tasks.empty());
            const std::string today = "\"2026-12-15\": [\"" + std::string(summary_a) + "\"]}";
            QCOMPARE(QString::fromStdString(read_bytes(program->historical_file_name).value_or("")),
                     QString::fromStdString(
                         (history_replaced ? "{" : json("{'2026-12-14': ['earlier'], ")) + today));
        }
    }

    // The saved state cannot follow the history, and the history cannot be put back either:
    // the user is told the day was filed, and it is never filed a second time.
    void an_undo_that_fails_tells_the_truth() {
        QTemporaryDir home;
        // A hand-indented history, larger than its one-line rewrite: under a limit between the
        // two, the wrap-up can write the new history but not restore the old one.
        std::string earlier = "{\n";
        for (int i = 0; i < 40; ++i)
            earlier += "    \"2026-11-" + std::to_string(10 + i % 18) + "-" + std::to_string(i) +
                       "\" :   [ \"earlier\" ]   ,\n";
        earlier += "    \"2026-12-14\": []\n}\n";
        write_bytes(home.filePath("task_history.json"), earlier);
        Program program(home.path());
        program.add("A", "x", "5");
        program->start_button->click();
        program.clock->advance(90);
        program->done_button->click();
        QVERIFY(program.messages->boxes.empty());
        QVERIFY(QFile::remove(program->file_name));
        QVERIFY(QDir().mkdir(program->file_name)); // the saved state cannot be written
        {
            const FileSizeLimit guard(rlim_t(earlier.size() - 1));
            program->wrap_up_button->click();
        }
        QVERIFY(expect_one_box(*program.messages));
        const auto& box = program.messages->boxes.front();
        QCOMPARE(box.title, QString("Save Failed"));
        QVERIFY2(box.text.contains("were filed in " + program->historical_file_name),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains("will not be filed twice"), qPrintable(box.text));
        QVERIFY(!box.text.contains("undone"));
        QVERIFY(program->completed_tasks.empty());
        QCOMPARE(program->completed_listbox->count(), 0);

        // Started again with the way clear and a saved state put back by hand as it stood
        // before the wrap-up: not the file the wrap-up left (a folder stood there), so the start
        // keeps it aside and says so, and drops the summary from the saved state. The version
        // kept aside is then merged: its summary's text stands in the history, but a text alone
        // does not tell a summary filed from one completed again, so it comes back, and the box
        // says it may stand twice.
        QVERIFY(QDir(program->file_name).removeRecursively());
        const auto saved = SavedState{{}, {summary_a}}.write();
        write_bytes(program->file_name, saved); // as before the wrap-up
        Program again(home.path());
        QCOMPARE(again.messages->boxes.size(), std::size_t{2});
        QCOMPARE(again.messages->boxes[0].title, QString("Saved Tasks Changed Elsewhere"));
        QCOMPARE(again.messages->boxes[1].title, QString("Copies Merged"));
        QVERIFY2(again.messages->boxes[1].text.contains("1 completed summary added") &&
                     again.messages->boxes[1].text.contains("may now stand twice"),
                 qPrintable(again.messages->boxes[1].text));
        QCOMPARE(again->completed_tasks, std::vector<std::string>{summary_a});
        const auto saved_at_start = SavedState::read(read_bytes(again->file_name).value_or(""));
        QVERIFY2(saved_at_start.ok(), saved_at_start.error().c_str());
        QCOMPARE(saved_at_start.value().completed_tasks, std::vector<std::string>{summary_a});
        again->wrap_up_button->click();
        const std::string history = read_bytes(again->historical_file_name).value_or("");
        QCOMPARE(QString::fromStdString(history).count(summary_a), 2);
    }

    // A close after a failed save saves once more: closed if that works, nothing asked; if it
    // fails too, the user chooses between keeping the window open and losing the change. With
    // no failed save, the close writes nothing and asks nothing.
    void a_close_after_a_failed_save_keeps_the_change_data() {
        QTest::addColumn<bool>("failed");        // the last add's save failed
        QTest::addColumn<bool>("still_failing"); // and so does the close's
        QTest::addColumn<bool>("close_anyway");  // the answer, where asked
        QTest::newRow("no failed save") << false << false << false;
        QTest::newRow("failed, saves now") << true << false << false;
        QTest::newRow("failed, still failing: Keep Open") << true << true << false;
        QTest::newRow("failed, still failing: Close Anyway") << true << true << true;
    }
    void a_close_after_a_failed_save_keeps_the_change() {
        QFETCH(bool, failed);
        QFETCH(bool, still_failing);
        QFETCH(bool, close_anyway);
        QTemporaryDir home;
        Program program(home.path());
        program.add("First", "", "5");
        if (failed) {
            QVERIFY(QFile::remove(program->file_name));
            QVERIFY(QDir().mkdir(program->file_name)); // the saved state cannot be written
            program.add("Second", "", "5");
            QVERIFY(expect_one_box(*program.messages));
            QCOMPARE(program.messages->boxes.front().title, QString("Save Failed"));
            if (!still_failing)
                QVERIFY(QDir().rmdir(program->file_name));
        }
        QVERIFY(program.messages->questions.empty());
        const std::size_t boxes = program.messages->boxes.size();
        const Tree before = snapshot(home.path());
        if (close_anyway)
            program.messages->queue_answer(true);

        // How many tasks the saved state holds; -1 when it cannot be read.
        const auto tasks_saved = [&program] {
            const auto state = SavedState::read(read_bytes(program->file_name).value_or(""));
            return state.ok() ? static_cast<int>(state.value().to_do_list.size()) : -1;
        };
        const bool closed = program.window->close();
        QCOMPARE(closed, !still_failing || close_anyway);
        QCOMPARE(program.messages->boxes.size(), boxes); // nothing more than the question
        if (!still_failing) {
            QVERIFY(program.messages->questions.empty());
            if (!failed)
                QCOMPARE(differences(before, snapshot(home.path())), QString());
            else
                QCOMPARE(tasks_saved(), 2);
            return;
        }
        QCOMPARE(program.messages->questions.size(), std::size_t{1});
        const auto& question = program.messages->questions.front();
        QCOMPARE(question.title, QString("Not Saved"));
        QCOMPARE(question.keep, QString("Keep Open"));
        QCOMPARE(question.act, QString("Close Anyway"));
        QVERIFY2(question.text.contains(program->file_name), qPrintable(question.text));
        QVERIFY2(question.text.contains("a folder"), qPrintable(question.text)); // the reason
        QVERIFY2(question.text.endsWith("Close anyway and lose the last change?"),
                 qPrintable(question.text));
        QCOMPARE(differences(before, snapshot(home.path())), QString());
        if (close_anyway)
            return;
        // Kept open, the way cleared: the next close saves and closes, nothing asked.
        QVERIFY(QDir().rmdir(program->file_name));
        QVERIFY(program.window->close());
        QCOMPARE(program.messages->questions.size(), std::size_t{1});
        QCOMPARE(tasks_saved(), 2);
    }

    // A close while a task runs puts it back in the queue and saves; when that save fails,
    // the one question says so, with no "Save Failed" box before it.
    void a_close_whose_cancel_cannot_save_asks_once() {
        QTemporaryDir home;
        Program program(home.path());
        program.add("A", "x", "5");
        program->start_button->click();
        QVERIFY(program->active_task);
        QVERIFY(QFile::remove(program->file_name));
        QVERIFY(QDir().mkdir(program->file_name)); // the saved state cannot be written

        QVERIFY(!program.window->close());
        QVERIFY(!program->active_task);
        QCOMPARE(program.messages->boxes.size(), std::size_t{0});
        QCOMPARE(program.messages->questions.size(), std::size_t{1});
        QCOMPARE(program.messages->questions.front().title, QString("Not Saved"));
    }
};

QTEST_MAIN(TestWriteFaults)
#include "test_write_faults.moc"
