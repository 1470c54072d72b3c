// What stands at either file's path may be no file at all, or far too big: a named pipe would
// block for good, a device would be read until memory ran out. Each is refused at once with
// a message, never read, never replaced, and the program goes on. A file of the right size
// but of the most containers it can hold is read in one pass, like any other.
#include "app/list_box.h"
#include "tests/support/app_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

namespace {

// Puts `kind` at `path`: a named pipe, a link to a device, or a file too big to read.
void put_special(const QString& kind, const QString& path) {
    if (kind == "named pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind.startsWith("link to ")) {
        QVERIFY(QFile::link(kind.mid(8), path));
    } else {
        QFile big(path); // sparse: costs no disk, and is never read anyway
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(qint64(500) << 20));
    }
}

bool still_there(const QString& kind, const QString& path) {
    const QFileInfo info(path);
    if (kind == "named pipe")
        return info.exists() && !info.isFile() && !info.isSymLink();
    if (kind.startsWith("link to "))
        return info.isSymLink() && info.symLinkTarget() == kind.mid(8) &&
               !QFileInfo(kind.mid(8)).isFile();
    return false; // a regular file is moved aside
}

void special_kinds() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("named pipe") << QString("named pipe") << QString("a named pipe");
    QTest::newRow("link to /dev/zero") << QString("link to /dev/zero") << QString("a device");
    QTest::newRow("link to /dev/urandom") << QString("link to /dev/urandom") << QString("a device");
    QTest::newRow("link to /dev/null") << QString("link to /dev/null") << QString("a device");
    QTest::newRow("500 MB file") << QString("500 MB") << QString("larger than 64 MB");
}

// "{}, {}, ..., {}" of about `bytes` bytes: the most containers a file of that size can hold.
// A reader that looks back over a container's earlier members at each new one takes hours
// over eight megabytes of them; a reader that reads each byte once, a moment.
std::string empty_objects(std::size_t bytes) {
    std::string text;
    text.reserve(bytes);
    while (text.size() + 4 < bytes)
        text += "{}, ";
    return text + "{}";
}

constexpr std::size_t eight_megabytes = std::size_t{8} << 20;

} // namespace

class TestOddFiles : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { close_history_windows(); }

    void saved_state_data() { special_kinds(); }
    void saved_state() {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        TestHome home;
        put_special(kind, home.saved_state_path());

        AppUnderTest app(home);
        QCOMPARE(app.last_box_title(), QString("Saved Tasks Unreadable"));
        const QString text = app.messages->boxes.back().text;
        QVERIFY2(text.contains(home.saved_state_path()) && text.contains(said), qPrintable(text));
        QVERIFY(app->to_do_list.empty());

        // A save never writes over it; the change stays on screen with the reason.
        app.add("Report", "outline", "30");
        if (kind == "500 MB") {
            // Kept aside at start: the way is clear and the save succeeds.
            QVERIFY2(text.contains(".unreadable-"), qPrintable(text));
            QVERIFY(expect_one_box(*app.messages));
            QVERIFY(QFileInfo(home.saved_state_path()).isFile());
            const QStringList kept =
                QDir(home.path()).entryList({"todo_data.json.unreadable-*"}, QDir::Files);
            QCOMPARE(kept.size(), 1);
            QVERIFY2(text.contains(kept.front()), qPrintable(text));
            QCOMPARE(QFileInfo(QDir(home.path()).filePath(kept.front())).size(), qint64(500) << 20);
            return;
        }
        QVERIFY2(text.contains("cannot be saved"), qPrintable(text));
        QCOMPARE(app.last_box_title(), QString("Save Failed"));
        const QString reason = app.messages->boxes.back().text;
        QVERIFY2(reason.contains(home.saved_state_path()) && reason.contains(said),
                 qPrintable(reason));
        QVERIFY(still_there(kind, home.saved_state_path()));
        QCOMPARE(app->to_do_listbox->rows(), QStringList{"Report - outline (30 mins)"});
    }

    void history_data() { special_kinds(); }
    void history() {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        TestHome home;
        put_special(kind, home.history_path());
        AppUnderTest app(home);
        app.add("A", "x", "5");
        app->start_button->click();
        app->done_button->click();
        const auto saved = home.saved_state();

        app->wrap_up_button->click();
        QCOMPARE(app.last_box_title(), QString("Wrap-up Failed"));
        QVERIFY2(app.messages->boxes.back().text.contains(said),
                 qPrintable(app.messages->boxes.back().text));
        QCOMPARE(app->completed_tasks.size(), 1u);
        QCOMPARE(home.saved_state(), saved);

        QWidget* window = open_history(app);
        QVERIFY(window);
        const QString text = history_text_area(window)->toPlainText();
        QVERIFY2(text.contains(home.history_path()) && text.contains(said), qPrintable(text));
        if (kind == "500 MB")
            QCOMPARE(QFileInfo(home.history_path()).size(), qint64(500) << 20);
        else
            QVERIFY(still_there(kind, home.history_path()));
    }

    void saved_state_of_eight_megabytes_of_empty_objects() {
        TestHome home;
        home.write_saved_state(
            R"({"to_do_list": [{"to_do": "Report", "description": "outline", "target_time": 30}], )"
            R"("notes": [)" +
            empty_objects(eight_megabytes) + R"(], "completed_tasks": ["s"]})");

        AppUnderTest app(home);
        QCOMPARE(app.messages->boxes.size(), 0u);
        QCOMPARE(queue_lines(*app.app), QStringList{"Report - outline (30 mins)"});
        QCOMPARE(app->completed_tasks, std::vector<std::string>{"s"});
    }

    void history_of_eight_megabytes_of_empty_objects() {
        TestHome home;
        const std::string history =
            R"({"2016-01-01": [)" + empty_objects(eight_megabytes) + R"(], "2016-01-02": ["a"]})";
        home.write_history(history);
        AppUnderTest app(home);

        // The window shows every value in its place, and counts them above the dates.
        QWidget* window = open_history(app);
        QVERIFY(window);
        const QString text = history_text_area(window)->toPlainText();
        QVERIFY2(text.startsWith("2097152 values are not summaries"), qPrintable(text.left(500)));
        QVERIFY2(text.endsWith("  - {}\n\n2016-01-02:\n  - a\n\n"), qPrintable(text.right(500)));

        // The wrap-up carries them through as they stand.
        app.add("A", "x", "5");
        app->start_button->click();
        app->done_button->click();
        app->wrap_up_button->click();
        QCOMPARE(app.messages->boxes.size(), 0u);
        const std::string written = home.history().value();
        QCOMPARE(written.substr(0, history.size() - 1), history.substr(0, history.size() - 1));
        QVERIFY(
            written.ends_with(R"(, "2026-12-15": ["A - x Target: 5 mins, Actual: 0.0 mins"]})"));
    }
};

QTEST_MAIN(TestOddFiles)
#include "test_odd_files.moc"
