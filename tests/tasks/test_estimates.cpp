/*
 * Checks the figures worked out from finished tasks: the spread of actual over target, the recent
 * days, recurring names, weeks or months, and the scatter with its density and stripes. Tasks are
 * written as short strings, which helpers turn into a date and a summary line and feed to an
 * EstimatesBuilder through add(); finish() then gives all the figures at once. Several tests file
 * their dates in a shuffled order, because the figures must not depend on it. Summaries that
 * cannot be compared are checked too, since they are counted apart and still affect days and
 * periods.
 */
#include "tasks/estimates.h"

#include <QDate>
#include <QTest>

#include <chrono>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

namespace {

// The actual is passed as text, so a row can hold forms that no number would print as, such as
// "inf" or a figure of 308 digits.
std::string summary(qint64 target, const QString& actual) {
    return std::string("Task - notes Target: ") + std::to_string(target) +
           " mins, Actual: " + actual.toStdString() + " mins";
}

// Each task is "<date key> <target> <actual>", e.g. "2026-12-28 10 5.0".
Estimates estimates_of(const QStringList& tasks,
                       std::optional<std::chrono::year_month_day> today = std::nullopt) {
    EstimatesBuilder builder;
    for (const QString& task : tasks) {
        const QStringList parts = task.split(u' ');
        // A target that is not a number becomes 0 here and would be counted as a zero target, so a
        // slip in a row shows up as a missing task and not as an error. The parts must be set one
        // space apart.
        builder.add(parts[0].toStdString(), summary(parts[1].toLongLong(), parts[2]));
    }
    return builder.finish(today);
}

// The builder takes its today as a standard calendar date, while the tests do their day arithmetic
// with QDate.
std::chrono::year_month_day calendar_day(const QDate& date) {
    return std::chrono::year{date.year()} / date.month() / date.day();
}

// Each task is "<name>|<target>|<actual>", filed under one date; the name as written.
std::vector<RecurringTask> recurring_of(const QStringList& tasks) {
    // The parts are split at bars, so a name may hold spaces and even " - ". Target and actual go
    // in as written, which lets a row spoil them: "5.0 min" ends up as "5.0 min mins".
    EstimatesBuilder builder;
    for (const QString& task : tasks) {
        const QStringList parts = task.split(u'|');
        builder.add("2026-12-15", (parts[0] + " - notes Target: " + parts[1] +
                                   " mins, Actual: " + parts[2] + " mins")
                                      .toStdString());
    }
    return builder.finish().recurring;
}

// "<name>|<times>|<median>|<minutes over>", the numbers to six digits.
QStringList rows_of(const std::vector<RecurringTask>& recurring) {
    // Numbers appear with up to six significant digits, so 2 / 3 is expected as 0.666667. The name
    // is filled in first, so a test name must not hold a marker such as %2, which the next value
    // would replace.
    QStringList rows;
    for (const RecurringTask& task : recurring)
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(QString::fromStdString(task.name))
                    .arg(task.times)
                    .arg(task.median_ratio)
                    .arg(task.minutes_over);
    return rows;
}

// Tasks of the given ratios, all filed under one date.
QStringList tasks_of_ratios(std::initializer_list<int> ratios) {
    // The target is one minute, so the actual minutes are the ratio itself: 3 becomes "1 3.0".
    QStringList tasks;
    for (const int ratio : ratios)
        tasks << QStringLiteral("2026-12-15 1 %1.0").arg(ratio);
    return tasks;
}

// The starts alone, in the order the periods are given, which the tests expect to be oldest first.
QStringList period_starts(const Estimates& estimates) {
    QStringList starts;
    for (const Period& period : estimates.periods)
        starts << QString::fromStdString(period.start);
    return starts;
}

QList<int> period_tasks(const Estimates& estimates) {
    QList<int> tasks;
    for (const Period& period : estimates.periods)
        tasks << static_cast<int>(period.tasks);
    return tasks;
}

} // namespace

