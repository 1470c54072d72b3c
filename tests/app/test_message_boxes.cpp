// The real message boxes: a box about a window that is not on screen yet (the start-up's
// warning about an unreadable file) waits for the window, and then stands over it.
#include "app/message_sink.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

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
};

QTEST_MAIN(TestMessageBoxes)
#include "test_message_boxes.moc"
