#include "app/estimates/period_chart.h"

#include "app/estimates/chart_colours.h"
#include "app/estimates/estimates_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDate>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

namespace {

QAccessibleInterface* accessible_period_chart(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String(PeriodChart::staticMetaObject.className()))
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
}

const QLocale& english() {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// However tall the tallest bar, the axis is drawn with no more lines than this; and no figure,
// not even one beyond any real task or not a number at all, takes the scale past most_minutes.
constexpr int most_scale_lines = 12;
constexpr double most_minutes = 1e300;
// The time axis is split into at most this many steps, however tall the chart.
constexpr int most_time_steps = 4;
// Nor does any ratio take the strip past 2^20 times either way.
constexpr double widest_ratio = 1 << 20;

// A round step for an axis up to `top`: 1, 2 or 5 times a power of ten, about `steps` of them.
double round_step(double top, int steps) {
    const double raw = top / steps;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double times : {1.0, 2.0, 5.0})
        if (times * power >= raw)
            return times * power;
    return 10 * power;
}

// "7 Dec" for a week; "Mar" for a month, with its year in January and at the oldest shown.
QString short_period_label(const Period& period, PeriodLength length, bool oldest) {
    const QDate start = QDate::fromString(QString::fromStdString(period.start), Qt::ISODate);
    if (length == PeriodLength::week)
        return english().toString(start, QStringLiteral("d MMM"));
    return english().toString(start, oldest || start.month() == 1 ? QStringLiteral("MMM yyyy")
                                                                  : QStringLiteral("MMM"));
}

// The legend's four entries, in the order drawn.
enum class Key { target, actual, ratio, level };
constexpr Key keys[] = {Key::target, Key::actual, Key::ratio, Key::level};

QString key_text(Key key) {
    switch (key) {
    case Key::target: return QStringLiteral("Target");
    case Key::actual: return QStringLiteral("Actual");
    case Key::ratio: return QStringLiteral("Actual \u00f7 target");
    case Key::level: break;
    }
    return QStringLiteral("On target (1\u00d7)");
}

// The entries' places, flowing onto further lines where the width runs out; none where an
// entry is wider than the chart.
std::vector<QPoint> legend_places(const QFontMetrics& metrics, int left, int right) {
    const int line = metrics.height();
    const int swatch = line * 2 / 3;
    std::vector<QPoint> places;
    QPoint at(left, 4);
    for (const Key key : keys) {
        const int swatch_width = key == Key::target || key == Key::actual ? swatch : swatch * 2;
        const int width = swatch_width + 4 + metrics.horizontalAdvance(key_text(key));
        if (at.x() > left && at.x() + width > right)
            at = QPoint(left, at.y() + line);
        if (at.x() + width > right) // too narrow for even one entry on a line
            return {};
        places.push_back(at);
        at.rx() += width + line;
    }
    return places;
}

// Where each part goes, in the widget's own (device-independent) coordinates; whole numbers
// for everything drawn along the axes, so that bars and grid lines stay crisp at any scale.
struct PeriodLayout {
    int line = 0;
    std::vector<QPoint> legend; // each of `keys`, or none in a short chart
    QRect ratio_band;
    QRect bars;
    int label_top = 0;
    double slot = 0;

