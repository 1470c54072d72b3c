#pragma once

#include "tasks/recurring_tasks.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <vector>

// The recurring tasks as a table for a QTableView: a row per task name, and the columns the
// name, the times done, the median of actual / target and the minutes over the targets.
// Sorting compares the numbers themselves, never their texts, and keeps rows that tie in the
// order given (most minutes over first).
class RecurringTasksModel final : public QAbstractTableModel {
public:
    enum Column { name_column, times_column, ratio_column, minutes_over_column, column_count };

    explicit RecurringTasksModel(QObject* parent);

    // Shown in the order given until sorted.
    void set_tasks(std::vector<RecurringTask> tasks);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The column titles, a first click on a number's column sorting it largest first; each
    // row's name.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    const RecurringTask& at(int row) const;

    std::vector<RecurringTask> tasks_; // as given
    std::vector<std::size_t> shown_;   // row -> index into tasks_
};
