/*
 * Gives assistive technologies a line edit's text, caret, selection and editing on Qt before 6.8,
 * and does nothing from 6.8 on. read_fields_whole installs a factory that wraps a QLineEdit in a
 * FieldAccessible, which keeps no text of its own and asks the widget at each call. What is read
 * out goes through readable(), so that masking, counts and offsets agree, while edits work on the
 * field's real text.
 */
#include "app/field_accessible.h"

#include <QAccessible>

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)

#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace {

// Qt asks with the names of an object's class and then of its base classes, so a subclass of
// QLineEdit arrives here too. Null leaves the object to the other factories.
QAccessibleInterface* accessible_field(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("QLineEdit") || !object->isWidgetType())
        return nullptr;
    auto* field = qobject_cast<QLineEdit*>(object);
    return field ? new FieldAccessible(field) : nullptr;
}

} // namespace

FieldAccessible::FieldAccessible(QLineEdit* field)
    : QAccessibleWidget(field, QAccessible::EditableText) {
    addControllingSignal(QStringLiteral("textChanged(const QString&)"));
    addControllingSignal(QStringLiteral("returnPressed()"));
}

QLineEdit* FieldAccessible::field() const { return static_cast<QLineEdit*>(object()); }

// A masked field gives one asterisk per character, so offsets still match the real text. With
// NoEcho even the length is withheld.
QString FieldAccessible::readable() const {
    switch (field()->echoMode()) {
    case QLineEdit::Normal: return field()->text();
    case QLineEdit::NoEcho: return {};
    default: return QString(field()->text().size(), QLatin1Char('*'));
    }
}

QString FieldAccessible::text(QAccessible::Text kind) const {
    QString text = kind == QAccessible::Value ? readable() : QString();
    if (text.isEmpty())
        text = QAccessibleWidget::text(kind);
    // The placeholder serves as the description only when the widget has none of its own.
    if (text.isEmpty() && kind == QAccessible::Description)
        text = field()->placeholderText();
    return text;
}

void FieldAccessible::setText(QAccessible::Text kind, const QString& text) {
    if (kind != QAccessible::Value) {
        QAccessibleWidget::setText(kind, text);
        return;
    }
    if (field()->isReadOnly())
        return;
    QString fixed = text;
    // QLineEdit::setText does not consult the validator, so it is done here: the text is repaired
    // first, then judged, and the field keeps its old text unless the result is Acceptable.
    if (const QValidator* validator = field()->validator()) {
        int position = 0;
        validator->fixup(fixed);
        if (validator->validate(fixed, position) != QValidator::Acceptable)
            return;
    }
    field()->setText(fixed);
}

QAccessible::State FieldAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (field()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    state.passwordEdit = field()->echoMode() != QLineEdit::Normal;
    state.selectableText = true;
    return state;
}

// With several base classes each interface sits at its own address inside the object, and a void*
// loses the type, so the cast to the exact interface must come first.
void* FieldAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

void FieldAccessible::selection(int index, int* start, int* end) const {
    *start = *end = 0;
    if (index != 0 || !field()->hasSelectedText())
        return;
    *start = field()->selectionStart();
    *end = field()->selectionEnd();
}

int FieldAccessible::selectionCount() const { return field()->hasSelectedText() ? 1 : 0; }

void FieldAccessible::addSelection(int start, int end) { setSelection(0, start, end); }

void FieldAccessible::removeSelection(int index) {
    if (index == 0)
        field()->deselect();
}

void FieldAccessible::setSelection(int index, int start, int end) {
    if (index != 0)
        return;
    // QLineEdit takes a length, not an end: 2 to 5 becomes start 2, length 3.
    field()->setSelection(start, end - start);
}

int FieldAccessible::cursorPosition() const { return field()->cursorPosition(); }

void FieldAccessible::setCursorPosition(int position) { field()->setCursorPosition(position); }

QString FieldAccessible::text(int start, int end) const {
    const QString all = readable();
    // A negative end means the end of the text. start is clamped first because it is then the
    // lower bound for end: on "outline", 2 and -1 give "tline", and 5 and 3 give an empty string.
    start = std::clamp(start, 0, int(all.size()));
    end = std::clamp(end < 0 ? int(all.size()) : end, start, int(all.size()));
    return all.mid(start, end - start);
}

int FieldAccessible::characterCount() const { return int(readable().size()); }

QRect FieldAccessible::characterRect(int offset) const {
    const QString all = readable();
    if (offset < 0 || offset >= all.size())
        return {};
    // Measured from the caret, which the field places wherever it has scrolled its text.
    const QFontMetrics metrics(field()->font());
    const QString shown = field()->displayText();
    const QRect caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The x at which the text begins, possibly left of the field when scrolled. With the caret at
    // 50 and 30 pixels of text before it, the text begins at 20, and a character with 10 pixels
    // before it is at 30.
    const int caret_x =
        caret.center().x() - metrics.horizontalAdvance(shown.left(field()->cursorPosition()));
    const int left = caret_x + metrics.horizontalAdvance(shown.left(offset));
    const QRect local(left, caret.top(), metrics.horizontalAdvance(shown.mid(offset, 1)),
                      caret.height());
    return QRect(field()->mapToGlobal(local.topLeft()), local.size());
}

int FieldAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = field()->mapFromGlobal(point);
    if (!field()->rect().contains(local))
        return -1;
    return field()->cursorPositionAt(local);
}

void FieldAccessible::scrollToSubstring(int start, int) { field()->setCursorPosition(start); }

QString FieldAccessible::attributes(int offset, int* start, int* end) const {
    // One run of plain text, without attributes, from the first character to the last.
    const int count = characterCount();
    // The offset just after the last character still belongs to the run: on "outline", 7 gives 0
    // to 7, while 8 gives the empty run 7 to 7.
    if (offset < 0 || offset > count || count == 0) {
        *start = *end = std::clamp(offset, 0, count);
        return {};
    }
    *start = 0;
    *end = count;
    return {};
}

// end is excluded: 2 to 4 takes "tl" out of "outline".
void FieldAccessible::deleteText(int start, int end) {
    field()->setText(field()->text().remove(start, end - start));
}

void FieldAccessible::insertText(int offset, const QString& text) {
    field()->setText(field()->text().insert(offset, text));
}

void FieldAccessible::replaceText(int start, int end, const QString& text) {
    field()->setText(field()->text().replace(start, end - start, text));
}

// Qt caches the interface it made for an object, so a field asked about before this call keeps the
// one it has.
void read_fields_whole() {
    // Qt keeps one copy of a factory however often it is installed.
    QAccessible::installFactory(accessible_field);
}

#else

void read_fields_whole() {}

#endif
