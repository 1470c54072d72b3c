#include "storage/history_window.h"

#include "app/placement.h"
#include "storage/history.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// A text area sized in characters and lines of its font: 60 by 20.
class HistoryTextArea final : public QPlainTextEdit {
public:
    explicit HistoryTextArea(QWidget* parent)
        : QPlainTextEdit(parent) {
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        const int frame = 2 * frameWidth();
        const int margin = 2 * static_cast<int>(document()->documentMargin());
        return {60 * metrics.horizontalAdvance(QLatin1Char('0')) + margin + frame +
                    verticalScrollBar()->sizeHint().width(),
                20 * metrics.lineSpacing() + margin + frame};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

HistoryWindow::HistoryWindow(QWidget* main_window)
    : QWidget(main_window, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Historical Data"));
    resize(500, 400);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // The window keeps its 500x400 even where the 60-character area asks for a few pixels
    // more: the area is then narrowed to fit instead of the window being widened.
    stack->setSizeConstraint(QLayout::SetNoConstraint);
    text_area_ = new HistoryTextArea(this);
    place_in_stack(stack, text_area_, {0, 10});
    close_button_ = new QPushButton(QStringLiteral("Close"), this);
    place_in_stack(stack, close_button_, {0, 10});
    stack->addStretch();
    connect(close_button_, &QPushButton::clicked, this, &QWidget::close);
}

// Ten years of history are some 44,000 lines. A text document spends about 200 bytes on each
// paragraph besides its text, and setPlainText holds the whole text twice more while it
// works, so the window is filled date by date, each date one paragraph whose lines end in
// line separators: the area reads the same (toPlainText gives "\n" for each separator, so
// the text is exactly history_text()), with a twelfth of the paragraphs and no whole copy.
void HistoryWindow::show_history(const History& history) {
    QTextDocument* document = text_area_->document();
    document->setUndoRedoEnabled(false);
    QTextCursor end(document);
    end.beginEditBlock();
    const QChar line_end = QChar::LineSeparator;
    QString date_text;
    for (const History::Day& day : history.days()) {
        date_text = QString::fromStdString(day.date) + QLatin1Char(':') + line_end;
        for (const std::string& summary : day.summaries)
            date_text += QLatin1String("  - ") + QString::fromStdString(summary) + line_end;
        end.insertText(date_text);
        end.insertBlock(); // the date's closing empty line
    }
    end.endEditBlock();
    document->setUndoRedoEnabled(true);
}

void HistoryWindow::show_error(const QString& path, const std::string& reason) {
    text_area_->setPlainText(QStringLiteral("The history in %1 could not be read: %2.")
                                 .arg(path, QString::fromStdString(reason)));
}
