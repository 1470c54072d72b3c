#include "app/todo_app.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    // Qt needs argc/argv for itself; the program reads no arguments of its own.
    QApplication application(argc, argv);
    QWidget main_window;
    ToDoApp app(&main_window);
    main_window.show();
    return application.exec();
}
