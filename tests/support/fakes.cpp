/*
 * Moves the fake clock by hand and answers random picks, questions and file dialogs from queues
 * that a test fills beforehand. Each scripted call first records what it was asked, then takes the
 * oldest queued answer, or falls back to 0, false or nullopt when none is left.
 */
#include "tests/support/fakes.h"

#include <QtGlobal>

#include <utility>

FakeClock::FakeClock(QDateTime start)
    : now_(std::move(start)) {}

void FakeClock::advance(double seconds) {
    // The calendar moves in whole milliseconds with the rest cut off: 1.5 seconds gives 1500,
    // while 0.0004 seconds moves only the other two clocks.
    now_ = now_.addMSecs(static_cast<qint64>(seconds * 1000.0));
    elapsed_ += seconds;
    awake_ += seconds;
}

void FakeClock::sleep(double seconds) {
    now_ = now_.addMSecs(static_cast<qint64>(seconds * 1000.0));
    elapsed_ += seconds;
}

std::size_t FakeRandomChoice::pick(std::size_t count) {
    counts_asked.push_back(count);
    if (picks_.empty())
        return 0;
    const std::size_t position = picks_.front();
    picks_.pop_front();
    Q_ASSERT(position < count);
    return position;
}

void RecordingMessages::show(QWidget*, MessageKind kind, const QString& title,
                             const QString& text) {
    boxes.push_back({kind, title, text});
}

bool RecordingMessages::ask(QWidget*, const QString& title, const QString& text,
                            const QString& keep, const QString& act) {
    questions.push_back({title, text, keep, act, {}});
    asking_ = true;
    // The callback is taken out of its field before it runs, so it serves one question and may set
    // another for the next. asking_ is true meanwhile, which lets a reword() made from it reach
    // this question.
    if (while_asking)
        std::exchange(while_asking, nullptr)();
    asking_ = false;
    if (answers_.empty())
        return false;
    const bool answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void RecordingMessages::reword(const QString& text) {
    if (asking_)
        questions.back().rewordings << text;
}

std::optional<QString> ScriptedFileChooser::save_path(QWidget*, const QString& title,
                                                      const QString& suggested_path,
                                                      const QString& filter) {
    questions.push_back({title, suggested_path, filter});
    if (answers_.empty())
        return std::nullopt;
    // Taken as a QString rather than a moved optional, which GCC's optimiser mistakes for
    // one read uninitialised.
    const bool cancelled = !answers_.front();
    const QString path = answers_.front().value_or(QString());
    answers_.pop_front();
    if (cancelled)
        return std::nullopt;
    return path;
}
