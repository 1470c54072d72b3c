// Both files linked from home into a synced folder, as people who use the program on two
// computers keep them: on every path that writes (a save, a save after the other computer's
// version arrived, a start with an unreadable or oversized file, a wrap-up, the recovery of an
// interrupted wrap-up, the undoing of a failed one) the links stay links, the writes land in the
// linked files, and what is kept aside is kept beside them, in the synced folder. Each case runs
// with the synced folder in another folder, and on another file system (a tmpfs) where the
// machine has one.
#include "storage/file_io.h"
#include "storage/task_files.h"
#include "storage/wrap_up_record.h"
#include "tests/support/files.h"
#include "tests/support/home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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
    // else.
    bool links_kept() const {
        const QFileInfo saved(home.saved_state_path());
        const QFileInfo history(home.history_path());
        QStringList others = entries(home.path());
        others.removeAll("todo_data.json");
        others.removeAll("task_history.json");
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
    TaskFiles files() const {
        return TaskFiles(home.saved_state_path(), home.history_path(), home.wrap_up_record_path(),
                         [] { return QStringLiteral("20261215-090000"); });
    }
};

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

const std::string saved_empty = R"({"to_do_list": [], "completed_tasks": []})";

SavedState queue_of(const char* to_do) { return SavedState{{{to_do, "", 5}}, {}}; }

} // namespace

class TestSyncedLinks : public QObject {
    Q_OBJECT

private slots:
    void saves_go_through_the_links_data() { places(); }
    void saves_go_through_the_links() {
        QFETCH(QString, sync_base);
        LinkedHome linked(sync_base);
        TaskFiles files = linked.files();
        QVERIFY(files.load().notices.empty());
        // The link's file does not exist yet: this makes it.
        TaskFiles::Saved first = files.save(queue_of("First"));
        QVERIFY(first.result.ok());
        TaskFiles::Saved second = files.save(queue_of("Second"));
        QVERIFY(second.result.ok());
        QVERIFY(first.notices.empty() && second.notices.empty());
        QVERIFY(linked.read(linked.saved_target()).contains("Second"));
        QVERIFY(linked.links_kept());
        QCOMPARE(linked.synced("."), QStringList{}); // no copy left beside it
    }

    void the_other_computers_version_is_kept_in_the_synced_folder_data() { places(); }
    void the_other_computers_version_is_kept_in_the_synced_folder() {
        QFETCH(QString, sync_base);
        LinkedHome linked(sync_base);
        write_bytes(linked.saved_target(), saved_bytes);
        TaskFiles files = linked.files();
        QVERIFY(files.load().notices.empty());
        // The sync client brings the other computer's version, by a rename in the folder.
        const std::string theirs =
            R"({"to_do_list": [{"to_do": "Theirs", "description": "", "target_time": 7}]})";
        write_bytes(linked.sync->filePath(".sync-tmp"), theirs);
        QVERIFY(QFile::rename(linked.sync->filePath(".sync-tmp"), linked.saved_target()) ||
                (QFile::remove(linked.saved_target()) &&
                 QFile::rename(linked.sync->filePath(".sync-tmp"), linked.saved_target())));

        const TaskFiles::Saved saved = files.save(queue_of("Ours"));
        QVERIFY(saved.result.ok());
        QVERIFY(linked.read(linked.saved_target()).contains("Ours"));
        const QStringList kept = linked.synced("todo_data.json.changed-elsewhere-");
        QCOMPARE(kept.size(), 1);
        QCOMPARE(linked.read(linked.sync->filePath(kept[0])), QByteArray::fromStdString(theirs));
        QCOMPARE(saved.notices.size(), std::size_t{1});
        QCOMPARE(saved.notices[0].kind, FileNotice::Kind::changed_elsewhere_kept);
        QCOMPARE(saved.notices[0].path, linked.sync->filePath(kept[0]));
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
        TaskFiles files = linked.files();
        const TaskFiles::Loaded loaded = files.load();
        QVERIFY(loaded.state.to_do_list.empty());
        const QStringList kept = linked.synced("todo_data.json.unreadable-");
        QCOMPARE(kept.size(), 1);
        QVERIFY(!QFileInfo::exists(linked.saved_target()));
        QCOMPARE(loaded.notices.size(), std::size_t{1});
        QCOMPARE(loaded.notices[0].kind, FileNotice::Kind::unreadable_kept);
        QCOMPARE(loaded.notices[0].path, linked.sync->filePath(kept[0]));
        QVERIFY(linked.links_kept());

        // The link leads to no file now: the save makes it.
        const TaskFiles::Saved saved = files.save(queue_of("Fresh"));
        QVERIFY(saved.result.ok());
        QVERIFY(saved.notices.empty());
        QVERIFY(linked.read(linked.saved_target()).contains("Fresh"));
        QVERIFY(linked.links_kept());
    }

    void a_wrap_up_goes_through_the_links_data() { places(); }
    void a_wrap_up_goes_through_the_links() {
        QFETCH(QString, sync_base);
        LinkedHome linked(sync_base);
        write_bytes(linked.history_target(), R"({"2026-12-14": ["old"]})");
        TaskFiles files = linked.files();
        QVERIFY(files.load().notices.empty());
        QVERIFY(files.save(SavedState{{}, {"Filed"}}).result.ok());
        const TaskFiles::Filed filed = files.file_the_day("2026-12-15", {"Filed"}, {});
        QVERIFY(filed.outcome == TaskFiles::Filed::Outcome::filed);
        QVERIFY(filed.notices.empty());
        QCOMPARE(linked.read(linked.history_target()),
                 QByteArray(R"({"2026-12-14": ["old"], "2026-12-15": ["Filed"]})"));
        QCOMPARE(linked.read(linked.saved_target()), QByteArray::fromStdString(saved_empty));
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
        TaskFiles files = linked.files();
        QVERIFY(files.load().notices.empty());
        const SavedState kept_state{{}, {"Kept"}};
        QVERIFY(files.save(kept_state).result.ok());
        // A folder where the saved state's new copy would be written: that write fails.
        QVERIFY(QDir(linked.sync->path()).mkdir(".todo_data.json.kelvoth-new"));
        const TaskFiles::Filed filed = files.file_the_day("2026-12-15", {"Kept"}, {});
        QVERIFY(filed.outcome == TaskFiles::Filed::Outcome::saved_state_not_written);
        QVERIFY(!filed.filed_now());
        if (history_before)
            QCOMPARE(linked.read(linked.history_target()), old_history);
        else
            QVERIFY(!QFileInfo::exists(linked.history_target()));
        QCOMPARE(linked.read(linked.saved_target()), QByteArray::fromStdString(kept_state.write()));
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
        const WrapUpRecord record{identify_file(linked.history_target()).value(), saved_empty,
                                  identify_file(linked.saved_target()).value(), std::nullopt};
        write_bytes(linked.home.wrap_up_record_path(), record.write());

        TaskFiles files = linked.files();
        const TaskFiles::Loaded loaded = files.load();
        QVERIFY(loaded.state.completed_tasks.empty());
        QVERIFY(loaded.notices.empty());
        QCOMPARE(linked.read(linked.saved_target()), QByteArray::fromStdString(saved_empty));
        QVERIFY(!QFileInfo::exists(linked.home.wrap_up_record_path()));
        QVERIFY(linked.links_kept());
    }
};

QTEST_GUILESS_MAIN(TestSyncedLinks)
#include "test_synced_links.moc"
