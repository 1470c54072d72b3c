#include "app/after_first_paint.h"
#include "app/desktop/desktop_identity.h"
#include "app/desktop/display_guard.h"
#include "app/desktop/qt_arguments.h"
#include "app/desktop/single_instance.h"
#include "app/desktop/window_activation.h"
#include "app/placement.h"
#include "app/todo_app.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <csignal>
#include <optional>

int main(int argc, char* argv[]) {
    // A write past a file-size limit would otherwise kill the program on the spot; ignored,
    // it fails like a full disk and is reported as a failed save.
    std::signal(SIGXFSZ, SIG_IGN);

    // Before Qt starts, which takes the startup id out of the environment.
    const QVariantMap launch = launch_platform_data();

    QtArguments qt_arguments(argc, argv);
    std::optional<DisplayGuard> display_guard(std::in_place);
    QApplication application(qt_arguments.count(), qt_arguments.values());
    display_guard.reset();
    set_desktop_identity(application);

    Services services = Services::system();
    const SingleInstance instance(services.home_directory);
    SingleInstance::Outcome outcome = instance.outcome();
    // A lock file deleted while a copy runs lets the next one take the lock anew; the running
    // copy still holds its name on the session bus.
    if (outcome == SingleInstance::Outcome::first_copy && another_copy_on_the_bus())
        outcome = SingleInstance::Outcome::another_copy_running;
    switch (outcome) {
    case SingleInstance::Outcome::first_copy: break;
    case SingleInstance::Outcome::another_copy_running:
        // Leave both files alone: the running copy owns them.
        if (bring_running_copy_to_front(launch))
            return 0;
        QMessageBox::information(nullptr, QStringLiteral("KELVOTH"),
                                 QStringLiteral("KELVOTH is already running, but its window "
                                                "could not be brought to the front.\n\nLook for "
                                                "it among your open windows."));
        return 0;
    case SingleInstance::Outcome::no_lock:
        QMessageBox::critical(nullptr, QStringLiteral("KELVOTH Cannot Start"), instance.problem());
        return 1;
    }

    QWidget main_window;
    ToDoApp app(&main_window, std::move(services));
    fit_to_screen(&main_window);
    auto* activation = new WindowActivation(&main_window);
    after_first_paint(&main_window, [activation] { activation->offer(); });
    main_window.show();
    return application.exec();
}
