// The real program started where no display can be reached, as from a terminal over ssh: one
// line that says so, exit status 1, no abort, and neither file touched.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestWithoutDisplay : public QObject {
    Q_OBJECT

private slots:
    void says_so_and_exits_data() {
        QTest::addColumn<QString>("display");
        QTest::newRow("no display named") << QString();
        QTest::newRow("a display nobody serves") << ":4242";
    }
    void says_so_and_exits() {
        QFETCH(QString, display);
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        if (!display.isEmpty())
            environment.insert("DISPLAY", display);
        environment.insert("HOME", home.path());
        environment.insert("XDG_RUNTIME_DIR", home.path());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(KELVOTH_PROGRAM), {});
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit); // not killed by abort()
        QCOMPARE(program.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(program.readAllStandardError()),
                 QString("KELVOTH needs a graphical desktop session: no display was found.\n"));
        QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestWithoutDisplay)
#include "test_without_display.moc"
