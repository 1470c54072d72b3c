#pragma once

#include <string>

class CollectingReporter;

// The one-line load average (1 minute), as /proc/loadavg gives it.
std::string load_average();

// Prints the table of ratios, targets and the figures behind them, with the machine, its
// load before and after, and the command that made it. Returns whether every target that
// was measured was met.
bool print_table(const CollectingReporter& reporter, const std::string& load_before,
                 const std::string& command);
