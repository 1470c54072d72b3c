/*
 * Checks the one-line summary of a finished task in both directions: seconds into the minutes text
 * and the whole line, then the line back into its figures and the task's two texts. Reading has
 * two stages: read_completion_summary takes the figures off the end, and split_task_line divides
 * the task line that remains. The last test chains the writer and both stages, so a change to the
 * written form has to be made on both sides at once. The refusal rows pin how strict the reader
 * is.
 */
#include "tasks/completion.h"

#include <QTest>

#include <limits>

namespace {

// The length comes from the view, because a view into a longer text has no null at its end.
// Decoding to QString also lets a failed comparison print the text.
QString as_qstring(std::string_view view) {
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

} // namespace

// A slot named with _data at its end fills the table for the slot of the same name, which then
// runs once for each row. Columns are fetched by name and type, so a renamed or retyped column has
// to change in both slots.
class TestCompletion : public QObject {
    Q_OBJECT

private slots:
    // The expected text is seconds / 60 to two decimals, with a last zero dropped but one decimal
    // kept: 180 s gives 3.00 and so "3.0", 30 s gives 0.50 and so "0.5".
    void minutes_spent_text_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");

        QTest::newRow("at once") << 0.0 << "0.0";
        QTest::newRow("7 s") << 7.0 << "0.12";
        // 7.5 / 60 is 0.125, which a double holds exactly, so this is a true tie. It goes to the
        // even digit, 0.12, where rounding halves up would give 0.13.
        QTest::newRow("7.5 s, exact tie to even") << 7.5 << "0.12";
        // The other side of the same rule: 0.375 is exact too, and its 7 is odd, so the tie goes
        // up to 0.38.
        QTest::newRow("22.5 s, exact tie to even") << 22.5 << "0.38";
        // 0.075 has no exact double, and the nearest one lies just below it, so the result is
        // 0.07. Rounding the decimal digits instead of the stored value would give 0.08.
        QTest::newRow("4.5 s, just below the tie") << 4.5 << "0.07";
        QTest::newRow("30 s") << 30.0 << "0.5";
        QTest::newRow("90 s") << 90.0 << "1.5";
        QTest::newRow("180 s") << 180.0 << "3.0";
        QTest::newRow("3600 s") << 3600.0 << "60.0";
        QTest::newRow("6000 s") << 6000.0 << "100.0";
        QTest::newRow("59.7 s, just below 0.995") << 59.7 << "0.99";
        // The double nearest 1.995 lies just above it, so the carry runs through both decimals
        // into the whole part and leaves 2.00, written "2.0".
        QTest::newRow("119.7 s, rounds up to a whole") << 119.7 << "2.0";
        QTest::newRow("0.29 s rounds to zero") << 0.29 << "0.0";
        // 0.3 / 60 is 0.005, stored slightly above the tie, so this is 0.01, while 0.29 s in the
        // row before gives 0.0048 and falls to zero.
        QTest::newRow("0.3 s") << 0.3 << "0.01";
        QTest::newRow("36.6 s") << 36.6 << "0.61";
        QTest::newRow("a billion seconds") << 1e9 << "16666666.67";
        // Negative times come from a clock set back. They round by the same rule as positive ones
        // and carry a minus sign: -7.5 s is -0.12, as 7.5 s is 0.12.
        QTest::newRow("-90 s") << -90.0 << "-1.5";
        QTest::newRow("-4.5 s") << -4.5 << "-0.07";
        QTest::newRow("-7.5 s") << -7.5 << "-0.12";
        QTest::newRow("-180 s") << -180.0 << "-3.0";
    }

    void minutes_spent_text() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        // The leading :: is needed: inside the class the bare name finds this slot, which takes no
        // arguments.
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
        // With both texts empty the separator " - " stays, and the space before "Target:" follows
        // it, hence two spaces in a row.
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

