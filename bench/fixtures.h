#pragma once

#include "storage/history.h"
#include "storage/saved_state.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// Deterministic data for the benchmarks: the same seed gives the same bytes on every
// machine (own generator, no std distributions, whose output differs between libraries).
namespace fixtures {

// A small, fast generator with a fixed sequence.
class Rng {
public:
    explicit Rng(std::uint64_t seed)
        : state_(seed) {}
    std::uint64_t next();
    std::size_t below(std::size_t count) { return static_cast<std::size_t>(next() % count); }

private:
    std::uint64_t state_;
};

// Tasks of a realistic mix: names and descriptions with accents, CJK, Cyrillic, Greek and
// emoji. `long_texts` makes each text a few hundred characters, most of them non-ASCII.
std::vector<Task> tasks(std::size_t count, bool long_texts, std::uint64_t seed);

// Every task name the tasks and summaries are drawn from, one per line.
std::string task_names();

// "Name - description Target: 30 mins, Actual: 27.5 mins", built by the program's own rule.
std::vector<std::string> summaries(std::size_t count, std::uint64_t seed);

// `days` consecutive dates from 2016-01-01, `per_day` summaries each.
History history(std::size_t days, std::size_t per_day, std::uint64_t seed);

// The queue at capacity plus completed summaries, as a user's save would hold them.
SavedState saved_state(std::size_t task_count, bool long_texts, std::uint64_t seed);

constexpr std::size_t history_days = 3650;  // ten years
constexpr std::size_t century_days = 36500; // a hundred years
constexpr std::size_t summaries_per_day = 10;

// A home folder as KELVOTH finds it after `days` days of use (ten years unless told): a
// 20-task saved state and the history, both written by the program's own writers, beside
// the other files a home holds. A longer
// history begins with the same days as a shorter one.
void write_home(const QString& folder, std::size_t days = history_days);

// Writes `bytes` to `path` without the durability steps, for setting up and restoring.
void put_file(const QString& path, const std::string& bytes);

} // namespace fixtures
