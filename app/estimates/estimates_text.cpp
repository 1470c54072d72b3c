/*
 * Turns the numbers of a reading into the sentences the window shows. headline_text puts together
 * up to three lines: the figures, the tasks counted apart, and the unreadable summaries. The
 * figures depend on whether the recent days and the whole history have a spread, while the period
 * functions describe one bar pair or the whole chart. Numbers pass through one fixed English
 * locale, so wording and separators stay the same on any desktop.
 */
#include "app/estimates/estimates_text.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

// Built at the first call and shared from then on; using the default locale instead would let the
// desktop's language change separators and month names.
const QLocale& english() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Only a count of exactly 1 takes `one`, so zero reads "0 tasks".
QString plural(std::size_t count, const QString& one, const QString& more) {
    return count_text(count) + u' ' + (count == 1 ? one : more);
}

// "the last 30 days", or all of them when every day filed is recent.
QString days_span(const Headline& recent, const Headline& all_time) {
    // Fewer recent days than days in all means that older days exist, so the span has to name the
    // limit; otherwise the recent days are the whole history.
    if (recent.days < all_time.days)
        return QStringLiteral("in the last %1 days").arg(count_text(recent_days));
    if (all_time.days == 1)
        return QStringLiteral("on the one day filed");
    return QStringLiteral("over all %1 days").arg(count_text(all_time.days));
}

// Dereferences the spread unchecked, so callers must first make sure that the headline has one.
QString spread_sentence(const Headline& headline, const QString& span) {
    const Spread& spread = *headline.spread;
    return QStringLiteral("Tasks took %1 times their target (median of %2 %3); half of them took "
                          "between %4 and %5 times.")
        .arg(times_text(spread.median), plural(headline.tasks, "task", "tasks"), span,
             times_text(spread.lower_quartile), times_text(spread.upper_quartile));
}

// Tries the cases in order: no median at all, a history that is wholly recent, a recent median
// with the overall one after it, and last the overall median alone. The later cases rely on the
// first having returned when all_time has no spread.
QString figures_sentence(const Estimates& estimates) {
    const Headline& recent = estimates.recent;
    const Headline& all_time = estimates.all_time;
    if (!all_time.spread) {
        if (all_time.tasks == 0)
            return QStringLiteral("No task in the history has both a target and time spent yet, "
                                  "so there is no figure.");
        // The charts draw these few all the same: the headline says so, rather than "no
        // figure" above bars and marks that are figures.
        return QStringLiteral("Only %1 a target and time spent so far: with fewer than %2 there "
                              "is no median yet; the charts show %3.")
            .arg(plural(all_time.tasks, "task has", "tasks have"),
                 count_text(fewest_tasks_for_spread),
                 all_time.tasks == 1 ? QStringLiteral("it") : QStringLiteral("each of them"));
    }
    // With both spans equal, a second "Over all" sentence would only repeat the same figures.
    if (recent.days == all_time.days)
        return spread_sentence(all_time, days_span(recent, all_time));
    if (recent.spread)
        return spread_sentence(recent, days_span(recent, all_time)) +
               QStringLiteral(" Over all %1 days: %2 times.")
                   .arg(count_text(all_time.days), times_text(all_time.spread->median));
    // Reached when the whole history has a median but the recent days do not: say why the recent
    // figure is missing, then give the overall one in full.
    const QString too_few =
        recent.tasks == 0
            ? QStringLiteral("No task in the last %1 days has both a target and time spent.")
                  .arg(count_text(recent_days))
            : QStringLiteral("Only %1 in the last %2 days, too few for a figure.")
                  .arg(plural(recent.tasks, "task has a target and time spent",
                              "tasks have a target and time spent"),
                       count_text(recent_days));
    const Spread& spread = *all_time.spread;
    return too_few + QStringLiteral(" Over all %1 days, tasks took %2 times their target (median "
                                    "of %3); half of them took between %4 and %5 times.")
                         .arg(count_text(all_time.days), times_text(spread.median),
                              plural(all_time.tasks, "task", "tasks"),
                              times_text(spread.lower_quartile), times_text(spread.upper_quartile));
}

// "2 tasks with no time spent ("Mail", "Inbox" and others)"
QString named(std::size_t count, const QString& what, const FirstNames& names) {
    // The names are distinct and capped while `count` covers every task, so they need not agree:
    // two tasks both called "Mail" give: 2 tasks with no time spent ("Mail").
    QStringList quoted;
    for (const std::string& name : names.names)
        quoted << u'"' + QString::fromStdString(name) + u'"';
    QString list = quoted.join(QStringLiteral(", "));
    if (names.more)
        list += QStringLiteral(" and others");
    return plural(count, QStringLiteral("task ") + what, QStringLiteral("tasks ") + what) +
           QStringLiteral(" (") + list + u')';
}

