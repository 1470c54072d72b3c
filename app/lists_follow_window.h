#pragma once

#include <QObject>
#include <QSize>

#include <optional>

class ListBox;
class QWidget;

// Room the user gives the main window beyond its natural size goes to the lists, where long
// rows are: the width to the queue column (its list and the current-task line) and to the
// completed list, in proportion to their widths, the height to the two long lists. Room a
// small screen cannot give is taken from them the same way, down to their minimum. At its
// natural size the window is laid out as if this did not exist.
class ListsFollowWindow final : public QObject {
public:
    ListsFollowWindow(QWidget* window, ListBox* queue, ListBox* current, ListBox* completed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QSize window_size);

    QWidget* window_;
    ListBox* queue_;
    ListBox* current_;
    ListBox* completed_;
    // The window's size with no room added or taken; found at the first resize, before any.
    std::optional<QSize> natural_;
};
