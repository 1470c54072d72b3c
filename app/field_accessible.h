#pragma once

#include <QtGlobal>

// Qt before 6.8 tells assistive technologies that a line edit's text attributes run from an
// offset to that same offset: an empty run at every character. Orca 43 reads a field's text
// run by run and so drops its last character ("outlin" for "outline"). Here a line edit is
// one run of plain text, as it is; the rest of what a field tells is as Qt's own interface
// tells it.
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)

#include <QAccessibleWidget>

class QLineEdit;

class FieldAccessible final : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    explicit FieldAccessible(QLineEdit* field);

    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int index, int* start, int* end) const override;
    int selectionCount() const override;
    void addSelection(int start, int end) override;
    void removeSelection(int index) override;
    void setSelection(int index, int start, int end) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int start, int end) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int start, int end) override;
    QString attributes(int offset, int* start, int* end) const override;

    void deleteText(int start, int end) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int start, int end, const QString& text) override;

private:
    QLineEdit* field() const;
    // The text as a screen reader may read it: a password field's is hidden.
    QString readable() const;
};

#endif

// Has every line edit, the program's and its dialogs', tell its text as one run where Qt does
// not; nothing where Qt does.
void read_fields_whole();
