// The program takes no command line: Qt's own options given to it change nothing. The
// application here is built the way main() builds it, from such a command line.
#include "app/desktop/qt_arguments.h"

#include <QApplication>
#include <QStyle>
#include <QTest>
#include <QWidget>

// main() passes a command line full of Qt options through QtArguments into the one QApplication,
// and the slots then inspect that application's global state for any trace of them.
class TestQtArguments : public QObject {
    Q_OBJECT

private slots:
    void qt_sees_only_the_program_name() {
        QCOMPARE(QCoreApplication::arguments().size(), 1);
        QVERIFY(QCoreApplication::arguments().first().endsWith("test_qt_arguments"));
    }

    void options_for_qt_change_nothing() {
        QCOMPARE(QApplication::layoutDirection(), Qt::LeftToRight);
        // Only the style asked for is ruled out, since the default style differs between
        // platforms.
        QVERIFY(QApplication::style()->name().compare("windows", Qt::CaseInsensitive) != 0);
        QCOMPARE(qApp->styleSheet(), QString());
        QWidget window;
        QCOMPARE(window.layoutDirection(), Qt::LeftToRight);
    }

    void no_arguments_at_all() {
        QtArguments none(0, nullptr);
        QCOMPARE(none.count(), 0);
        // Even an empty list ends in a null pointer, as argv does.
        QCOMPARE(none.values()[0], nullptr);
    }
};

int main(int argc, char* argv[]) {
    Q_UNUSED(argc);
    char reverse[] = "-reverse";
    char style[] = "-style";
    char windows[] = "windows";
    char stylesheet[] = "-stylesheet";
    char sheet[] = "file:///nonexistent.qss";
    char widgetcount[] = "-widgetcount";
    char* given[] = {argv[0], reverse, style, windows, stylesheet, sheet, widgetcount, nullptr};
    // Seven entries, the closing null not counted. QApplication keeps referring to the count and
    // array it is given, so this object is declared first to outlive it.
    QtArguments arguments(7, given);
    QApplication application(arguments.count(), arguments.values());
    TestQtArguments test;
    char* test_arguments[] = {argv[0], nullptr};
    // The test runner gets the program name alone, so options given to this executable are
    // ignored.
    return QTest::qExec(&test, 1, test_arguments);
}

#include "test_qt_arguments.moc"