// Returns an empty string when nothing was counted apart, which headline_text takes as a sign to
// leave the line out.
QString apart_sentence(const EstimatesReading& reading) {
    const Estimates& estimates = reading.estimates;
    QStringList parts;
    if (estimates.zero_or_negative_target > 0)
        parts << named(estimates.zero_or_negative_target,
                       QStringLiteral("with a target of 0 or less"),
                       reading.zero_or_negative_target);
    if (estimates.no_time_spent > 0)
        parts << named(estimates.no_time_spent, QStringLiteral("with no time spent"),
                       reading.no_time_spent);
    if (parts.isEmpty())
        return {};
    return QStringLiteral("Counted apart and left out of the figures: %1.")
        .arg(parts.join(QStringLiteral(" and ")));
}

} // namespace

QString count_text(std::size_t count) { return english().toString(static_cast<qulonglong>(count)); }

QString times_text(double ratio) {
    // Written as a negation so that NaN also ends here; past this point the ratio is positive, as
    // log10 below needs.
    if (!(ratio > 0))
        return QStringLiteral("0");
    // The limit is 9.95 rather than 10 because one decimal would turn 9.97 into "10.0"; written
    // whole it reads "10".
    if (ratio >= 9.95)
        return english().toString(ratio, 'f', 0);
    // Likewise 0.097 rounds to "0.1" here instead of being given a second decimal.
    if (ratio >= 0.095)
        return english().toString(ratio, 'f', 1);
    // The place of the first digit that is not zero: for 0.05, log10 is about -1.3, floor makes it
    // -2, and two decimals give "0.05". Cutting towards zero would give -1 and lose a decimal.
    const int decimals = -static_cast<int>(std::floor(std::log10(ratio)));
    return english().toString(ratio, 'f', decimals);
}

QString minutes_text(double minutes) {
    // Singular or plural goes by the rounded text, not the value: 1.4 is shown as "1", so it must
    // read "1 minute".
    const QString whole = english().toString(minutes, 'f', 0);
    return whole +
           (whole == QLatin1String("1") ? QStringLiteral(" minute") : QStringLiteral(" minutes"));
}

QString period_name(const Period& period, PeriodLength length) {
    // `start` has to be an ISO date: "2026-12-07" gives "Week of 7 December 2026" for weeks and
    // "December 2026" for months.
    const QDate start = QDate::fromString(QString::fromStdString(period.start), Qt::ISODate);
    if (length == PeriodLength::month)
        return english().toString(start, QStringLiteral("MMMM yyyy"));
    return QStringLiteral("Week of ") + english().toString(start, QStringLiteral("d MMMM yyyy"));
}

QString headline_text(const EstimatesReading& reading) {
    QStringList lines{figures_sentence(reading.estimates)};
    if (const QString apart = apart_sentence(reading); !apart.isEmpty())
        lines << apart;
    if (const std::size_t unreadable = reading.estimates.unreadable; unreadable > 0)
        lines << (unreadable == 1
                      ? QStringLiteral("1 summary could not be read and is left out.")
                      : QStringLiteral("%1 summaries could not be read and are left out.")
                            .arg(count_text(unreadable)));
    return lines.join(u'\n');
}

QString nothing_filed_text() {
    return QStringLiteral("Nothing has been filed in the history yet. Once \"Wrap up for today\" "
                          "has filed completed tasks, this window shows how long they took "
                          "against their targets.");
}

QString unreadable_history_text(const QString& path, const std::string& reason) {
    // Both values go into one arg call, which fills the places in a single pass; chained calls
    // could take a "%2" inside the path for a place to fill.
    return QStringLiteral("The history in %1 could not be read, so no estimates can be shown. "
                          "The file was not changed: repair it or move it away, then open this "
                          "window again.\nDetails: %2.")
        .arg(path, QString::fromStdString(reason));
}

QString no_recurring_text() {
    return QStringLiteral("No task name has been done %1 times with a target and time spent yet.")
        .arg(count_text(fewest_times_to_recur));
}

QString export_saved_text(const QString& path, std::size_t rows) {
    return QStringLiteral("Saved %1 to %2.").arg(plural(rows, "row", "rows"), path);
}

QString periods_description(const std::vector<Period>& periods, PeriodLength length) {
    if (periods.empty())
        return QStringLiteral("No periods to show.");
    const bool weeks = length == PeriodLength::week;
    // A single period gets its own wording, since "The last 1 week, oldest first" would order
    // nothing.
    const QString span = periods.size() == 1
                             ? (weeks ? QStringLiteral("One week") : QStringLiteral("One month"))
                             : QStringLiteral("The last %1, oldest first")
                                   .arg(plural(periods.size(), weeks ? "week" : "month",
                                               weeks ? "weeks" : "months"));
    QStringList sentences{
        span + QStringLiteral("; the totals count the tasks that have a target and time spent.")};
    for (const Period& period : periods)
        sentences << period_figures(period, length);
    return sentences.join(u' ');
}

QString period_figures(const Period& period, PeriodLength length) {
    // A period without a ratio is still named, so that a gap in the chart is spoken too.
    if (!period.ratio)
        return period_name(period, length) + QStringLiteral(": no tasks.");
    return QStringLiteral("%1: target %2, actual %3, %4 times.")
        .arg(period_name(period, length), minutes_text(period.target_minutes),
             minutes_text(period.actual_minutes), times_text(*period.ratio));
}
