/*
 * Checks that a free function turns text into a signed 64-bit count of minutes, or into an empty
 * optional when the text is refused. Qt Test calls parse_minutes_data first to fill a table, then
 * runs parse_minutes once per row, so a new case needs only a new row. A separate slot covers
 * input whose buffer runs on past the view.
 */
#include "tasks/minutes.h"

#include <QTest>

#include <limits>
#include <optional>

class TestMinutes : public QObject {
    Q_OBJECT

private slots:
    void parse_minutes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("minutes");

        const auto ok = [](const char* name, const QString& text, qint64 minutes) {
            QTest::newRow(name) << text << true << minutes;
        };
        // The zero only fills the column; parse_minutes skips the value comparison for refused
        // rows.
        const auto refused = [](const char* name, const QString& text) {
            QTest::newRow(name) << text << false << qint64{0};
        };

        ok("plain", "15", 15);
        ok("spaces around", "  15   ", 15);
        ok("plus sign", "+15", 15);
        ok("leading zero", "015", 15);
        // An underscore needs a digit on both sides, but groups need not have three digits.
        ok("underscore", "1_5", 15);
        ok("thousands", "1_000", 1000);
        ok("all parts", " +0_1_000 ", 1000);
        ok("zero", "0", 0);
        ok("negative", "-5", -5);
        ok("minus zero", "-0", 0);
        ok("tabs and newlines around", "\t\n15\r\n\t", 15);
        ok("form feed and vertical tab", "\f15\v", 15);

        refused("decimal", "15.5");
        refused("unit", "15 min");
        refused("empty", "");
        refused("spaces only", "   ");
        refused("double underscore", "1__5");
        refused("leading underscore", "_15");
        refused("trailing underscore", "15_");
        refused("underscore after sign", "+_1");
        refused("plus alone", "+");
        refused("minus alone", "-");
        refused("space inside", "1 5");
        refused("space after sign", "- 5");
        refused("two signs", "++1");
        refused("minus plus", "-+1");
        refused("hexadecimal", "0x10");
        refused("exponent", "1e3");
        // These are one and five in another script: only ASCII digits count, even where Unicode
        // classes a character as a digit.
        refused("Arabic-Indic digits", QString::fromUtf8("\u0661\u0665"));
        refused("full-width digits", QString::fromUtf8("\uFF11\uFF15"));
        refused("no-break space around", QString::fromUtf8("\u00A015\u00A0"));

        ok("largest", "9223372036854775807", Q_INT64_C(9223372036854775807));
        ok("largest with separators", "9_223_372_036_854_775_807", Q_INT64_C(9223372036854775807));
        refused("largest plus one", "9223372036854775808");
        // The magnitude is one above the largest positive value, so accumulating it as a positive
        // qint64 and negating afterwards would overflow.
        ok("smallest", "-9223372036854775808", std::numeric_limits<qint64>::min());
        refused("smallest minus one", "-9223372036854775809");
        // Past 64 unsigned bits a wrapping accumulator would come back to small values.
        refused("two to the 64", "18446744073709551616");
        // Modulo two to the 64 this is exactly 15, a believable wrong answer.
        refused("two to the 64 plus 15", "18446744073709551631");
        refused("thirty nines", "999999999999999999999999999999");
        // Eleven zeros precede nineteen digits, so the range limit applies to the value, not to
        // the digit count.
        ok("thirty digits with leading zeros", "000000000009223372036854775807",
           Q_INT64_C(9223372036854775807));
        ok("negative thirty digits with leading zeros", "-000000000009223372036854775808",
           std::numeric_limits<qint64>::min());
    }

    void parse_minutes() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(qint64, minutes);

        // The view below only borrows these bytes, so they need a named owner that outlives the
        // call.
        const QByteArray utf8 = text.toUtf8();
        // The leading :: is required, since the slot of the same name hides the free function
        // here.
        const std::optional<std::int64_t> parsed = ::parse_minutes(
            std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
        // A mismatch leaves the slot here, so the dereference below never meets an empty optional.
        QCOMPARE(parsed.has_value(), accepted);
        if (accepted)
            QCOMPARE(qint64{*parsed}, minutes);
    }

    void parse_minutes_stops_at_the_view_end() {
        // The form hands over a view; characters past its end are not part of the number.
        const std::string_view text("15x", 2);
        QCOMPARE(::parse_minutes(text), std::optional<std::int64_t>(15));
    }
};

QTEST_GUILESS_MAIN(TestMinutes)
#include "test_minutes.moc"
