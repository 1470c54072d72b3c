// A list box on its own, as a user sees and uses it: rows wider than the list, more rows
// than it shows, and the keyboard focus coming and going.
#include "app/list_box.h"

#include "app/assistive_events.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

namespace {

// A row far wider than any list, with no space to break it: capital M's have stems from
// the baseline to the top of the letters, so cut-off letters still reach the list's edge.
const QString wide_row = QString(300, QLatin1Char('M'));

// A list of the given size with `rows` wide rows, beside a field that can take the focus.
struct Shown {
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    ListBox* list;

    Shown(int chars, int lines, int rows)
        : list(new ListBox(chars, lines, &window)) {
        auto* stack = new QVBoxLayout(&window);
        stack->addWidget(field);
        stack->addWidget(list);
        for (int row = 0; row < rows; ++row)
            list->addItem(QString::number(row) + wide_row);
        // At the size it needs: Qt opens a window at most two thirds of the screen by default.
        window.ensurePolished();
        window.resize(window.sizeHint());
        window.show();
    }
};

bool dark(QRgb pixel) { return qGray(pixel) < 128; }

// Whether a column of the image holds a dark pixel between rows `top` and `bottom`.
bool dark_in_column(const QImage& image, int x, int top, int bottom) {
    for (int y = top; y <= bottom; ++y)
        if (dark(image.pixel(x, y)))
            return true;
    return false;
}

QRect rect_in_list(const ListBox& list, const QWidget* part) {
    return QRect(part->mapTo(&list, QPoint(0, 0)), part->size());
}

void scroll_wheel(QWidget* viewport, QPoint angle) {
    const QPointF centre = QRectF(viewport->rect()).center();
    QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), angle, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

QAccessible::State row_state(ListBox& list, int row) {
    return QAccessible::queryAccessibleInterface(&list)->child(row)->state();
}

} // namespace

class TestListBox : public QObject {
    Q_OBJECT

    static void sizes() {
        QTest::addColumn<int>("chars");
        QTest::addColumn<int>("lines");
        QTest::newRow("current task, 40 by 1") << 40 << 1;
        QTest::newRow("queue, 40 by 20") << 40 << 20;
        QTest::newRow("completed, 60 by 20") << 60 << 20;
    }

private slots:
    void cleanup() { listen_to_assistive_events(nullptr); }

