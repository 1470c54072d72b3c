#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <functional>
#include <utility>

// Runs `then` once, right after the watched widget's first paint pass has finished. The
// call is queued: a top-level window's paint event comes first in its pass, and the
// children are painted in the same pass before the event loop runs anything queued.
class AfterFirstPaint final : public QObject {
public:
    // Whether `then` is queued ahead of what other filters queue on the same paint: a filter
    // on the application sees events before those on objects, the last installed first.
    enum class Order { AfterOthers, AheadOfOthers };

    AfterFirstPaint(QObject* watched, std::function<void()> then, Order order = Order::AfterOthers)
        : QObject(watched)
        , watched_(watched)
        , then_(std::move(then)) {
        (order == Order::AheadOfOthers ? QCoreApplication::instance() : watched)
            ->installEventFilter(this);
    }

    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == watched_ && event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            if (then_)
                QTimer::singleShot(0, this, then_);
        }
        return false;
    }

private:
    QObject* watched_;
    std::function<void()> then_;
    bool painted_ = false;
};