    // Read from the end: whatever the task line holds, the last figures are the ones written.
    void reads_the_written_form_data() {
        // The actual is expected twice, as a number and as the characters it was read from, so
        // "60.0" has to keep its decimal as well as its value.
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("task_line");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<double>("actual");
        QTest::addColumn<QString>("actual_text");

        QTest::newRow("ordinary") << "Report - outline Target: 30 mins, Actual: 1.5 mins"
                                  << "Report - outline" << qint64{30} << 1.5 << "1.5";
        // The first " Target: " belongs to the name. A search from the front would read 5 as the
        // target, the one from the end finds 30.
        QTest::newRow("name holding Target and -")
            << "Beat Target: 5 - me - x Target: 30 mins, Actual: 0.12 mins"
            << "Beat Target: 5 - me - x" << qint64{30} << 0.12 << "0.12";
        // The description holds a complete tail of its own. The last tail, 3 and 4.0, gives the
        // figures, and the earlier one stays untouched in the task line.
        QTest::newRow("description holding a whole tail")
            << "a - b Target: 1 mins, Actual: 2.0 mins Target: 3 mins, Actual: 4.0 mins"
            << "a - b Target: 1 mins, Actual: 2.0 mins" << qint64{3} << 4.0 << "4.0";
        // Here " mins, Actual: " occurs twice, first inside the description. Taking the first
        // would leave no number for the actual, so the label has to be looked for from the end.
        QTest::newRow("description ending in the actual's label")
            << "a - b mins, Actual: Target: 7 mins, Actual: 60.0 mins"
            << "a - b mins, Actual:" << qint64{7} << 60.0 << "60.0";
        QTest::newRow("empty fields, negative target") << " -  Target: -5 mins, Actual: 0.0 mins"
                                                       << " - " << qint64{-5} << 0.0 << "0.0";
        QTest::newRow("zero target") << "a - b Target: 0 mins, Actual: 3.0 mins"
                                     << "a - b" << qint64{0} << 3.0 << "3.0";
        QTest::newRow("clock set back") << "a - b Target: 10 mins, Actual: -1.5 mins"
                                        << "a - b" << qint64{10} << -1.5 << "-1.5";
        QTest::newRow("just under zero") << "a - b Target: 10 mins, Actual: -0.07 mins"
                                         << "a - b" << qint64{10} << -0.07 << "-0.07";
        QTest::newRow("a billion seconds") << "a - b Target: 1 mins, Actual: 16666666.67 mins"
                                           << "a - b" << qint64{1} << 16666666.67 << "16666666.67";
        // This row and the next are the two ends of the 64-bit range and must be read. The numbers
        // one step beyond them are among the refused forms.
        QTest::newRow("biggest 64-bit target")
            << "a - b Target: 9223372036854775807 mins, Actual: 1.0 mins"
            << "a - b" << std::numeric_limits<qint64>::max() << 1.0 << "1.0";
        QTest::newRow("smallest 64-bit target")
            << "a - b Target: -9223372036854775808 mins, Actual: 1.0 mins"
            << "a - b" << std::numeric_limits<qint64>::min() << 1.0 << "1.0";
        // The space before "Target:" belongs to the fixed words, so what is left in front of it is
        // an empty task line, not a space.
        QTest::newRow("no task line") << " Target: 5 mins, Actual: 1.0 mins"
                                      << "" << qint64{5} << 1.0 << "1.0";
        QTest::newRow("non-ASCII")
            << QString::fromUtf8("\u00e9t\u00e9 - \U0001F600 Target: 1 mins, Actual: 0.5 mins")
            << QString::fromUtf8("\u00e9t\u00e9 - \U0001F600") << qint64{1} << 0.5 << "0.5";
    }

