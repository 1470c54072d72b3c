// The history window: one new window per press, listing the history file by date, or
// saying why it cannot.
#include "app/list_box.h"
#include "storage/history.h"
#include "tests/support/app_fixture.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>

#include <optional>
#include <string>

namespace {

QPushButton* close_button(QWidget* window) {
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Close"))
            return button;
    return nullptr;
}

void delete_closed_windows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestHistoryWindow : public QObject {
    Q_OBJECT

private slots:
    // Windows left open by a failed test must not be counted by the next one.
    void cleanup() { close_history_windows(); }

    void opens_empty_without_a_history_file() {
        TestHome home;
        AppUnderTest app(home);
        QWidget* window = open_history(app);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QString("Historical Data"));
        QCOMPARE(window->size(), QSize(500, 400));
        QCOMPARE(window->windowModality(), Qt::NonModal);
        QVERIFY(history_text_area(window));
        QCOMPARE(history_text_area(window)->toPlainText(), QString());
        QVERIFY(close_button(window));
        QVERIFY(close_button(window)->isVisible());
        QVERIFY(window->rect().contains(close_button(window)->geometry()));
        QVERIFY(app.messages->boxes.empty());
        QVERIFY(!home.history()); // reading creates nothing
    }

    void lists_the_history_by_date() {
        TestHome home;
        home.write_history(R"({"2026-12-15": ["a", "b"], "2026-12-01": [], "2026-12-16": ["c"]})");
        AppUnderTest app(home);
        QWidget* window = open_history(app);
        QVERIFY(window);
        QCOMPARE(history_text_area(window)->toPlainText(),
                 QString("2026-12-15:\n  - a\n  - b\n\n2026-12-01:\n\n2026-12-16:\n  - c\n\n"));
        QVERIFY(history_text_area(window)->isReadOnly());
        QVERIFY(app.messages->boxes.empty());
    }