    PeriodLayout(const QRect& whole, const QFontMetrics& metrics, int label_width,
                 std::size_t periods) {
        line = metrics.height();
        const int left = label_width + 12;
        const int right = whole.width() - 10;
        legend = legend_places(metrics, left, right);
        label_top = whole.height() - line - 4;
        // A chart too short for the legend and the bars gives up the legend: the caption
        // above it still says what the bars are, and the bars say the rest.
        if (!legend.empty() && label_top - legend.back().y() < line * 7)
            legend.clear();
        const int top = legend.empty() ? line / 2 + 4 : legend.back().y() + line + line / 2;
        // Between the strip and the bars, room for the strip's lowest label and the bars' top.
        const int between = line * 3 / 2;
        // Below the bars, room for the lower half of the axis's "0" above the dates.
        const int below = line / 2 + 2;
        const int room = std::max(0, label_top - below - top - between);
        // In a short chart the strip keeps three lines, for 1/2x, 1x and 2x, before the bars.
        const int ratio_height = std::max(room * 45 / 100, std::min(line * 3, room * 6 / 10));
        ratio_band = QRect(left, top, right - left, ratio_height);
        const int bars_top = ratio_band.bottom() + 1 + between;
        bars = QRect(left, bars_top, right - left, std::max(0, label_top - below - bars_top));
        slot = static_cast<double>(bars.width()) /
               static_cast<double>(std::max<std::size_t>(periods, 1));
    }
    int slot_left(std::size_t index, double share) const {
        return bars.left() +
               static_cast<int>(std::lround((static_cast<double>(index) + share) * slot));
    }
    double slot_centre(std::size_t index) const {
        return (slot_left(index, 0) + slot_left(index + 1, 0)) / 2.0;
    }
};

// The periods drawn, the most recent that fit, and the layout and axes they are drawn on.
struct PeriodPlan {
    std::vector<Period> shown;
    std::optional<PeriodLayout> layout;
    TimeAxis time;
    std::vector<double> ratios;
};

PeriodPlan plan_of(const std::vector<Period>& periods, const QRect& whole,
                   const QFontMetrics& metrics) {
    PeriodPlan plan;
    double most = 0;
    for (const Period& period : periods)
        most = std::max({most, period.target_minutes, period.actual_minutes});
    const RatioAxis ratio_axis(periods);
    // The labels' column as wide as any axis could need (the fullest, and the coarsest with
    // the highest top), then the axes that fit the bands this leaves.
    int label_width = 0;
    for (const TimeAxis& time :
         {time_axis(most, std::numeric_limits<int>::max() / 2, 1), time_axis(most, 3, 1)})
        for (const double value : time.labelled)
            label_width = std::max(label_width, metrics.horizontalAdvance(time_label(time, value)));
    for (const double ratio : ratio_ticks(ratio_axis, std::numeric_limits<int>::max() / 2, 1))
        label_width = std::max(label_width, metrics.horizontalAdvance(ratio_label(ratio)));
    PeriodLayout layout(whole, metrics, label_width, periods.size());
    const std::size_t fit = periods_that_fit(periods.size(), layout.bars.width());
    plan.shown.assign(periods.end() - static_cast<std::ptrdiff_t>(fit), periods.end());
    layout = PeriodLayout(whole, metrics, label_width, plan.shown.size());
    plan.time = time_axis(most, layout.bars.height(), layout.line);
    plan.ratios = ratio_ticks(ratio_axis, layout.ratio_band.height(), layout.line);
    plan.layout = layout;
    return plan;
}

// A bar's height in pixels: none stands taller than the band, nor one not a number at all.
int bar_height(double minutes, const TimeAxis& axis, int band_height) {
    const double share = std::clamp(minutes / (axis.top * (axis.hours ? 60 : 1)), 0.0, 1.0);
    if (std::isnan(share))
        return 0;
    const int height = static_cast<int>(std::lround(share * band_height));
    return minutes > 0 ? std::max(height, 1) : 0;
}

int ratio_y(double ratio, const RatioAxis& axis, const QRect& band) {
    return band.top() + static_cast<int>(std::lround(axis.position(ratio) * band.height()));
}

void draw_legend(QPainter& painter, const PeriodLayout& layout, const ChartColours& colours) {
    const int swatch = layout.line * 2 / 3;
    for (std::size_t i = 0; i < layout.legend.size(); ++i) {
        const Key key = keys[i];
        const int x = layout.legend[i].x();
        const int top = layout.legend[i].y();
        const int middle = top + layout.line / 2;
        if (key == Key::target || key == Key::actual) {
            painter.fillRect(QRect(x, middle - swatch / 2, swatch, swatch),
                             key == Key::target ? colours.target : colours.actual);
        } else if (key == Key::ratio) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(QPen(colours.ink, 1.5));
            painter.drawLine(QPointF(x, middle + 0.5), QPointF(x + swatch * 2, middle + 0.5));
            painter.setBrush(colours.ink);
            painter.drawEllipse(QPointF(x + swatch, middle + 0.5), 2.5, 2.5);
            painter.setBrush(Qt::NoBrush);
            painter.setRenderHint(QPainter::Antialiasing, false);
        } else {
            QPen level(colours.axis, 0, Qt::DashLine);
            level.setCosmetic(true);
            painter.setPen(level);
            painter.drawLine(x, middle, x + swatch * 2, middle);
        }
    }
}