class TestEstimates : public QObject {
    Q_OBJECT

private slots:
    void spread_data() {
        // Quartiles lie at a quarter, half and three quarters of the way from the first to the
        // last sorted ratio, with straight lines between neighbours. For the six ratios 1 to 6 the
        // places are 1.25, 2.5 and 3.75 counted from zero, giving 2.25, 3.5 and 4.75.
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<int>("comparable");
        QTest::addColumn<bool>("has_spread");
        QTest::addColumn<double>("lower_quartile");
        QTest::addColumn<double>("median");
        QTest::addColumn<double>("upper_quartile");

        // Below five comparable tasks there is a count but no spread. The quartiles in such rows
        // are fillers that the test does not read.
        QTest::newRow("one task") << tasks_of_ratios({2}) << 1 << false << 0.0 << 0.0 << 0.0;
        QTest::newRow("two tasks") << tasks_of_ratios({2, 1}) << 2 << false << 0.0 << 0.0 << 0.0;
        QTest::newRow("three tasks")
            << tasks_of_ratios({2, 1, 3}) << 3 << false << 0.0 << 0.0 << 0.0;
        QTest::newRow("four tasks")
            << tasks_of_ratios({2, 1, 3, 4}) << 4 << false << 0.0 << 0.0 << 0.0;
        // A fifth summary with a zero target does not help: the limit is on comparable tasks, and
        // there are four.
        QTest::newRow("five summaries, four comparable")
            << (tasks_of_ratios({2, 1, 3, 4}) << "2026-12-15 0 5.0") << 4 << false << 0.0 << 0.0
            << 0.0;
        QTest::newRow("five tasks, odd")
            << tasks_of_ratios({5, 1, 4, 2, 3}) << 5 << true << 2.0 << 3.0 << 4.0;
        QTest::newRow("six tasks, even")
            << tasks_of_ratios({6, 1, 5, 2, 4, 3}) << 6 << true << 2.25 << 3.5 << 4.75;
        // Uneven gaps show the interpolation: the lower quartile lies at 1.5, halfway from 2 to 4,
        // and the upper at 4.5, halfway from 16 to 32.
        QTest::newRow("seven tasks, doubling")
            << tasks_of_ratios({64, 1, 32, 2, 16, 4, 8}) << 7 << true << 3.0 << 8.0 << 24.0;
        QTest::newRow("eight tasks")
            << tasks_of_ratios({8, 7, 6, 5, 4, 3, 2, 1}) << 8 << true << 2.75 << 4.5 << 6.25;
        // Sorted, these are four ones and a 10. The three places fall on ones, so the large ratio
        // does not move the quartiles at all.
        QTest::newRow("ties") << tasks_of_ratios({1, 10, 1, 1, 1}) << 5 << true << 1.0 << 1.0
                              << 1.0;
        // Ratios .25 .5 1 2 3 4; the median of the actual minutes would be 3.5, of the targets 3.
        QTest::newRow("ratios, not minutes")
            << QStringList{"2026-12-15 10 5.0", "2026-12-15 1 3.0", "2026-12-15 4 4.0",
                           "2026-12-15 2 8.0",  "2026-12-15 1 2.0", "2026-12-15 8 2.0"}
            << 6 << true << 0.625 << 1.5 << 2.75;
    }

    void spread() {
        QFETCH(QStringList, tasks);
        QFETCH(int, comparable);
        QFETCH(bool, has_spread);

        const Estimates estimates = estimates_of(tasks);
        QCOMPARE(estimates.all_time.tasks, static_cast<std::size_t>(comparable));
        // The rows file under a single date and no today is given, so the recent span ends on that
        // date and holds the same tasks as all time.
        QCOMPARE(estimates.recent.tasks, static_cast<std::size_t>(comparable));
        QCOMPARE(estimates.all_time.spread.has_value(), has_spread);
        // Leaves before the spread is read, since an empty one holds no quartiles.
        if (!has_spread)
            return;
        QFETCH(double, lower_quartile);
        QFETCH(double, median);
        QFETCH(double, upper_quartile);
        QCOMPARE(estimates.all_time.spread->lower_quartile, lower_quartile);
        QCOMPARE(estimates.all_time.spread->median, median);
        QCOMPARE(estimates.all_time.spread->upper_quartile, upper_quartile);
    }

    // 35 dates two days apart across a year end, filed in a shuffled order, one of them twice:
    // the recent span is the 30 calendar days up to today, the last date, which holds no
    // comparable task: 15 of the dates.
    void recent_days_are_calendar_days_whatever_the_order() {
        const int dates = 35;
        EstimatesBuilder builder;
        for (int i = 0; i < dates; ++i) {
            const int at = i * 13 % dates; // 13 is prime to 35: every date once
            // The dates run from 20 November 2026 to 27 January 2027, 68 days later. The 30 days
            // up to the last one begin on 29 December, so positions 20 to 34 are inside, 15 in
            // all.
            const std::string key =
                QDate(2026, 11, 20).addDays(2 * at).toString(Qt::ISODate).toStdString();
            // The last date gets a zero target. It still counts as a day, but adds no task, so the
            // recent tasks are 14 plus the repeated date's second one.
            if (at == dates - 1)
                builder.add(key, summary(0, "5.0"));
            else
                builder.add(key, summary(at < 5 ? 1 : 10, at < 5 ? "100.0" : "10.0"));
            // The loop itself reaches position 21 at i = 7, as 7 * 13 is 91 and 91 - 70 is 21. The
            // same date is thus filed twice with others in between, and must still count as one
            // day.
            if (i == 3) // date 21, again later in the file
                builder.add("2027-01-01", summary(10, "20.0"));
        }
        const Estimates estimates = builder.finish(calendar_day(QDate(2027, 1, 27)));

        QCOMPARE(estimates.recent.days, std::size_t{15});
        QCOMPARE(estimates.recent.tasks, std::size_t{14 + 1});
        // Fourteen ratios of 1 and a single 2 have a median of 1. The five old ratios of 100 lie
        // outside the span.
        QCOMPARE(estimates.recent.spread->median, 1.0);
        QCOMPARE(estimates.all_time.days, std::size_t{35});
        QCOMPARE(estimates.all_time.tasks, std::size_t{34 + 1});
        // Of the 35 ratios 29 are 1, one is 2 and five are 100. The upper quartile lies at place
        // 25.5 counted from zero, still among the ones.
        QCOMPARE(estimates.all_time.spread->upper_quartile, 1.0);
        QCOMPARE(estimates.zero_or_negative_target, std::size_t{1});
    }

