#pragma once

#include "tasks/task.h"

#include <string>

// A time away in words, to the nearest minute (a half minute up), at least one minute:
// "1 minute", "59 minutes", "1 hour", "2 hours 5 minutes". Hours stay hours past a day: a
// weekend reads "62 hours 5 minutes", which a user checks against the clock more easily
// than days.
std::string time_away_words(double seconds);

// The question on waking: `The computer slept for 9 hours while "Report" was running. Count
// that time as work on it?`
std::string time_away_question(const Task& task, double seconds);
