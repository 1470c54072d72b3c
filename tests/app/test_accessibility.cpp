// The main window as a screen reader and a keyboard user meet it: names and roles in the
// accessibility tree, the form's labels tied to their fields, list rows as children, the
// Tab order, where the focus goes after an action, and buttons pressed from the keyboard or
// by an assistive technology.
#include "app/accessibility.h"
#include "app/list_box.h"
#include "tests/support/app_fixture.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The Tab order: column by column, each top to bottom as it shows on screen.
QStringList tab_order() {
    // These are the field names that field_name() returns, so the two Tab tests can compare whole
    // lists against them. A widget added to the Tab order must be entered here at its place, or
    // both tests fail.
    return {"to_do_entry",          "description_entry", "time_entry",   "add_button",
            "start_working_button", "to_do_listbox",     "start_button", "delete_button",
            "active_task_display",  "cancel_button",     "done_button",  "completed_listbox",
            "wrap_up_button",       "historical_button"};
}

// Matches the label's whole text, colon included, and returns nullptr when none has it, so the
// caller must check the result before using it.
QLabel* form_label(ToDoApp& app, const QString& text) {
    // Only the frame's immediate children are searched; a label nested deeper in the form would
    // not be found.
    for (QLabel* label : app.form_frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

// Scroll bars and viewports belong to their list or text area, which speaks for them.
bool inside_scroll_area(const QWidget* widget, const QWidget* root) {
    // The walk starts at the parent, so a list or text area does not count as inside itself and
    // still has to carry a name. It ends at `root` without testing it. A list's viewport has the
    // list as its parent and gives true on the first step.
    for (const QWidget* parent = widget->parentWidget(); parent && parent != root;
         parent = parent->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(parent))
            return true;
    }
    return false;
}

// Identifies a widget in failure messages, and stands in for a field name in field_name(). A label
// adds its text, because its class name alone would not tell it from the other labels.
QString describe(const QWidget* widget) {
    QString text = widget->metaObject()->className();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        text += " \"" + label->text() + '"';
    return text;
}

// Searches the accessibility tree below `node` the way an assistive technology would.
QObject* find_in_tree(QAccessibleInterface* node, const QString& name, QAccessible::Role role) {
    // Depth first: a child is tested before its own descendants, and the first match ends the
    // search. `node` itself is never tested.
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child)
            continue;
        // Name and role must both match, because names repeat: "The Queue" is both the list and
        // the header above it, and only List or StaticText separates them. A matching node without
        // a QObject behind it yields nullptr, which reads as not found.
        if (child->role() == role && child->text(QAccessible::Name) == name)
            return child->object();
        if (QObject* found = find_in_tree(child, name, role))
            return found;
    }
    return nullptr;
}

// Takes the direct children only, in child order, so the result can be compared with the rows as
// they stand in the list.
QStringList child_names(QAccessibleInterface* list) {
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i)
        names << list->child(i)->text(QAccessible::Name);
    return names;
}

// Looks the table up backwards, from widget to name. A widget missing from the table comes out as
// its description, so a failed comparison shows what was met instead of an empty string. That
// fallback is built on every call, found or not, so `widget` must not be null.
QString field_name(QWidget* widget, ToDoApp& app) {
    return named_widgets(app).key(widget, describe(widget));
}

// "QPushButton \"Start Task\" (Button)" for every node below `node` whose role is in `roles`.
QStringList nodes_with_roles(QAccessibleInterface* node, const QList<QAccessible::Role>& roles) {
    // Unlike find_in_tree() this does not stop at a match: it goes on through siblings and into
    // the matched node's own children. The starting node is left out, so a window can be searched
    // for windows inside it without reporting itself.
    QStringList found;
    for (int i = 0; i < node->childCount(); ++i) {
        QAccessibleInterface* child = node->child(i);
        if (!child)
            continue;
        // The three values go in through one arg() call, which fills all places in a single pass;
        // a "%1" inside an accessible name is therefore left as it is. A node without a QObject
        // shows "?" as its class.
        if (roles.contains(child->role()))
            found << QString("%1 \"%2\" (%3)")
                         .arg(child->object() ? child->object()->metaObject()->className() : "?",
                              child->text(QAccessible::Name), qAccessibleRoleString(child->role()));
        found << nodes_with_roles(child, roles);
    }
    return found;
}

