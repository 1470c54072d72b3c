// What a screen reader is told after each action: the words for every action that succeeds,
// nothing where a message box speaks instead, the window's own texts untouched; and how the
// real announcer hands the words to assistive technologies.
#include "app/announcer.h"
#include "app/assistive_events.h"
#include "tests/support/app_fixture.h"

#include <QAccessible>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Step = std::function<void(AppUnderTest&)>;

// Two adjacent raw strings that the compiler joins into one JSON text: a queue of two tasks and no
// completed ones.
const char* const two_saved_tasks =
    R"({"to_do_list": [{"to_do": "Report", "description": "outline", "target_time": 30}, )"
    R"({"to_do": "Mail", "description": "", "target_time": 5}], "completed_tasks": []})";

// The order matters to the rows that use it: Report is row 0 and Mail row 1, for
// select_queue_row() as for queue_pick().
void add_two(AppUnderTest& app) {
    app.add("Report", "outline", "30");
    app.add("Mail", "", "5");
}

// For rows that need no preparation. The test calls `before` without a check, and calling an empty
// std::function would throw.
void nothing(AppUnderTest&) {}

} // namespace

// Lets Step travel through the test table as a column type. It stands outside the unnamed
// namespace because the macro specialises a Qt template.
Q_DECLARE_METATYPE(Step)

class TestAnnouncements : public QObject {
    Q_OBJECT

private slots:
    // The listener set below captures local variables by reference, so it must be gone before the
    // next test. Doing it here covers a test that stops early at a failed check.
    void cleanup() { listen_to_assistive_events(nullptr); }

    void each_action_is_told_in_its_own_words_data();
    void each_action_is_told_in_its_own_words();
    void the_announcer_tells_assistive_technologies_and_shows_nothing();
    void nothing_is_told_while_nothing_listens();
};

