#include "app/clock.h"

#include <chrono>
#include <ctime>

QDateTime SystemClock::local_now() const { return QDateTime::currentDateTime(); }

double SystemClock::elapsed_seconds() const {
#ifdef CLOCK_BOOTTIME
    // Unlike CLOCK_MONOTONIC (std::chrono::steady_clock on Linux), this counts suspend too.
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) == 0)
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
#endif
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double SystemClock::awake_seconds() const {
    // CLOCK_MONOTONIC on Linux, which stops in suspend.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
