// ToDoApp's operations on the queue: adding from the form, refilling the queue list,
// following the selection, deleting. The rules are the Day's (tasks/day.h).
#include "app/todo_app.h"

#include "app/announcements.h"
#include "app/list_box.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QLocale>
#include <QSignalBlocker>

#include <optional>

namespace {

// Each row of the queue list carries the id of the entry it was built from.
constexpr int entry_id_role = Qt::UserRole;

EntryId entry_id_of(const QListWidgetItem* row) {
    return row->data(entry_id_role).value<EntryId>();
}

} // namespace

void ToDoApp::add_to_do() {
    using Refusal = Day::Added::Refusal;
    const Day::Added added =
        day.add(to_do_entry->text().toStdString(), description_entry->text().toStdString(),
                time_entry->text().toStdString());
    // After a box about a field, the keyboard is back in that field to put it right.
    switch (added.refusal) {
    case Refusal::minutes_not_a_number:
        report(MessageKind::Error, QStringLiteral("Input Error"),
               QStringLiteral("Targeted time must be a number."));
        time_entry->setFocus(Qt::OtherFocusReason);
        return;
    case Refusal::queue_full:
        report(MessageKind::Warning, QStringLiteral("Queue Full"),
               QStringLiteral("Only %1 tasks are allowed in the queue.").arg(max_tasks));
        return;
    case Refusal::text_too_long:
        report(
            MessageKind::Warning, QStringLiteral("Text Too Long"),
            QStringLiteral("The %1 is %2 characters long; a task's name and description can "
                           "each hold at most %3 characters.\n\nShorten it and press \"Add "
                           "to Queue!\" again.")
                .arg(added.in_description ? QStringLiteral("description") : QStringLiteral("name"),
                     QLocale().toString(qulonglong(added.characters)),
                     QLocale().toString(qulonglong(Day::max_text_characters))));
        (added.in_description ? description_entry : to_do_entry)->setFocus(Qt::OtherFocusReason);
        return;
    case Refusal::none: break;
    }
    append_queue_row(added.id, added.task);
    save_tasks();
    // Told before the focus moves, so that a screen reader says the result first; then the
    // keyboard is back in "To Do" for the next task. The focus goes there before the form
    // is emptied: a screen reader that hears of the emptied field's caret while the field
    // already has the focus takes the focus as known and never says where it is.
    announce(task_added(added.task, to_do_list.size()));
    to_do_entry->setFocus(Qt::OtherFocusReason);
    clear_form();
}

void ToDoApp::clear_form() {
    to_do_entry->clear();
    description_entry->clear();
    time_entry->clear();
}

void ToDoApp::load_tasks_to_queue() {
    // Refilling is not a selection change: selected_task keeps its value.
    const QSignalBlocker quiet(to_do_listbox);
    to_do_listbox->clear();
    for (const TaskQueue::Entry& entry : to_do_list)
        append_queue_row(entry.id, entry.task);
    announce(queue_shown(to_do_list.size()));
}

void ToDoApp::on_select_task() {
    const std::optional<EntryId> id = selected_entry_id();
    const std::optional<std::size_t> position = id ? to_do_list.position_of(*id) : std::nullopt;
    if (position)
        selected_task = to_do_list[*position];
    else
        selected_task.reset();
}

void ToDoApp::delete_task() {
    const std::optional<EntryId> id = selected_entry_id();
    const std::optional<Task> deleted = id ? day.remove(*id) : std::nullopt;
    if (!deleted) {
        report(MessageKind::Warning, QStringLiteral("No Selection"),
               QStringLiteral("Please select a task to delete."));
        return;
    }
    remove_queue_row(*id);
    save_tasks();
    announce(task_deleted(*deleted, to_do_list.size()));
}

void ToDoApp::append_queue_row(EntryId id, const Task& task) {
    auto* row = new QListWidgetItem(QString::fromStdString(queue_line(task)));
    row->setData(entry_id_role, QVariant::fromValue(id));
    to_do_listbox->addItem(row);
}

void ToDoApp::remove_queue_row(EntryId id) {
    // Removing rows is not a selection change either; only the user selects.
    const QSignalBlocker quiet(to_do_listbox);
    for (int row = 0; row < to_do_listbox->count(); ++row) {
        if (entry_id_of(to_do_listbox->item(row)) == id) {
            // A removed current row would hand the current row, and with it the selection,
            // to its neighbour: a row the user never picked would then show as selected
            // and be the one "Delete Task" removes. The removed row takes its selection
            // with it and leaves none behind.
            if (to_do_listbox->currentRow() == row)
                to_do_listbox->selectionModel()->clearCurrentIndex();
            delete to_do_listbox->takeItem(row);
            return;
        }
    }
}

std::optional<EntryId> ToDoApp::selected_entry_id() const {
    const int row = to_do_listbox->selected_row();
    if (row < 0)
        return std::nullopt;
    return entry_id_of(to_do_listbox->item(row));
}
