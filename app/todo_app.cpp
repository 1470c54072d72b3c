#include "app/todo_app.h"

#include "app/accessibility.h"
#include "app/desktop/window_activation.h"
#include "app/list_box.h"
#include "app/lists_follow_window.h"
#include "app/placement.h"
#include "app/tick_text.h"

#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <iostream>
#include <limits>

namespace {

constexpr int tick_interval_ms = 1000;

QFont helvetica(int point_size, bool bold = false) {
    QFont font(QStringLiteral("Helvetica"), point_size);
    font.setBold(bold);
    return font;
}

QLabel* make_label(const QString& text, QWidget* parent) { return new QLabel(text, parent); }

QLabel* make_label(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    return label;
}

QPushButton* make_button(const QString& text, QWidget* parent) {
    return new QPushButton(text, parent);
}

QPushButton* make_button(const QString& text, const QFont& font, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFont(font);
    return button;
}

// A field takes any length: a text too long for a task is refused with a word when it is
// added, never cut short unseen as a field's own limit would.
QLineEdit* make_entry(QWidget* parent) {
    auto* entry = new QLineEdit(parent);
    entry->setMaxLength(std::numeric_limits<int>::max());
    // A field's first focus would otherwise settle its caret and tell assistive technologies
    // that the caret moved before it tells them of the focus; Orca then says nothing of the
    // field. Settled here, the first Tab into an empty field is spoken as every later one.
    entry->setCursorPosition(0);
    return entry;
}

// A frame that only groups; `inner` is padding between its edge and its contents.
QFrame* make_frame(QWidget* parent) { return new QFrame(parent); }

template <typename Layout> Layout* tight(Layout* layout, Padding inner = {}) {
    layout->setContentsMargins(inner.horizontal, inner.vertical, inner.horizontal, inner.vertical);
    layout->setSpacing(0);
    return layout;
}

// A ticking label gets a new text every second but seldom a new size. QLabel asks the
// layouts up to the main window to redo themselves on every new text unless its size is
// fixed, so keep it fixed at its text's size and refix it only when that size changes.
void set_ticking_text(QLabel* label, const QString& text) {
    label->setText(text);
    const QSize size = label->sizeHint();
    if (label->minimumSize() != size || label->maximumSize() != size)
        label->setFixedSize(size);
}

// A one-shot timer for a tick that re-arms itself. Qt's default coarse timers may fire up to
// 5% early; a precise one never fires before its interval is up, so ticks stay a little
// more than a second apart. The main window owns it, as it owns the labels it updates.
QTimer* make_tick(QWidget* window) {
    auto* tick = new QTimer(window);
    tick->setSingleShot(true);
    tick->setTimerType(Qt::PreciseTimer);
    return tick;
}

} // namespace

ToDoApp::ToDoApp(QWidget* root_window, Services services)
    : files_(QDir(services.home_directory).filePath(QStringLiteral("todo_data.json")),
             QDir(services.home_directory).filePath(QStringLiteral("task_history.json")),
             QDir(services.home_directory).filePath(QStringLiteral(".kelvoth-wrap-up.json")),
             [this] { return file_stamp(); })
    , root(root_window)
    , services_(std::move(services)) {
    root->setWindowTitle(QStringLiteral("KELVOTH - To-Do List App"));

    to_do_list = TaskQueue();
    completed_tasks.clear();
    cherrypick_count = Day::cherrypicks_per_run;
    max_tasks = Day::queue_capacity;

    load_tasks();

    datetime_tick_ = make_tick(root);
    timer_tick_ = make_tick(root);
    QObject::connect(datetime_tick_, &QTimer::timeout, &connections_,
                     [this] { update_datetime(); });
    QObject::connect(timer_tick_, &QTimer::timeout, &connections_, [this] { update_timer(); });

    use_own_accessible_interfaces();
    build_widgets();

    start_time.reset();
    active_task.reset();
    selected_task.reset();

    update_timer();
    if (services_.notifier)
        services_.notifier->on_clicked(
            [this](const QVariantMap& platform_data) { bring_to_front(root, platform_data); });
    if (services_.sleep_watch)
        services_.sleep_watch->on_woke([this](double seconds) { time_away(seconds); });
    name_for_assistive_technologies(*this);
    root->installEventFilter(&close_watch_);
}

ToDoApp::~ToDoApp() {
    if (services_.notifier)
        services_.notifier->on_clicked({}); // a click that comes later has no window to show
    if (services_.sleep_watch) {
        services_.sleep_watch->on_woke({});
        services_.sleep_watch->watch(false);
    }
}

void ToDoApp::update_datetime() {
    set_ticking_text(datetime_label, datetime_text(services_.clock->local_now()));
    datetime_tick_->start(tick_interval_ms);
}

