#pragma once

#include <QColor>

class QPalette;

// The colours both charts draw with, all taken from the palette, so that they follow a dark
// theme: the plot's ground is the palette's base, its ink the text colour.
struct ChartColours {
    QColor ground;  // Base
    QColor ink;     // Text: labels and the ratio's line
    QColor grid;    // a faint mix of ink on ground
    QColor axis;    // halfway between ground and ink
    QColor target;  // the planned bars: ink on ground, muted
    QColor actual;  // the spent bars and the scatter's points: Highlight
    QColor surface; // the window around the plot
    QColor mark;    // a scatter's task: the spent colour, translucent (see mark_alpha)

    explicit ChartColours(const QPalette& palette);
};

// How opaque one of the scatter's marks is: alone it shows faintly; about ten on one another
// are nearly solid, so that a column of hundreds of tasks reads far darker than one of three.
inline constexpr double mark_alpha = 0.3;

// `a` moved `share` of the way to `b`, channel by channel.
QColor mixed(const QColor& a, const QColor& b, double share);
