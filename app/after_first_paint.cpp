/*
 * Defers work to the first paint of a window through an event filter that removes itself once the
 * work has run. The two entry functions differ in where they install it: on the one window, or on
 * the application object, whose filters see the events of all its widgets.
 */
#include "app/after_first_paint.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Watches `window`, or with none every window, for its first paint.
class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QObject* parent, QWidget* window, std::function<void()> work)
        : QObject(parent)
        , window_(window)
        , work_(std::move(work)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_ && painted_is_watched(watched)) {
            // Set before the timer fires, so a second paint arriving in between queues nothing.
            done_ = true;
            // After the paint has been delivered, not in the middle of it.
            QTimer::singleShot(0, this, [this] {
                work_();
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool painted_is_watched(QObject* watched) const {
        if (window_)
            return watched == window_;
        // Child widgets get paint events too; isWindow() lets only top-level ones count.
        return watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow();
    }

    QWidget* window_;
    std::function<void()> work_;
    bool done_ = false;
};

} // namespace

void after_first_paint(QWidget* window, std::function<void()> work) {
    // As the window's child, the watch dies with it: a window destroyed unpainted never runs the
    // work.
    auto* watch = new FirstPaintWatch(window, window, std::move(work));
    window->installEventFilter(watch);
}

void after_first_window_paint(std::function<void()> work) {
    auto* watch = new FirstPaintWatch(qApp, nullptr, std::move(work));
    qApp->installEventFilter(watch);
}
