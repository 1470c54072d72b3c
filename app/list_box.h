#pragma once

#include <QListWidget>

// A list with one selectable row, sized in characters and text lines of its own font
// rather than pixels, and never stretched by its layout.
class ListBox : public QListWidget {
public:
    ListBox(int width_in_chars, int height_in_lines, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The rows' texts, top to bottom.
    QStringList rows() const;
    // The first selected row, or -1.
    int selected_row() const;
    // The height of one row of text in this list.
    int row_height() const;

private:
    int width_in_chars_;
    int height_in_lines_;
};
