/*
 * Presents a plain text area to assistive technologies as one run of text addressed by cursor
 * positions. Reads and edits turn their offsets into a cursor through range(), which clamps them,
 * and text read back passes through as_read(). Queries for a piece before, at or after an offset
 * go to span_at(), which picks the way to find that kind of piece and returns a half-open span for
 * text_of() to report. No state is kept here: each answer comes from the area and its document as
 * they stand at the call.
 */
#include "app/history_area_accessible.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// What a screen reader gets for what the area stores: a line break for each separator.
QString as_read(QString text) {
    // One character replaces one character, so the length stays the same and offsets into the
    // result still match cursor positions.
    for (QChar& character : text)
        if (character == QChar::LineSeparator || character == QChar::ParagraphSeparator)
            character = QLatin1Char('\n');
    return text;
}

QTextBoundaryFinder::BoundaryType finder_type(QAccessible::TextBoundaryType boundary) {
    return boundary == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                 : QTextBoundaryFinder::Sentence;
}

// A word finder also stops between two non-word characters, where nothing starts or ends. In "a,
// b" it stops at 2, between the comma and the space; this test rejects that stop.
bool starts_or_ends_item(const QTextBoundaryFinder& finder) {
    return finder.boundaryReasons() &
           (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
}

} // namespace

HistoryAreaAccessible::HistoryAreaAccessible(QPlainTextEdit* area)
    : QAccessibleWidget(area, QAccessible::EditableText) {}

// The cast holds because the constructor accepts nothing but a QPlainTextEdit.
QPlainTextEdit* HistoryAreaAccessible::area() const {
    return static_cast<QPlainTextEdit*>(widget());
}

QString HistoryAreaAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value)
        return text(0, characterCount());
    return QAccessibleWidget::text(kind);
}

QAccessible::State HistoryAreaAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.multiLine = true;
    state.selectableText = true;
    if (area()->isReadOnly())
        state.readOnly = true;
    else
        state.editable = true;
    return state;
}

// Each base interface sits at its own place in the object, and the caller gets a bare void*, so
// the pointer must be cast to the requested base before it is returned.
void* HistoryAreaAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// For the text "ab" the document counts 3 and this returns 2, the last position a cursor can take.
int HistoryAreaAccessible::characterCount() const {
    // The document's count includes the paragraph break after its last paragraph, which no
    // cursor can pass.
    return area()->document()->characterCount() - 1;
}

int HistoryAreaAccessible::clamped(int offset) const {
    return std::clamp(offset, 0, characterCount());
}

// The anchor goes to `start` and the caret to `end`, so a range handed to setTextCursor() leaves
// the caret at `end`. Reversed ends select the same text.
QTextCursor HistoryAreaAccessible::range(int start, int end) const {
    QTextCursor cursor(area()->document());
    cursor.setPosition(clamped(start));
    cursor.setPosition(clamped(end), QTextCursor::KeepAnchor);
    return cursor;
}

QString HistoryAreaAccessible::text(int start, int end) const {
    return as_read(range(start, end).selectedText());
}

void HistoryAreaAccessible::selection(int index, int* start, int* end) const {
    const QTextCursor cursor = area()->textCursor();
    *start = *end = 0;
    // Both outputs are already 0 here, so a wrong index or a missing selection reads as an empty
    // range.
    if (index != 0 || !cursor.hasSelection())
        return;
    *start = cursor.selectionStart();
    *end = cursor.selectionEnd();
}

int HistoryAreaAccessible::selectionCount() const {
    return area()->textCursor().hasSelection() ? 1 : 0;
}

// The area has one cursor and so one selection: adding a selection replaces the current one.
void HistoryAreaAccessible::addSelection(int start, int end) { setSelection(0, start, end); }

void HistoryAreaAccessible::removeSelection(int index) {
    if (index != 0)
        return;
    QTextCursor cursor = area()->textCursor();
    // The caret stays where it was. textCursor() returned a copy, so the change shows only once it
    // is set back.
    cursor.clearSelection();
    area()->setTextCursor(cursor);
}

void HistoryAreaAccessible::setSelection(int index, int start, int end) {
    if (index == 0)
        area()->setTextCursor(range(start, end));
}

int HistoryAreaAccessible::cursorPosition() const { return area()->textCursor().position(); }

