#include "app/estimates/recurring_tasks_model.h"

#include "app/estimates/estimates_text.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Whole minutes with their sign, "+45" or "-12", so that over and under read apart.
QString signed_minutes_text(double minutes) {
    const auto whole = static_cast<long long>(std::llround(minutes));
    const QString digits = count_text(static_cast<std::size_t>(whole < 0 ? -whole : whole));
    if (whole > 0)
        return u'+' + digits;
    if (whole < 0)
        return u'-' + digits;
    return digits;
}

// Less, for the column: names as a reader orders them, numbers by value.
bool less_in(int column, const RecurringTask& a, const RecurringTask& b) {
    switch (column) {
    case RecurringTasksModel::name_column:
        return QString::fromStdString(a.name).localeAwareCompare(QString::fromStdString(b.name)) <
               0;
    case RecurringTasksModel::times_column: return a.times < b.times;
    case RecurringTasksModel::ratio_column: return a.median_ratio < b.median_ratio;
    default: return a.minutes_over < b.minutes_over;
    }
}

} // namespace

RecurringTasksModel::RecurringTasksModel(QObject* parent)
    : QAbstractTableModel(parent) {}

void RecurringTasksModel::set_tasks(std::vector<RecurringTask> tasks) {
    beginResetModel();
    tasks_ = std::move(tasks);
    shown_.resize(tasks_.size());
    std::iota(shown_.begin(), shown_.end(), std::size_t{0});
    endResetModel();
}

int RecurringTasksModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int RecurringTasksModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : column_count;
}

const RecurringTask& RecurringTasksModel::at(int row) const {
    return tasks_[shown_[static_cast<std::size_t>(row)]];
}

QVariant RecurringTasksModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const RecurringTask& task = at(index.row());
    if (role == Qt::TextAlignmentRole && index.column() != name_column)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case name_column: return QString::fromStdString(task.name);
    case times_column: return count_text(task.times);
    case ratio_column: return times_text(task.median_ratio);
    case minutes_over_column: return signed_minutes_text(task.minutes_over);
    default: return {};
    }
}

QVariant RecurringTasksModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // A row's header is its task's name, for a screen reader naming the row of a cell; the
    // table hides these headers, the name being in the first column.
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole || section < 0 || section >= rowCount())
            return {};
        return QString::fromStdString(at(section).name);
    }
    if (role == Qt::InitialSortOrderRole)
        return section == name_column ? Qt::AscendingOrder : Qt::DescendingOrder;
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case name_column: return QStringLiteral("Task");
    case times_column: return QStringLiteral("Times");
    case ratio_column: return QStringLiteral("Median actual \u00f7 target");
    case minutes_over_column: return QStringLiteral("Minutes over target");
    default: return {};
    }
}

void RecurringTasksModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= column_count)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<std::size_t> before = shown_;
    // Ties keep the order given, whichever column was sorted last. Not std::stable_sort: with
    // GCC 12's library it calls a function Clang reports as deprecated.
    std::sort(shown_.begin(), shown_.end(), [&](std::size_t a, std::size_t b) {
        if (less_in(column, tasks_[a], tasks_[b]))
            return order == Qt::AscendingOrder;
        if (less_in(column, tasks_[b], tasks_[a]))
            return order == Qt::DescendingOrder;
        return a < b;
    });
    // The current cell and the selection stay on the same task.
    std::vector<int> row_of(tasks_.size());
    for (std::size_t row = 0; row < shown_.size(); ++row)
        row_of[shown_[row]] = static_cast<int>(row);
    for (const QModelIndex& old : persistentIndexList())
        changePersistentIndex(
            old, index(row_of[before[static_cast<std::size_t>(old.row())]], old.column()));
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
