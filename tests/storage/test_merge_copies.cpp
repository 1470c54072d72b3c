// The copies sync tools leave beside the two files when both computers changed one between
// two syncs, merged by the file service without a window: which names are copies, what a
// copy adds to the history and to the saved state, that a copy goes only once the files hold
// everything in it, and that merging again after a crash adds nothing. Through links into a
// synced folder too, in another folder and on another file system. What the user reads of the
// outcomes is the window's, tested in tests/app.
#include "storage/conflict_copies.h"
#include "storage/file_io.h"
#include "storage/saved_state.h"
#include "storage/task_files.h"
#include "tests/support/files.h"
#include "tests/support/home.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <cstring>
#include <utility>

#include <unistd.h>

namespace {

// Each removal of a copy, seen from inside (the link step routes unlink here, -Wl,--wrap):
// what the two files held at that instant.
struct Removal {
    std::string path;
    std::optional<std::string> history;
    std::optional<std::string> saved_state;
};
bool watching = false;
QString watched_history, watched_saved_state;
std::vector<Removal> removals;

// Another program acting at one step of a merge: before the merge's `step`-th rename, read or
// removal (counted from 1), which the link step routes here too.
int steps_taken = 0;
int act_at_step = 0; // 0: never
std::function<void()> other_program;
bool taken_aside = false;  // the merge has moved a copy to its private name
bool at_a_removal = false; // the step is an unlink

void step() {
    if (act_at_step == 0 || ++steps_taken != act_at_step)
        return;
    const std::function<void()> act = std::exchange(other_program, nullptr);
    if (act)
        act();
}

} // namespace

extern "C" {
int __real_unlink(const char* path);
int __real_rename(const char* from, const char* to);
int __real_renameat2(int from_folder, const char* from, int to_folder, const char* to,
                     unsigned int flags);
ssize_t __real_read(int fd, void* buffer, size_t count);
int __wrap_unlink(const char* path) {
    at_a_removal = true;
    step();
    at_a_removal = false;
    if (watching && std::strstr(path, "conflict"))
        removals.push_back({path, read_bytes(watched_history), read_bytes(watched_saved_state)});
    return __real_unlink(path);
}
int __wrap_rename(const char* from, const char* to) {
    step();
    return __real_rename(from, to);
}
int __wrap_renameat2(int from_folder, const char* from, int to_folder, const char* to,
                     unsigned int flags) {
    step();
    const int renamed = __real_renameat2(from_folder, from, to_folder, to, flags);
    if (renamed == 0 && std::strstr(to, ".kelvoth-merging"))
        taken_aside = true;
    return renamed;
}
ssize_t __wrap_read(int fd, void* buffer, size_t count) {
    step();
    return __real_read(fd, buffer, count);
}
}

namespace {

using Outcome = CopyMerge::Outcome;
using Bytes = std::optional<std::string>;

const std::size_t capacity = 20;

TaskFiles files_at(const TestHome& home) {
    return TaskFiles(home.saved_state_path(), home.history_path(), home.wrap_up_record_path(),
                     [] { return QStringLiteral("20261215-090000"); });
}

Task task(const char* to_do) { return Task{to_do, "", 5}; }

std::string state_bytes(std::vector<Task> queue, std::vector<std::string> completed = {}) {
    return SavedState{std::move(queue), std::move(completed)}.write();
}

// Where a copy stands now: under its own name, or under a private name a merge moved it to.
QStringList names_of_copy(const QString& folder, const QString& copy) {
    QStringList names;
    for (const QString& name : entries(folder))
        if (name == copy || name.startsWith("." + copy + ".kelvoth-merging"))
            names << QDir(folder).filePath(name);
    return names;
}

// Another program putting `bytes` at `path` as sync tools do: written aside, renamed over it.
void renamed_over(const QString& path, const std::string& bytes) {
    write_bytes(path + ".sync-tmp", bytes);
    QVERIFY(__real_rename(QFile::encodeName(path + ".sync-tmp").constData(),
                          QFile::encodeName(path).constData()) == 0);
}

SavedState saved_at(const QString& path) {
    const Bytes bytes = read_bytes(path);
    if (!bytes)
        return {};
    auto state = SavedState::read(*bytes);
    return state.ok() ? state.value() : SavedState{{task("<unreadable>")}, {}};
}

} // namespace