    void reads_the_written_form() {
        QFETCH(QString, summary);
        QFETCH(QString, task_line);
        QFETCH(qint64, target);
        QFETCH(double, actual);
        QFETCH(QString, actual_text);

        // Kept in a named string so that the bytes outlive the figures read from them, which are
        // used down to the end of the test.
        const std::string bytes = summary.toStdString();
        const auto figures = read_completion_summary(bytes);
        // On failure QVERIFY returns from the test, so the lines below do not reach into an empty
        // result.
        QVERIFY(figures);
        QCOMPARE(as_qstring(figures->task_line), task_line);
        QCOMPARE(figures->target_minutes, target);
        // QCOMPARE allows doubles a tiny relative difference. The comparison of the actual's text
        // below allows none.
        QCOMPARE(figures->actual_minutes, actual);
        QCOMPARE(as_qstring(figures->actual_text), actual_text);
    }

    // Rows that begin with "a - b" depart in one respect from "a - b Target: 30 mins, Actual: 1.5
    // mins", so a row that starts to be read points to the one rule that was loosened.
    void refuses_other_forms_data() {
        QTest::addColumn<QString>("summary");

        QTest::newRow("empty") << "";
        QTest::newRow("min, not mins") << "a - b Target: 30 mins, Actual: 1.5 min";
        // The actual takes one or two decimals after at least one digit and a point: three
        // decimals, none, or a bare point are all refused.
        QTest::newRow("three decimals") << "a - b Target: 30 mins, Actual: 1.555 mins";
        QTest::newRow("no decimals") << "a - b Target: 30 mins, Actual: 2 mins";
        QTest::newRow("no whole part") << "a - b Target: 30 mins, Actual: .5 mins";
        QTest::newRow("point without decimals") << "a - b Target: 30 mins, Actual: 5. mins";
        QTest::newRow("plus on the actual") << "a - b Target: 30 mins, Actual: +1.5 mins";
        QTest::newRow("two minus signs") << "a - b Target: 30 mins, Actual: --1.5 mins";
        QTest::newRow("exponent") << "a - b Target: 30 mins, Actual: 1.5e3 mins";
        QTest::newRow("comma decimal") << "a - b Target: 30 mins, Actual: 1,5 mins";
        QTest::newRow("trailing space") << "a - b Target: 30 mins, Actual: 1.5 mins ";
        QTest::newRow("trailing line break") << "a - b Target: 30 mins, Actual: 1.5 mins\n";
        QTest::newRow("plus on the target") << "a - b Target: +30 mins, Actual: 1.5 mins";
        QTest::newRow("fractional target") << "a - b Target: 30.0 mins, Actual: 1.5 mins";
        QTest::newRow("space in the target") << "a - b Target: 3 0 mins, Actual: 1.5 mins";
        // The second space would have to be part of the number. It is refused rather than skipped.
        QTest::newRow("two spaces before the target") << "a - b Target:  30 mins, Actual: 1.5 mins";
        QTest::newRow("empty target") << "a - b Target:  mins, Actual: 1.5 mins";
        // One above the largest 64-bit number: an overflowing target makes the whole summary
        // unreadable instead of being cut to the limit.
        QTest::newRow("target beyond 64 bits")
            << "a - b Target: 9223372036854775808 mins, Actual: 1.5 mins";
        QTest::newRow("target below 64 bits")
            << "a - b Target: -9223372036854775809 mins, Actual: 1.5 mins";
        QTest::newRow("no target") << "a - b mins, Actual: 1.5 mins";
        QTest::newRow("no actual") << "a - b Target: 30 mins";
        QTest::newRow("no space before Target") << "a - bTarget: 30 mins, Actual: 1.5 mins";
        QTest::newRow("lower-case actual") << "a - b Target: 30 mins, actual: 1.5 mins";
        // Once the closing word is taken off, nothing remains for the figures. The reader has to
        // cope with such a short text and refuse it.
        QTest::newRow("only the end") << " mins";
    }

    void refuses_other_forms() {
        QFETCH(QString, summary);
        QVERIFY(!read_completion_summary(summary.toStdString()));
    }

