#pragma once

#include "app/announcer.h"
#include "app/clock.h"
#include "app/estimates/file_chooser.h"
#include "app/estimates/recurring_tasks_view.h"
#include "app/message_sink.h"
#include "storage/result.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>

class PeriodChart;
class QLabel;
class QPushButton;
class ScatterChart;
struct EstimatesReading;

// What the Estimates window reads, what an export must never write over, and the seams it
// speaks through.
struct EstimatesSetup {
    QString history_path;
    QStringList data_files; // the program's own files, the history among them
    std::shared_ptr<MessageSink> messages;
    std::shared_ptr<FileChooser> files;
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>(); // today, for the headline
    std::shared_ptr<Announcer> announcer = nullptr; // none: a saved export is not announced
};

// How long tasks took against their targets, over the whole history: a headline in words,
// target and actual time per period, each task's target against its actual minutes, and a
// table of the task names that recur; "Export CSV..." writes the summaries for a spreadsheet
// and says where. Reads the history once when it opens, holding numbers and the names that
// recur, not summaries. Several may be open at once; each deletes itself when closed.
class EstimatesWindow : public QWidget {
public:
    EstimatesWindow(QWidget* main_window, EstimatesSetup setup);

    // Reads the history file and shows what it says; without a file, says that nothing has
    // been filed yet. A refusal shows nothing and gives the reason.
    Result<void> show_estimates();
    void show_error(const std::string& reason);

    // Sized to what it shows, and moved to stand centred over `owner`; before it is shown.
    void fit_over(const QWidget* owner);

    // Asks where to, then writes every readable summary there; says where and how many in the
    // window and to screen readers, or reports the failure.
    void export_csv();

    QLabel* headline() const { return headline_; }
    PeriodChart* period_chart() const { return period_chart_; }
    ScatterChart* scatter_chart() const { return scatter_chart_; }
    QTableView* recurring_table() const { return recurring_->table(); }
    QLabel* recurring_note() const { return recurring_->note(); }
    QComboBox* recurring_sort() const { return recurring_->sort_choice(); }
    QLabel* export_status() const { return export_status_; }
    QPushButton* export_button() const { return export_button_; }
    QPushButton* close_button() const { return close_button_; }

protected:
    // Escape closes the window, as it closes a dialog.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Lowers the charts' least height by that much in all, so that a window that short keeps
    // the rest whole.
    void shorten_charts_by(int pixels);
    void show_reading(const EstimatesReading& reading);
    // Only the headline and the buttons, for a history that is missing or unreadable.
    void show_words_only(const QString& text);
    bool is_data_file(const QString& path, QString& which) const;
    void report_export_failure(const QString& text);
    void report_export(const QString& text);

    EstimatesSetup setup_;
    QLabel* headline_;
    QLabel* period_caption_;
    PeriodChart* period_chart_;
    QLabel* scatter_caption_;
    ScatterChart* scatter_chart_;
    RecurringTasksView* recurring_;
    QLabel* export_status_;
    QPushButton* export_button_;
    QPushButton* close_button_;
};

// A new Estimates window over the main window, read and shown: what the history window's
// "Estimates" button does.
EstimatesWindow* open_estimates_window(QWidget* main_window, EstimatesSetup setup);
