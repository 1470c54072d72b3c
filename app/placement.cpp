#include "app/placement.h"

#include <QBoxLayout>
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
}
