#pragma once

#include <QWidget>

#include <string>

class History;
class QPlainTextEdit;
class QPushButton;

// A separate window listing the history by date, read once when it opens. Several may be
// open at once; each deletes itself when closed.
class HistoryWindow : public QWidget {
public:
    explicit HistoryWindow(QWidget* main_window);

    // Fills the area with history_text(history), date by date.
    void show_history(const History& history);
    void show_error(const QString& path, const std::string& reason);

    QPlainTextEdit* text_area() const { return text_area_; }
    QPushButton* close_button() const { return close_button_; }

private:
    QPlainTextEdit* text_area_;
    QPushButton* close_button_;
};