    void long_summary_wraps_at_word_boundaries() {
        TestHome home;
        const QString summary =
            "Write the quarterly report - collect the figures from every team and check them "
            "twice Target: 120 mins, Actual: 131.5 mins";
        home.write_history("{\"2026-12-15\": [\"" + summary.toStdString() + "\"]}");
        AppUnderTest app(home);
        QWidget* window = open_history(app);
        QVERIFY(window);
        QPlainTextEdit* area = history_text_area(window);
        QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(area->lineWrapMode() != QPlainTextEdit::NoWrap);

        // Each date is one paragraph of the area, its lines ended by line separators.
        const QTextBlock block = area->document()->firstBlock();
        const int start = block.text().indexOf("  - " + summary);
        QVERIFY(start > 0);
        const int end = start + 4 + static_cast<int>(summary.size());
        QTextLayout* layout = block.layout();
        QVERIFY(layout);
        // The area lays a paragraph out when it is first needed; asking for its size is such a
        // need, so no paint has to be waited for.
        QVERIFY(!area->document()->documentLayout()->blockBoundingRect(block).isEmpty());
        QVERIFY(layout->lineForTextPosition(start).lineNumber() <
                layout->lineForTextPosition(end - 1).lineNumber());
        for (int i = layout->lineForTextPosition(start).lineNumber();
             i < layout->lineForTextPosition(end - 1).lineNumber(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QString text = block.text().mid(line.textStart(), line.textLength());
            QVERIFY2(text.endsWith(' '), qPrintable(text)); // no word cut in two
        }
    }

    // A summary longer than the program lets a task be, typed into the file by hand, shows its
    // start and how many characters follow, cut where a character ends; the file is left as
    // it is, and a screen reader reads what is shown.
    void very_long_summaries_show_their_start_data() {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("shown");
        const QString end = " Target: 5 mins, Actual: 1.5 mins";
        const auto of_length = [&end](const QString& start, qsizetype length) {
            return start + QString(length - start.size() - end.size(), u'a') + end;
        };
        const QString thousand = of_length("Report - ", 1000);
        QTest::newRow("1,000 characters") << thousand << thousand;
        const QString two_thousand = of_length("\U0001F600 Report - ", 2000);
        QTest::newRow("2,000 characters") << two_thousand << two_thousand;
        const QString one_more = of_length("Report - ", 2001);
        QTest::newRow("2,001 characters")
            << one_more << one_more.left(2000) + "\u2026 (1 more character)";
        const QString long_one = of_length("Report - ", 200000);
        QTest::newRow("200,000 characters")
            << long_one << long_one.left(2000) + "\u2026 (198,000 more characters)";
        const QString longest = of_length("Report - ", 1000000);
        QTest::newRow("1,000,000 characters")
            << longest << longest.left(2000) + "\u2026 (998,000 more characters)";
        const QString emoji = QString(1999, u'a') + QString("\U0001F600").repeated(50000);
        QTest::newRow("a surrogate pair across the cut")
            << emoji << QString(1999, u'a') + "\u2026 (100,000 more characters)";
        const QString accent = QString(1999, u'a') + QString("e\u0301").repeated(100);
        QTest::newRow("an accent across the cut")
            << accent << QString(1999, u'a') + "\u2026 (200 more characters)";
    }

    void very_long_summaries_show_their_start() {
        QFETCH(QString, summary);
        QFETCH(QString, shown);
        TestHome home;
        const std::string history = "{\"2026-12-15\": [\"a\", \"" + summary.toStdString() +
                                    "\", \"b\"], \"2026-12-16\": [\"c\"]}";
        home.write_history(history);
        AppUnderTest app(home);
        QWidget* window = open_history(app);
        QVERIFY(window);
        QPlainTextEdit* area = history_text_area(window);
        const QString text =
            "2026-12-15:\n  - a\n  - " + shown + "\n  - b\n\n2026-12-16:\n  - c\n\n";
        QCOMPARE(area->toPlainText(), text);
        QVERIFY(app.messages->boxes.empty());
        QCOMPARE(home.history(), std::optional<std::string>(history));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(area);
        QCOMPARE(accessible->text(QAccessible::Value), text);
    }

    // The area is filled date by date, not by setPlainText of the whole text; whatever the
    // summaries hold, it must read exactly as that text would.
    void reads_as_the_whole_text_would_data() {
        QTest::addColumn<std::string>("history");
        QTest::newRow("empty object") << std::string("{}");
        QTest::newRow("dates with and without summaries")
            << std::string(R"({"2026-12-15": ["a", "", "b"], "2026-12-01": [], "x": ["c"]})");
        QTest::newRow("line breaks inside summaries")
            << std::string(R"({"d": ["one\ntwo", "three\r\nfour", "five\rsix", "\n"]})");
        QTest::newRow("separators and spaces inside summaries")
            << std::string(R"({"d": ["a\u2028b", "c\u2029d", "e\u00a0f", "\tg  "]})");
        QTest::newRow("non-ASCII") << std::string(R"({"\u65e5": ["\ud83d\ude00 caf\u00e9"]})");
        // One hand-edited value hides nothing: every date shows, the value in its place, and
        // a line above the dates says so.
        QTest::newRow("odd values, counted above the dates")
            << std::string(R"({"2026-12-14": 7, "2026-12-15": ["a", null, "b"]})");
        // A long date goes on in new paragraphs; the text reads the same across each break.
        const auto summaries = [](int count) {
            std::string list = R"("s0")";
            for (int i = 1; i < count; ++i)
                list += ", \"s" + std::to_string(i) + '"';
            return list;
        };
        QTest::newRow("a date of 450 summaries")
            << R"({"2026-12-14": [)" + summaries(450) + R"(], "2026-12-15": ["a"]})";
        QTest::newRow("a date that ends where a paragraph does")
            << R"({"2026-12-14": [)" + summaries(199) + R"(], "2026-12-15": ["a"]})";
    }

    void reads_as_the_whole_text_would() {
        QFETCH(std::string, history);
        TestHome home;
        home.write_history(history);
        AppUnderTest app(home);
        QWidget* window = open_history(app);
        QVERIFY(window);
        QPlainTextEdit whole;
        whole.setPlainText(QString::fromStdString(history_text(history).value()));
        QCOMPARE(history_text_area(window)->toPlainText(), whole.toPlainText());
        // The area lays a paragraph out whole whenever any of it shows: none may be long.
        for (QTextBlock block = history_text_area(window)->document()->begin(); block.isValid();
             block = block.next())
            QVERIFY2(block.text().count(QChar::LineSeparator) < 200,
                     qPrintable(block.text().left(80)));
        QVERIFY(app.messages->boxes.empty());
        QCOMPARE(history_text_area(window)->toPlainText().startsWith("2 values are not"),
                 history.find("null") != std::string::npos);
    }

    void unreadable_history_shows_why_data() {
        QTest::addColumn<QByteArray>("history"); // "<folder>" puts a folder there
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << QByteArray("<folder>") << QString("folder");
        QTest::newRow("empty") << QByteArray("") << QString("not valid JSON");
        QTest::newRow("invalid JSON")
            << QByteArray("{\"2026-12-15\": [\"a\"") << QString("not valid JSON");
        QTest::newRow("byte-order mark")
            << QByteArray("\xef\xbb\xbf{}") << QString("byte-order mark");
        QTest::newRow("not an object") << QByteArray("[]") << QString("not a JSON object");
    }
    void unreadable_history_shows_why() {
        QFETCH(QByteArray, history);
        QFETCH(QString, reason);
        TestHome home;
        if (history == "<folder>")
            QVERIFY(QDir(home.path()).mkdir("task_history.json"));
        else
            home.write_history(history.toStdString());
        AppUnderTest app(home);

        QWidget* window = open_history(app);
        QVERIFY(window);
        const QString text = history_text_area(window)->toPlainText();
        QVERIFY2(text.contains(home.history_path()), qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        QVERIFY(close_button(window));
        QVERIFY(app.messages->boxes.empty());
        if (history != "<folder>")
            QCOMPARE(home.history(), std::optional<std::string>(history.toStdString()));

        close_button(window)->click();
        delete_closed_windows();
        QVERIFY(history_windows().isEmpty());
    }

    void close_ends_only_its_own_window() {
        TestHome home;
        home.write_history(R"({"2026-12-15": ["a"]})");
        AppUnderTest app(home);
        QPointer<QWidget> first = open_history(app);
        QPointer<QWidget> second = open_history(app);
        QVERIFY(first && second);
        QVERIFY(first != second);
        QCOMPARE(history_windows().size(), 2);

        close_button(first)->click();
        delete_closed_windows();
        QVERIFY(!first);
        QVERIFY(second);
        QVERIFY(second->isVisible());
        QCOMPARE(history_windows(), QList<QWidget*>{second.data()});
        QCOMPARE(history_text_area(second)->toPlainText(), QString("2026-12-15:\n  - a\n\n"));
        QVERIFY(app->root->isEnabled());
    }

    void open_window_keeps_what_it_read() {
        TestHome home;
        home.write_history(R"({"2026-12-14": ["old"]})");
        AppUnderTest app(home);
        QWidget* before = open_history(app);
        QVERIFY(before);
        history_text_area(before)->appendPlainText("typed by the user");

        app->wrap_up_button->click();
        QCOMPARE(history_text_area(before)->toPlainText(),
                 QString("2026-12-14:\n  - old\n\n\ntyped by the user"));
        QWidget* after = open_history(app);
        QVERIFY(after);
        QCOMPARE(history_text_area(after)->toPlainText(),
                 QString("2026-12-14:\n  - old\n\n2026-12-15:\n\n"));

        // What was typed is never written back.
        close_button(before)->click();
        delete_closed_windows();
        QCOMPARE(home.history(),
                 std::optional<std::string>(R"({"2026-12-14": ["old"], "2026-12-15": []})"));
    }

    // Escape closes the window wherever its focus is, and only that window; other keys go
    // to the text area as typing.
    void escape_closes_the_window_data() {
        QTest::addColumn<bool>("focus_on_close_button");
        QTest::newRow("focus in the text area") << false;
        QTest::newRow("focus on Close") << true;
    }
    void escape_closes_the_window() {
        QFETCH(bool, focus_on_close_button);
        TestHome home;
        AppUnderTest app(home);
        QPointer<QWidget> other = open_history(app);
        QPointer<QWidget> window = open_history(app);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget* focus = focus_on_close_button ? static_cast<QWidget*>(close_button(window))
                                               : history_text_area(window);
        focus->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focus, Qt::Key_X);
        QVERIFY(window->isVisible());
        QTest::keyClick(focus, Qt::Key_Escape);
        delete_closed_windows();
        QVERIFY(!window);
        QVERIFY(other);
        QVERIFY(other->isVisible());
        QVERIFY(app->root->isEnabled());
    }

    // A dialog of the main window in the window system's eyes, which makes it transient for
    // the main window, and opened over it.
    void opens_over_the_main_window_as_its_child() {
        TestHome home;
        AppUnderTest app(home);
        app->root->show();
        QVERIFY(QTest::qWaitForWindowExposed(app->root));
        app->root->move(40, 30);
        QWidget* window = open_history(app);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->parentWidget(), app->root);
        QCOMPARE(window->windowType(), Qt::Dialog);
        QCOMPARE(window->windowModality(), Qt::NonModal);
        QCOMPARE(window->windowHandle()->transientParent(), app->root->windowHandle());
        // Over the main window, and on the screen, which here is smaller than the main window.
        QVERIFY(app->root->frameGeometry().contains(window->frameGeometry()));
        QVERIFY(window->screen()->availableGeometry().contains(window->frameGeometry()));
    }

