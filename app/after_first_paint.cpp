#include "app/after_first_paint.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> work)
        : QObject(window)
        , work_(std::move(work)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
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
    std::function<void()> work_;
    bool done_ = false;
};

} // namespace

void after_first_paint(QWidget* window, std::function<void()> work) {
    auto* watch = new FirstPaintWatch(window, std::move(work));
    window->installEventFilter(watch);
}
