#include "app/desktop_identity.h"
#include "app/qt_arguments.h"
#include "app/single_instance.h"
#include "app/todo_app.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

int main(int argc, char* argv[]) {
    QtArguments qt_arguments(argc, argv);
    QApplication application(qt_arguments.count(), qt_arguments.values());
    set_desktop_identity(application);

    Services services = Services::system();
    const SingleInstance instance(services.home_directory);
    if (instance.another_copy_running()) {
        // Leave both files alone: the running copy owns them.
        QMessageBox::information(nullptr, QStringLiteral("KELVOTH"),
                                 QStringLiteral("KELVOTH is already running."));
        return 0;
    }

    QWidget main_window;
    ToDoApp app(&main_window, std::move(services));
    main_window.show();
    return application.exec();
}