// A range with equal ends selects nothing, so moving the caret also drops the selection.
void HistoryAreaAccessible::setCursorPosition(int position) {
    area()->setTextCursor(range(position, position));
}

QString HistoryAreaAccessible::text_of(Span span, int* start, int* end) const {
    *start = span.first;
    *end = span.second;
    return text(span.first, span.second);
}

QString HistoryAreaAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundary,
                                            int* start, int* end) const {
    return text_of(span_at(offset, boundary), start, end);
}

QString HistoryAreaAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary,
                                                int* start, int* end) const {
    const Span at = span_at(offset, boundary);
    if (at.first == 0)
        return text_of({0, 0}, start, end);
    // With a line at [5, 9), offset 4 is looked up.
    return text_of(span_at(at.first - 1, boundary), start, end);
}

QString HistoryAreaAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundary,
                                               int* start, int* end) const {
    const Span at = span_at(offset, boundary);
    // Without this check span_at() would clamp the end of the text back to the last character and
    // return the last piece again.
    if (at.second >= characterCount())
        return text_of({characterCount(), characterCount()}, start, end);
    return text_of(span_at(at.second, boundary), start, end);
}

HistoryAreaAccessible::Span
HistoryAreaAccessible::span_at(int offset, QAccessible::TextBoundaryType boundary) const {
    const int count = characterCount();
    // The end of the text counts as its last character: with 10 characters, offset 10 becomes 9.
    // The inner max keeps the upper bound from falling below 0 in an empty text.
    offset = std::clamp(offset, 0, std::max(0, count - 1));
    switch (boundary) {
    case QAccessible::CharBoundary: {
        // One character as the reader sees it, accents and surrogate pairs included: a few
        // code units, never the rest of a long history.
        const QString ahead = text(offset, std::min(count, offset + 32));
        const int size = QTextBoundaryFinder(QTextBoundaryFinder::Grapheme, ahead).toNextBoundary();
        // A letter at 7 with a combining accent at 8 gives [7, 9). In an empty text the finder
        // returns -1; max and min then make the span [0, 0).
        return {offset, std::min(count, offset + std::max(1, size))};
    }
    case QAccessible::WordBoundary:
    case QAccessible::SentenceBoundary: return found_at(offset, boundary);
    case QAccessible::LineBoundary: return line_at(offset);
    case QAccessible::ParagraphBoundary: return paragraph_at(offset);
    case QAccessible::NoBoundary: break;
    }
    return {0, count};
}

HistoryAreaAccessible::Span HistoryAreaAccessible::paragraph_at(int offset) const {
    // A paragraph ends with its line break: the next one starts right after it.
    const QTextBlock block = area()->document()->findBlock(offset);
    // A block's length counts its paragraph break, and the last block's break lies past
    // characterCount(). "ab" and "cd" as two paragraphs give [0, 3) and [3, 5), the second cut
    // from 6.
    return {block.position(), std::min(characterCount(), block.position() + block.length())};
}

HistoryAreaAccessible::Span HistoryAreaAccessible::line_at(int offset) const {
    // A line as the area wraps it, up to where the next one starts, its line break included.
    const QTextBlock block = area()->document()->findBlock(offset);
    // Called for its side effect: a block not yet laid out has no lines, and the whole paragraph
    // would be returned instead.
    area()->document()->documentLayout()->blockBoundingRect(block); // lays the block out
    const QTextLayout* layout = block.layout();
    const QTextLine line = layout->lineForTextPosition(offset - block.position());
    if (!line.isValid())
        return paragraph_at(offset);
    const int first = block.position() + line.textStart();
    // The last line's own length leaves out the paragraph break, so its end is taken from the
    // paragraph. "one two" at position 10, wrapped after the space and followed by another
    // paragraph, gives [10, 14) and [14, 18).
    if (line.lineNumber() + 1 == layout->lineCount())
        return {first, paragraph_at(offset).second};
    return {first, first + line.textLength()};
}

