// The real message boxes: a box about a window that is not on screen yet (the start-up's
// warning about an unreadable file) waits for the window, and then stands over it. A question
// answers by its buttons and keys, reads to a screen reader, and gives the focus back.
#include "app/message_sink.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace {

// Closes the next modal box once it shows, noting its title and parent window.
struct BoxWatch {
    QString title;
    QPointer<QWidget> parent;

    void arm() {
        QTimer::singleShot(10, [this] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box) {
                arm();
                return;
            }
            title = box->windowTitle();
            parent = box->parentWidget();
            box->close();
        });
    }
};

// Runs `act` on the next modal box once it shows.
void when_a_box_shows(std::function<void(QMessageBox*)> act) {
    QTimer::singleShot(10, [act = std::move(act)]() mutable {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            when_a_box_shows(std::move(act));
            return;
        }
        act(box);
    });
}

QPushButton* button_of(QMessageBox* box, const QString& text) {
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

// The names a screen reader finds in the box, its own and its children's.
QStringList accessible_names(QWidget* box) {
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(box);
    QStringList names{node->text(QAccessible::Name)};
    for (int i = 0; i < node->childCount(); ++i)
        names << node->child(i)->text(QAccessible::Name);
    return names;
}

} // namespace

class TestMessageBoxes : public QObject {
    Q_OBJECT

private slots:
    void a_box_for_a_hidden_window_waits_for_it() {
        QWidget window;
        window.resize(300, 200);
        MessageBoxes boxes;
        BoxWatch watch;
        watch.arm();
        boxes.show(&window, MessageKind::Warning, "Saved Tasks Unreadable", "text");
        QTest::qWait(100);
        QVERIFY(watch.title.isEmpty()); // nothing shown alone on an empty screen

        window.show();
        QTRY_COMPARE(watch.title, QString("Saved Tasks Unreadable"));
        QCOMPARE(watch.parent.data(), &window);
    }

    void a_box_for_a_shown_window_shows_at_once() {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MessageBoxes boxes;
        BoxWatch watch;
        watch.arm();
        boxes.show(&window, MessageKind::Error, "Save Failed", "text");
        QCOMPARE(watch.title, QString("Save Failed")); // shown and dismissed before returning
    }

    void a_question_answers_by_its_buttons_and_keys_data() {
        QTest::addColumn<QString>("press"); // a key, or a button's text
        QTest::addColumn<bool>("act");
        QTest::newRow("Escape keeps") << "Escape" << false;
        QTest::newRow("Enter keeps: the default") << "Return" << false;
        QTest::newRow("Count It") << "Count It" << false;
        QTest::newRow("Leave It Out") << "Leave It Out" << true;
    }
    void a_question_answers_by_its_buttons_and_keys() {
        QFETCH(QString, press);
        QFETCH(bool, act);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit(&window);
        auto* focused = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(focused);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        focused->setFocus();
        QVERIFY(focused->hasFocus());

        const QString text = "The computer slept for 9 hours while \"Report\" was running. "
                             "Count that time as work on it?";
        bool seen = false;
        when_a_box_shows([&](QMessageBox* box) {
            seen = true;
            QCOMPARE(box->windowTitle(), QString("Time Away"));
            QCOMPARE(box->text(), text);
            QCOMPARE(box->icon(), QMessageBox::Question);
            QCOMPARE(box->buttons().size(), 2);
            QVERIFY(button_of(box, "Count It") && button_of(box, "Leave It Out"));
            QVERIFY(accessible_names(box).contains(text));
            const QAccessible::Role role = QAccessible::queryAccessibleInterface(box)->role();
            QVERIFY2(role == QAccessible::Dialog || role == QAccessible::AlertMessage,
                     qPrintable(qAccessibleRoleString(role)));
            if (press == "Escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (press == "Return")
                QTest::keyClick(box, Qt::Key_Return);
            else
                button_of(box, press)->click();
        });
        const bool answer =
            MessageBoxes().ask(&window, "Time Away", text, "Count It", "Leave It Out");
        QVERIFY(seen);
        QCOMPARE(answer, act);
        // The window keeps its focus widget; once it is active again, as the window manager
        // makes it when the box goes (the headless platform has none), the focus is back.
        QCOMPARE(window.focusWidget(), focused);
        window.activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), focused);
    }

    // The open question takes new words; with none open, nothing happens.
    void reword_changes_the_open_question() {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        MessageBoxes boxes;
        boxes.reword("nothing asked");
        QString shown;
        when_a_box_shows([&](QMessageBox* box) {
            boxes.reword("The computer slept for 3 hours");
            shown = box->text();
            box->close();
        });
        QVERIFY(!boxes.ask(&window, "Time Away", "The computer slept for 2 hours", "Count It",
                           "Leave It Out"));
        QCOMPARE(shown, QString("The computer slept for 3 hours"));
    }
};

QTEST_MAIN(TestMessageBoxes)
#include "test_message_boxes.moc"
