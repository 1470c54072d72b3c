#include "bench/paint_report.h"

#include "bench/paint_watch.h"

#include <QApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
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

// On X, a round trip: once the server answers, it has drawn everything sent before. Without
// running the event loop, which would run what the program queued after its paint.
void wait_for_display() {
    // The offscreen platform answers to the X11 interface too, with no connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* connection = x11->connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
}

} // namespace

void report_press() {
    const double pressed_at = seconds_on(CLOCK_MONOTONIC);
    const double cpu = seconds_on(CLOCK_PROCESS_CPUTIME_ID);
    std::printf("%s%.6f %.6f\n", press_report_tag, pressed_at, cpu);
    std::fflush(stdout);
#ifdef CALLGRIND_TOGGLE_COLLECT
    CALLGRIND_TOGGLE_COLLECT;
#endif
}

void report_first_paint(const QWidget& window) {
    wait_for_display();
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
    // Ahead of anything the program itself does after its first paint, such as giving the
    // windows their icon: the report is of the paint.
    new AfterFirstPaint(
        window,
        [window] {
            report_first_paint(*window);
            QApplication::quit();
        },
        AfterFirstPaint::Order::AheadOfOthers);
}
