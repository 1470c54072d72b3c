#include "app/estimates/period_chart.h"

#include "app/estimates/chart_colours.h"
#include "app/estimates/estimates_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDate>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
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

// A round step for an axis up to `top`: 1, 2 or 5 times a power of ten, about `steps` of them.
double round_step(double top, int steps) {
    const double raw = top / steps;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double times : {1.0, 2.0, 5.0})
        if (times * power >= raw)
            return times * power;
    return 10 * power;
}

// The bars' scale: in minutes, or in hours once the tallest bar reaches three hours.
struct TimeScale {
    bool hours = false;
    double step = 0; // in the unit shown
    double top = 0;

    explicit TimeScale(double tallest_minutes) {
        const double tallest =
            std::isnan(tallest_minutes) ? 0 : std::min(tallest_minutes, most_minutes);
        hours = tallest >= 180;
        const double most = std::max(tallest, 1.0) / (hours ? 60 : 1);
        step = round_step(most, 4);
        top = std::ceil(most / step) * step;
    }
    // The values that get a line and a label, 0 to the top.
    std::vector<double> values() const {
        std::vector<double> out;
        for (double value = 0;
             value <= top + step / 2 && out.size() < static_cast<std::size_t>(most_scale_lines);
             value += step)
            out.push_back(value);
        return out;
    }
    double minutes(double value) const { return value * (hours ? 60 : 1); }
    QString label(double value) const {
        if (value == 0)
            return QStringLiteral("0");
        const int decimals = step < 1 ? 1 : 0;
        return english().toString(value, 'f', decimals) +
               (hours ? QStringLiteral(" h") : QStringLiteral(" min"));
    }
};

// The ratio band's scale: from 1/reach to reach times, a power of two, 1x in the middle.
struct RatioScale {
    double reach = 2;

    explicit RatioScale(const std::vector<Period>& periods) {
        for (const Period& period : periods)
            if (period.ratio && *period.ratio > 0)
                while (reach < (1 << 20) && (*period.ratio > reach || *period.ratio < 1 / reach))
                    reach *= 2;
    }
    // 0 at the top of the band, 1 at its bottom.
    double position(double ratio) const {
        if (std::isnan(ratio))
            return 0.5;
        const double at = std::log2(std::clamp(ratio, 1 / reach, reach)) / std::log2(reach);
        return 0.5 - at / 2;
    }
    // "4x", "1x", "1/4x": exact, where a decimal would round a quarter away.
    static QString label(double ratio) {
        if (ratio < 1)
            return QStringLiteral("1/%1\u00d7").arg(english().toString(1 / ratio, 'f', 0));
        return english().toString(ratio, 'f', 0) + u'\u00d7';
    }
};

QString short_period_label(const Period& period, PeriodLength length) {
    const QDate start = QDate::fromString(QString::fromStdString(period.start), Qt::ISODate);
    return english().toString(start, length == PeriodLength::month ? QStringLiteral("MMM yyyy")
                                                                   : QStringLiteral("d MMM"));
}

// Where each part goes, in the widget's own (device-independent) coordinates; whole numbers
// for everything drawn along the axes, so that bars and grid lines stay crisp at any scale.
struct PeriodLayout {
    int line = 0;
    QRect legend;
    QRect ratio_band;
    QRect bars;
    int label_top = 0;
    double slot = 0;

    PeriodLayout(const QRect& whole, const QFontMetrics& metrics, int label_width,
                 std::size_t periods) {
        line = metrics.height();
        const int left = label_width + 12;
        const int right = whole.width() - 10;
        legend = QRect(left, 4, right - left, line);
        const int top = legend.bottom() + 1 + line / 2;
        label_top = whole.height() - line - 4;
        const int room = label_top - 6 - top - line * 3 / 2;
        const int ratio_height = std::max(line * 3, room * 35 / 100);
        ratio_band = QRect(left, top, right - left, ratio_height);
        // Room between the bands for the ratio's lowest label and the bars' highest.
        const int bars_top = ratio_band.bottom() + 1 + line * 3 / 2;
        bars = QRect(left, bars_top, right - left, label_top - 6 - bars_top);
        slot = static_cast<double>(bars.width()) /
               static_cast<double>(std::max<std::size_t>(periods, 1));
    }
    int slot_left(std::size_t index, double share) const {
        return bars.left() +
               static_cast<int>(std::lround((static_cast<double>(index) + share) * slot));
    }
};

