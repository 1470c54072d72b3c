// One selection shared by lists, entry fields and text areas: gaining it anywhere takes
// it from every other member of the group.
#include "app/shared_selection.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A list, two fields and a text area, all in one group; each can be given a selection
// and asked whether it holds one.
struct Group {
    // Declared first because the four widgets take it as parent when they are initialised. Members
    // are destroyed in reverse order, so the selection goes while the widgets still live, and the
    // window then deletes them.
    QWidget window;
    QListWidget* list = new QListWidget(&window);
    QLineEdit* first_field = new QLineEdit("first field", &window);
    QLineEdit* second_field = new QLineEdit("second field", &window);
    QPlainTextEdit* area = new QPlainTextEdit("a text area", &window);
    SharedSelection selection;

    Group() {
        list->addItems({"row 0", "row 1"});
        selection.add(list);
        selection.add(first_field);
        selection.add(second_field);
        selection.add(area);
    }

    // An index into this list means the same widget in select() and holds_selection(), and the
    // tests compare reported losses in this order. A new member therefore needs the same place
    // here, in both switches and in the constructor.
    QList<QObject*> members() const { return {list, first_field, second_field, area}; }

    void select(int member) {
        switch (member) {
        case 0: list->setCurrentRow(1, QItemSelectionModel::ClearAndSelect); break;
        case 1: first_field->setSelection(0, 5); break;
        case 2: second_field->setSelection(2, 3); break;
        case 3: {
            // textCursor() returns a copy, so moving it leaves the text area alone until
            // setTextCursor() hands it back. Position 0 becomes the anchor and KeepAnchor
            // stretches the selection to 4, giving "a te".
            QTextCursor cursor = area->textCursor();
            cursor.setPosition(0);
            cursor.setPosition(4, QTextCursor::KeepAnchor);
            area->setTextCursor(cursor);
            break;
        }
        }
    }

    bool holds_selection(int member) const {
        switch (member) {
        case 0: return !list->selectedItems().isEmpty();
        case 1: return first_field->hasSelectedText();
        case 2: return second_field->hasSelectedText();
        case 3: return area->textCursor().hasSelection();
        }
        return false;
    }
};

QObject* lost_member(const QList<QVariant>& emission) { return emission.at(0).value<QObject*>(); }

} // namespace

class TestSharedSelection : public QObject {
    Q_OBJECT

private slots:
    // Each of the four sources gets one row with no earlier holder and three with another member
    // holding, 16 rows in all. A holder of -1 tells the test to skip the first selection.
    void selecting_in_one_member_clears_all_others_data() {
        QTest::addColumn<int>("holder");
        QTest::addColumn<int>("source");
        const char* names[] = {"list", "first field", "second field", "text area"};
        for (int source = 0; source < 4; ++source) {
            QTest::addRow("%s, nothing selected before", names[source]) << -1 << source;
            for (int holder = 0; holder < 4; ++holder)
                if (holder != source)
                    QTest::addRow("%s after %s", names[source], names[holder]) << holder << source;
        }
    }
    void selecting_in_one_member_clears_all_others() {
        QFETCH(int, holder);
        QFETCH(int, source);
        Group group;
        if (holder >= 0) {
            group.select(holder);
            QVERIFY(group.holds_selection(holder));
        }
        // Created after the holder has its selection, so the emissions that step causes are not
        // counted.
        QSignalSpy lost(&group.selection, &SharedSelection::selection_lost);
        group.select(source);

        for (int member = 0; member < 4; ++member)
            QCOMPARE(group.holds_selection(member), member == source);
        // Once for every other member, whether it held a selection or not.
        QList<QObject*> expected = group.members();
        // members() is in index order, so this drops the source itself. With source 1 the list,
        // second field and text area remain, and the comparison below checks their order too.
        expected.removeAt(source);
        QList<QObject*> reported;
        for (const QList<QVariant>& emission : lost)
            reported << lost_member(emission);
        QCOMPARE(reported, expected);
    }

    void losing_a_selection_is_not_gaining_one() {
        Group group;
        group.select(0);
        QSignalSpy lost(&group.selection, &SharedSelection::selection_lost);
        group.list->clearSelection();
        QCOMPARE(lost.count(), 0);
        group.select(1);
        // Selecting in the field made the other members lose out, so those emissions are dropped
        // before deselect() is measured.
        lost.clear();
        group.first_field->deselect();
        QCOMPARE(lost.count(), 0);
    }

    // The group's clearing is reported once, by selection_lost, and not again by the list.
    void list_stays_silent_while_the_group_clears_it() {
        Group group;
        // Attached before the first selection, so the count stands at 1 after select(0); a second
        // signal during the group's clearing would make it 2.
        QSignalSpy list_changed(group.list, &QListWidget::itemSelectionChanged);
        group.select(0);
        QCOMPARE(list_changed.count(), 1);
        QSignalSpy lost(&group.selection, &SharedSelection::selection_lost);
        group.select(3);
        QVERIFY(group.list->selectedItems().isEmpty());
        QCOMPARE(list_changed.count(), 1);
        QCOMPARE(lost_member(lost.at(0)), group.list);
    }

    void a_destroyed_member_leaves_the_group() {
        Group group;
        group.select(2);
        // Deleting a child also takes it out of the window's children, so it is not deleted twice.
        // The group's pointer to it now dangles, so index 2 must not be used again in this test.
        delete group.second_field;
        QSignalSpy lost(&group.selection, &SharedSelection::selection_lost);
        group.select(0);
        // Four members less the destroyed one and the source leaves the first field and the text
        // area.
        QCOMPARE(lost.count(), 2);
        QVERIFY(!group.holds_selection(1) && !group.holds_selection(3));
        group.select(3);
        QVERIFY(group.list->selectedItems().isEmpty());
    }

    // Clearing a text area's selection leaves its view where the user scrolled it, whether
    // it held a selection or only its cursor, out of sight at the top.
    void clearing_a_text_area_keeps_its_view_data() {
        QTest::addColumn<bool>("area_held_selection");
        QTest::newRow("cursor only") << false;
        QTest::newRow("selection at the top") << true;
    }
    void clearing_a_text_area_keeps_its_view() {
        QFETCH(bool, area_held_selection);
        Group group;
        QStringList lines;
        for (int line = 0; line < 500; ++line)
            lines << QString("line %1").arg(line);
        group.area->setPlainText(lines.join('\n'));
        group.area->setFixedSize(200, 100);
        group.window.show();
        // The scroll bar's range depends on the laid-out viewport, so the window has to be on
        // screen before a middle position can be computed.
        QVERIFY(QTest::qWaitForWindowExposed(&group.window));
        if (area_held_selection)
            group.select(3);
        QScrollBar* bar = group.area->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        const int view = bar->value();
        // At 0 the view would already be at the top, and a jump to the cursor would go unnoticed.
        QVERIFY(view > 0);

        group.select(0);
        QVERIFY(!group.holds_selection(3));
        QCOMPARE(bar->value(), view);
        group.select(1);
        QCOMPARE(bar->value(), view);
    }

    void a_widget_outside_the_group_takes_nothing() {
        Group group;
        group.select(0);
        // Shares the window but is not added to the group. Declared after the group, it is
        // destroyed first and leaves the window before the window deletes its children.
        QLineEdit outsider("outside", &group.window);
        QSignalSpy lost(&group.selection, &SharedSelection::selection_lost);
        outsider.selectAll();
        QCOMPARE(lost.count(), 0);
        QVERIFY(group.holds_selection(0));
    }
};

QTEST_MAIN(TestSharedSelection)
#include "test_shared_selection.moc"
