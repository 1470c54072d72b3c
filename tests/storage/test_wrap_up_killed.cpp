// A wrap-up killed at any instant: once the next start has run, every summary is filed exactly
// once, and none that was saved is lost. The worker (wrap_up_worker) works through days until
// it is killed, from outside at a random instant, or by itself just before (or half-way through)
// one chosen step on disk; the next start (the file service's load, as the program starts) then
// runs on the same files.
#include "storage/history.h"
#include "storage/saved_state.h"
#include "storage/task_files.h"
#include "tests/support/files.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <csignal>

namespace {

// A temporary home folder with the program's data files, as the worker uses it.
class TestHome {
public:
    TestHome() {
        if (!dir_.isValid())
            qFatal("no temporary folder");
    }

    QString path() const { return dir_.path(); }
    QString saved_state_path() const { return QDir(path()).filePath("todo_data.json"); }
    QString history_path() const { return QDir(path()).filePath("task_history.json"); }

    void write_saved_state(const std::string& bytes) const {
        write_bytes(saved_state_path(), bytes);
    }
    void write_history(const std::string& bytes) const { write_bytes(history_path(), bytes); }
    std::optional<std::string> saved_state() const { return read_bytes(saved_state_path()); }
    std::optional<std::string> history() const { return read_bytes(history_path()); }

    // The files as the program opens them at a start, with its clock's stamp for kept copies.
    TaskFiles files() const {
        return TaskFiles(saved_state_path(), history_path(),
                         QDir(path()).filePath(".kelvoth-wrap-up.json"),
                         [] { return QStringLiteral("20261215-090000"); });
    }

private:
    QTemporaryDir dir_;
};

// The notices a start or a wrap-up gave, each a box the program would show, for a failure's
// message.
QString described(const std::vector<FileNotice>& notices) {
    QStringList described;
    for (const FileNotice& notice : notices)
        described << QStringLiteral("notice %1 (%2) %3")
                         .arg(int(notice.kind))
                         .arg(notice.path, QString::fromStdString(notice.reason));
    return described.join("; ");
}

// The history's summaries and the saved state's completed ones, counted.
std::map<std::string, int> filed_or_pending(const TestHome& home) {
    std::map<std::string, int> count;
    class Counter final : public HistoryVisitor {
    public:
        explicit Counter(std::map<std::string, int>& count)
            : count_(count) {}
        void date(std::string_view) override {}
        void summary(std::string_view summary) override { ++count_[std::string(summary)]; }

    private:
        std::map<std::string, int>& count_;
    } counter(count);
    const std::string history = home.history().value_or("{}");
    BytesInMemory source(history);
    if (!visit_history(source, counter).ok())
        qFatal("the history cannot be read");
    const auto saved = SavedState::read(home.saved_state().value_or("{}"));
    if (!saved.ok())
        qFatal("the saved state cannot be read: %s", saved.error().c_str());
    for (const std::string& summary : saved.value().completed_tasks)
        ++count[summary];
    return count;
}

// A history of `days` days before the test's date, ten summaries each, as the program writes it.
std::string history_of(int days) {
    History history;
    QDate date(2016, 1, 1);
    for (int d = 0; d < days; ++d, date = date.addDays(1)) {
        std::vector<std::string> summaries;
        for (int k = 0; k < 10; ++k)
            summaries.push_back("R\xc3\xa9union " + std::to_string(d * 10 + k) +
                                " - \xe8\xb3\x87\xe6\x96\x99 Target: 30 mins, Actual: 27.5 mins");
        // Each date is new, so filing cannot fail.
        (void)history.file(date.toString("yyyy-MM-dd").toStdString(), summaries);
    }
    return history.write();
}

const QString record_name = QStringLiteral("/.kelvoth-wrap-up.json");

// After a kill: the next start finishes or drops whatever was cut short, without a word to the
// user, and leaves every summary there once and every durable one there. Counts in `interrupted`
// the kills that had left a wrap-up in the middle. The caller stops when the test has failed.
void check_after_restart(const TestHome& home, const std::set<std::string>& durable,
                         const QString& round, int& interrupted) {
    interrupted += QFileInfo::exists(home.path() + record_name);
    {
        TaskFiles files = home.files();
        const TaskFiles::Loaded loaded = files.load();
        QVERIFY2(loaded.notices.empty(), qPrintable(round + ": " + described(loaded.notices)));
    }
    QVERIFY2(!QFileInfo::exists(home.path() + record_name),
             qPrintable(round + ": the start left the wrap-up's record in place"));
    const auto count = filed_or_pending(home);
    for (const auto& [summary, times] : count)
        QVERIFY2(times == 1, qPrintable(QString("%1: %2 is there %3 times")
                                            .arg(round, QString::fromStdString(summary))
                                            .arg(times)));
    for (const std::string& summary : durable)
        QVERIFY2(count.count(summary) == 1,
                 qPrintable(round + ": " + QString::fromStdString(summary) + " was lost"));
}

// The summaries a worker announced as completed: each one was saved when it was announced.
void note_completed(const QByteArray& output, std::set<std::string>& durable, long& next_number) {
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith("completed "))
            continue;
        durable.insert(line.mid(10).toStdString());
        ++next_number;
    }
    next_number += 2; // a summary completed but not yet announced keeps its number
}

