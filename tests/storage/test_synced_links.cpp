// Both files linked from home into a synced folder, as people who use the program on two
// computers keep them: on every path that writes (a save, a save after the other computer's
// version arrived, a start with an unreadable or oversized file, a wrap-up, the recovery of an
// interrupted wrap-up, the undoing of a failed one) the links stay links, the writes land in the
// linked files, and what is kept aside is kept beside them, in the synced folder. Each case runs
// with the synced folder in another folder, and on another file system (a tmpfs) where the
// machine has one.
#include "app/list_box.h"
#include "storage/file_io.h"
#include "storage/wrap_up_record.h"
#include "tests/support/app_fixture.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// A home whose two data files are links into a synced folder, which may not exist yet.
struct LinkedHome {
    TestHome home;
    std::unique_ptr<QTemporaryDir> sync;

    explicit LinkedHome(const QString& sync_base) {
        sync = sync_base.isEmpty() ? std::make_unique<QTemporaryDir>()
                                   : std::make_unique<QTemporaryDir>(sync_base + "/kelvoth-XXXXXX");
        QVERIFY(sync->isValid());
        QVERIFY(QFile::link(saved_target(), home.saved_state_path()));
        QVERIFY(QFile::link(history_target(), home.history_path()));
    }
    QString saved_target() const { return sync->filePath("todo_data.json"); }
    QString history_target() const { return sync->filePath("task_history.json"); }

    // Both links still links, to their files in the synced folder, and home holds nothing
    // else of the program's but its lock.
    bool links_kept() const {
        const QFileInfo saved(home.saved_state_path());
        const QFileInfo history(home.history_path());
        QStringList others = entries(home.path());
        others.removeAll("todo_data.json");
        others.removeAll("task_history.json");
        others.removeAll(".kelvoth.lock");
        if (!others.isEmpty())
            qWarning() << "left in home:" << others;
        return saved.isSymLink() && saved.symLinkTarget() == saved_target() &&
               history.isSymLink() && history.symLinkTarget() == history_target() &&
               others.isEmpty();
    }
    // The files in the synced folder whose names start with `prefix`.
    QStringList synced(const QString& prefix) const {
        return QDir(sync->path()).entryList({prefix + "*"}, QDir::Files | QDir::Hidden);
    }
    QByteArray read(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// A tmpfs other than the test's temporary folder's file system, or nothing.
QString other_file_system() {
    struct stat tmp{}, shm{};
    if (::stat(QDir::tempPath().toLocal8Bit().constData(), &tmp) != 0 ||
        ::stat("/dev/shm", &shm) != 0 || tmp.st_dev == shm.st_dev ||
        !QFileInfo("/dev/shm").isWritable())
        return {};
    return QStringLiteral("/dev/shm");
}

void places() {
    QTest::addColumn<QString>("sync_base");
    QTest::newRow("another folder") << QString();
    const QString tmpfs = other_file_system();
    if (!tmpfs.isEmpty())
        QTest::newRow("another file system") << tmpfs;
    else
        qInfo("no tmpfs apart from the temporary folder here: another file system not tried");
}

const char* const saved_bytes =
    R"({"to_do_list": [{"to_do": "Synced", "description": "", "target_time": 5}], )"
    R"("completed_tasks": []})";

// A task added to an empty queue, started and done a minute later.
void complete(AppUnderTest& app, const QString& to_do) {
    app.add(to_do, "", "5");
    app->start_button->click();
    app.clock->advance(60);
    app->done_button->click();
}

} // namespace

class TestSyncedLinks : public QObject {
    Q_OBJECT

private slots:
    void saves_go_through_the_links_data() { places(); }
    void saves_go_through_the_links() {
        QFETCH(QString, sync_base);
        LinkedHome linked(sync_base);
        {
            AppUnderTest app(linked.home);
            app.add("First", "", "5"); // the link's file does not exist yet: this makes it
            app.add("Second", "", "5");
        }
        QVERIFY(linked.read(linked.saved_target()).contains("Second"));
        QVERIFY(linked.links_kept());
        QCOMPARE(linked.synced("."), QStringList{}); // no copy left beside it
    }

    void the_other_computers_version_is_kept_in_the_synced_folder_data() { places(); }
    void the_other_computers_version_is_kept_in_the_synced_folder() {
        QFETCH(QString, sync_base);
        LinkedHome linked(sync_base);
        write_bytes(linked.saved_target(), saved_bytes);
        AppUnderTest app(linked.home);
        // The sync client brings the other computer's version, by a rename in the folder.
        const std::string theirs =
            R"({"to_do_list": [{"to_do": "Theirs", "description": "", "target_time": 7}]})";
        write_bytes(linked.sync->filePath(".sync-tmp"), theirs);
        QVERIFY(QFile::rename(linked.sync->filePath(".sync-tmp"), linked.saved_target()) ||
                (QFile::remove(linked.saved_target()) &&
                 QFile::rename(linked.sync->filePath(".sync-tmp"), linked.saved_target())));

        app.add("Ours", "", "5");
        QVERIFY(linked.read(linked.saved_target()).contains("Ours"));
        const QStringList kept = linked.synced("todo_data.json.changed-elsewhere-");
        QCOMPARE(kept.size(), 1);
        QCOMPARE(linked.read(linked.sync->filePath(kept[0])), QByteArray::fromStdString(theirs));
        QVERIFY(expect_one_box(*app.messages));
        QCOMPARE(app.messages->boxes[0].title, QString("Saved Tasks Changed Elsewhere"));
        QVERIFY2(app.messages->boxes[0].text.contains(linked.sync->filePath(kept[0])),
                 qPrintable(app.messages->boxes[0].text));
        QVERIFY(linked.links_kept());
    }