void draw_ratio_band(QPainter& painter, const PeriodLayout& layout, const ChartColours& colours,
                     const RatioAxis& axis, const std::vector<double>& ticks,
                     const std::vector<Period>& periods) {
    const QRect& band = layout.ratio_band;
    const auto y_of = [&](double ratio) { return ratio_y(ratio, axis, band); };
    QPen grid(colours.grid, 0);
    grid.setCosmetic(true);
    QPen level(colours.axis, 0, Qt::DashLine);
    level.setCosmetic(true);
    for (const double ratio : ticks) {
        const int y = y_of(ratio);
        painter.setPen(ratio == 1.0 ? level : grid);
        painter.drawLine(band.left(), y, band.right(), y);
    }
    if (std::find(ticks.begin(), ticks.end(), 1.0) == ticks.end()) { // the level, unlabelled
        painter.setPen(level);
        painter.drawLine(band.left(), y_of(1), band.right(), y_of(1));
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(colours.ink, 1.5));
    painter.setBrush(colours.ink);
    std::optional<QPointF> previous;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        if (!periods[i].ratio) {
            previous.reset(); // no line across a period without tasks
            continue;
        }
        // On the pixel row of a scale line at the same ratio, through its middle.
        const QPointF point(layout.slot_centre(i), y_of(*periods[i].ratio) + 0.5);
        if (previous)
            painter.drawLine(*previous, point);
        painter.drawEllipse(point, 2.5, 2.5);
        previous = point;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
}

void draw_bars(QPainter& painter, const PeriodLayout& layout, const ChartColours& colours,
               const TimeAxis& axis, const std::vector<Period>& periods) {
    const QRect& bars = layout.bars;
    const auto height_of = [&](double minutes) { return bar_height(minutes, axis, bars.height()); };

    QPen grid(colours.grid, 0);
    grid.setCosmetic(true);
    painter.setPen(grid);
    for (const double value : axis.labelled) {
        const int y = bars.bottom() + 1 - height_of(value * (axis.hours ? 60 : 1));
        if (value > 0)
            painter.drawLine(bars.left(), y, bars.right(), y);
    }

    for (std::size_t i = 0; i < periods.size(); ++i) {
        const int left = layout.slot_left(i, 0.15);
        const int middle = layout.slot_left(i, 0.5);
        const int right = std::max(layout.slot_left(i, 0.85), middle + 1);
        const int target = height_of(periods[i].target_minutes);
        const int actual = height_of(periods[i].actual_minutes);
        painter.fillRect(QRect(left, bars.bottom() + 1 - target, middle - left, target),
                         colours.target);
        painter.fillRect(QRect(middle, bars.bottom() + 1 - actual, right - middle, actual),
                         colours.actual);
    }
    QPen base(colours.axis, 0);
    base.setCosmetic(true);
    painter.setPen(base);
    painter.drawLine(bars.left(), bars.bottom() + 1, bars.right(), bars.bottom() + 1);
}

// A text as drawn: in `rect`, aligned by `flags`.
struct PlacedText {
    QRect rect;
    int flags = 0;
    QString text;
};

