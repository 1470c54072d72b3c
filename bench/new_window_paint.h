/*
 * Filters every event of the application while it exists, and sets a flag that stays set once
 * another window paints.
 */
#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>

// Notes the first paint of any top-level window that is not `main_window`.
class NewWindowPaint final : public QObject {
public:
    explicit NewWindowPaint(QWidget* main_window)
        : main_window_(main_window) {
        qApp->installEventFilter(this);
    }
    ~NewWindowPaint() override { qApp->removeEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // Child widgets get paint events too, so isWindow keeps only top-level ones.
            if (widget->isWindow() && widget != main_window_)
                painted = true;
        }
        return false;
    }

private:
    // Only compared by address, never dereferenced.
    QWidget* main_window_;
};
