// The real main window, built exactly as the program's entry point builds it (desktop
// identity, single running copy, ToDoApp on the system's services, the offer to be brought
// to the front after the first paint), ending after its first paint. With
// KELVOTH_PROBE_OPEN_HISTORY set it then opens the history window as "Historical data" does
// and ends after that window's first paint; with KELVOTH_PROBE_OPEN_ESTIMATES, the Estimates
// window as the history window's "Estimates" does. It reports the press before opening.
#include "app/after_first_paint.h"
#include "app/desktop/desktop_identity.h"
#include "app/desktop/single_instance.h"
#include "app/desktop/window_activation.h"
#include "app/estimates/estimates_window.h"
#include "app/todo_app.h"
#include "bench/paint_report.h"
#include "bench/paint_watch.h"

#include <QApplication>
#include <QWidget>

#include <csignal>

int main(int argc, char* argv[]) {
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    set_desktop_identity(application);

    Services services = Services::system();
    const SingleInstance instance(services.home_directory);
    if (instance.outcome() != SingleInstance::Outcome::first_copy)
        return 2; // the program would only say so; nothing to measure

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
