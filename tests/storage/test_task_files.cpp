// The two files as a service, without a window: what a start reads and keeps aside, what a
// save writes and keeps of another program's version, and the filing of the day, which
// changes both files or neither, and files each summary once, across a crash too. What the
// user reads of each outcome is the window's, tested in tests/app.
#include "storage/file_io.h"
#include "storage/task_files.h"
#include "storage/wrap_up_record.h"
#include "tests/support/files.h"
#include "tests/support/home.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::optional<std::string>;
using Kind = FileNotice::Kind;
using Kinds = std::vector<Kind>;
using Outcome = TaskFiles::Filed::Outcome;

const QString stamp = QStringLiteral("20261215-090000");

TaskFiles files_at(const TestHome& home) {
    return TaskFiles(home.saved_state_path(), home.history_path(), home.wrap_up_record_path(),
                     [] { return stamp; });
}

Kinds kinds(const std::vector<FileNotice>& notices) {
    Kinds found;
    for (const FileNotice& notice : notices)
        found.push_back(notice.kind);
    return found;
}

QString kinds_text(const std::vector<FileNotice>& notices) {
    QStringList found;
    for (const FileNotice& notice : notices)
        found << QString::number(static_cast<int>(notice.kind)) + " " + notice.path;
    return found.join(", ");
}

// Every entry below `root` with its bytes, a folder as "<folder>": one comparison shows that
// nothing was changed, added or left behind.
QMap<QString, QByteArray> snapshot(const QString& root) {
    QMap<QString, QByteArray> found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        found[QDir(root).relativeFilePath(path)] = it.fileInfo().isDir() ? QByteArray("<folder>")
                                                   : file.open(QIODevice::ReadOnly)
                                                       ? file.readAll()
                                                       : QByteArray("<unreadable>");
    }
    return found;
}

// Replaces the file at `path` by a new one, as a sync client or a restored backup does.
void replace_by_new_file(const QString& path, const std::string& bytes) {
    write_bytes(path + ".incoming", bytes);
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::rename(path + ".incoming", path));
}

// A file one byte past the reading limit, sparse.
void put_oversized(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(static_cast<qint64>(max_data_file_size) + 1));
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

const std::string two_tasks =
    R"({"to_do_list": [{"to_do": "Report", "description": "outline", "target_time": 30}, )"
    R"({"to_do": "Mail", "description": "", "target_time": -2}], )"
    R"("completed_tasks": ["Old - one Target: 5 mins, Actual: 1.5 mins", "second"]})";
const std::string nothing_saved = R"({"to_do_list": [], "completed_tasks": []})";

} // namespace

