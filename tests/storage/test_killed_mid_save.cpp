// A process killed at any instant of a save leaves the saved-state file as one complete
// document: the one before the save or the one it was writing, never a mix or a cut. And a
// version another program put there just before, which the save was to keep aside, is never
// lost: the next start keeps it and says so.
#include "storage/file_io.h"
#include "storage/saved_state.h"
#include "storage/task_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// The calls that change what is on disk, as the storage code makes them, routed here by the
// link step (-Wl,--wrap): a child armed with a count dies just before that call.
namespace {
int calls_before_the_kill = -1; // negative: never
void die_when_counted_out() {
    if (calls_before_the_kill >= 0 && calls_before_the_kill-- == 0)
        ::kill(::getpid(), SIGKILL);
}
} // namespace

extern "C" {
ssize_t __real_write(int fd, const void* bytes, size_t count);
int __real_fdatasync(int fd);
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);
int __real_renameat2(int from_folder, const char* from, int to_folder, const char* to,
                     unsigned int flags);
int __real_unlink(const char* path);
int __real_link(const char* from, const char* to);

ssize_t __wrap_write(int fd, const void* bytes, size_t count) {
    die_when_counted_out();
    return __real_write(fd, bytes, count);
}
int __wrap_fdatasync(int fd) {
    die_when_counted_out();
    return __real_fdatasync(fd);
}
int __wrap_fsync(int fd) {
    die_when_counted_out();
    return __real_fsync(fd);
}
int __wrap_rename(const char* from, const char* to) {
    die_when_counted_out();
    return __real_rename(from, to);
}
int __wrap_renameat2(int from_folder, const char* from, int to_folder, const char* to,
                     unsigned int flags) {
    die_when_counted_out();
    return __real_renameat2(from_folder, from, to_folder, to, flags);
}
int __wrap_unlink(const char* path) {
    die_when_counted_out();
    return __real_unlink(path);
}
int __wrap_link(const char* from, const char* to) {
    die_when_counted_out();
    return __real_link(from, to);
}
}

namespace {

// Round n holds 1 + n % 16 tasks of long non-ASCII texts (each character written as a
// six-byte escape), so consecutive rounds differ in size as well as in content; its only
// summary names the round.
SavedState round_document(long round) {
    SavedState state;
    const long tasks = 1 + round % 16;
    for (long j = 0; j < tasks; ++j) {
        // "Ünïcødé №<round>.<task> 😀 " and then Greek and Cyrillic letters.
        std::string text = "\xc3\x9c"
                           "n"
                           "\xc3\xaf"
                           "c"
                           "\xc3\xb8"
                           "d"
                           "\xc3\xa9 \xe2\x84\x96" +
                           std::to_string(round) + "." + std::to_string(j) + " \xf0\x9f\x98\x80 ";
        for (int k = 0; k < 60; ++k)
            text += "\xce\xb1\xd0\xb6";
        state.to_do_list.push_back({text, text + " description", round * 100 + j});
    }
    state.completed_tasks = {"round " + std::to_string(round)};
    return state;
}

// The child: saves round after round until it is killed. One byte on `progress` after
// each save that completed.
[[noreturn]] void save_forever(const QString& path, long first_round, int progress) {
    prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive a parent that failed
    for (long round = first_round;; ++round) {
        if (!replace_file(path, round_document(round).write()).ok())
            _exit(2);
        if (write(progress, "x", 1) != 1)
            _exit(3);
    }
}

// Reads every byte until the writer is gone; returns how many there were.
long drain(int fd) {
    long total = 0;
    char chunk[256];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;)
        total += got;
    return total;
}

} // namespace

class TestKilledMidSave : public QObject {
    Q_OBJECT

private slots:
    void killed_at_random_instants_leaves_one_whole_document() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("todo_data.json");
        // The one name a save writes its copy under, before renaming it into place.
        const QRegularExpression temporary("^\\.todo_data\\.json\\.kelvoth-new$");
        std::mt19937 chance(20261215);
        std::uniform_int_distribution<int> saves_to_wait(0, 1);
        std::uniform_int_distribution<int> microseconds(0, 3000);

