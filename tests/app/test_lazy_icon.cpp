// The window icon is decoded only when something asks for its images, once for all copies.
#include "app/desktop/lazy_icon.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

class TestLazyIcon : public QObject {
    Q_OBJECT

private slots:
    void builds_on_first_use_and_once_for_all_copies();
};

void TestLazyIcon::builds_on_first_use_and_once_for_all_copies() {
    int builds = 0;
    const QIcon icon = lazy_icon([&builds] {
        ++builds;
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return QIcon(QPixmap::fromImage(image));
    });

    // What setting a window icon and copying it to windows does, without drawing it.
    QIcon copy = icon;
    copy.detach();
    QVERIFY(!icon.isNull());
    QVERIFY(!copy.isNull());
    QCOMPARE(builds, 0);

    QCOMPARE(copy.pixmap(32).size(), QSize(32, 32));
    QCOMPARE(icon.pixmap(16).size(), QSize(16, 16));
    QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    QCOMPARE(builds, 1);
}

QTEST_MAIN(TestLazyIcon)
#include "test_lazy_icon.moc"
