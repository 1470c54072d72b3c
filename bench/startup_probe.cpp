// The real main window, built exactly as the program's entry point builds it (desktop
// identity, single running copy, ToDoApp on the system's services, the offer to be brought
// to the front after the first paint), ending after its first paint. With
// KELVOTH_PROBE_OPEN_HISTORY set it then opens the history window as "Historical data" does
// and ends after that window's first paint; with KELVOTH_PROBE_OPEN_ESTIMATES, the Estimates
// window as the history window's "Estimates" does. It reports the press before opening.
// With KELVOTH_PROBE_FONTS_FOR naming a file, it first draws each of its lines in the
// application's font, so that the fonts those texts need are loaded whichever of them the
// window then shows: a table draws only the rows in view, and which rows those are depends
// on the data.
#include "app/after_first_paint.h"
#include "app/desktop/desktop_identity.h"
#include "app/desktop/single_instance.h"
#include "app/desktop/window_activation.h"
#include "app/estimates/estimates_window.h"
#include "app/todo_app.h"
#include "bench/paint_report.h"
#include "bench/paint_watch.h"

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <csignal>

namespace {

// Drawn as a table cell draws them, so that whatever that reads of a font is read here.
bool load_fonts_for(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QFontMetrics metrics(QApplication::font());
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line);
        QImage image(metrics.horizontalAdvance(text) + 1, metrics.height(),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(QApplication::font());
        painter.drawText(0, metrics.ascent(), text);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    set_desktop_identity(application);

    Services services = Services::system();
    const SingleInstance instance(services.home_directory);
    if (instance.outcome() != SingleInstance::Outcome::first_copy)
        return 2; // the program would only say so; nothing to measure

    if (qEnvironmentVariableIsSet("KELVOTH_PROBE_FONTS_FOR") &&
        !load_fonts_for(qEnvironmentVariable("KELVOTH_PROBE_FONTS_FOR")))
        return 3;

    QWidget main_window;
    const Services kept = services; // for the Estimates window, which ToDoApp's button opens
    ToDoApp app(&main_window, std::move(services));
    auto* activation = new WindowActivation(&main_window);
    after_first_paint(&main_window, [activation] { activation->offer(); });

    const auto open_history_window = [&app] {
        report_press();
        const QWidgetList before = QApplication::topLevelWidgets();
        app.show_historical_data();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (!before.contains(window) && window->isVisible())
                quit_after_first_paint(window);
    };
    const auto open_estimates = [&app, &main_window, &kept] {
        report_press();
        quit_after_first_paint(
            open_estimates_window(&main_window, {app.historical_file_name,
                                                 {app.historical_file_name, app.file_name},
                                                 kept.messages,
                                                 kept.files}));
    };
    if (qEnvironmentVariableIsSet("KELVOTH_PROBE_OPEN_HISTORY"))
        new AfterFirstPaint(&main_window, open_history_window);
    else if (qEnvironmentVariableIsSet("KELVOTH_PROBE_OPEN_ESTIMATES"))
        new AfterFirstPaint(&main_window, open_estimates);
    else
        quit_after_first_paint(&main_window);

    main_window.show();
    return application.exec();
}
