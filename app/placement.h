#pragma once

class QBoxLayout;
class QGridLayout;
class QWidget;

// Padding outside a widget, in pixels, applied on both sides: vertical 10 is 10 above and
// 10 below.
struct Padding {
    int horizontal = 0;
    int vertical = 0;
};

// Places a widget at its natural size, centred in its grid cell (spanning `column_span`
// columns), with the padding around it.
void place_in_grid(QGridLayout* grid, QWidget* widget, int row, int column, Padding padding = {},
                   int column_span = 1);

// Stacks a widget below the ones before it, at its natural size and centred across the
// parent, with the padding around it.
void place_in_stack(QBoxLayout* stack, QWidget* widget, Padding padding = {});

// Moves a window that is not shown yet so that it opens centred over `owner`, kept on the
// owner's screen.
void centre_over(QWidget* window, const QWidget* owner);

// Keeps a window that is not shown yet within its screen's available area at the current
// scale: its minimum size is never larger than that area, and it opens at most as large.
// Once the window system has given it a frame (a title bar, borders), it is made smaller and
// moved where needed so that the frame lies within that area too.
void fit_to_screen(QWidget* window);