// Every text of the chart, placed: the legend's first, in the order of `keys`, the two axes'
// labels, and every k-th period's date counted back from the latest, k as small as keeps them
// apart.
std::vector<PlacedText> texts_of(const PeriodPlan& plan, const RatioAxis& ratio_axis,
                                 const QFontMetrics& metrics, PeriodLength length) {
    const PeriodLayout& layout = *plan.layout;
    std::vector<PlacedText> out;
    const int swatch = layout.line * 2 / 3;
    for (std::size_t i = 0; i < layout.legend.size(); ++i) {
        const bool square = keys[i] == Key::target || keys[i] == Key::actual;
        const QString text = key_text(keys[i]);
        const int x = layout.legend[i].x() + (square ? swatch : swatch * 2) + 4;
        out.push_back(
            {QRect(x, layout.legend[i].y(), metrics.horizontalAdvance(text) + 2, layout.line),
             Qt::AlignLeft | Qt::AlignVCenter, text});
    }
    const auto axis_label = [&](int y, const QString& text) {
        out.push_back({QRect(0, y - layout.line / 2, layout.bars.left() - 6, layout.line),
                       Qt::AlignRight | Qt::AlignVCenter, text});
    };
    for (const double ratio : plan.ratios)
        axis_label(ratio_y(ratio, ratio_axis, layout.ratio_band), ratio_label(ratio));
    for (const double value : plan.time.labelled)
        axis_label(
            layout.bars.bottom() + 1 -
                bar_height(value * (plan.time.hours ? 60 : 1), plan.time, layout.bars.height()),
            time_label(plan.time, value));

    const std::vector<Period>& periods = plan.shown;
    std::vector<QString> texts;
    std::vector<int> widths;
    for (std::size_t i = 0; i < periods.size(); ++i) {
        texts.push_back(short_period_label(periods[i], length, i == 0));
        widths.push_back(metrics.horizontalAdvance(texts.back()) + 2);
    }
    const std::size_t every = label_every(widths, layout.slot, layout.line / 2);
    for (std::size_t i = 0; i < periods.size(); ++i) {
        if ((periods.size() - 1 - i) % every != 0)
            continue;
        const int centre = static_cast<int>(std::lround(layout.slot_centre(i)));
        const int left =
            std::clamp(centre - widths[i] / 2, 0, std::max(0, layout.bars.right() - widths[i]));
        out.push_back(
            {QRect(left, layout.label_top, widths[i], layout.line), Qt::AlignCenter, texts[i]});
    }
    return out;
}

} // namespace

std::size_t periods_that_fit(std::size_t periods, int width) {
    // Each bar takes 35% of its period's slot.
    const auto fit = static_cast<std::size_t>(std::max(0, width) * 35 / (100 * narrowest_bar));
    return std::min(periods, std::max<std::size_t>(fit, 1));
}

TimeAxis time_axis(double tallest_minutes, int height, int line) {
    TimeAxis axis;
    const double tallest =
        std::isnan(tallest_minutes) ? 0 : std::min(tallest_minutes, most_minutes);
    axis.hours = tallest >= 180;
    const double most = std::max(tallest, 1.0) / (axis.hours ? 60 : 1);
    // Each step at least a line and a little: round_step never makes more steps than asked.
    const int steps = std::clamp(height / std::max(line + 2, 1), 0, most_time_steps);
    axis.step = round_step(most, std::max(steps, 1));
    axis.top = std::ceil(most / axis.step) * axis.step;
    if (steps == 0)
        return axis;
    for (double value = 0; value <= axis.top + axis.step / 2 &&
                           axis.labelled.size() < static_cast<std::size_t>(most_scale_lines);
         value += axis.step)
        axis.labelled.push_back(value);
    return axis;
}

QString time_label(const TimeAxis& axis, double value) {
    if (value == 0)
        return QStringLiteral("0");
    const int decimals = axis.step < 1 ? 1 : 0;
    return english().toString(value, 'f', decimals) +
           (axis.hours ? QStringLiteral(" h") : QStringLiteral(" min"));
}

namespace {

// The next end of the strip out from `end`, away from 1: 2, 3, 4, 6, 8, 12, ... and their
// inverses, so that a ratio just past 2 does not halve the room of those below it.
double next_end(double end) {
    int exponent = 0;
    const bool power_of_two = std::frexp(end, &exponent) == 0.5;
    const double factor = power_of_two ? 1.5 : 4.0 / 3;
    return end > 1 ? end * factor : end / factor;
}

} // namespace

