#pragma once

#include <QListWidget>
#include <QPersistentModelIndex>

#include <optional>

// A list with one selectable row, sized in characters and text lines of its own font
// rather than pixels. All rows are one height, enough for any script, so that the lines it
// is sized in hold whatever the rows say. It scrolls only up and down: a row wider than the
// list shows its beginning, cut off at the edge, and its whole text as a tooltip.
//
// Its layout never stretches it; the window gives it room beyond its size in characters and
// lines with set_extra() (ListsFollowWindow), and may take room away down to a few lines
// and characters where a screen is too small.
//
// Only a focused list has a current row: the row a screen reader announces as focused and
// the focus rectangle is drawn around. The list keeps it aside while the focus is elsewhere
// and takes it back when the focus returns, telling assistive technologies which row it is;
// the selection stays as it is throughout.
class ListBox : public QListWidget {
public:
    ListBox(int width_in_chars, int height_in_lines, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The size in characters and lines, whatever extra room it has been given.
    QSize natural_size() const;
    // Room added to (or, where negative, taken from) the natural size, down to the minimum.
    void set_extra(QSize extra);

    // The rows' texts, top to bottom.
    QStringList rows() const;
    // The first selected row, or -1.
    int selected_row() const;
    // Whether the keyboard's focus, arriving by Tab, Shift+Tab or a shortcut while no row is
    // selected, selects the current row as the arrow keys would: the row a screen reader then
    // says is the row the list's selection acts on. A click selects as it always does.
    void set_selects_on_keyboard_focus(bool selects) { selects_on_keyboard_focus_ = selects; }
    // The height of every row of this list: one line of text in the tallest font any
    // script may need on this machine.
    int row_height() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void draw_focus_frame(QWidget* surface);
    void tell_current_row();

    int width_in_chars_;
    int height_in_lines_;
    QSize extra_{0, 0};
    bool selects_on_keyboard_focus_ = false;
    QPersistentModelIndex current_while_unfocused_;
    // Layouts ask for the size many times while the window is built and shown; it changes
    // only with the font or the style.
    mutable std::optional<QSize> natural_size_;
    mutable std::optional<int> row_height_;
};
