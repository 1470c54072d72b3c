#include "storage/history_window.h"

#include "app/placement.h"
#include "storage/history.h"
#include "storage/history_text_area.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

HistoryWindow::HistoryWindow(QWidget* main_window)
    // A dialog in the window system's eyes: Qt marks only dialogs, not plain windows, as
    // transient for the window they belong to.
    : QWidget(main_window, Qt::Dialog) {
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
    centre_over(this, main_window);
}

void HistoryWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else
        QWidget::keyPressEvent(event);
}

namespace {

// The area's text, built as the file is read. Ten years of history are some 44,000 lines;
// a text document spends about 200 bytes on each paragraph besides its text, so each date is
// one paragraph whose lines end in line separators. The area reads the same: toPlainText()
// gives "\n" for every separator, so its text is exactly history_text().
class AreaText final : public History::Visitor {
public:
    // The file is about as long as the text in UTF-16 units: a little room to spare, as
    // unused room costs address space only.
    explicit AreaText(std::size_t file_size) {
        text_.reserve(qsizetype(file_size + file_size / 8));
    }

    void date(std::string_view date) override {
        if (dates_++ > 0)
            text_ += QChar::ParagraphSeparator; // ends the previous date's empty line
        text_ += QString::fromUtf8(date.data(), qsizetype(date.size()));
        text_ += QLatin1Char(':');
        text_ += QChar::LineSeparator;
    }
    void summary(std::string_view summary) override {
        text_ += QLatin1String("  - ");
        text_ += QString::fromUtf8(summary.data(), qsizetype(summary.size()));
        text_ += QChar::LineSeparator;
    }
    void restart() override {
        text_.clear();
        dates_ = 0;
    }

    QString take() {
        if (dates_ > 0)
            text_ += QChar::ParagraphSeparator;
        return std::move(text_);
    }

private:
    QString text_;
    int dates_ = 0;
};

} // namespace

std::optional<std::string> HistoryWindow::show_history(std::string bytes) {
    AreaText text(bytes.size());
    if (auto problem = History::visit(bytes, text))
        return problem;
    std::string().swap(bytes); // not held while the area makes its own copy
    text_area_->setPlainText(text.take());
    return std::nullopt;
}

void HistoryWindow::show_error(const QString& path, const std::string& reason) {
    text_area_->setPlainText(QStringLiteral("The history in %1 could not be read: %2.")
                                 .arg(path, QString::fromStdString(reason)));
}
