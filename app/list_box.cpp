#include "app/list_box.h"

#include "app/assistive_events.h"
#include "app/fallback_heights.h"

#include <QAccessible>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// One character of each of the scripts people commonly type, emoji included. Where the
// list's own font lacks one, the text engine takes it from a fallback font, which may need
// more height than the list's font (a CJK fallback often does); a script no installed font
// covers is drawn from the list's own font and asks for nothing more.
const QString scripts_sample =
    QStringLiteral("0\u00C5g\u03A9\u0416\u05D0\u0639\u0E01\u6F22\u3042\u30AB\uD55C\U0001F600");

// Every row is as high as the list's row_height(), whatever its text: a row of a script
// with a taller font is then neither cut nor squeezed, and the list's height in lines
// holds for any mix of rows. A row cut off at the list's edge shows its whole text as a
// tooltip.
class UniformRows final : public QStyledItemDelegate {
public:
    explicit UniformRows(ListBox* list)
        : QStyledItemDelegate(list)
        , list_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(list_->row_height());
        return size;
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const int needed = QStyledItemDelegate::sizeHint(option, index).width();
        if (option.rect.left() + needed <= view->viewport()->width()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(),
                           view->viewport(), option.rect);
        return true;
    }

private:
    ListBox* list_;
};

} // namespace

ListBox::ListBox(int width_in_chars, int height_in_lines, QWidget* parent)
    : QListWidget(parent)
    , width_in_chars_(width_in_chars)
    , height_in_lines_(height_in_lines) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Never more than its size hint, which grows only through set_extra(); less, down to its
    // minimum, only where the window has no room for it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    setUniformItemSizes(true);
    setItemDelegate(new UniformRows(this));
    // A horizontal scroll bar would take the last visible row's place; a long row is cut
    // off at the edge instead, without the "..." that would hide its last visible letters.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    // A list one line high has no room beside its row for a bar; the wheel and the arrow
    // keys still scroll it.
    if (height_in_lines == 1)
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QSize ListBox::natural_size() const {
    if (natural_size_)
        return *natural_size_;
    ensurePolished(); // the style sets the frame's width
    // A "character" is the width of the digit zero, as text widgets usually count it; a
    // line is one row as the list draws it.
    const QFontMetrics metrics(font());
    const int frame = 2 * frameWidth();
    natural_size_ = QSize(width_in_chars_ * metrics.horizontalAdvance(QLatin1Char('0')) + frame,
                          height_in_lines_ * row_height() + frame);
    return *natural_size_;
}

QSize ListBox::sizeHint() const { return (natural_size() + extra_).expandedTo(minimumSizeHint()); }

QSize ListBox::minimumSizeHint() const {
    // Enough to see that it is a list and to scroll it: ten characters and three lines, or
    // its natural size when that is smaller.
    const QFontMetrics metrics(font());
    const int frame = 2 * frameWidth();
    return natural_size().boundedTo(
        QSize(10 * metrics.horizontalAdvance(QLatin1Char('0')) + frame, 3 * row_height() + frame));
}

void ListBox::set_extra(QSize extra) {
    if (extra == extra_)
        return;
    extra_ = extra;
    updateGeometry();
}

void ListBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        natural_size_.reset();
        row_height_.reset();
    }
    QListWidget::changeEvent(event);
}

int ListBox::row_height() const {
    if (row_height_)
        return *row_height_;
    // Lists of one font and style have one row height: measured once for the process.
    static QHash<QString, int> measured;
    const QString key = font().key() + QLatin1Char('@') + QString::number(logicalDpiY()) +
                        QLatin1Char('@') + QLatin1String(style()->metaObject()->className()) +
                        style()->name();
    if (const auto known = measured.constFind(key); known != measured.constEnd())
        return *(row_height_ = *known);
    // What the style makes of a one-line row in the list's own font, a little more than the
    // line for the row's margins; the line then made as tall as the fonts the other scripts
    // would be drawn from reach. Those fonts are found without loading them: asking the
    // style for a row of every script would load a fallback font for each, at every start.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("0");
    const int own_row =
        style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).height();
    const QFontMetricsF own(font());
    const LineReach others = fallback_reach(font(), scripts_sample, logicalDpiY());
    const int own_line = std::ceil(own.ascent() + own.descent());
    const int line =
        std::ceil(std::max(own.ascent(), others.ascent) + std::max(own.descent(), others.descent));
    row_height_ = own_row + line - own_line;
    measured.insert(key, *row_height_);
    return *row_height_;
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

bool ListBox::event(QEvent* event) {
    const bool handled = QListWidget::event(event);
    if (event->type() == QEvent::Paint && hasFocus())
        draw_focus_frame(this);
    return handled;
}

void ListBox::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (hasFocus())
        draw_focus_frame(viewport());
}

void ListBox::draw_focus_frame(QWidget* surface) {
    // Two lines of the highlight colour: one over the list's own frame, which the style
    // draws the same with or without the focus, and one just inside it, over the rows'
    // edges, clear of their text.
    QPainter painter(surface);
    painter.setPen(palette().color(QPalette::Highlight));
    painter.drawRect(surface->rect().adjusted(0, 0, -1, -1));
}

void ListBox::focusInEvent(QFocusEvent* event) {
    if (current_while_unfocused_.isValid() && !currentIndex().isValid())
        selectionModel()->setCurrentIndex(current_while_unfocused_, QItemSelectionModel::NoUpdate);
    current_while_unfocused_ = QPersistentModelIndex();
    QListWidget::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    const bool by_keyboard = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                             reason == Qt::ShortcutFocusReason;
    if (selects_on_keyboard_focus_ && by_keyboard && !selectionModel()->hasSelection()) {
        // Qt picks the first row only on a list's first focus; once its current row was taken
        // away (started, deleted), the list would come back with none, and nothing to hear.
        if (!currentIndex().isValid() && count() > 0)
            selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
        if (currentIndex().isValid())
            selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
    }
    // Qt tells assistive technologies that the list got the focus only after this event, and
    // says nothing of its current row: a screen reader would say the list's name and size but
    // not which row the arrow keys start from. Once Qt has spoken for the list, the row gets
    // the focus event that a move of the arrow keys sends.
    if (assistive_technologies_listen())
        QTimer::singleShot(0, this, [this] { tell_current_row(); });
}

void ListBox::tell_current_row() {
    if (!hasFocus() || !currentIndex().isValid())
        return;
    QAccessibleEvent focused(this, QAccessible::Focus);
    focused.setChild(currentIndex().row());
    tell_assistive_technologies(focused);
}

void ListBox::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    current_while_unfocused_ = currentIndex();
    selectionModel()->clearCurrentIndex();
}