class TestMergeCopies : public QObject {
    Q_OBJECT

private slots:
    // Each tool's way of naming its copy, of either file: merged into that file and removed.
    void each_tool_s_copy_is_merged_data() {
        QTest::addColumn<QString>("copy");
        QTest::addColumn<bool>("of_history");
        QTest::newRow("Syncthing, history")
            << "task_history.sync-conflict-20261215-184500-ABCDEF1.json" << true;
        QTest::newRow("Syncthing, saved state")
            << "todo_data.sync-conflict-20261215-184500-7Q2XZ4M.json" << false;
        QTest::newRow("Nextcloud")
            << "task_history (conflicted copy 2026-12-15 184500).json" << true;
        QTest::newRow("Nextcloud with the user's name")
            << "todo_data (conflicted copy alice 2026-12-15 184500).json" << false;
        QTest::newRow("older ownCloud") << "task_history_conflict-20261215-184500.json" << true;
        QTest::newRow("Dropbox") << "task_history (Alice's conflicted copy 2026-12-15).json"
                                 << true;
        QTest::newRow("Dropbox, a second one")
            << "todo_data (Alice Smith's conflicted copy 2026-12-15) (1).json" << false;
        QTest::newRow("Dropbox, typographic apostrophe")
            << QString::fromUtf8("task_history (Bob\u2019s conflicted copy 2026-12-15).json")
            << true;
        QTest::newRow("KELVOTH") << "todo_data.json.changed-elsewhere-20261215-184500" << false;
        QTest::newRow("KELVOTH, a second in the same second")
            << "todo_data.json.changed-elsewhere-20261215-184500-2" << false;
    }
    void each_tool_s_copy_is_merged() {
        QFETCH(QString, copy);
        QFETCH(bool, of_history);
        TestHome home;
        home.write_history(R"({"2026-12-14": ["ours"]})");
        home.write_saved_state(state_bytes({task("Ours")}));
        const QString copy_path = QDir(home.path()).filePath(copy);
        write_bytes(copy_path, of_history ? R"({"2026-12-15": ["theirs"]})"
                                          : state_bytes({task("Theirs")}, {"done there"}));
        TaskFiles files = files_at(home);
        const SavedState state = files.load().state;
        const TaskFiles::Merged merged = files.merge_copies(state, capacity);

        QCOMPARE(merged.copies.size(), std::size_t{1});
        QCOMPARE(merged.copies[0].path, copy_path);
        QVERIFY(merged.copies[0].outcome == Outcome::merged);
        QVERIFY(!QFileInfo::exists(copy_path));
        if (of_history) {
            QCOMPARE(merged.copies[0].summaries_filed, std::size_t{1});
            QCOMPARE(home.history(),
                     Bytes(R"({"2026-12-14": ["ours"], "2026-12-15": ["theirs"]})"));
            QVERIFY(merged.tasks_added.empty());
        } else {
            QCOMPARE(merged.copies[0].tasks_added, std::size_t{1});
            QCOMPARE(merged.copies[0].completed_added, std::size_t{1});
            QCOMPARE(merged.tasks_added, std::vector<Task>{task("Theirs")});
            QCOMPARE(merged.completed_added, std::vector<std::string>{"done there"});
            QCOMPARE(home.saved_state(),
                     Bytes(state_bytes({task("Ours"), task("Theirs")}, {"done there"})));
        }
    }