    void a_wide_row_is_cut_off_at_the_edge_and_hides_no_row_data() { sizes(); }
    void a_wide_row_is_cut_off_at_the_edge_and_hides_no_row() {
        QFETCH(int, chars);
        QFETCH(int, lines);
        Shown shown(chars, lines, lines);
        ListBox& list = *shown.list;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));

        QVERIFY(!list.horizontalScrollBar()->isVisible());
        QVERIFY(!list.verticalScrollBar()->isVisible());
        QCOMPARE(list.size(), list.sizeHint());
        // Every row the list is sized for shows whole.
        const QRect viewport = list.viewport()->rect();
        for (int row = 0; row < lines; ++row) {
            const QRect shown_row = list.visualItemRect(list.item(row));
            QVERIFY2(shown_row.top() >= 0 && shown_row.bottom() <= viewport.bottom() &&
                         shown_row.left() == 0,
                     qPrintable(QString("row %1").arg(row)));
        }

        // The row's letters run up to the edge, not into "...": the last columns hold
        // the upper half of letters, where an ellipsis has no ink.
        const QImage image = list.viewport()->grab().toImage();
        const QRect row = list.visualItemRect(list.item(0));
        const int upper_half_bottom = row.center().y() - 1;
        bool letters_at_edge = false;
        for (int x = viewport.right() - 12; x <= viewport.right(); ++x)
            letters_at_edge |= dark_in_column(image, x, row.top(), upper_half_bottom);
        QVERIFY(letters_at_edge);
    }

    void nothing_scrolls_sideways_data() { sizes(); }
    void nothing_scrolls_sideways() {
        QFETCH(int, chars);
        QFETCH(int, lines);
        Shown shown(chars, lines, lines + 3);
        ListBox& list = *shown.list;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        list.setFocus();
        scroll_wheel(list.viewport(), {-120, 0});
        QCOMPARE(list.horizontalScrollBar()->value(), 0);
        QTest::keyClick(&list, Qt::Key_End);
        QTest::keyClick(&list, Qt::Key_Right);
        QCOMPARE(list.horizontalScrollBar()->value(), 0);
        QCOMPARE(list.visualItemRect(list.currentItem()).left(), 0);
    }

    void rows_beyond_the_shown_ones_are_reached_by_wheel_and_keys_data() { sizes(); }
    void rows_beyond_the_shown_ones_are_reached_by_wheel_and_keys() {
        QFETCH(int, chars);
        QFETCH(int, lines);
        const int rows = lines + 5;
        Shown shown(chars, lines, rows);
        ListBox& list = *shown.list;
        QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
        const QRect viewport = list.viewport()->rect();
        QVERIFY(!viewport.intersects(list.visualItemRect(list.item(rows - 1))));

        scroll_wheel(list.viewport(), {0, -120});
        QVERIFY(list.verticalScrollBar()->value() > 0);

        list.setFocus();
        QTest::keyClick(&list, Qt::Key_End);
        QCOMPARE(list.currentRow(), rows - 1);
        QVERIFY(viewport.contains(list.visualItemRect(list.item(rows - 1)).topLeft()));
        QVERIFY(list.visualItemRect(list.item(rows - 1)).bottom() <= viewport.bottom());

        // A bar, where the list has room for one, stands beside the rows, not over them.
        if (lines == 1) {
            QVERIFY(!list.verticalScrollBar()->isVisible());
        } else {
            QVERIFY(list.verticalScrollBar()->isVisible());
            QVERIFY(!rect_in_list(list, list.viewport())
                         .intersects(rect_in_list(list, list.verticalScrollBar())));
        }
    }

    // The frame is drawn in the highlight colour, on the list's edge and just inside it,
    // only while the list holds the keyboard focus.
    void a_focused_list_shows_a_focus_frame() {
        Shown shown(40, 5, 2);
        ListBox& list = *shown.list;
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        const QColor highlight = list.palette().color(QPalette::Highlight);
        // The outermost pixel and the first one inside the frame, on each side.
        const int inside = list.frameWidth();
        const auto frame_pixels = [&list, inside] {
            const QImage image = list.grab().toImage();
            const QPoint centre = image.rect().center();
            QList<QColor> pixels;
            for (const int depth : {0, inside}) {
                pixels << image.pixelColor(depth, centre.y())
                       << image.pixelColor(image.width() - 1 - depth, centre.y())
                       << image.pixelColor(centre.x(), depth)
                       << image.pixelColor(centre.x(), image.height() - 1 - depth);
            }
            return pixels;
        };

        shown.field->setFocus(Qt::TabFocusReason);
        for (const QColor& pixel : frame_pixels())
            QVERIFY(pixel != highlight);
        list.setFocus(Qt::TabFocusReason);
        QVERIFY(list.hasFocus());
        for (const QColor& pixel : frame_pixels())
            QCOMPARE(pixel, highlight);
        shown.field->setFocus(Qt::TabFocusReason);
        for (const QColor& pixel : frame_pixels())
            QVERIFY(pixel != highlight);
    }

    // A screen reader hears of a focused row only while the list has the focus; the
    // selection is the user's and stays as it is, without a word about it.
    void rows_report_focus_only_while_the_list_has_it() {
        Shown shown(40, 5, 3);
        ListBox& list = *shown.list;
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        list.setFocus(Qt::TabFocusReason);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                          list.visualItemRect(list.item(1)).center());
        QCOMPARE(list.selected_row(), 1);
        QVERIFY(row_state(list, 1).focused);

        QSignalSpy selection_changed(list.selectionModel(), &QItemSelectionModel::selectionChanged);
        QSignalSpy items_changed(&list, &QListWidget::itemSelectionChanged);
        shown.field->setFocus(Qt::TabFocusReason);
        for (int row = 0; row < 3; ++row)
            QVERIFY2(!row_state(list, row).focused, qPrintable(QString("row %1").arg(row)));
        QVERIFY(row_state(list, 1).selected);
        QCOMPARE(list.selected_row(), 1);

        list.setFocus(Qt::BacktabFocusReason);
        QCOMPARE(list.currentRow(), 1);
        QVERIFY(row_state(list, 1).focused);
        QCOMPARE(list.selected_row(), 1);
        QCOMPARE(selection_changed.count(), 0);
        QCOMPARE(items_changed.count(), 0);

        // The keyboard goes on from the row it left.
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.selected_row(), 2);
    }

    // A row removed while the list had no focus is not brought back with the focus.
    void a_row_removed_meanwhile_is_not_brought_back() {
        Shown shown(40, 5, 3);
        ListBox& list = *shown.list;
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        list.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&list, Qt::Key_End);
        shown.field->setFocus(Qt::TabFocusReason);
        delete list.takeItem(2);
        list.setFocus(Qt::TabFocusReason);
        QVERIFY(list.currentRow() < 2);
        QCOMPARE(list.count(), 2);
    }

    // Tabbing into a list, a screen reader hears which row the arrow keys go on from: the
    // first row the first time, then the row the list was left on. Qt itself names only the
    // list, after the focus has come in.
    void the_focus_coming_in_tells_the_current_row_data() {
        QTest::addColumn<int>("left_on");
        QTest::addColumn<int>("told");
        QTest::newRow("first time in: the first row") << -1 << 0;
        QTest::newRow("back again: the row left") << 2 << 2;
    }
    void the_focus_coming_in_tells_the_current_row() {
        QFETCH(int, left_on);
        QFETCH(int, told);
        Shown shown(40, 5, 3);
        ListBox& list = *shown.list;
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        if (left_on >= 0) {
            list.setFocus(Qt::TabFocusReason);
            list.setCurrentRow(left_on);
            shown.field->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
        }

        QList<int> rows_told;
        listen_to_assistive_events([&](const QAccessibleEvent& event) {
            if (event.type() == QAccessible::Focus && event.object() == &list)
                rows_told << event.child();
        });
        list.setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(rows_told, QList<int>{told});
        // The focus gone again before the row is told: nothing is said of a list left behind.
        rows_told.clear();
        shown.field->setFocus(Qt::TabFocusReason);
        list.setFocus(Qt::TabFocusReason);
        shown.field->setFocus(Qt::TabFocusReason);
        QTest::qWait(50);
        QCOMPARE(rows_told, QList<int>{});
    }

    // Hovering a row shows its whole text when the list cuts it, and nothing when the row
    // fits, also after the list has grown wide enough for a row it used to cut.
    void a_cut_row_shows_its_whole_text_as_a_tooltip() {
        Shown shown(20, 5, 1);
        ListBox& list = *shown.list;
        list.addItem(QStringLiteral("short"));
        const QString whole = list.item(0)->text();
        // What a tooltip says once the pointer rests over the row's beginning.
        const auto hover = [&list](int row) {
            QToolTip::hideText();
            for (int waited = 0; QToolTip::isVisible() && waited < 5000; waited += 10)
                QTest::qWait(10);
            const QRect box = list.visualItemRect(list.item(row));
            const QPoint at(box.left() + 5, box.center().y());
            QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
            QApplication::sendEvent(list.viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(hover(0), whole);
        QCOMPARE(hover(1), QString());

        list.item(0)->setText(QStringLiteral("now short"));
        QCOMPARE(hover(0), QString());
        list.item(0)->setText(whole.left(30));
        QCOMPARE(hover(0), whole.left(30));
        list.set_extra({40 * list.fontMetrics().horizontalAdvance(QLatin1Char('M')), 0});
        shown.window.resize(shown.window.sizeHint());
        QTRY_VERIFY(list.viewport()->width() >
                    list.fontMetrics().horizontalAdvance(whole.left(30)));
        QCOMPARE(hover(0), QString());
    }

    // A row holds a line of any script in the list's font, whichever installed font the text
    // engine draws it from, and is not much taller than the tallest such line: the heights
    // are found without loading those fonts, and must agree with the rows Qt lays out in them.
    void rows_fit_every_script_data() {
        QTest::addColumn<QFont>("font");
        QFont bold(QStringLiteral("Helvetica"), 12);
        bold.setBold(true);
        QTest::newRow("the default font") << QFont();
        QTest::newRow("Helvetica 12 bold, as the current task") << bold;
        QTest::newRow("a large serif") << QFont(QStringLiteral("DejaVu Serif"), 30);
    }
    void rows_fit_every_script() {
        QFETCH(QFont, font);
        ListBox list(40, 5, nullptr);
        list.setFont(font);
        QListWidget plain;
        plain.setFont(font);
        const QStringList lines = {
            QStringLiteral("Mg"),         QStringLiteral("Ωμέγα"),
            QStringLiteral("Жизнь"),      QStringLiteral("שלום"),
            QStringLiteral("مرحبا"),      QStringLiteral("สวัสดี"),
            QStringLiteral("漢字"),       QStringLiteral("ひらがな"),
            QStringLiteral("カタカナ"),   QStringLiteral("한국어"),
            QStringLiteral("\U0001F600"), QStringLiteral("Mg 漢字 한국어 שלום \U0001F600")};
        int tallest = 0;
        for (const QString& line : lines) {
            plain.clear();
            plain.addItem(line);
            const int needed = plain.sizeHintForRow(0);
            QVERIFY2(
                needed <= list.row_height(),
                qPrintable(QString("%1: %2 > %3").arg(line).arg(needed).arg(list.row_height())));
            tallest = std::max(tallest, needed);
        }
        QVERIFY2(list.row_height() <= tallest + 2,
                 qPrintable(QString("%1 against %2").arg(list.row_height()).arg(tallest)));
    }

    // The room a window gives beyond the size in characters and lines is taken exactly;
    // room taken away stops at a few characters and lines.
    void extra_room_is_added_to_the_natural_size() {
        ListBox list(40, 20, nullptr);
        const QSize natural = list.sizeHint();
        QCOMPARE(list.natural_size(), natural);
        list.set_extra({120, 80});
        QCOMPARE(list.sizeHint(), natural + QSize(120, 80));
        QCOMPARE(list.natural_size(), natural);
        list.set_extra({-10000, -10000});
        QCOMPARE(list.sizeHint(), list.minimumSizeHint());
        QVERIFY(list.minimumSizeHint().height() >= 3 * list.row_height());
        QVERIFY(list.minimumSizeHint().width() < natural.width());

        ListBox line(40, 1, nullptr);
        QCOMPARE(line.minimumSizeHint().height(), line.natural_size().height());
    }
};

QTEST_MAIN(TestListBox)
#include "test_list_box.moc"
