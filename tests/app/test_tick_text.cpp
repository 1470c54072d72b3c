// The texts the two ticks show, apart from any window.
#include "app/tick_text.h"

#include <QTest>

class TestTickText : public QObject {
    Q_OBJECT

private slots:
    void elapsed_text_shows_whole_minutes_and_seconds_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("start") << 0.0 << "00:00";
        QTest::newRow("seconds only") << 7.0 << "00:07";
        QTest::newRow("fraction cut off below a minute") << 59.999 << "00:59";
        QTest::newRow("one minute") << 60.0 << "01:00";
        QTest::newRow("minutes past an hour are not folded into hours") << 65.0 * 60 + 3 << "65:03";
        // The fraction goes first, and 3725 is 62 × 60 + 5.
        QTest::newRow("1 h 2 min 5.5 s") << 3725.5 << "62:05";
        QTest::newRow("three-digit minutes") << 125.0 * 60 << "125:00";
        // 86459 s is 1440 × 60 + 59; two digits are the least the minutes take, not the most.
        QTest::newRow("a day") << 24.0 * 3600 + 59 << "1440:59";
        // Cutting toward zero turns -0.5 into 0; rounding down would give -1 and the text "-1:59".
        QTest::newRow("fraction toward zero below zero") << -0.5 << "00:00";
        // Below zero the minutes round down and the seconds stay within 0 to 59: -1 s is minute -1
        // plus 59 s, since -60 + 59 = -1. In the same way -61 is -120 + 59, shown as "-2:59".
        QTest::newRow("one second before the start") << -1.0 << "-1:59";
        QTest::newRow("one minute before") << -60.0 << "-1:00";
        QTest::newRow("61 seconds before") << -61.0 << "-2:59";
        QTest::newRow("ten minutes before") << -600.0 << "-10:00";
    }
    void elapsed_text_shows_whole_minutes_and_seconds() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        // The function returns a std::string, converted so that both sides of the comparison are
        // QString.
        QCOMPARE(QString::fromStdString(elapsed_text(seconds)), text);
    }

    void datetime_text_is_zero_padded_24_hour_time_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("morning") << QDateTime(QDate(2026, 12, 15), QTime(9, 0, 0))
                                 << "Date/Time: 2026-12-15 09:00:00";
        QTest::newRow("every field one digit")
            << QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)) << "Date/Time: 2027-01-02 03:04:05";
        QTest::newRow("afternoon, last second of the year")
            << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59))
            << "Date/Time: 2026-12-31 23:59:59";
        QTest::newRow("midnight") << QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0))
                                  << "Date/Time: 2027-01-01 00:00:00";
        // 999 ms are dropped, not rounded, so the second stays 15 and does not become 16.
        QTest::newRow("milliseconds not shown")
            << QDateTime(QDate(2026, 6, 30), QTime(12, 30, 15, 999))
            << "Date/Time: 2026-06-30 12:30:15";
    }
    void datetime_text_is_zero_padded_24_hour_time() {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        QCOMPARE(datetime_text(time), text);
    }
};

QTEST_GUILESS_MAIN(TestTickText)
#include "test_tick_text.moc"