    void text_area_is_named_for_screen_readers() {
        TestHome home;
        AppUnderTest app(home);
        QWidget* window = open_history(app);
        QVERIFY(window);
        QAccessibleInterface* area =
            QAccessible::queryAccessibleInterface(history_text_area(window));
        QCOMPARE(area->role(), QAccessible::EditableText);
        QCOMPARE(area->text(QAccessible::Name), QString("Historical Data"));
        QVERIFY(area->state().readOnly && !area->state().editable && area->state().multiLine);
    }

    // What the window shows is what was filed: typing, deleting and pasting change nothing,
    // while the text can still be selected and copied, and read from the top with the caret.
    void the_history_can_be_read_and_copied_but_not_edited() {
        TestHome home;
        home.write_history(R"({"2026-12-14": ["old"], "2026-12-15": ["a", "b"]})");
        AppUnderTest app(home);
        QWidget* window = open_history(app);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QPlainTextEdit* area = history_text_area(window);
        const QString shown = area->toPlainText();
        QCOMPARE(area->textCursor().position(), 0);
        area->setFocus(Qt::TabFocusReason);

        QTest::keyClicks(area, "typed");
        QTest::keyClick(area, Qt::Key_Return);
        QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(area, Qt::Key_Delete);
        QTest::keyClick(area, Qt::Key_Backspace);
        QGuiApplication::clipboard()->setText("pasted");
        QTest::keyClick(area, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(area->toPlainText(), shown);

        QTest::keyClick(area, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(area, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), shown);

        // The caret moves by line, and Tab leaves the text for "Close".
        QTest::keyClick(area, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(area, Qt::Key_Down);
        QCOMPARE(area->textCursor().position(), QString("2026-12-14:\n").size()); // "  - old"
        QTest::keyClick(area, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), close_button(window));
        QCOMPARE(area->toPlainText(), shown);
    }

    void selecting_history_text_drops_the_queue_selection() {
        TestHome home;
        home.write_history(R"({"2026-12-15": ["a"]})");
        AppUnderTest app(home);
        app.add("Report", "outline", "30");
        app.add("Mail", "", "5");
        app.select_queue_row(1);
        QCOMPARE(app->selected_task, std::optional<Task>(Task{"Mail", "", 5}));

        QWidget* window = open_history(app);
        QVERIFY(window);
        history_text_area(window)->selectAll();
        QVERIFY(!app->selected_task);
        QCOMPARE(app->to_do_listbox->selected_row(), -1);

        // Selecting in the queue again takes the selection back from the text area.
        app.select_queue_row(0);
        QCOMPARE(app->selected_task, std::optional<Task>(Task{"Report", "outline", 30}));
        QVERIFY(!history_text_area(window)->textCursor().hasSelection());

        // A closed window leaves the shared selection working.
        close_button(window)->click();
        delete_closed_windows();
        app->to_do_entry->setText("x");
        app->to_do_entry->selectAll();
        QVERIFY(!app->selected_task);
        QCOMPARE(app->to_do_listbox->selected_row(), -1);
    }
};

QTEST_MAIN(TestHistoryWindow)
#include "test_history_window.moc"
