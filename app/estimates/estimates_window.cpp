/*
 * Builds the Estimates window, fills it from the history file and exports that history as CSV.
 * open_estimates_window sets the order: construct, read, show the error if reading failed, fit to
 * the content, then show. A reading fills the headline, charts and table; a missing or unreadable
 * history leaves only words and disables the export. An export does not use what is on screen but
 * reads the file again, and it reports success in the window and failure in a message.
 */
#include "app/estimates/estimates_window.h"

#include "app/estimates/caption.h"
#include "app/estimates/completions_csv.h"
#include "app/estimates/estimates_reader.h"
#include "app/estimates/estimates_text.h"
#include "app/estimates/period_chart.h"
#include "app/estimates/recurring_tasks_view.h"
#include "app/estimates/scatter_chart.h"
#include "app/placement.h"
#include "storage/file_io.h"
#include "storage/history.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <iostream>

namespace {

// Callers append this after their own arg calls, so a "%1" inside a reason is not taken for a
// place to fill.
QString details(const std::string& reason) {
    return QStringLiteral("\nDetails: %1.").arg(QString::fromStdString(reason));
}

// The same file, also through a link or under another spelling of its path.
bool same_file(const QString& a, const QString& b) {
    // Comparing paths first also catches a file that does not exist yet, which has no device and
    // inode to compare.
    if (QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath())
        return true;
    // Links and other spellings show up as the same device and inode. If either file cannot be
    // identified or does not exist, the two count as different.
    const auto first = identify_file(a);
    const auto second = identify_file(b);
    return first.ok() && second.ok() && first.value().exists && second.value().exists &&
           first.value().device == second.value().device &&
           first.value().inode == second.value().inode;
}

std::chrono::year_month_day calendar_day(const QDate& date) {
    return std::chrono::year{date.year()} / date.month() / date.day();
}

} // namespace

EstimatesWindow::EstimatesWindow(QWidget* main_window, EstimatesSetup setup)
    // A dialog in the window system's eyes, as the history window is: Qt marks only dialogs
    // as transient for the window they belong to.
    : QWidget(main_window, Qt::Dialog)
    , setup_(std::move(setup)) {
    // The window frees itself on close, so it must be created with new, and pointers to it or its
    // widgets end with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Estimates"));

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(8);
    headline_ = new QLabel(this);
    headline_->setTextFormat(Qt::PlainText); // task names are shown as written
    headline_->setWordWrap(true);
    headline_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The window opens with the focus on the headline, so that a screen reader says it; Tab
    // goes on to each chart, then to the buttons.
    headline_->setFocusPolicy(Qt::TabFocus);
    headline_->setFocus(Qt::OtherFocusReason);
    stack->addWidget(headline_, 0, Qt::AlignTop);
    // Empty for now: whether the chart shows weeks or months is known only after the reading.
    period_caption_ = new_caption(this, QString());
    stack->addWidget(period_caption_);
    period_chart_ = new PeriodChart(this);
    // The stretch factors 2, 3 and 2 share out spare height between this chart, the scatter and
    // the table; the headline and captions take none.
    stack->addWidget(period_chart_, 2);
    scatter_caption_ =
        new_caption(this, QStringLiteral("Each task's target against its actual minutes"));
    stack->addWidget(scatter_caption_);
    scatter_chart_ = new ScatterChart(this);
    stack->addWidget(scatter_chart_, 3);
    recurring_ = new RecurringTasksView(this);
    stack->addWidget(recurring_, 2);

    auto* buttons = new QHBoxLayout;
    export_button_ = new QPushButton(QStringLiteral("Export CSV\u2026"), this);
    close_button_ = new QPushButton(QStringLiteral("Close"), this);
    // What the last export did, beside the button that did it.
    export_status_ = new QLabel(this);
    export_status_->setTextFormat(Qt::PlainText); // a path is shown as written
    export_status_->setWordWrap(true);
    export_status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    buttons->addWidget(export_button_);
    // The stretch gives the status all the width between the two buttons, so that a long path has
    // room before it wraps.
    buttons->addWidget(export_status_, 1);
    buttons->addWidget(close_button_);
    stack->addLayout(buttons);
    connect(export_button_, &QPushButton::clicked, this, [this] { export_csv(); });
    connect(close_button_, &QPushButton::clicked, this, &QWidget::close);
    export_button_->setAccessibleDescription(
        QStringLiteral("Saves every completed task with its target and actual minutes as a "
                       "CSV file"));
    close_button_->setAccessibleDescription(QStringLiteral("Closes the estimates"));
}

