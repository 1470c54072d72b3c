#pragma once

#include <QPlainTextEdit>

// The history window's text area: 60 characters wide and 20 lines high in its font, words
// wrapped, a vertical scroll bar always at its right; read-only, its text selectable with
// the mouse and the keyboard. Assistive technologies read it through
// HistoryAreaAccessible, which the meta-object's class name picks out.
class HistoryTextArea final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit HistoryTextArea(QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};
