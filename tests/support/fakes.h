#pragma once

#include "app/announcer.h"
#include "app/clock.h"
#include "app/desktop/notifier.h"
#include "app/desktop/sleep_watch.h"
#include "app/estimates/file_chooser.h"
#include "app/message_sink.h"
#include "app/random_choice.h"

#include <QApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// A clock that moves only when told: advance(90) is "90 seconds later" on both the
// calendar and the elapsed-time clock.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 15), QTime(9, 0, 0)));

    QDateTime local_now() const override { return now_; }
    double elapsed_seconds() const override { return elapsed_; }
    double awake_seconds() const override { return awake_; }

    void advance(double seconds);
    // "The machine slept for `seconds`": the calendar and the elapsed-time clock move on,
    // the awake clock does not.
    void sleep(double seconds);
    // Moves the calendar only, as a user or a time sync setting the clock would.
    void set_calendar(const QDateTime& local_time) { now_ = local_time; }

private:
    QDateTime now_;
    double elapsed_ = 1000.0;
    double awake_ = 500.0; // unlike elapsed_: the two clocks never read alike
};

// Random picks scripted by the test: queue_pick(2) makes the next pick entry 2. With no
// pick queued it picks 0. Every count it was asked about is recorded.
class FakeRandomChoice final : public RandomChoice {
public:
    std::size_t pick(std::size_t count) override;
    void queue_pick(std::size_t position) { picks_.push_back(position); }

    std::vector<std::size_t> counts_asked;

private:
    std::deque<std::size_t> picks_;
};

// Records message boxes instead of showing them.
class RecordingMessages final : public MessageSink {
public:
    struct Box {
        MessageKind kind;
        QString title;
        QString text;
    };

    void show(QWidget* parent, MessageKind kind, const QString& title,
              const QString& text) override;

    std::vector<Box> boxes;

    // Questions are recorded apart from the boxes, each with its buttons and the texts it was
    // reworded to while open. queue_answer(true) makes the next answer `act`; with none queued
    // the answer is `keep`, as Escape gives. while_asking runs while a question is open, as
    // events do under the real box.
    struct Question {
        QString title;
        QString text;
        QString keep;
        QString act;
        QStringList rewordings;
    };
    bool ask(QWidget* parent, const QString& title, const QString& text, const QString& keep,
             const QString& act) override;
    void reword(const QString& text) override;
    void queue_answer(bool act) { answers_.push_back(act); }

    std::vector<Question> questions;
    std::function<void()> while_asking;

private:
    std::deque<bool> answers_;
    bool asking_ = false;
};

// Records desktop notices instead of sending them.
class RecordingNotifier final : public Notifier {
public:
    struct Notice {
        QString summary;
        QString body;
    };

    void notify(const QString& summary, const QString& body) override {
        notices.push_back({summary, body});
    }
    void withdraw() override { ++withdrawals; }
    // As the service does when the user clicks the notice.
    void click(const QVariantMap& platform_data) { clicked(platform_data); }

    std::vector<Notice> notices;
    int withdrawals = 0;
};

// Stands in for the sleep watch: wake(seconds) is "the computer slept that long and woke".
// Whether it is watching, and the ticks it got, are recorded.
class ScriptedSleepWatch final : public SleepWatch {
public:
    void watch(bool active) override { watching = active; }
    void tick() override { ++ticks; }
    void wake(double seconds) { woke(seconds); }

    bool watching = false;
    int ticks = 0;
};

// Records what screen readers would be told instead of telling them.
class RecordingAnnouncer final : public Announcer {
public:
    void announce(QWidget* window, const QString& text) override {
        windows.push_back(window);
        announcements << text;
        focus_when_told.push_back(QApplication::focusWidget());
    }

    QStringList announcements;
    std::vector<QWidget*> windows;
    // Where the keyboard focus was as each was told.
    std::vector<QWidget*> focus_when_told;
};

// Answers file dialogs from a script instead of showing them: queue_answer(path) is the next
// path chosen, queue_answer(std::nullopt) a cancel; with nothing queued it cancels. Every
// question is recorded.
class ScriptedFileChooser final : public FileChooser {
public:
    struct Question {
        QString title;
        QString suggested_path;
        QString filter;
    };

    std::optional<QString> save_path(QWidget* parent, const QString& title,
                                     const QString& suggested_path, const QString& filter) override;
    void queue_answer(std::optional<QString> path) { answers_.push_back(std::move(path)); }

    std::vector<Question> questions;

private:
    std::deque<std::optional<QString>> answers_;
};
