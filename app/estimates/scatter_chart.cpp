#include "app/estimates/scatter_chart.h"

#include "app/estimates/chart_colours.h"
#include "app/estimates/estimates_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLocale>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

QAccessibleInterface* accessible_scatter_chart(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String(ScatterChart::staticMetaObject.className()))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
}

const QLocale& english() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// The scale never reaches beyond these, whatever it is handed: every round value between
// them, and a step or two past them, is a finite double, so no loop over them can run away.
constexpr double least_on_scale = 1e-300;
constexpr double most_on_scale = 1e300;
// More round values than 1e-300..1e300 holds: a bound on any loop over them.
constexpr int most_round_values = 2000;

// `value` within the scale's reach; one that is not a number as the least.
double on_scale(double value) {
    if (!(value >= least_on_scale))
        return least_on_scale;
    return std::min(value, most_on_scale);
}

// The round values 1, 2, 5, 10, 20, ... and their tenths, in order.
double round_value(int index) {
    constexpr double times[] = {1, 2, 5};
    const int decade = index >= 0 ? index / 3 : -((-index + 2) / 3);
    return times[index - decade * 3] * std::pow(10.0, decade);
}

// The index of the largest round value at most `value`.
int round_index_below(double value) {
    value = on_scale(value);
    int index = static_cast<int>(std::floor(std::log10(value))) * 3;
    while (round_value(index + 1) <= value)
        ++index;
    while (index > -1000 && round_value(index) > value)
        --index;
    return index;
}

QString minutes_label(double value) {
    if (value >= 1)
        return english().toString(value, 'f', 0);
    return english().toString(value, 'g', 1);
}

} // namespace

std::vector<double> scatter_ticks(double low, double high) {
    low = on_scale(low);
    high = std::max(on_scale(high), low);
    std::vector<double> all;
    const int first = round_index_below(low);
    for (int index = first;
         index - first < most_round_values && round_value(index) <= high * (1 + 1e-9); ++index)
        if (round_value(index) >= low * (1 - 1e-9))
            all.push_back(round_value(index));
    if (all.size() <= 9)
        return all;
    std::vector<double> decades;
    for (const double value : all)
        if (std::abs(std::log10(value) - std::round(std::log10(value))) < 1e-9)
            decades.push_back(value);
    const std::size_t every = (decades.size() + 6) / 7;
    std::vector<double> kept;
    for (std::size_t i = 0; i < decades.size(); i += every)
        kept.push_back(decades[i]);
    return kept;
}

QString axis_title_that_fits(const QString& axis, int room, const QFontMetrics& metrics) {
    for (const QString& title :
         {axis + QStringLiteral(" (minutes)"), axis + QStringLiteral(" (min)")})
        if (metrics.horizontalAdvance(title) <= room)
            return title;
    return metrics.horizontalAdvance(axis) <= room ? axis : QString();
}

QString stripes_description(const std::vector<Stripe>& stripes) {
    if (stripes.empty())
        return {};
    QStringList parts;
    for (const Stripe& stripe : stripes)
        parts << QStringLiteral("%1 tasks with a target of %2 took %3")
                     .arg(count_text(stripe.tasks), minutes_text(stripe.target_minutes),
                          minutes_text(stripe.median_actual_minutes));
    return QStringLiteral(" A mark across each target's column stands at the median of its "
                          "tasks' actual minutes: ") +
           parts.join(QStringLiteral("; ")) + u'.';
}

namespace {

// The plot: a square whose two axes map low..high minutes logarithmically.
struct ScatterLayout {
    int line = 0;
    QRect plot;
    int title_left = 0; // of the up axis's title, turned on its side
    double low = 1;
    double high = 10;