void draw_legend(QPainter& painter, const PeriodLayout& layout, const ChartColours& colours) {
    const int swatch = layout.line * 2 / 3;
    const int middle = layout.legend.center().y();
    const QFontMetrics metrics = painter.fontMetrics();
    int x = layout.legend.left();
    const auto label = [&](const QString& text) {
        painter.setPen(colours.ink);
        painter.drawText(
            QRect(x, layout.legend.top(), metrics.horizontalAdvance(text) + 2, layout.line),
            Qt::AlignLeft | Qt::AlignVCenter, text);
        x += metrics.horizontalAdvance(text) + layout.line;
    };
    const auto square = [&](const QColor& colour, const QString& text) {
        painter.fillRect(QRect(x, middle - swatch / 2, swatch, swatch), colour);
        x += swatch + 4;
        label(text);
    };
    square(colours.target, QStringLiteral("Target"));
    square(colours.actual, QStringLiteral("Actual"));
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPen ratio_pen(colours.ink, 1.5);
    painter.setPen(ratio_pen);
    painter.drawLine(QPointF(x, middle + 0.5), QPointF(x + swatch * 2, middle + 0.5));
    painter.setBrush(colours.ink);
    painter.drawEllipse(QPointF(x + swatch, middle + 0.5), 2.5, 2.5);
    painter.setRenderHint(QPainter::Antialiasing, false);
    x += swatch * 2 + 4;
    label(QStringLiteral("Actual \u00f7 target"));
    QPen level(colours.axis, 0, Qt::DashLine);
    level.setCosmetic(true);
    painter.setPen(level);
    painter.drawLine(x, middle, x + swatch * 2, middle);
    x += swatch * 2 + 4;
    label(QStringLiteral("On target (1\u00d7)"));
}

