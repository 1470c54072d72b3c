#include "app/history_window.h"

#include "app/history_text_area.h"
#include "app/placement.h"
#include "storage/file_io.h"
#include "storage/history.h"

#include <QGridLayout>
#include <QHBoxLayout>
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
    // "Estimates" stands left of "Close", a small gap between them, and "Close" stays centred
    // below the text as it was: the two outer columns share the room alike.
    estimates_button_ = new QPushButton(QStringLiteral("Estimates"), this);
    auto* left_of_close = new QHBoxLayout;
    left_of_close->addStretch();
    left_of_close->addWidget(estimates_button_);
    left_of_close->addSpacing(6);
    auto* buttons = new QGridLayout;
    buttons->setContentsMargins(0, 10, 0, 10);
    buttons->setColumnStretch(0, 1);
    buttons->setColumnStretch(2, 1);
    buttons->addLayout(left_of_close, 0, 0);
    buttons->addWidget(close_button_, 0, 1);
    stack->addLayout(buttons);
    // Tab leaves the text for "Close" as before, and only then reaches "Estimates".
    setTabOrder(close_button_, estimates_button_);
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

Result<void> HistoryWindow::show_history(const QString& path) {
    auto file = FileStream::open(path);
    if (!file.ok())
        return Failure{file.error()};
    if (!file.value()->exists())
        return {};
    // Ten years of history are some 44,000 lines, and a text document spends about 200 bytes on
    // each paragraph besides its text: each date is one paragraph, its lines ended by line
    // separators. The text goes into the document piece by piece as the file is read, so that
    // neither the file nor the whole text is held beside it; one edit block lays it out once.
    QTextDocument* document = text_area_->document();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    HistoryText text({"\u2028", "\u2029"}, [&cursor](std::string_view piece) {
        cursor.insertText(QString::fromUtf8(piece.data(), qsizetype(piece.size())));
    });
    auto read = visit_history(*file.value(), text);
    if (read.ok()) {
        text.finish();
        // Known only once the whole file is read: the line above the dates that says which
        // values are shown as the file holds them.
        if (const std::string notice = text.odd_values_notice(); !notice.empty()) {
            cursor.setPosition(0);
            cursor.insertText(QString::fromStdString(notice) + QStringLiteral("\u2028\u2029"));
        }
    }
    cursor.endEditBlock();
    if (!read.ok())
        document->clear();
    document->setUndoRedoEnabled(true);
    text_area_->moveCursor(QTextCursor::Start); // read from the first date down
    return read;
}

void HistoryWindow::show_error(const QString& path, const std::string& reason) {
    text_area_->setPlainText(
        QStringLiteral("The history in %1 could not be read, so it cannot be shown here. The file "
                       "was not changed: repair it or move it away, then open this window "
                       "again.\nDetails: %2.")
            .arg(path, QString::fromStdString(reason)));
}