class TestTaskFiles : public QObject {
    Q_OBJECT

private slots:
    // A start reads the saved state, or keeps an unreadable one aside under a name of its own
    // and starts empty; a folder in the way is left where it is. The next save then writes a
    // fresh file without calling the kept one a change made elsewhere.
    void load_data() {
        QTest::addColumn<QByteArray>("saved"); // "<none>", "<folder>", "<oversized>" or bytes
        QTest::addColumn<QByteArray>("loaded");
        QTest::addColumn<Kinds>("told");
        QTest::addColumn<QString>("reason");
        const QByteArray empty = QByteArray::fromStdString(nothing_saved);
        QTest::newRow("no file") << QByteArray("<none>") << empty << Kinds{} << QString();
        QTest::newRow("a file") << QByteArray::fromStdString(two_tasks)
                                << QByteArray::fromStdString(two_tasks) << Kinds{} << QString();
        QTest::newRow("only the queue")
            << QByteArray(
                   R"({"to_do_list": [{"to_do": "a", "description": "b", "target_time": 1}]})")
            << QByteArray(
                   R"({"to_do_list": [{"to_do": "a", "description": "b", "target_time": 1}], )"
                   R"("completed_tasks": []})")
            << Kinds{} << QString();
        QTest::newRow("damaged") << QByteArray(R"({"to_do_list": [{"to_do": )") << empty
                                 << Kinds{Kind::unreadable_kept} << QString("not valid JSON");
        QTest::newRow("minutes as text")
            << QByteArray(R"({"to_do_list": [{"to_do": "a", "description": "b", )"
                          R"("target_time": "30"}]})")
            << empty << Kinds{Kind::unreadable_kept}
            << QString(R"("target_time" of entry 1 of "to_do_list")");
        QTest::newRow("too large to read")
            << QByteArray("<oversized>") << empty << Kinds{Kind::unreadable_kept} << QString();
        QTest::newRow("a folder in the way")
            << QByteArray("<folder>") << empty << Kinds{Kind::unreadable_in_the_way}
            << QString("folder");
    }
    void load() {
        QFETCH(QByteArray, saved);
        QFETCH(QByteArray, loaded);
        QFETCH(Kinds, told);
        QFETCH(QString, reason);
        TestHome home;
        if (saved == "<folder>")
            QVERIFY(QDir(home.path()).mkdir("todo_data.json"));
        else if (saved == "<oversized>")
            put_oversized(home.saved_state_path());
        else if (saved != "<none>")
            home.write_saved_state(saved.toStdString());
        const auto before = snapshot(home.path());

        TaskFiles files = files_at(home);
        const TaskFiles::Loaded result = files.load();
        QCOMPARE(QByteArray::fromStdString(result.state.write()), loaded);
        QVERIFY2(kinds(result.notices) == told, qPrintable(kinds_text(result.notices)));
        const QString kept = home.saved_state_path() + ".unreadable-" + stamp;
        if (told.empty()) {
            QCOMPARE(snapshot(home.path()), before); // reading writes nothing
        } else {
            const FileNotice& notice = result.notices.front();
            QVERIFY2(QString::fromStdString(notice.reason).contains(reason), notice.reason.c_str());
            if (told.front() == Kind::unreadable_kept) {
                QCOMPARE(notice.path, kept);
                if (saved == "<oversized>")
                    QCOMPARE(QFileInfo(kept).size(), static_cast<qint64>(max_data_file_size) + 1);
                else
                    QCOMPARE(read_bytes(kept), Bytes(saved.toStdString()));
                QVERIFY(!QFileInfo::exists(home.saved_state_path()));
            } else {
                QVERIFY(notice.path.isEmpty());
                QCOMPARE(snapshot(home.path()), before); // a folder is not moved aside
            }
        }

        const SavedState next{{{"New", "", 1}}, {}};
        const TaskFiles::Saved after = files.save(next);
        if (saved == "<folder>") {
            QVERIFY(!after.result.ok());
            QVERIFY(QFileInfo(home.saved_state_path()).isDir());
            return;
        }
        QVERIFY(after.result.ok());
        QVERIFY2(after.notices.empty(), qPrintable(kinds_text(after.notices)));
        QCOMPARE(home.saved_state(), Bytes(next.write()));
        if (!told.empty())
            QVERIFY(QFileInfo::exists(kept));
    }