    // Names much like a copy's, and a link named as one: nothing is merged, nothing touched.
    void other_files_are_never_taken_for_copies_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("a backup") << "task_history.json.bak";
        QTest::newRow("another file's copy") << "notes.sync-conflict-20261215-184500-ABCDEF1.json";
        QTest::newRow("a device id too short")
            << "task_history.sync-conflict-20261215-184500-ABCDEF.json";
        QTest::newRow("lower-case device id")
            << "task_history.sync-conflict-20261215-184500-abcdef1.json";
        QTest::newRow("a sync tool's file in progress")
            << "task_history.sync-conflict-20261215-184500-ABCDEF1.json.tmp";
        QTest::newRow("another extension")
            << "task_history.sync-conflict-20261215-184500-ABCDEF1.txt";
        QTest::newRow("no date") << "task_history (conflicted copy).json";
        QTest::newRow("a name before the stem")
            << "old task_history (conflicted copy 2026-12-15 184500).json";
        QTest::newRow("an older client's without time") << "task_history_conflict-20261215.json";
        QTest::newRow("Dropbox without whose") << "task_history (conflicted copy 2026-12-15).json";
        QTest::newRow("kept unreadable") << "todo_data.json.unreadable-20261215-184500";
        QTest::newRow("changed elsewhere, stamp cut")
            << "todo_data.json.changed-elsewhere-20261215";
        QTest::newRow("a save's old version") << ".task_history.json.kelvoth-old";
        QTest::newRow("the file's own name, private") << ".task_history.json.kelvoth-merging";
        QTest::newRow("another file's copy, private")
            << ".notes.sync-conflict-20261215-184500-ABCDEF1.json.kelvoth-merging";
        QTest::newRow("a link named as a copy")
            << "link:task_history.sync-conflict-20261215-184500-ABCDEF1.json";
    }
    void other_files_are_never_taken_for_copies() {
        QFETCH(QString, name);
        TestHome home;
        const std::string history = R"({"2026-12-14": ["ours"]})";
        home.write_history(history);
        const std::string theirs = R"({"2026-12-15": ["theirs"]})";
        QString path;
        if (name.startsWith("link:")) {
            // A link into a folder elsewhere: a copy there is not this file's.
            QTemporaryDir elsewhere;
            write_bytes(elsewhere.filePath("target.json"), theirs);
            path = QDir(home.path()).filePath(name.mid(5));
            QVERIFY(QFile::link(elsewhere.filePath("target.json"), path));
            elsewhere.setAutoRemove(false);
        } else {
            path = QDir(home.path()).filePath(name);
            write_bytes(path, theirs);
        }
        TaskFiles files = files_at(home);
        const TaskFiles::Merged merged = files.merge_copies(files.load().state, capacity);
        QVERIFY(merged.copies.empty());
        QCOMPARE(home.history(), Bytes(history));
        QVERIFY(QFileInfo(path).isSymLink() || QFileInfo::exists(path));
        QCOMPARE(read_bytes(path), Bytes(theirs));
        if (QFileInfo(path).isSymLink())
            QDir(QFileInfo(QFileInfo(path).symLinkTarget()).path()).removeRecursively();
    }

    // The union of two histories that only grew: each summary under its date as many times as
    // the file that holds it most often, a new date among the others by date; nothing else
    // changes. Merging the same copy once more adds nothing.
    void the_history_becomes_the_union_data() {
        QTest::addColumn<Bytes>("history");
        QTest::addColumn<std::string>("copy");
        QTest::addColumn<std::string>("merged");
        QTest::addColumn<int>("added");
        QTest::newRow("both filed a day apart")
            << Bytes(json("{'2026-12-14': ['a'], '2026-12-15': ['ours']}"))
            << json("{'2026-12-14': ['a'], '2026-12-16': ['theirs']}")
            << json("{'2026-12-14': ['a'], '2026-12-15': ['ours'], '2026-12-16': ['theirs']}") << 1;
        QTest::newRow("both filed the same day")
            << Bytes(json("{'2026-12-15': ['a', 'ours']}"))
            << json("{'2026-12-15': ['a', 'theirs']}")
            << json("{'2026-12-15': ['a', 'ours', 'theirs']}") << 1;
        QTest::newRow("duplicates: the larger count of each")
            << Bytes(json("{'d': ['a', 'a', 'b']}")) << json("{'d': ['b', 'a', 'b', 'c', 'b']}")
            << json("{'d': ['a', 'a', 'b', 'b', 'c', 'b']}") << 3;
        QTest::newRow("the same summary under another date is another summary")
            << Bytes(json("{'2026-12-14': ['a']}")) << json("{'2026-12-15': ['a']}")
            << json("{'2026-12-14': ['a'], '2026-12-15': ['a']}") << 1;
        QTest::newRow("a new date before the later ones")
            << Bytes(json("{'2026-12-13': ['x'], '2026-12-16': ['y']}"))
            << json("{'2026-12-14': ['z']}")
            << json("{'2026-12-13': ['x'], '2026-12-14': ['z'], '2026-12-16': ['y']}") << 1;
        QTest::newRow("the copy's dates out of order")
            << Bytes(json("{'2026-12-15': ['x']}"))
            << json("{'2026-12-20': ['w'], '2026-12-10': ['v']}")
            << json("{'2026-12-10': ['v'], '2026-12-15': ['x'], '2026-12-20': ['w']}") << 2;
        QTest::newRow("new dates between the same two, after the last, and to an old one")
            << Bytes(json("{'2026-12-10': ['a'], '2026-12-20': ['b']}"))
            << json("{'2026-12-15': ['y'], '2026-12-12': ['x'], '2026-12-25': ['z'], "
                    "'2026-12-22': ['w'], '2026-12-10': ['a', 'c']}")
            << json("{'2026-12-10': ['a', 'c'], '2026-12-12': ['x'], '2026-12-15': ['y'], "
                    "'2026-12-20': ['b'], '2026-12-22': ['w'], '2026-12-25': ['z']}")
            << 5;
        QTest::newRow("the history's dates out of order, kept so")
            << Bytes(json("{'2026-12-16': ['y'], '2026-12-13': ['x']}"))
            << json("{'2026-12-14': ['z'], '2026-12-20': ['w']}")
            << json("{'2026-12-14': ['z'], '2026-12-16': ['y'], '2026-12-13': ['x'], "
                    "'2026-12-20': ['w']}")
            << 2;
        QTest::newRow("nothing new: the history as it was")
            << Bytes(json("{'2026-12-14': ['a', 'b'],  '2026-12-15': ['c']}"))
            << json("{'2026-12-14': ['b']}")
            << json("{'2026-12-14': ['a', 'b'],  '2026-12-15': ['c']}") << 0;
        QTest::newRow("no history yet") << Bytes() << json("{'2026-12-15': ['theirs']}")
                                        << json("{'2026-12-15': ['theirs']}") << 1;
        QTest::newRow("other members carried through")
            << Bytes(json("{'notes': {'k': 5}, 'd': ['a']}")) << json("{'d': ['b']}")
            << json("{'notes': {'k': 5}, 'd': ['a', 'b']}") << 1;
        QTest::newRow("texts that need escaping")
            << Bytes(std::string("{\"d\": [\"a \\\"quoted\\\" \\u00e9\"]}"))
            << std::string("{\"d\": [\"a \\\"quoted\\\" \u00e9\", \"tab\\there\"]}")
            // The same summary however it is escaped; what was there is kept as written.
            << std::string("{\"d\": [\"a \\\"quoted\\\" \\u00e9\", \"tab\\there\"]}") << 1;
    }
    void the_history_becomes_the_union() {
        QFETCH(Bytes, history);
        QFETCH(std::string, copy);
        QFETCH(std::string, merged);
        QFETCH(int, added);
        TestHome home;
        if (history)
            home.write_history(*history);
        const QString copy_path =
            QDir(home.path()).filePath("task_history.sync-conflict-20261215-184500-ABCDEF1.json");
        write_bytes(copy_path, copy);
        TaskFiles files = files_at(home);
        const TaskFiles::Merged first = files.merge_copies(files.load().state, capacity);
        QCOMPARE(first.copies.size(), std::size_t{1});
        QVERIFY(first.copies[0].outcome == Outcome::merged);
        QCOMPARE(first.copies[0].summaries_filed, std::size_t(added));
        const Bytes after = home.history();
        if (added > 0)
            QCOMPARE(after, Bytes(merged));
        else
            QCOMPARE(after, history); // not even rewritten
        QVERIFY(!QFileInfo::exists(copy_path));
        // The copy coming back (the other computer's sync not yet told) adds nothing.
        write_bytes(copy_path, copy);
        const TaskFiles::Merged again = files.merge_copies(files.load().state, capacity);
        QCOMPARE(again.copies.size(), std::size_t{1});
        QCOMPARE(again.copies[0].summaries_filed, std::size_t{0});
        QCOMPARE(home.history(), after);
        QVERIFY(!QFileInfo::exists(copy_path));
    }

    // Both files' copies at once: the history's first, so that a completed summary the other
    // computer filed is not put back in the completed list to be filed twice.
    void the_saved_state_takes_what_it_lacks_data() {
        QTest::addColumn<std::vector<Task>>("queue");
        QTest::addColumn<std::vector<std::string>>("completed");
        QTest::addColumn<std::string>("history_copy");
        QTest::addColumn<std::string>("copy");
        QTest::addColumn<std::vector<Task>>("tasks_added");
        QTest::addColumn<std::vector<std::string>>("completed_added");
        QTest::addColumn<bool>("copy_removed");
        using Tasks = std::vector<Task>;
        using Texts = std::vector<std::string>;
        QTest::newRow("tasks it lacks, at the end")
            << Tasks{task("A"), task("B")} << Texts{} << std::string()
            << state_bytes({task("C"), task("A"), task("D")}) << Tasks{task("C"), task("D")}
            << Texts{} << true;
        QTest::newRow("a task twice there, once here: once more")
            << Tasks{task("A")} << Texts{} << std::string() << state_bytes({task("A"), task("A")})
            << Tasks{task("A")} << Texts{} << true;
        QTest::newRow("the same name with another target is another task")
            << Tasks{task("A")} << Texts{} << std::string() << state_bytes({Task{"A", "", 9}})
            << Tasks{Task{"A", "", 9}} << Texts{} << true;
        QTest::newRow("completed: what it lacks, not twice")
            << Tasks{} << Texts{"mine"} << std::string() << state_bytes({}, {"mine", "theirs"})
            << Tasks{} << Texts{"theirs"} << true;
        // The same text may be filed one day and completed again the next: the text alone
        // tells nothing, and nothing is dropped on its account.
        QTest::newRow("completed, its text filed by the other computer: kept")
            << Tasks{} << Texts{} << json("{'2026-12-16': ['filed there']}")
            << state_bytes({}, {"filed there", "still open"}) << Tasks{}
            << Texts{"filed there", "still open"} << true;
        QTest::newRow("completed, its text filed here: kept")
            << Tasks{} << Texts{} << std::string() << state_bytes({}, {"mine filed"}) << Tasks{}
            << Texts{"mine filed"} << true;
        const Tasks nineteen = [] {
            Tasks tasks;
            for (int i = 0; i < 19; ++i)
                tasks.push_back(task((std::string("T") + std::to_string(i)).c_str()));
            return tasks;
        }();
        QTest::newRow("a full queue: what fits, and the copy stays")
            << nineteen << Texts{} << std::string()
            << state_bytes({task("X"), task("Y"), task("Z")}, {"theirs"}) << Tasks{task("X")}
            << Texts{"theirs"} << false;
    }
    void the_saved_state_takes_what_it_lacks() {
        QFETCH(std::vector<Task>, queue);
        QFETCH(std::vector<std::string>, completed);
        QFETCH(std::string, history_copy);
        QFETCH(std::string, copy);
        QFETCH(std::vector<Task>, tasks_added);
        QFETCH(std::vector<std::string>, completed_added);
        QFETCH(bool, copy_removed);
        TestHome home;
        home.write_history(json("{'2026-12-15': ['mine filed']}"));
        home.write_saved_state(state_bytes(queue, completed));
        const QString copy_path =
            QDir(home.path()).filePath("todo_data.sync-conflict-20261215-184500-ABCDEF1.json");
        write_bytes(copy_path, copy);
        if (!history_copy.empty())
            write_bytes(QDir(home.path()).filePath("task_history_conflict-20261215-184500.json"),
                        history_copy);
        TaskFiles files = files_at(home);
        const SavedState state = files.load().state;
        const TaskFiles::Merged merged = files.merge_copies(state, capacity);

        QCOMPARE(merged.tasks_added, tasks_added);
        QCOMPARE(merged.completed_added, completed_added);
        QVERIFY(merged.notices.empty());
        SavedState expected = state;
        expected.to_do_list.insert(expected.to_do_list.end(), tasks_added.begin(),
                                   tasks_added.end());
        expected.completed_tasks.insert(expected.completed_tasks.end(), completed_added.begin(),
                                        completed_added.end());
        QCOMPARE(home.saved_state(), Bytes(expected.write()));
        QCOMPARE(QFileInfo::exists(copy_path), !copy_removed);
        const CopyMerge& entry = merged.copies.back();
        QCOMPARE(entry.path, copy_path);
        QVERIFY(entry.outcome == (copy_removed ? Outcome::merged : Outcome::not_all_fit));
        QCOMPARE(entry.tasks_added, tasks_added.size());
        QCOMPARE(entry.completed_added, completed_added.size());
        QCOMPARE(entry.may_repeat, !tasks_added.empty() || !completed_added.empty());
        if (!copy_removed) {
            QCOMPARE(read_bytes(copy_path), Bytes(copy)); // left exactly as it was
            // Once there is room, the next merge adds the rest, and nothing twice.
            SavedState roomier = saved_at(home.saved_state_path());
            roomier.to_do_list.erase(roomier.to_do_list.begin(), roomier.to_do_list.begin() + 5);
            QVERIFY(files.save(roomier).result.ok());
            const TaskFiles::Merged rest = files.merge_copies(roomier, capacity);
            QCOMPARE(rest.tasks_added, (std::vector<Task>{task("Y"), task("Z")}));
            QVERIFY(rest.completed_added.empty());
            QVERIFY(rest.copies.back().outcome == Outcome::merged);
            QVERIFY(!QFileInfo::exists(copy_path));
        }
    }

    // Each list of the saved state as a multiset: every item as many times as the file that
    // holds it most, whatever the history holds; what was added may stand twice, and the
    // outcome says so.
    void the_completed_list_takes_the_larger_count_data() {
        QTest::addColumn<std::vector<std::string>>("ours");
        QTest::addColumn<std::vector<std::string>>("theirs");
        QTest::addColumn<std::vector<std::string>>("merged");
        using Texts = std::vector<std::string>;
        const std::string s = "Standup Target: 15 mins, Actual: 15.0 mins";
        const std::string m = "Mail Target: 5 mins, Actual: 4.0 mins";
        QTest::newRow("one filed, one twice, nothing here")
            << Texts{} << Texts{s, m, m} << Texts{s, m, m};
        QTest::newRow("once here, twice there") << Texts{m} << Texts{m, m} << Texts{m, m};
        QTest::newRow("twice here, once there") << Texts{m, s, m} << Texts{m} << Texts{m, s, m};
        QTest::newRow("each more often on one side")
            << Texts{s, s, m} << Texts{m, s, m, m} << Texts{s, s, m, m, m};
    }
    void the_completed_list_takes_the_larger_count() {
        QFETCH(std::vector<std::string>, ours);
        QFETCH(std::vector<std::string>, theirs);
        QFETCH(std::vector<std::string>, merged);
        TestHome home;
        home.write_history(json("{'2026-12-01': ['Standup Target: 15 mins, Actual: 15.0 mins']}"));
        home.write_saved_state(state_bytes({}, ours));
        const QString copy_path =
            QDir(home.path()).filePath("todo_data.sync-conflict-20261218-090000-ABCDEF1.json");
        write_bytes(copy_path, state_bytes({}, theirs));
        TaskFiles files = files_at(home);
        const TaskFiles::Merged outcome = files.merge_copies(files.load().state, capacity);
        QCOMPARE(saved_at(home.saved_state_path()).completed_tasks, merged);
        QCOMPARE(home.history(),
                 Bytes(json("{'2026-12-01': ['Standup Target: 15 mins, Actual: 15.0 mins']}")));
        QVERIFY(!QFileInfo::exists(copy_path));
        QCOMPARE(outcome.copies.size(), std::size_t{1});
        QVERIFY(outcome.copies[0].outcome == Outcome::merged);
        QCOMPARE(outcome.copies[0].completed_added, merged.size() - ours.size());
        QCOMPARE(outcome.copies[0].may_repeat, merged.size() > ours.size());
        // The copy again, as after a crash before it went: nothing more, and it goes.
        write_bytes(copy_path, state_bytes({}, theirs));
        const TaskFiles::Merged again =
            files.merge_copies(saved_at(home.saved_state_path()), capacity);
        QCOMPARE(again.copies.size(), std::size_t{1});
        QVERIFY(again.copies[0].outcome == Outcome::merged);
        QCOMPARE(again.copies[0].completed_added, std::size_t{0});
        QVERIFY(!again.copies[0].may_repeat);
        QCOMPARE(saved_at(home.saved_state_path()).completed_tasks, merged);
        QVERIFY(!QFileInfo::exists(copy_path));
    }

    // A merge cut short after the files were written and before the copies were removed: the
    // next start adds nothing, leaves both files as they are, and removes the copies.
    void a_crash_before_the_copies_went_leaves_nothing_to_add() {
        TestHome home;
        home.write_history(json("{'2026-12-15': ['ours']}"));
        home.write_saved_state(state_bytes({task("Ours")}, {"open here"}));
        const QString history_copy =
            QDir(home.path()).filePath("task_history.sync-conflict-20261215-184500-ABCDEF1.json");
        const QString state_copy =
            QDir(home.path()).filePath("todo_data.sync-conflict-20261215-184500-ABCDEF1.json");
        const std::string history_bytes = json("{'2026-12-16': ['theirs', 'theirs']}");
        const std::string state_copy_bytes = state_bytes({task("Theirs")}, {"open there"});
        write_bytes(history_copy, history_bytes);
        write_bytes(state_copy, state_copy_bytes);
        {
            TaskFiles files = files_at(home);
            const TaskFiles::Merged merged = files.merge_copies(files.load().state, capacity);
            QCOMPARE(merged.copies.size(), std::size_t{2});
        }
        // What the crash left: the files merged, the copies still there.
        write_bytes(history_copy, history_bytes);
        write_bytes(state_copy, state_copy_bytes);
        const Bytes history = home.history();
        const Bytes saved = home.saved_state();
        QCOMPARE(history,
                 Bytes(json("{'2026-12-15': ['ours'], '2026-12-16': ['theirs', 'theirs']}")));

        TaskFiles files = files_at(home);
        const TaskFiles::Merged merged = files.merge_copies(files.load().state, capacity);
        QCOMPARE(merged.copies.size(), std::size_t{2});
        for (const CopyMerge& entry : merged.copies) {
            QVERIFY(entry.outcome == Outcome::merged);
            QCOMPARE(entry.summaries_filed + entry.tasks_added + entry.completed_added,
                     std::size_t{0});
        }
        QVERIFY(merged.tasks_added.empty() && merged.completed_added.empty());
        QCOMPARE(home.history(), history);
        QCOMPARE(home.saved_state(), saved);
        QVERIFY(!QFileInfo::exists(history_copy));
        QVERIFY(!QFileInfo::exists(state_copy));
    }

    // The files are written, and synced, before a copy goes: at the instant each copy is
    // removed, the files already hold what it added.
    void a_copy_goes_only_after_the_files_hold_it() {
        TestHome home;
        home.write_history(json("{'2026-12-15': ['ours']}"));
        home.write_saved_state(state_bytes({task("Ours")}));
        write_bytes(QDir(home.path()).filePath("task_history_conflict-20261215-184500.json"),
                    json("{'2026-12-16': ['theirs']}"));
        write_bytes(QDir(home.path()).filePath("todo_data_conflict-20261215-184500.json"),
                    state_bytes({task("Theirs")}));
        TaskFiles files = files_at(home);
        const SavedState state = files.load().state;
        watched_history = home.history_path();
        watched_saved_state = home.saved_state_path();
        removals.clear();
        watching = true;
        const TaskFiles::Merged merged = files.merge_copies(state, capacity);
        watching = false;
        QCOMPARE(merged.copies.size(), std::size_t{2});
        QCOMPARE(removals.size(), std::size_t{2});
        const Bytes history(json("{'2026-12-15': ['ours'], '2026-12-16': ['theirs']}"));
        const Bytes saved(state_bytes({task("Ours"), task("Theirs")}));
        for (const Removal& removal : removals) {
            QCOMPARE(removal.history, history);
            QCOMPARE(removal.saved_state, saved);
        }
    }

    // What cannot be merged whole is left where it is, exactly as it was, with the reason;
    // the files are not changed by it.
    void a_copy_that_cannot_be_merged_is_left_data() {
        QTest::addColumn<QString>("copy");
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<std::string>("history");
        QTest::addColumn<bool>("saved_state_blocked");
        QTest::addColumn<int>("outcome");
        const QString history_copy = "task_history.sync-conflict-20261215-184500-ABCDEF1.json";
        const QString state_copy = "todo_data (conflicted copy 2026-12-15 184500).json";
        const std::string good_history = json("{'2026-12-14': ['ours']}");
        QTest::newRow("history copy not JSON")
            << history_copy << std::string("{\"2026-12-15\": [\"cut") << good_history << false
            << int(Outcome::unreadable);
        QTest::newRow("history copy not an object")
            << history_copy << json("[['theirs']]") << good_history << false
            << int(Outcome::unreadable);
        QTest::newRow("history copy with a number under a date")
            << history_copy << json("{'2026-12-15': ['theirs', 7]}") << good_history << false
            << int(Outcome::unreadable);
        QTest::newRow("saved state copy not JSON")
            << state_copy << std::string("binary \x01\x02") << good_history << false
            << int(Outcome::unreadable);
        QTest::newRow("saved state copy with minutes as text")
            << state_copy
            << json("{'to_do_list': [{'to_do': 'X', 'description': '', 'target_time': '5'}]}")
            << good_history << false << int(Outcome::unreadable);
        QTest::newRow("the history cannot be read")
            << history_copy << json("{'2026-12-15': ['theirs']}") << std::string("{\"cut") << false
            << int(Outcome::not_written);
        QTest::newRow("the history holds something else under the date")
            << history_copy << json("{'2026-12-15': ['theirs']}")
            << json("{'2026-12-15': 'a text'}") << false << int(Outcome::not_written);
        QTest::newRow("... with a new date too: not that date either")
            << history_copy << json("{'2026-12-14': ['new'], '2026-12-15': ['theirs']}")
            << json("{'2026-12-15': 'a text'}") << false << int(Outcome::not_written);
        QTest::newRow("the saved state cannot be written")
            << state_copy << state_bytes({task("Theirs")}) << good_history << true
            << int(Outcome::not_written);
    }
    void a_copy_that_cannot_be_merged_is_left() {
        QFETCH(QString, copy);
        QFETCH(std::string, bytes);
        QFETCH(std::string, history);
        QFETCH(bool, saved_state_blocked);
        QFETCH(int, outcome);
        TestHome home;
        home.write_history(history);
        const std::string saved = state_bytes({task("Ours")});
        home.write_saved_state(saved);
        const QString copy_path = QDir(home.path()).filePath(copy);
        write_bytes(copy_path, bytes);
        TaskFiles files = files_at(home);
        const SavedState state = files.load().state;
        // A folder where the saved state's new copy would be written: that write fails.
        if (saved_state_blocked)
            QVERIFY(QDir(home.path()).mkdir(".todo_data.json.kelvoth-new"));
        const TaskFiles::Merged merged = files.merge_copies(state, capacity);
        QCOMPARE(merged.copies.size(), std::size_t{1});
        QCOMPARE(int(merged.copies[0].outcome), outcome);
        QVERIFY(!merged.copies[0].reason.empty());
        QCOMPARE(merged.copies[0].summaries_filed + merged.copies[0].tasks_added +
                     merged.copies[0].completed_added,
                 std::size_t{0});
        QVERIFY(merged.tasks_added.empty() && merged.completed_added.empty());
        QCOMPARE(read_bytes(copy_path), Bytes(bytes));
        QCOMPARE(home.history(), Bytes(history));
        QCOMPARE(home.saved_state(), Bytes(saved));
    }

    // One good copy and one that cannot be read: the good one is merged and goes, the other
    // stays; nothing to merge gives no outcome at all.
    void each_copy_on_its_own() {
        TestHome home;
        home.write_history(json("{'2026-12-14': ['ours']}"));
        const QString good =
            QDir(home.path()).filePath("task_history (conflicted copy 2026-12-15 184500).json");
        const QString bad =
            QDir(home.path()).filePath("task_history_conflict-20261215-184500.json");
        write_bytes(good, json("{'2026-12-15': ['theirs']}"));
        write_bytes(bad, "not json");
        TaskFiles files = files_at(home);
        const TaskFiles::Merged merged = files.merge_copies(files.load().state, capacity);
        QCOMPARE(merged.copies.size(), std::size_t{2});
        QVERIFY(!QFileInfo::exists(good));
        QVERIFY(QFileInfo::exists(bad));
        QCOMPARE(home.history(), Bytes(json("{'2026-12-14': ['ours'], '2026-12-15': ['theirs']}")));
        QVERIFY(QFile::remove(bad));
        QVERIFY(files.merge_copies(files.load().state, capacity).copies.empty());
    }

    // A copy swapped for a link to the history at each step of the merge, one step a round,
    // as a confused tool might: the link is never followed, nothing it leads to is read as a
    // copy or removed, and a link at the copy's name stays there. Under the private name, where
    // only this program puts anything, the instant between the last look and the removal stays
    // open (no call removes a file by its descriptor): the link itself may go then, never the
    // history.
    void a_copy_swapped_for_a_link_is_left_alone_data() {
        QTest::addColumn<QString>("copy");
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<bool>("at_private_name");
        const QString history_copy = "task_history.sync-conflict-20261215-184500-ABCDEF1.json";
        const QString state_copy = "todo_data.sync-conflict-20261215-184500-ABCDEF1.json";
        const std::string history_bytes = json("{'2026-12-16': ['theirs']}");
        const std::string state_bytes_ = state_bytes({task("Theirs")}, {"done there"});
        QTest::newRow("a copy of the history") << history_copy << history_bytes << false;
        QTest::newRow("a copy of the saved state") << state_copy << state_bytes_ << false;
        QTest::newRow("a copy of the history, taken") << history_copy << history_bytes << true;
        QTest::newRow("a copy of the saved state, taken") << state_copy << state_bytes_ << true;
    }
    void a_copy_swapped_for_a_link_is_left_alone() {
        QFETCH(QString, copy);
        QFETCH(std::string, bytes);
        QFETCH(bool, at_private_name);
        for (int round = 1;; ++round) {
            TestHome home;
            home.write_history(json("{'2026-12-15': ['ours']}"));
            home.write_saved_state(state_bytes({task("Ours")}));
            const QString copy_path = QDir(home.path()).filePath(copy);
            write_bytes(copy_path, bytes);
            TaskFiles files = files_at(home);
            const SavedState state = files.load().state;
            bool swapped = false, swapped_at_removal = false;
            other_program = [&] {
                swapped_at_removal = at_a_removal;
                const QStringList names = names_of_copy(home.path(), copy);
                const QString there = !at_private_name  ? copy_path
                                      : names.isEmpty() ? QString()
                                                        : names.back();
                if (there.isEmpty() || !there.endsWith(at_private_name ? "-merging" : copy))
                    return;
                // Put there in one step, over whatever stood there.
                const QString link = home.path() + "/swap-link";
                QVERIFY(QFile::link(home.history_path(), link));
                QVERIFY(__real_rename(QFile::encodeName(link).constData(),
                                      QFile::encodeName(there).constData()) == 0);
                swapped = true;
            };
            steps_taken = 0;
            act_at_step = round;
            const TaskFiles::Merged merged = files.merge_copies(state, capacity);
            act_at_step = 0;
            if (other_program) {
                other_program = nullptr;
                break; // the merge took fewer steps: every one was tried
            }
            const QString at = QStringLiteral("round %1: ").arg(round) +
                               entries(home.path()).join(QStringLiteral(", "));
            QVERIFY2(home.history() && home.history()->find("ours") != std::string::npos,
                     qPrintable(at));
            if (!swapped)
                continue;
            const QStringList names = names_of_copy(home.path(), copy);
            if (at_private_name && swapped_at_removal && names.isEmpty())
                continue; // the link itself went, at that one instant
            QVERIFY2(names == QStringList{copy_path}, qPrintable(at)); // under the copy's name
            QVERIFY2(QFileInfo(copy_path).isSymLink(), qPrintable(at));
            QCOMPARE(QFileInfo(copy_path).symLinkTarget(), home.history_path());
            QCOMPARE(merged.copies.size(), std::size_t{1});
            // Found in its place before it was read, or before it was removed.
            if (at_private_name)
                QVERIFY2(merged.copies[0].outcome == Outcome::unreadable ||
                             merged.copies[0].outcome == Outcome::replaced,
                         qPrintable(at));
        }
    }

    // Another program renames a newer copy over a copy's name at each step of the merge, one
    // step a round: the newer copy is never removed or overwritten, only merged or left under
    // its name; a copy the merge had taken is merged or kept too. The next merge, with room,
    // then holds both and leaves no copy behind.
    void a_copy_rewritten_during_the_merge_is_kept_data() {
        QTest::addColumn<std::size_t>("room");
        QTest::newRow("room for its tasks") << capacity;
        QTest::newRow("no room: it is given its name back") << std::size_t{1};
    }
    void a_copy_rewritten_during_the_merge_is_kept() {
        QFETCH(std::size_t, room);
        const QString copy = "todo_data.sync-conflict-20261215-184500-ABCDEF1.json";
        for (int round = 1;; ++round) {
            TestHome home;
            home.write_history(json("{'2026-12-15': ['ours']}"));
            home.write_saved_state(state_bytes({task("Ours")}));
            const QString copy_path = QDir(home.path()).filePath(copy);
            write_bytes(copy_path, state_bytes({task("Older")}));
            const std::string newer = state_bytes({task("Newer")});
            TaskFiles files = files_at(home);
            const SavedState state = files.load().state;
            bool older_taken = false;
            taken_aside = false;
            other_program = [&] {
                older_taken = taken_aside;
                renamed_over(copy_path, newer);
            };
            steps_taken = 0;
            act_at_step = round;
            (void)files.merge_copies(state, room);
            act_at_step = 0;
            if (other_program) {
                other_program = nullptr;
                break;
            }
            const QString at = QStringLiteral("round %1").arg(round);
            const SavedState after = saved_at(home.saved_state_path());
            const auto holds = [](const SavedState& saved, const char* to_do) {
                return std::count(saved.to_do_list.begin(), saved.to_do_list.end(), task(to_do)) ==
                       1;
            };
            QVERIFY2(holds(after, "Newer") || read_bytes(copy_path) == Bytes(newer),
                     qPrintable(at));
            // Nothing the merge took is lost: merged, or still in a copy.
            bool older_kept = holds(after, "Older");
            for (const QString& name : names_of_copy(home.path(), copy))
                older_kept = older_kept || read_bytes(name) == Bytes(state_bytes({task("Older")}));
            QVERIFY2(!older_taken || older_kept, qPrintable(at));

            const TaskFiles::Merged next = files.merge_copies(after, capacity);
            for (const CopyMerge& entry : next.copies)
                QVERIFY2(entry.outcome == Outcome::merged, entry.reason.c_str());
            const SavedState last = saved_at(home.saved_state_path());
            QVERIFY2(holds(last, "Newer") && holds(last, "Ours"), qPrintable(at));
            QVERIFY2(!older_taken || holds(last, "Older"), qPrintable(at));
            QVERIFY2(names_of_copy(home.path(), copy).isEmpty(), qPrintable(at));
        }
    }

    // A merge killed while a copy stood under its private name: the next merge takes it up
    // there, as the copy it is, beside a newer copy by the same name too; one it cannot merge
    // gets its own name back, where the user sees it.
    void a_copy_left_under_its_private_name_is_merged_next_time_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<bool>("newer_beside_it");
        QTest::addColumn<int>("outcome");
        const QString copy = "todo_data.sync-conflict-20261215-184500-ABCDEF1.json";
        QTest::newRow("a copy of the saved state")
            << "." + copy + ".kelvoth-merging" << state_bytes({task("Theirs")}) << false
            << int(Outcome::merged);
        QTest::newRow("a copy of the history, second private name")
            << ".task_history_conflict-20261215-184500.json.kelvoth-merging-2"
            << json("{'2026-12-16': ['theirs']}") << false << int(Outcome::merged);
        QTest::newRow("a newer copy by its name beside it")
            << "." + copy + ".kelvoth-merging" << state_bytes({task("Theirs")}) << true
            << int(Outcome::merged);
        QTest::newRow("unreadable: its own name back")
            << "." + copy + ".kelvoth-merging" << std::string("not json") << false
            << int(Outcome::unreadable);
    }
    void a_copy_left_under_its_private_name_is_merged_next_time() {
        QFETCH(QString, left);
        QFETCH(std::string, bytes);
        QFETCH(bool, newer_beside_it);
        QFETCH(int, outcome);
        TestHome home;
        home.write_history(json("{'2026-12-15': ['ours']}"));
        home.write_saved_state(state_bytes({task("Ours")}));
        write_bytes(QDir(home.path()).filePath(left), bytes);
        const QString own = QDir(home.path()).filePath(taken_from(left));
        if (newer_beside_it)
            write_bytes(own, state_bytes({task("Newer")}));
        TaskFiles files = files_at(home);
        const TaskFiles::Merged merged = files.merge_copies(files.load().state, capacity);
        QCOMPARE(merged.copies.size(), std::size_t(newer_beside_it ? 2 : 1));
        for (const CopyMerge& entry : merged.copies) {
            QCOMPARE(entry.path, own); // the user is told of the name they know
            QCOMPARE(int(entry.outcome), outcome);
        }
        QVERIFY(!QFileInfo::exists(QDir(home.path()).filePath(left)));
        if (outcome != int(Outcome::merged)) {
            QCOMPARE(read_bytes(own), Bytes(bytes));
            return;
        }
        QVERIFY(!QFileInfo::exists(own));
        if (left.startsWith(".task_history"))
            QCOMPARE(home.history(),
                     Bytes(json("{'2026-12-15': ['ours'], '2026-12-16': ['theirs']}")));
        else
            QCOMPARE(home.saved_state(),
                     Bytes(newer_beside_it
                               ? state_bytes({task("Ours"), task("Newer"), task("Theirs")})
                               : state_bytes({task("Ours"), task("Theirs")})));
    }

    // Files linked from home into a synced folder: the copies are looked for beside the files
    // the links lead to (named as those are), the merged files written there and the links
    // kept; a copy-like name beside the link in home is no copy of these files.
    void copies_beside_linked_files_data() {
        QTest::addColumn<QString>("sync_base");
        QTest::newRow("another folder") << QString();
        if (!other_file_system().isEmpty())
            QTest::newRow("another file system") << other_file_system();
        else
            qInfo("no tmpfs apart from the temporary folder here: another file system not tried");
    }
    void copies_beside_linked_files() {
        QFETCH(QString, sync_base);
        TestHome home;
        const auto sync = sync_base.isEmpty()
                              ? std::make_unique<QTemporaryDir>()
                              : std::make_unique<QTemporaryDir>(sync_base + "/kelvoth-XXXXXX");
        QVERIFY(sync->isValid());
        // Named otherwise than in home: the copies carry the synced files' names.
        const QString history_target = sync->filePath("kelvoth-history.json");
        const QString saved_target = sync->filePath("kelvoth-tasks.json");
        QVERIFY(QFile::link(history_target, home.history_path()));
        QVERIFY(QFile::link(saved_target, home.saved_state_path()));
        write_bytes(history_target, json("{'2026-12-15': ['ours']}"));
        write_bytes(saved_target, state_bytes({task("Ours")}));
        const QString history_copy =
            sync->filePath("kelvoth-history.sync-conflict-20261215-184500-ABCDEF1.json");
        const QString saved_copy =
            sync->filePath("kelvoth-tasks.sync-conflict-20261215-184500-ABCDEF1.json");
        write_bytes(history_copy, json("{'2026-12-16': ['theirs']}"));
        write_bytes(saved_copy, state_bytes({task("Theirs")}));
        const QString in_home =
            QDir(home.path()).filePath("task_history.sync-conflict-20261215-184500-ABCDEF1.json");
        write_bytes(in_home, json("{'2026-12-17': ['not ours']}"));

        TaskFiles files = files_at(home);
        const TaskFiles::Merged merged = files.merge_copies(files.load().state, capacity);
        QCOMPARE(merged.copies.size(), std::size_t{2});
        for (const CopyMerge& entry : merged.copies)
            QVERIFY2(entry.outcome == Outcome::merged, entry.reason.c_str());
        QCOMPARE(read_bytes(history_target),
                 Bytes(json("{'2026-12-15': ['ours'], '2026-12-16': ['theirs']}")));
        QCOMPARE(read_bytes(saved_target), Bytes(state_bytes({task("Ours"), task("Theirs")})));
        QVERIFY(QFileInfo(home.history_path()).isSymLink());
        QVERIFY(QFileInfo(home.saved_state_path()).isSymLink());
        QCOMPARE(QDir(sync->path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"kelvoth-history.json", "kelvoth-tasks.json"}));
        QVERIFY(QFileInfo::exists(in_home));
    }
};

QTEST_GUILESS_MAIN(TestMergeCopies)
#include "test_merge_copies.moc"
