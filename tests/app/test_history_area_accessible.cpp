// The history text area as a screen reader reads it: the window's text with "\n" line
// breaks, at the area's own offsets, and its lines, caret, selection and geometry.
#include "tests/support/app_fixture.h"

#include <QAccessible>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <memory>
#include <string>

namespace {

// The interface belongs to Qt's accessibility cache, so callers must not delete it. The area must
// not be null, which is why the tests verify it before calling this.
QAccessibleTextInterface* text_of(QPlainTextEdit* area) {
    return QAccessible::queryAccessibleInterface(area)->textInterface();
}

// One span as the interface reports it: its text and the half-open range [start, end). The offsets
// start at -1, so a call that leaves them unset can't pass for a span at 0.
struct At {
    QString text;
    int start = -1;
    int end = -1;
    bool operator==(const At&) const = default;
};

// QCOMPARE finds this overload by argument lookup and frees the returned string itself. A failed
// comparison then prints, for example, "é" [5, 6) instead of giving no values.
char* toString(const At& at) {
    return QTest::toString(QString("\"%1\" [%2, %3)").arg(at.text).arg(at.start).arg(at.end));
}

// Before and After mean the span next to the one that holds the offset, not the text that begins
// or ends at the offset itself.
enum class Where { At, Before, After };

At read(QAccessibleTextInterface* text, Where where, int offset,
        QAccessible::TextBoundaryType boundary) {
    At at;
    switch (where) {
    case Where::At: at.text = text->textAtOffset(offset, boundary, &at.start, &at.end); break;
    case Where::Before:
        at.text = text->textBeforeOffset(offset, boundary, &at.start, &at.end);
        break;
    case Where::After: at.text = text->textAfterOffset(offset, boundary, &at.start, &at.end); break;
    }
    return at;
}

// Two dates whose summaries hold a no-break space and letters beyond ASCII.
const std::string two_dates =
    json("{'2026-12-14': ['Caf\\u00e9\\u00a0order - lunch Target: 5 mins, Actual: 3.5 mins'], "
         "'2026-12-15': ['R\\u00e9union d\\u2019\\u00e9quipe \\u2013 \\u8cc7\\u6599\\u3092\\u8aad"
         "\\u3080 \\u2013 \\u043f\\u0440\\u043e\\u0432\\u0435\\u0440\\u0438\\u0442\\u044c', 'x']}");
// The no-break space stays U+00A0 here, so a reading that turned it into a plain space would fail.
// Offsets into this string count UTF-16 units, as the interface's offsets do.
const QString two_dates_text =
    QString::fromUtf8("2026-12-14:\n  - Café\u00a0order - lunch Target: 5 mins, Actual: 3.5 mins\n"
                      "\n"
                      "2026-12-15:\n  - Réunion d’équipe – 資料を読む – проверить\n  - x\n\n");

} // namespace

// Lets Where be a column of test data. It has to stand at global scope, outside the unnamed
// namespace, because the macro specialises a Qt template.
Q_DECLARE_METATYPE(Where)

class TestHistoryAreaAccessible : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> home_;
    // Built from *home_, so it is declared after it and is destroyed first.
    std::unique_ptr<AppUnderTest> app_;
    // Becomes null if the window is destroyed elsewhere, so the delete in cleanup() can't free it
    // twice.
    QPointer<QWidget> window_;

    // Writes the history before the window opens on it. Returns null when there is no window;
    // callers check that themselves, since QVERIFY can only return from a void function.
    QPlainTextEdit* open(const std::string& history) {
        home_->write_history(history);
        window_ = open_history(*app_);
        return window_ ? history_text_area(window_) : nullptr;
    }