// The interface is used unchecked, so the object must be one that Qt can give an accessibility
// interface.
QAccessible::Role role_of(QObject* object) {
    return QAccessible::queryAccessibleInterface(object)->role();
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data, once per row. start_a_task() is an ordinary private method so that it is not run as a
// test itself.
class TestAccessibility : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and again before each data row, so no queue, timer or focus carries
    // over from one row to the next.
    void init();
    void cleanup();

    void every_widget_is_named();
    void frames_group_and_only_the_two_windows_are_windows();
    void widgets_are_found_by_name_and_role_data();
    void widgets_are_found_by_name_and_role();
    void form_labels_label_their_fields_data();
    void form_labels_label_their_fields();
    void changing_labels_are_read_by_their_current_text();
    void lists_expose_their_rows_as_children();
    void the_current_task_is_heard_with_its_target_and_time_so_far_data();
    void the_current_task_is_heard_with_its_target_and_time_so_far();
    void fields_tell_their_text_whole_data();
    void fields_tell_their_text_whole();
    void focus_chain_runs_column_by_column();
    void tab_visits_the_enabled_widgets_in_order_data();
    void tab_visits_the_enabled_widgets_in_order();
    void the_first_tab_into_an_empty_field_moves_no_caret_data();
    void the_first_tab_into_an_empty_field_moves_no_caret();
    void a_button_disabled_by_its_action_hands_the_focus_to_start_task_data();
    void a_button_disabled_by_its_action_hands_the_focus_to_start_task();
    void the_keyboard_starts_in_to_do();
    void the_result_is_told_before_the_focus_moves_data();
    void the_result_is_told_before_the_focus_moves();
    void after_a_box_about_a_field_the_focus_is_in_that_field_data();
    void after_a_box_about_a_field_the_focus_is_in_that_field();
    void buttons_press_from_the_keyboard_and_by_action_data();
    void buttons_press_from_the_keyboard_and_by_action();

private:
    void start_a_task();

    // Declared before app_ so that, should the members be destroyed without cleanup(), the app
    // still goes before the home it was built on.
    std::unique_ptr<TestHome> home_;
    std::unique_ptr<AppUnderTest> app_;
};

// The home must exist before the app that is built on it. The wait matters to the focus tests:
// QApplication::focusWidget() and hasFocus() only report a field once its window is the active
// one.
void TestAccessibility::init() {
    home_ = std::make_unique<TestHome>();
    app_ = std::make_unique<AppUnderTest>(*home_);
    app_->window->show();
    QVERIFY(QTest::qWaitForWindowActive(app_->window.get()));
}

// Takes things down in the reverse of the order they were set up: history windows a test may have
// opened, then the app, then its home.
void TestAccessibility::cleanup() {
    close_history_windows();
    app_.reset();
    home_.reset();
}

// An enabled done_button is the sign that a task is running. A failing QVERIFY here marks the test
// as failed but returns only from this helper, so the calling test carries on with its next line.
void TestAccessibility::start_a_task() {
    app_->add("Report", "outline", "30");
    (*app_)->start_task();
    QVERIFY((*app_)->done_button->isEnabled());
}

void TestAccessibility::every_widget_is_named() {
    QWidget* root = app_->window.get();
    // Counts the widgets really checked. Without it the test would also pass if the loop skipped
    // everything.
    int checked = 0;
    // The search is recursive and leaves out the root, so the total below covers descendants of
    // the main window only.
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (inside_scroll_area(widget, root))
            continue;
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(widget);
        QVERIFY2(node, qPrintable(describe(widget)));
        // The name is read through the interface rather than from accessibleName(), so a name that
        // Qt derives by itself, such as a button's text, counts as well.
        QVERIFY2(!node->text(QAccessible::Name).isEmpty(),
                 qPrintable(describe(widget) + " has no accessible name"));
        ++checked;
    }
    // The main window's widget table: 29 widgets and the form's three labels.
    QCOMPARE(checked, 32);
}