        long last_round = 0; // 0: no file yet
        int kills = 0;
        int file_changed = 0;
        int leftovers_seen = 0;
        QElapsedTimer clock;
        clock.start();
        // At least 50 rounds however busy the machine, more while time allows.
        for (; kills < 300 && (kills < 50 || clock.elapsed() < 8000); ++kills) {
            int channel[2];
            QVERIFY(pipe(channel) == 0);
            const long first_round = last_round + 1;
            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                close(channel[0]);
                save_forever(path, first_round, channel[1]);
            }
            close(channel[1]);

            // Let it finish no save or one, then kill it 0-3 ms later: mostly inside the
            // save under way (writing, syncing or renaming), sometimes between two.
            long reported = 0;
            char byte;
            for (int wait = saves_to_wait(chance); reported < wait; ++reported)
                QVERIFY2(read(channel[0], &byte, 1) == 1, "the saving child ended by itself");
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds(chance));
            while (std::chrono::steady_clock::now() < deadline) {
            }
            QCOMPARE(kill(child, SIGKILL), 0);
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            reported += drain(channel[0]);
            close(channel[0]);
            QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
                     qPrintable(QString("child status %1").arg(status)));

            const auto bytes = read_file(path);
            QVERIFY(bytes.ok());
            if (!bytes.value().exists) {
                // Only possible before the very first save completed.
                QCOMPARE(last_round, 0L);
                QCOMPARE(reported, 0L);
                continue;
            }
            const auto state = SavedState::read(bytes.value().bytes);
            QVERIFY2(state.ok(), qPrintable(QString("after kill %1: %2")
                                                .arg(kills)
                                                .arg(QString::fromStdString(state.error()))));
            QCOMPARE(state.value().completed_tasks.size(), 1u);
            const long round = std::stol(state.value().completed_tasks[0].substr(6));
            // Byte for byte the document of that round, nothing cut or mixed.
            QVERIFY2(bytes.value().bytes == round_document(round).write(),
                     qPrintable(QString("round %1 differs").arg(round)));
            // The last reported save is in place, or the one after it that finished
            // before it could be reported; with none reported, the old file or the first.
            const long lowest = reported > 0 ? first_round + reported - 1 : last_round;
            const long highest = first_round + reported;
            QVERIFY2(
                round >= lowest && round <= highest,
                qPrintable(QString("round %1 outside %2..%3").arg(round).arg(lowest).arg(highest)));
            if (round != last_round)
                ++file_changed;
            last_round = round;

            // A temporary file a kill left behind stays beside the file, never in its place.
            for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) {
                if (name == "todo_data.json")
                    continue;
                QVERIFY2(temporary.match(name).hasMatch(), qPrintable(name));
                ++leftovers_seen;
            }
        }
        qInfo("%d kills in %lld ms; the file changed %d times, last round %ld; %d temporary "
              "files seen left behind",
              kills, static_cast<long long>(clock.elapsed()), file_changed, last_round,
              leftovers_seen);
        // The kills must have fallen among the saves, not only between them.
        QVERIFY(file_changed > kills / 4);
    }

    // Loaded; another program renames its version over the file; the save that would keep it
    // aside is killed just before one call after another. The next start loads and saves:
    // the other version is what it loaded, or kept aside and said, and stays so. Without
    // another program, what the killed save left is its own, and nothing is said.
    void a_version_renamed_in_before_a_killed_save_is_never_lost_data() {
        QTest::addColumn<bool>("other_program");
        QTest::newRow("another program's version renamed in") << true;
        QTest::newRow("no other program") << false;
    }
    void a_version_renamed_in_before_a_killed_save_is_never_lost() {
        QFETCH(bool, other_program);
        const std::string first = round_document(1).write();
        const std::string theirs = round_document(2).write();
        int rounds = 0;
        int left_in_a_temporary_file = 0;
        for (bool finished = false; !finished; ++rounds) {
            QVERIFY2(rounds < 100, "the save never finished");
            QTemporaryDir dir;
            QVERIFY(dir.isValid());
            const QString path = dir.filePath("todo_data.json");
            const auto files_stamped = [&dir, &path](const QString& stamp) {
                return TaskFiles(path, dir.filePath("todo_history.json"),
                                 dir.filePath("todo_wrap_up.json"), [stamp] { return stamp; });
            };
            QVERIFY(replace_file(path, first).ok());

            const pid_t child = fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                TaskFiles files = files_stamped(QStringLiteral("20261215-090000"));
                files.load();
                if (other_program && !replace_file(path, theirs).ok())
                    _exit(2);
                calls_before_the_kill = rounds;
                _exit(files.save(round_document(3)).result.ok() ? 0 : 3);
            }
            int status = 0;
            QCOMPARE(waitpid(child, &status, 0), child);
            finished = WIFEXITED(status);
            QVERIFY2(finished ? WEXITSTATUS(status) == 0 : WTERMSIG(status) == SIGKILL,
                     qPrintable(QString("round %1: child status %2").arg(rounds).arg(status)));

            bool in_a_temporary_file = false;
            for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
                in_a_temporary_file =
                    in_a_temporary_file || (name.contains("kelvoth-") &&
                                            read_file(dir.filePath(name)).value().bytes == theirs);
            left_in_a_temporary_file += in_a_temporary_file ? 1 : 0;

            TaskFiles files = files_stamped(QStringLiteral("20261215-100000"));
            const TaskFiles::Loaded loaded = files.load();
            // Kept beside the file, by this start (and said) or by the save before it died.
            const auto kept_aside = [&dir, &theirs] {
                for (const QString& name : QDir(dir.path())
                                               .entryList({"todo_data.json.changed-elsewhere-*"},
                                                          QDir::Files | QDir::Hidden))
                    if (read_file(dir.filePath(name)).value().bytes == theirs)
                        return true;
                return false;
            };
            if (!other_program) {
                QVERIFY2(loaded.notices.empty(), qPrintable(QString("round %1").arg(rounds)));
                const std::string state = loaded.state.write();
                QVERIFY(state == first || state == round_document(3).write());
                QVERIFY(files.save(round_document(4)).result.ok());
                QCOMPARE(QDir(dir.path())
                             .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                         QStringList{"todo_data.json"});
                continue;
            }
            const bool loaded_theirs = loaded.state.write() == theirs;
            QVERIFY2(loaded_theirs || kept_aside(),
                     qPrintable(QString("round %1: the other version is gone").arg(rounds)));
            if (in_a_temporary_file) {
                const auto said = std::find_if(
                    loaded.notices.begin(), loaded.notices.end(), [](const FileNotice& notice) {
                        return notice.kind == FileNotice::Kind::changed_elsewhere_kept;
                    });
                QVERIFY2(said != loaded.notices.end(),
                         qPrintable(QString("round %1: kept unsaid").arg(rounds)));
                QCOMPARE(read_file(said->path).value().bytes, theirs);
            }
            // Nothing else is said but the dying save's own version, which never took its
            // place and so is in no other file either.
            for (const FileNotice& notice : loaded.notices) {
                QCOMPARE(notice.kind, FileNotice::Kind::changed_elsewhere_kept);
                const std::string kept = read_file(notice.path).value().bytes;
                QVERIFY2(kept == theirs || kept == round_document(3).write(),
                         qPrintable(notice.path));
            }

            QVERIFY(files.save(round_document(4)).result.ok());
            QVERIFY(loaded_theirs || kept_aside());
            QCOMPARE(read_file(path).value().bytes, round_document(4).write());
            const QStringList left =
                QDir(dir.path()).entryList({".*kelvoth-*"}, QDir::Files | QDir::Hidden);
            QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
        }
        qInfo("%d kill points; the other version was left in a temporary file after %d", rounds - 1,
              left_in_a_temporary_file);
        // The kills fell between the exchange and the keeping aside, not only around them.
        QVERIFY(left_in_a_temporary_file >= (other_program ? 1 : 0));
    }
};

QTEST_GUILESS_MAIN(TestKilledMidSave)
#include "test_killed_mid_save.moc"
