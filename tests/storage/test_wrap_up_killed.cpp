// A wrap-up killed at any instant: once the next start has run, every summary is filed exactly
// once, and none that was saved is lost. The worker (wrap_up_worker) works through days until
// it is killed at a random instant; the whole program then starts again on the same files.
#include "storage/history.h"
#include "storage/saved_state.h"
#include "tests/support/app_fixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <chrono>

#include <map>
#include <random>
#include <set>

#include <csignal>

namespace {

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
        (void)history.file(date.toString("yyyy-MM-dd").toStdString(), summaries);
    }
    return history.write();
}

} // namespace

class TestWrapUpKilled : public QObject {
    Q_OBJECT

private slots:
    void every_summary_is_filed_exactly_once_data() {
        QTest::addColumn<int>("history_days");
        QTest::addColumn<int>("rounds");
        const int rounds = qEnvironmentVariableIntValue("KELVOTH_KILL_ROUNDS");
        QTest::newRow("from no history") << 0 << (rounds > 0 ? rounds : 300);
        QTest::newRow("onto ten years of history") << 3650 << (rounds > 0 ? rounds / 2 : 200);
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
        int recoveries = 0;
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
            // of a wrap-up is measured on the way, so a slow or busy machine is no different.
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
                    } else if (line == "wrapped") {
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
            for (const QByteArray& line : output.split('\n')) {
                if (!line.startsWith("completed "))
                    continue;
                durable.insert(line.mid(10).toStdString());
                ++next_number;
            }
            next_number += 2; // a summary completed but not yet announced keeps its number

            // The next start finishes or drops whatever the kill interrupted.
            const bool record_left = QFileInfo::exists(home.path() + "/.kelvoth-wrap-up.json");
            interrupted += record_left;
            {
                AppUnderTest app(home);
                QVERIFY2(app.messages->boxes.empty(), qPrintable(app.last_box_title()));
            }
            recoveries += record_left && !QFileInfo::exists(home.path() + "/.kelvoth-wrap-up.json");

            const auto count = filed_or_pending(home);
            for (const auto& [summary, times] : count)
                QVERIFY2(times == 1, qPrintable(QString("round %1: %2 is there %3 times")
                                                    .arg(round)
                                                    .arg(QString::fromStdString(summary))
                                                    .arg(times)));
            for (const std::string& summary : durable)
                QVERIFY2(count.count(summary) == 1,
                         qPrintable(QString("round %1: %2 was lost")
                                        .arg(round)
                                        .arg(QString::fromStdString(summary))));
        }
        // Up to here a summary may still wait in the saved state; one more wrap-up files all
        // of them, each once.
        {
            AppUnderTest app(home);
            app->wrap_up_button->click();
            QVERIFY2(app.messages->boxes.empty(), qPrintable(app.last_box_title()));
        }
        const auto saved = SavedState::read(home.saved_state().value_or("{}"));
        QVERIFY2(saved.ok(), saved.error().c_str());
        QVERIFY(saved.value().completed_tasks.empty());
        const auto filed = filed_or_pending(home);
        for (const auto& [summary, times] : filed)
            QVERIFY2(times == 1, qPrintable(QString("at the end: %1 is filed %2 times")
                                                .arg(QString::fromStdString(summary))
                                                .arg(times)));
        for (const std::string& summary : durable)
            QVERIFY2(filed.count(summary) == 1,
                     qPrintable(QString("at the end: %1 was never filed")
                                    .arg(QString::fromStdString(summary))));

        qInfo("%d kills in %lld ms, %zu summaries saved; a wrap-up took about %.1f ms; %d kills "
              "left a wrap-up in the middle, finished or dropped at the next start: %d",
              rounds, static_cast<long long>(clock.elapsed()), durable.size(), wrap_up_ns / 1e6,
              interrupted, recoveries);
        // A short run (under the sanitizers) is there for what they find, not for the odds.
        if (rounds >= 100)
            QVERIFY2(interrupted > 0, "no kill landed inside a wrap-up: the test proved nothing");
    }
};

QTEST_MAIN(TestWrapUpKilled)
#include "test_wrap_up_killed.moc"
