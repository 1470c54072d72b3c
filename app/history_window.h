#pragma once

#include "storage/result.h"

#include <QWidget>

#include <string>

class QPlainTextEdit;
class QPushButton;

// A separate window listing the history by date, read once when it opens. Several may be
// open at once; each deletes itself when closed.
class HistoryWindow : public QWidget {
public:
    explicit HistoryWindow(QWidget* main_window);

    // Fills the area with the history file's text as it is read, a piece at a time; without a
    // file the area stays empty. On a refusal the area is left empty and the reason given.
    Result<void> show_history(const QString& path);
    void show_error(const QString& path, const std::string& reason);

    QPlainTextEdit* text_area() const { return text_area_; }
    QPushButton* close_button() const { return close_button_; }
    // Left of "Close"; what it opens is the caller's to connect.
    QPushButton* estimates_button() const { return estimates_button_; }

protected:
    // Escape closes the window, as it closes a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPlainTextEdit* text_area_;
    QPushButton* close_button_;
    QPushButton* estimates_button_;
};