// A plain frame reads as a window's border, which screen readers take for a top-level window
// and whose contents Orca then ignores as belonging to a window that is not active.
void TestAccessibility::frames_group_and_only_the_two_windows_are_windows() {
    ToDoApp& app = *app_->app;
    // The history window has to be open before the checks, since its role and its whole tree are
    // examined beside the main window's.
    QWidget* history = open_history(*app_);
    QVERIFY(history);

    QCOMPARE(role_of(app.root), QAccessible::Window);
    QCOMPARE(role_of(history), QAccessible::Window);
    int frames = 0;
    for (QFrame* frame : app.root->findChildren<QFrame*>()) {
        // Compares the exact class, because a qobject_cast to QFrame would also accept every
        // subclass.
        if (frame->metaObject() != &QFrame::staticMetaObject)
            continue; // labels, lists and text areas are frames too, with roles of their own
        QVERIFY2(role_of(frame) == QAccessible::Grouping, qPrintable(frame->accessibleName()));
        ++frames;
    }
    // Covers the main window's plain frames only; those in the history window are not in this
    // search. The count keeps the loop from passing with nothing checked and has to change when a
    // frame is added or removed.
    QCOMPARE(frames, 7);

    const QList<QAccessible::Role> window_roles = {QAccessible::Window, QAccessible::Border,
                                                   QAccessible::Dialog, QAccessible::Client};
    // Each window is searched from below its own node, so its proper Window role is not reported.
    // What is left must be empty: anything found would be a node inside that passes for a window
    // of its own.
    for (QWidget* window : {app.root, history}) {
        const QStringList misleading =
            nodes_with_roles(QAccessible::queryAccessibleInterface(window), window_roles);
        QVERIFY2(misleading.isEmpty(), qPrintable(misleading.join(", ")));
    }
}

void TestAccessibility::widgets_are_found_by_name_and_role_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");

    // The field name doubles as the row's tag, so a failure names the widget concerned. Tags and
    // lookups then cannot drift apart.
    const auto row = [](const char* field, const char* name, QAccessible::Role role) {
        QTest::newRow(field) << QString(field) << QString(name) << role;
    };
    row("to_do_entry", "To Do", QAccessible::EditableText);
    row("description_entry", "Description", QAccessible::EditableText);
    row("time_entry", "Targeted Time (mins)", QAccessible::EditableText);
    row("add_button", "Add to Queue!", QAccessible::Button);
    row("start_working_button", "Start Working", QAccessible::Button);
    row("start_button", "Start Task", QAccessible::Button);
    row("delete_button", "Delete Task", QAccessible::Button);
    row("wrap_up_button", "Wrap up for today", QAccessible::Button);
    row("cancel_button", "Cancel Task", QAccessible::Button);
    row("done_button", "DONE!!!", QAccessible::Button);
    row("historical_button", "Historical data", QAccessible::Button);
    // The lists "The Queue" and "Completed Tasks" share their names with the headers
    // column2_header and column3_header below. Those four rows hold only because the search also
    // compares the role.
    row("to_do_listbox", "The Queue", QAccessible::List);
    row("active_task_display", "Current Task", QAccessible::List);
    row("completed_listbox", "Completed Tasks", QAccessible::List);
    row("logo_label", "KELVOTH", QAccessible::StaticText);
    row("column1_header", "Plan action items and get started", QAccessible::StaticText);
    row("column2_header", "The Queue", QAccessible::StaticText);
    row("column3_header", "Completed Tasks", QAccessible::StaticText);
    row("active_task_label", "Current Task:", QAccessible::StaticText);
}

void TestAccessibility::widgets_are_found_by_name_and_role() {
    QFETCH(QString, field);
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);

    QWidget* widget = named_widgets(*app_->app).value(field);
    // An unknown field name gives a null pointer from value(), so a misspelt row stops here.
    QVERIFY(widget);
    QCOMPARE(widget->accessibleName(), name);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(app_->window.get());
    // The pointers are compared, not just the names: the first node with this name and role,
    // searching from the window down, must be this very widget. A second widget with the same pair
    // earlier in the tree would fail the row.
    QCOMPARE(find_in_tree(window, name, role), widget);
}