void TestAnnouncements::each_action_is_told_in_its_own_words_data() {
    QTest::addColumn<QString>("saved_state");
    QTest::addColumn<Step>("before");
    QTest::addColumn<Step>("action");
    QTest::addColumn<QStringList>("told");

    const auto row = [](const char* name, const char* saved, Step before, Step action,
                        QStringList told) {
        QTest::newRow(name) << QString(saved) << before << action << told;
    };
    const auto start = [](AppUnderTest& app) { app->start_button->click(); };
    // Builds a Step for a given row. The inner lambda copies `row`, since it runs long after this
    // call has returned.
    const auto cherrypick_row = [](int row) {
        return [row](AppUnderTest& app) {
            app.select_queue_row(row);
            app->start_button->click();
        };
    };

    row("add, the first task", "", nothing,
        [](AppUnderTest& app) { app.add("Report", "outline", "30"); },
        {"Added Report. 1 task in the queue."});
    row("add, the third task", "", add_two,
        [](AppUnderTest& app) { app.add("Plan", "week", "15"); },
        {"Added Plan. 3 tasks in the queue."});
    // With no name, the description takes its place in the sentence.
    row("add, a task without a name", "", nothing,
        [](AppUnderTest& app) { app.add("", "call the bank", "10"); },
        {"Added call the bank. 1 task in the queue."});
    row("Start Working", two_saved_tasks, nothing,
        [](AppUnderTest& app) { app->start_working_button->click(); },
        {"Showing the queue: 2 tasks."});
    row("Start Working, nothing saved", "", nothing,
        [](AppUnderTest& app) { app->start_working_button->click(); }, {"The queue is empty."});
    // Row 1 is Mail, and a start with a row selected uses up one of the three cherrypicks.
    row("start, cherrypicked", "", add_two, cherrypick_row(1),
        {"Started Mail, your cherrypick. 2 cherrypicks left."});
    row("start, the last cherrypick", "",
        [](AppUnderTest& app) {
            add_two(app);
            app->cherrypick_count = 1;
        },
        cherrypick_row(0), {"Started Report, your cherrypick. No cherrypicks left."});
    row("start, at random", "", add_two,
        [start](AppUnderTest& app) {
            // Nothing is selected, so the task is drawn; the prepared pick of index 1 makes that
            // Mail.
            app.random->queue_pick(1);
            start(app);
        },
        {"Started Mail, drawn at random."});
    // A selected row gives no cherrypick when the count is 0: the start still succeeds, but as a
    // draw.
    row("start, selected but no cherrypicks left", "",
        [](AppUnderTest& app) {
            add_two(app);
            app->cherrypick_count = 0;
        },
        cherrypick_row(0), {"Started Report, drawn at random."});
    row(
        "DONE!!!", "",
        [start](AppUnderTest& app) {
            add_two(app);
            start(app);
            // 90 seconds are told as 1.5 minutes.
            app.clock->advance(90);
        },
        [](AppUnderTest& app) { app->done_button->click(); },
        {"Completed Report in 1.5 minutes; the target was 30."});
    // A name holding what looks like a placeholder is said as it is.
    row(
        "DONE!!!, a name with %2 and %3 in it", "",
        [start](AppUnderTest& app) {
            // Text filled in by one arg() after another would replace the %2 and %3 of the name
            // with later values. The 3000 seconds make 50.0 minutes, with the decimal kept.
            app.add("Cut costs by 10%2 or %3", "", "45");
            start(app);
            app.clock->advance(3000);
        },
        [](AppUnderTest& app) { app->done_button->click(); },
        {"Completed Cut costs by 10%2 or %3 in 50.0 minutes; the target was 45."});
    row(
        "Cancel Task", "",
        [start](AppUnderTest& app) {
            add_two(app);
            start(app);
        },
        [](AppUnderTest& app) { app->cancel_button->click(); },
        {"Cancelled Report; it is back at the end of the queue."});
    row("Delete Task", "", add_two,
        [](AppUnderTest& app) {
            app.select_queue_row(1);
            app->delete_button->click();
        },
        {"Deleted Mail. 1 task in the queue."});
    row(
        "Delete Task, the last one", "",
        [](AppUnderTest& app) { app.add("Report", "outline", "30"); },
        [](AppUnderTest& app) {
            app.select_queue_row(0);
            app->delete_button->click();
        },
        {"Deleted Report. No tasks in the queue."});
    row(
        "wrap up, two completed", "",
        [start](AppUnderTest& app) {
            add_two(app);
            // Each task is completed before the next is started, because a start while one runs is
            // refused.
            for (int task = 0; task < 2; ++task) {
                start(app);
                app->done_button->click();
            }
        },
        [](AppUnderTest& app) { app->wrap_up_button->click(); },
        {"Wrapped up the day: 2 summaries filed."});
    row(
        "wrap up, one completed", "",
        [start](AppUnderTest& app) {
            // Two tasks are added but one is completed, so the count in the sentence must come
            // from the completed list and not from the queue.
            add_two(app);
            start(app);
            app->done_button->click();
        },
        [](AppUnderTest& app) { app->wrap_up_button->click(); },
        {"Wrapped up the day: 1 summary filed."});
    row("wrap up, nothing completed", "", nothing,
        [](AppUnderTest& app) { app->wrap_up_button->click(); },
        {"Wrapped up the day: no summaries filed."});

    // A refusal is said by its message box; nothing more is told.
    row("refused: minutes not a number", "", nothing,
        [](AppUnderTest& app) { app.add("Report", "outline", "soon"); }, {});
    row("refused: Delete Task with nothing selected", "", add_two,
        [](AppUnderTest& app) { app->delete_button->click(); }, {});
    row("refused: Start Task on an empty queue", "", nothing, start, {});
    row("refused: Start Task while a task runs", "",
        [start](AppUnderTest& app) {
            add_two(app);
            start(app);
        },
        start, {});
    row(
        "refused: the queue is full", "",
        [](AppUnderTest& app) {
            // Twenty tasks fill the queue, so the action's task is the twenty-first.
            for (int task = 0; task < 20; ++task)
                app.add("Task", "", "5");
        },
        [](AppUnderTest& app) { app.add("One more", "", "5"); }, {});
}

