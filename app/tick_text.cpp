/*
 * Turns a local time and a span of seconds into the text of the window's two ticking labels.
 */
#include "app/tick_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

QString datetime_text(const QDateTime& local_time) {
    return QStringLiteral("Date/Time: ") +
           local_time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::string elapsed_text(double seconds) {
    const auto whole = static_cast<std::int64_t>(std::trunc(seconds));
    // Floor division, so a negative span still gives seconds from 0 to 59.
    std::int64_t minutes = whole / 60;
    std::int64_t rest = whole % 60;
    // Integer division rounds toward zero: -5 s gives 0 minutes and -5, corrected here to -1 and
    // 55, shown as "-1:55".
    if (rest < 0) {
        rest += 60;
        minutes -= 1;
    }
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", static_cast<long long>(minutes),
                  static_cast<long long>(rest));
    return buffer;
}