void draw_ratio_band(QPainter& painter, const PeriodLayout& layout, const ChartColours& colours,
                     const RatioScale& scale, const std::vector<Period>& periods) {
    const QRect& band = layout.ratio_band;
    const auto y_of = [&](double ratio) {
        return band.top() + static_cast<int>(std::lround(scale.position(ratio) * band.height()));
    };
    QPen grid(colours.grid, 0);
    grid.setCosmetic(true);
    QPen level(colours.axis, 0, Qt::DashLine);
    level.setCosmetic(true);
    for (const double ratio : {scale.reach, 1.0, 1 / scale.reach}) {
        const int y = y_of(ratio);
        painter.setPen(ratio == 1.0 ? level : grid);
        painter.drawLine(band.left(), y, band.right(), y);
        painter.setPen(colours.ink);
        painter.drawText(QRect(0, y - layout.line / 2, band.left() - 6, layout.line),
                         Qt::AlignRight | Qt::AlignVCenter, RatioScale::label(ratio));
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
        const QPointF point((layout.slot_left(i, 0) + layout.slot_left(i + 1, 0)) / 2.0,
                            band.top() + scale.position(*periods[i].ratio) * band.height());
        if (previous)
            painter.drawLine(*previous, point);
        painter.drawEllipse(point, 2.5, 2.5);
        previous = point;
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
}

void draw_bars(QPainter& painter, const PeriodLayout& layout, const ChartColours& colours,
               const TimeScale& scale, const std::vector<Period>& periods, PeriodLength length) {
    const QRect& bars = layout.bars;
    const auto height_of = [&](double minutes) {
        // No bar stands taller than the band, nor one not a number at all.
        const double share = std::clamp(minutes / scale.minutes(scale.top), 0.0, 1.0);
        if (std::isnan(share))
            return 0;
        const int height = static_cast<int>(std::lround(share * bars.height()));
        return minutes > 0 ? std::max(height, 1) : 0;
    };

    QPen grid(colours.grid, 0);
    grid.setCosmetic(true);
    for (const double value : scale.values()) {
        const int y = bars.bottom() + 1 - height_of(scale.minutes(value));
        painter.setPen(grid);
        if (value > 0)
            painter.drawLine(bars.left(), y, bars.right(), y);
        painter.setPen(colours.ink);
        painter.drawText(QRect(0, y - layout.line / 2, bars.left() - 6, layout.line),
                         Qt::AlignRight | Qt::AlignVCenter, scale.label(value));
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
    QPen axis(colours.axis, 0);
    axis.setCosmetic(true);
    painter.setPen(axis);
    painter.drawLine(bars.left(), bars.bottom() + 1, bars.right(), bars.bottom() + 1);

    // As many dates as fit, always the latest period's.
    const QFontMetrics metrics = painter.fontMetrics();
    int widest = 0;
    for (const Period& period : periods)
        widest = std::max(widest, metrics.horizontalAdvance(short_period_label(period, length)));
    const auto every = static_cast<std::size_t>(
        std::max(1.0, std::ceil((widest + layout.line) / std::max(layout.slot, 1.0))));
    painter.setPen(colours.ink);
    for (std::size_t i = 0; i < periods.size(); ++i) {
        if ((periods.size() - 1 - i) % every != 0)
            continue;
        const QString text = short_period_label(periods[i], length);
        const int centre = (layout.slot_left(i, 0) + layout.slot_left(i + 1, 0)) / 2;
        const int width = metrics.horizontalAdvance(text) + 2;
        const int left =
            std::clamp(centre - width / 2, 0, std::max(0, layout.bars.right() - width));
        painter.drawText(QRect(left, layout.label_top, width, layout.line), Qt::AlignCenter, text);
    }
}

} // namespace

PeriodChart::PeriodChart(QWidget* parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::TabFocus);
    // Before anything asks for this chart's interface; Qt keeps one copy of the factory.
    QAccessible::installFactory(accessible_period_chart);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    set_periods({}, PeriodLength::week);
}

void PeriodChart::set_periods(std::vector<Period> periods, PeriodLength length) {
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
    return {metrics.horizontalAdvance(QLatin1Char('0')) * 40, metrics.height() * 9};
}

void PeriodChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ChartColours colours(palette());
    painter.fillRect(rect(), colours.ground);
    if (hasFocus()) { // at the very edge, clear of the chart's own drawing
        painter.setPen(palette().color(QPalette::Highlight));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    const QFontMetrics metrics = painter.fontMetrics();

    double most = 0;
    for (const Period& period : periods_)
        most = std::max({most, period.target_minutes, period.actual_minutes});
    const TimeScale scale(most);
    int label_width = 0;
    for (const double value : scale.values())
        label_width = std::max(label_width, metrics.horizontalAdvance(scale.label(value)));
    const RatioScale ratios(periods_);
    label_width =
        std::max(label_width, metrics.horizontalAdvance(RatioScale::label(1 / ratios.reach)));
    const PeriodLayout layout(rect(), metrics, label_width, periods_.size());

    draw_legend(painter, layout, colours);
    const bool any_tasks = std::any_of(periods_.begin(), periods_.end(), [](const Period& period) {
        return period.ratio.has_value();
    });
    if (!any_tasks) {
        painter.setPen(colours.ink);
        painter.drawText(layout.bars.united(layout.ratio_band), Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("No task has both a target and time spent yet."));
        return;
    }
    draw_ratio_band(painter, layout, colours, ratios, periods_);
    draw_bars(painter, layout, colours, scale, periods_, length_);
}

void PeriodChart::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void PeriodChart::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}