    // A save writes the written form whole. A version someone else put there since this run
    // last read or wrote the file is kept beside it first, and said where; a touch or a removal
    // holds nothing to keep. Said once: the next save finds the file as this run left it.
    void save_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("kept");
        QTest::newRow("as this run left it") << QString() << false;
        QTest::newRow("rewritten by someone else") << QString("rewrite") << true;
        QTest::newRow("created where there was none") << QString("create") << true;
        QTest::newRow("touched, same bytes") << QString("touch") << false;
        QTest::newRow("removed") << QString("remove") << false;
    }
    void save() {
        QFETCH(QString, change);
        QFETCH(bool, kept);
        TestHome home;
        if (change != "create")
            home.write_saved_state(two_tasks);
        TaskFiles files = files_at(home);
        QVERIFY(files.load().notices.empty());
        const std::string other = R"({"to_do_list": [], "completed_tasks": ["from elsewhere"]})";
        if (change == "rewrite" || change == "create") {
            home.write_saved_state(other);
        } else if (change == "touch") {
            QFile file(home.saved_state_path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                     QFileDevice::FileModificationTime));
        } else if (change == "remove") {
            QVERIFY(QFile::remove(home.saved_state_path()));
        }

        const SavedState state{{{"Report", "outline", 30}, {"Mail", "", 5}},
                               {"Old - one Target: 5 mins, Actual: 1.5 mins"}};
        const TaskFiles::Saved saved = files.save(state);
        QVERIFY(saved.result.ok());
        QCOMPARE(home.saved_state(),
                 Bytes(R"({"to_do_list": [{"to_do": "Report", "description": "outline", )"
                       R"("target_time": 30}, {"to_do": "Mail", "description": "", )"
                       R"("target_time": 5}], "completed_tasks": ["Old - one Target: 5 mins, )"
                       R"(Actual: 1.5 mins"]})"));
        const QStringList files_there = entries(home.path());
        if (!kept) {
            QVERIFY2(saved.notices.empty(), qPrintable(kinds_text(saved.notices)));
            QCOMPARE(files_there, QStringList{"todo_data.json"});
            return;
        }
        QVERIFY2(kinds(saved.notices) == Kinds{Kind::changed_elsewhere_kept},
                 qPrintable(kinds_text(saved.notices)));
        const QString other_version = saved.notices[0].path;
        QCOMPARE(other_version, home.saved_state_path() + ".changed-elsewhere-" + stamp);
        QCOMPARE(kept_from(other_version), home.saved_state_path());
        QCOMPARE(read_bytes(other_version), Bytes(other));
        QCOMPARE(files_there.size(), 2);

        const TaskFiles::Saved again = files.save(SavedState{});
        QVERIFY(again.result.ok());
        QVERIFY2(again.notices.empty(), qPrintable(kinds_text(again.notices)));
        QCOMPARE(entries(home.path()).size(), 2);
    }

    // What a save cut short left under a temporary name (another program's version that its
    // exchange displaced, say) is kept aside and said, at the start or at the save that would
    // clear it; what holds no other version is removed unsaid. When it cannot be kept, the save
    // fails rather than remove it.
    void a_leftover_of_a_save_cut_short_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("holds"); // "other", "there" (what the file holds), "nothing"
        QTest::addColumn<bool>("at_start"); // else left while the run goes on
        QTest::addColumn<bool>("no_room");  // every name it could be kept under is taken
        QTest::addColumn<bool>("kept");
        const QString copy = ".todo_data.json.kelvoth-new";
        const QString old = ".todo_data.json.kelvoth-old";
        QTest::newRow("another version, at start") << copy << "other" << true << false << true;
        QTest::newRow("another version, old name, at start")
            << old << "other" << true << false << true;
        QTest::newRow("another version, at a save") << copy << "other" << false << false << true;
        QTest::newRow("the file's own bytes, at start")
            << copy << "there" << true << false << false;
        QTest::newRow("the file's own bytes, at a save")
            << old << "there" << false << false << false;
        QTest::newRow("nothing, at start") << copy << "nothing" << true << false << false;
        QTest::newRow("another version, no room, at a save")
            << copy << "other" << false << true << false;
    }
    void a_leftover_of_a_save_cut_short() {
        QFETCH(QString, name);
        QFETCH(QString, holds);
        QFETCH(bool, at_start);
        QFETCH(bool, no_room);
        QFETCH(bool, kept);
        TestHome home;
        home.write_saved_state(two_tasks);
        const QString leftover = home.path() + "/" + name;
        const std::string other = R"({"to_do_list": [], "completed_tasks": ["from elsewhere"]})";
        const std::string bytes = holds == "other" ? other : holds == "there" ? two_tasks : "";
        const QString kept_as = home.saved_state_path() + ".changed-elsewhere-" + stamp;
        if (no_room)
            for (int taken = 1; taken < 100; ++taken)
                write_bytes(taken == 1 ? kept_as : kept_as + "-" + QString::number(taken), "");
        const QStringList before = entries(home.path());
        if (at_start)
            write_bytes(leftover, bytes);
        TaskFiles files = files_at(home);
        const TaskFiles::Loaded loaded = files.load();
        QCOMPARE(loaded.state.write(), two_tasks);
        if (!at_start)
            write_bytes(leftover, bytes);

        const TaskFiles::Saved saved = files.save(SavedState{{{"New", "", 1}}, {}});
        if (no_room) {
            QVERIFY(!saved.result.ok());
            QVERIFY2(saved.result.error().find(name.toStdString()) != std::string::npos,
                     saved.result.error().c_str());
            QVERIFY2(saved.notices.empty(), qPrintable(kinds_text(saved.notices)));
            QCOMPARE(read_bytes(leftover), Bytes(other));
            QCOMPARE(home.saved_state(), Bytes(two_tasks));
            return;
        }
        QVERIFY(saved.result.ok());
        QCOMPARE(home.saved_state(), Bytes(SavedState{{{"New", "", 1}}, {}}.write()));
        if (!kept) {
            QVERIFY2(loaded.notices.empty(), qPrintable(kinds_text(loaded.notices)));
            QVERIFY2(saved.notices.empty(), qPrintable(kinds_text(saved.notices)));
            QCOMPARE(entries(home.path()), before);
            return;
        }
        const std::vector<FileNotice>& told = at_start ? loaded.notices : saved.notices;
        QVERIFY2(kinds(told) == Kinds{Kind::changed_elsewhere_kept}, qPrintable(kinds_text(told)));
        QVERIFY((at_start ? saved.notices : loaded.notices).empty());
        QCOMPARE(told[0].path, kept_as);
        QCOMPARE(read_bytes(kept_as), Bytes(other));
        QCOMPARE(entries(home.path()), before + QStringList{kept_as.section('/', -1)});
    }

    // A save that fails leaves everything as it was, and leaves nothing behind; once the way
    // is clear, the next save goes through and finds nothing changed elsewhere.
    void a_failed_save_leaves_the_file_as_it_was_data() {
        QTest::addColumn<QString>("in_the_way"); // a folder put there
        QTest::addColumn<bool>("folder_is_a_file");
        QTest::newRow("a folder where the new copy is written")
            << QString(".todo_data.json.kelvoth-new") << false;
        QTest::newRow("a folder where the file belongs") << QString("todo_data.json") << false;
        QTest::newRow("a file where its folder belongs") << QString() << true;
    }
    void a_failed_save_leaves_the_file_as_it_was() {
        QFETCH(QString, in_the_way);
        QFETCH(bool, folder_is_a_file);
        TestHome home;
        home.write_saved_state(two_tasks);
        TaskFiles files = files_at(home);
        QVERIFY(files.load().notices.empty());
        if (in_the_way == "todo_data.json")
            QVERIFY(QFile::remove(home.saved_state_path()));
        if (!in_the_way.isEmpty())
            QVERIFY(QDir(home.path()).mkpath(in_the_way + "/inside"));
        if (folder_is_a_file) {
            write_bytes(home.path() + "/blocker", "not a folder");
            files.saved_state_path() = home.path() + "/blocker/todo_data.json";
        }
        const auto before = snapshot(home.path());

        const TaskFiles::Saved saved = files.save(SavedState{{{"New", "", 1}}, {}});
        QVERIFY(!saved.result.ok());
        QVERIFY(!saved.result.error().empty());
        QVERIFY2(saved.notices.empty(), qPrintable(kinds_text(saved.notices)));
        QCOMPARE(snapshot(home.path()), before);
        if (in_the_way.isEmpty())
            return;

        QVERIFY(QDir(home.path() + "/" + in_the_way).removeRecursively());
        const TaskFiles::Saved again = files.save(SavedState{{{"New", "", 1}}, {}});
        QVERIFY(again.result.ok());
        QVERIFY2(again.notices.empty(), qPrintable(kinds_text(again.notices)));
        QCOMPARE(entries(home.path()), QStringList{"todo_data.json"});
    }

    // Each outcome of filing the day: filed, with the summaries out of the saved state, or
    // both files exactly as they were, nothing left behind. Once the way is clear, the same
    // summaries are filed once; filed, a second call files nothing more.
    void file_the_day_data() {
        QTest::addColumn<QByteArray>("history"); // "<none>", "<folder>" or bytes
        QTest::addColumn<QString>("in_the_way"); // a folder put there
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QByteArray>("filed");
        const QByteArray earlier = R"({"2026-12-14": ["earlier"]})";
        const QByteArray with_earlier =
            R"({"2026-12-14": ["earlier"], "2026-12-15": ["old", "s"]})";
        const QByteArray alone = R"({"2026-12-15": ["old", "s"]})";
        QTest::newRow("no history yet")
            << QByteArray("<none>") << QString() << Outcome::filed << QString() << alone;
        QTest::newRow("after earlier days")
            << earlier << QString() << Outcome::filed << QString() << with_earlier;
        QTest::newRow("today's date appended to")
            << QByteArray(R"({"2026-12-15": ["first"], "2026-12-16": []})") << QString()
            << Outcome::filed << QString()
            << QByteArray(R"({"2026-12-15": ["first", "old", "s"], "2026-12-16": []})");
        QTest::newRow("history damaged")
            << QByteArray(R"({"2026-12-15": [)") << QString() << Outcome::history_unreadable
            << QString("not valid JSON") << QByteArray();
        QTest::newRow("history a folder")
            << QByteArray("<folder>") << QString() << Outcome::history_unreadable
            << QString("folder") << QByteArray();
        QTest::newRow("text under today's date")
            << QByteArray(R"({"2026-12-15": "a"})") << QString() << Outcome::other_value_under_date
            << QString(R"("2026-12-15" is not an array)") << QByteArray();
        QTest::newRow("history cannot be written")
            << earlier << QString(".task_history.json.kelvoth-new") << Outcome::history_not_written
            << QString() << with_earlier;
        QTest::newRow("record cannot be written")
            << earlier << QString(".kelvoth-wrap-up.json") << Outcome::record_not_written
            << QString() << with_earlier;
        QTest::newRow("saved state cannot be written")
            << earlier << QString(".todo_data.json.kelvoth-new") << Outcome::saved_state_not_written
            << QString() << with_earlier;
        QTest::newRow("saved state cannot be written, no history yet")
            << QByteArray("<none>") << QString(".todo_data.json.kelvoth-new")
            << Outcome::saved_state_not_written << QString() << alone;
    }
    void file_the_day() {
        QFETCH(QByteArray, history);
        QFETCH(QString, in_the_way);
        QFETCH(Outcome, outcome);
        QFETCH(QString, reason);
        QFETCH(QByteArray, filed);
        TestHome home;
        if (history == "<folder>")
            QVERIFY(QDir(home.path()).mkpath("task_history.json/inside"));
        else if (history != "<none>")
            home.write_history(history.toStdString());
        TaskFiles files = files_at(home);
        QVERIFY(files.load().notices.empty());
        const std::vector<Task> queue{{"Q", "", 1}};
        const std::vector<std::string> summaries{"old", "s"};
        QVERIFY(files.save(SavedState{queue, summaries}).result.ok());
        if (!in_the_way.isEmpty())
            QVERIFY(QDir(home.path()).mkpath(in_the_way + "/inside"));
        const auto before = snapshot(home.path());

        const TaskFiles::Filed first = files.file_the_day("2026-12-15", summaries, queue);
        QVERIFY2(first.outcome == outcome, qPrintable(QString("outcome %1: %2")
                                                          .arg(static_cast<int>(first.outcome))
                                                          .arg(first.reason.c_str())));
        QVERIFY2(first.notices.empty(), qPrintable(kinds_text(first.notices)));
        const std::string cleared = SavedState{queue, {}}.write();
        if (first.filed_now()) {
            QCOMPARE(home.history(), Bytes(filed.toStdString()));
            QCOMPARE(home.saved_state(), Bytes(cleared));
            QVERIFY(!QFileInfo::exists(home.wrap_up_record_path()));
            QCOMPARE(entries(home.path()), (QStringList{"task_history.json", "todo_data.json"}));
        } else {
            QVERIFY2(QString::fromStdString(first.reason).contains(reason), first.reason.c_str());
            QVERIFY(!first.reason.empty());
            QCOMPARE(snapshot(home.path()), before);
            if (in_the_way.isEmpty())
                return; // the history is the user's to repair
            QVERIFY(QDir(home.path() + "/" + in_the_way).removeRecursively());
        }

        // As the caller goes on: with what the saved state still holds.
        const std::vector<std::string> left =
            first.filed_now() ? std::vector<std::string>{} : summaries;
        const TaskFiles::Filed second = files.file_the_day("2026-12-15", left, queue);
        QVERIFY(second.outcome == Outcome::filed);
        QVERIFY2(second.notices.empty(), qPrintable(kinds_text(second.notices)));
        QCOMPARE(home.history(), Bytes(filed.toStdString()));
        QCOMPARE(home.saved_state(), Bytes(cleared));
        QVERIFY(!QFileInfo::exists(home.wrap_up_record_path()));
    }

    // A crash between the steps of filing the day, as the next start finds it. What the
    // history holds decides whether the day was filed, whatever touched it since (a backup
    // tool, a sync client writing the same bytes anew, the other computer's copy with a day
    // more); a history that was never replaced, even one whose date ends with the same
    // summary, has not filed it. Filed, the saved state follows, and another version found
    // there, or one that cannot be read and so cannot be told apart from one, is kept aside
    // first. Either way the next filing files each summary once in all.
    void a_wrap_up_cut_short_is_finished_or_dropped_data() {
        QTest::addColumn<bool>("full_record"); // else as an earlier version wrote it
        QTest::addColumn<QString>("before");   // the history before the wrap-up
        QTest::addColumn<QString>("since");    // what became of the history it wrote
        QTest::addColumn<QString>("saved_now");
        QTest::addColumn<bool>("was_filed");
        QTest::addColumn<Kinds>("told");
        const QString earlier = "{'2026-12-14': ['old']}";
        const QString same_today = "{'2026-12-14': ['old'], '2026-12-15': ['s']}";
        QTest::newRow("killed before the history was replaced")
            << false << earlier << "never replaced" << "before" << false << Kinds{};
        QTest::newRow("killed between the two files")
            << false << earlier << "" << "before" << true << Kinds{};
        QTest::newRow("killed before the record was removed")
            << false << earlier << "" << "after" << true << Kinds{};
        QTest::newRow("touched") << true << earlier << "touch" << "before" << true << Kinds{};
        QTest::newRow("the same bytes, a new file")
            << true << earlier << "rewrite" << "before" << true << Kinds{};
        QTest::newRow("a day more from elsewhere")
            << true << earlier << "add a day" << "before" << true << Kinds{};
        QTest::newRow("filed earlier today, touched")
            << true << same_today << "touch" << "before" << true << Kinds{};
        QTest::newRow("never replaced, touched")
            << true << earlier << "never replaced" << "before" << false << Kinds{};
        QTest::newRow("never replaced, ending the same")
            << true << same_today << "never replaced" << "before" << false << Kinds{};
        QTest::newRow("another saved state since")
            << true << earlier << "" << "other" << true << Kinds{Kind::recovery_kept_other};
        QTest::newRow("an unreadable saved state since")
            << true << earlier << "" << "unreadable" << true
            << Kinds{Kind::recovery_kept_unreadable};
    }
    void a_wrap_up_cut_short_is_finished_or_dropped() {
        QFETCH(bool, full_record);
        QFETCH(QString, before);
        QFETCH(QString, since);
        QFETCH(QString, saved_now);
        QFETCH(bool, was_filed);
        QFETCH(Kinds, told);
        TestHome home;
        const std::string history_before = json(before.toStdString());
        const bool today_there = history_before.find("2026-12-15") != std::string::npos;
        // The summary under today's date, after what the date held.
        const std::string history_filed =
            today_there ? history_before.substr(0, history_before.size() - 2) + ", \"s\"]}"
                        : history_before.substr(0, history_before.size() - 1) +
                              ", \"2026-12-15\": [\"s\"]}";
        const std::size_t entries_before = today_there ? 1 : 0;
        const std::string saved_before =
            json("{'to_do_list': [{'to_do': 'Q', 'description': '', 'target_time': 1}], "
                 "'completed_tasks': ['s']}");
        const std::string saved_after =
            json("{'to_do_list': [{'to_do': 'Q', 'description': '', 'target_time': 1}], "
                 "'completed_tasks': []}");
        home.write_saved_state(saved_before);
        home.write_history(history_filed);
        // The record names the history the wrap-up wrote, whether or not it got into place.
        const WrapUpRecord record =
            full_record ? WrapUpRecord{identify_file(home.history_path()).value(), saved_after,
                                       identify_file(home.saved_state_path()).value(),
                                       WrapUpRecord::Filed{"2026-12-15", entries_before, {"s"}}}
                        : WrapUpRecord{identify_file(home.history_path()).value(), saved_after,
                                       std::nullopt, std::nullopt};
        write_bytes(home.wrap_up_record_path(), record.write());

        if (since == "rewrite")
            replace_by_new_file(home.history_path(), history_filed);
        else if (since == "add a day")
            replace_by_new_file(home.history_path(),
                                history_filed.substr(0, history_filed.size() - 1) +
                                    ", \"2026-12-16\": [\"x\"]}");
        else if (since == "never replaced")
            replace_by_new_file(home.history_path(), history_before);
        if (!since.isEmpty()) {
            QFile history(home.history_path());
            QVERIFY(history.open(QIODevice::ReadWrite));
            QVERIFY(history.setFileTime(QDateTime::currentDateTime().addDays(1),
                                        QFileDevice::FileModificationTime));
        }
        const std::string other =
            json("{'to_do_list': [{'to_do': 'Other', 'description': '', 'target_time': 3}]}");
        if (saved_now == "after")
            replace_by_new_file(home.saved_state_path(), saved_after);
        else if (saved_now == "other")
            replace_by_new_file(home.saved_state_path(), other);
        else if (saved_now == "unreadable") {
            QVERIFY(QFile::remove(home.saved_state_path()));
            put_oversized(home.saved_state_path());
        }

        TaskFiles files = files_at(home);
        const TaskFiles::Loaded loaded = files.load();
        QVERIFY2(kinds(loaded.notices) == told, qPrintable(kinds_text(loaded.notices)));
        QVERIFY(!QFileInfo::exists(home.wrap_up_record_path()));
        QCOMPARE(home.saved_state(), Bytes(was_filed ? saved_after : saved_before));
        QCOMPARE(loaded.state.write(), was_filed ? saved_after : saved_before);
        if (!told.empty()) {
            const QString kept = loaded.notices[0].path;
            QCOMPARE(kept_from(kept), home.saved_state_path());
            if (saved_now == "other") {
                QCOMPARE(kept, home.saved_state_path() + ".changed-elsewhere-" + stamp);
                QCOMPARE(read_bytes(kept), Bytes(other));
            } else {
                QCOMPARE(kept, home.saved_state_path() + ".unreadable-" + stamp);
                QCOMPARE(QFileInfo(kept).size(), static_cast<qint64>(max_data_file_size) + 1);
            }
        }

        // The next filing files it once in all.
        const std::string history_now = *home.history();
        const TaskFiles::Filed next =
            files.file_the_day("2026-12-15", loaded.state.completed_tasks, loaded.state.to_do_list);
        QVERIFY(next.outcome == Outcome::filed);
        QCOMPARE(occurrences(*home.history(), "\"s\""), entries_before + 1);
        if (was_filed)
            QCOMPARE(home.history(), Bytes(history_now));
    }

    // The saved state cannot be brought up to date at start: the run goes on from what the
    // wrap-up recorded, the record stays, and the first save that succeeds settles it.
    void a_start_that_cannot_finish_the_wrap_up_goes_on_from_it() {
        TestHome home;
        const std::string filed = json("{'2026-12-15': ['s']}");
        home.write_history(filed);
        const WrapUpRecord record{identify_file(home.history_path()).value(), nothing_saved,
                                  std::nullopt, std::nullopt};
        write_bytes(home.wrap_up_record_path(), record.write());
        QVERIFY(QDir(home.path()).mkdir("todo_data.json"));

        TaskFiles files = files_at(home);
        const TaskFiles::Loaded loaded = files.load();
        QVERIFY2(kinds(loaded.notices) == Kinds{Kind::recovery_not_written},
                 qPrintable(kinds_text(loaded.notices)));
        QVERIFY(!loaded.notices[0].reason.empty());
        QCOMPARE(loaded.state.write(), nothing_saved); // filed already: not to be filed again
        QVERIFY(QFileInfo::exists(home.wrap_up_record_path()));

        QVERIFY(QDir(home.saved_state_path()).removeRecursively());
        const SavedState next{{{"N", "", 2}}, {}};
        const TaskFiles::Saved saved = files.save(next);
        QVERIFY(saved.result.ok());
        QVERIFY2(saved.notices.empty(), qPrintable(kinds_text(saved.notices)));
        QVERIFY(!QFileInfo::exists(home.wrap_up_record_path()));
        QVERIFY(files.file_the_day("2026-12-15", {}, next.to_do_list).outcome == Outcome::filed);
        QCOMPARE(home.history(), Bytes(filed));
        QCOMPARE(home.saved_state(), Bytes(next.write()));
    }
};

QTEST_GUILESS_MAIN(TestTaskFiles)
#include "test_task_files.moc"
