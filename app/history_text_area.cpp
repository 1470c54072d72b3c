#include "app/history_text_area.h"

#include "app/history_area_accessible.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTextDocument>

namespace {

QAccessibleInterface* accessible_history_area(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String(HistoryTextArea::staticMetaObject.className()))
        return nullptr;
    return new HistoryAreaAccessible(static_cast<HistoryTextArea*>(object));
}

} // namespace

HistoryTextArea::HistoryTextArea(QWidget* parent)
    : QPlainTextEdit(parent) {
    // Before anything asks for this area's interface; Qt keeps one copy of the factory.
    QAccessible::installFactory(accessible_history_area);
    setAccessibleName(QStringLiteral("Historical Data"));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The history as the file holds it: selected, copied and read with the keyboard's caret,
    // never edited, so that what it shows is always what was filed. Tab leaves it for the
    // window's buttons.
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabChangesFocus(true);
}

QSize HistoryTextArea::sizeHint() const {
    const QFontMetrics metrics(font());
    const int frame = 2 * frameWidth();
    const int margin = 2 * static_cast<int>(document()->documentMargin());
    return {60 * metrics.horizontalAdvance(QLatin1Char('0')) + margin + frame +
                verticalScrollBar()->sizeHint().width(),
            20 * metrics.lineSpacing() + margin + frame};
}
