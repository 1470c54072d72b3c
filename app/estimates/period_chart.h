#pragma once

#include "tasks/estimates.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <optional>
#include <vector>

// Target against actual time per period: a pair of bars for each period (the targets' total,
// then the actual minutes' total), and above them the ratio of the two as marks on a line,
// on a logarithmic scale around the "on target" level, 1x. Drawn from the palette; names and
// describes itself, with every period's figures, for screen readers; pointing at a period
// shows its figures. Where the chart is too narrow for every period's bars to stay visible,
// it shows the most recent periods that fit.
class PeriodChart final : public QWidget {
    Q_OBJECT

public:
    explicit PeriodChart(QWidget* parent = nullptr);

    void set_periods(std::vector<Period> periods, PeriodLength length);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where each text stands at the present size, as drawn: no two meet.
    std::vector<QRect> text_rects() const;
    // How many of the periods, the most recent, are drawn at the present size.
    std::size_t periods_shown() const;

protected:
    // A tooltip with the figures of the period pointed at.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Tab stops at the chart, for a screen reader to say its figures; the frame shows where.
    void focusInEvent(QFocusEvent* event) override;
    // Leaving the chart forgets the period chosen: the description is whole again.
    void focusOutEvent(QFocusEvent* event) override;
    // Left and Right choose a period, from the newest, among those shown; its figures become
    // the description, for a screen reader to say, and a frame marks it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void choose(std::optional<std::size_t> index);

    std::vector<Period> periods_;
    PeriodLength length_ = PeriodLength::week;
    std::optional<std::size_t> chosen_; // into periods_
};

// ---- layout, without painting --------------------------------------------------------------

// No bar is drawn narrower than this many pixels: past that, fewer periods are shown.
inline constexpr int narrowest_bar = 3;

// How many of `periods` (the most recent) fit across `width` pixels, each period's two bars
// taking 70% of its slot; at least one.
std::size_t periods_that_fit(std::size_t periods, int width);

// The time axis: its unit, its top and the values labelled. Labels `line` pixels high get
// at least that much room each, so that there are fewer of them in a short chart; in one too
// short for even "0" and the top apart, none.
struct TimeAxis {
    bool hours = false;           // minutes below three hours, hours from there
    double step = 0;              // between labels, in the unit shown
    double top = 0;               // in the unit shown
    std::vector<double> labelled; // from 0 up, in the unit shown
};
TimeAxis time_axis(double tallest_minutes, int height, int line);
QString time_label(const TimeAxis& axis, double value);

// The ratio strip's range: from at most 1/2 to at least 2, wider on each side only as far as
// a period's ratio needs, to the next of 3, 4, 6, 8, 12, ... (or 1/3, 1/4, ...).
struct RatioAxis {
    double low = 0.5;
    double high = 2;

    explicit RatioAxis(const std::vector<Period>& periods);
    // 0 at the top of the strip, 1 at its bottom.
    double position(double ratio) const;
};
// The ratios labelled on a strip `height` pixels high, by importance (1x, 2x, 1/2x, the ends,
// the other powers of two, then 1.5x, 0.75x, 3x, 1.25x), each kept only a line or more from
// every one kept before it; sorted from low to high.
std::vector<double> ratio_ticks(const RatioAxis& axis, int height, int line);
// "1.5×", "2×", "½×", "¾×", "1/3×".
QString ratio_label(double ratio);

// The least k such that the labels of every k-th period, counted back from the newest, stand
// at least `gap` pixels apart; `widths` are the labels' widths, one per period, `slot` the
// width of a period.
std::size_t label_every(const std::vector<int>& widths, double slot, int gap);

// The period whose slot holds `x`, for `count` slots of `slot` pixels from `left`; none
// outside them.
std::optional<std::size_t> period_at(double x, double left, double slot, std::size_t count);
