#include "app/estimates/chart_colours.h"

#include <QPalette>

#include <cmath>

QColor mixed(const QColor& a, const QColor& b, double share) {
    const auto channel = [share](int from, int to) {
        return from + static_cast<int>(std::lround((to - from) * share));
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

ChartColours::ChartColours(const QPalette& palette)
    : ground(palette.color(QPalette::Base))
    , ink(palette.color(QPalette::Text))
    , grid(mixed(ground, ink, 0.15))
    , axis(mixed(ground, ink, 0.5))
    , target(mixed(ground, ink, 0.4))
    , actual(palette.color(QPalette::Highlight))
    , surface(palette.color(QPalette::Window)) {}
