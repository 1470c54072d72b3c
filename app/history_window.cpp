#include "app/history_window.h"

#include "app/history_text_area.h"
#include "app/placement.h"
#include "storage/file_io.h"
#include "storage/history.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <optional>
#include <string>

namespace {

// A summary added in the program is at most 32,767 characters, but a hand-edited history may
// hold one of a million, which the area would take minutes to lay out: past this many, only
// its start is shown, and how many characters follow.
constexpr qsizetype longest_shown_summary = 2000;

// The start of a summary longer than the window shows, with a note of the rest; nullopt for
// one shown whole.
std::optional<std::string> shortened_summary(std::string_view summary) {
    // UTF-8 takes at least one byte per character: a summary this short is shown whole.
    if (summary.size() <= static_cast<std::size_t>(longest_shown_summary))
        return std::nullopt;
    const QString text = QString::fromUtf8(summary.data(), qsizetype(summary.size()));
    if (text.size() <= longest_shown_summary)
        return std::nullopt;
    // Cut where a character ends: never between a surrogate pair, nor an accent and its letter.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                               text.left(longest_shown_summary + 64));
    finder.setPosition(longest_shown_summary);
    qsizetype cut = finder.isAtBoundary() ? longest_shown_summary : finder.toPreviousBoundary();
    if (cut <= 0)
        cut = longest_shown_summary - (text[longest_shown_summary - 1].isHighSurrogate() ? 1 : 0);
    const qsizetype more = text.size() - cut;
    const QString note =
        QStringLiteral("\u2026 (%1 more %2)")
            .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(qlonglong{more}),
                 more == 1 ? QStringLiteral("character") : QStringLiteral("characters"));
    return (text.left(cut) + note).toStdString();
}

// Hands the history on to `shown`, a very long summary shortened.
class ShownSummaries final : public HistoryVisitor {
public:
    explicit ShownSummaries(HistoryVisitor& shown)
        : shown_(shown) {}

    void date(std::string_view date) override { shown_.date(date); }
    void summary(std::string_view summary) override {
        if (const auto shortened = shortened_summary(summary))
            shown_.summary(*shortened);
        else
            shown_.summary(summary);
    }
    void odd_value(std::string_view written, bool whole_date) override {
        shown_.odd_value(written, whole_date);
    }

private:
    HistoryVisitor& shown_;
};

} // namespace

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
    close_button_->setAccessibleDescription(QStringLiteral("Closes the history"));
    estimates_button_->setAccessibleDescription(QStringLiteral(
        "Opens the targets against the actual minutes, by week or month and by task"));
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
    // separators, a new paragraph every 200 lines. The text goes into the document piece by piece
    // as the file is read, so that neither the file nor the whole text is held beside it; one edit
    // block lays it out once.
    QTextDocument* document = text_area_->document();
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    HistoryText text({"\u2028", "\u2029", 200}, [&cursor](std::string_view piece) {
        cursor.insertText(QString::fromUtf8(piece.data(), qsizetype(piece.size())));
    });
    ShownSummaries shown(text);
    auto read = visit_history(*file.value(), shown);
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
