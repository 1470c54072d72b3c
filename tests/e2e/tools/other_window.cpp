// Another program's window, for the end-to-end tests to give the focus to before KELVOTH is
// started a second time: a plain window with the title given as its first argument.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("kelvoth-test-other-window"));
    QLabel window(QStringLiteral("Another program"));
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Other"));
    window.resize(400, 300);
    window.show();
    return application.exec();
}
