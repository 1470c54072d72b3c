// ToDoApp's operations on the queue: adding from the form, refilling the queue list,
// following the selection, deleting.
#include "app/todo_app.h"

#include "app/announcements.h"
#include "app/list_box.h"
#include "tasks/minutes.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QLocale>
#include <QSignalBlocker>

#include <optional>
#include <utility>

namespace {

// Each row of the queue list carries the id of the entry it was built from.
constexpr int entry_id_role = Qt::UserRole;

EntryId entry_id_of(const QListWidgetItem* row) {
    return row->data(entry_id_role).value<EntryId>();
}

// The longest name or description a task takes, in characters as a user counts them. A longer
// text costs every paint of the lists and the history window's layout dearly (a million
// characters: a third of a second for each paint of the queue, a minute to open the history).
constexpr qsizetype max_text_length = 32767;

// Characters as a user counts them: a pair of UTF-16 surrogates (an emoji, say) is one.
qsizetype character_count(const QString& text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!(i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate()))
            ++count;
    return count;
}

// A refusal of a text too long for a task, naming the field that holds it.
struct TooLong {
    QLineEdit* field;
    QString text;
};

std::optional<TooLong> text_too_long(QLineEdit* to_do, QLineEdit* description) {
    for (const auto& [field, what] :
         {std::pair{to_do, "name"}, std::pair{description, "description"}}) {
        const qsizetype length = character_count(field->text());
        if (length <= max_text_length)
            continue;
        return TooLong{field,
                       QStringLiteral("The %1 is %2 characters long; a task's name and description "
                                      "can each hold at most %3 characters.\n\nShorten it and "
                                      "press \"Add to Queue!\" again.")
                           .arg(QLatin1String(what), QLocale().toString(qlonglong(length)),
                                QLocale().toString(qlonglong(max_text_length)))};
    }
    return std::nullopt;
}

} // namespace

void ToDoApp::add_to_do() {
    const std::string to_do = to_do_entry->text().toStdString();
    const std::string description = description_entry->text().toStdString();
    const std::optional<std::int64_t> minutes = parse_minutes(time_entry->text().toStdString());
    // After a box about a field, the keyboard is back in that field to put it right.
    if (!minutes) {
        report(MessageKind::Error, QStringLiteral("Input Error"),
               QStringLiteral("Targeted time must be a number."));
        time_entry->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (to_do_list.size() >= max_tasks) {
        report(MessageKind::Warning, QStringLiteral("Queue Full"),
               QStringLiteral("Only %1 tasks are allowed in the queue.").arg(max_tasks));
        return;
    }
    // After "Queue Full": a full queue is the problem to name, whatever the text.
    if (const auto too_long = text_too_long(to_do_entry, description_entry)) {
        report(MessageKind::Warning, QStringLiteral("Text Too Long"), too_long->text);
        too_long->field->setFocus(Qt::OtherFocusReason);
        return;
    }
    Task task{to_do, description, *minutes};
    const EntryId id = to_do_list.append(task);
    append_queue_row(id, task);
    clear_form();
    save_tasks();
    announce(task_added(task, to_do_list.size()));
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
    const std::optional<std::size_t> position = id ? to_do_list.position_of(*id) : std::nullopt;
    if (!position) {
        report(MessageKind::Warning, QStringLiteral("No Selection"),
               QStringLiteral("Please select a task to delete."));
        return;
    }
    const Task deleted = to_do_list[*position];
    remove_queue_row(*id);
    to_do_list.remove_at(*position);
    save_tasks();
    announce(task_deleted(deleted, to_do_list.size()));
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