private slots:
    // Qt Test runs this before every data row, not just every test function, so no row sees the
    // history of another.
    void init() {
        home_ = std::make_unique<TestHome>();
        app_ = std::make_unique<AppUnderTest>(*home_);
    }
    // Runs after failed tests too. The order is the reverse of construction: the window goes
    // before the app, and the app before the home it was built from.
    void cleanup() {
        delete window_;
        app_.reset();
        home_.reset();
    }

    void reads_the_shown_text_with_line_breaks_data() {
        QTest::addColumn<std::string>("history");
        QTest::addColumn<QString>("expected");
        // An empty string means that no history is written at all, unlike the next row, which
        // writes an empty object.
        QTest::newRow("no history") << std::string() << QString();
        QTest::newRow("empty object") << std::string("{}") << QString();
        QTest::newRow("a date without summaries")
            << json("{'2026-12-01': []}") << QString("2026-12-01:\n\n");
        QTest::newRow("no-break space and letters beyond ASCII") << two_dates << two_dates_text;
        // U+2028 and U+2029 each read as one "\n", so the offsets after them don't shift.
        QTest::newRow("separators typed into a summary")
            << json("{'d': ['a\\u2028b\\u2029c', 'tab\\there']}")
            << QString("d:\n  - a\nb\nc\n  - tab\there\n\n");
    }
    // The loop reads 9 characters at every 7th offset, so neighbouring pieces overlap by 2. The
    // last piece may end past the text: with the 13 characters of "2026-12-01:\n\n", the range [7,
    // 16) must give just the 6 that remain.
    void reads_the_shown_text_with_line_breaks() {
        QFETCH(std::string, history);
        QFETCH(QString, expected);
        // Both branches set window_, which cleanup() needs to delete the window.
        QPlainTextEdit* area =
            history.empty() ? history_text_area(window_ = open_history(*app_)) : open(history);
        QVERIFY(area);
        QAccessibleTextInterface* text = text_of(area);
        QVERIFY(text);
        QCOMPARE(text->characterCount(), expected.size());
        QCOMPARE(text->text(0, text->characterCount()), expected);
        QCOMPARE(QAccessible::queryAccessibleInterface(area)->text(QAccessible::Value), expected);
        // Offsets are one for one: every piece reads as the same piece of the text.
        for (int start = 0; start < expected.size(); start += 7)
            QCOMPARE(text->text(start, start + 9), expected.mid(start, 9));
    }

    void reads_by_line_word_and_paragraph_data() {
        QTest::addColumn<Where>("where");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
        QTest::addColumn<QString>("expected");
        const int summary = two_dates_text.indexOf("  - Réunion");
        const int second_date = two_dates_text.indexOf("2026-12-15");
        const int reunion = two_dates_text.indexOf("Réunion");
        QTest::newRow("the date's line")
            << Where::At << 3 << QAccessible::LineBoundary << QString("2026-12-14:\n");
        QTest::newRow("a summary's line")
            << Where::At << summary + 8 << QAccessible::LineBoundary
            << QString("  - Réunion d’équipe – 資料を読む – проверить\n");
        QTest::newRow("the line after the date")
            << Where::After << second_date << QAccessible::LineBoundary
            << two_dates_text.mid(summary, two_dates_text.indexOf("  - x") - summary);
        // The offset lies inside the date's line, yet the answer is the whole line before it. An
        // empty line is a span of its own, holding only its line break.
        QTest::newRow("the empty line before the date")
            << Where::Before << second_date + 2 << QAccessible::LineBoundary << QString("\n");
        QTest::newRow("a word with accents")
            << Where::At << reunion + 2 << QAccessible::WordBoundary << QString("Réunion");
        // The space is a span of its own: the word before it comes without it, and the word after
        // it is not reached yet.
        QTest::newRow("the word after it")
            << Where::After << reunion + 2 << QAccessible::WordBoundary << QString(" ");
        QTest::newRow("a character")
            << Where::At << reunion + 1 << QAccessible::CharBoundary << QString("é");
        // A paragraph here is a date with its summaries and the empty line that follows, up to the
        // next date, not a single line.
        QTest::newRow("the paragraph of a date")
            << Where::At << 5 << QAccessible::ParagraphBoundary << two_dates_text.left(second_date);
        QTest::newRow("the whole text")
            << Where::At << 5 << QAccessible::NoBoundary << two_dates_text;
    }
    void reads_by_line_word_and_paragraph() {
        QFETCH(Where, where);
        QFETCH(int, offset);
        QFETCH(QAccessible::TextBoundaryType, boundary);
        QFETCH(QString, expected);
        QPlainTextEdit* area = open(two_dates);
        QVERIFY(area);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        const At at = read(text_of(area), where, offset, boundary);
        QCOMPARE(at.text, expected);
        // Ties the reported offsets to the text: a right string with a wrong range fails here.
        QCOMPARE(at.text, two_dates_text.mid(at.start, at.end - at.start));
    }

    // The spans of one kind follow each other without gap or overlap, from the first
    // character to the last.
    void lines_cover_the_text_in_order_data() {
        QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
        QTest::newRow("characters") << QAccessible::CharBoundary;
        QTest::newRow("words") << QAccessible::WordBoundary;
        QTest::newRow("sentences") << QAccessible::SentenceBoundary;
        QTest::newRow("lines") << QAccessible::LineBoundary;
        QTest::newRow("paragraphs") << QAccessible::ParagraphBoundary;
    }
    void lines_cover_the_text_in_order() {
        QFETCH(QAccessible::TextBoundaryType, boundary);
        QPlainTextEdit* area = open(two_dates);
        QVERIFY(area);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        QAccessibleTextInterface* text = text_of(area);
        QString joined;
        At at = read(text, Where::At, 0, boundary);
        QCOMPARE(at.start, 0);
        // An empty span from After marks the end of the text. Each step starts where the last one
        // ended, so the walk moves forward and must finish.
        while (at.start < at.end) {
            joined += at.text;
            const At next = read(text, Where::After, at.start, boundary);
            if (next.start < next.end) {
                QCOMPARE(next.start, at.end);
                // Going back from the next span must give the same one, in text and in both
                // offsets.
                QCOMPARE(read(text, Where::Before, next.start, boundary), at);
            }
            at = next;
        }
        // Catches a walk that stops early, which the checks between neighbours would miss.
        QCOMPARE(joined, two_dates_text);
    }

    // The caret and the selection are the area's own, read and set in the same offsets.
    void caret_and_selection_are_the_areas() {
        QPlainTextEdit* area = open(two_dates);
        QVERIFY(area);
        QAccessibleTextInterface* text = text_of(area);
        const int reunion = two_dates_text.indexOf("Réunion");

        // The end is exclusive: 7 is the length of "Réunion", and the caret lands after its last
        // letter.
        text->setSelection(0, reunion, reunion + 7);
        QCOMPARE(area->textCursor().selectedText(), QString("Réunion"));
        QCOMPARE(text->selectionCount(), 1);
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(text->text(start, end), QString("Réunion"));
        QCOMPARE(text->cursorPosition(), reunion + 7);

        text->removeSelection(0);
        QVERIFY(!area->textCursor().hasSelection());
        QCOMPARE(text->selectionCount(), 0);
        // "2026-12-14:" takes offsets 0 to 10 and its line break 11, so 12 is the start of the
        // summary's line.
        text->setCursorPosition(12);
        QCOMPARE(area->textCursor().position(), 12);
        QCOMPARE(text->cursorPosition(), 12);
    }

    // Screen coordinates: where each character is drawn, and which one is at a point.
    void characters_are_found_where_they_are_drawn() {
        // Sixty dates, enough to need scrolling. Each takes 20 characters: "2026-10:" fills 0 to
        // 7, its line break is 8, "a" is at 13 and "b" at 15.
        std::string history = "{";
        for (int day = 10; day < 70; ++day)
            history +=
                (day > 10 ? ", " : "") + json("'2026-" + std::to_string(day) + "': ['a b c']");
        QPlainTextEdit* area = open(history + "}");
        QVERIFY(area);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        QAccessibleTextInterface* text = text_of(area);
        // Mapped to the screen, because characterRect() and offsetAtPoint() both work in screen
        // coordinates.
        const QRect viewport(area->viewport()->mapToGlobal(QPoint(0, 0)), area->viewport()->size());

        // In a date, at the end of its line, in a summary.
        for (const int offset : {0, 1, 8, 13, 15}) {
            const QRect drawn = text->characterRect(offset);
            QVERIFY2(viewport.contains(drawn.topLeft()), qPrintable(QString::number(offset)));
            QCOMPARE(text->offsetAtPoint(drawn.center()), offset);
        }
        QCOMPARE(text->offsetAtPoint(viewport.bottomRight() + QPoint(5, 5)), -1);

        // Scrolled down, the top left shows a later character; asked to, it scrolls to one.
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        const int top = text->offsetAtPoint(viewport.topLeft() + QPoint(8, 8));
        // Past 100 means that the first five dates have scrolled out of view.
        QVERIFY(top > 100);
        text->scrollToSubstring(14, 20);
        QVERIFY(viewport.contains(text->characterRect(14)));
        // The corner shows a character before 14 again, so the view has moved back to the first
        // date.
        QVERIFY(text->offsetAtPoint(viewport.topLeft() + QPoint(8, 8)) < 14);
    }

    // The area is read-only, for a screen reader as for the keyboard.
    void text_cannot_be_edited_through_the_interface() {
        QPlainTextEdit* area = open(json("{'d': ['a']}"));
        QVERIFY(area);
        // The interface exists even though the area is read-only; its calls must simply change
        // nothing.
        auto* editable = QAccessible::queryAccessibleInterface(area)->editableTextInterface();
        QVERIFY(editable);
        editable->insertText(3, QString("new\n"));
        editable->replaceText(0, 1, QString("D"));
        // Taken after the first two calls, so the deletion aims at the last character of whatever
        // text is there, [9, 10) when nothing has changed.
        const int count = text_of(area)->characterCount();
        editable->deleteText(count - 1, count);
        QCOMPARE(text_of(area)->text(0, text_of(area)->characterCount()), QString("d:\n  - a\n\n"));
    }
};

// Supplies a main() with the QApplication that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestHistoryAreaAccessible)
#include "test_history_area_accessible.moc"
