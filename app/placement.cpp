#include "app/placement.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWidgetItem>

#include <algorithm>

namespace {

// Qt layouts know margins inside a widget but not outside it; this item reserves the
// padding around its widget and centres the widget, at its size hint, in the cell less
// that padding. The widget must already be a child of the layout's widget.
class PaddedWidgetItem final : public QWidgetItem {
public:
    PaddedWidgetItem(QWidget* widget, Padding padding)
        : QWidgetItem(widget)
        , padding_(padding) {}

    QSize sizeHint() const override { return QWidgetItem::sizeHint() + extra(); }
    QSize minimumSize() const override { return QWidgetItem::minimumSize() + extra(); }
    QSize maximumSize() const override {
        return (QWidgetItem::maximumSize() + extra()).boundedTo({QWIDGETSIZE_MAX, QWIDGETSIZE_MAX});
    }
    bool hasHeightForWidth() const override { return false; }
    void setGeometry(const QRect& rect) override {
        const QRect room = rect.adjusted(padding_.horizontal, padding_.vertical,
                                         -padding_.horizontal, -padding_.vertical);
        // Centre the widget at its own size hint here: the base class would size it by this
        // item's hint, which includes the padding, and so grow it by the padding whenever
        // the cell has room to spare.
        const QSize natural = QWidgetItem::sizeHint().boundedTo(room.size());
        QWidgetItem::setGeometry(
            QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, natural, room));
    }
    QRect geometry() const override {
        return QWidgetItem::geometry().adjusted(-padding_.horizontal, -padding_.vertical,
                                                padding_.horizontal, padding_.vertical);
    }

private:
    QSize extra() const { return {2 * padding_.horizontal, 2 * padding_.vertical}; }

    Padding padding_;
};

// Before a window is shown its frame is unknown, so fit_to_screen can fit only its inside: a
// window manager's title bar then pushes the bottom of a window as tall as the screen off it.
// This watches the window until the frame is known, then fits the frame once; later moves and
// resizes are the user's.
class FrameFit final : public QObject {
public:
    explicit FrameFit(QWidget* window)
        : QObject(window)
        , window_(window) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (watched == window_ && window_->isVisible() &&
            (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize) &&
            window_->frameGeometry() != window_->geometry()) {
            window_->removeEventFilter(this);
            fit_frame();
            deleteLater();
        }
        return false;
    }

private:
    void fit_frame() const {
        const QScreen* screen = window_->screen();
        if (!screen)
            return;
        const QRect room = screen->availableGeometry();
        const QSize frame_extra = window_->frameGeometry().size() - window_->size();
        const QSize inside = (room.size() - frame_extra).expandedTo(QSize(1, 1));
        if (window_->width() > inside.width() || window_->height() > inside.height()) {
            window_->setMinimumSize(window_->minimumSize().boundedTo(inside));
            window_->resize(window_->size().boundedTo(inside));
        }
        QRect frame(window_->frameGeometry().topLeft(), window_->size() + frame_extra);
        frame.moveRight(std::min(frame.right(), room.right()));
        frame.moveBottom(std::min(frame.bottom(), room.bottom()));
        frame.moveLeft(std::max(frame.left(), room.left()));
        frame.moveTop(std::max(frame.top(), room.top()));
        if (frame.topLeft() != window_->frameGeometry().topLeft())
            window_->move(frame.topLeft()); // a window's position is its frame's
    }

    QWidget* window_;
};

} // namespace

void place_in_grid(QGridLayout* grid, QWidget* widget, int row, int column, Padding padding,
                   int column_span) {
    grid->addItem(new PaddedWidgetItem(widget, padding), row, column, 1, column_span,
                  Qt::AlignCenter);
}

void place_in_stack(QBoxLayout* stack, QWidget* widget, Padding padding) {
    auto* item = new PaddedWidgetItem(widget, padding);
    item->setAlignment(Qt::AlignCenter);
    stack->addItem(item);
}

void centre_over(QWidget* window, const QWidget* owner) {
    // The window has no frame yet; the window system will give it one like its owner's.
    QRect frame(QPoint(), window->size() + owner->frameGeometry().size() - owner->size());
    frame.moveCenter(owner->frameGeometry().center());
    if (const QScreen* screen = owner->screen()) {
        const QRect room = screen->availableGeometry();
        frame.moveRight(std::min(frame.right(), room.right()));
        frame.moveBottom(std::min(frame.bottom(), room.bottom()));
        frame.moveLeft(std::max(frame.left(), room.left()));
        frame.moveTop(std::max(frame.top(), room.top()));
    }
    window->move(frame.topLeft());
}

void fit_to_screen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QSize room = screen->availableGeometry().size();
    window->ensurePolished(); // the style may still change the sizes its widgets ask for
    window->setMinimumSize(window->minimumSizeHint().boundedTo(room));
    window->resize(window->sizeHint().boundedTo(room));
    new FrameFit(window);
}
