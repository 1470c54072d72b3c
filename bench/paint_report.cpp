#include "bench/paint_report.h"

#include "bench/paint_watch.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <ctime>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

namespace {

double seconds_on(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

void report_first_paint(const QWidget& window) {
    QGuiApplication::sync();
    const double painted_at = seconds_on(CLOCK_MONOTONIC);
    const double cpu = seconds_on(CLOCK_PROCESS_CPUTIME_ID);
#ifdef CALLGRIND_TOGGLE_COLLECT
    CALLGRIND_TOGGLE_COLLECT;
#endif
    std::printf("%s%.6f %.6f %d %d\n", paint_report_tag, painted_at, cpu, window.width(),
                window.height());
    std::fflush(stdout);
}

void quit_after_first_paint(QWidget* window) {
    new AfterFirstPaint(window, [window] {
        report_first_paint(*window);
        QApplication::quit();
    });
}
