/*
 * Words a length of sleep for the user: the seconds are bounded, rounded to whole minutes, then
 * split into hours and minutes, leaving out a part that is zero.
 */
#include "tasks/time_away.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

std::string counted(std::int64_t count, const char* unit) {
    return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

} // namespace

std::string time_away_words(double seconds) {
    // Bounded well inside std::int64_t: no clock gains a hundred thousand years in one sleep.
    const double bounded = std::clamp(seconds, 60.0, 3.0e12);
    // Adding a half before floor rounds halves up: 89 seconds give 1 minute, 90 give 2.
    const auto minutes = static_cast<std::int64_t>(std::floor(bounded / 60.0 + 0.5));
    const std::int64_t hours = minutes / 60;
    const std::int64_t rest = minutes % 60;
    // The lower bound of 60 seconds makes minutes at least 1, so this never reads "0 minutes".
    if (hours == 0)
        return counted(rest, "minute");
    if (rest == 0)
        return counted(hours, "hour");
    return counted(hours, "hour") + " " + counted(rest, "minute");
}

std::string time_away_question(const Task& task, double seconds) {
    return "The computer slept for " + time_away_words(seconds) + " while \"" + task.to_do +
           "\" was running. Count that time as work on it?";
}
