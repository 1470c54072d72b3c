// The main window as built by the constructor: every widget of the table with its parent,
// placement, text, font, size and initial state, and where the layout puts it on screen.
#include "app/list_box.h"
#include "app/placement.h"
#include "tests/support/app_fixture.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QTest>

#include <memory>

namespace {

// Checks the built window against one table that gives each widget's parent, place, look and
// starting state. The data functions feed the names in the table to the checks; each check then
// finds its row again with row_named and the live widget with widget_named, and compares the two.
// Checks that leave the window as they found it share one that initTestCase builds from a saved
// state and shows, so its geometry is settled before they run. Checks that resize a window, or
// need one not yet shown, build their own.
enum class Kind { Frame, Label, Entry, Button, List };

// One line of the widget table. A label without a field is named by its text in
// parentheses. grid_row < 0 means stacked, at stack_index in the parent's stack.
struct Row {
    // Serves three times: as the key of the widget, as the tag of the test row, and as the name
    // row_named looks for, so it has to be unique in the table.
    const char* field;
    // Looked up with widget_named like any field, which is how "root" comes to stand for the
    // window itself.
    const char* parent;
    Kind kind;
    int grid_row;
    // Column and span are read for grid rows alone; stacked rows carry 0 and 1 here. Likewise
    // stack_index is read for stacked rows and stays 0 in the others.
    int grid_column;
    int span;
    int stack_index;
    // The least room to leave free on each side, not an exact distance: the checks use >=, because
    // a cell may be larger than its widget needs.
    Padding padding;
    // True where the padding lies between the frame's edge and its children. Such a row skips the
    // check of room around the widget, and its children are checked against the padding instead.
    bool inner;
    const char* text; // nullptr: the widget shows no text of its own
    // Any other value also means that the family must be Helvetica and that bold is compared; with
    // 0 the bold column is not read.
    int point_size;   // 0: the toolkit's default font
    bool bold;
    // Width in "0" characters and height in rows, read for lists and left 0 for the other kinds.
    int chars;
    int lines;
    bool enabled;
};

// The checks compare grid_row with this constant by equality, so a stacked row has to use it and
// not some other negative number, which would be taken for a grid row.
constexpr int stack = -1;
constexpr Padding none{};

// clang-format off
const Row table[] = {
    {"logo_frame", "root", Kind::Frame, 0, 0, 3, 0, {0, 10}, true, nullptr, 0, false, 0, 0, true},
    {"logo_label", "logo_frame", Kind::Label, stack, 0, 1, 0, none, false, "KELVOTH", 24, true, 0, 0, true},
    {"datetime_label", "logo_frame", Kind::Label, stack, 0, 1, 1, none, false,
     "Date/Time: 2026-12-15 09:00:00", 12, false, 0, 0, true},
    {"column1_header", "root", Kind::Label, 1, 0, 1, 0, {0, 10}, false,
     "Plan action items and get started", 14, true, 0, 0, true},
    {"form_frame", "root", Kind::Frame, 2, 0, 1, 0, {10, 10}, false, nullptr, 0, false, 0, 0, true},
    {"(To Do:)", "form_frame", Kind::Label, 0, 0, 1, 0, none, false, "To Do:", 0, false, 0, 0, true},
    {"to_do_entry", "form_frame", Kind::Entry, 0, 1, 1, 0, none, false, "", 0, false, 0, 0, true},
    {"(Description:)", "form_frame", Kind::Label, 1, 0, 1, 0, none, false, "Description:", 0, false, 0, 0, true},
    {"description_entry", "form_frame", Kind::Entry, 1, 1, 1, 0, none, false, "", 0, false, 0, 0, true},
    {"(Targeted Time (mins):)", "form_frame", Kind::Label, 2, 0, 1, 0, none, false,
     "Targeted Time (mins):", 0, false, 0, 0, true},
    {"time_entry", "form_frame", Kind::Entry, 2, 1, 1, 0, none, false, "", 0, false, 0, 0, true},
    {"add_button", "form_frame", Kind::Button, 3, 0, 2, 0, {0, 5}, false, "Add to Queue!", 0, false, 0, 0, true},
    {"start_working_button", "form_frame", Kind::Button, 4, 0, 2, 0, {0, 5}, false, "Start Working", 0,
     false, 0, 0, true},
    {"column2_header", "root", Kind::Label, 1, 1, 1, 0, {0, 10}, false, "The Queue", 14, true, 0, 0, true},
    {"queue_frame", "root", Kind::Frame, 2, 1, 1, 0, {10, 10}, false, nullptr, 0, false, 0, 0, true},
    {"to_do_listbox", "queue_frame", Kind::List, stack, 0, 1, 0, none, false, nullptr, 0, false, 40, 20, true},
    {"button_frame", "queue_frame", Kind::Frame, stack, 0, 1, 1, {0, 5}, false, nullptr, 0, false, 0, 0, true},
    {"start_button", "button_frame", Kind::Button, 0, 0, 1, 0, {5, 0}, false, "Start Task", 0, false, 0, 0, true},
    {"delete_button", "button_frame", Kind::Button, 0, 1, 1, 0, {5, 0}, false, "Delete Task", 0, false, 0, 0,
     true},
    {"cherrypick_label", "queue_frame", Kind::Label, stack, 0, 1, 2, {0, 5}, false, "Cherrypicks left: 3", 0,
     false, 0, 0, true},
    {"active_task_frame", "root", Kind::Frame, 3, 1, 1, 0, {10, 10}, false, nullptr, 0, false, 0, 0, true},
    {"active_task_label", "active_task_frame", Kind::Label, stack, 0, 1, 0, none, false, "Current Task:", 12,
     false, 0, 0, true},
    {"active_task_display", "active_task_frame", Kind::List, stack, 0, 1, 1, none, false, nullptr, 12, true, 40,
     1, true},
    {"column3_header", "root", Kind::Label, 1, 2, 1, 0, {0, 10}, false, "Completed Tasks", 14, true, 0, 0, true},
    {"completed_frame", "root", Kind::Frame, 2, 2, 1, 0, {10, 10}, false, nullptr, 0, false, 0, 0, true},
    {"completed_listbox", "completed_frame", Kind::List, stack, 0, 1, 0, none, false, nullptr, 0, false, 60, 20,
     true},
    {"wrap_up_button", "completed_frame", Kind::Button, stack, 0, 1, 1, {0, 10}, false, "Wrap up for today", 0,
     false, 0, 0, true},
    {"timer_label", "root", Kind::Label, 4, 1, 1, 0, {0, 10}, false, "00:00:00", 24, false, 0, 0, true},
    {"done_cancel_frame", "root", Kind::Frame, 5, 1, 1, 0, {0, 10}, false, nullptr, 0, false, 0, 0, true},
    {"cancel_button", "done_cancel_frame", Kind::Button, 0, 0, 1, 0, {5, 0}, false, "Cancel Task", 12, false, 0,
     0, false},
    {"done_button", "done_cancel_frame", Kind::Button, 0, 1, 1, 0, {5, 0}, false, "DONE!!!", 18, false, 0, 0,
     false},
    {"historical_button", "root", Kind::Button, 5, 2, 1, 0, {0, 10}, false, "Historical data", 12, false, 0, 0,
     true},
};
// clang-format on

// By value: a reference returned from a call given a temporary (a row's parent becomes a
// QString on the spot) is one GCC cannot tell from a dangling one.
Row row_named(const QString& field) {
    // A linear search is enough for a table this short, and the first match wins.
    for (const Row& row : table)
        if (field == QLatin1String(row.field))
            return row;
    // Ends the whole test program, so a mistyped name cannot pass for a widget that failed its
    // check, and no return value is needed after it.
    qFatal("no table row %s", qPrintable(field));
}

// Finds the row with the given place in the same parent's stack. An index before the first or past
// the last gives nullptr, which callers read as the edge of the stack: "to_do_listbox" has index
// 0, so asking for -1 finds nothing above it, while "button_frame" with index 1 finds
// "to_do_listbox".
const Row* stack_neighbour(const Row& row, int index) {
    for (const Row& other : table)
        if (other.grid_row == stack && QLatin1String(other.parent) == QLatin1String(row.parent) &&
            other.stack_index == index)
            return &other;
    return nullptr;
}

// A field's widget, or the one label of the form with the text in the parentheses.
QWidget* widget_named(ToDoApp& app, const QString& field) {
    if (field.startsWith('(')) {
        // Drops one character at each end: "(To Do:)" has 8 characters, so the 6 from position 1
        // on give "To Do:".
        const QString text = field.mid(1, field.size() - 2);
        QLabel* found = nullptr;
        // Direct children are enough, since the table puts each label without a field straight
        // into form_frame.
        for (QLabel* label : app.form_frame->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->text() != text)
                continue;
            // Returning nullptr makes the caller's QVERIFY fail, where taking the first match
            // would hide the duplicate.
            if (found)
                return nullptr; // two of them: the table has one
            found = label;
        }
        return found;
    }
    return named_widgets(app).value(field);
}

