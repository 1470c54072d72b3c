/*
 * Watches one window's events and, at each resize, hands the difference between its size and its
 * layout's natural size to three lists through set_extra(), negative when the window is smaller.
 */
#include "app/lists_follow_window.h"

#include "app/list_box.h"

#include <QEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QWidget>

ListsFollowWindow::ListsFollowWindow(QWidget* window, ListBox* queue, ListBox* current,
                                     ListBox* completed)
    : QObject(window)
    , window_(window)
    , queue_(queue)
    , current_(current)
    , completed_(completed) {
    window->installEventFilter(this);
}

bool ListsFollowWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_)
        return false;
    if (event->type() == QEvent::Resize) {
        follow(static_cast<QResizeEvent*>(event)->size());
    } else if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The natural size changes with the fonts: found again from lists without extras.
        for (ListBox* list : {queue_, current_, completed_})
            list->set_extra({0, 0});
        natural_.reset();
        follow(window_->size());
    }
    // False lets the window still handle the event itself.
    return false;
}

void ListsFollowWindow::follow(QSize window_size) {
    if (!window_->layout())
        return;
    // The layout's hint counts the lists' extras, so it must be taken while these are zero and
    // then kept.
    if (!natural_)
        natural_ = window_->layout()->sizeHint();
    const QSize extra = window_size - *natural_;
    const int queue_width = queue_->natural_size().width();
    const int both_widths = queue_width + completed_->natural_size().width();
    // Division drops the fraction and the completed list takes the rest, so the shares add up
    // exactly: 100 spare over widths 300 and 500 gives 37 and 63.
    const int queue_share = both_widths > 0 ? extra.width() * queue_width / both_widths : 0;
    queue_->set_extra({queue_share, extra.height()});
    current_->set_extra({queue_share, 0});
    completed_->set_extra({extra.width() - queue_share, extra.height()});
}
