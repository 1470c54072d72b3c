// A process killed at any instant of a save leaves the saved-state file as one complete
// document: the one before the save or the one it was writing, never a mix or a cut.
#include "storage/file_io.h"
#include "storage/saved_state.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <random>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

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
};

QTEST_GUILESS_MAIN(TestKilledMidSave)
#include "test_killed_mid_save.moc"