void TestAccessibility::form_labels_label_their_fields_data() {
    QTest::addColumn<QString>("label_text");
    QTest::addColumn<QString>("field");

    // The label texts end in a colon, while the fields' own accessible names, such as "Targeted
    // Time (mins)", do not; both forms are tested as they stand.
    QTest::newRow("To Do") << "To Do:"
                           << "to_do_entry";
    QTest::newRow("Description") << "Description:"
                                 << "description_entry";
    QTest::newRow("Targeted Time") << "Targeted Time (mins):"
                                   << "time_entry";
}

void TestAccessibility::form_labels_label_their_fields() {
    QFETCH(QString, label_text);
    QFETCH(QString, field);

    QLabel* label = form_label(*app_->app, label_text);
    QVERIFY(label);
    QWidget* entry = named_widgets(*app_->app).value(field);
    // The buddy is the widget a label speaks for. It is checked from the label's side here and
    // from the field's side below.
    QCOMPARE(label->buddy(), entry);
    QCOMPARE(label->accessibleName(), label_text);

    // A screen reader learns which label belongs to the field from the field itself.
    const auto relations =
        QAccessible::queryAccessibleInterface(entry)->relations(QAccessible::Label);
    // Exactly one label may claim the field; a second one would give it two labels to be announced
    // by.
    QCOMPARE(relations.size(), 1);
    // Each relation is a pair of interface and relation type, so the first `first` takes the only
    // pair in the list and the second takes the label's interface.
    QCOMPARE(relations.first().first->object(), label);
}

void TestAccessibility::changing_labels_are_read_by_their_current_text() {
    ToDoApp& app = *app_->app;
    // The interfaces are fetched once, before anything changes, and read again at the end. The
    // test thus shows that a name follows the label's text, not merely that a fresh query would
    // find it.
    QAccessibleInterface* cherrypicks = QAccessible::queryAccessibleInterface(app.cherrypick_label);
    QAccessibleInterface* timer = QAccessible::queryAccessibleInterface(app.timer_label);
    QAccessibleInterface* datetime = QAccessible::queryAccessibleInterface(app.datetime_label);
    QCOMPARE(cherrypicks->text(QAccessible::Name), QString("Cherrypicks left: 3"));
    QCOMPARE(datetime->text(QAccessible::Name), QString("Date/Time: 2026-12-15 09:00:00"));

    app_->add("Report", "outline", "30");
    // Selecting a row makes the start a cherrypick, which is what brings the count from 3 down to
    // 2.
    app_->select_queue_row(0);
    app.start_task();
    // 65 seconds give 01:05 on the timer and move the clock from 09:00:00 to 09:01:05. The two
    // update calls are made by hand so that the labels show the new time without waiting for a
    // real timer.
    app_->clock->advance(65);
    app.update_timer();
    app.update_datetime();

    QCOMPARE(cherrypicks->text(QAccessible::Name), QString("Cherrypicks left: 2"));
    QCOMPARE(timer->text(QAccessible::Name), QString("Time on the current task: 01:05"));
    // The window shows the bare time; the words in front of it exist only in the accessible name.
    QCOMPARE(app.timer_label->text(), QString("01:05"));
    QCOMPARE(datetime->text(QAccessible::Name), QString("Date/Time: 2026-12-15 09:01:05"));
    for (QAccessibleInterface* label : {cherrypicks, timer, datetime})
        QVERIFY(!label->text(QAccessible::Description).isEmpty());
}

void TestAccessibility::lists_expose_their_rows_as_children() {
    ToDoApp& app = *app_->app;
    app_->add("Report", "outline", "30");
    app_->add("Mail", "", "5");
    app_->add("Plan", "week", "15");
    // Makes the next random draw take index 1, which is Mail, the second task added. It is
    // finished after 90 seconds, hence 1.5 mins; the second start then takes Report and leaves
    // Plan alone in the queue.
    app_->random->queue_pick(1);
    app.start_task();
    app_->clock->advance(90);
    app.complete_task();
    app.start_task();

    QCOMPARE(child_names(QAccessible::queryAccessibleInterface(app.to_do_listbox)),
             QStringList{"Plan - week (15 mins)"});
    QCOMPARE(child_names(QAccessible::queryAccessibleInterface(app.active_task_display)),
             QStringList{"Report - outline, target 30 minutes, 0 seconds so far"});
    // The row as shown stays free of target and time, although its accessible name one check
    // earlier carries both.
    QCOMPARE(app.active_task_display->rows(), QStringList{"Report - outline"});
    // Mail has no description, so nothing stands between the dash and "Target" and two spaces
    // remain.
    QCOMPARE(child_names(QAccessible::queryAccessibleInterface(app.completed_listbox)),
             QStringList{"Mail -  Target: 5 mins, Actual: 1.5 mins"});
}

