/*
 * Derives a chart's colours from the palette, so that they follow light and dark themes.
 */
#include "app/estimates/chart_colours.h"

#include <QPalette>

#include <cmath>

namespace {

// On a dark ground a dark highlight at mark_alpha would barely show: raised towards the ink.
QColor mark_of(const QColor& ground, const QColor& ink, const QColor& actual) {
    QColor mark = ground.lightness() < 128 ? mixed(actual, ink, 0.35) : actual;
    mark.setAlphaF(mark_alpha);
    return mark;
}

} // namespace

QColor mixed(const QColor& a, const QColor& b, double share) {
    const auto channel = [share](int from, int to) {
        // At share 0.15, going from 255 to 0 gives 255 + lround(-38.25) = 217; share 0 gives a,
        // and 1 gives b.
        return from + static_cast<int>(std::lround((to - from) * share));
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

// Members initialise in the order the class declares them, so ground, ink and actual must be
// declared before the colours mixed from them.
ChartColours::ChartColours(const QPalette& palette)
    : ground(palette.color(QPalette::Base))
    , ink(palette.color(QPalette::Text))
    , grid(mixed(ground, ink, 0.15))
    , axis(mixed(ground, ink, 0.5))
    , target(mixed(ground, ink, 0.4))
    , actual(palette.color(QPalette::Highlight))
    , surface(palette.color(QPalette::Window))
    , mark(mark_of(ground, ink, actual)) {}