    double x_of(double minutes) const { return plot.left() + share(minutes) * plot.width(); }
    double y_of(double minutes) const {
        return plot.top() + plot.height() - share(minutes) * plot.height();
    }
    int pixel_x(double minutes) const { return static_cast<int>(std::lround(x_of(minutes))); }
    int pixel_y(double minutes) const { return static_cast<int>(std::lround(y_of(minutes))); }

private:
    double share(double minutes) const {
        // Every task lies within low..high; anything else is held at the frame.
        minutes = std::clamp(on_scale(minutes), low, high);
        return (std::log(minutes) - std::log(low)) / (std::log(high) - std::log(low));
    }
};

ScatterLayout layout_of(const QRect& whole, const QFontMetrics& metrics, double low, double high) {
    ScatterLayout layout;
    layout.low = low;
    layout.high = high;
    layout.line = metrics.height();
    int label_width = 0;
    for (const double value : scatter_ticks(low, high))
        label_width = std::max(label_width, metrics.horizontalAdvance(minutes_label(value)));
    const int left = layout.line + 6 + label_width + 6;
    const int bottom = 2 * layout.line + 8;
    const int side = std::max(10, std::min(whole.width() - left - 12, whole.height() - bottom - 8));
    // The square and its labels, centred across the widget.
    const int offset = std::max(0, (whole.width() - left - 12 - side) / 2);
    layout.plot = QRect(left + offset, 8, side, side);
    layout.title_left = offset;
    return layout;
}

// The grid and its labels, under the tasks.
void draw_grid(QPainter& painter, const ScatterLayout& layout, const ChartColours& colours) {
    const QRect& plot = layout.plot;
    QPen grid(colours.grid, 0);
    grid.setCosmetic(true);
    int free_from = 0;                  // where the across axis has room for the next label
    int free_below = plot.bottom() * 2; // and the up axis, going up
    for (const double value : scatter_ticks(layout.low, layout.high)) {
        const int x = layout.pixel_x(value);
        const int y = layout.pixel_y(value);
        painter.setPen(grid);
        painter.drawLine(x, plot.top(), x, plot.bottom());
        painter.drawLine(plot.left(), y, plot.right(), y);
        painter.setPen(colours.ink);
        const QString label = minutes_label(value);
        const int width = painter.fontMetrics().horizontalAdvance(label) + 2;
        if (x - width / 2 >= free_from) {
            painter.drawText(QRect(x - width / 2, plot.bottom() + 4, width, layout.line),
                             Qt::AlignCenter, label);
            free_from = x - width / 2 + width + layout.line / 2;
        }
        if (y + layout.line <= free_below) { // up the side, a line apart at least
            painter.drawText(QRect(0, y - layout.line / 2, plot.left() - 6, layout.line),
                             Qt::AlignRight | Qt::AlignVCenter, label);
            free_below = y;
        }
    }
    const QFontMetrics& metrics = painter.fontMetrics();
    painter.drawText(QRect(plot.left(), plot.bottom() + 4 + layout.line, plot.width(), layout.line),
                     Qt::AlignCenter,
                     axis_title_that_fits(QStringLiteral("Target"), plot.width(), metrics));
    painter.save();
    painter.translate(layout.title_left, plot.bottom());
    painter.rotate(-90);
    painter.drawText(QRect(0, 0, plot.height(), layout.line), Qt::AlignCenter,
                     axis_title_that_fits(QStringLiteral("Actual"), plot.height(), metrics));
    painter.restore();
}

// The frame, the line actual = target and which side of it is which, over the tasks.
void draw_guides(QPainter& painter, const ScatterLayout& layout, const ChartColours& colours) {
    const QRect& plot = layout.plot;
    QPen frame(colours.axis, 0);
    frame.setCosmetic(true);
    painter.setPen(frame);
    painter.drawRect(plot.adjusted(0, 0, -1, -1));
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen diagonal(colours.axis, 0, Qt::DashLine);
    diagonal.setCosmetic(true);
    painter.setPen(diagonal);
    painter.drawLine(QPointF(plot.left(), plot.top() + plot.height()),
                     QPointF(plot.left() + plot.width(), plot.top()));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(colours.axis);
    const QRect inside = plot.adjusted(6, 4, -6, -4);
    // Each in its corner, or left out where a small plot has no room for it beside the line.
    for (const auto& [text, corner] :
         {std::pair{QStringLiteral("took longer"), Qt::AlignLeft | Qt::AlignTop},
          std::pair{QStringLiteral("took less"), Qt::AlignRight | Qt::AlignBottom}})
        if (painter.fontMetrics().horizontalAdvance(text) <= inside.width() / 2)
            painter.drawText(inside, corner, text);
}

// Translucent marks: where tasks pile up in a target's column, the colour deepens.
void draw_points(QPainter& painter, const ScatterLayout& layout, const ChartColours& colours,
                 const std::vector<Point>& points) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.mark);
    for (const Point& point : points)
        painter.drawEllipse(
            QPointF(layout.x_of(point.target_minutes), layout.y_of(point.actual_minutes)), 2.5,
            2.5);
    painter.setBrush(Qt::NoBrush);
    painter.setRenderHint(QPainter::Antialiasing, false);
}

// A short bar of ink across each target's column at its median: where most of its tasks lie.
void draw_stripe_medians(QPainter& painter, const ScatterLayout& layout,
                         const ChartColours& colours, const std::vector<Stripe>& stripes) {
    painter.setPen(QPen(colours.ink, 2, Qt::SolidLine, Qt::FlatCap));
    for (std::size_t i = 0; i < stripes.size(); ++i) {
        const int x = layout.pixel_x(stripes[i].target_minutes);
        const int y = layout.pixel_y(stripes[i].median_actual_minutes);
        // Clear of the neighbouring columns' bars: 20 and 25 minutes stand close together.
        int half = stripe_median_half_width;
        if (i > 0)
            half = std::min(half, (x - layout.pixel_x(stripes[i - 1].target_minutes)) / 2 - 1);
        if (i + 1 < stripes.size())
            half = std::min(half, (layout.pixel_x(stripes[i + 1].target_minutes) - x) / 2 - 1);
        half = std::max(half, 3);
        painter.drawLine(x - half, y, x + half, y);
    }
}