HistoryAreaAccessible::Span
HistoryAreaAccessible::found_at(int offset, QAccessible::TextBoundaryType boundary) const {
    // Words and sentences never run across a paragraph break: look in the paragraph only.
    const Span paragraph = paragraph_at(offset);
    QTextBoundaryFinder finder(finder_type(boundary), text(paragraph.first, paragraph.second));
    finder.setPosition(offset - paragraph.first);
    // Walks back to the nearest start or end of a word or sentence, or to the paragraph's start.
    // What lies between two words forms a span of its own: in "a, b", offset 2 goes back to 1, and
    // the search forward skips 2 and stops at 3, giving [1, 3).
    while (!finder.isAtBoundary() || (!starts_or_ends_item(finder) && finder.position() > 0))
        finder.toPreviousBoundary();
    const int first = paragraph.first + finder.position();
    int last = finder.toNextBoundary();
    while (last >= 0 && !starts_or_ends_item(finder))
        last = finder.toNextBoundary();
    // The finder returns -1 when nothing more starts or ends, as after the last word before a line
    // break; the span then runs to the paragraph's end.
    return {first, last < 0 ? paragraph.second : paragraph.first + last};
}

QRect HistoryAreaAccessible::characterRect(int offset) const {
    if (offset < 0 || offset >= characterCount())
        return {};
    QRect rect = area()->cursorRect(range(offset, offset));
    // The character's width is the distance to the next cursor position, provided that is on the
    // same line: lefts of 20 and 27 give a right edge of 26, as QRect counts it inclusively.
    const QRect next = area()->cursorRect(range(offset + 1, offset + 1));
    if (next.top() == rect.top() && next.left() > rect.left())
        rect.setRight(next.left() - 1);
    else // the last on its line: a line break, or a space the line was wrapped at
        rect.setWidth(
            std::max(1, QFontMetrics(area()->font()).horizontalAdvance(text(offset, offset + 1))));
    // cursorRect() answers in viewport coordinates, while the caller expects screen ones. Only the
    // corner moves; the size is kept.
    rect.moveTopLeft(area()->viewport()->mapToGlobal(rect.topLeft()));
    return rect;
}

int HistoryAreaAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = area()->viewport()->mapFromGlobal(point);
    if (!area()->viewport()->rect().contains(local))
        return -1;
    // The nearest cursor position lies after the character when the point is in its
    // right half.
    const int position = area()->cursorForPosition(local).position();
    // characterRect() is in screen coordinates, so it is tested against `point`, not `local`. In
    // the right half of character 4 the nearest position is 5, and this returns 4.
    if (position > 0 && characterRect(position - 1).contains(point))
        return position - 1;
    return position;
}

void HistoryAreaAccessible::scrollToSubstring(int start, int /*end*/) {
    // The vertical bar counts lines, all of the area's one font: jump by the distance in
    // lines, then step for what wrapping made of it.
    QScrollBar* bar = area()->verticalScrollBar();
    const QTextCursor target = range(start, start);
    const int line = QFontMetrics(area()->font()).lineSpacing();
    const QRect view = area()->viewport()->rect();
    const int top = area()->cursorRect(target).top();
    if (top >= view.top() && area()->cursorRect(target).bottom() <= view.bottom())
        return;
    // `top` is negative for a target above the view, and floor rounds it away from the view: -5
    // with 16-pixel lines moves one line up, where truncation would move none.
    bar->setValue(bar->value() + static_cast<int>(std::floor(double(top) / line)));
    // The rectangle is asked for again after each step because scrolling moves it. The checks
    // against the bar's limits end the loops when the target cannot reach the top line.
    while (area()->cursorRect(target).top() < view.top() && bar->value() > bar->minimum())
        bar->setValue(bar->value() - 1);
    while (area()->cursorRect(target).top() >= view.top() + line && bar->value() < bar->maximum())
        bar->setValue(bar->value() + 1);
}

QString HistoryAreaAccessible::attributes(int offset, int* start, int* end) const {
    // One font and no formats: the whole text shares the default attributes.
    Q_UNUSED(offset);
    *start = 0;
    *end = characterCount();
    return {};
}

void HistoryAreaAccessible::deleteText(int start, int end) {
    // A cursor edits the document directly, whatever the widget's read-only setting, so each edit
    // method has to check it first.
    if (!area()->isReadOnly())
        range(start, end).removeSelectedText();
}

void HistoryAreaAccessible::insertText(int offset, const QString& text) {
    if (!area()->isReadOnly())
        range(offset, offset).insertText(text);
}

void HistoryAreaAccessible::replaceText(int start, int end, const QString& text) {
    // Inserting over a selection replaces it; with equal ends this is a plain insertion.
    if (!area()->isReadOnly())
        range(start, end).insertText(text);
}
