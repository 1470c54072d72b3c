// How the program names itself to the desktop, and where its window icon comes from: the
// copy built into the program, given to the windows once the first one has been painted.
#include "app/desktop/desktop_identity.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

class TestDesktopIdentity : public QObject {
    Q_OBJECT

private slots:
    void names_the_program_and_its_launcher();
    void built_in_icon_arrives_after_the_first_paint();

private:
    QTemporaryDir icon_folders_;
};

void TestDesktopIdentity::names_the_program_and_its_launcher() {
    set_desktop_identity(*qApp);
    QCOMPARE(QApplication::applicationName(), QString("KELVOTH"));
    QCOMPARE(QApplication::applicationVersion(), QString(KELVOTH_EXPECTED_VERSION));
    QCOMPARE(QGuiApplication::desktopFileName(), QString("io.github.kelvoth.kelvoth"));
    QVERIFY(!QApplication::organizationName().isEmpty());
    QVERIFY(!QApplication::organizationDomain().isEmpty());
}

void TestDesktopIdentity::built_in_icon_arrives_after_the_first_paint() {
    // An icon theme as installing the program leaves it, hicolor holding the icon: the
    // program does not search it, and shows the same icon from its own copy.
    const QDir themes(icon_folders_.path());
    QVERIFY(themes.mkpath("hicolor/48x48/apps"));
    QFile index(themes.filePath("hicolor/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n"
                "[48x48/apps]\nSize=48\nType=Fixed\n");
    index.close();
    QVERIFY(QFile::copy(KELVOTH_ICON_DIR "/hicolor/48x48/apps/io.github.kelvoth.kelvoth.png",
                        themes.filePath("hicolor/48x48/apps/io.github.kelvoth.kelvoth.png")));
    QIcon::setThemeSearchPaths({icon_folders_.path()});
    QIcon::setThemeName("hicolor");

    set_desktop_identity(*qApp);
    QWidget window;
    QVERIFY(QApplication::windowIcon().isNull()); // nothing to pay for before the first paint
    window.show();
    QTRY_VERIFY(!QApplication::windowIcon().isNull());

    const QIcon icon = QApplication::windowIcon();
    QVERIFY(icon.name().isEmpty()); // not a theme icon
    QVERIFY(!window.windowIcon().isNull());
    // Every rendered size is there, so no size is scaled up from a smaller one.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)),
                 qPrintable(QString::number(size)));
        QCOMPARE(icon.pixmap(size).size(), QSize(size, size));
    }
}

QTEST_MAIN(TestDesktopIdentity)
#include "test_desktop_identity.moc"