// Call it once the texts are set and the unused parts hidden, since the size comes from what the
// layout holds at that moment.
void EstimatesWindow::fit_over(const QWidget* owner) {
    // As wide as the charts ask, and as high as the headline's lines then need.
    const int width = std::max(layout()->sizeHint().width(), 600);
    // The size hint alone does not know how the headline wraps at this width, so the larger of the
    // two heights is taken.
    int height = layout()->sizeHint().height();
    if (layout()->hasHeightForWidth())
        height = std::max(height, layout()->heightForWidth(width));
    QSize size(width, std::max(height, 200));
    // On a small screen, or at a large scale, the charts give up room so that the table's rows
    // and the buttons stay on the screen; the frame the window system adds is taken to be like
    // the owner's.
    if (const QScreen* screen = owner->screen()) {
        // The owner's frame less its inner size is what the window system adds. If the owner is
        // 800 high and 830 with its frame, a screen with 1080 free leaves room for 1050.
        const QSize room =
            screen->availableGeometry().size() - (owner->frameGeometry().size() - owner->size());
        // A negative difference means that the content already fits, and shorten_charts_by then
        // does nothing.
        shorten_charts_by(minimumSizeHint().height() - room.height());
        // Asks for the hint again because the charts may just have become shorter. An explicit
        // minimum also takes the place of the one the layout would impose, which could be larger
        // than the screen.
        setMinimumSize(minimumSizeHint().boundedTo(room));
        size = size.boundedTo(room);
    }
    resize(size);
    centre_over(this, owner);
}

void EstimatesWindow::shorten_charts_by(int pixels) {
    if (pixels <= 0)
        return;
    // Each in proportion to the least height it has now, down to a line: below that the
    // screen wins, and the layout squeezes every part alike.
    const auto least = [](const QWidget* chart) {
        // A minimum height already set on the chart counts before its hint, so a second call
        // shortens from the present state.
        return chart->minimumHeight() > 0 ? chart->minimumHeight()
                                          : chart->minimumSizeHint().height();
    };
    const int period = least(period_chart_);
    const int scatter = least(scatter_chart_);
    const int line = fontMetrics().height();
    // With least heights of 160 and 240 and 50 pixels to lose, this chart gives up 50 * 160 / 400
    // = 20 and the scatter the other 30. Taking the scatter's share as the remainder keeps the sum
    // exact when the division rounds down.
    const int period_cut = pixels * period / (period + scatter);
    period_chart_->setMinimumHeight(std::max(period - period_cut, line));
    scatter_chart_->setMinimumHeight(std::max(scatter - (pixels - period_cut), line));
}

void EstimatesWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else
        QWidget::keyPressEvent(event);
}

// A missing file is a success with words of its own; only a file that cannot be opened or read is
// a failure. No widget has been touched by then, so the caller has to follow up with show_error.
Result<void> EstimatesWindow::show_estimates() {
    auto file = FileStream::open(setup_.history_path);
    if (!file.ok())
        return Failure{file.error()};
    if (!file.value()->exists()) {
        show_words_only(nothing_filed_text());
        return {};
    }
    EstimatesReader reader;
    // Must come before visit_history, as the builder is to know the size before the first summary.
    reader.expect_history_bytes(static_cast<std::size_t>(QFileInfo(setup_.history_path).size()));
    if (auto read = visit_history(*file.value(), reader); !read.ok())
        return read;
    // Today comes from the setup's clock rather than the system's, so that the recent span follows
    // whichever clock was handed in.
    show_reading(reader.finish(calendar_day(setup_.clock->local_now().date())));
    return {};
}

void EstimatesWindow::show_error(const std::string& reason) {
    show_words_only(unreadable_history_text(setup_.history_path, reason));
}

void EstimatesWindow::show_reading(const EstimatesReading& reading) {
    const Estimates& estimates = reading.estimates;
    headline_->setText(headline_text(reading));
    period_caption_->setText(estimates.period_length == PeriodLength::month
                                 ? QStringLiteral("Target and actual time per month")
                                 : QStringLiteral("Target and actual time per week"));
    period_chart_->set_periods(estimates.periods, estimates.period_length);
    scatter_chart_->set_scatter(estimates.scatter, estimates.all_time.tasks, reading.took_longer,
                                reading.took_less);
    recurring_->set_tasks(estimates.recurring);
    export_button_->setEnabled(true);
}