// Kinds without text of their own give an empty string; their rows have nullptr as text, so the
// comparison is skipped for them. Rows with "" do get compared, which is how the entry fields are
// shown to start empty.
QString text_of(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QPushButton*>(widget))
        return button->text();
    if (auto* entry = qobject_cast<QLineEdit*>(widget))
        return entry->text();
    return {};
}

// Compares the exact class name for the toolkit's own widgets, because a cast is too generous:
// QLabel derives from QFrame, so a label would pass as a frame. The lists are matched by a cast to
// ListBox, which also accepts a class derived from it.
bool is_kind(QWidget* widget, Kind kind) {
    const QByteArray name = widget->metaObject()->className();
    switch (kind) {
    case Kind::Frame: return name == "QFrame";
    case Kind::Label: return name == "QLabel";
    case Kind::Entry: return name == "QLineEdit";
    case Kind::Button: return name == "QPushButton";
    case Kind::List: return dynamic_cast<ListBox*>(widget) != nullptr;
    }
    // Reached only by a value outside the enum, as the switch covers each Kind.
    return false;
}

// The cell a grid gives an item, across its column span, in the parent's coordinates.
QRect cell_of(QGridLayout* grid, int row, int column, int span) {
    // Uniting the first and last cell covers those between: span 3 from column 0 joins columns 0
    // and 2, and with span 1 both are the same cell.
    return grid->cellRect(row, column).united(grid->cellRect(row, column + span - 1));
}

