// The Estimates window, opened from the history window: its headline in words, the two charts
// (their pixels and what they tell screen readers), the keyboard, and the CSV export.
#include "app/estimates/chart_colours.h"
#include "app/estimates/estimates_reader.h"
#include "app/estimates/estimates_text.h"
#include "app/estimates/estimates_window.h"
#include "app/estimates/period_chart.h"
#include "app/estimates/scatter_chart.h"
#include "tests/support/app_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// ---- histories -----------------------------------------------------------------------------

QString summary(const QString& name, qint64 target, const QString& actual) {
    return QStringLiteral("%1 - notes Target: %2 mins, Actual: %3 mins")
        .arg(name)
        .arg(target)
        .arg(actual);
}

// A task of `ratio` times its target of 10 minutes.
QString task_of_ratio(double ratio) {
    return summary("Task", 10, QString::number(ratio * 10, 'f', 1));
}

struct Filed {
    QString date;
    QStringList summaries;
};

std::string escaped(const QString& text) {
    std::string out;
    for (const char c : text.toStdString()) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// The history file as the program writes it, dates in the order given.
std::string history_of(const QList<Filed>& dates) {
    std::string out = "{";
    for (const Filed& filed : dates) {
        if (out.size() > 1)
            out += ", ";
        out += '"' + escaped(filed.date) + "\": [";
        for (qsizetype i = 0; i < filed.summaries.size(); ++i)
            out += (i > 0 ? ", \"" : "\"") + escaped(filed.summaries[i]) + '"';
        out += ']';
    }
    return out + '}';
}

// `count` consecutive dates from `first`, each holding the same summaries.
QList<Filed> days_of(const QDate& first, int count, const QStringList& summaries) {
    QList<Filed> dates;
    for (int i = 0; i < count; ++i)
        dates << Filed{first.addDays(i).toString(Qt::ISODate), summaries};
    return dates;
}

// Five tasks on one day: ratios 0.5, 0.8, 1.2, 1.5 and 3.0.
QStringList five_tasks() {
    return {task_of_ratio(0.5), task_of_ratio(0.8), task_of_ratio(1.2), task_of_ratio(1.5),
            task_of_ratio(3.0)};
}
const QString five_tasks_headline =
    "Tasks took 1.2 times their target (median of 5 tasks on the one day filed); half of them "
    "took between 0.8 and 1.5 times.";

// Nine months of a working life, 1,022 tasks: round targets, and tasks taking 2.07 times
// their target at first and 1.37 times at the end, spread around that. The same each time.
QList<Filed> nine_months() {
    const int targets[] = {5, 10, 15, 20, 25, 30, 45, 60, 90, 120};
    std::uint32_t seed = 12345;
    const auto next = [&seed] { // a uniform number in [0, 1)
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    const QDate first(2026, 3, 2);
    const int days = 273;
    QList<Filed> dates;
    for (int day = 0, tasks = 0; day < days; ++day) {
        Filed filed{first.addDays(day).toString(Qt::ISODate), {}};
        const int due = 1022 * (day + 1) / days;
        for (; tasks < due; ++tasks) {
            const int target = targets[static_cast<int>(next() * 10)];
            const double trend = 2.07 * std::pow(1.37 / 2.07, day / double(days - 1));
            const double spread = std::exp((next() + next() + next() - 1.5) * 1.2);
            filed.summaries << summary("Task", target,
                                       QString::number(target * trend * spread, 'f', 1));
        }
        dates << filed;
    }
    return dates;
}

// ---- windows -------------------------------------------------------------------------------

QList<QWidget*> windows_titled(const QString& title) {
    QList<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isWindow() && widget->windowTitle() == title)
            found << widget;
    return found;
}

QList<EstimatesWindow*> estimates_windows() {
    QList<EstimatesWindow*> found;
    for (QWidget* widget : windows_titled("Estimates"))
        found << static_cast<EstimatesWindow*>(widget);
    return found;
}

QPushButton* button(QWidget* window, const QString& text) {
    for (QPushButton* found : window->findChildren<QPushButton*>())
        if (found->text() == text)
            return found;
    return nullptr;
}

// Presses "Estimates" in a history window and returns the window it opened, or nullptr.
EstimatesWindow* press_estimates(QWidget* history_window) {
    const QList<EstimatesWindow*> before = estimates_windows();
    button(history_window, "Estimates")->click();
    for (EstimatesWindow* window : estimates_windows())
        if (!before.contains(window))
            return window;
    return nullptr;
}

// Opens "Historical data", then "Estimates" in it.
EstimatesWindow* open_estimates(AppUnderTest& app) {
    QWidget* history = open_history(app);
    return history ? press_estimates(history) : nullptr;
}

void delete_closed_windows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---- pixels --------------------------------------------------------------------------------

QImage grabbed(QWidget& widget, const QSize& size) {
    widget.resize(size);
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The same drawing at twice the scale, as on a screen with QT_SCALE_FACTOR=2.
QImage rendered_at_twice(QWidget& widget, const QSize& size) {
    widget.resize(size);
    QImage image(size * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    widget.render(&image);
    return image;
}

struct Bar {
    int left = 0, right = 0; // first and last column
    int top = 0, bottom = 0; // first and last row
    int height() const { return bottom - top + 1; }
    double centre() const { return (left + right) / 2.0; }
};

// The bars of one colour: runs of it down a column that end on the row most such runs end on
// (the bars' common baseline: a legend's swatch stands higher, and a letter's edge may match
// the colour for a pixel or two), adjacent columns with the same run making one bar.
QList<Bar> bars_of(const QImage& image, const QColor& colour) {
    struct Run {
        int top = -1, bottom = -1;
    };
    std::vector<Run> runs(static_cast<std::size_t>(image.width()));
    std::map<int, int> columns_ending_at;
    for (int x = 0; x < image.width(); ++x) {
        Run& longest = runs[static_cast<std::size_t>(x)];
        for (int y = 0, start = -1; y <= image.height(); ++y) {
            const bool in = y < image.height() && image.pixelColor(x, y) == colour;
            if (in && start < 0)
                start = y;
            if (!in && start >= 0) {
                if (y - start > longest.bottom - longest.top + 1 || longest.top < 0)
                    longest = {start, y - 1};
                start = -1;
            }
        }
        if (longest.bottom - longest.top >= 2)
            ++columns_ending_at[longest.bottom];
    }
    const auto baseline =
        std::max_element(columns_ending_at.begin(), columns_ending_at.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
    QList<Bar> bars;
    for (int x = 0; x < image.width() && baseline != columns_ending_at.end(); ++x) {
        const Run& run = runs[static_cast<std::size_t>(x)];
        if (run.top < 0 || run.bottom != baseline->first)
            continue;
        if (!bars.isEmpty() && bars.back().right == x - 1 && bars.back().top == run.top)
            bars.back().right = x;
        else
            bars << Bar{x, x, run.top, run.bottom};
    }
    return bars;
}

// Centres of the patches of pixels `in` accepts, four-connected, largest first.
template <typename Accept> QList<QPointF> patches_where(const QImage& image, Accept in) {
    std::vector<bool> seen(static_cast<std::size_t>(image.width() * image.height()));
    QList<std::pair<int, QPointF>> patches;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (seen[static_cast<std::size_t>(y * image.width() + x)] ||
                !in(image.pixelColor(x, y)))
                continue;
            std::vector<QPoint> stack{{x, y}};
            seen[static_cast<std::size_t>(y * image.width() + x)] = true;
            double sum_x = 0, sum_y = 0;
            int count = 0;
            while (!stack.empty()) {
                const QPoint at = stack.back();
                stack.pop_back();
                sum_x += at.x();
                sum_y += at.y();
                ++count;
                for (const QPoint step :
                     {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint next = at + step;
                    if (next.x() < 0 || next.y() < 0 || next.x() >= image.width() ||
                        next.y() >= image.height())
                        continue;
                    const auto index =
                        static_cast<std::size_t>(next.y() * image.width() + next.x());
                    if (seen[index] || !in(image.pixelColor(next)))
                        continue;
                    seen[index] = true;
                    stack.push_back(next);
                }
            }
            patches << std::pair{count, QPointF(sum_x / count, sum_y / count)};
        }
    }
    std::sort(patches.begin(), patches.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<QPointF> centres;
    for (const auto& patch : patches)
        centres << patch.second;
    return centres;
}

// Centres of the patches of exactly `colour`.
QList<QPointF> patches_of(const QImage& image, const QColor& colour) {
    return patches_where(image, [&colour](const QColor& pixel) { return pixel == colour; });
}

// The scatter's marks in the default palette's blue, over grey ground, grid and lines alike.
bool tinted(const QColor& pixel) { return pixel.blue() > pixel.red() + 20; }

QPalette dark_palette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
    palette.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
    palette.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    return palette;
}

// ---- the table -----------------------------------------------------------------------------

// Four names done 3 to 100 times, chosen so that sorting their texts would differ from
// sorting their numbers in every column: times 3, 4, 12, 100; medians 0.05, 0.5, 2 and 10;
// minutes over -950, -15, +120, +3,600.
QList<Filed> recurring_history() {
    QStringList summaries;
    for (int i = 0; i < 3; ++i)
        summaries << summary("Call", 10, "5.0");
    for (int i = 0; i < 12; ++i)
        summaries << summary("Report", 10, "20.0");
    for (int i = 0; i < 100; ++i)
        summaries << summary("Mail", 10, "0.5");
    for (int i = 0; i < 4; ++i)
        summaries << summary("Deploy", 100, "1000.0");
    return {{"2026-12-15", summaries}};
}

// The table's tests: the Estimates window open on recurring_history().
struct OnRecurringNames {
    TestHome home;
    AppUnderTest app;
    EstimatesWindow* window;

    OnRecurringNames()
        : app(with_recurring_history(home))
        , window(open_estimates(app)) {}

private:
    static const TestHome& with_recurring_history(TestHome& home) {
        home.write_history(history_of(recurring_history()));
        return home;
    }
};

QStringList row_texts(const QTableView* table, int row) {
    QStringList texts;
    for (int column = 0; column < table->model()->columnCount(); ++column)
        texts << table->model()->index(row, column).data().toString();
    return texts;
}

QStringList names_shown(const QTableView* table) {
    QStringList names;
    for (int row = 0; row < table->model()->rowCount(); ++row)
        names << table->model()->index(row, 0).data().toString();
    return names;
}

void click_header(QTableView* table, int column) {
    QHeaderView* header = table->horizontalHeader();
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
               header->height() / 2));
}

// The colour of a scatter's task standing alone: its translucent mark over the ground.
QColor lone_mark(const ChartColours& colours) {
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(colours.ground);
    QPainter painter(&pixel);
    painter.fillRect(pixel.rect(), colours.mark);
    painter.end();
    return pixel.pixelColor(0, 0);
}

Period period(const char* start, double target, double actual) {
    Period made{start, target, actual, target > 0 ? 1u : 0u, std::nullopt};
    if (target > 0)
        made.ratio = actual / target;
    return made;
}

} // namespace

