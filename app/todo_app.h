#pragma once

#include "app/services.h"
#include "app/shared_selection.h"
#include "storage/task_files.h"
#include "tasks/day.h"
#include "tasks/task.h"
#include "tasks/task_queue.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ListBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

// The application: owns all state and every widget of the main window, and performs each
// user action as one member operation. It is not a widget itself; the main window is
// handed in as `root`.
//
// Each operation reads the widgets, calls the model of the day (tasks/day.h) or the files
// (storage/task_files.h), and shows the outcome. Where the operations live:
//   app/todo_app.cpp          constructor, widgets, update_datetime, update_timer
//   app/queue_operations.cpp  add_to_do, clear_form, load_tasks_to_queue, on_select_task,
//                             delete_task
//   app/work_operations.cpp   start_task, complete_task, cancel_task, time_away
//   app/file_operations.cpp   load_tasks, save_tasks, wrap_up, save_to_history,
//                             show_historical_data
class ToDoApp {
    // The two files: paths, identities, the wrap-up record. First, for the paths below name
    // its own.
    TaskFiles files_;

public:
    explicit ToDoApp(QWidget* root, Services services = Services::system());
    ToDoApp(const ToDoApp&) = delete;
    ToDoApp& operator=(const ToDoApp&) = delete;
    ~ToDoApp();

    void update_datetime();
    void load_tasks_to_queue();
    void load_tasks();
    void save_tasks();
    void delete_task();
    void wrap_up();
    void save_to_history();
    void show_historical_data();
    void add_to_do();
    void clear_form();
    void start_task();
    void complete_task();
    void cancel_task();
    void on_select_task();
    void update_timer();
    // The computer slept for `seconds` while a task was active: asks whether it counts.
    void time_away(double seconds);

    // State. The day's work is the model's (tasks/day.h); its fields keep their names here.
    QWidget* root;
    QString& file_name = files_.saved_state_path();
    QString& historical_file_name = files_.history_path();
    Day day;
    TaskQueue& to_do_list = day.to_do_list;
    std::vector<std::string>& completed_tasks = day.completed_tasks;
    int& cherrypick_count = day.cherrypick_count;
    std::size_t& max_tasks = day.max_tasks;
    std::optional<double>& start_time = day.start_time; // on Clock::elapsed_seconds
    std::optional<Task>& active_task = day.active_task;
    std::optional<Task> selected_task; // the window's: the queue list's selection

    // Widgets, in the order they are built.
    QFrame* logo_frame = nullptr;
    QLabel* logo_label = nullptr;
    QLabel* datetime_label = nullptr;
    QLabel* column1_header = nullptr;
    QFrame* form_frame = nullptr;
    QLineEdit* to_do_entry = nullptr;
    QLineEdit* description_entry = nullptr;
    QLineEdit* time_entry = nullptr;
    QPushButton* add_button = nullptr;
    QPushButton* start_working_button = nullptr;
    QLabel* column2_header = nullptr;
    QFrame* queue_frame = nullptr;
    ListBox* to_do_listbox = nullptr;
    QFrame* button_frame = nullptr;
    QPushButton* start_button = nullptr;
    QPushButton* delete_button = nullptr;
    QLabel* cherrypick_label = nullptr;
    QFrame* active_task_frame = nullptr;
    QLabel* active_task_label = nullptr;
    ListBox* active_task_display = nullptr;
    QLabel* column3_header = nullptr;
    QFrame* completed_frame = nullptr;
    ListBox* completed_listbox = nullptr;
    QPushButton* wrap_up_button = nullptr;
    QLabel* timer_label = nullptr;
    QFrame* done_cancel_frame = nullptr;
    QPushButton* cancel_button = nullptr;
    QPushButton* done_button = nullptr;
    QPushButton* historical_button = nullptr;

    // The selection shared by the lists, the entry fields and the history text areas.
    SharedSelection selection;

private:
    void build_widgets();
    void build_logo_row();
    void build_plan_column();
    void build_queue_column();
    void build_completed_column();
    void build_timer_rows();
    void connect_buttons();

    // Queue list rows carry the id of the queue entry they show.
    void append_queue_row(EntryId id, const Task& task);
    void remove_queue_row(EntryId id);
    std::optional<EntryId> selected_entry_id() const;
    void show_current_task(const std::optional<Task>& task);
    void set_work_buttons_enabled(bool enabled);
    // "Cherrypicks left: 3", as the label under the queue says it.
    QString cherrypicks_left_text() const;
    // The active task's time on the timer label, and the notice that follows it.
    void show_elapsed();
    // Called by every tick of update_timer while a task is active.
    void notify_when_time_is_up(double elapsed_seconds);
    void withdraw_time_up_notice();

    // What load_tasks, save_tasks and wrap_up show of the files (app/file_operations.cpp).
    void tell(const std::vector<FileNotice>& notices);
    void tell(const FileNotice& notice);
    void tell(const std::vector<CopyMerge>& copies);
    // Merges the copies sync tools left beside the files into them and into this run's day.
    void merge_copies();
    // Saves, saying what the files need said; false when it failed (the reason then in
    // unsaved_because_), which the caller words.
    bool try_save();
    // Before the window closes: a change still unsaved is saved once more (unless `tried`
    // already), and when that fails too, lost only on the user's word. True: it may close.
    bool may_close(bool tried);
    void report_wrap_up_failure(const TaskFiles::Filed& filed);
    QString file_stamp() const;

    void report(MessageKind kind, const QString& title, const QString& text);
    // Tells a screen reader what an action did (see announcements.h).
    void announce(const QString& text);
    // An error box that also goes to the standard error stream.
    void report_error(const QString& title, const QString& text);
    // The parser's or the system's own wording, on a line of its own below a message's plain
    // words.
    static QString details(const std::string& reason);

    Services services_;
    QTimer* datetime_tick_ = nullptr;
    QTimer* timer_tick_ = nullptr;
    // The active task's target-reached notice went out; cleared by each start.
    bool time_up_notified_ = false;
    // Why the last save failed; empty once one has worked since.
    std::optional<std::string> unsaved_because_;
    // A close under way, whose question says what a failed save would.
    bool closing_ = false;
    // The run whose time away is being asked about, while the question is open.
    std::optional<std::uint64_t> asking_about_run_;
    // Context of every connection to a lambda, so none outlives this object.
    QObject connections_;

    class CloseWatch final : public QObject {
    public:
        explicit CloseWatch(ToDoApp& app)
            : app_(app) {}
        bool eventFilter(QObject* watched, QEvent* event) override;

    private:
        ToDoApp& app_;
    };
    CloseWatch close_watch_{*this};
};
