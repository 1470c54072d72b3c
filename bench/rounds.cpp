/*
 * Collects figures per side and round, then reduces them to medians, extremes and quartiles of
 * ratios as benchmark counters. add must have been called for the rounds before report, which only
 * reads what was stored.
 */
#include "bench/rounds.h"

#include <algorithm>

// Takes its argument by value because it sorts it: the caller's order, which pairs up the rounds,
// must survive. `at` has to lie between 0 and 1.
double quantile(std::vector<double> values, double at) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // For {10, 20, 40} and 0.25 the position is 0.5, halfway between 10 and 20, giving 15.
    const double position = at * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(position);
    // At the last value there is no neighbour above, so the index is held back.
    const std::size_t above = std::min(below + 1, values.size() - 1);
    const double part = position - static_cast<double>(below);
    return values[below] * (1 - part) + values[above] * part;
}

void Rounds::add(const std::string& figure, const std::string& side, double value) {
    values_[figure][side].push_back(value);
}

void Rounds::report(benchmark::State& state,
                    const std::vector<std::pair<std::string, std::string>>& pairs) const {
    for (const auto& [figure, sides] : values_) {
        for (const auto& [side, values] : sides) {
            const std::string name = figure + " " + side;
            state.counters[name] = quantile(values, 0.5);
            state.counters[name + " min"] = quantile(values, 0);
            state.counters[name + " max"] = quantile(values, 1);
        }
        for (const auto& [a, b] : pairs) {
            const auto found_a = sides.find(a);
            const auto found_b = sides.find(b);
            if (found_a == sides.end() || found_b == sides.end())
                continue;
            // Values pair up by index, so each side must be added once per round; a longer side's
            // surplus is ignored.
            std::vector<double> ratios;
            for (std::size_t i = 0; i < std::min(found_a->second.size(), found_b->second.size());
                 ++i)
                ratios.push_back(found_a->second[i] / found_b->second[i]);
            const std::string name = figure + " " + a + "/" + b;
            state.counters[name] = quantile(ratios, 0.5);
            state.counters[name + " q1"] = quantile(ratios, 0.25);
            state.counters[name + " q3"] = quantile(ratios, 0.75);
        }
    }
}