    // Today is 15 December 2026; each task is "<days back> <target> <actual>", a negative
    // number of days back being after today.
    void recent_span_data() {
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<int>("recent_tasks");
        // A day counts when it holds a readable summary, comparable or not. In the "gaps" row
        // today holds one task with no time spent and still counts, so 27, 3 and 0 days back make
        // three days.
        QTest::addColumn<int>("recent_days");
        QTest::addColumn<int>("all_days");
        QTest::addColumn<bool>("recent_spread");

        // A task far in the past, so that all time has a second date and a row can show its own
        // task left out of the recent span alone.
        const QStringList older{"400 10 5.0"};
        QTest::newRow("today") << (older + QStringList{"0 10 5.0"}) << 1 << 1 << 2 << false;
        // Today is the first of the thirty days, so 29 days back is the last one inside, and 30
        // days back, in the next row, is out.
        QTest::newRow("29 days back, the span's first day")
            << (older + QStringList{"29 10 5.0"}) << 1 << 1 << 2 << false;
        QTest::newRow("30 days back") << (older + QStringList{"30 10 5.0"}) << 0 << 0 << 2 << false;
        QTest::newRow("31 days back") << (older + QStringList{"31 10 5.0"}) << 0 << 0 << 2 << false;
        // The span ends on today, so a later date is left out of it, though it still counts among
        // all the days.
        QTest::newRow("tomorrow, a clock set ahead")
            << (older + QStringList{"-1 10 5.0"}) << 0 << 0 << 2 << false;
        // Three dates with tasks among thirty days: the span is the days, not the dates.
        QTest::newRow("gaps") << QStringList{"100 10 5.0", "35 10 5.0", "27 10 5.0",
                                             "27 10 20.0", "3 10 5.0",  "3 10 5.0",
                                             "3 10 5.0",   "3 0 5.0",   "0 10 0.0"}
                              << 5 << 3 << 5 << true;
        // Seven tasks in all but four in the span. The limit of five applies to the span by
        // itself, so there is no recent spread even though all time has enough.
        QTest::newRow("fewer than five tasks in the span")
            << QStringList{"40 10 5.0", "40 10 5.0", "40 10 5.0", "2 10 5.0",
                           "2 10 5.0",  "1 10 5.0",  "1 10 5.0"}
            << 4 << 2 << 3 << false;
        QTest::newRow("nothing in the span")
            << QStringList{"31 10 5.0", "45 10 5.0"} << 0 << 0 << 2 << false;
    }

    void recent_span() {
        QFETCH(QStringList, tasks);
        QFETCH(int, recent_tasks);
        QFETCH(int, recent_days);
        QFETCH(int, all_days);
        QFETCH(bool, recent_spread);

        const QDate today(2026, 12, 15);
        QStringList dated;
        for (const QString& task : tasks) {
            const qsizetype space = task.indexOf(u' ');
            // The days back are subtracted, so -1 becomes tomorrow. The rest is cut from the space
            // onwards, which keeps the space between the date and the target.
            dated << today.addDays(-task.left(space).toInt()).toString(Qt::ISODate) +
                         task.mid(space);
        }
        const Estimates estimates = estimates_of(dated, calendar_day(today));
        QCOMPARE(estimates.recent.tasks, static_cast<std::size_t>(recent_tasks));
        QCOMPARE(estimates.recent.days, static_cast<std::size_t>(recent_days));
        QCOMPARE(estimates.recent.spread.has_value(), recent_spread);
        QCOMPARE(estimates.all_time.days, static_cast<std::size_t>(all_days));
    }

    // Without a today, the span ends on the latest date filed.
    void recent_span_without_today_ends_on_the_last_date() {
        // The latest date is filed first. Thirty days ending on 15 December begin on 16 November,
        // so that date is in and 15 November is out.
        const Estimates estimates =
            estimates_of({"2026-12-15 1 1.0", "2026-11-16 1 2.0", "2026-11-15 1 3.0"});
        QCOMPARE(estimates.recent.tasks, std::size_t{2});
        QCOMPARE(estimates.recent.days, std::size_t{2});
        QCOMPARE(estimates.all_time.days, std::size_t{3});
    }

