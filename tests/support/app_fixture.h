#pragma once

#include "app/todo_app.h"
#include "tests/support/fakes.h"
#include "tests/support/files.h"
#include "tests/support/home.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

// A ToDoApp on a temporary home folder (tests/support/home.h) with a fake clock, scripted
// random picks, recorded message boxes, notices and announcements, scripted file dialogs and
// a sleep watch woken by hand.
//
//   TestHome home;
//   home.write_saved_state(R"({"to_do_list": []})");
//   AppUnderTest app(home);
//   app.add("Report", "outline", "30");
//   QCOMPARE(app.messages->boxes.size(), 0u);
class QPlainTextEdit;

class AppUnderTest {
public:
    // other_notifier, when given, stands in place of the recorder; other_sleep_watch, when
    // given, makes the watch that stands in place of the scripted one, on the fake clock.
    using SleepWatchMaker = std::function<std::shared_ptr<SleepWatch>(std::shared_ptr<Clock>)>;
    explicit AppUnderTest(const TestHome& home, std::shared_ptr<Notifier> other_notifier = nullptr,
                          const SleepWatchMaker& other_sleep_watch = nullptr);
    ~AppUnderTest();

    ToDoApp* operator->() { return app.get(); }

    // Types into the three fields and presses "Add to Queue!".
    void add(const QString& to_do, const QString& description, const QString& minutes);
    // Selects a row of the queue list as a user's click would.
    void select_queue_row(int row);
    // The last message box's title, or an empty string.
    QString last_box_title() const;

    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeRandomChoice> random = std::make_shared<FakeRandomChoice>();
    std::shared_ptr<RecordingMessages> messages = std::make_shared<RecordingMessages>();
    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    std::shared_ptr<ScriptedFileChooser> files = std::make_shared<ScriptedFileChooser>();
    std::shared_ptr<ScriptedSleepWatch> sleep_watch = std::make_shared<ScriptedSleepWatch>();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::unique_ptr<ToDoApp> app;
};

// Shows a window at the size its contents need, as the program opens on a screen with room
// for it (Qt would otherwise open it at most two thirds of the offscreen screen's size).
void show_at_natural_size(QWidget* window);

// Whether exactly one message box was shown; when not, the titles of those that were are
// logged for the failure. As a test says it: QVERIFY(expect_one_box(*app.messages));
bool expect_one_box(const RecordingMessages& messages);

// The queue as the list should show it: one queue line per entry, in queue order.
QStringList queue_lines(const ToDoApp& app);

// The "Historical Data" windows now open.
QList<QWidget*> history_windows();
// Presses "Historical data" and returns the window it opened, or nullptr.
QWidget* open_history(AppUnderTest& app);
// Closes every history window and lets it go, as a test's cleanup.
void close_history_windows();
// The text area of a history window.
QPlainTextEdit* history_text_area(QWidget* window);

// Every widget ToDoApp keeps in a field, by the field's name; "root" is the main window.
QHash<QString, QWidget*> named_widgets(ToDoApp& app);