    void an_unreadable_file_is_kept_in_the_synced_folder_data() {
        QTest::addColumn<QString>("sync_base");
        QTest::addColumn<bool>("oversized");
        for (const bool oversized : {false, true}) {
            const char* what = oversized ? "oversized" : "damaged";
            QTest::addRow("%s, another folder", what) << QString() << oversized;
            if (!other_file_system().isEmpty())
                QTest::addRow("%s, another file system", what) << other_file_system() << oversized;
        }
    }
    void an_unreadable_file_is_kept_in_the_synced_folder() {
        QFETCH(QString, sync_base);
        QFETCH(bool, oversized);
        LinkedHome linked(sync_base);
        if (oversized) {
            QFile file(linked.saved_target());
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(qint64(max_data_file_size) + 1)); // sparse
        } else {
            write_bytes(linked.saved_target(), "{\"to_do_list\": [");
        }
        AppUnderTest app(linked.home);
        QVERIFY(app->to_do_list.empty());
        const QStringList kept = linked.synced("todo_data.json.unreadable-");
        QCOMPARE(kept.size(), 1);
        QVERIFY(!QFileInfo::exists(linked.saved_target()));
        QVERIFY2(app.messages->boxes[0].text.contains(linked.sync->filePath(kept[0])),
                 qPrintable(app.messages->boxes[0].text));
        QVERIFY(linked.links_kept());

        app.add("Fresh", "", "5"); // the link leads to no file now: the save makes it
        QVERIFY(linked.read(linked.saved_target()).contains("Fresh"));
        QVERIFY(linked.links_kept());
    }

    void a_wrap_up_goes_through_the_links_data() { places(); }
    void a_wrap_up_goes_through_the_links() {
        QFETCH(QString, sync_base);
        LinkedHome linked(sync_base);
        write_bytes(linked.history_target(), R"({"2026-12-14": ["old"]})");
        AppUnderTest app(linked.home);
        complete(app, "Filed");
        app->wrap_up_button->click();
        QVERIFY(app.messages->boxes.empty());
        QVERIFY(linked.read(linked.history_target()).contains("Filed"));
        QVERIFY(linked.read(linked.saved_target()).contains("\"completed_tasks\": []"));
        QVERIFY(linked.links_kept());
        QCOMPARE(linked.synced("."), QStringList{});
    }

    // A wrap-up that could not write the saved state is undone: the history put back as it
    // was through its link, or its file removed when there was none, and the link left.
    void a_failed_wrap_up_is_undone_through_the_links_data() {
        QTest::addColumn<QString>("sync_base");
        QTest::addColumn<bool>("history_before");
        for (const bool before : {true, false}) {
            const char* what = before ? "a history" : "no history yet";
            QTest::addRow("%s, another folder", what) << QString() << before;
            if (!other_file_system().isEmpty())
                QTest::addRow("%s, another file system", what) << other_file_system() << before;
        }
    }
    void a_failed_wrap_up_is_undone_through_the_links() {
        QFETCH(QString, sync_base);
        QFETCH(bool, history_before);
        LinkedHome linked(sync_base);
        const QByteArray old_history = R"({"2026-12-14": ["old"]})";
        if (history_before)
            write_bytes(linked.history_target(), old_history.toStdString());
        AppUnderTest app(linked.home);
        complete(app, "Kept");
        // A folder where the saved state's new copy would be written: that write fails.
        QVERIFY(QDir(linked.sync->path()).mkdir(".todo_data.json.kelvoth-new"));
        app->wrap_up_button->click();
        QVERIFY(expect_one_box(*app.messages));
        QCOMPARE(app.messages->boxes[0].title, QString("Wrap-up Failed"));
        if (history_before)
            QCOMPARE(linked.read(linked.history_target()), old_history);
        else
            QVERIFY(!QFileInfo::exists(linked.history_target()));
        QCOMPARE(app->completed_tasks.size(), std::size_t{1});
        QVERIFY(linked.links_kept());
    }

    // A wrap-up killed after it put the history in place: the next start writes the recorded
    // saved state through the link.
    void an_interrupted_wrap_up_is_finished_through_the_links_data() { places(); }
    void an_interrupted_wrap_up_is_finished_through_the_links() {
        QFETCH(QString, sync_base);
        LinkedHome linked(sync_base);
        write_bytes(linked.history_target(), R"({"2026-12-15": ["filed"]})");
        write_bytes(linked.saved_target(), R"({"to_do_list": [], "completed_tasks": ["filed"]})");
        const std::string after = R"({"to_do_list": [], "completed_tasks": []})";
        const WrapUpRecord record{identify_file(linked.history_target()).value(), after,
                                  identify_file(linked.saved_target()).value(), std::nullopt};
        write_bytes(linked.home.path() + "/.kelvoth-wrap-up.json", record.write());

        AppUnderTest app(linked.home);
        QVERIFY(app->completed_tasks.empty());
        QCOMPARE(linked.read(linked.saved_target()), QByteArray::fromStdString(after));
        QVERIFY(!QFileInfo::exists(linked.home.path() + "/.kelvoth-wrap-up.json"));
        QVERIFY(app.messages->boxes.empty());
        QVERIFY(linked.links_kept());
    }
};

QTEST_MAIN(TestSyncedLinks)
#include "test_synced_links.moc"