void ToDoApp::update_timer() {
    // Armed first: a question about time away, asked below, waits in an event loop of its
    // own, and the timer goes on under it.
    timer_tick_->start(tick_interval_ms);
    if (!start_time)
        return;
    show_elapsed();
    if (services_.sleep_watch)
        services_.sleep_watch->tick();
}

void ToDoApp::show_elapsed() {
    const double elapsed = services_.clock->elapsed_seconds() - *start_time;
    set_ticking_text(timer_label, QString::fromStdString(elapsed_text(elapsed)));
    notify_when_time_is_up(elapsed);
}

void ToDoApp::build_widgets() {
    tight(new QGridLayout(root));

    build_logo_row();
    build_plan_column();
    build_queue_column();
    build_completed_column();
    build_timer_rows();
    connect_buttons();

    for (ListBox* list : {to_do_listbox, active_task_display, completed_listbox})
        selection.add(list);
    new ListsFollowWindow(root, to_do_listbox, active_task_display, completed_listbox);
    for (QLineEdit* field : {to_do_entry, description_entry, time_entry})
        selection.add(field);

    // The keyboard starts where a day starts, in "To Do"; a click on the window's background
    // still takes the focus out of the fields, as before.
    root->setFocusPolicy(Qt::ClickFocus);
    to_do_entry->setFocus(Qt::OtherFocusReason);
}

void ToDoApp::build_logo_row() {
    auto* grid = static_cast<QGridLayout*>(root->layout());
    logo_frame = make_frame(root);
    place_in_grid(grid, logo_frame, 0, 0, {}, 3);
    auto* logo_stack = tight(new QHBoxLayout(logo_frame), {0, 10});

    logo_label = make_label(QStringLiteral("KELVOTH"), helvetica(24, true), logo_frame);
    place_in_stack(logo_stack, logo_label);
    datetime_label = make_label(QString(), helvetica(12), logo_frame);
    place_in_stack(logo_stack, datetime_label);
    update_datetime();
}

void ToDoApp::build_plan_column() {
    auto* grid = static_cast<QGridLayout*>(root->layout());
    column1_header =
        make_label(QStringLiteral("Plan action items and get started"), helvetica(14, true), root);
    place_in_grid(grid, column1_header, 1, 0, {0, 10});

    form_frame = make_frame(root);
    place_in_grid(grid, form_frame, 2, 0, {10, 10});
    auto* form = tight(new QGridLayout(form_frame));

    place_in_grid(form, make_label(QStringLiteral("To Do:"), form_frame), 0, 0);
    to_do_entry = make_entry(form_frame);
    place_in_grid(form, to_do_entry, 0, 1);
    place_in_grid(form, make_label(QStringLiteral("Description:"), form_frame), 1, 0);
    description_entry = make_entry(form_frame);
    place_in_grid(form, description_entry, 1, 1);
    place_in_grid(form, make_label(QStringLiteral("Targeted Time (mins):"), form_frame), 2, 0);
    time_entry = make_entry(form_frame);
    place_in_grid(form, time_entry, 2, 1);

    add_button = make_button(QStringLiteral("Add to Queue!"), form_frame);
    place_in_grid(form, add_button, 3, 0, {0, 5}, 2);
    start_working_button = make_button(QStringLiteral("Start Working"), form_frame);
    place_in_grid(form, start_working_button, 4, 0, {0, 5}, 2);
}

void ToDoApp::build_queue_column() {
    auto* grid = static_cast<QGridLayout*>(root->layout());
    column2_header = make_label(QStringLiteral("The Queue"), helvetica(14, true), root);
    place_in_grid(grid, column2_header, 1, 1, {0, 10});

    queue_frame = make_frame(root);
    place_in_grid(grid, queue_frame, 2, 1, {10, 10});
    auto* queue_stack = tight(new QVBoxLayout(queue_frame));

    to_do_listbox = new ListBox(40, 20, queue_frame);
    // Only the queue: the completed list selecting as Tab passed through it would take the
    // queue's selection away through the shared selection.
    to_do_listbox->set_selects_on_keyboard_focus(true);
    place_in_stack(queue_stack, to_do_listbox);

    button_frame = make_frame(queue_frame);
    place_in_stack(queue_stack, button_frame, {0, 5});
    auto* buttons = tight(new QGridLayout(button_frame));
    start_button = make_button(QStringLiteral("Start Task"), button_frame);
    place_in_grid(buttons, start_button, 0, 0, {5, 0});
    delete_button = make_button(QStringLiteral("Delete Task"), button_frame);
    place_in_grid(buttons, delete_button, 0, 1, {5, 0});

    cherrypick_label = make_label(cherrypicks_left_text(), queue_frame);
    place_in_stack(queue_stack, cherrypick_label, {0, 5});

    active_task_frame = make_frame(root);
    place_in_grid(grid, active_task_frame, 3, 1, {10, 10});
    auto* active_stack = tight(new QVBoxLayout(active_task_frame));
    active_task_label =
        make_label(QStringLiteral("Current Task:"), helvetica(12), active_task_frame);
    place_in_stack(active_stack, active_task_label);
    active_task_display = new ListBox(40, 1, active_task_frame);
    active_task_display->setFont(helvetica(12, true));
    place_in_stack(active_stack, active_task_display);
}

