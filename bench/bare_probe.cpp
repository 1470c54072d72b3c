// The least a Qt Widgets program does: one label in a window, ending after its first paint.
#include "bench/paint_report.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("KELVOTH"));
    quit_after_first_paint(&label);
    label.show();
    return application.exec();
}