// Each bin with tasks shaded from the ground towards the points' colour by its count, on a
// log scale so that a few tasks still show beside thousands.
void draw_density(QPainter& painter, const ScatterLayout& layout, const ChartColours& colours,
                  const Density& density) {
    const std::uint32_t most = *std::max_element(density.counts.begin(), density.counts.end());
    if (most == 0)
        return;
    std::vector<int> xs, ys;
    for (const double edge : density.target_edges())
        xs.push_back(layout.pixel_x(edge));
    for (const double edge : density.actual_edges())
        ys.push_back(layout.pixel_y(edge));
    for (std::size_t row = 0; row < density.bins; ++row) {
        for (std::size_t column = 0; column < density.bins; ++column) {
            const std::uint32_t count = density.count(column, row);
            if (count == 0)
                continue;
            const double shade = 0.25 + 0.75 * std::log1p(count) / std::log1p(most);
            const QRect bin(QPoint(xs[column], ys[row + 1]), QPoint(xs[column + 1], ys[row]));
            painter.fillRect(bin.adjusted(0, 0, -1, -1).normalized(),
                             mixed(colours.ground, colours.actual, shade));
        }
    }
}

} // namespace

ScatterChart::ScatterChart(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    // Before anything asks for this chart's interface; Qt keeps one copy of the factory.
    QAccessible::installFactory(accessible_scatter_chart);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    set_scatter({}, 0, 0, 0);
}

void ScatterChart::set_scatter(Scatter scatter, std::size_t tasks, std::size_t took_longer,
                               std::size_t took_less) {
    scatter_ = std::move(scatter);
    double least = std::numeric_limits<double>::infinity();
    double most = 0;
    if (scatter_.density) {
        least = std::min(scatter_.density->target_low, scatter_.density->actual_low);
        most = std::max(scatter_.density->target_high, scatter_.density->actual_high);
    }
    for (const Point& point : scatter_.points) {
        least = std::min({least, point.target_minutes, point.actual_minutes});
        most = std::max({most, point.target_minutes, point.actual_minutes});
    }
    // Tasks have minutes above zero; any other value only widens the scale as far as it reaches.
    least = on_scale(least);
    most = std::isnan(most) ? 0 : std::min(most, most_on_scale);
    if (most > 0) {
        // A little room beyond the outermost tasks, so that none sits on the frame.
        const int low = round_index_below(least / 1.25);
        int high = round_index_below(most * 1.25);
        if (round_value(high) < most * 1.25)
            ++high;
        low_ = round_value(low);
        high_ = round_value(high);
    }

    setAccessibleName(QStringLiteral("Target against actual minutes of each task"));
    if (tasks == 0) {
        setAccessibleDescription(QStringLiteral("No task has both a target and time spent yet."));
    } else {
        const std::size_t exact = tasks - took_longer - took_less;
        // A lone task is drawn too, and read out as one.
        const QString counts =
            tasks == 1 ? QStringLiteral("Of %1 task, %2 took longer than its target, %3 took less "
                                        "and %4 took exactly its target.")
                       : QStringLiteral("Of %1 tasks, %2 took longer than their target, %3 took "
                                        "less and %4 took exactly their target.");
        QString text =
            (counts + QStringLiteral(" Each task stands at its target (across) and its actual "
                                     "minutes (up), both on logarithmic scales from %5 to %6 "
                                     "minutes, with the line actual = target."))
                .arg(count_text(tasks), count_text(took_longer), count_text(took_less),
                     count_text(exact), minutes_label(low_), minutes_label(high_));
        if (scatter_.density)
            text += QStringLiteral(" There are too many to draw one by one: the plot is shaded "
                                   "by how many tasks fall in each of %1 by %1 cells.")
                        .arg(scatter_.density->bins);
        setAccessibleDescription(text + stripes_description(scatter_.stripes));
    }
    update();
}

QSize ScatterChart::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QLatin1Char('0')) * 80, metrics.height() * 19};
}

QSize ScatterChart::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QLatin1Char('0')) * 30, metrics.height() * 12};
}

void ScatterChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ChartColours colours(palette());
    painter.fillRect(rect(), colours.ground);
    if (hasFocus()) { // at the very edge, clear of the chart's own drawing
        painter.setPen(palette().color(QPalette::Highlight));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const ScatterLayout layout = layout_of(rect(), painter.fontMetrics(), low_, high_);
    if (scatter_.points.empty() && !scatter_.density) {
        painter.setPen(colours.ink);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("No task has both a target and time spent yet."));
        return;
    }
    draw_grid(painter, layout, colours);
    if (scatter_.density)
        draw_density(painter, layout, colours, *scatter_.density);
    draw_guides(painter, layout, colours);
    draw_points(painter, layout, colours, scatter_.points);
    draw_stripe_medians(painter, layout, colours, scatter_.stripes);
}

void ScatterChart::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void ScatterChart::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}
