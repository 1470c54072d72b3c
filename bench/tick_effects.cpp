/*
 * Tallies what the event loop delivers while an instance exists, by filtering at the application
 * object, which sees events for all receivers in the main thread. Counters only grow, so a stretch
 * is measured by the difference between two readings.
 */
#include "bench/tick_effects.h"

#include <QApplication>
#include <QPaintEvent>
#include <QWidget>

namespace {

// Objects of one class without a name share a key, and so one count.
QString name_of(QObject* object) {
    const QString name = object->objectName();
    return QString::fromLatin1(object->metaObject()->className()) +
           (name.isEmpty() ? QString() : QStringLiteral(" ") + name);
}

} // namespace

TickEffects::TickEffects(QWidget* main_window)
    : main_window_(main_window) {
    qApp->installEventFilter(this);
}

TickEffects::~TickEffects() { qApp->removeEventFilter(this); }

bool TickEffects::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::LayoutRequest:
        ++layout_requests[name_of(watched)];
        if (watched == main_window_)
            ++main_window_layouts;
        break;
    case QEvent::Move:
    case QEvent::Resize: ++geometry_changes; break;
    case QEvent::Paint:
        if (watched == main_window_)
            for (const QRect& box : static_cast<QPaintEvent*>(event)->region())
                painted_area += static_cast<double>(box.width()) * box.height();
        break;
    default: break;
    }
    // False lets the event go on to its receiver; true would swallow it.
    return false;
}
