#pragma once

#include "app/estimates/estimates_reader.h"

#include <QString>

#include <cstddef>
#include <vector>

// The Estimates window's words and figures, the same on screen and for screen readers.
// Numbers are written the English way whatever the desktop's language, as every other text
// of the program is: "3,650", "1.4".

// A count with thousands separators: "3,650".
QString count_text(std::size_t count);
// A ratio: one decimal from 0.1 to 10 ("1.4"), whole above ("12"), one significant digit
// below ("0.05").
QString times_text(double ratio);
// Whole minutes: "1 minute", "3,650 minutes".
QString minutes_text(double minutes);
// A period's name: "Week of 7 December 2026", "December 2026".
QString period_name(const Period& period, PeriodLength length);

// The headline over the last days and over everything, then what was counted apart and what
// could not be read, each on a line of its own:
//   Tasks took 1.4 times their target (median of 84 tasks in the last 30 days); half of them
//   took between 0.9 and 2.1 times. Over all 3,650 days: 1.3 times.
QString headline_text(const EstimatesReading& reading);

// What the window says with no history file, and when the file cannot be read.
QString nothing_filed_text();
QString unreadable_history_text(const QString& path, const std::string& reason);

// In place of the table of recurring tasks when no name recurs yet.
QString no_recurring_text();

// After an export: "Saved 1,022 rows to /home/u/estimates.csv."
QString export_saved_text(const QString& path, std::size_t rows);

// One period's figures: "Week of 7 December 2026: target 90 minutes, actual 135 minutes, 1.5
// times." or "...: no tasks."
QString period_figures(const Period& period, PeriodLength length);

// The periods and their totals, oldest first, for screen readers.
QString periods_description(const std::vector<Period>& periods, PeriodLength length);