RatioAxis::RatioAxis(const std::vector<Period>& periods) {
    for (const Period& period : periods) {
        if (!period.ratio || !(*period.ratio > 0))
            continue;
        while (high < widest_ratio && *period.ratio > high)
            high = next_end(high);
        while (low > 1 / widest_ratio && *period.ratio < low)
            low = next_end(low);
    }
}

double RatioAxis::position(double ratio) const {
    if (std::isnan(ratio))
        ratio = 1;
    const double at = std::log2(std::clamp(ratio, low, high) / low) / std::log2(high / low);
    return 1 - at;
}

std::vector<double> ratio_ticks(const RatioAxis& axis, int height, int line) {
    std::vector<double> wanted{1, 2, 0.5, axis.low, axis.high};
    for (double power = 2; power < widest_ratio; power *= 2)
        wanted.insert(wanted.end(), {power, 1 / power});
    wanted.insert(wanted.end(), {1.5, 0.75, 3, 1.25});
    std::vector<double> kept;
    for (const double ratio : wanted) {
        if (ratio < axis.low || ratio > axis.high)
            continue;
        const double y = axis.position(ratio) * height;
        const bool clear = std::all_of(kept.begin(), kept.end(), [&](double other) {
            return std::abs(axis.position(other) * height - y) >= line;
        });
        if (clear)
            kept.push_back(ratio);
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

QString ratio_label(double ratio) {
    if (ratio == 0.5)
        return QStringLiteral("\u00bd\u00d7");
    if (ratio == 0.25)
        return QStringLiteral("\u00bc\u00d7");
    if (ratio == 0.75)
        return QStringLiteral("\u00be\u00d7");
    if (ratio < 1) // the strip's ends: 1/3, 1/8, 1/12
        return QStringLiteral("1/%1\u00d7").arg(english().toString(1 / ratio, 'f', 0));
    if (ratio == std::floor(ratio))
        return english().toString(ratio, 'f', 0) + u'\u00d7';
    return english().toString(ratio, 'g', 3) + u'\u00d7';
}

std::size_t label_every(const std::vector<int>& widths, double slot, int gap) {
    const std::size_t count = widths.size();
    for (std::size_t every = 1; every < count; ++every) {
        bool apart = true;
        for (std::size_t i = count - 1; i >= every && apart; i -= every)
            apart =
                (widths[i] + widths[i - every]) / 2.0 + gap <= static_cast<double>(every) * slot;
        if (apart)
            return every;
    }
    return std::max<std::size_t>(count, 1);
}

std::optional<std::size_t> period_at(double x, double left, double slot, std::size_t count) {
    if (!(slot > 0) || !(x >= left))
        return std::nullopt;
    const double index = std::floor((x - left) / slot);
    if (index >= static_cast<double>(count))
        return std::nullopt;
    return static_cast<std::size_t>(index);
}

PeriodChart::PeriodChart(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    // Before anything asks for this chart's interface; Qt keeps one copy of the factory.
    QAccessible::installFactory(accessible_period_chart);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    set_periods({}, PeriodLength::week);
}

void PeriodChart::set_periods(std::vector<Period> periods, PeriodLength length) {
    chosen_.reset();
    periods_ = std::move(periods);
    length_ = length;
    setAccessibleName(length == PeriodLength::month
                          ? QStringLiteral("Target and actual time per month")
                          : QStringLiteral("Target and actual time per week"));
    setAccessibleDescription(periods_description(periods_, length_));
    update();
}

QSize PeriodChart::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(QLatin1Char('0')) * 80, metrics.height() * 15};
}

QSize PeriodChart::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    // Room for a legend on two lines, a ratio strip with 1/2x, 1x and 2x, and bars.
    return {metrics.horizontalAdvance(QLatin1Char('0')) * 40, metrics.height() * 11};
}

