#include "app/placement.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QWidget>
#include <QWidgetItem>

namespace {

// Qt layouts know margins inside a widget but not outside it; this item reserves the
// padding around its widget and hands the widget the cell less that padding, where the
// item's alignment centres it at its size hint. The widget must already be a child of the
// layout's widget.
class PaddedWidgetItem final : public QWidgetItem {
public:
    PaddedWidgetItem(QWidget* widget, Padding padding)
        : QWidgetItem(widget), padding_(padding) {}

    QSize sizeHint() const override { return QWidgetItem::sizeHint() + extra(); }
    QSize minimumSize() const override { return QWidgetItem::minimumSize() + extra(); }
    QSize maximumSize() const override {
        return (QWidgetItem::maximumSize() + extra()).boundedTo({QWIDGETSIZE_MAX, QWIDGETSIZE_MAX});
    }
    bool hasHeightForWidth() const override { return false; }
    void setGeometry(const QRect& rect) override {
        QWidgetItem::setGeometry(rect.adjusted(padding_.horizontal, padding_.vertical,
                                               -padding_.horizontal, -padding_.vertical));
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
    item->setAlignment(Qt::AlignHCenter);
    stack->addItem(item);
}
