#include "app/estimates/recurring_tasks_view.h"

#include "app/estimates/caption.h"
#include "app/estimates/estimates_text.h"
#include "app/estimates/recurring_tasks_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// "Sort by" offers the columns in the order a user asks them, each in its natural order:
// numbers largest first, names from A.
constexpr std::array sort_columns = {
    RecurringTasksModel::minutes_over_column,
    RecurringTasksModel::times_column,
    RecurringTasksModel::ratio_column,
    RecurringTasksModel::name_column,
};

// However small the window, the table keeps room for a few whole rows and for every column's
// heading: one row behind a scroll bar, or a heading cut off, says too little to set a target by.
class RecurringTable final : public QTableView {
public:
    using QTableView::QTableView;

    QSize minimumSizeHint() const override {
        const QHeaderView* header = horizontalHeader();
        // The stretched name column still shows its heading; the others are sized to their
        // contents, as the header sizes them. A scroll bar may stand beside the rows.
        int width = 2 * frameWidth() +
                    style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
        for (int column = 0; column < header->count(); ++column) {
            int section = header->sectionSizeHint(column);
            if (header->sectionResizeMode(column) == QHeaderView::ResizeToContents)
                section = std::max(section, sizeHintForColumn(column));
            width += std::max(section, header->minimumSectionSize());
        }
        const int rows = std::clamp(model()->rowCount(), 1, fewest_rows_in_view);
        // The heading's height as the table gives it room above the rows.
        const int heading = std::min(std::max(header->minimumHeight(), header->sizeHint().height()),
                                     header->maximumHeight());
        const int height =
            2 * frameWidth() + heading + rows * verticalHeader()->defaultSectionSize();
        return {width, height};
    }

private:
    static constexpr int fewest_rows_in_view = 3;
};

QTableView* new_table(QWidget* parent, RecurringTasksModel* model) {
    auto* table = new RecurringTable(parent);
    table->setModel(model);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table rather than moving from cell to cell, as it leaves the charts.
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    table->setAlternatingRowColors(true);
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(RecurringTasksModel::name_column, QHeaderView::Stretch);
    header->setSortIndicator(RecurringTasksModel::minutes_over_column, Qt::DescendingOrder);
    table->setSortingEnabled(true);
    table->setAccessibleName(QStringLiteral("Which tasks run over"));
    table->setAccessibleDescription(
        QStringLiteral("Each task name done %1 times or more: the times, the median of actual "
                       "\u00f7 target, and the minutes over its targets, under them when below "
                       "zero")
            .arg(count_text(fewest_times_to_recur)));
    return table;
}

} // namespace

RecurringTasksView::RecurringTasksView(QWidget* parent)
    : QWidget(parent)
    , model_(new RecurringTasksModel(this)) {
    caption_ = new_caption(this, QStringLiteral("Which tasks run over"));
    sort_choice_ = new QComboBox(this);
    for (const int column : sort_columns)
        sort_choice_->addItem(
            model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    sort_label_ = new QLabel(QStringLiteral("Sort &by:"), this);
    sort_label_->setBuddy(sort_choice_);
    table_ = new_table(this, model_);
    note_ = new QLabel(no_recurring_text(), this);
    note_->setWordWrap(true);
    note_->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(caption_);
    top->addStretch(1);
    top->addWidget(sort_label_);
    top->addWidget(sort_choice_);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(top);
    stack->addWidget(note_);
    stack->addWidget(table_, 1);
    setTabOrder(sort_choice_, table_);

    connect(sort_choice_, &QComboBox::activated, this,
            [this](int choice) { sort_as_chosen(choice); });
    connect(table_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder) { show_sorted_by(column); });
}

void RecurringTasksView::set_tasks(std::vector<RecurringTask> tasks) {
    const bool any = !tasks.empty();
    model_->set_tasks(std::move(tasks));
    // The room the table asks for follows its rows and their widths.
    table_->updateGeometry();
    {
        // The order given is the header's first order; the choice says so.
        const QSignalBlocker quiet(table_->horizontalHeader());
        table_->horizontalHeader()->setSortIndicator(RecurringTasksModel::minutes_over_column,
                                                     Qt::DescendingOrder);
    }
    show_sorted_by(RecurringTasksModel::minutes_over_column);
    // Nothing to sort without names: the note stands in for the table and its choice.
    for (QWidget* part : {static_cast<QWidget*>(sort_label_), static_cast<QWidget*>(sort_choice_),
                          static_cast<QWidget*>(table_)})
        part->setVisible(any);
    note_->setVisible(!any);
}

void RecurringTasksView::sort_as_chosen(int choice) {
    if (choice < 0 || choice >= static_cast<int>(sort_columns.size()))
        return;
    const int column = sort_columns[static_cast<std::size_t>(choice)];
    table_->sortByColumn(column, column == RecurringTasksModel::name_column ? Qt::AscendingOrder
                                                                            : Qt::DescendingOrder);
}

void RecurringTasksView::show_sorted_by(int column) {
    const auto found = std::find(sort_columns.begin(), sort_columns.end(), column);
    if (found == sort_columns.end())
        return;
    const QSignalBlocker quiet(sort_choice_);
    sort_choice_->setCurrentIndex(static_cast<int>(found - sort_columns.begin()));
}
