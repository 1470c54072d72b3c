#pragma once

#include <QFont>
#include <QString>

// How far above and below the baseline the fonts that stand in for a font may reach.
struct LineReach {
    qreal ascent = 0;
    qreal descent = 0;
};

// The most that any installed face holding a character of `text` which `font` lacks declares
// for its ascent and descent, at `font`'s size on a device of `dpi` dots per inch (rounded up
// to whole pixels). The text engine draws such a character from one of those faces and makes
// the line as tall as the tallest face it draws from; so a line of `text` in `font` is never
// taller than `font`'s own ascent and descent raised to these. Zero where `font` has every
// character, or no installed face has the ones it lacks.
//
// Found from fontconfig's character sets and the faces' own header tables: no fallback font is
// loaded, so that a list sized for Chinese costs neither the time nor the memory of loading a
// CJK font before one is drawn. Remembered for the process, per font and size.
LineReach fallback_reach(const QFont& font, const QString& text, qreal dpi);