// The row shows the task alone; a screen reader hears the target and the timer's time with it,
// as it stands when the row is read.
void TestAccessibility::the_current_task_is_heard_with_its_target_and_time_so_far_data() {
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("heard");

    // The seconds part is dropped only when there is a minute part to say: 0 seconds is spoken,
    // but 120 seconds is "2 minutes" alone.
    QTest::newRow("at the start") << "30" << 0.0
                                  << "Report - outline, target 30 minutes, 0 seconds so far";
    // 190.7 seconds is 3 minutes and 10.7 seconds; the fraction is cut off, not rounded up to 11.
    QTest::newRow("minutes and seconds")
        << "30" << 190.7 << "Report - outline, target 30 minutes, 3 minutes 10 seconds so far";
    // The smallest case with a one in all three places, so each unit must appear in the singular.
    QTest::newRow("one of each") << "1" << 61.0
                                 << "Report - outline, target 1 minute, 1 minute 1 second so far";
    QTest::newRow("whole minutes, past the target")
        << "1" << 120.0 << "Report - outline, target 1 minute, 2 minutes so far";
}

void TestAccessibility::the_current_task_is_heard_with_its_target_and_time_so_far() {
    QFETCH(QString, minutes);
    QFETCH(double, seconds);
    QFETCH(QString, heard);
    ToDoApp& app = *app_->app;
    app_->add("Report", "outline", minutes);
    app.start_task();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(app.active_task_display);
    QCOMPARE(list->childCount(), 1);
    // The same row interface is kept across the clock's advance. update_timer() is not called in
    // between, so the new time can only come from working the name out at the moment it is read.
    QAccessibleInterface* row = list->child(0);
    const QString at_start = row->text(QAccessible::Name);

    app_->clock->advance(seconds);
    QCOMPARE(row->text(QAccessible::Name), heard);
    QCOMPARE(app.active_task_display->rows(), QStringList{"Report - outline"});
    // In the row with 0 seconds the two texts are rightly equal, so the change is demanded only
    // once time has passed.
    if (seconds > 0)
        QVERIFY(at_start != heard);

    app.complete_task();
    // Reading the count through the list interface fetched earlier shows that the finished task's
    // row leaves the accessibility tree too.
    QCOMPARE(list->childCount(), 0);
}

// A screen reader reads a field's text through its text interface, run of attributes by run;
// each run must hold the character it is asked about, or the reader stops short of the end.
void TestAccessibility::fields_tell_their_text_whole_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");

    QTest::newRow("To Do") << "to_do_entry" << "outline";
    QTest::newRow("Description, not Latin") << "description_entry" << "\u65E5\u672C\u8A9E";
    QTest::newRow("Targeted Time") << "time_entry" << "150";
    // The shortest text that has a last character: the first and last offsets are both 0, where an
    // end that is off by one shows at once.
    QTest::newRow("one character") << "time_entry" << "5";
}

