#pragma once

#include "tasks/recurring_tasks.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QTableView;
class RecurringTasksModel;

// "Which tasks run over": the task names done again and again, as a real table a screen
// reader reads by rows and columns, sorted by clicking a column's header or, from the
// keyboard, with "Sort by"; a note in its place while no name recurs.
class RecurringTasksView final : public QWidget {
public:
    explicit RecurringTasksView(QWidget* parent);

    // Most minutes over first, until sorted otherwise.
    void set_tasks(std::vector<RecurringTask> tasks);

    QLabel* caption() const { return caption_; }
    QComboBox* sort_choice() const { return sort_choice_; }
    QTableView* table() const { return table_; }
    QLabel* note() const { return note_; }

private:
    // The choice follows a header clicked; the table follows the choice.
    void sort_as_chosen(int choice);
    void show_sorted_by(int column);

    QLabel* caption_;
    QLabel* sort_label_;
    QComboBox* sort_choice_;
    QTableView* table_;
    QLabel* note_;
    RecurringTasksModel* model_;
};
