#pragma once

#include <QListWidget>

#include <optional>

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

protected:
    void changeEvent(QEvent* event) override;

private:
    int width_in_chars_;
    int height_in_lines_;
    // Layouts ask for the size many times while the window is built and shown; it changes
    // only with the font or the style.
    mutable std::optional<QSize> size_hint_;
};