void TestAccessibility::fields_tell_their_text_whole() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    auto* entry = qobject_cast<QLineEdit*>(named_widgets(*app_->app).value(field));
    QVERIFY(entry);
    entry->setText(text);
    // The focus is moved away first because the window opens with it in to_do_entry; setting it
    // there again would be no focus change, and nothing would be selected.
    app_->app->add_button->setFocus(Qt::OtherFocusReason);
    entry->setFocus(Qt::TabFocusReason); // selects the whole text, as Tab does

    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(entry);
    QCOMPARE(node->role(), QAccessible::EditableText);
    QCOMPARE(node->text(QAccessible::Value), text);
    QAccessibleTextInterface* texts = node->textInterface();
    QVERIFY(texts);
    QVERIFY(node->editableTextInterface());
    QCOMPARE(texts->characterCount(), text.size());
    QCOMPARE(texts->text(0, texts->characterCount()), text);
    QCOMPARE(texts->selectionCount(), 1);
    int start = -1;
    int end = -1;
    texts->selection(0, &start, &end);
    // The selection is a half-open range: "outline" gives 0 and 7, where 7 is the position after
    // the last character. The caret sits at that same end.
    QCOMPARE(QPair(start, end), QPair(0, int(text.size())));
    QCOMPARE(texts->cursorPosition(), int(text.size()));

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Read run by run from the start, as Orca reads a field. Later Qt tells its own runs.
    QString read;
    // The loop has no step of its own: each run's end becomes the next offset. A single run [0, 3)
    // over "150" finishes it in one pass.
    for (int offset = 0; offset < texts->characterCount();) {
        texts->attributes(offset, &start, &end);
        // Besides checking the run, this keeps the loop moving: offset < end means the next offset
        // is larger, so a run that ends where it starts fails the test instead of looping for
        // ever.
        QVERIFY2(start <= offset && offset < end,
                 qPrintable(QString("the run at %1 is [%2, %3)").arg(offset).arg(start).arg(end)));
        read += texts->text(offset, end);
        offset = end;
    }
    QCOMPARE(read, text);
#endif
    // The caret is after the last character, which is in view.
    const int last = int(text.size()) - 1;
    QVERIFY(texts->characterRect(last).isValid());
    // A round trip from character to place and back. The middle of the rectangle is used because a
    // point on its edge could belong to the neighbouring character.
    QCOMPARE(texts->offsetAtPoint(texts->characterRect(last).center()), last);
}

void TestAccessibility::focus_chain_runs_column_by_column() {
    ToDoApp& app = *app_->app;
    QStringList visited;
    QWidget* widget = app.to_do_entry;
    // The body must run before the condition is tested, as the walk starts on the very widget that
    // ends it. The size limit is for a chain that does not lead back: the walk stops once one name
    // more than expected has been gathered, and the comparison then fails.
    do {
        // The chain also links widgets that take no focus, which are passed over here. Tab focus
        // is one bit of the policy, hence the `&`. Disabled buttons keep their policy, so
        // cancel_button and done_button appear even with no task running.
        if (widget->focusPolicy() & Qt::TabFocus)
            visited << field_name(widget, app);
        widget = widget->nextInFocusChain();
    } while (widget != app.to_do_entry && visited.size() <= tab_order().size());
    QCOMPARE(visited, tab_order());
}

void TestAccessibility::tab_visits_the_enabled_widgets_in_order_data() {
    QTest::addColumn<bool>("task_active");
    QTest::addColumn<QStringList>("expected");

    // With no task running the two buttons that end one are disabled, and Tab passes over disabled
    // widgets: 14 names become 12.
    QStringList idle = tab_order();
    idle.removeAll("cancel_button");
    idle.removeAll("done_button");
    QTest::newRow("idle: Cancel Task and DONE!!! are skipped") << false << idle;
    QTest::newRow("task active") << true << tab_order();
}

void TestAccessibility::tab_visits_the_enabled_widgets_in_order() {
    QFETCH(bool, task_active);
    QFETCH(QStringList, expected);
    ToDoApp& app = *app_->app;
    if (task_active)
        start_a_task();

    app.to_do_entry->setFocus(Qt::TabFocusReason);
    QStringList visited;
    // Each round notes the focused widget and then leaves it, so the last Tab is pressed on the
    // last expected widget. That is why the focus must be back in to_do_entry after the loop.
    for (int i = 0; i < expected.size(); ++i) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        visited << field_name(focused, app);
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);
    QCOMPARE(QApplication::focusWidget(), app.to_do_entry); // and round again
}

// Qt settles a field's caret on its first focus and says so before it says that the field has
// the focus; Orca then speaks nothing of the field. A caret settled beforehand moves no more.
void TestAccessibility::the_first_tab_into_an_empty_field_moves_no_caret_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("To Do") << "to_do_entry";
    QTest::newRow("Description") << "description_entry";
    QTest::newRow("Targeted Time") << "time_entry";
}

