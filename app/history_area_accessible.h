#pragma once

#include <QAccessibleWidget>

#include <utility>

class QPlainTextEdit;
class QTextCursor;

// What assistive technologies read of a history text area: its text as the window shows
// it, with a "\n" for every line break. The area keeps each date as one paragraph whose
// lines end in line separators (U+2028), and Qt's own interface hands those out as they
// are. Here each separator, and each paragraph break, reads as one "\n", so offsets are
// the area's own cursor positions; every other character, a no-break space too, reads as
// it is stored.
class HistoryAreaAccessible final : public QAccessibleWidget,
                                    public QAccessibleTextInterface,
                                    public QAccessibleEditableTextInterface {
public:
    explicit HistoryAreaAccessible(QPlainTextEdit* area);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    // The text has no parts: the viewport and the scroll bars' holders that the area is built
    // of would read as empty fillers, and the bars as controls of a text a caret moves over.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int index, int* start, int* end) const override;
    int selectionCount() const override;
    void addSelection(int start, int end) override;
    void removeSelection(int index) override;
    void setSelection(int index, int start, int end) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;

    QString text(int start, int end) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end) const override;
    int characterCount() const override;

    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int start, int end) override;
    QString attributes(int offset, int* start, int* end) const override;

    void deleteText(int start, int end) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int start, int end, const QString& text) override;

private:
    using Span = std::pair<int, int>; // [first, second) in cursor positions

    QPlainTextEdit* area() const;
    int clamped(int offset) const;
    QTextCursor range(int start, int end) const;
    QString text_of(Span span, int* start, int* end) const;
    // The character, word, sentence, line, paragraph or whole text holding `offset`; the
    // spans of one kind follow each other without gaps.
    Span span_at(int offset, QAccessible::TextBoundaryType boundary) const;
    Span line_at(int offset) const;
    Span paragraph_at(int offset) const;
    Span found_at(int offset, QAccessible::TextBoundaryType boundary) const;
};
