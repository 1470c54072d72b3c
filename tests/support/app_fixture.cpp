#include "tests/support/app_fixture.h"

#include "app/list_box.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// Built from the queue itself, not read back from the list box, so that a test can hold the two
// against each other.
QStringList queue_lines(const ToDoApp& app) {
    QStringList lines;
    for (const TaskQueue::Entry& entry : app.to_do_list)
        lines << QString::fromStdString(queue_line(entry.task));
    return lines;
}

bool expect_one_box(const RecordingMessages& messages) {
    if (messages.boxes.size() == 1)
        return true;
    QStringList titles;
    for (const RecordingMessages::Box& box : messages.boxes)
        titles << '"' + box.title + '"';
    // The count is filled in first and the titles last, so that a title containing something like
    // %1 is not taken for a place to fill.
    qWarning().noquote() << QString("%1 message boxes were shown, not one: %2")
                                .arg(messages.boxes.size())
                                .arg(titles.isEmpty() ? QString("none") : titles.join(", "));
    return false;
}

QList<QWidget*> history_windows() {
    QList<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isWindow() && widget->windowTitle() == QLatin1String("Historical Data"))
            found << widget;
    return found;
}

void close_history_windows() {
    for (QWidget* window : history_windows())
        window->close();
    // A window set to delete itself on closing is only scheduled for deletion by close(). Handling
    // the deferred deletes here destroys it at once; history_windows() does not check visibility,
    // so until then it would still be listed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QPlainTextEdit* history_text_area(QWidget* window) { return window->findChild<QPlainTextEdit*>(); }

QWidget* open_history(AppUnderTest& app) {
    // The windows share one title, so only the pointer tells a new one from those already open.
    // With two open before the click and three after it, the third is returned.
    const QList<QWidget*> before = history_windows();
    app->historical_button->click();
    for (QWidget* window : history_windows())
        if (!before.contains(window))
            return window;
    return nullptr;
}

AppUnderTest::AppUnderTest(const TestHome& home, std::shared_ptr<Notifier> other_notifier,
                           const SleepWatchMaker& other_sleep_watch) {
    // With another notifier given, the recorder in the notifier field still exists but the app
    // does not get it, so its notices stay empty.
    std::shared_ptr<Notifier> used = other_notifier ? std::move(other_notifier) : notifier;
    // The clock field is already set, since default member initialisers run before this body. A
    // watch made here therefore follows the same time that the test moves.
    std::shared_ptr<SleepWatch> watch = other_sleep_watch ? other_sleep_watch(clock) : sleep_watch;
    app = std::make_unique<ToDoApp>(window.get(),
                                    Services{clock, random, messages, home.path(), std::move(used),
                                             announcer, files, std::move(watch)});
}

AppUnderTest::~AppUnderTest() {
    // The app holds the window as a raw pointer, so it must go first: its destructor may not run
    // with the window already deleted.
    app.reset();
    window.reset();
}

void AppUnderTest::add(const QString& to_do, const QString& description, const QString& minutes) {
    app->to_do_entry->setText(to_do);
    app->description_entry->setText(description);
    app->time_entry->setText(minutes);
    // click() does nothing on a disabled button, so a test cannot add a task this way while the
    // app has the button switched off.
    app->add_button->click();
}

void AppUnderTest::select_queue_row(int row) {
    app->to_do_listbox->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

QString AppUnderTest::last_box_title() const {
    return messages->boxes.empty() ? QString() : messages->boxes.back().title;
}

QHash<QString, QWidget*> named_widgets(ToDoApp& app) {
    return {
        {"root", app.root},
        {"logo_frame", app.logo_frame},
        {"logo_label", app.logo_label},
        {"datetime_label", app.datetime_label},
        {"column1_header", app.column1_header},
        {"form_frame", app.form_frame},
        {"to_do_entry", app.to_do_entry},
        {"description_entry", app.description_entry},
        {"time_entry", app.time_entry},
        {"add_button", app.add_button},
        {"start_working_button", app.start_working_button},
        {"column2_header", app.column2_header},
        {"queue_frame", app.queue_frame},
        {"to_do_listbox", app.to_do_listbox},
        {"button_frame", app.button_frame},
        {"start_button", app.start_button},
        {"delete_button", app.delete_button},
        {"cherrypick_label", app.cherrypick_label},
        {"active_task_frame", app.active_task_frame},
        {"active_task_label", app.active_task_label},
        {"active_task_display", app.active_task_display},
        {"column3_header", app.column3_header},
        {"completed_frame", app.completed_frame},
        {"completed_listbox", app.completed_listbox},
        {"wrap_up_button", app.wrap_up_button},
        {"timer_label", app.timer_label},
        {"done_cancel_frame", app.done_cancel_frame},
        {"cancel_button", app.cancel_button},
        {"done_button", app.done_button},
        {"historical_button", app.historical_button},
    };
}

void show_at_natural_size(QWidget* window) {
    // Polishing applies the style and fonts that the size hint is worked out from, so it has to
    // come before sizeHint().
    window->ensurePolished();
    window->resize(window->sizeHint());
    window->show();
}