// One more wrap-up, uninterrupted, files every summary still waiting: each once, none lost.
void check_final_wrap_up(const TestHome& home, const std::set<std::string>& durable) {
    {
        // A start and a wrap-up, as the program makes them on the worker's date.
        TaskFiles files = home.files();
        const TaskFiles::Loaded loaded = files.load();
        QVERIFY2(loaded.notices.empty(), qPrintable(described(loaded.notices)));
        const TaskFiles::Filed filed =
            files.file_the_day("2026-12-15", loaded.state.completed_tasks, loaded.state.to_do_list);
        QVERIFY2(filed.outcome == TaskFiles::Filed::Outcome::filed && filed.notices.empty(),
                 qPrintable(QString::number(int(filed.outcome)) + " " +
                            QString::fromStdString(filed.reason) + " " + described(filed.notices)));
    }
    const auto saved = SavedState::read(home.saved_state().value_or("{}"));
    QVERIFY2(saved.ok(), saved.error().c_str());
    QVERIFY(saved.value().completed_tasks.empty());
    int interrupted = 0;
    check_after_restart(home, durable, QStringLiteral("at the end"), interrupted);
}

} // namespace

class TestWrapUpKilled : public QObject {
    Q_OBJECT

private slots:
    void every_summary_is_filed_exactly_once_data() {
        QTest::addColumn<int>("history_days");
        QTest::addColumn<int>("rounds");
        // The kills at each exact step (the test below) cover every point of a wrap-up; these
        // add real instants, so the test command runs a bounded number of them (fewer again
        // under the sanitizers, through KELVOTH_KILL_ROUNDS). KELVOTH_KILL_SOAK=N runs N, and
        // N/2 onto the long history: a soak run, for when the wrap-up's steps change.
        const int soak = qEnvironmentVariableIntValue("KELVOTH_KILL_SOAK");
        const int bounded = qEnvironmentVariableIntValue("KELVOTH_KILL_ROUNDS");
        const int rounds = soak > 0 ? soak : bounded > 0 ? bounded : 40;
        QTest::newRow("from no history") << 0 << rounds;
        QTest::newRow("onto ten years of history") << 3650 << std::max(rounds / 2, 1);
    }
    void every_summary_is_filed_exactly_once() {
        QFETCH(int, history_days);
        QFETCH(int, rounds);
        TestHome home;
        if (history_days > 0)
            home.write_history(history_of(history_days));
        std::mt19937 chance(20261215 + history_days);
        std::uniform_int_distribution<int> days_to_wait(1, 3);
        // Half the kills anywhere in a wrap-up, half near its end, where the history is
        // already in place and the saved state not yet.
        std::uniform_real_distribution<double> anywhere(0, 1.3);
        std::uniform_real_distribution<double> near_the_end(0.75, 1.05);

        std::set<std::string> durable; // summaries a completed save stands behind
        long next_number = 1;
        int interrupted = 0;
        double wrap_up_ns = 0; // how long a wrap-up takes here, learnt as the test goes
        QElapsedTimer clock;
        clock.start();
        for (int round = 0; round < rounds; ++round) {
            QProcess worker;
            worker.setProcessChannelMode(QProcess::SeparateChannels);
            worker.start(QStringLiteral(KELVOTH_WRAP_UP_WORKER),
                         {home.path(), QString::number(next_number)});
            QVERIFY(worker.waitForStarted());
            // After its first or second "DONE!!!" it dies somewhere in the wrap-up that
            // follows, or just after: in a save, between the two files, anywhere. The length
            // of a wrap-up is measured on the way, for the kills to fall near it.
            QByteArray output;
            QElapsedTimer since_done;
            const int wait = wrap_up_ns > 0 ? days_to_wait(chance) : 2;
            for (int done = 0; done < wait;) {
                QVERIFY2(
                    worker.waitForReadyRead(60000),
                    qPrintable(QString("round %1: the worker stopped working: %2")
                                   .arg(round)
                                   .arg(QString::fromLocal8Bit(worker.readAllStandardError()))));
                for (const QByteArray& line : worker.readAllStandardOutput().split('\n')) {
                    if (line.startsWith("completed ")) {
                        ++done;
                        since_done.start();
                    } else if (line.startsWith("wrapped")) {
                        const double took = double(since_done.nsecsElapsed());
                        wrap_up_ns = wrap_up_ns > 0 ? 0.7 * wrap_up_ns + 0.3 * took : took;
                    }
                    output += line + '\n';
                }
            }
            const auto deadline =
                std::chrono::steady_clock::now() +
                std::chrono::nanoseconds(
                    qint64((round % 2 ? anywhere(chance) : near_the_end(chance)) * wrap_up_ns));
            while (std::chrono::steady_clock::now() < deadline) {
            }
            ::kill(static_cast<pid_t>(worker.processId()), SIGKILL);
            QVERIFY(worker.waitForFinished());
            const QByteArray errors = worker.readAllStandardError();
            QVERIFY2(worker.exitStatus() == QProcess::CrashExit, errors.constData());
            output += worker.readAllStandardOutput();
            note_completed(output, durable, next_number);
            check_after_restart(home, durable, QStringLiteral("round %1").arg(round), interrupted);
            if (QTest::currentTestFailed())
                return;
        }
        // Up to here a summary may still wait in the saved state.
        check_final_wrap_up(home, durable);

        // Where a kill from outside lands depends on the machine's load: on a busy one, few or
        // none may fall inside a wrap-up. The steps below cover every point of it whatever the
        // load; this count says how much the real instants added.
        qInfo("%d kills in %lld ms, %zu summaries saved; a wrap-up took about %.1f ms; %d kills "
              "left a wrap-up in the middle, finished or dropped at the next start",
              rounds, static_cast<long long>(clock.elapsed()), durable.size(), wrap_up_ns / 1e6,
              interrupted);
    }