void TestAccessibility::the_first_tab_into_an_empty_field_moves_no_caret() {
    QFETCH(QString, field);
    auto* entry = qobject_cast<QLineEdit*>(named_widgets(*app_->app).value(field));
    QVERIFY(entry);
    // The spy has to be in place before the focus is set; a caret signal sent during the focus
    // change would otherwise go uncounted.
    QSignalSpy caret(entry, &QLineEdit::cursorPositionChanged);
    entry->setFocus(Qt::TabFocusReason);
    QVERIFY(entry->hasFocus());
    QCOMPARE(caret.size(), 0);
}

// "DONE!!!" and "Cancel Task" disable themselves. Left to Qt, the focus would go on to the
// next widget in the Tab order, in another column; it goes to "Start Task", where the work
// goes on. Pressed by an assistive technology while the focus is elsewhere, they leave the
// focus where it is.
void TestAccessibility::a_button_disabled_by_its_action_hands_the_focus_to_start_task_data() {
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("focus_after");

    QTest::newRow("DONE!!!") << "done_button" << "done_button" << "start_button";
    QTest::newRow("Cancel Task") << "cancel_button" << "cancel_button" << "start_button";
    // The pressed button does not hold the focus in this row, so the focus must stay put although
    // the same button disables itself.
    QTest::newRow("DONE!!! by action, focus in the queue")
        << "to_do_listbox" << "done_button" << "to_do_listbox";
}

void TestAccessibility::a_button_disabled_by_its_action_hands_the_focus_to_start_task() {
    QFETCH(QString, focused);
    QFETCH(QString, pressed);
    QFETCH(QString, focus_after);
    ToDoApp& app = *app_->app;
    // A second task keeps the queue from being empty when the running one is completed.
    app_->add("Mail", "", "5");
    start_a_task();

    const QHash<QString, QWidget*> widgets = named_widgets(app);
    widgets.value(focused)->setFocus(Qt::TabFocusReason);
    auto* button = qobject_cast<QPushButton*>(widgets.value(pressed));
    // A button with the focus is pressed by Space as a user would. Otherwise click() is used,
    // which presses it without moving the focus, so the list still has it when the action runs.
    if (button->hasFocus())
        QTest::keyClick(button, Qt::Key_Space);
    else
        button->click();
    // Makes sure the press really ended the task; without this, the row that expects an unchanged
    // focus would pass even if nothing had happened.
    QVERIFY(!app.active_task);
    QCOMPARE(field_name(QApplication::focusWidget(), app), focus_after);
}

void TestAccessibility::the_keyboard_starts_in_to_do() {
    // No setFocus() comes first: the focus must be here from nothing more than the window being
    // shown and activated by init().
    QCOMPARE(QApplication::focusWidget(), app_->app->to_do_entry);
    // Typing goes into the field at once, and the first Tab goes on to "Description".
    QTest::keyClicks(app_->app->to_do_entry, "Report");
    QCOMPARE(app_->app->to_do_entry->text(), QString("Report"));
    QTest::keyClick(app_->app->to_do_entry, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), app_->app->description_entry);
}

// A screen reader says what it is told, then what the focus lands on; told after the focus
// moved, the result would come after the new widget's name, role and description.
void TestAccessibility::the_result_is_told_before_the_focus_moves_data() {
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("focus_after");

    QTest::newRow("Add to Queue!: back in To Do") << "add_button" << "to_do_entry";
    QTest::newRow("DONE!!!: on to Start Task") << "done_button" << "start_button";
    QTest::newRow("Cancel Task: on to Start Task") << "cancel_button" << "start_button";
}