    void recurring_tasks_data() {
        QTest::addColumn<QStringList>("tasks");
        // A row is name, times, median ratio and minutes over, the last being all actual minutes
        // less all target minutes.
        QTest::addColumn<QStringList>("rows");

        // A name has to occur three times to count as recurring.
        QTest::newRow("twice does not recur")
            << QStringList{"Mail|10|5.0", "Mail|10|5.0"} << QStringList{};
        // The minutes are 5 + 5 + 20 against 30 planned, so nothing over, while the median ratio
        // is 0.5. The two figures need not point the same way.
        QTest::newRow("three times recurs")
            << QStringList{"Mail|10|5.0", "Mail|10|5.0", "Mail|10|20.0"}
            << QStringList{"Mail|3|0.5|0"};
        // Ratios 3, 1 and 2 have the median 2, and 60 minutes against 30 are 30 over.
        QTest::newRow("median of an odd count")
            << QStringList{"Mail|10|30.0", "Mail|10|10.0", "Mail|10|20.0"}
            << QStringList{"Mail|3|2|30"};
        // Ratios 1, 2, 4 and 8: the middle two averaged. Of the minutes the median would be 3.
        QTest::newRow("median of an even count")
            << QStringList{"Mail|2|16.0", "Mail|1|1.0", "Mail|1|4.0", "Mail|1|2.0"}
            << QStringList{"Mail|4|3|18"};
        // Over took 30.25 minutes against 15 and Under 59.5 against 90, giving 15.25 and -30.5.
        // The order goes by the signed figure, so a large negative one comes last.
        QTest::newRow("minutes over and under, signed, most over first")
            << QStringList{"Under|30|10.5", "Over|5|20.25",  "Under|30|20.0",
                           "Over|5|5.0",    "Under|30|29.0", "Over|5|5.0",
                           "Even|10|5.0",   "Even|10|15.0",  "Even|10|10.0"}
            << QStringList{"Over|3|1|15.25", "Even|3|1|0", "Under|3|0.666667|-30.5"};
        // All three are 0 minutes over. Gamma leads with four times, and Alpha comes before Beta
        // by name although it was filed later.
        QTest::newRow("ties: more times first, then by name")
            << QStringList{"Beta|10|10.0",  "Beta|10|10.0",  "Beta|10|10.0",  "Alpha|10|10.0",
                           "Alpha|10|10.0", "Alpha|10|10.0", "Gamma|10|10.0", "Gamma|10|10.0",
                           "Gamma|10|10.0", "Gamma|10|10.0"}
            << QStringList{"Gamma|4|1|0", "Alpha|3|1|0", "Beta|3|1|0"};
        // "Report " holds a trailing space: its summary reads "Report  - notes ...".
        QTest::newRow("names as written, case and spaces")
            << QStringList{"Report|10|5.0",  "report|10|5.0",  "Report |10|5.0",
                           "Report|10|5.0",  "report|10|5.0",  "Report |10|5.0",
                           "Report|10|20.0", " Report|10|5.0", "REPORT|10|5.0"}
            << QStringList{"Report|3|0.5|0"};
        // Two of the Mail tasks can be compared; the others have no positive target, no time
        // spent, too many minutes or an unreadable actual. Two are too few to recur, so there is
        // no row.
        QTest::newRow("only comparable tasks count")
            << QStringList{"Mail|10|5.0", "Mail|10|5.0",  "Mail|0|5.0",       "Mail|-5|5.0",
                           "Mail|10|0.0", "Mail|10|-1.5", "Mail|10|600000.0", "Mail|10|5.0 min"}
            << QStringList{};
        // The name ends at the first " - ", so "Plan - Q3" and "Plan - Q4" both count as "Plan"
        // and make three with the plain one: 15 minutes against 30, which is -15.
        QTest::newRow("a name with a dash inside splits at the first")
            << QStringList{"Plan - Q3|10|5.0", "Plan - Q4|10|5.0", "Plan|10|5.0"}
            << QStringList{"Plan|3|0.5|-15"};
    }

    void recurring_tasks() {
        QFETCH(QStringList, tasks);
        QFETCH(QStringList, rows);
        QCOMPARE(rows_of(recurring_of(tasks)), rows);
    }

    void weeks_across_a_year_end_data() {
        QTest::addColumn<QStringList>("dates");
        QTest::addColumn<QStringList>("starts");
        QTest::addColumn<QList<int>>("tasks");

        // 2026 has 53 ISO weeks: its last runs from Monday 28 December to Sunday 3 January.
        QTest::newRow("2026 into 2027, week 53")
            << QStringList{"2027-01-04", "2026-12-31", "2026-12-27",
                           "2027-01-03", "2026-12-28", "2027-01-01"}
            << QStringList{"2026-12-21", "2026-12-28", "2027-01-04"} << QList<int>{1, 4, 1};
        // 28 December 2020 is a Monday, so 3 January still belongs to its week, and 4 January
        // opens the next.
        QTest::newRow("2020 into 2021, week 53 of a leap year")
            << QStringList{"2021-01-04", "2020-12-27", "2021-01-03", "2020-12-28"}
            << QStringList{"2020-12-21", "2020-12-28", "2021-01-04"} << QList<int>{1, 2, 1};
        // The Monday here is 30 December 2024, so the last two days of December share a week with
        // 5 January 2025.
        QTest::newRow("2024 into 2025, week 1 from December")
            << QStringList{"2025-01-05", "2024-12-29", "2025-01-06", "2024-12-30"}
            << QStringList{"2024-12-23", "2024-12-30", "2025-01-06"} << QList<int>{1, 2, 1};
        QTest::newRow("2021 into 2022, week 52 into January")
            << QStringList{"2022-01-03", "2022-01-02", "2021-12-27"}
            << QStringList{"2021-12-27", "2022-01-03"} << QList<int>{2, 1};
        // The two weeks between the dates hold no task but are still listed, so the starts stay
        // seven days apart.
        QTest::newRow("empty weeks kept")
            << QStringList{"2026-12-22", "2026-12-01"}
            << QStringList{"2026-11-30", "2026-12-07", "2026-12-14", "2026-12-21"}
            << QList<int>{1, 0, 0, 1};
    }

    void weeks_across_a_year_end() {
        QFETCH(QStringList, dates);
        QFETCH(QStringList, starts);
        QFETCH(QList<int>, tasks);

        QStringList filed;
        for (const QString& date : dates)
            filed << date + " 10 5.0";
        const Estimates estimates = estimates_of(filed);
        // The rows span few enough weeks to be shown as weeks. With longer spans the starts would
        // be those of months.
        QCOMPARE(estimates.period_length, PeriodLength::week);
        QCOMPARE(period_starts(estimates), starts);
        QCOMPARE(period_tasks(estimates), tasks);
        for (const Period& period : estimates.periods) {
            // The tasks all have 10 minutes planned and 5 spent, so a period's totals follow from
            // its count, and an empty one has totals of zero.
            QCOMPARE(period.target_minutes, 10.0 * static_cast<double>(period.tasks));
            QCOMPARE(period.actual_minutes, 5.0 * static_cast<double>(period.tasks));
            // An empty period has no ratio at all, rather than a zero, as there is no target to
            // divide by.
            QCOMPARE(period.ratio.has_value(), period.tasks > 0);
            if (period.ratio)
                QCOMPARE(*period.ratio, 0.5);
        }
    }