    void a_kill_before_any_step_on_disk_is_survived_data() {
        QTest::addColumn<int>("history_days");
        QTest::newRow("from no history") << 0;
        QTest::newRow("onto ten years of history") << 3650;
    }
    // The worker dies just before each write, sync, rename and removal of its first wrap-up in
    // turn, and half-way through each write: every state a kill can leave on disk, each once.
    void a_kill_before_any_step_on_disk_is_survived() {
        QFETCH(int, history_days);
        TestHome home;
        if (history_days > 0)
            home.write_history(history_of(history_days));
        const QStringList steps = steps_of_a_wrap_up(home);
        QVERIFY2(steps.contains("rename") && steps.contains("write"), qPrintable(steps.join(' ')));

        std::set<std::string> durable = all_summaries(home);
        long next_number = 1000;
        int interrupted = 0;
        for (int step = 1; step <= steps.size(); ++step) {
            for (const bool torn : {false, true}) {
                if (torn && steps[step - 1] != "write")
                    continue;
                const QString round = QStringLiteral("killed %1 step %2 (%3)")
                                          .arg(torn ? "half-way through" : "before")
                                          .arg(step)
                                          .arg(steps[step - 1]);
                QProcess worker;
                QStringList arguments{home.path(), QString::number(next_number),
                                      QString::number(step)};
                if (torn)
                    arguments << "torn";
                worker.start(QStringLiteral(KELVOTH_WRAP_UP_WORKER), arguments);
                QVERIFY2(worker.waitForFinished(60000), qPrintable(round));
                const QByteArray output = worker.readAllStandardOutput();
                QVERIFY2(worker.exitStatus() == QProcess::CrashExit && !output.contains("wrapped"),
                         qPrintable(round + ": the worker did not die there: " +
                                    worker.readAllStandardError()));
                note_completed(output, durable, next_number);
                check_after_restart(home, durable, round, interrupted);
                if (QTest::currentTestFailed())
                    return;
            }
        }
        // Every step from the record's rename to its removal leaves one behind.
        QVERIFY2(interrupted >= 5, qPrintable(QString::number(interrupted)));
        check_final_wrap_up(home, durable);
    }

private:
    // The kinds of step, in order, that one uninterrupted wrap-up takes on these files. The
    // files are left as they were.
    static QStringList steps_of_a_wrap_up(const TestHome& home) {
        const auto history = home.history();
        const auto saved_state = home.saved_state();
        QProcess worker;
        worker.start(QStringLiteral(KELVOTH_WRAP_UP_WORKER), {home.path(), "1"});
        QStringList steps;
        while (steps.isEmpty() && worker.waitForReadyRead(60000)) {
            while (worker.canReadLine()) {
                const QByteArray line = worker.readLine().trimmed();
                if (line.startsWith("wrapped"))
                    steps = QString::fromLatin1(line.mid(7)).split(' ', Qt::SkipEmptyParts);
            }
        }
        worker.kill();
        worker.waitForFinished();
        if (history)
            home.write_history(*history);
        else
            QFile::remove(home.history_path());
        if (saved_state)
            home.write_saved_state(*saved_state);
        else
            QFile::remove(home.saved_state_path());
        QFile::remove(home.path() + record_name);
        // So are the temporary files of a save the kill cut short, which the next start would
        // otherwise find beside files put back by hand.
        for (const QString& name :
             QDir(home.path()).entryList({".*.kelvoth-*"}, QDir::Files | QDir::Hidden))
            QFile::remove(home.path() + "/" + name);
        return steps;
    }

    static std::set<std::string> all_summaries(const TestHome& home) {
        std::set<std::string> summaries;
        for (const auto& [summary, times] : filed_or_pending(home))
            summaries.insert(summary);
        return summaries;
    }
};

QTEST_GUILESS_MAIN(TestWrapUpKilled)
#include "test_wrap_up_killed.moc"
