// Where a new window opens: centred over the window it belongs to, and kept on the screen.
#include "app/placement.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

// Each row pairs an owner rectangle with the place expected for a 100 by 50 window, both relative
// to the primary screen's available area, so the rows hold wherever that area starts. The test
// shifts both by the area's corner, calls centre_over and compares the frame.
class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    void window_opens_centred_over_its_owner_data() {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QRect>("expected"); // relative to the screen's available area
        // The owner's middle is 100 + 300 / 2 = 250 across and 100 + 200 / 2 = 200 down; less half
        // the window, 200 and 175.
        QTest::newRow("owner well inside") << QRect(100, 100, 300, 200) << QRect(200, 175, 100, 50);
        QTest::newRow("owner smaller than the window")
            << QRect(100, 100, 40, 20) << QRect(70, 85, 100, 50);
        QTest::newRow("owner off the left and top")
            << QRect(-200, -200, 100, 100) << QRect(0, 0, 100, 50);
        QTest::newRow("owner off the right and bottom")
            << QRect(10000, 10000, 100, 100) << QRect(-100, -50, 100, 50);
    }
    void window_opens_centred_over_its_owner() {
        QFETCH(QRect, owner);
        QFETCH(QRect, expected);
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        // A negative edge counts back from the far side: -100 in a room 800 wide becomes 700. This
        // must precede the translate, which can change the sign.
        if (expected.left() < 0)
            expected.moveLeft(room.width() + expected.left());
        if (expected.top() < 0)
            expected.moveTop(room.height() + expected.top());
        expected.translate(room.topLeft());

        QWidget owner_window;
        owner_window.setGeometry(owner.translated(room.topLeft()));
        QWidget window;
        window.resize(100, 50);
        centre_over(&window, &owner_window);
        QCOMPARE(window.frameGeometry(), expected);
    }
};

QTEST_MAIN(TestPlacement)
#include "test_placement.moc"