class TestEstimatesWindow : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        for (QWidget* window : windows_titled("Estimates"))
            window->close();
        close_history_windows();
        delete_closed_windows();
    }

    // ---- the headline ----------------------------------------------------------------------

    void headline_data() {
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("headline");

        // Today is the fake clock's 15 December 2026 unless a row says otherwise.
        const auto row = [](const char* name, const QList<Filed>& dates, const QString& text,
                            const QDate& today = QDate(2026, 12, 15)) {
            QTest::newRow(name) << QByteArray::fromStdString(history_of(dates)) << today << text;
        };
        // Recent days: 15 tasks on target, 15 at twice it; one older day of ten at half.
        QList<Filed> month{{"2026-10-01", QStringList(10, task_of_ratio(0.5))}};
        for (int i = 0; i < 30; ++i)
            month << Filed{QDate(2026, 11, 2).addDays(i).toString(Qt::ISODate),
                           {task_of_ratio(i < 15 ? 1.0 : 2.0)}};
        row("the last 30 days, then all", month,
            "Tasks took 1.5 times their target (median of 30 tasks in the last 30 days); half "
            "of them took between 1.0 and 2.0 times. Over all 31 days: 1.0 times.",
            QDate(2026, 12, 1));
        // Two weeks later the first 14 of those days are no longer the last 30: 16 tasks
        // remain, 1 on target and 15 at twice it.
        row("the last 30 days are calendar days", month,
            "Tasks took 2.0 times their target (median of 16 tasks in the last 30 days); half "
            "of them took between 2.0 and 2.0 times. Over all 31 days: 1.0 times.");
        // A task every third day: the last 30 days hold 10 of them, not 30.
        QList<Filed> gaps;
        for (int i = 0; i < 60; ++i)
            gaps << Filed{QDate(2026, 12, 15).addDays(-3 * i).toString(Qt::ISODate),
                          {task_of_ratio(i < 10 ? 2.0 : 1.0)}};
        row("a task every third day", gaps,
            "Tasks took 2.0 times their target (median of 10 tasks in the last 30 days); half "
            "of them took between 2.0 and 2.0 times. Over all 60 days: 1.0 times.");
        row("thousands of days", days_of(QDate(2023, 1, 1), 1200, {task_of_ratio(1.5)}),
            "Tasks took 1.5 times their target (median of 30 tasks in the last 30 days); half "
            "of them took between 1.5 and 1.5 times. Over all 1,200 days: 1.5 times.",
            QDate(2026, 4, 14));
        row("nothing filed lately", days_of(QDate(2023, 1, 1), 1200, {task_of_ratio(1.5)}),
            "No task in the last 30 days has both a target and time spent. Over all 1,200 days, "
            "tasks took 1.5 times their target (median of 1,200 tasks); half of them took "
            "between 1.5 and 1.5 times.");
        row("nothing comparable lately",
            days_of(QDate(2023, 1, 1), 1200, {task_of_ratio(1.5)}) +
                days_of(QDate(2026, 4, 15), 30, {summary("Inbox", 0, "5.0")}),
            "No task in the last 30 days has both a target and time spent. Over all 1,230 days, "
            "tasks took 1.5 times their target (median of 1,200 tasks); half of them took "
            "between 1.5 and 1.5 times.\nCounted apart and left out of the figures: 30 tasks "
            "with a target of 0 or less (\"Inbox\").",
            QDate(2026, 5, 14));
        // Three tasks 29 days back and two 30 days back: only the three are in the last 30.
        row("too few in the last 30 days",
            {{"2026-11-16", five_tasks().mid(0, 3)}, {"2026-11-15", five_tasks().mid(3)}},
            "Only 3 tasks have a target and time spent in the last 30 days, too few for a "
            "figure. Over all 2 days, tasks took 1.2 times their target (median of 5 tasks); "
            "half of them took between 0.8 and 1.5 times.");
        QList<Filed> few_lately{{"2026-10-01", QStringList(10, task_of_ratio(0.5))}};
        few_lately += days_of(QDate(2026, 11, 2), 2, {task_of_ratio(1.0)});
        few_lately += days_of(QDate(2026, 11, 4), 28, {summary("Plan", 0, "5.0")});
        row("too few lately", few_lately,
            "Only 2 tasks have a target and time spent in the last 30 days, too few for a "
            "figure. Over all 31 days, tasks took 0.5 times their target (median of 12 tasks); "
            "half of them took between 0.5 and 0.5 times.\nCounted apart and left out of the "
            "figures: 28 tasks with a target of 0 or less (\"Plan\").",
            QDate(2026, 12, 1));
        row("every day recent",
            {{"2026-12-13", {task_of_ratio(1), task_of_ratio(2)}},
             {"2026-12-15", {task_of_ratio(5)}},
             {"2026-12-14", {task_of_ratio(3), task_of_ratio(4)}}},
            "Tasks took 3.0 times their target (median of 5 tasks over all 3 days); half of them "
            "took between 2.0 and 4.0 times.");
        row("one day", {{"2026-12-15", five_tasks()}}, five_tasks_headline);
        row("four tasks", {{"2026-12-15", five_tasks().mid(1)}},
            "Only 4 tasks have a target and time spent so far: with fewer than 5 there is no "
            "median yet; the charts show each of them.");
        row("one task", {{"2026-12-15", {task_of_ratio(2), summary("Deploy", 30, "0.0")}}},
            "Only 1 task has a target and time spent so far: with fewer than 5 there is no "
            "median yet; the charts show it.\nCounted apart and left out of the figures: 1 task "
            "with no time spent (\"Deploy\").");
        row("nothing comparable",
            {{"2026-12-15", {summary("Inbox", 0, "5.0"), summary("Plan", -5, "0.0")}}},
            "No task in the history has both a target and time spent yet, so there is no "
            "figure.\nCounted apart and left out of the figures: 2 tasks with a target of 0 or "
            "less (\"Inbox\", \"Plan\").");
        // A name holding " Target: " is read from the summary's end; a name seen twice is
        // named once; past three names, "and others".
        row("counted apart and named",
            {{"2026-12-15", five_tasks()
                                << summary("Inbox", 0, "5.0")
                                << "Plan - Target: the next sprint Target: 0 mins, Actual: 5.0 mins"
                                << summary("Deploy", 30, "0.0") << summary("Inbox", 0, "2.0")
                                << summary("Call", -5, "1.5") << summary("Mail", 0, "0.0")}},
            five_tasks_headline +
                "\nCounted apart and left out of the figures: 5 tasks with a target of 0 or "
                "less (\"Inbox\", \"Plan\", \"Call\" and others) and 1 task with no time spent "
                "(\"Deploy\").");
        row("a long name cut short",
            {{"2026-12-15", five_tasks()
                                << summary(QString(30, 'a') + " " + QString(30, 'b'), 0, "1.0")}},
            five_tasks_headline +
                "\nCounted apart and left out of the figures: 1 task with a "
                "target of 0 or less (\"" +
                QString(30, 'a') + " " + QString(9, 'b') + "...\").");
        row("unreadable summaries",
            {{"2026-12-15", five_tasks()
                                << "Report Target: 30 mins, Actual: 1.5" << "a note typed by hand"},
             {"someday", {task_of_ratio(1)}}},
            five_tasks_headline + "\n3 summaries could not be read and are left out.");
        row("one unreadable summary", {{"2026-12-15", five_tasks() << "Report"}},
            five_tasks_headline + "\n1 summary could not be read and is left out.");
    }

    void headline() {
        QFETCH(QByteArray, history);
        QFETCH(QDate, today);
        QFETCH(QString, headline);
        TestHome home;
        home.write_history(history.toStdString());
        AppUnderTest app(home);
        // Just before midnight: the day is the calendar's, whatever the hour.
        app.clock->set_calendar(QDateTime(today, QTime(23, 59, 59)));
        EstimatesWindow* window = open_estimates(app);
        QVERIFY(window);
        QCOMPARE(window->headline()->text(), headline);
        QVERIFY(window->period_chart()->isVisible());
        QVERIFY(window->scatter_chart()->isVisible());
        QVERIFY(window->export_button()->isEnabled());
        QVERIFY(app.messages->boxes.empty());
        // What a screen reader reads is the same text, and a user can select it.
        QCOMPARE(QAccessible::queryAccessibleInterface(window->headline())->text(QAccessible::Name),
                 headline);
        QVERIFY(window->headline()->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(window->headline()->wordWrap());
        QCOMPARE(home.history(), std::optional<std::string>(history.toStdString()));
    }

    // Too few tasks for a median are still drawn, and the headline says so: it never says
    // there is nothing above charts that show something, nor the other way round. What a
    // screen reader hears of the scatter tells the same.
    void headline_and_charts_agree_data() {
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<int>("tasks");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("scatter_described"); // how its description begins

        const auto row = [](const char* name, const QStringList& summaries, int tasks,
                            const QString& text, const QString& described) {
            QTest::newRow(name) << QByteArray::fromStdString(
                                       history_of({{"2026-12-15", summaries}}))
                                << tasks << text << described;
        };
        row("none comparable", {summary("Deploy", 30, "0.0")}, 0,
            "No task in the history has both a target and time spent yet, so there is no "
            "figure.\nCounted apart and left out of the figures: 1 task with no time spent "
            "(\"Deploy\").",
            "No task has both a target and time spent yet.");
        row("one", five_tasks().mid(4), 1,
            "Only 1 task has a target and time spent so far: with fewer than 5 there is no "
            "median yet; the charts show it.",
            "Of 1 task, 1 took longer than its target, 0 took less and 0 took exactly its "
            "target.");
        row("four", five_tasks().mid(1), 4,
            "Only 4 tasks have a target and time spent so far: with fewer than 5 there is no "
            "median yet; the charts show each of them.",
            "Of 4 tasks, 3 took longer than their target, 1 took less and 0 took exactly their "
            "target.");
        row("five", five_tasks(), 5, five_tasks_headline,
            "Of 5 tasks, 3 took longer than their target, 2 took less and 0 took exactly their "
            "target.");
    }

    void headline_and_charts_agree() {
        QFETCH(QByteArray, history);
        QFETCH(int, tasks);
        QFETCH(QString, headline);
        QFETCH(QString, scatter_described);
        TestHome home;
        home.write_history(history.toStdString());
        AppUnderTest app(home);
        EstimatesWindow* window = open_estimates(app);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->headline()->text(), headline);
        const bool drawn = tasks > 0;

        PeriodChart* periods = window->period_chart();
        QVERIFY(periods->isVisible());
        const QImage period_image = periods->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The legend's swatch is always there; bars stand beside it only when drawn.
        const qsizetype actual_patches =
            patches_of(period_image, ChartColours(periods->palette()).actual).size();
        QCOMPARE(actual_patches > 1, drawn);

        ScatterChart* scatter = window->scatter_chart();
        QVERIFY(scatter->isVisible());
        const QImage scatter_image =
            scatter->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(patches_where(scatter_image, tinted).isEmpty(), !drawn);
        const QString described = scatter->accessibleDescription();
        QVERIFY2(described.startsWith(scatter_described), qPrintable(described));
    }

    // A hand-edited figure no real task has is counted with the unreadable summaries: the
    // window opens, and its charts paint on a scale of real minutes.
    void figures_beyond_any_task_data() {
        QTest::addColumn<QString>("odd");
        QTest::addColumn<QString>("counted");

        const QString unreadable = "\n1 summary could not be read and is left out.";
        const QString just_below_the_largest_double = "9" + QString(307, '0') + ".0";
        QTest::newRow("actual 9e307")
            << summary("Huge", 30, just_below_the_largest_double) << unreadable;
        QTest::newRow("actual 600000") << summary("Long", 30, "600000.0") << unreadable;
        QTest::newRow("target 600000") << summary("Big", 600000, "5.0") << unreadable;
        QTest::newRow("largest target")
            << summary("Big", std::numeric_limits<qint64>::max(), "5.0") << unreadable;
        QTest::newRow("actual inf") << summary("Inf", 30, "inf") << unreadable;
        QTest::newRow("actual nan") << summary("NaN", 30, "nan") << unreadable;
        QTest::newRow("actual -0")
            << summary("Zero", 30, "-0.0")
            << "\nCounted apart and left out of the figures: 1 task with no time spent (\"Zero\").";
        QTest::newRow("actual -9e307")
            << summary("Minus", 30, "-" + just_below_the_largest_double)
            << "\nCounted apart and left out of the figures: 1 task with no time spent "
               "(\"Minus\").";
    }

    void figures_beyond_any_task() {
        QFETCH(QString, odd);
        QFETCH(QString, counted);
        TestHome home;
        home.write_history(history_of({{"2026-12-15", five_tasks() << odd}}));
        AppUnderTest app(home);
        EstimatesWindow* window = open_estimates(app);
        QVERIFY(window);
        QCOMPARE(window->headline()->text(), five_tasks_headline + counted);
        QVERIFY(!window->grab().isNull());
        QVERIFY(window->period_chart()->isVisible());
        QVERIFY(window->scatter_chart()->isVisible());
        QVERIFY(window->scatter_chart()->high() <= 100);
    }

    // Values of another kind among the summaries are left out and counted, never a reason to
    // refuse the window.
    void values_of_another_kind_are_counted() {
        EstimatesReader reader;
        reader.date("2026-12-15");
        for (const QString& task : five_tasks())
            reader.summary(task.toStdString());
        reader.odd_value("1", false);
        reader.odd_value("null", false);
        reader.date("2026-12-16");
        reader.odd_value("\"Report Target: 30 mins, Actual: 1.5 mins\"", true);
        const EstimatesReading reading = reader.finish();
        QCOMPARE(reading.estimates.unreadable, std::size_t{3});
        QCOMPARE(headline_text(reading),
                 five_tasks_headline + "\n3 summaries could not be read and are left out.");
    }

    void values_of_another_kind_in_the_file() {
        TestHome home;
        std::string summaries;
        for (const QString& task : five_tasks())
            summaries += '"' + escaped(task) + "\", ";
        home.write_history(R"({"2026-12-15": [)" + summaries +
                           R"(1, null], "2026-12-16": "text", "2026-12-17": {"a": 1}})");
        AppUnderTest app(home);
        EstimatesWindow* window = open_estimates(app);
        QVERIFY(window);
        QCOMPARE(window->headline()->text(),
                 five_tasks_headline + "\n4 summaries could not be read and are left out.");
        QVERIFY(window->period_chart()->isVisible());
        // The export leaves them out too, and writes the rest.
        const QString path = QDir(home.path()).filePath("tasks.csv");
        app.files->queue_answer(path);
        window->export_button()->click();
        QVERIFY(app.messages->boxes.empty());
        const auto csv = read_bytes(path);
        QVERIFY(csv);
        QCOMPARE(std::count(csv->begin(), csv->end(), '\n'), 6);
    }

    void opens_without_a_history_file() {
        TestHome home;
        AppUnderTest app(home);
        EstimatesWindow* window = open_estimates(app);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->headline()->text(), nothing_filed_text());
        QVERIFY(window->headline()->text().startsWith("Nothing has been filed"));
        QVERIFY(!window->period_chart()->isVisible());
        QVERIFY(!window->scatter_chart()->isVisible());
        QVERIFY(!window->recurring_table()->isVisible());
        QVERIFY(!window->recurring_note()->isVisible());
        QVERIFY(!window->export_button()->isEnabled());
        QVERIFY(window->close_button()->isVisible());
        QVERIFY(window->rect().contains(window->close_button()->geometry()));
        QVERIFY(app.messages->boxes.empty());
        QVERIFY(!home.history()); // reading creates nothing
    }

    void unreadable_history_shows_why_data() {
        QTest::addColumn<QByteArray>("history"); // "<folder>" puts a folder there
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << QByteArray("<folder>") << QString("folder");
        QTest::newRow("invalid JSON")
            << QByteArray("{\"2026-12-15\": [\"a\"") << QString("not valid JSON");
        QTest::newRow("not an object") << QByteArray("[]") << QString("not a JSON object");
    }

    void unreadable_history_shows_why() {
        QFETCH(QByteArray, history);
        QFETCH(QString, reason);
        TestHome home;
        if (history == "<folder>")
            QVERIFY(QDir(home.path()).mkdir("task_history.json"));
        else
            home.write_history(history.toStdString());
        AppUnderTest app(home);
        EstimatesWindow* window = open_estimates(app);
        QVERIFY(window);
        const QString text = window->headline()->text();
        QVERIFY2(text.startsWith("The history in " + home.history_path() + " could not be read"),
                 qPrintable(text));
        QVERIFY2(text.contains("\nDetails: ") && text.contains(reason), qPrintable(text));
        QVERIFY(!window->period_chart()->isVisible());
        QVERIFY(!window->export_button()->isEnabled());
        QVERIFY(app.messages->boxes.empty());
        if (history != "<folder>")
            QCOMPARE(home.history(), std::optional<std::string>(history.toStdString()));
    }

    // ---- the window ------------------------------------------------------------------------

    // A dialog of the main window, like the history window, and it outlives the history
    // window it was opened from.
    void opens_over_the_main_window_as_its_child() {
        TestHome home;
        home.write_history(history_of({{"2026-12-15", five_tasks()}}));
        AppUnderTest app(home);
        app->root->show();
        QVERIFY(QTest::qWaitForWindowExposed(app->root));
        QPointer<QWidget> history = open_history(app);
        QPointer<EstimatesWindow> window = press_estimates(history);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QString("Estimates"));
        QCOMPARE(window->parentWidget(), app->root);
        QCOMPARE(window->windowType(), Qt::Dialog);
        QCOMPARE(window->windowModality(), Qt::NonModal);
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(window->windowHandle()->transientParent(), app->root->windowHandle());
        QVERIFY(window->screen()->availableGeometry().contains(window->frameGeometry()));
        // Centred over the main window, as far as the screen lets it be.
        const QRect room = window->screen()->availableGeometry();
        const QPoint owner_centre = app->root->frameGeometry().center();
        const QRect frame = window->frameGeometry();
        if (frame.top() > room.top() && frame.bottom() < room.bottom())
            QVERIFY(std::abs(frame.center().y() - owner_centre.y()) <= 1);
        if (frame.left() > room.left() && frame.right() < room.right())
            QVERIFY(std::abs(frame.center().x() - owner_centre.x()) <= 1);

        // Top to bottom: the headline, the period chart, the scatter, the table, the buttons.
        const auto top = [&window](QWidget* widget) {
            return widget->mapTo(window.data(), QPoint(0, 0)).y();
        };
        QVERIFY(top(window->headline()) < top(window->period_chart()));
        QVERIFY(top(window->period_chart()) < top(window->scatter_chart()));
        QVERIFY(top(window->scatter_chart()) < top(window->recurring_table()));
        QVERIFY(top(window->recurring_table()) < top(window->export_button()));
        QCOMPARE(top(window->export_button()), top(window->close_button()));
        QVERIFY(window->export_button()->x() < window->close_button()->x());
        QCOMPARE(window->export_button()->text(), QString("Export CSV\u2026"));

        history->close();
        delete_closed_windows();
        QVERIFY(!history);
        QVERIFY(window && window->isVisible());
    }

    // The offscreen screen is 800 by 800: at twice the font the window would be taller than
    // that, and it opens on the screen, its buttons whole, the charts giving up room.
    void on_a_small_screen_the_buttons_stay_within_reach() {
        const QFont font = QApplication::font();
        QFont larger = font;
        larger.setPointSizeF(font.pointSizeF() * 2);
        QApplication::setFont(larger);
        const auto restore = qScopeGuard([&font] { QApplication::setFont(font); });
        TestHome home;
        home.write_history(history_of({{"2026-12-15", five_tasks()}}));
        AppUnderTest app(home);
        EstimatesWindow* window = open_estimates(app);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect room = window->screen()->availableGeometry();
        QVERIFY(window->sizeHint().height() > room.height());
        QVERIFY(room.contains(window->frameGeometry()));
        for (QPushButton* button : {window->export_button(), window->close_button()})
            QVERIFY(
                window->rect().contains(QRect(button->mapTo(window, QPoint()), button->size())));
    }

    // Nine months of history, at the window's least size and fitted to the screen (also run
    // at twice the scale, where the offscreen screen is 400 by 400): the headline shows every
    // line, no two of the period chart's texts meet, and every bar drawn is visible.
    void readable_at_the_least_size_data() {
        QTest::addColumn<bool>("least");
        QTest::newRow("the least size") << true;
        QTest::newRow("fitted to the screen") << false;
    }

    void readable_at_the_least_size() {
        QFETCH(bool, least);
        TestHome home;
        home.write_history(history_of(nine_months()));
        AppUnderTest app(home);
        EstimatesWindow* window = open_estimates(app);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (least) {
            window->resize(window->minimumSize());
            QCoreApplication::sendPostedEvents();
            QCOMPARE(window->size(), window->minimumSize());
        }
        QVERIFY(window->screen()->availableGeometry().contains(window->frameGeometry()));

        QLabel* headline = window->headline();
        QVERIFY2(headline->height() >= headline->heightForWidth(headline->width()),
                 qPrintable(QString("%1 < %2")
                                .arg(headline->height())
                                .arg(headline->heightForWidth(headline->width()))));

        PeriodChart* chart = window->period_chart();
        const std::vector<QRect> texts = chart->text_rects();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            QVERIFY(chart->rect().contains(texts[i]));
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                QVERIFY2(!texts[i].intersects(texts[j]),
                         qPrintable(QString("texts %1 and %2 meet").arg(i).arg(j)));
        }
        const QImage image = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QList<Bar> actuals = bars_of(image, ChartColours(chart->palette()).actual);
        QCOMPARE(std::size_t(actuals.size()), chart->periods_shown());
        for (const Bar& bar : actuals)
            QVERIFY(bar.right - bar.left + 1 >= narrowest_bar * image.devicePixelRatio());
    }

    // "Which tasks run over" at the window's least size, as a user shrinks it and as it opens
    // on a screen too short for all it would show (the offscreen screen, 800 by 800, at one
    // and a half times the font): three whole rows and every column's heading, with no
    // scrolling across.
    void table_keeps_three_rows_and_every_heading_data() {
        QTest::addColumn<double>("font_scale");
        QTest::newRow("the least size") << 1.0;
        QTest::newRow("a small screen") << 1.5;
    }

    void table_keeps_three_rows_and_every_heading() {
        QFETCH(double, font_scale);
        const QFont font = QApplication::font();
        QFont scaled = font;
        scaled.setPointSizeF(font.pointSizeF() * font_scale);
        QApplication::setFont(scaled);
        const auto restore = qScopeGuard([&font] { QApplication::setFont(font); });
        OnRecurringNames on;
        EstimatesWindow* window = on.window;
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->resize(window->minimumSize());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(window->size(), window->minimumSize());
        QVERIFY(window->screen()->availableGeometry().contains(window->frameGeometry()));

        QTableView* table = window->recurring_table();
        QVERIFY(table->isVisible());
        QCOMPARE(table->model()->rowCount(), 4); // more than fit: a scroll bar beside them
        const QSize viewport = table->viewport()->size();
        QVERIFY2(table->rowHeight(0) + table->rowHeight(1) + table->rowHeight(2) <=
                     viewport.height(),
                 qPrintable(
                     QString("rows of %1 in %2").arg(table->rowHeight(0)).arg(viewport.height())));
        QHeaderView* header = table->horizontalHeader();
        QVERIFY(header->isVisible());
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        for (int column = 0; column < header->count(); ++column) {
            const int left = header->sectionViewportPosition(column);
            QVERIFY2(left >= 0 && left + header->sectionSize(column) <= viewport.width(),
                     qPrintable(QString("column %1 at %2 + %3 in %4")
                                    .arg(column)
                                    .arg(left)
                                    .arg(header->sectionSize(column))
                                    .arg(viewport.width())));
            // As wide as its heading asks: not cut short.
            QVERIFY(header->sectionSize(column) >= header->sectionSizeHint(column));
        }
        // The charts gave up room first, and stay within the window; so do the buttons.
        for (QWidget* part : {static_cast<QWidget*>(window->period_chart()),
                              static_cast<QWidget*>(window->scatter_chart()),
                              static_cast<QWidget*>(window->close_button())})
            QVERIFY(window->rect().contains(QRect(part->mapTo(window, QPoint()), part->size())));
    }

    void each_press_opens_a_new_window_and_escape_closes_only_it() {
        TestHome home;
        home.write_history(history_of({{"2026-12-15", five_tasks()}}));
        AppUnderTest app(home);
        QPointer<QWidget> history = open_history(app);
        QPointer<EstimatesWindow> first = press_estimates(history);
        QPointer<EstimatesWindow> second = press_estimates(history);
        QVERIFY(first && second && first != second);
        QCOMPARE(estimates_windows().size(), 2);

        QVERIFY(QTest::qWaitForWindowActive(second));
        second->export_button()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(second->export_button(), Qt::Key_Escape);
        delete_closed_windows();
        QVERIFY(!second);
        QVERIFY(first && first->isVisible());
        QVERIFY(history && history->isVisible());

        first->close_button()->click();
        delete_closed_windows();
        QVERIFY(!first);
        QVERIFY(history && history->isVisible());
        QVERIFY(app.files->questions.empty());
    }

    // The window opens on its headline, for a screen reader to say it; Tab goes on to each
    // chart, which a screen reader names with its figures, the table, then to the buttons and
    // round.
    void tab_reaches_the_headline_the_charts_the_table_and_the_buttons() {
        TestHome home;
        home.write_history(history_of({{"2026-12-15", five_tasks()}}));
        AppUnderTest app(home);
        EstimatesWindow* window = open_estimates(app);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QCOMPARE(QApplication::focusWidget(), window->headline());
        QCOMPARE(QAccessible::queryAccessibleInterface(window->headline())->text(QAccessible::Name),
                 five_tasks_headline);

        const QList<QWidget*> order = {window->period_chart(),   window->scatter_chart(),
                                       window->recurring_sort(), window->recurring_table(),
                                       window->export_button(),  window->close_button(),
                                       window->headline(),       window->period_chart()};
        for (QWidget* expected : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        for (QWidget* chart : {static_cast<QWidget*>(window->period_chart()),
                               static_cast<QWidget*>(window->scatter_chart())}) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(chart);
            QVERIFY(node->state().focusable);
            QVERIFY(node->text(QAccessible::Description).contains("target"));
        }
        // A focused chart shows a frame; the picture is otherwise the same.
        const QImage focused = window->period_chart()->grab().toImage();
        window->export_button()->setFocus(Qt::TabFocusReason);
        const QImage unfocused = window->period_chart()->grab().toImage();
        QVERIFY(focused != unfocused);
        QCOMPARE(focused.copy(focused.rect().adjusted(1, 1, -1, -1)),
                 unfocused.copy(unfocused.rect().adjusted(1, 1, -1, -1)));

        QTest::keyClick(window->export_button(), Qt::Key_Space);
        QCOMPARE(app.files->questions.size(), std::size_t{1}); // a cancelled export
    }

    // The history window keeps its text and "Close" centred below it; "Estimates" stands on
    // the same line, to the left, and Tab from the text reaches "Close" first, as before.
    void history_window_offers_estimates_left_of_close() {
        TestHome home;
        AppUnderTest app(home);
        QWidget* history = open_history(app);
        QVERIFY(history);
        QPushButton* estimates = button(history, "Estimates");
        QPushButton* close = button(history, "Close");
        QVERIFY(estimates && close);
        QCOMPARE(history->size(), QSize(500, 400));
        QCOMPARE(estimates->geometry().center().y(), close->geometry().center().y());
        QVERIFY(estimates->geometry().right() + 4 < close->geometry().left());
        QCOMPARE(estimates->size(), estimates->sizeHint());
        QVERIFY(std::abs(close->geometry().center().x() - history->width() / 2) <= 1);
        QCOMPARE(close->size(), close->sizeHint());
        QVERIFY(history_text_area(history)->geometry().bottom() < close->geometry().top());

        QVERIFY(QTest::qWaitForWindowActive(history));
        history_text_area(history)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(history_text_area(history), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), close);
        QTest::keyClick(close, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), estimates);
        QTest::keyClick(estimates, Qt::Key_Space);
        QCOMPARE(estimates_windows().size(), 1);
    }

    // A screen reader says what each button does, in the main window, the history and here.
    void every_button_says_what_it_does() {
        TestHome home;
        AppUnderTest app(home);
        EstimatesWindow* estimates = open_estimates(app);
        QVERIFY(estimates);
        QStringList undescribed;
        int buttons = 0;
        for (QWidget* window :
             {app->root, history_windows().value(0), static_cast<QWidget*>(estimates)})
            for (QPushButton* found : window->findChildren<QPushButton*>()) {
                ++buttons;
                if (QAccessible::queryAccessibleInterface(found)
                        ->text(QAccessible::Description)
                        .isEmpty())
                    undescribed << found->text();
            }
        QCOMPARE(undescribed, QStringList());
        QVERIFY(buttons >= 12);
    }

    // ---- the charts ------------------------------------------------------------------------

    // Week totals: 60 against 90, a week without tasks, 120 against 30, 30 against 30.
    void period_bars_stand_where_the_figures_say_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("the default palette") << false;
        QTest::newRow("a dark palette") << true;
    }

    void period_bars_stand_where_the_figures_say() {
        QFETCH(bool, dark);
        PeriodChart chart;
        if (dark)
            chart.setPalette(dark_palette());
        chart.set_periods({period("2026-11-23", 60, 90), period("2026-11-30", 0, 0),
                           period("2026-12-07", 120, 30), period("2026-12-14", 30, 30)},
                          PeriodLength::week);
        const QImage image = grabbed(chart, QSize(480, 300));
        const ChartColours colours(chart.palette());
        QCOMPARE(colours.actual, chart.palette().color(QPalette::Highlight));
        QCOMPARE(image.pixelColor(0, image.height() - 1), chart.palette().color(QPalette::Base));

        const QList<Bar> targets = bars_of(image, colours.target);
        const QList<Bar> actuals = bars_of(image, colours.actual);
        QCOMPARE(targets.size(), 3);
        QCOMPARE(actuals.size(), 3);
        // Each period's target bar just left of its actual bar.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(targets[i].right + 1, actuals[i].left);
            QCOMPARE(targets[i].bottom, actuals[i].bottom);
        }
        // Heights in proportion to the minutes, to a pixel's rounding.
        const double unit = targets[0].height() / 60.0;
        const auto near = [unit](const Bar& bar, double minutes) {
            return std::abs(bar.height() - minutes * unit) <= 1.0;
        };
        QVERIFY(near(actuals[0], 90));
        QVERIFY(near(targets[1], 120));
        QVERIFY(near(actuals[1], 30));
        QVERIFY(near(targets[2], 30));
        QVERIFY(near(actuals[2], 30));
        // The empty week keeps its place: two slots from the first week to the third.
        const double slot = targets[2].centre() - targets[1].centre();
        QVERIFY(std::abs(targets[1].centre() - targets[0].centre() - 2 * slot) <= 1.5);
        // The tallest bar reaches most of the way up its axis.
        QVERIFY(targets[1].height() > image.height() / 4);
    }

    // Above the bars, each period's ratio is a mark on a logarithmic scale around the dashed
    // "on target" level: half as much again as far above it as two thirds are below, a
    // period on target on it. The period without tasks has no mark.
    void ratio_marks_stand_about_the_on_target_level() {
        PeriodChart chart;
        chart.set_periods({period("2026-11-23", 40, 60), period("2026-11-30", 0, 0),
                           period("2026-12-07", 60, 40), period("2026-12-14", 40, 40)},
                          PeriodLength::week);
        const QImage image = grabbed(chart, QSize(480, 300));
        const ChartColours colours(chart.palette());
        const QList<Bar> targets = bars_of(image, colours.target);
        QCOMPARE(targets.size(), 3);
        int bars_top = image.height();
        for (const Bar& bar : targets)
            bars_top = std::min(bars_top, bar.top);
        // The level: the row above the bars with the most of the axis colour (the dashes).
        int level = -1, most = 0;
        for (int y = 0; y < bars_top; ++y) {
            int count = 0;
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == colours.axis;
            if (count > most)
                most = count, level = y;
        }
        QVERIFY(most > image.width() / 4);
        // A mark: the rows of ink down the column where a period's two bars meet, below the
        // legend and above the bars.
        const int below_legend = QFontMetrics(chart.font()).height() + 6;
        const auto mark = [&](int column) -> std::optional<double> {
            QList<int> rows;
            for (int y = below_legend; y < bars_top; ++y)
                if (image.pixelColor(column, y) == colours.ink)
                    rows << y;
            if (rows.isEmpty())
                return std::nullopt;
            return (rows.front() + rows.back()) / 2.0;
        };
        const auto above = mark(targets[0].right + 1);
        const auto below = mark(targets[1].right + 1);
        const auto on = mark(targets[2].right + 1);
        QVERIFY(above && below && on);
        QVERIFY(*above < level - 5);
        QVERIFY(std::abs((level - *above) - (*below - level)) <= 1.5);
        QVERIFY(std::abs(*on - level) <= 1.5);
        const double empty_week = (targets[0].right + targets[1].right) / 2.0 + 1;
        QVERIFY(!mark(static_cast<int>(std::lround(empty_week))));
    }

    // At twice the scale the same bars are twice as wide and high, their edges whole device
    // pixels: no colour between a bar's and the ground's along them.
    void period_bars_are_crisp_at_twice_the_scale() {
        PeriodChart chart;
        chart.set_periods({period("2026-11-23", 60, 90), period("2026-11-30", 45, 50),
                           period("2026-12-07", 120, 30)},
                          PeriodLength::week);
        const ChartColours colours(chart.palette());
        const QImage once = grabbed(chart, QSize(400, 260));
        const QImage twice = rendered_at_twice(chart, QSize(400, 260));
        const QList<Bar> small = bars_of(once, colours.target) + bars_of(once, colours.actual);
        const QList<Bar> large = bars_of(twice, colours.target) + bars_of(twice, colours.actual);
        QCOMPARE(large.size(), small.size());
        for (qsizetype i = 0; i < small.size(); ++i) {
            QCOMPARE(large[i].left, 2 * small[i].left);
            QCOMPARE(large[i].right, 2 * small[i].right + 1);
            QCOMPARE(large[i].height(), 2 * small[i].height());
        }
        // Along a row through every bar, near their foot.
        const int row = large.front().bottom - 1;
        int first = twice.width(), last = 0;
        for (const Bar& bar : large) {
            first = std::min(first, bar.left);
            last = std::max(last, bar.right);
        }
        for (int x = first - 4; x <= last + 4; ++x) {
            const QColor colour = twice.pixelColor(x, row);
            QVERIFY2(colour == colours.ground || colour == colours.target ||
                         colour == colours.actual || colour == colours.ink,
                     qPrintable(QString("column %1: %2").arg(x).arg(colour.name())));
        }
    }

    // The period chart alone at sizes from roomy to cramped: its texts never meet nor leave
    // it, and every period it shows has bars a few pixels wide.
    void period_chart_readable_at_any_size_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("roomy") << QSize(640, 300);
        QTest::newRow("short") << QSize(640, 120);
        QTest::newRow("very short") << QSize(640, 72);
        QTest::newRow("narrow") << QSize(200, 200);
        QTest::newRow("very narrow") << QSize(100, 200);
    }

    void period_chart_readable_at_any_size() {
        QFETCH(QSize, size);
        EstimatesBuilder builder;
        for (const Filed& filed : nine_months())
            for (const QString& task : filed.summaries)
                builder.add(filed.date.toStdString(), task.toStdString());
        const Estimates estimates = builder.finish();
        PeriodChart chart;
        chart.set_periods(estimates.periods, estimates.period_length);
        const QImage image = grabbed(chart, size);
        const std::vector<QRect> texts = chart.text_rects();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            QVERIFY(chart.rect().contains(texts[i]));
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                QVERIFY2(!texts[i].intersects(texts[j]),
                         qPrintable(QString("texts %1 and %2 meet").arg(i).arg(j)));
        }
        const QList<Bar> actuals = bars_of(image, ChartColours(chart.palette()).actual);
        QVERIFY(chart.periods_shown() >= 1);
        QCOMPARE(std::size_t(actuals.size()), chart.periods_shown());
        for (const Bar& bar : actuals)
            QVERIFY(bar.right - bar.left + 1 >= narrowest_bar);
    }

    // ---- the period chart's layout -------------------------------------------------------

    // The most recent periods whose bars stay at least narrowest_bar wide; one at the least.
    void periods_that_fit_data() {
        QTest::addColumn<int>("periods");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("shown");
        QTest::newRow("wide: all") << 26 << 800 << 26;
        QTest::newRow("just wide enough") << 26 << 223 << 26;
        QTest::newRow("a pixel short") << 26 << 222 << 25;
        QTest::newRow("narrow") << 26 << 100 << 11;
        QTest::newRow("too narrow for one") << 26 << 5 << 1;
        QTest::newRow("no width") << 9 << 0 << 1;
        QTest::newRow("no periods") << 0 << 300 << 0;
    }

    void periods_that_fit() {
        QFETCH(int, periods);
        QFETCH(int, width);
        QFETCH(int, shown);
        const std::size_t fit = ::periods_that_fit(std::size_t(periods), width);
        QCOMPARE(fit, std::size_t(shown));
        if (fit > 1) // each of two bars takes 35% of a period's slot
            QVERIFY(0.35 * width / double(fit) >= narrowest_bar);
    }

    // The time axis labels no more values than leave a line between neighbours, and none
    // when even "0" and the top would meet; its top always holds the tallest bar.
    void time_axis_labels_fit_data() {
        QTest::addColumn<double>("tallest");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("labels");
        QTest::newRow("150 hours, tall") << 9000.0 << 300 << "0 50 h 100 h 150 h";
        QTest::newRow("150 hours, short") << 9000.0 << 40 << "0 100 h 200 h";
        QTest::newRow("150 hours, a line and a little") << 9000.0 << 19 << "0 200 h";
        QTest::newRow("150 hours, under a line") << 9000.0 << 18 << "";
        QTest::newRow("minutes") << 95.0 << 300 << "0 50 min 100 min";
        QTest::newRow("under a minute") << 0.4 << 300 << "0 0.5 min 1.0 min";
        QTest::newRow("not a number")
            << std::numeric_limits<double>::quiet_NaN() << 300 << "0 0.5 min 1.0 min";
        QTest::newRow("no height") << 60.0 << 0 << "";
    }

    void time_axis_labels_fit() {
        QFETCH(double, tallest);
        QFETCH(int, height);
        QFETCH(QString, labels);
        const int line = 17;
        const TimeAxis axis = time_axis(tallest, height, line);
        QStringList found;
        for (const double value : axis.labelled)
            found << time_label(axis, value);
        QCOMPARE(found.join(u' '), labels);
        if (axis.labelled.size() > 1)
            QVERIFY(height * axis.step / axis.top >= line);
        if (!std::isnan(tallest))
            QVERIFY(axis.top * (axis.hours ? 60 : 1) >= tallest);
    }

    // The strip reaches from 1/2 to 2, further only as a ratio needs; its labels, most
    // needed first, stay a line apart.
    void ratio_ticks_fit_data() {
        QTest::addColumn<QList<double>>("ratios");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("ticks");
        const QList<double> falling{2.07, 1.9, 1.6, 1.37};
        QTest::newRow("near target, tall") << QList<double>{0.9, 1.2} << 100 << "½× ¾× 1× 1.5× 2×";
        QTest::newRow("near target, short") << QList<double>{0.9, 1.2} << 40 << "½× 1× 2×";
        QTest::newRow("near target, a line") << QList<double>{0.9, 1.2} << 20 << "1×";
        QTest::newRow("near target, under a line") << QList<double>{0.9, 1.2} << 16 << "1×";
        QTest::newRow("falling from 2.07, tall") << falling << 120 << "½× ¾× 1× 1.5× 2× 3×";
        QTest::newRow("falling from 2.07, short") << falling << 60 << "½× 1× 2×";
        QTest::newRow("a quarter and four times")
            << QList<double>{0.25, 4.0} << 200 << "¼× ½× ¾× 1× 1.5× 2× 3× 4×";
        QTest::newRow("five times") << QList<double>{5.0} << 80 << "½× 1× 2× 6×";
        QTest::newRow("five times, short") << QList<double>{5.0} << 60 << "1× 6×";
        QTest::newRow("far beyond")
            << QList<double>{1e9, 1e-9} << 60 << "1/1,048,576× 1× 1,048,576×";
    }

    void ratio_ticks_fit() {
        QFETCH(QList<double>, ratios);
        QFETCH(int, height);
        QFETCH(QString, ticks);
        std::vector<Period> periods;
        for (const double ratio : ratios)
            periods.push_back(period("2026-12-14", 60, 60 * ratio));
        const RatioAxis axis(periods);
        const int line = 17;
        const std::vector<double> found = ratio_ticks(axis, height, line);
        QStringList labels;
        for (const double ratio : found)
            labels << ratio_label(ratio);
        QCOMPARE(labels.join(u' '), ticks);
        for (std::size_t i = 1; i < found.size(); ++i)
            QVERIFY((axis.position(found[i - 1]) - axis.position(found[i])) * height >= line);
        for (const double ratio : ratios) // within reach, up to 2^20 times either way
            QVERIFY(std::clamp(ratio, axis.low, axis.high) ==
                    std::clamp(ratio, 1.0 / (1 << 20), double(1 << 20)));
    }

    // Every k-th period's label from the newest back, k the least that keeps them apart.
    void label_every_data() {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<double>("slot");
        QTest::addColumn<int>("every");
        QTest::newRow("room for all") << QList<int>{40, 40, 40, 40} << 50.0 << 1;
        QTest::newRow("every other") << QList<int>{40, 40, 40, 40} << 30.0 << 2;
        QTest::newRow("every fifth") << QList<int>(26, 40) << 10.0 << 5;
        // The oldest shown month carries its year.
        QTest::newRow("a wide oldest") << QList<int>{70, 30, 30, 30, 30} << 40.0 << 2;
        QTest::newRow("a wide oldest left out") << QList<int>{70, 30, 30, 30} << 40.0 << 2;
        QTest::newRow("a wide newest") << QList<int>{30, 30, 30, 80} << 40.0 << 2;
        QTest::newRow("one period") << QList<int>{500} << 10.0 << 1;
        QTest::newRow("none") << QList<int>{} << 10.0 << 1;
        QTest::newRow("no room at all") << QList<int>{40, 40, 40} << 0.0 << 3;
    }

    void label_every() {
        QFETCH(QList<int>, widths);
        QFETCH(double, slot);
        QFETCH(int, every);
        QCOMPARE(::label_every(std::vector<int>(widths.begin(), widths.end()), slot, 8),
                 std::size_t(every));
    }

    void period_at_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("index"); // -1: none
        QTest::newRow("left of the first") << 49.9 << -1;
        QTest::newRow("the first's left edge") << 50.0 << 0;
        QTest::newRow("inside the second") << 75.0 << 1;
        QTest::newRow("the last's right edge") << 149.9 << 3;
        QTest::newRow("right of the last") << 150.0 << -1;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << -1;
    }

    void period_at() {
        QFETCH(double, x);
        QFETCH(int, index);
        const auto found = ::period_at(x, 50, 25, 4);
        QCOMPARE(found ? int(*found) : -1, index);
        QVERIFY(!::period_at(60, 50, 0, 4));
        QVERIFY(!::period_at(60, 50, 25, 0));
    }

    // Pointing at a period, on its bars, its mark or its date, shows its figures; pointing
    // beside the periods shows none.
    void pointing_at_a_period_gives_its_figures() {
        PeriodChart chart;
        const std::vector<Period> periods{period("2026-11-23", 60, 90), period("2026-11-30", 0, 0),
                                          period("2026-12-07", 120, 30)};
        chart.set_periods(periods, PeriodLength::week);
        chart.resize(480, 300);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        const QImage image = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QList<Bar> targets = bars_of(image, ChartColours(chart.palette()).target);
        QCOMPARE(targets.size(), 2);
        const auto tip_at = [&chart](QPoint at) {
            QToolTip::hideText();
            QHelpEvent event(QEvent::ToolTip, at, chart.mapToGlobal(at));
            QApplication::sendEvent(&chart, &event);
            // A tooltip hidden lingers a moment: the event says whether one was given.
            return event.isAccepted() ? QToolTip::text() : QString();
        };
        // In the widget's coordinates, whatever the scale the image was drawn at.
        const double scale = image.devicePixelRatio();
        const int first = static_cast<int>(targets[0].centre() / scale);
        const int third = static_cast<int>(targets[1].centre() / scale);
        const int second = (first + third) / 2;
        const int low = static_cast<int>(targets[0].bottom / scale) - 2;
        const QString first_figures =
            "Week of 23 November 2026: target 60 minutes, actual 90 minutes, 1.5 times.";
        QCOMPARE(tip_at(QPoint(first, low)), first_figures);
        QCOMPARE(tip_at(QPoint(first + 3, chart.height() - 8)), first_figures); // its date
        QCOMPARE(tip_at(QPoint(second, low)), QString("Week of 30 November 2026: no tasks."));
        QCOMPARE(tip_at(QPoint(third, 60)), // up in the ratio strip
                 QString("Week of 7 December 2026: target 120 minutes, actual 30 minutes, 0.3 "
                         "times."));
        QCOMPARE(tip_at(QPoint(5, low)), QString()); // the axis's labels
        QToolTip::hideText();
    }

    // With the chart focused, Left and Right go period by period among those shown, from the
    // newest; the description says the chosen period's figures, a frame marks it, and
    // leaving the chart makes the description whole again.
    void arrow_keys_go_period_by_period() {
        QWidget window;
        auto* chart = new PeriodChart(&window);
        auto* after = new QPushButton("After", &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(chart);
        layout->addWidget(after);
        std::vector<Period> periods;
        for (int day = 1; day <= 29; day += 7)
            periods.push_back(
                period(qPrintable(QDate(2026, 11, 2).addDays(day - 1).toString(Qt::ISODate)),
                       30.0 + day, 40));
        chart->set_periods(periods, PeriodLength::week);
        const QString whole = chart->accessibleDescription();
        window.resize(480, 360);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        chart->setFocus(Qt::TabFocusReason);
        const QImage unchosen = chart->grab().toImage();

        const auto figures = [&periods](std::size_t i) {
            return period_figures(periods[i], PeriodLength::week);
        };
        QTest::keyClick(chart, Qt::Key_Left);
        QCOMPARE(chart->accessibleDescription(), figures(4)); // the newest first
        QVERIFY(chart->grab().toImage() != unchosen);
        QTest::keyClick(chart, Qt::Key_Left);
        QCOMPARE(chart->accessibleDescription(), figures(3));
        QTest::keyClick(chart, Qt::Key_Right);
        QTest::keyClick(chart, Qt::Key_Right);
        QCOMPARE(chart->accessibleDescription(), figures(4)); // no further than the newest
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(chart, Qt::Key_Left);
        QCOMPARE(chart->accessibleDescription(), figures(0));

        // Only the periods shown: in a narrow chart the oldest are out of reach.
        chart->setMinimumWidth(0);
        window.setMinimumWidth(0);
        chart->resize(QFontMetrics(chart->font()).horizontalAdvance("0") * 8 + 20, 300);
        const std::size_t shown = chart->periods_shown();
        QVERIFY(shown < periods.size());
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(chart, Qt::Key_Left);
        QCOMPARE(chart->accessibleDescription(), figures(periods.size() - shown));

        after->setFocus(Qt::TabFocusReason);
        QCOMPARE(chart->accessibleDescription(), whole);
    }

    // Whatever figure reaches the charts, they paint, on a finite scale: none of their loops
    // runs away on a value past any real task, infinite, or not a number.
    void charts_paint_any_value_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("1e308") << 1e308;
        QTest::newRow("the largest double") << std::numeric_limits<double>::max();
        QTest::newRow("inf") << std::numeric_limits<double>::infinity();
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("600000") << 600000.0;
        QTest::newRow("-0") << -0.0;
        QTest::newRow("-1e308") << -1e308;
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity();
        QTest::newRow("the least double") << std::numeric_limits<double>::denorm_min();
    }

    void charts_paint_any_value() {
        QFETCH(double, value);
        ScatterChart scatter;
        scatter.set_scatter(
            {{{10, 40}, {value, 20}, {30, value}, {value, value}}, std::nullopt, {}}, 4, 1, 1);
        QVERIFY(!grabbed(scatter, QSize(420, 420)).isNull());
        QVERIFY(std::isfinite(scatter.low()) && std::isfinite(scatter.high()));
        QVERIFY(0 < scatter.low() && scatter.low() < scatter.high());
        QVERIFY(!scatter.accessibleDescription().isEmpty());

        PeriodChart periods;
        periods.set_periods({period("2026-11-30", 60, 90),
                             Period{"2026-12-07", value, 30, 1, 30 / value},
                             Period{"2026-12-14", 30, value, 1, value / 30},
                             Period{"2026-12-21", value, value, 1, value / value}},
                            PeriodLength::week);
        QVERIFY(!grabbed(periods, QSize(480, 300)).isNull());
    }

    // A few grid lines, rising and finite, whatever the range.
    void scatter_ticks_are_few_data() {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("minutes to days") << 1.0 << 10000.0;
        QTest::newRow("up to 1e308") << 1.0 << 1e308;
        QTest::newRow("up to the largest double") << 0.01 << std::numeric_limits<double>::max();
        QTest::newRow("the least double to inf")
            << std::numeric_limits<double>::denorm_min() << inf;
        QTest::newRow("inf to inf") << inf << inf;
        QTest::newRow("nan to nan") << nan << nan;
        QTest::newRow("nan to 100") << nan << 100.0;
        QTest::newRow("zero to zero") << 0.0 << 0.0;
        QTest::newRow("below zero") << -1e308 << -5.0;
        QTest::newRow("high below low") << 1000.0 << 10.0;
    }

    void scatter_ticks_are_few() {
        QFETCH(double, low);
        QFETCH(double, high);
        const std::vector<double> ticks = scatter_ticks(low, high);
        QVERIFY(!ticks.empty());
        QVERIFY(ticks.size() <= 9);
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            QVERIFY(std::isfinite(ticks[i]) && ticks[i] > 0);
            QVERIFY(i == 0 || ticks[i - 1] < ticks[i]);
        }
    }

    void scatter_ticks_of_real_minutes() {
        QCOMPARE(scatter_ticks(1, 100), (std::vector<double>{1, 2, 5, 10, 20, 50, 100}));
        QCOMPARE(scatter_ticks(1, 10000), (std::vector<double>{1, 10, 100, 1000, 10000}));
        QCOMPARE(scatter_ticks(0.01, 1e12), (std::vector<double>{0.01, 10, 1e4, 1e7, 1e10}));
    }

    // An axis's title as long as its room allows, and none rather than one cut short.
    void scatter_axis_titles_fit_data() {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("title");
        QTest::newRow("wide") << "Actual (minutes) and more" << "Actual (minutes)";
        QTest::newRow("exactly") << "Actual (minutes)" << "Actual (minutes)";
        QTest::newRow("a little short") << "Actual (minute" << "Actual (min)";
        QTest::newRow("short") << "Actual (" << "Actual";
        QTest::newRow("too short") << "Actu" << "";
    }

    void scatter_axis_titles_fit() {
        QFETCH(QString, room);
        QFETCH(QString, title);
        const QFontMetrics metrics(QApplication::font());
        QCOMPARE(axis_title_that_fits("Actual", metrics.horizontalAdvance(room), metrics), title);
    }

    // Log scales, the same on both axes: a decade is as wide as it is high, wherever it is.
    void scatter_places_tasks_on_log_scales() {
        ScatterChart chart;
        chart.set_scatter({{{10, 40}, {100, 25}, {1000, 1000}}, std::nullopt, {}}, 3, 1, 1);
        const QImage image = grabbed(chart, QSize(420, 420));
        const QList<QPointF> points = patches_where(image, tinted);
        QCOMPARE(points.size(), 3);
        QList<QPointF> across = points;
        std::sort(across.begin(), across.end(),
                  [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        const double decade = across[1].x() - across[0].x();
        QVERIFY(decade > 40);
        QVERIFY(std::abs(across[2].x() - across[1].x() - decade) <= 1);
        // Up is more: 40 minutes stand above 25, by log10(40 / 25) of a decade.
        QVERIFY(std::abs((across[1].y() - across[0].y()) - decade * std::log10(40.0 / 25)) <= 1);
        QVERIFY(std::abs((across[0].y() - across[2].y()) - decade * std::log10(1000.0 / 40)) <= 1);
        QVERIFY(chart.low() <= 10 && chart.high() >= 1000);
    }

    // Past the points' limit, cells shaded by count: the 2,000 tasks that took ten times
    // their target make the darker cell, up and to the left of the 50 that took a tenth.
    void scatter_density_shades_cells_by_count() {
        EstimatesBuilder builder;
        for (int i = 0; i < 2000; ++i)
            builder.add("2026-12-15", summary("Slow", 10, "100.0").toStdString());
        for (int i = 0; i < 50; ++i)
            builder.add("2026-12-15", summary("Quick", 100, "10.0").toStdString());
        const Estimates estimates = builder.finish();
        QVERIFY(estimates.scatter.density);
        ScatterChart chart;
        chart.set_scatter(estimates.scatter, estimates.all_time.tasks, 2000, 50);
        const QImage image = grabbed(chart, QSize(420, 420));
        const ChartColours colours(chart.palette());

        // Every shaded pixel is a mix of the ground and the points' colour; the two cells are
        // the two patches, the fuller one in the points' own colour.
        const QList<QPointF> full = patches_of(image, colours.actual);
        QCOMPARE(full.size(), 1);
        QColor lighter;
        for (int y = 0; y < image.height() && !lighter.isValid(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                if (colour != colours.actual && colour.blue() > colour.red() + 30) {
                    lighter = colour;
                    break;
                }
            }
        QVERIFY(lighter.isValid());
        const QList<QPointF> sparse = patches_of(image, lighter);
        QCOMPARE(sparse.size(), 1);
        QVERIFY(full[0].x() < sparse[0].x());
        QVERIFY(full[0].y() < sparse[0].y());
        QVERIFY(chart.accessibleDescription().contains("2,050 tasks"));
        QVERIFY(chart.accessibleDescription().contains("cells"));
    }

    // Three hundred tasks with a target of 30 minutes, their actual minutes spread evenly on
    // a log scale from 20 to 120, and three with a target of 5: the full column reads far
    // deeper in colour than the sparse one, in either palette, and a single task still shows;
    // across the full column a bar of ink stands at its median, halfway up its marks.
    void scatter_columns_show_how_many_tasks_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("the default palette") << false;
        QTest::newRow("a dark palette") << true;
    }

    void scatter_columns_show_how_many_tasks() {
        QFETCH(bool, dark);
        EstimatesBuilder builder;
        for (int i = 0; i < 300; ++i)
            builder.add("2026-12-15",
                        summary("Many", 30, QString::number(20 * std::pow(6.0, i / 299.0), 'f', 2))
                            .toStdString());
        for (const char* actual : {"4.0", "6.0", "9.0"})
            builder.add("2026-12-15", summary("Few", 5, actual).toStdString());
        const Estimates estimates = builder.finish();
        ScatterChart chart;
        if (dark)
            chart.setPalette(dark_palette());
        chart.set_scatter(estimates.scatter, 303, 300, 3);
        const QImage image = grabbed(chart, QSize(420, 420));
        const ChartColours colours(chart.palette());

        // How far each column's deepest pixel is from the ground, in the marks' tint.
        const auto strength = [&](const QColor& pixel) {
            return std::abs((pixel.blue() - pixel.red()) -
                            (colours.ground.blue() - colours.ground.red()));
        };
        std::vector<int> deepest(static_cast<std::size_t>(image.width()));
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                deepest[static_cast<std::size_t>(x)] = std::max(
                    deepest[static_cast<std::size_t>(x)], strength(image.pixelColor(x, y)));
        const auto middle = deepest.begin() + image.width() / 2;
        const int few = *std::max_element(deepest.begin(), middle);
        const int many = *std::max_element(middle, deepest.end());
        const int lone = strength(lone_mark(colours));
        QVERIFY2(lone >= 15, qPrintable(QString::number(lone)));
        QVERIFY2(few <= lone + 2, qPrintable(QString("%1 %2").arg(few).arg(lone)));
        QVERIFY2(many >= 2.5 * few, qPrintable(QString("%1 %2").arg(many).arg(few)));

        // The full column's marks, top to bottom, and the ink bar across them.
        const int column =
            static_cast<int>(std::max_element(middle, deepest.end()) - deepest.begin());
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            if (strength(image.pixelColor(column, y)) > lone / 2) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        QList<int> bar_rows;
        for (int y = top; y <= bottom; ++y) {
            int run = 0;
            for (int x = column - stripe_median_half_width; x <= column + stripe_median_half_width;
                 ++x)
                run += image.pixelColor(x, y) == colours.ink;
            if (run >= stripe_median_half_width * 2 - 1)
                bar_rows << y;
        }
        QVERIFY(!bar_rows.isEmpty());
        QVERIFY(std::abs((bar_rows.front() + bar_rows.back()) / 2.0 - (top + bottom) / 2.0) <= 3);

        QVERIFY2(chart.accessibleDescription().endsWith(
                     "A mark across each target's column stands at the median of its tasks' "
                     "actual minutes: 3 tasks with a target of 5 minutes took 6 minutes; 300 "
                     "tasks with a target of 30 minutes took 49 minutes."),
                 qPrintable(chart.accessibleDescription()));
    }

    // Each chart is a chart to assistive technologies, named, and described with its figures.
    void charts_are_described_for_screen_readers() {
        TestHome home;
        home.write_history(history_of({{"2026-12-08", {summary("Report", 30, "45.0")}},
                                       {"2026-12-10", {summary("Review", 60, "90.0")}},
                                       {"2026-12-15", {summary("Inbox", 0, "5.0")}}}));
        AppUnderTest app(home);
        EstimatesWindow* window = open_estimates(app);
        QVERIFY(window);

        QAccessibleInterface* periods =
            QAccessible::queryAccessibleInterface(window->period_chart());
        QCOMPARE(periods->role(), QAccessible::Chart);
        QCOMPARE(periods->text(QAccessible::Name), QString("Target and actual time per week"));
        QCOMPARE(periods->text(QAccessible::Description),
                 QString("The last 2 weeks, oldest first; the totals count the tasks that have a "
                         "target and time spent. Week of 7 December 2026: target 90 minutes, "
                         "actual 135 minutes, 1.5 times. Week of 14 December 2026: no tasks."));

        QAccessibleInterface* scatter =
            QAccessible::queryAccessibleInterface(window->scatter_chart());
        QCOMPARE(scatter->role(), QAccessible::Chart);
        QCOMPARE(scatter->text(QAccessible::Name),
                 QString("Target against actual minutes of each task"));
        QCOMPARE(scatter->text(QAccessible::Description),
                 QString("Of 2 tasks, 2 took longer than their target, 0 took less and 0 took "
                         "exactly their target. Each task stands at its target (across) and its "
                         "actual minutes (up), both on logarithmic scales from 20 to 200 "
                         "minutes, with the line actual = target."));
    }

    void months_are_named_by_month() {
        TestHome home;
        home.write_history(history_of({{"2026-01-05", {summary("Report", 30, "45.0")}},
                                       {"2026-12-31", {summary("Review", 60, "1.8")}}}));
        AppUnderTest app(home);
        EstimatesWindow* window = open_estimates(app);
        QVERIFY(window);
        const QString description = window->period_chart()->accessibleDescription();
        QCOMPARE(window->period_chart()->accessibleName(),
                 QString("Target and actual time per month"));
        QVERIFY2(description.startsWith("The last 12 months, oldest first;"),
                 qPrintable(description));
        QVERIFY2(description.contains("January 2026: target 30 minutes, actual 45 minutes, 1.5 "
                                      "times. February 2026: no tasks."),
                 qPrintable(description));
        QVERIFY2(description.endsWith("December 2026: target 60 minutes, actual 2 minutes, 0.03 "
                                      "times."),
                 qPrintable(description));
    }

    // ---- which tasks run over ----------------------------------------------------------------

    void table_lists_recurring_names_most_minutes_over_first() {
        OnRecurringNames on;
        EstimatesWindow* window = on.window;
        QVERIFY(window);
        QTableView* table = window->recurring_table();
        QVERIFY(table->isVisible());
        QVERIFY(!window->recurring_note()->isVisible());
        QLabel* caption = nullptr;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->text() == "Which tasks run over")
                caption = label;
        QVERIFY(caption && caption->isVisible());
        QVERIFY(caption->y() < table->y());

        QCOMPARE(table->model()->rowCount(), 4);
        QCOMPARE(row_texts(table, 0), (QStringList{"Deploy", "4", "10", "+3,600"}));
        QCOMPARE(row_texts(table, 1), (QStringList{"Report", "12", "2.0", "+120"}));
        QCOMPARE(row_texts(table, 2), (QStringList{"Call", "3", "0.5", "-15"}));
        QCOMPARE(row_texts(table, 3), (QStringList{"Mail", "100", "0.05", "-950"}));
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 3);
        QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        QVERIFY(table->horizontalHeader()->isSortIndicatorShown());
        QVERIFY(!table->verticalHeader()->isVisible());
    }

    void without_recurring_names_a_note_stands_in_for_the_table() {
        TestHome home;
        home.write_history(history_of(
            {{"2026-12-15",
              {summary("Mail", 10, "5.0"), summary("Mail", 10, "5.0"), summary("Mail", 0, "5.0"),
               summary("mail", 10, "5.0"), summary("Call", 10, "5.0")}}}));
        AppUnderTest app(home);
        EstimatesWindow* window = open_estimates(app);
        QVERIFY(window);
        QVERIFY(!window->recurring_table()->isVisible());
        QVERIFY(window->recurring_note()->isVisible());
        QCOMPARE(window->recurring_note()->text(),
                 QString("No task name has been done 3 times with a target and time spent yet."));
    }

    // A first click on a number's column puts the largest first, on the names A to Z; a
    // second click turns the order round. Numbers are compared as numbers, not as texts.
    void table_sorts_by_each_column_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("first_click");
        QTest::addColumn<QStringList>("second_click");

        QTest::newRow("task") << 0 << QStringList{"Call", "Deploy", "Mail", "Report"}
                              << QStringList{"Report", "Mail", "Deploy", "Call"};
        QTest::newRow("times") << 1 << QStringList{"Mail", "Report", "Deploy", "Call"}
                               << QStringList{"Call", "Deploy", "Report", "Mail"};
        QTest::newRow("median") << 2 << QStringList{"Deploy", "Report", "Call", "Mail"}
                                << QStringList{"Mail", "Call", "Report", "Deploy"};
        // Already sorted by it, most over first: the first click turns it round.
        QTest::newRow("minutes over") << 3 << QStringList{"Mail", "Call", "Report", "Deploy"}
                                      << QStringList{"Deploy", "Report", "Call", "Mail"};
    }

    void table_sorts_by_each_column() {
        QFETCH(int, column);
        QFETCH(QStringList, first_click);
        QFETCH(QStringList, second_click);
        OnRecurringNames on;
        EstimatesWindow* window = on.window;
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTableView* table = window->recurring_table();
        // The current row stays on its task through the sorts.
        table->setCurrentIndex(table->model()->index(0, 0));
        QCOMPARE(table->currentIndex().data().toString(), QString("Deploy"));

        click_header(table, column);
        QCOMPARE(names_shown(table), first_click);
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), column);
        click_header(table, column);
        QCOMPARE(names_shown(table), second_click);
        QCOMPARE(table->currentIndex().data().toString(), QString("Deploy"));
    }

    // "Sort by" sorts from the keyboard, numbers largest first and names from A, and follows
    // the headers clicked. Each row first chooses the last entry, then the one it names.
    void sort_by_from_the_keyboard_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("minutes over")
            << "Minutes over target" << 3 << QStringList{"Deploy", "Report", "Call", "Mail"};
        QTest::newRow("times") << "Times" << 1 << QStringList{"Mail", "Report", "Deploy", "Call"};
        QTest::newRow("median") << "Median actual \u00f7 target" << 2
                                << QStringList{"Deploy", "Report", "Call", "Mail"};
        QTest::newRow("task") << "Task" << 0 << QStringList{"Call", "Deploy", "Mail", "Report"};
    }
    void sort_by_from_the_keyboard() {
        QFETCH(QString, choice);
        QFETCH(int, column);
        QFETCH(QStringList, shown);
        OnRecurringNames on;
        EstimatesWindow* window = on.window;
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTableView* table = window->recurring_table();
        QComboBox* sort = window->recurring_sort();
        QCOMPARE(sort->currentText(), QString("Minutes over target"));
        // A screen reader names the choice by its label, through the label relation.
        bool labelled = false;
        for (const auto& [label, relation] :
             QAccessible::queryAccessibleInterface(sort)->relations(QAccessible::Label))
            labelled = labelled || label->text(QAccessible::Name).startsWith("Sort by");
        QVERIFY(labelled);

        sort->setFocus(Qt::TabFocusReason);
        QTest::keyClick(sort, Qt::Key_End);
        QCOMPARE(names_shown(table), (QStringList{"Call", "Deploy", "Mail", "Report"}));
        QTest::keyClick(sort, Qt::Key_Home);
        for (int presses = 0; sort->currentText() != choice && presses < sort->count(); ++presses)
            QTest::keyClick(sort, Qt::Key_Down);
        QCOMPARE(sort->currentText(), choice);
        QCOMPARE(names_shown(table), shown);
        QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), column);

        // A header clicked, and the choice says which: the task's column, or else the times'.
        const int other = column == 0 ? 1 : 0;
        click_header(table, other);
        QCOMPARE(sort->currentText(), table->model()->headerData(other, Qt::Horizontal).toString());
    }

    // A screen reader reads a table: its name, its rows and columns, and each cell with the
    // header of its column and the name of its row.
    void table_is_a_table_for_screen_readers() {
        OnRecurringNames on;
        EstimatesWindow* window = on.window;
        QVERIFY(window);
        QAccessibleInterface* node =
            QAccessible::queryAccessibleInterface(window->recurring_table());
        QVERIFY(node);
        QCOMPARE(node->role(), QAccessible::Table);
        QCOMPARE(node->text(QAccessible::Name), QString("Which tasks run over"));
        QVERIFY(node->text(QAccessible::Description).contains("3 times or more"));
        QAccessibleTableInterface* table = node->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->columnCount(), 4);
        const QStringList headers{"Task", "Times", "Median actual \u00f7 target",
                                  "Minutes over target"};
        const QStringList first_row{"Deploy", "4", "10", "+3,600"};
        for (int column = 0; column < 4; ++column) {
            QAccessibleInterface* cell = table->cellAt(0, column);
            QVERIFY(cell);
            QCOMPARE(cell->text(QAccessible::Name), first_row[column]);
            QAccessibleTableCellInterface* place = cell->tableCellInterface();
            QVERIFY(place);
            QCOMPARE(place->rowIndex(), 0);
            QCOMPARE(place->columnIndex(), column);
            // Qt makes the header cells afresh for each asking, and leaves them to the caller,
            // who can delete them only through the registry.
            const QList<QAccessibleInterface*> header_cells = place->columnHeaderCells();
            const QList<QAccessibleInterface*> row_header = place->rowHeaderCells();
            const auto release = qScopeGuard([&] {
                for (QAccessibleInterface* made : header_cells + row_header)
                    QAccessible::deleteAccessibleInterface(
                        QAccessible::registerAccessibleInterface(made));
            });
            QCOMPARE(header_cells.size(), 1);
            QCOMPARE(header_cells.front()->text(QAccessible::Name), headers[column]);
            // The row is named by its task.
            QCOMPARE(row_header.size(), 1);
            QCOMPARE(row_header.front()->text(QAccessible::Name), QString("Deploy"));
        }
    }

    // ---- the export ------------------------------------------------------------------------

    // The window says where the rows went and how many, beside the button and to a screen
    // reader; a record whose texts hold a line break is one row.
    void export_says_where_and_how_many_data() {
        QTest::addColumn<QByteArray>("history");
        QTest::addColumn<QString>("said");

        const auto row = [](const char* name, const QList<Filed>& dates, const QString& text) {
            QTest::newRow(name) << QByteArray::fromStdString(history_of(dates)) << text;
        };
        row("one row", {{"2026-12-15", {task_of_ratio(1)}}}, "Saved 1 row to %1.");
        row("a line break inside a row",
            {{"2026-12-15", {summary("Two\nlines", 10, "5.0"), task_of_ratio(1)}}},
            "Saved 2 rows to %1.");
        row("thousands", days_of(QDate(2026, 1, 1), 511, {task_of_ratio(1), task_of_ratio(2)}),
            "Saved 1,022 rows to %1.");
        row("nothing readable", {{"2026-12-15", {"a note typed by hand"}}}, "Saved 0 rows to %1.");
    }

    void export_says_where_and_how_many() {
        QFETCH(QByteArray, history);
        QFETCH(QString, said);
        TestHome home;
        home.write_history(history.toStdString());
        AppUnderTest app(home);
        EstimatesWindow* window = open_estimates(app);
        QVERIFY(window);
        QVERIFY(window->export_status()->text().isEmpty());
        const QString path = QDir(home.path()).filePath("tasks.csv");
        app.files->queue_answer(path);
        const qsizetype announced = app.announcer->announcements.size();
        window->export_button()->click();

        said = said.arg(path);
        QVERIFY(app.messages->boxes.empty());
        QVERIFY(read_bytes(path));
        QCOMPARE(window->export_status()->text(), said);
        QVERIFY(window->export_status()->isVisible());
        QCOMPARE(
            QAccessible::queryAccessibleInterface(window->export_status())->text(QAccessible::Name),
            said);
        QCOMPARE(app.announcer->announcements.size(), announced + 1);
        QCOMPARE(app.announcer->announcements.back(), said);
        QCOMPARE(app.announcer->windows.back(), window);
        // Beside the buttons, between them.
        QCOMPARE(window->export_status()->geometry().center().y(),
                 window->export_button()->geometry().center().y());
        QVERIFY(window->export_button()->x() < window->export_status()->x());
        QVERIFY(window->export_status()->x() < window->close_button()->x());

        // A later export that fails takes the words away, and says nothing to a screen reader
        // but its message box.
        QVERIFY(QDir(home.path()).mkdir("folder.csv"));
        app.files->queue_answer(QDir(home.path()).filePath("folder.csv"));
        window->export_button()->click();
        QVERIFY(expect_one_box(*app.messages));
        QVERIFY(window->export_status()->text().isEmpty());
        QCOMPARE(app.announcer->announcements.size(), announced + 1);
    }

    void export_writes_every_readable_summary() {
        TestHome home;
        const std::string history = history_of(
            {{"2026-12-15",
              {"Call \"Bob\" - re: A,B Target: 5 mins, Actual: 6.5 mins", "a note typed by hand",
               "Report - draft - final Target: 30 mins, Actual: 41.0 mins"}},
             {"2026-12-01", {"Inbox Target: 0 mins, Actual: 0.0 mins"}},
             {"2026-12-16", {}}});
        home.write_history(history);
        AppUnderTest app(home);
        EstimatesWindow* window = open_estimates(app);
        QVERIFY(window);
        const QString path = QDir(home.path()).filePath("tasks.csv");
        app.files->queue_answer(path);
        window->export_button()->click();

        QCOMPARE(app.files->questions.size(), std::size_t{1});
        QCOMPARE(app.files->questions[0].title, QString("Export CSV"));
        QCOMPARE(app.files->questions[0].suggested_path,
                 QDir(home.path()).filePath("task_history.csv"));
        QVERIFY(app.files->questions[0].filter.contains("*.csv"));
        QCOMPARE(read_bytes(path),
                 std::optional<std::string>("date,task,description,target minutes,actual "
                                            "minutes\r\n"
                                            "2026-12-15,\"Call \"\"Bob\"\"\",\"re: A,B\",5,6.5\r\n"
                                            "2026-12-15,Report,draft - final,30,41.0\r\n"
                                            "2026-12-01,Inbox,,0,0.0\r\n"));
        QVERIFY(app.messages->boxes.empty());
        QCOMPARE(home.history(), std::optional<std::string>(history));
        QCOMPARE(entries(home.path()), (QStringList{"task_history.json", "tasks.csv"}));
    }

    void export_cancelled_writes_nothing() {
        TestHome home;
        home.write_history(history_of({{"2026-12-15", five_tasks()}}));
        AppUnderTest app(home);
        EstimatesWindow* window = open_estimates(app);
        QVERIFY(window);
        app.files->queue_answer(std::nullopt);
        window->export_button()->click();
        QCOMPARE(app.files->questions.size(), std::size_t{1});
        QVERIFY(app.messages->boxes.empty());
        QCOMPARE(entries(home.path()), QStringList{"task_history.json"});
    }

    void export_failure_says_so_data() {
        QTest::addColumn<QString>("chosen"); // in the home folder
        QTest::addColumn<QString>("said");
        QTest::newRow("a folder stands there")
            << "folder.csv" << "could not be exported to %1: that file cannot be written";
        QTest::newRow("no such folder")
            << "missing/tasks.csv" << "could not be exported to %1: that file cannot be written";
        QTest::newRow("the history file itself")
            << "task_history.json" << "were not exported: %1 holds KELVOTH's own data";
        QTest::newRow("the saved state") << "todo_data.json"
                                         << "were not exported: %1 holds KELVOTH's own data";
        QTest::newRow("a link to the history")
            << "link.csv" << "were not exported: %1 holds KELVOTH's own data";
        QTest::newRow("history damaged since the window opened")
            << "tasks.csv" << "could not be exported: the history in %2 cannot be read";
    }

    void export_failure_says_so() {
        QFETCH(QString, chosen);
        QFETCH(QString, said);
        TestHome home;
        const std::string history = history_of({{"2026-12-15", five_tasks()}});
        home.write_history(history);
        home.write_saved_state(R"({"to_do_list": [], "completed_tasks": []})");
        const QString path = QDir(home.path()).filePath(chosen);
        QVERIFY(QDir(home.path()).mkdir("folder.csv"));
        QVERIFY(QFile::link(home.history_path(), QDir(home.path()).filePath("link.csv")));
        write_bytes(QDir(home.path()).filePath("tasks.csv"), "kept as it was");
        AppUnderTest app(home);
        EstimatesWindow* window = open_estimates(app);
        QVERIFY(window);
        const std::string history_now =
            QTest::currentDataTag() == QLatin1String("history damaged since the "
                                                     "window opened")
                ? history.substr(0, history.size() - 1)
                : history;
        home.write_history(history_now);
        const QStringList before = entries(home.path());
        const auto saved_state = home.saved_state();
        const auto chosen_bytes = read_bytes(path);

        app.files->queue_answer(path);
        window->export_button()->click();
        QVERIFY(expect_one_box(*app.messages));
        const RecordingMessages::Box& box = app.messages->boxes.front();
        QCOMPARE(box.kind, MessageKind::Error);
        QCOMPARE(box.title, QString("Export Failed"));
        said.replace("%1", path).replace("%2", home.history_path());
        QVERIFY2(box.text.contains(said), qPrintable(box.text));
        QVERIFY2(box.text.contains("the history file was not changed") ||
                     box.text.contains("The history file was not changed"),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(" export again.\nDetails: "), qPrintable(box.text));
        QVERIFY2(box.text.endsWith('.'), qPrintable(box.text));
        QCOMPARE(home.history(), std::optional<std::string>(history_now));
        QCOMPARE(home.saved_state(), saved_state);
        QCOMPARE(read_bytes(path), chosen_bytes);
        QCOMPARE(entries(home.path()), before);
    }
};

QTEST_MAIN(TestEstimatesWindow)
#include "test_estimates_window.moc"