bool PeriodChart::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const PeriodPlan plan = plan_of(periods_, rect(), QFontMetrics(font()));
    const PeriodLayout& layout = *plan.layout;
    const auto index =
        period_at(help->pos().x(), layout.bars.left(), layout.slot, plan.shown.size());
    const bool within = help->pos().y() >= layout.ratio_band.top() &&
                        help->pos().y() < layout.label_top + layout.line;
    if (!index || !within) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    const QRect column(layout.slot_left(*index, 0), layout.ratio_band.top(),
                       layout.slot_left(*index + 1, 0) - layout.slot_left(*index, 0),
                       layout.label_top + layout.line - layout.ratio_band.top());
    QToolTip::showText(help->globalPos(), period_figures(plan.shown[*index], length_), this,
                       column);
    return true;
}

void PeriodChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ChartColours colours(palette());
    painter.fillRect(rect(), colours.ground);
    if (hasFocus()) { // at the very edge, clear of the chart's own drawing
        painter.setPen(palette().color(QPalette::Highlight));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const PeriodPlan plan = plan_of(periods_, rect(), painter.fontMetrics());
    const PeriodLayout& layout = *plan.layout;

    const RatioAxis ratio_axis(periods_);
    const std::vector<PlacedText> texts =
        texts_of(plan, ratio_axis, painter.fontMetrics(), length_);
    draw_legend(painter, layout, colours);
    painter.setPen(colours.ink);
    const bool any_tasks = std::any_of(periods_.begin(), periods_.end(), [](const Period& period) {
        return period.ratio.has_value();
    });
    if (!any_tasks) { // the legend's words, and why there is nothing else
        for (std::size_t i = 0; i < layout.legend.size(); ++i)
            painter.drawText(texts[i].rect, texts[i].flags, texts[i].text);
        painter.drawText(layout.bars.united(layout.ratio_band), Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("No task has both a target and time spent yet."));
        return;
    }
    draw_ratio_band(painter, layout, colours, ratio_axis, plan.ratios, plan.shown);
    draw_bars(painter, layout, colours, plan.time, plan.shown);
    painter.setPen(colours.ink);
    for (const PlacedText& text : texts)
        painter.drawText(text.rect, text.flags, text.text);
    const std::size_t first = periods_.size() - plan.shown.size();
    if (chosen_ && *chosen_ >= first) { // the chosen period's column, strip to date
        const std::size_t i = *chosen_ - first;
        painter.setPen(palette().color(QPalette::Highlight));
        painter.drawRect(layout.slot_left(i, 0), layout.ratio_band.top() - layout.line / 2,
                         layout.slot_left(i + 1, 0) - layout.slot_left(i, 0) - 1,
                         layout.label_top + layout.line - layout.ratio_band.top() +
                             layout.line / 2);
    }
}

std::vector<QRect> PeriodChart::text_rects() const {
    const QFontMetrics metrics(font());
    const PeriodPlan plan = plan_of(periods_, rect(), metrics);
    std::vector<QRect> out;
    for (const PlacedText& text : texts_of(plan, RatioAxis(periods_), metrics, length_))
        out.push_back(metrics.boundingRect(text.rect, text.flags, text.text));
    return out;
}

std::size_t PeriodChart::periods_shown() const {
    return plan_of(periods_, rect(), QFontMetrics(font())).shown.size();
}

void PeriodChart::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void PeriodChart::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    choose(std::nullopt);
    update();
}

void PeriodChart::keyPressEvent(QKeyEvent* event) {
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    if (step == 0 || event->modifiers() != Qt::NoModifier || periods_.empty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const std::size_t shown = plan_of(periods_, rect(), QFontMetrics(font())).shown.size();
    const std::size_t first = periods_.size() - shown;
    std::size_t index = periods_.size() - 1;
    if (chosen_)
        index = std::clamp<std::size_t>(*chosen_, first, periods_.size() - 1);
    if (chosen_ && step < 0 && index > first)
        --index;
    else if (chosen_ && step > 0 && index + 1 < periods_.size())
        ++index;
    choose(index);
}

void PeriodChart::choose(std::optional<std::size_t> index) {
    if (index == chosen_)
        return;
    chosen_ = index;
    setAccessibleDescription(chosen_ ? period_figures(periods_[*chosen_], length_)
                                     : periods_description(periods_, length_));
    update();
}