// Centres compared in doubled coordinates, so "within one pixel" needs no division.
bool centred_within_one_pixel(int first, int last, int outer_first, int outer_last) {
    // First plus last is twice the centre, so a limit of 2 here is one pixel. A box at 10..19 in a
    // cell at 8..23 gives 29 against 31, a difference of 2, and passes; at 9..18 it gives 27, a
    // difference of 4, and fails. Both ends are inclusive, as QRect's left and right are.
    return qAbs((first + last) - (outer_first + outer_last)) <= 2;
}

// Has to run before the app is built on this home, since the constructor is what reads the state.
// The adjacent raw strings join into one JSON object with two waiting tasks and one summary.
void add_saved_tasks(const TestHome& home) {
    home.write_saved_state(
        R"({"to_do_list": [{"to_do": "Report", "description": "outline", "target_time": 30}, )"
        R"({"to_do": "Mail", "description": "", "target_time": 5}], )"
        R"("completed_tasks": ["Plan - Targeted: 10 mins, Actual: 12 mins"]})");
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot with a partner ending
// in _data once for each row that partner adds.
class TestMainWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> home_;
    // Declared after home_, so that it is destroyed first and the app never outlives the home it
    // was given.
    std::unique_ptr<AppUnderTest> app_;

    // Passes on just the name, so each check fetches a string and no meta-type has to be declared
    // for Row. A failure is then reported under the widget's name.
    static void widget_table() {
        QTest::addColumn<QString>("field");
        for (const Row& row : table)
            QTest::newRow(row.field) << QString::fromLatin1(row.field);
    }

private slots:
    // One window, laid out and shown, for the checks that only read it. The saved-state
    // file holds tasks and summaries, so the checks also show that loading fills no list.
    void initTestCase() {
        home_ = std::make_unique<TestHome>();
        add_saved_tasks(*home_);
        app_ = std::make_unique<AppUnderTest>(*home_);
        show_at_natural_size((*app_)->root);
        // The geometry checks read positions straight from this window without waiting again, so
        // it has to be laid out and on screen by now.
        QVERIFY(QTest::qWaitForWindowExposed((*app_)->root));
        // Proves that the saved state was really read. Without this, the later check that the
        // lists are empty would also pass for a file that was never loaded.
        QCOMPARE((*app_)->to_do_list.size(), std::size_t{2});
        QCOMPARE((*app_)->completed_tasks.size(), std::size_t{1});
    }

    void cleanupTestCase() {
        // Same order as the members' own destruction: the app goes while its home still exists.
        app_.reset();
        home_.reset();
    }

    // Uses a window that was never shown or resized, because Qt sets WA_Resized once a widget is
    // given an explicit size. The second half looks for keys in both places they can be bound:
    // QShortcut objects and the shortcuts of actions.
    void window_has_title_and_no_size_of_its_own() {
        TestHome home;
        AppUnderTest app(home);
        QCOMPARE(app->root->windowTitle(), QString("KELVOTH - To-Do List App"));
        QVERIFY(!app->root->testAttribute(Qt::WA_Resized));
        QVERIFY(app->root->findChildren<QShortcut*>().isEmpty());
        for (const QAction* action : app->root->findChildren<QAction*>())
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));
    }

    void widget_has_kind_parent_text_font_and_state_data() { widget_table(); }
    void widget_has_kind_parent_text_font_and_state() {
        QFETCH(QString, field);
        const Row row = row_named(field);
        ToDoApp& app = *app_->app;
        QWidget* widget = widget_named(app, field);
        QVERIFY(widget);
        // On a failure the message names the class that was found.
        QVERIFY2(is_kind(widget, row.kind), widget->metaObject()->className());
        // Compares pointers, so a widget of the right kind and name in the wrong frame still
        // fails.
        QCOMPARE(widget->parentWidget(), widget_named(app, row.parent));

        if (row.text)
            QCOMPARE(text_of(widget), QString::fromUtf8(row.text));
        if (row.point_size) {
            QCOMPARE(widget->font().family(), QString("Helvetica"));
            QCOMPARE(widget->font().pointSize(), row.point_size);
            QCOMPARE(widget->font().bold(), row.bold);
        } else {
            // Asks for the default font of this widget's class, since Qt can hold a different
            // default for some classes than for the application as a whole.
            QCOMPARE(widget->font(), QApplication::font(widget));
        }
        QCOMPARE(widget->isEnabled(), row.enabled);
        if (auto* list = dynamic_cast<ListBox*>(widget)) {
            // Holds although two tasks and a summary were loaded: the data is in the app's own
            // lists and not yet in the boxes.
            QCOMPARE(list->count(), 0);
            QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
        }
    }

    void list_box_is_sized_in_characters_and_lines_of_its_font_data() {
        QTest::addColumn<QString>("field");
        for (const Row& row : table)
            if (row.kind == Kind::List)
                QTest::newRow(row.field) << QString::fromLatin1(row.field);
    }
    void list_box_is_sized_in_characters_and_lines_of_its_font() {
        QFETCH(QString, field);
        const Row row = row_named(field);
        auto* list = dynamic_cast<ListBox*>(widget_named(*app_->app, field));
        QVERIFY(list);
        const QFontMetrics metrics(list->font());
        // Frame width for both sides together; the same sum serves for left and right and for top
        // and bottom.
        const int frame = 2 * list->frameWidth();
        // A line is a row as the list really draws it: `lines` rows fit without scrolling.
        list->addItem(QStringLiteral("0"));
        // Needs an item to measure, as an empty list has no row to give a height for; hence the
        // item added for a moment.
        const int row_height = list->sizeHintForRow(0);
        // takeItem hands the item to the caller, so it has to be deleted here. Taking it out also
        // keeps the shared window's lists empty for the other checks.
        delete list->takeItem(0);
        QVERIFY(row_height >= metrics.lineSpacing());
        // With a "0" 7 pixels wide, rows of 17 and a frame of 1 on each side, 40 characters by 20
        // lines come to 40 * 7 + 2 = 282 by 20 * 17 + 2 = 342.
        const QSize expected(row.chars * metrics.horizontalAdvance(QLatin1Char('0')) + frame,
                             row.lines * row_height + frame);
        QCOMPARE(list->sizeHint(), expected);
        // The hint alone would not show that the layout granted it; the shown size has to match as
        // well.
        QCOMPARE(list->size(), expected);
    }

    void widget_sits_in_its_grid_cell_or_stack_data() { widget_table(); }
    void widget_sits_in_its_grid_cell_or_stack() {
        QFETCH(QString, field);
        const Row row = row_named(field);
        ToDoApp& app = *app_->app;
        QWidget* widget = widget_named(app, field);
        QVERIFY(widget);
        QLayout* layout = widget_named(app, row.parent)->layout();
        QVERIFY(layout);
        // Gives -1 for a widget that has the right parent but was never put into its layout.
        const int index = layout->indexOf(widget);
        QVERIFY(index >= 0);
        if (row.grid_row == stack) {
            // QHBoxLayout and QVBoxLayout both pass, so the side-by-side labels of the logo row
            // count as stacked too.
            QVERIFY(qobject_cast<QBoxLayout*>(layout));
            QCOMPARE(index, row.stack_index);
            return;
        }
        auto* grid = qobject_cast<QGridLayout*>(layout);
        QVERIFY(grid);
        // Starting values that no row of the table can match, so a position that was not filled in
        // fails the comparisons.
        int grid_row = -1, grid_column = -1, row_span = 0, column_span = 0;
        grid->getItemPosition(index, &grid_row, &grid_column, &row_span, &column_span);
        QCOMPARE(grid_row, row.grid_row);
        QCOMPARE(grid_column, row.grid_column);
        QCOMPARE(row_span, 1);
        QCOMPARE(column_span, row.span);
    }

    // After layout: natural size, centred in its cell (or across its stack), with the
    // padding left free around it.
    void widget_keeps_natural_size_centre_and_padding_data() { widget_table(); }
    void widget_keeps_natural_size_centre_and_padding() {
        QFETCH(QString, field);
        const Row row = row_named(field);
        ToDoApp& app = *app_->app;
        QWidget* widget = widget_named(app, field);
        QVERIFY(widget);
        QWidget* parent = widget_named(app, row.parent);
        const QRect box = widget->geometry();
        // Equality rules out a widget stretched to fill its cell, which would also be centred and
        // would pass the next check unnoticed.
        QCOMPARE(box.size(), widget->sizeHint());

        if (row.grid_row != stack) {
            auto* grid = qobject_cast<QGridLayout*>(parent->layout());
            QVERIFY(grid);
            const QRect cell = cell_of(grid, row.grid_row, row.grid_column, row.span);
            QVERIFY2(centred_within_one_pixel(box.left(), box.right(), cell.left(), cell.right()),
                     qPrintable(QString("x %1..%2 in cell %3..%4")
                                    .arg(box.left())
                                    .arg(box.right())
                                    .arg(cell.left())
                                    .arg(cell.right())));
            QVERIFY(centred_within_one_pixel(box.top(), box.bottom(), cell.top(), cell.bottom()));
            // Returns only after the centring checks, so a frame with inner padding is still held
            // to its cell's centre.
            if (row.inner)
                return; // its padding lies inside it: see the logo row's own test
            QVERIFY(box.left() - cell.left() >= row.padding.horizontal);
            QVERIFY(cell.right() - box.right() >= row.padding.horizontal);
            QVERIFY2(box.top() - cell.top() >= row.padding.vertical,
                     qPrintable(QString("top %1, cell top %2").arg(box.top()).arg(cell.top())));
            QVERIFY(cell.bottom() - box.bottom() >= row.padding.vertical);
            return;
        }

        const QRect inside = parent->rect();
        // Tells the two directions of a stack apart, since the row's stack_index says nothing
        // about which way the stack runs.
        if (qobject_cast<QHBoxLayout*>(parent->layout())) {
            // Side by side: centred from top to bottom, clear of the frame's inner padding.
            const Row frame = row_named(row.parent);
            QVERIFY(
                centred_within_one_pixel(box.top(), box.bottom(), inside.top(), inside.bottom()));
            QVERIFY(box.top() >= frame.padding.vertical);
            QVERIFY(inside.bottom() - box.bottom() >= frame.padding.vertical);
            return;
        }
        // Stacked top to bottom: centred across the parent, and the padding of this widget
        // and of its neighbour both lie between them.
        QVERIFY2(
            centred_within_one_pixel(box.left(), box.right(), inside.left(), inside.right()),
            qPrintable(
                QString("x %1..%2 in %3").arg(box.left()).arg(box.right()).arg(inside.width())));
        QVERIFY(box.left() >= row.padding.horizontal);
        const Row* above = stack_neighbour(row, row.stack_index - 1);
        // First free pixel below the neighbour and its padding. QRect's bottom is the last pixel
        // inside, hence the + 1. If "button_frame" ends at 371 with padding 5, the space starts at
        // 377, and "cherrypick_label" with its own 5 may start at 382 at the earliest. The first
        // in a stack measures from the parent's top edge, 0.
        const int top_of_space = above ? widget_named(app, above->field)->geometry().bottom() + 1 +
                                             above->padding.vertical
                                       : 0;
        QVERIFY2(box.top() - top_of_space >= row.padding.vertical,
                 qPrintable(QString("top %1, space from %2").arg(box.top()).arg(top_of_space)));
        // The last in the stack has no neighbour to check the room below it, so its distance to
        // the parent's bottom edge is checked here.
        if (!stack_neighbour(row, row.stack_index + 1))
            QVERIFY(inside.bottom() - box.bottom() >= row.padding.vertical);
    }

    void logo_row_is_as_wide_as_its_labels_and_centred_over_the_columns() {
        ToDoApp& app = *app_->app;
        const QRect logo = app.logo_label->geometry();
        const QRect datetime = app.datetime_label->geometry();
        QCOMPARE(logo.left(), 0);
        // Adjacent with no gap: right is the last pixel inside the logo, so the next label starts
        // one further on.
        QCOMPARE(datetime.left(), logo.right() + 1);
        QCOMPARE(datetime.right(), app.logo_frame->width() - 1);
        // The taller label sets the height, and the frame's vertical padding of 10 is added above
        // and below it.
        QCOMPARE(app.logo_frame->height(), qMax(logo.height(), datetime.height()) + 2 * 10);

        auto* grid = qobject_cast<QGridLayout*>(app.root->layout());
        // Row 2 has a widget in each of the three columns, so its first and last cells together
        // span their full width.
        const QRect columns = grid->cellRect(2, 0).united(grid->cellRect(2, 2));
        const QRect frame = app.logo_frame->geometry();
        // Without this, a frame stretched over all the columns would pass the centring check too.
        QVERIFY(frame.width() < columns.width());
        QVERIFY(
            centred_within_one_pixel(frame.left(), frame.right(), columns.left(), columns.right()));
    }

    // Every widget on the main window or in one of its frames is a widget of the table.
    void window_holds_only_the_table_widgets() {
        ToDoApp& app = *app_->app;
        QSet<QWidget*> known;
        for (const Row& row : table)
            known.insert(widget_named(app, row.field));
        // The lists are not containers here, so their inner parts, such as the viewport and scroll
        // bars, are not reached and need no row in the table.
        QList<QWidget*> containers{app.root};
        for (const Row& row : table)
            if (row.kind == Kind::Frame)
                containers << widget_named(app, row.field);
        // Children that are windows of their own, such as dialogs, are passed over, as they take
        // no place in the layout.
        for (QWidget* container : containers)
            for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (!child->isWindow())
                    QVERIFY2(known.contains(child), child->metaObject()->className());
    }

    // Control and Shift would extend the selection in a list that allows several rows. Here each
    // click replaces the last, so after rows 0, 2 and 1 only row 1 is left selected.
    void list_box_keeps_one_selected_row() {
        ListBox list(40, 5, nullptr);
        list.addItems({"a", "b", "c"});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.selected_row(), -1);
        // Sent to the viewport, since item views take their mouse events there and visualItemRect
        // is in its coordinates.
        const auto click = [&list](int row, Qt::KeyboardModifiers modifiers) {
            QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                              list.visualItemRect(list.item(row)).center());
        };
        click(0, Qt::NoModifier);
        click(2, Qt::ControlModifier);
        click(1, Qt::ShiftModifier);
        QCOMPARE(list.selectedItems().size(), 1);
        QCOMPARE(list.selected_row(), 1);
        QCOMPARE(list.rows(), QStringList({"a", "b", "c"}));
    }

    // Room the user gives the window goes to the lists, as they are wide; every other widget
    // keeps its size. Back at its natural size the window is as it was.
    void enlarging_the_window_gives_the_lists_the_room() {
        // A window of its own, because resizing the shared one would upset the checks that read
        // its geometry.
        TestHome home;
        AppUnderTest app(home);
        QWidget* root = app->root;
        show_at_natural_size(root);
        QVERIFY(QTest::qWaitForWindowExposed(root));
        const QSize natural = root->size();
        QHash<QString, QRect> before;
        for (const Row& row : table)
            before[row.field] = widget_named(*app.app, row.field)->geometry();

        const QSize room(250, 150);
        root->resize(natural + room);
        // Waits, as the layout may answer the resize only once events are handled. The comparisons
        // after it can then read sizes directly.
        QTRY_COMPARE(app->completed_listbox->height(), before["completed_listbox"].height() + 150);
        const int queue_width = before["to_do_listbox"].width();
        // Splits the extra width in proportion to the lists' widths, rounding down. With lists 282
        // and 422 wide, 250 * 282 / 704 gives 100 for the queue, and the completed list gets the
        // other 150, so no pixel is lost to rounding.
        const int queue_share =
            room.width() * queue_width / (queue_width + before["completed_listbox"].width());
        QCOMPARE(app->to_do_listbox->size(),
                 before["to_do_listbox"].size() + QSize(queue_share, 150));
        // Shares the queue's column and so widens by the same amount, but keeps its height of one
        // line.
        QCOMPARE(app->active_task_display->size(),
                 before["active_task_display"].size() + QSize(queue_share, 0));
        QCOMPARE(app->completed_listbox->width(),
                 before["completed_listbox"].width() + room.width() - queue_share);
        // Compares sizes and not positions, since these widgets move when the lists grow. Frames
        // are left out because those around the lists grow with them.
        for (const Row& row : table)
            if (row.kind != Kind::List && row.kind != Kind::Frame)
                QCOMPARE(widget_named(*app.app, row.field)->size(), before[row.field].size());

        root->resize(natural);
        // The full geometry this time, position included, so any drift left over from the
        // enlarging shows.
        QTRY_COMPARE(app->completed_listbox->geometry(), before["completed_listbox"]);
        for (const Row& row : table)
            QCOMPARE(widget_named(*app.app, row.field)->geometry(), before[row.field]);
    }

    // The offscreen screen (800 by 600) is smaller than the window: the window opens within
    // it, and every button, field and label is whole and on it; only the lists gave room up.
    void on_a_small_screen_everything_stays_within_reach() {
        TestHome home;
        AppUnderTest app(home);
        QWidget* root = app->root;
        const QSize room = root->screen()->availableGeometry().size();
        // Guards the premise: if the window fitted the screen anyway, the rest would pass without
        // testing anything.
        QVERIFY(root->sizeHint().width() > room.width() ||
                root->sizeHint().height() > room.height());
        // Called before show, so that the window already opens within the screen.
        fit_to_screen(root);
        root->show();
        QVERIFY(QTest::qWaitForWindowExposed(root));
        QVERIFY(root->width() <= room.width() && root->height() <= room.height());
        // A minimum larger than the screen would let the window be forced past its edges later,
        // even if it opened at a fitting size.
        QVERIFY(root->minimumWidth() <= room.width() && root->minimumHeight() <= room.height());
        for (const Row& row : table) {
            QWidget* widget = widget_named(*app.app, row.field);
            // Widgets sit in nested frames, each with its own coordinates, so the position is
            // mapped to the window before it is compared with the window's rectangle.
            const QRect in_window(widget->mapTo(root, QPoint()), widget->size());
            QVERIFY2(root->rect().contains(in_window), row.field);
            if (row.kind != Kind::List && row.kind != Kind::Frame)
                QCOMPARE(widget->size(), widget->sizeHint());
        }
    }

    void list_box_size_follows_a_later_font_or_style() {
        // Wider frames than any stock style draws, so that the style's part shows.
        class WideFrames : public QProxyStyle {
        public:
            // Changes the one metric and passes the others on, so any difference in size comes
            // from the frame alone.
            int pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const override {
                return metric == PM_DefaultFrameWidth
                           ? 9
                           : QProxyStyle::pixelMetric(metric, option, widget);
            }
        } wide_frames;
        QFont bigger = QApplication::font();
        bigger.setPointSize(bigger.pointSize() * 2);
        // Sized once, then given another font and style; the same list made with them from
        // the start is how it must look.
        ListBox list(40, 5, nullptr);
        // Asking for the hint before the changes means a list that kept its first answer would
        // fail the comparisons below.
        const QSize first = list.sizeHint();
        list.setFont(bigger);
        ListBox with_font(40, 5, nullptr);
        with_font.setFont(bigger);
        QCOMPARE(list.sizeHint(), with_font.sizeHint());
        QVERIFY(list.sizeHint().height() > first.height());

        // setStyle does not take ownership. The style is declared before both lists, so it is
        // destroyed after them and they never hold a dangling pointer.
        list.setStyle(&wide_frames);
        with_font.setStyle(&wide_frames);
        QCOMPARE(list.sizeHint(), with_font.sizeHint());
        // Takes the frames off again to show that the text part follows the bigger font, exactly
        // 40 characters wide, and was not merely equal in both lists.
        QCOMPARE(list.sizeHint().width() - list.frameWidth() * 2,
                 40 * QFontMetrics(bigger).horizontalAdvance(QLatin1Char('0')));
        // Confirms that the list really uses the wide frames; otherwise the comparisons above
        // would hold without testing the style.
        QCOMPARE(list.frameWidth(), 9);
    }
};

// Supplies a main that creates a QApplication, which widgets need. The .moc file has to be
// included after the class because the class is declared in a source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