void TestAccessibility::the_result_is_told_before_the_focus_moves() {
    QFETCH(QString, pressed);
    QFETCH(QString, focus_after);
    ToDoApp& app = *app_->app;
    // Both other buttons are disabled while no task runs, and a disabled button would ignore the
    // key.
    if (pressed != "add_button")
        start_a_task();
    // The add_button row needs a valid form, or a message box would answer instead of an
    // announcement.
    app.to_do_entry->setText("Mail");
    app.time_entry->setText("5");
    auto* button = qobject_cast<QPushButton*>(named_widgets(app).value(pressed));
    button->setFocus(Qt::TabFocusReason);
    // Starting a task and adding one are told as well, so both records are emptied to leave only
    // what the key press brings.
    app_->announcer->announcements.clear();
    app_->announcer->focus_when_told.clear();

    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(app_->announcer->announcements.size(), 1);
    // The recorded widget is the one that had the focus at the moment of telling. It must still be
    // the pressed button, while the next check finds the focus already moved on.
    QCOMPARE(app_->announcer->focus_when_told, std::vector<QWidget*>{button});
    QCOMPARE(field_name(QApplication::focusWidget(), app), focus_after);
}

void TestAccessibility::after_a_box_about_a_field_the_focus_is_in_that_field_data() {
    QTest::addColumn<QString>("to_do");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("field");

    // Each row has one unacceptable field and two good ones, so the box and the focus can only be
    // about that field. This text serves as the overlong value for the name and for the
    // description.
    const QString too_long(32768, QLatin1Char('x'));
    QTest::newRow("minutes not a number")
        << "Report" << "outline" << "half an hour" << "Input Error" << "time_entry";
    QTest::newRow("name too long") << too_long << "outline" << "30" << "Text Too Long"
                                   << "to_do_entry";
    QTest::newRow("description too long")
        << "Report" << too_long << "30" << "Text Too Long" << "description_entry";
}

void TestAccessibility::after_a_box_about_a_field_the_focus_is_in_that_field() {
    QFETCH(QString, to_do);
    QFETCH(QString, description);
    QFETCH(QString, minutes);
    QFETCH(QString, title);
    QFETCH(QString, field);
    ToDoApp& app = *app_->app;
    app.to_do_entry->setText(to_do);
    app.description_entry->setText(description);
    app.time_entry->setText(minutes);

    // The focus starts on the button, so finding it in the field afterwards proves that it was
    // moved there.
    app.add_button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(app.add_button, Qt::Key_Space);
    // Comes before the title check, since there must be a box before its title can be read.
    QVERIFY(expect_one_box(*app_->messages));
    QCOMPARE(app_->last_box_title(), title);
    QCOMPARE(field_name(QApplication::focusWidget(), app), field);
}

void TestAccessibility::buttons_press_from_the_keyboard_and_by_action_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("needs_active_task");

    // Only the clicked signal is counted, so it does not matter here whether the action is carried
    // out or answered by a message box, as with an empty form.
    QTest::newRow("Add to Queue!") << "add_button" << false;
    QTest::newRow("Start Working") << "start_working_button" << false;
    QTest::newRow("Start Task") << "start_button" << false;
    QTest::newRow("Delete Task") << "delete_button" << false;
    QTest::newRow("Wrap up for today") << "wrap_up_button" << false;
    QTest::newRow("Cancel Task") << "cancel_button" << true;
    QTest::newRow("DONE!!!") << "done_button" << true;
    QTest::newRow("Historical data") << "historical_button" << false;
}

void TestAccessibility::buttons_press_from_the_keyboard_and_by_action() {
    QFETCH(QString, field);
    QFETCH(bool, needs_active_task);
    auto* button = qobject_cast<QPushButton*>(named_widgets(*app_->app).value(field));
    QVERIFY(button);

    // Space on the focused button.
    if (needs_active_task)
        start_a_task();
    button->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), button);
    // One spy serves both halves of the test and is never cleared, so the expected count is 1
    // after Space and 2 after the press action.
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::keyClick(button, Qt::Key_Space);
    QCOMPARE(clicked.size(), 1);

    // The press action an assistive technology invokes; it animates the press, so the
    // click comes from the event loop a moment later.
    if (needs_active_task)
        start_a_task();
    QAccessibleActionInterface* actions =
        QAccessible::queryAccessibleInterface(button)->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Keeps running the event loop until the count reaches 2 or the time limit passes; a plain
    // QCOMPARE would look before the animated press has clicked.
    QTRY_COMPARE(clicked.size(), 2);
}

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
