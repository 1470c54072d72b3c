#include "app/list_box.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionViewItem>

ListBox::ListBox(int width_in_chars, int height_in_lines, QWidget* parent)
    : QListWidget(parent)
    , width_in_chars_(width_in_chars)
    , height_in_lines_(height_in_lines) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QSize ListBox::sizeHint() const {
    if (size_hint_)
        return *size_hint_;
    // A "character" is the width of the digit zero, as text widgets usually count it; a
    // line is one row as the style draws it, a little taller than the font's line.
    const QFontMetrics metrics(font());
    const int frame = 2 * frameWidth();
    size_hint_ = QSize(width_in_chars_ * metrics.horizontalAdvance(QLatin1Char('0')) + frame,
                       height_in_lines_ * row_height() + frame);
    return *size_hint_;
}

void ListBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        size_hint_.reset();
    QListWidget::changeEvent(event);
}

int ListBox::row_height() const {
    // What the item delegate will ask of the style for a one-line text row.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("0");
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
}

QStringList ListBox::rows() const {
    QStringList texts;
    texts.reserve(count());
    for (int row = 0; row < count(); ++row)
        texts << item(row)->text();
    return texts;
}

int ListBox::selected_row() const {
    int first = -1;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (first < 0 || index.row() < first)
            first = index.row();
    return first;
}
