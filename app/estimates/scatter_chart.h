#pragma once

#include "tasks/estimates.h"

#include <QString>
#include <QWidget>

#include <cstddef>
#include <vector>

// Each task's target (across) against its actual minutes (up), both on the same logarithmic
// scale, with the line actual = target: tasks above it took longer than planned. Marks are
// translucent, so that a column of many tasks of one target shows darker; a short bar across
// each such column marks its median. Past a few
// thousand tasks it draws their density instead, shaded by count, so that drawing costs the
// bins and not the tasks. Drawn from the palette; names and describes itself for screen
// readers.
class QFontMetrics;

class ScatterChart final : public QWidget {
    Q_OBJECT

public:
    explicit ScatterChart(QWidget* parent = nullptr);

    // `took_longer` and `took_less` count the scatter's `tasks` by their side of the line.
    void set_scatter(Scatter scatter, std::size_t tasks, std::size_t took_longer,
                     std::size_t took_less);

    // Both axes run from low to high minutes: round values around every task.
    double low() const { return low_; }
    double high() const { return high_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Tab stops at the chart, for a screen reader to say its figures; the frame shows where.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    Scatter scatter_;
    double low_ = 1;
    double high_ = 100;
};

// The minutes between `low` and `high` that get a grid line: every round value (1, 2, 5, 10,
// ...), or only powers of ten when those would crowd, or every so many powers of ten. A few
// values, whatever the range: one beyond any real task, or not a number, is held within reach.
std::vector<double> scatter_ticks(double low, double high);

// Half the length of the mark across a target's column at its median, in pixels: wider than
// a task's dot; shorter where neighbouring columns stand closer.
inline constexpr int stripe_median_half_width = 7;

// "Actual (minutes)" where `room` pixels hold it, else a shorter title: "Actual (min)",
// "Actual", or none rather than one cut.
QString axis_title_that_fits(const QString& axis, int room, const QFontMetrics& metrics);

// For screen readers, after the rest: each stripe's median, lowest target first; empty
// without stripes.
QString stripes_description(const std::vector<Stripe>& stripes);