    void split_task_line_data() {
        QTest::addColumn<QString>("task_line");
        QTest::addColumn<QString>("to_do");
        QTest::addColumn<QString>("description");

        QTest::newRow("ordinary") << "Report - outline"
                                  << "Report"
                                  << "outline";
        // The split is at the first " - ", so the description may hold more of them. A name that
        // held one would be divided inside the name.
        QTest::newRow("description holding -") << "Report - draft - final"
                                               << "Report"
                                               << "draft - final";
        QTest::newRow("no separator") << "Report"
                                      << "Report"
                                      << "";
        // Neither hyphen has a space on both sides, so there is no separator, and the whole line
        // becomes the name.
        QTest::newRow("hyphen without spaces") << "e-mail -x"
                                               << "e-mail -x"
                                               << "";
        QTest::newRow("both empty") << " - "
                                    << ""
                                    << "";
        QTest::newRow("empty description") << "a - "
                                           << "a"
                                           << "";
        QTest::newRow("empty name") << " - b"
                                    << ""
                                    << "b";
        // The separator takes one space on each side and nothing is trimmed: the further spaces
        // stay with the name and the description.
        QTest::newRow("spaces kept beside it") << "a  -  b"
                                               << "a "
                                               << " b";
    }

    void split_task_line() {
        QFETCH(QString, task_line);
        QFETCH(QString, to_do);
        QFETCH(QString, description);

        const std::string line = task_line.toStdString();
        const TaskLineParts parts = ::split_task_line(line);
        QCOMPARE(as_qstring(parts.to_do), to_do);
        QCOMPARE(as_qstring(parts.description), description);
    }

    // What the program writes reads back as the task and the minutes it was written from.
    void reads_back_what_it_writes_data() {
        QTest::addColumn<QString>("to_do");
        QTest::addColumn<QString>("description");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<double>("seconds");
        // Minutes are what the text holds after rounding, not seconds / 60: 7.5 s comes back as
        // 0.12, not 0.125. The names in these rows hold no " - ", since such a name would not come
        // back whole.
        QTest::addColumn<double>("minutes");

        QTest::newRow("example") << "Report"
                                 << "outline" << qint64{30} << 90.0 << 1.5;
        // The line written is "Beat Target: 5 - x - y Target: 1 mins, Actual: 9.99 mins Target: 45
        // mins, Actual: 0.12 mins". The last tail gives 45 and 0.12, and the first " - " then
        // gives back both texts.
        QTest::newRow("description mimicking a summary")
            << "Beat Target: 5"
            << "x - y Target: 1 mins, Actual: 9.99 mins" << qint64{45} << 7.5 << 0.12;
        QTest::newRow("empty fields, at once") << ""
                                               << "" << qint64{0} << 0.0 << 0.0;
        QTest::newRow("clock set back") << "a"
                                        << "b" << qint64{-3} << -90.0 << -1.5;
        QTest::newRow("biggest target, a billion seconds")
            << "a"
            << "b" << std::numeric_limits<qint64>::max() << 1e9 << 16666666.67;
        QTest::newRow("non-ASCII")
            << QString::fromUtf8("\u00e9t\u00e9") << QString::fromUtf8("\u65e5\u672c \U0001F600")
            << qint64{1} << 36.6 << 0.61;
    }

    void reads_back_what_it_writes() {
        QFETCH(QString, to_do);
        QFETCH(QString, description);
        QFETCH(qint64, target);
        QFETCH(double, seconds);
        QFETCH(double, minutes);

        const Task task{to_do.toStdString(), description.toStdString(), target};
        const std::string summary = ::completion_summary(task, seconds);
        const auto figures = read_completion_summary(summary);
        QVERIFY(figures);
        const TaskLineParts parts = ::split_task_line(figures->task_line);
        QCOMPARE(as_qstring(parts.to_do), to_do);
        QCOMPARE(as_qstring(parts.description), description);
        QCOMPARE(figures->target_minutes, target);
        QCOMPARE(figures->actual_minutes, minutes);
        QCOMPARE(as_qstring(figures->actual_text), as_qstring(::minutes_spent_text(seconds)));
    }
};

// The class with Q_OBJECT stands in a source file, so the code moc makes for it has to be included
// here, after the class.
QTEST_GUILESS_MAIN(TestCompletion)
#include "test_completion.moc"