// show_reading does not bring the hidden parts back, so a window that came this way stays without
// charts.
void EstimatesWindow::show_words_only(const QString& text) {
    headline_->setText(text);
    // The casts give the list a single element type, without which the loop would not compile.
    for (QWidget* widget :
         {static_cast<QWidget*>(period_caption_), static_cast<QWidget*>(period_chart_),
          static_cast<QWidget*>(scatter_caption_), static_cast<QWidget*>(scatter_chart_),
          static_cast<QWidget*>(recurring_)})
        widget->hide();
    // Nothing readable to export.
    export_button_->setEnabled(false);
}

bool EstimatesWindow::is_data_file(const QString& path, QString& which) const {
    for (const QString& file : setup_.data_files)
        if (same_file(path, file)) {
            // `which` is set only on a match and names the file as the setup spells it, which can
            // differ from the chosen path.
            which = file;
            return true;
        }
    return false;
}

void EstimatesWindow::report_export(const QString& text) {
    export_status_->setText(text);
    // The announcer is the one part of the setup that may be null; messages, files and clock are
    // used without a check.
    if (setup_.announcer)
        setup_.announcer->announce(this, text);
}

void EstimatesWindow::report_export_failure(const QString& text) {
    // The failure also goes to standard error, so it can still be read there after the message is
    // closed.
    std::cerr << "kelvoth: " << text.toStdString() << std::endl;
    setup_.messages->show(this, MessageKind::Error, QStringLiteral("Export Failed"), text);
}

// The steps go from harmless to final: choose a path, refuse the program's own files, read the
// whole history into memory, and only then write. A refusal or a failed read therefore leaves the
// chosen file untouched.
void EstimatesWindow::export_csv() {
    const QString suggested =
        QFileInfo(setup_.history_path).dir().filePath(QStringLiteral("task_history.csv"));
    const auto chosen = setup_.files->save_path(this, QStringLiteral("Export CSV"), suggested,
                                                QStringLiteral("CSV files (*.csv)"));
    // Cancelling returns before the status is cleared, so the note on an earlier export stays.
    if (!chosen)
        return;
    const QString& path = *chosen;
    // A message about an earlier export must not stand beside this one's failure.
    export_status_->clear();

    // Has to stand before any writing: replacing a data file with the CSV would destroy the
    // history or other program data.
    if (QString data_file; is_data_file(path, data_file)) {
        report_export_failure(
            QStringLiteral("The completed tasks were not exported: %1 holds KELVOTH's own data, "
                           "and the CSV file would take its place.\n\nNothing was written, and "
                           "the history file was not changed. Choose another name, then export "
                           "again.")
                .arg(path) +
            details("it is the same file as " + data_file.toStdString()));
        return;
    }
    // Read afresh, so tasks filed since the window opened are included and the row count can
    // exceed what the headline covers. If the file has gone meanwhile, the result is the header
    // alone with 0 rows.
    const auto csv = completions_csv(setup_.history_path);
    if (!csv.ok()) {
        report_export_failure(
            QStringLiteral("The completed tasks could not be exported: the history in %1 cannot "
                           "be read.\n\nNothing was written to %2, and the history file was not "
                           "changed. Repair the history file or move it away, then export again.")
                .arg(setup_.history_path, path) +
            details(csv.error()));
        return;
    }
    // The number reported is that of records, not of lines in the text, because one record may
    // span several lines.
    if (auto written = replace_file(path, csv.value().text); written.ok())
        report_export(export_saved_text(path, csv.value().records));
    else
        report_export_failure(
            QStringLiteral("The completed tasks could not be exported to %1: that file cannot be "
                           "written.\n\nThe history file was not changed, and %1 was left as it "
                           "was. Choose another folder, or make room or fix the folder's "
                           "permissions, then export again.")
                .arg(path) +
            details(written.error()));
}

// The fitting comes after the reading or the error text, since either decides the height, and
// before show(), so that the window does not appear and then jump. The pointer returned is valid
// until the window closes or its parent is destroyed.
EstimatesWindow* open_estimates_window(QWidget* main_window, EstimatesSetup setup) {
    auto* window = new EstimatesWindow(main_window, std::move(setup));
    if (auto shown = window->show_estimates(); !shown.ok())
        window->show_error(shown.error());
    window->fit_over(main_window);
    window->show();
    return window;
}
