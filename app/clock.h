#pragma once

#include <QDateTime>

// Time as ToDoApp sees it; tests swap in a clock they move by hand.
class Clock {
public:
    virtual ~Clock() = default;

    // Local calendar time, for the date/time display and the wrap-up's date.
    virtual QDateTime local_now() const = 0;

    // Seconds on a clock that never goes backwards and keeps counting while the machine
    // sleeps. Only differences mean anything; work time is measured on it so that a clock
    // change during a task cannot distort the minutes spent.
    virtual double elapsed_seconds() const = 0;

    // Seconds on a clock that never goes backwards and stops while the machine sleeps: how
    // far elapsed_seconds() gains on it is the time spent asleep.
    virtual double awake_seconds() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime local_now() const override;
    double elapsed_seconds() const override;
    double awake_seconds() const override;
};
