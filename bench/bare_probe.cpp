// The least a Qt Widgets program does: one label in a window, ending after its first paint.
#include "bench/paint_watch.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("KELVOTH"));
    new AfterFirstPaint(&label, &QApplication::quit);
    label.show();
    return application.exec();
}
