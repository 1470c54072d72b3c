#include "tasks/completion.h"

#include <QTest>

class TestCompletion : public QObject {
    Q_OBJECT

private slots:
    void minutes_spent_text_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");

        QTest::newRow("at once") << 0.0 << "0.0";
        QTest::newRow("7 s") << 7.0 << "0.12";
        QTest::newRow("7.5 s, exact tie to even") << 7.5 << "0.12";
        QTest::newRow("22.5 s, exact tie to even") << 22.5 << "0.38";
        QTest::newRow("4.5 s, just below the tie") << 4.5 << "0.07";
        QTest::newRow("30 s") << 30.0 << "0.5";
        QTest::newRow("90 s") << 90.0 << "1.5";
        QTest::newRow("180 s") << 180.0 << "3.0";
        QTest::newRow("3600 s") << 3600.0 << "60.0";
        QTest::newRow("6000 s") << 6000.0 << "100.0";
        QTest::newRow("59.7 s, just below 0.995") << 59.7 << "0.99";
        QTest::newRow("119.7 s, rounds up to a whole") << 119.7 << "2.0";
        QTest::newRow("0.29 s rounds to zero") << 0.29 << "0.0";
        QTest::newRow("0.3 s") << 0.3 << "0.01";
        QTest::newRow("36.6 s") << 36.6 << "0.61";
        QTest::newRow("a billion seconds") << 1e9 << "16666666.67";
        QTest::newRow("-90 s") << -90.0 << "-1.5";
        QTest::newRow("-4.5 s") << -4.5 << "-0.07";
        QTest::newRow("-7.5 s") << -7.5 << "-0.12";
        QTest::newRow("-180 s") << -180.0 << "-3.0";
    }

    void minutes_spent_text() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(::minutes_spent_text(seconds)), text);
    }

    void completion_summary_data() {
        QTest::addColumn<QString>("to_do");
        QTest::addColumn<QString>("description");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("summary");

        QTest::newRow("example") << "Report"
                                 << "outline" << qint64{30} << 90.0
                                 << "Report - outline Target: 30 mins, Actual: 1.5 mins";
        QTest::newRow("empty fields, negative target")
            << ""
            << "" << qint64{-5} << 0.0 << " -  Target: -5 mins, Actual: 0.0 mins";
        QTest::newRow("clock set back")
            << "a"
            << "b" << qint64{0} << -90.0 << "a - b Target: 0 mins, Actual: -1.5 mins";
        QTest::newRow("non-ASCII kept")
            << QString::fromUtf8("\u00e9t\u00e9") << "x" << qint64{1} << 7.5
            << QString::fromUtf8("\u00e9t\u00e9 - x Target: 1 mins, Actual: 0.12 mins");
    }

    void completion_summary() {
        QFETCH(QString, to_do);
        QFETCH(QString, description);
        QFETCH(qint64, target);
        QFETCH(double, seconds);
        QFETCH(QString, summary);

        const Task task{to_do.toStdString(), description.toStdString(), target};
        QCOMPARE(QString::fromStdString(::completion_summary(task, seconds)), summary);
    }
};

QTEST_GUILESS_MAIN(TestCompletion)
#include "test_completion.moc"