QString ToDoApp::cherrypicks_left_text() const {
    return QStringLiteral("Cherrypicks left: ") + QString::number(cherrypick_count);
}

void ToDoApp::build_completed_column() {
    auto* grid = static_cast<QGridLayout*>(root->layout());
    column3_header = make_label(QStringLiteral("Completed Tasks"), helvetica(14, true), root);
    place_in_grid(grid, column3_header, 1, 2, {0, 10});

    completed_frame = make_frame(root);
    place_in_grid(grid, completed_frame, 2, 2, {10, 10});
    auto* completed_stack = tight(new QVBoxLayout(completed_frame));
    completed_listbox = new ListBox(60, 20, completed_frame);
    place_in_stack(completed_stack, completed_listbox);
    wrap_up_button = make_button(QStringLiteral("Wrap up for today"), completed_frame);
    place_in_stack(completed_stack, wrap_up_button, {0, 10});
}

void ToDoApp::build_timer_rows() {
    auto* grid = static_cast<QGridLayout*>(root->layout());
    timer_label = new QLabel(root);
    timer_label->setObjectName(QLatin1String(elapsed_time_name));
    timer_label->setFont(helvetica(24));
    timer_label->setText(QStringLiteral("00:00:00"));
    place_in_grid(grid, timer_label, 4, 1, {0, 10});

    done_cancel_frame = make_frame(root);
    place_in_grid(grid, done_cancel_frame, 5, 1, {0, 10});
    auto* work_buttons = tight(new QGridLayout(done_cancel_frame));
    cancel_button = make_button(QStringLiteral("Cancel Task"), helvetica(12), done_cancel_frame);
    cancel_button->setEnabled(false);
    place_in_grid(work_buttons, cancel_button, 0, 0, {5, 0});
    done_button = make_button(QStringLiteral("DONE!!!"), helvetica(18), done_cancel_frame);
    done_button->setEnabled(false);
    place_in_grid(work_buttons, done_button, 0, 1, {5, 0});

    historical_button = make_button(QStringLiteral("Historical data"), helvetica(12), root);
    place_in_grid(grid, historical_button, 5, 2, {0, 10});
}

void ToDoApp::connect_buttons() {
    const auto wire = [this](QPushButton* button, void (ToDoApp::*operation)()) {
        QObject::connect(button, &QPushButton::clicked, &connections_,
                         [this, operation] { (this->*operation)(); });
    };
    wire(add_button, &ToDoApp::add_to_do);
    wire(start_working_button, &ToDoApp::load_tasks_to_queue);
    wire(start_button, &ToDoApp::start_task);
    wire(delete_button, &ToDoApp::delete_task);
    wire(cancel_button, &ToDoApp::cancel_task);
    wire(done_button, &ToDoApp::complete_task);
    wire(wrap_up_button, &ToDoApp::wrap_up);
    wire(historical_button, &ToDoApp::show_historical_data);

    QObject::connect(to_do_listbox, &QListWidget::itemSelectionChanged, &connections_,
                     [this] { on_select_task(); });
    QObject::connect(&selection, &SharedSelection::selection_lost, &connections_,
                     [this](QObject* member) {
                         if (member == to_do_listbox)
                             on_select_task();
                     });
}

// Closing the main window while a task is active puts the task back in the queue first, as
// "Cancel Task" does, so that closing never loses it. A change whose save failed is saved
// once more, and lost only when the user says so.
bool ToDoApp::CloseWatch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    const bool cancelled = app_.active_task.has_value();
    if (cancelled) {
        app_.closing_ = true;
        app_.cancel_task(); // its save is the close's one more try
        app_.closing_ = false;
    }
    if (!app_.may_close(cancelled)) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ToDoApp::report(MessageKind kind, const QString& title, const QString& text) {
    services_.messages->show(root, kind, title, text);
}

void ToDoApp::announce(const QString& text) {
    if (services_.announcer)
        services_.announcer->announce(root, text);
}

void ToDoApp::report_error(const QString& title, const QString& text) {
    std::cerr << "kelvoth: " << text.toStdString() << std::endl;
    report(MessageKind::Error, title, text);
}

QString ToDoApp::details(const std::string& reason) {
    return QStringLiteral("\nDetails: %1.").arg(QString::fromStdString(reason));
}
