/*
 * Drives the event loop by hand, so that a benchmark can wait for a condition without calling
 * exec().
 */
#include "bench/window_waits.h"

#include "bench/paint_watch.h"
#include "bench/process_readings.h"

#include <QApplication>
#include <QWidget>

bool process_until(const std::function<bool()>& done) {
    const auto start = SteadyClock::now();
    while (!done()) {
        // Looked at only after `done` has failed, so a condition that already holds returns true
        // without processing an event.
        if (seconds_since(start) > 10.0)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

bool show_and_paint(QWidget& window) {
    AfterFirstPaint watch(&window, {});
    window.show();
    const bool painted = process_until([&watch] { return watch.painted(); });
    window.removeEventFilter(&watch);
    return painted;
}

void close_windows_except(QWidget* keep) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != keep && window->isVisible())
            window->close();
    // A plain processEvents() leaves deferred deletions pending, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
