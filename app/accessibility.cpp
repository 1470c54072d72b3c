#include "app/accessibility.h"

#include "app/field_accessible.h"
#include "app/list_box.h"
#include "app/todo_app.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <initializer_list>

namespace {

void describe(QWidget* widget, const QString& name, const QString& description = {}) {
    widget->setAccessibleName(name);
    if (!description.isEmpty())
        widget->setAccessibleDescription(description);
}

// A button is announced by the text it shows.
void describe(QPushButton* button, const QString& description) {
    describe(static_cast<QWidget*>(button), button->text(), description);
}

void describe(QLabel* label) { describe(label, label->text()); }

// The form's labels are kept in no field; they are found by the text they show.
QLabel* form_label(const ToDoApp& app, const QString& text) {
    const auto labels = app.form_frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (QLabel* label : labels) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

void label_field(const ToDoApp& app, const QString& label_text, QLineEdit* field,
                 const QString& name, const QString& description) {
    describe(field, name, description);
    if (QLabel* label = form_label(app, label_text)) {
        describe(label);
        label->setBuddy(field);
    }
}

// Qt exposes a plain frame with the role of a window's border, which screen readers take for a
// top-level window: Orca then drops every focus change inside it as coming from a window that
// is not active. Our frames only group, and say so. A plain top-level widget (the main window,
// a history window) would be a mere filler; it is the window.
QAccessibleInterface* accessible_with_true_role(const QString& class_name, QObject* object) {
    if (!object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (class_name == QLatin1String("QFrame"))
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    if (class_name == QLatin1String("QWidget") && widget->isWindow())
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

// The timer shows only "07:44"; heard, it says what the time is. Its name follows the text,
// so that each change Qt announces reads the same way.
class ElapsedTimeAccessible final : public QAccessibleWidget {
public:
    explicit ElapsedTimeAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return QStringLiteral("Time on the current task: %1")
                .arg(static_cast<QLabel*>(widget())->text());
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* accessible_elapsed_time(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("QLabel") ||
        object->objectName() != QLatin1String(elapsed_time_name))
        return nullptr;
    return new ElapsedTimeAccessible(static_cast<QLabel*>(object));
}

} // namespace

void use_own_accessible_interfaces() {
    read_fields_whole();
    // Qt keeps one copy of a factory however often it is installed.
    QAccessible::installFactory(accessible_elapsed_time);
}

void name_for_assistive_technologies(ToDoApp& app) {
    // Installed once the application exists, after Qt's own factory: the newest is asked
    // first. Subclasses of QFrame (labels, lists) are asked for by their own class names.
    QAccessible::installFactory(accessible_with_true_role);

    // Frames only group; their names tell a screen reader which part of the window it is in.
    describe(app.logo_frame, QStringLiteral("Title"));
    describe(app.form_frame, QStringLiteral("New task"));
    describe(app.queue_frame, QStringLiteral("Queue"));
    describe(app.button_frame, QStringLiteral("Queue actions"));
    describe(app.active_task_frame, QStringLiteral("Current task"));
    describe(app.completed_frame, QStringLiteral("Completed"));
    describe(app.done_cancel_frame, QStringLiteral("Current task actions"));

    for (QLabel* label : {app.logo_label, app.column1_header, app.column2_header,
                          app.column3_header, app.active_task_label})
        describe(label);
    // Labels whose text changes keep no fixed name: without one, their current text is
    // what assistive technologies read, and Qt announces each change of it.
    app.datetime_label->setAccessibleDescription(QStringLiteral("Current date and time"));
    app.cherrypick_label->setAccessibleDescription(
        QStringLiteral("Selected tasks that can still be started in this run"));
    app.timer_label->setAccessibleDescription(QStringLiteral("Time spent on the current task"));

    label_field(app, QStringLiteral("To Do:"), app.to_do_entry, QStringLiteral("To Do"),
                QStringLiteral("Short name of the task to add"));
    label_field(app, QStringLiteral("Description:"), app.description_entry,
                QStringLiteral("Description"), QStringLiteral("What the task is about"));
    label_field(app, QStringLiteral("Targeted Time (mins):"), app.time_entry,
                QStringLiteral("Targeted Time (mins)"),
                QStringLiteral("Whole minutes you aim to spend on the task"));

    describe(app.add_button, QStringLiteral("Adds the task in the form to the end of the queue"));
    describe(app.start_working_button, QStringLiteral("Shows the saved queue in the queue list"));
    describe(app.start_button,
             QStringLiteral("Starts the selected task while cherrypicks are left, "
                            "otherwise a task drawn at random"));
    describe(app.delete_button, QStringLiteral("Removes the selected task from the queue"));
    describe(app.wrap_up_button,
             QStringLiteral("Files the completed tasks in the history under today's date"));
    describe(app.cancel_button,
             QStringLiteral("Puts the current task back at the end of the queue"));
    describe(app.done_button, QStringLiteral("Records the current task as completed"));
    describe(app.historical_button, QStringLiteral("Opens the history of wrapped-up days"));

    describe(app.to_do_listbox, QStringLiteral("The Queue"),
             QStringLiteral("Tasks waiting to be started; select one to cherrypick it"));
    describe(app.active_task_display, QStringLiteral("Current Task"),
             QStringLiteral("The task being worked on"));
    describe(app.completed_listbox, QStringLiteral("Completed Tasks"),
             QStringLiteral("Tasks completed in this run, with targeted and actual minutes"));

    // Column by column, each top to bottom as it shows on screen: the current task's buttons
    // sit at the bottom of the queue column, under the current task.
    const std::initializer_list<QWidget*> tab_order = {
        app.to_do_entry,          app.description_entry, app.time_entry,   app.add_button,
        app.start_working_button, app.to_do_listbox,     app.start_button, app.delete_button,
        app.active_task_display,  app.cancel_button,     app.done_button,  app.completed_listbox,
        app.wrap_up_button,       app.historical_button,
    };
    QWidget* previous = nullptr;
    for (QWidget* widget : tab_order) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}
