#pragma once

#include <QWidget>

#include <optional>
#include <string>

class QPlainTextEdit;
class QPushButton;

// A separate window listing the history by date, read once when it opens. Several may be
// open at once; each deletes itself when closed.
class HistoryWindow : public QWidget {
public:
    explicit HistoryWindow(QWidget* main_window);

    // Fills the area with the text history_text() gives for the history file's `bytes`,
    // which are let go once read; or gives the reason the file is refused, leaving the area
    // empty.
    std::optional<std::string> show_history(std::string bytes);
    void show_error(const QString& path, const std::string& reason);

    QPlainTextEdit* text_area() const { return text_area_; }
    QPushButton* close_button() const { return close_button_; }

protected:
    // Escape closes the window, as it closes a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPlainTextEdit* text_area_;
    QPushButton* close_button_;
};
