// The least any program showing the history text needs: the text, read from the file named by
// KELVOTH_PROBE_TEXT, in a QPlainTextEdit of the history window's size, ending after its first
// paint. The floor under the history window's peak memory.
#include "bench/paint_report.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QPlainTextEdit area;
    area.resize(500, 400);
    {
        QFile file(qEnvironmentVariable("KELVOTH_PROBE_TEXT"));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        area.setPlainText(QString::fromUtf8(file.readAll()));
    }
    quit_after_first_paint(&area);
    area.show();
    return application.exec();
}