void TestAnnouncements::each_action_is_told_in_its_own_words() {
    QFETCH(QString, saved_state);
    QFETCH(Step, before);
    QFETCH(Step, action);
    QFETCH(QStringList, told);
    TestHome home;
    // The state is written before the app is built, so it is already there whenever the app reads
    // it. An empty string means that no state is written at all.
    if (!saved_state.isEmpty())
        home.write_saved_state(saved_state.toStdString());
    AppUnderTest app(home);
    before(app);
    // Remembers the boxes shown during preparation, as only those the action adds are to count.
    // The announcements are cleared for the same reason.
    const std::size_t boxes_before = app.messages->boxes.size();
    app.announcer->announcements.clear();
    app.announcer->windows.clear();

    action(app);
    QCOMPARE(app.announcer->announcements, told);
    for (QWidget* window : app.announcer->windows)
        QCOMPARE(window, app->root);
    // Either words or a box, never both and never neither.
    QCOMPARE(app.messages->boxes.size() - boxes_before, std::size_t{told.isEmpty() ? 1u : 0u});
}

// The words are for the screen reader only: nothing new shows in the window, and the focus
// stays where it is.
void TestAnnouncements::the_announcer_tells_assistive_technologies_and_shows_nothing() {
    TestHome home;
    AppUnderTest app(home);
    app.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(app.window.get()));

    QStringList texts;
    // A failed check inside this lambda leaves only the lambda. The event's text is then not
    // added, so the comparison of `texts` at the end fails too.
    listen_to_assistive_events([&](const QAccessibleEvent& event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        if (event.type() != QAccessible::Announcement)
            return;
        QCOMPARE(event.object(), app->root);
        // The cast is sound only because the type was tested above; other kinds of event have
        // already returned.
        const auto& announcement = static_cast<const QAccessibleAnnouncementEvent&>(event);
        QCOMPARE(announcement.politeness(), QAccessible::AnnouncementPoliteness::Polite);
        texts << announcement.message();
#else
        // A notification in the window, never shown, whose name is the sentence.
        if (event.type() != QAccessible::ObjectShow)
            return;
        auto* region = qobject_cast<QWidget*>(event.object());
        QVERIFY(region && region->parentWidget() == app->root && !region->isVisible());
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(region);
        QCOMPARE(node->role(), QAccessible::Notification);
        QVERIFY(node->state().invisible);
        QCOMPARE(node->focusChild(), nullptr);
        texts << node->text(QAccessible::Name);
#endif
    });

    AccessibleAnnouncer announcer;
    QWidget* const focused = app.window->focusWidget();
    // Counted before the first announcement, so that a widget created to carry the words shows up
    // as a difference.
    const int widgets = app.window->findChildren<QWidget*>().size();
    announcer.announce(app.window.get(), "Added Report. 1 task in the queue.");
    announcer.announce(app.window.get(), "Deleted Report. No tasks in the queue.");
    QCOMPARE(texts, QStringList({"Added Report. 1 task in the queue.",
                                 "Deleted Report. No tasks in the queue."}));
    // One stand-in at most, however much is told.
    QVERIFY(app.window->findChildren<QWidget*>().size() <= widgets + 1);
    // Asks the window for its own focus widget, which works without the window being active; the
    // test waits only for it to be exposed.
    QCOMPARE(app.window->focusWidget(), focused);
}

void TestAnnouncements::nothing_is_told_while_nothing_listens() {
    QVERIFY(!QAccessible::isActive()); // headless: no platform bridge
    TestHome home;
    AppUnderTest app(home);
    const int widgets = app.window->findChildren<QWidget*>().size();
    AccessibleAnnouncer().announce(app.window.get(), "Added Report. 1 task in the queue.");
    QCOMPARE(app.window->findChildren<QWidget*>().size(), widgets);
}

QTEST_MAIN(TestAnnouncements)
#include "test_announcements.moc"