    void months_across_a_year_end() {
        // From June to February is well over 26 weeks, so the periods are months. The five empty
        // ones from July to November are kept, and December's two tasks, on its first and last
        // day, fall together.
        const Estimates estimates =
            estimates_of({"2027-02-02 10 5.0", "2026-12-31 10 5.0", "2026-06-10 10 5.0",
                          "2027-01-01 10 5.0", "2026-12-01 10 5.0"});
        QCOMPARE(estimates.period_length, PeriodLength::month);
        QCOMPARE(period_starts(estimates),
                 (QStringList{"2026-06-01", "2026-07-01", "2026-08-01", "2026-09-01", "2026-10-01",
                              "2026-11-01", "2026-12-01", "2027-01-01", "2027-02-01"}));
        QCOMPARE(period_tasks(estimates), (QList<int>{1, 0, 0, 0, 0, 0, 2, 1, 1}));
    }

    // Weeks are counted Monday to Sunday, not as days / 7 from the first date.
    void weeks_or_months_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<PeriodLength>("length");
        QTest::addColumn<int>("periods");

        QTest::newRow("one day") << "2026-12-15"
                                 << "2026-12-15" << PeriodLength::week << 1;
        // From a Monday to a Sunday, exactly 26 whole weeks, the most that are still shown as
        // weeks.
        QTest::newRow("26 weeks") << "2026-01-05"
                                  << "2026-07-05" << PeriodLength::week << 26;
        // One day more opens a 27th week, and the periods turn into months, January to July.
        QTest::newRow("27 weeks, from a Monday") << "2026-01-05"
                                                 << "2026-07-06" << PeriodLength::month << 7;
        // The first date is the Sunday that closes one week and the last a Monday that opens
        // another, so 27 weeks are touched. Dividing the 176 days by 7 would give about 25 and
        // wrongly keep weeks.
        QTest::newRow("27 weeks in 176 days, Sunday to Monday")
            << "2026-01-04"
            << "2026-06-29" << PeriodLength::month << 6;
    }

    void weeks_or_months() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(PeriodLength, length);
        QFETCH(int, periods);

        // The later date is filed first, so the first and last dates have to be found by
        // comparison and not by filing order.
        const Estimates estimates = estimates_of({last + " 10 5.0", first + " 10 5.0"});
        QCOMPARE(estimates.period_length, length);
        QCOMPARE(estimates.periods.size(), static_cast<std::size_t>(periods));
    }

    // Three years of months, shuffled: the last 26 are kept, oldest first.
    void keeps_the_most_recent_periods() {
        QStringList tasks;
        for (int i = 0; i < 36; ++i) {
            const int month = i * 7 % 36; // 7 is prime to 36: every month once
            tasks << QDate(2024, 1, 15).addMonths(month).toString(Qt::ISODate) + " 10 5.0";
        }
        const Estimates estimates = estimates_of(tasks);

        // Of the 36 months from January 2024 the oldest ten are dropped, so the list begins in
        // November 2024.
        QCOMPARE(estimates.periods.size(), most_periods);
        QCOMPARE(period_starts(estimates).front(), "2024-11-01");
        QCOMPARE(period_starts(estimates).back(), "2026-12-01");
        QCOMPARE(period_tasks(estimates), QList<int>(26, 1));
        // Dropping old periods shortens that list alone: their tasks still count in the all-time
        // figures.
        QCOMPARE(estimates.all_time.tasks, std::size_t{36});
    }

    void totals_count_only_comparable_tasks() {
        // The six dates lie in the week from Monday 14 to Sunday 20 December. The first two tasks
        // can be compared; the others have a target of zero or less, or no time spent.
        const Estimates estimates =
            estimates_of({"2026-12-14 30 45.0", "2026-12-15 60 30.12", "2026-12-16 0 10.0",
                          "2026-12-17 -5 3.0", "2026-12-18 20 0.0", "2026-12-20 20 -1.5"});
        QCOMPARE(estimates.periods.size(), std::size_t{1});
        const Period& week = estimates.periods.front();
        QCOMPARE(period_starts(estimates), QStringList{"2026-12-14"});
        QCOMPARE(week.tasks, std::size_t{2});
        QCOMPARE(week.target_minutes, 90.0);
        QCOMPARE(week.actual_minutes, 75.12);
        // The ratio is that of the totals, about 0.83, and not the mean of the tasks' own ratios
        // 1.5 and 0.502, which would be about 1.
        QCOMPARE(*week.ratio, 75.12 / 90.0);
    }

    // Each summary counts once: unreadable first, then a target <= 0, then no time spent.
    void counts_apart_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<int>("comparable");
        QTest::addColumn<int>("zero_or_negative_target");
        QTest::addColumn<int>("no_time_spent");
        QTest::addColumn<int>("unreadable");

        const auto written = [](qint64 target, const QString& actual) {
            return QString::fromStdString(summary(target, actual));
        };
        const QString good = written(30, "1.5");
        const QString beyond_64_bits = "a - b Target: 9223372036854775808 mins, Actual: 1.5 mins";
        QTest::newRow("comparable") << "2026-12-15" << good << 1 << 0 << 0 << 0;
        QTest::newRow("29 February of a leap year") << "2024-02-29" << good << 1 << 0 << 0 << 0;
        QTest::newRow("zero target") << "2026-12-15" << written(0, "1.5") << 0 << 1 << 0 << 0;
        QTest::newRow("negative target") << "2026-12-15" << written(-5, "1.5") << 0 << 1 << 0 << 0;
        // Both faults at once: the target is looked at first, so the task is counted there and not
        // a second time under no time spent.
        QTest::newRow("zero target, no time")
            << "2026-12-15" << written(0, "0.0") << 0 << 1 << 0 << 0;
        QTest::newRow("no time") << "2026-12-15" << written(30, "0.0") << 0 << 0 << 1 << 0;
        // Minus zero is not above zero, so it counts as no time spent, like 0.0 and the negative
        // time in the next row.
        QTest::newRow("minus no time") << "2026-12-15" << written(30, "-0.0") << 0 << 0 << 1 << 0;
        QTest::newRow("clock set back") << "2026-12-15" << written(30, "-1.5") << 0 << 0 << 1 << 0;
        QTest::newRow("summary not in the written form")
            << "2026-12-15"
            << "Report Target: 30 mins, Actual: 1.5 min" << 0 << 0 << 0 << 1;
        QTest::newRow("target beyond 64 bits")
            << "2026-12-15" << beyond_64_bits << 0 << 0 << 0 << 1;
        // A figure no real task has: more than a year of minutes, typed into the file by hand.
        const QString just_below_the_largest_double = "9" + QString(307, '0') + ".0";
        // A year of minutes, 525600, is the largest figure still accepted, for the target and the
        // actual alike. The next two rows go just past it, by 0.01 and by 1.
        QTest::newRow("a year's minutes")
            << "2026-12-15" << written(525600, "525600.0") << 1 << 0 << 0 << 0;
        QTest::newRow("actual past a year")
            << "2026-12-15" << written(30, "525600.01") << 0 << 0 << 0 << 1;
        QTest::newRow("target past a year")
            << "2026-12-15" << written(525601, "1.5") << 0 << 0 << 0 << 1;
        QTest::newRow("actual 600000")
            << "2026-12-15" << written(30, "600000.0") << 0 << 0 << 0 << 1;
        QTest::newRow("actual 9e307")
            << "2026-12-15" << written(30, just_below_the_largest_double) << 0 << 0 << 0 << 1;
        // The size of the actual is judged before the target, so a zero target does not move this
        // summary out of the unreadable ones.
        QTest::newRow("actual 9e307, target zero")
            << "2026-12-15" << written(0, just_below_the_largest_double) << 0 << 0 << 0 << 1;
        // A 2 with 308 zeros is more than a double can hold. It has to end as unreadable and not
        // as an infinite number in the figures.
        QTest::newRow("actual past the largest double")
            << "2026-12-15" << written(30, "2" + QString(308, '0') + ".0") << 0 << 0 << 0 << 1;
        // This target fits in 64 bits, so the summary itself can be read; it is the limit of a
        // year that makes it unreadable here.
        QTest::newRow("largest target")
            << "2026-12-15" << written(9223372036854775807, "1.5") << 0 << 0 << 0 << 1;
        QTest::newRow("actual inf") << "2026-12-15" << written(30, "inf") << 0 << 0 << 0 << 1;
        QTest::newRow("actual nan") << "2026-12-15" << written(30, "nan") << 0 << 0 << 0 << 1;
        // The limit of a year works upwards. A negative time, however large, is counted as no time
        // spent.
        QTest::newRow("actual -9e307")
            << "2026-12-15" << written(30, "-" + just_below_the_largest_double) << 0 << 0 << 1 << 0;
        // 2026 has no 29 February. The date is judged before the target, so this is unreadable and
        // not a zero target.
        QTest::newRow("unreadable date, target zero")
            << "2026-02-29" << written(0, "1.5") << 0 << 0 << 0 << 1;
        QTest::newRow("29 February of 2026") << "2026-02-29" << good << 0 << 0 << 0 << 1;
        QTest::newRow("month 13") << "2026-13-01" << good << 0 << 0 << 0 << 1;
        QTest::newRow("day 0") << "2026-12-00" << good << 0 << 0 << 0 << 1;
        // Ten characters long like a proper date, but with the second hyphen in the wrong place,
        // so a check of the length would not be enough.
        QTest::newRow("one-digit month") << "2026-1-015" << good << 0 << 0 << 0 << 1;
        QTest::newRow("slashes") << "2026/12/15" << good << 0 << 0 << 0 << 1;
        QTest::newRow("trailing space") << "2026-12-15 " << good << 0 << 0 << 0 << 1;
        // Also ten characters long. The year has to be four digits, and a sign does not pass for
        // one.
        QTest::newRow("sign in the year") << "+026-12-15" << good << 0 << 0 << 0 << 1;
        QTest::newRow("empty date") << "" << good << 0 << 0 << 0 << 1;
    }

    void counts_apart() {
        QFETCH(QString, date);
        QFETCH(QString, summary);
        QFETCH(int, comparable);
        QFETCH(int, zero_or_negative_target);
        QFETCH(int, no_time_spent);
        QFETCH(int, unreadable);

        EstimatesBuilder builder;
        // The summary goes to a new builder, so whatever the counters show below comes from this
        // one call.
        const Counted counted = builder.add(date.toStdString(), summary.toStdString());
        const Estimates estimates = builder.finish();
        // add() names the one counter that moved.
        QCOMPARE(counted == Counted::comparable, comparable == 1);
        QCOMPARE(counted == Counted::zero_or_negative_target, zero_or_negative_target == 1);
        QCOMPARE(counted == Counted::no_time_spent, no_time_spent == 1);
        QCOMPARE(counted == Counted::unreadable, unreadable == 1);
        QCOMPARE(estimates.all_time.tasks, static_cast<std::size_t>(comparable));
        // A point is kept for a comparable task and for no other, so the scatter and the all-time
        // count have to agree.
        QCOMPARE(estimates.scatter.points.size(), static_cast<std::size_t>(comparable));
        QCOMPARE(estimates.zero_or_negative_target,
                 static_cast<std::size_t>(zero_or_negative_target));
        QCOMPARE(estimates.no_time_spent, static_cast<std::size_t>(no_time_spent));
        QCOMPARE(estimates.unreadable, static_cast<std::size_t>(unreadable));
        // An unreadable summary dates nothing; a readable one makes a day and a period.
        QCOMPARE(estimates.all_time.days, static_cast<std::size_t>(unreadable == 0));
        QCOMPARE(estimates.periods.size(), static_cast<std::size_t>(unreadable == 0));
    }

    void nothing_readable_gives_no_figures() {
        EstimatesBuilder builder;
        // The summary is well formed and the date is not, so nothing is filed. finish() then has
        // no first or last date to work from and must still give empty figures.
        builder.add("someday", summary(30, "1.5"));
        const Estimates estimates = builder.finish();
        QCOMPARE(estimates.unreadable, std::size_t{1});
        QVERIFY(!estimates.all_time.spread);
        QVERIFY(estimates.periods.empty());
        QVERIFY(estimates.scatter.points.empty());
        QVERIFY(!estimates.scatter.density);
    }

    // Targets and actuals 1..n minutes, equal for each task, so each lies on the diagonal.
    void scatter_points_up_to_the_limit() {
        EstimatesBuilder builder;
        for (std::size_t i = 1; i <= most_points; ++i)
            builder.add("2026-12-15", summary(static_cast<qint64>(i), QString::number(i) + ".0"));
        // Exactly most_points comparable tasks have been filed by now. This one and the next must
        // not count towards the limit, or the points would give way to a density.
        builder.add("2026-12-15", summary(0, "5.0"));
        builder.add("2026-12-15", summary(5, "0.0"));
        const Estimates estimates = builder.finish();
        QVERIFY(!estimates.scatter.density);
        QCOMPARE(estimates.scatter.points.size(), most_points);
        QCOMPARE(estimates.scatter.points.back().target_minutes, double(most_points));
        QCOMPARE(estimates.scatter.points.back().actual_minutes, double(most_points));
    }

    void scatter_density_past_the_limit() {
        // One comparable task above the limit is enough to replace the points by counts in a grid.
        const std::size_t tasks = most_points + 1;
        EstimatesBuilder builder;
        // Filed from the largest down, so the range cannot be taken from the first and last task.
        // The loop ends as i reaches 0 and so does not run below zero, where an unsigned number
        // would wrap.
        for (std::size_t i = tasks; i >= 1; --i)
            builder.add("2026-12-15", summary(static_cast<qint64>(i), QString::number(i) + ".0"));
        const Estimates estimates = builder.finish();
        QVERIFY(estimates.scatter.points.empty());
        QVERIFY(estimates.scatter.density);
        const Density& density = *estimates.scatter.density;

        QCOMPARE(density.bins, density_bins);
        // The grid is one flat list with a count for each pair of target bin and actual bin.
        QCOMPARE(density.counts.size(), density_bins * density_bins);
        // The counts must add up to the tasks, so neither the smallest nor the largest value may
        // fall outside the outer bins.
        QCOMPARE(std::accumulate(density.counts.begin(), density.counts.end(), std::size_t{0}),
                 tasks);
        std::size_t on_diagonal = 0;
        for (std::size_t bin = 0; bin < density.bins; ++bin)
            on_diagonal += density.count(bin, bin);
        // Target and actual are equal for each task and so cover the same range, which puts a task
        // in the same bin on both axes.
        QCOMPARE(on_diagonal, tasks);
        // 2001^(1/48) is 1.17: the first bin holds 1 alone, the last 1708 to 2001.
        QCOMPARE(density.count(0, 0), 1u);
        // The last bin begins at 2001^(47/48), about 1707.9, so it holds 1708 to 2001 with both
        // ends, which is 294 tasks. The largest value sits on the outer edge and has to be counted
        // inside.
        QCOMPARE(density.count(density_bins - 1, density_bins - 1), 294u);

        const std::vector<double> edges = density.target_edges();
        QCOMPARE(edges.size(), density_bins + 1);
        QCOMPARE(edges.front(), 1.0);
        QCOMPARE(edges.back(), double(tasks));
        QVERIFY(std::is_sorted(edges.begin(), edges.end()));
        // The edges are evenly spaced on a log scale. The middle one of 48 steps from 1 to 2001 is
        // therefore the square root of 2001, about 44.7, and not 1001.
        QCOMPARE(edges[24], std::sqrt(double(tasks)));
    }

    // Each target's tasks in the order filed, mixed across dates and with other targets; the
    // stripes list the targets with enough tasks, lowest first, each with its median actual.
    void stripe_medians_data() {
        QTest::addColumn<QStringList>("tasks");
        QTest::addColumn<QStringList>("stripes"); // "<target> <tasks> <median actual>"
        // Sorted, the actuals are 10, 40 and 90, so the median is 40. The middle one as filed
        // would be 10.
        QTest::newRow("odd count, filed out of order")
            << QStringList{"2026-12-15 30 90.0", "2026-12-01 30 10.0", "2026-11-20 30 40.0"}
            << QStringList{"30 3 40"};
        // The middle two of 20, 50, 70 and 200 are averaged to 60.
        QTest::newRow("even count interpolates")
            << QStringList{"2026-12-15 60 50.0", "2026-12-15 60 70.0", "2026-12-15 60 20.0",
                           "2026-12-15 60 200.0"}
            << QStringList{"60 4 60"};
        // A stripe needs three comparable tasks of exactly the same target.
        QTest::newRow("two tasks are too few")
            << QStringList{"2026-12-15 15 10.0", "2026-12-15 15 20.0"} << QStringList{};
        // Target 45 has four tasks, one with no time spent, which leaves 45, 50 and 60 and the
        // median 50. Target 46 has two and is not joined to its neighbour, and neither 20 nor 0
        // reaches three.
        QTest::newRow("targets apart, lowest first; tasks left out are not counted")
            << QStringList{"2026-12-15 45 50.0", "2026-12-15 5 6.0",   "2026-12-15 45 45.0",
                           "2026-12-15 5 3.0",   "2026-12-16 45 60.0", "2026-12-16 5 4.0",
                           "2026-12-16 45 0.0",  "2026-12-16 20 25.0", "2026-12-16 20 30.0",
                           "2026-12-16 0 25.0",  "2026-12-17 46 30.0", "2026-12-17 46 30.0"}
            << QStringList{"5 3 4", "45 3 50"};
    }

    void stripe_medians() {
        QFETCH(QStringList, tasks);
        QFETCH(QStringList, stripes);
        QStringList found;
        // The Estimates is a temporary, but the loop binds directly to a member of it, which keeps
        // the whole object alive until the loop ends.
        for (const Stripe& stripe : estimates_of(tasks).scatter.stripes)
            found << QStringLiteral("%1 %2 %3")
                         .arg(stripe.target_minutes)
                         .arg(stripe.tasks)
                         .arg(stripe.median_actual_minutes);
        QCOMPARE(found, stripes);
    }

    // The density keeps no tasks, yet its stripes are the tasks' own medians.
    void stripe_medians_with_a_density() {
        EstimatesBuilder builder;
        // The loop runs one past most_points, to 2001 tasks. Actuals go round from 10 to 110, and
        // the values up to 91 come 20 times each. The middle task, at place 1000 from zero, is
        // thus the first of value 60.
        for (std::size_t i = 0; i <= most_points; ++i)
            builder.add("2026-12-15", summary(30, QString::number(10 + i % 101) + ".0"));
        const Estimates estimates = builder.finish();
        QVERIFY(estimates.scatter.density);
        QCOMPARE(estimates.scatter.stripes.size(), std::size_t{1});
        QCOMPARE(estimates.scatter.stripes[0].tasks, most_points + 1);
        QCOMPARE(estimates.scatter.stripes[0].median_actual_minutes, 60.0);
    }

    // The room asked for ahead is a hint: none, far too little, and more than the system can
    // give all end in the same figures.
    void room_asked_for_ahead_changes_nothing_data() {
        QTest::addColumn<qulonglong>("bytes");
        QTest::newRow("none") << qulonglong{0};
        QTest::newRow("less than the tasks need") << qulonglong{64};
        QTest::newRow("a ten-year file") << qulonglong{3'300'000};
        // No system can reserve this much, so the attempt has to fail inside the builder without
        // stopping the test or changing a figure.
        QTest::newRow("more than memory holds")
            << qulonglong{std::numeric_limits<std::size_t>::max()};
    }
    void room_asked_for_ahead_changes_nothing() {
        QFETCH(qulonglong, bytes);
        // Feeds the same 40 tasks to whichever builder it is given: targets 10, 11 and 12 in turn
        // and actuals from 5 to 44, enough for a spread and for three stripes.
        const auto fed = [](EstimatesBuilder& builder) {
            for (int i = 0; i < 40; ++i)
                builder.add("2026-12-15", summary(10 + i % 3, QString::number(5 + i) + ".0"));
            return builder.finish();
        };
        EstimatesBuilder plain;
        const Estimates expected = fed(plain);
        EstimatesBuilder hinted;
        // The hint has to come before the tasks it makes room for.
        hinted.expect_history_bytes(static_cast<std::size_t>(bytes));
        const Estimates estimates = fed(hinted);
        QCOMPARE(estimates.all_time.tasks, std::size_t{40});
        QCOMPARE(estimates.all_time.spread->median, expected.all_time.spread->median);
        QCOMPARE(estimates.scatter.points.size(), std::size_t{40});
        QCOMPARE(estimates.scatter.stripes.size(), expected.scatter.stripes.size());
    }

    void density_of_a_single_value_is_widened() {
        EstimatesBuilder builder;
        // One task above the limit, all alike, so a density is made whose lowest and highest
        // values are the same. On a log scale that range would have no width to divide into bins.
        for (std::size_t i = 0; i <= most_points; ++i)
            builder.add("2026-12-15", summary(30, "45.0"));
        const Estimates estimates = builder.finish();
        QVERIFY(estimates.scatter.density);
        const Density& density = *estimates.scatter.density;
        // A single value is widened to half and double itself: 30 gives 15 to 60, and the actual
        // of 45 gives 22.5 to 90. The value then lies on the edge that opens the upper middle bin,
        // where all the tasks are expected.
        QCOMPARE(density.target_low, 15.0);
        QCOMPARE(density.target_high, 60.0);
        QCOMPARE(density.actual_edges().front(), 22.5);
        QCOMPARE(density.actual_edges().back(), 90.0);
        // 30 lies halfway between 15 and 60 on a log scale.
        QCOMPARE(density.count(density_bins / 2, density_bins / 2), std::uint32_t(most_points + 1));
    }
};

QTEST_GUILESS_MAIN(TestEstimates)
#include "test_estimates.moc"
