// What stands at either file's path may be no file at all, or far too big: a named pipe would
// block for good, a device would be read until memory ran out. Each is refused at once with
// a message, never read, never replaced, and the program goes on.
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
            QCOMPARE(app.messages->boxes.size(), 1u);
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
};

QTEST_MAIN(TestOddFiles)
#include "test_odd_files.moc"
