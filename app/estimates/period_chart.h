#pragma once

#include "tasks/estimates.h"

#include <QWidget>

#include <vector>

// Target against actual time per period: a pair of bars for each period (the targets' total,
// then the actual minutes' total), and above them the ratio of the two as marks on a line,
// on a logarithmic scale around the "on target" level, 1x. Drawn from the palette; names and
// describes itself, with every period's figures, for screen readers.
class PeriodChart final : public QWidget {
    Q_OBJECT

public:
    explicit PeriodChart(QWidget* parent = nullptr);

    void set_periods(std::vector<Period> periods, PeriodLength length);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Tab stops at the chart, for a screen reader to say its figures; the frame shows where.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::vector<Period> periods_;
    PeriodLength length_ = PeriodLength::week;
};
