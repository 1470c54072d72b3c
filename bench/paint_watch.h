#pragma once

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
    AfterFirstPaint(QObject* watched, std::function<void()> then)
        : QObject(watched)
        , then_(std::move(then)) {
        watched->installEventFilter(this);
    }

    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            if (then_)
                QTimer::singleShot(0, this, then_);
        }
        return false;
    }

private:
    std::function<void()> then_;
    bool painted_ = false;
};
