#pragma once

#include "app/clock.h"

#include <QDBusUnixFileDescriptor>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// Tells ToDoApp when the computer slept while a task was active, and for how long on the
// elapsed-time clock (which counts the sleep); tests swap in one they wake by hand.
class SleepWatch {
public:
    virtual ~SleepWatch() = default;
    // Watching while a task is active; a sleep in progress when it stops is forgotten.
    virtual void watch(bool active) = 0;
    // The main window's one-second tick, while a task is active.
    virtual void tick() = 0;

    void on_woke(std::function<void(double seconds_asleep)> woke) { woke_ = std::move(woke); }

protected:
    void woke(double seconds_asleep) const {
        if (woke_)
            woke_(seconds_asleep);
    }

private:
    std::function<void(double)> woke_;
};

// A sleep seen from the clocks alone, on any system: the elapsed-time clock gains on the
// awake clock by exactly the time asleep.
class ClockGain {
public:
    explicit ClockGain(std::shared_ptr<const Clock> clock);
    void restart();
    // Seconds asleep since the last restart.
    double seconds() const;

private:
    double offset() const;

    std::shared_ptr<const Clock> clock_;
    double start_ = 0;
};

// systemd-logind on the system bus (org.freedesktop.login1), where it answers: while a task
// is active it holds a delay lock on sleep, so that logind waits for PrepareForSleep(true) to
// be heard before the machine sleeps; the lock is released then, and taken again on waking
// while the task is still active. Where logind does not answer (another init system, a
// sandbox, no system bus), the clocks' gain between two ticks tells of the sleep instead.
// Nothing is asked of the bus before the first task starts, and nothing waits for an answer.
class LogindSleepWatch final : public QObject, public SleepWatch {
    Q_OBJECT

public:
    explicit LogindSleepWatch(std::shared_ptr<const Clock> clock);
    void watch(bool active) override;
    void tick() override;

    enum class Source { not_asked, asking, logind, clocks };
    Source source() const { return source_; }
    bool holds_lock() const { return lock_.isValid(); }

private slots:
    void prepare_for_sleep(bool starting);

private:
    void ask_logind();
    void take_lock();
    void lock_answered(const QDBusUnixFileDescriptor& lock, bool failed);

    std::shared_ptr<const Clock> clock_;
    ClockGain gain_;
    Source source_ = Source::not_asked;
    bool active_ = false;
    // On the elapsed-time clock, from PrepareForSleep(true) to PrepareForSleep(false).
    std::optional<double> asleep_since_;
    // Held open to hold the lock; closing it releases the lock.
    QDBusUnixFileDescriptor lock_;
    bool lock_asked_ = false; // an Inhibit call awaits its answer
};
