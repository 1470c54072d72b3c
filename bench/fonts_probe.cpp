// The main window's texts in the main window's fonts, as bare labels in one column of a
// window as large as the main window (KELVOTH_PROBE_SIZE, "WxH"): what any window showing
// them pays for loading those fonts, drawing those glyphs and filling that many pixels, with
// none of the program's own widgets, layout or files. The floor under KELVOTH's start-up.
#include "bench/paint_report.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    struct Text {
        const char* text;
        int point_size; // 0: the default font
        bool bold;
    };
    const Text texts[] = {
        {"KELVOTH", 24, true},
        {"Date/Time: 2026-12-15 09:41:27", 12, false},
        {"Plan action items and get started", 14, true},
        {"The Queue", 14, true},
        {"Completed Tasks", 14, true},
        {"Current Task:", 12, false},
        {"", 12, true}, // the current task's line, empty until a task starts
        {"00:00:00", 24, false},
        {"Cancel Task Historical data", 12, false},
        {"DONE!!!", 18, false},
        {"To Do: Description: Targeted Time (mins): Add to Queue! Start Working", 0, false},
        {"Start Task Delete Task Cherrypicks left: 3 Wrap up for today", 0, false},
    };
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    for (const Text& text : texts) {
        auto* label = new QLabel(QString::fromUtf8(text.text), &window);
        if (text.point_size > 0) {
            QFont font(QStringLiteral("Helvetica"), text.point_size);
            font.setBold(text.bold);
            label->setFont(font);
        }
        column->addWidget(label);
    }
    const QStringList size = qEnvironmentVariable("KELVOTH_PROBE_SIZE").split(QLatin1Char('x'));
    if (size.size() == 2)
        window.resize(size[0].toInt(), size[1].toInt());
    quit_after_first_paint(&window);
    window.show();
    return application.exec();
}
