// Works through days as fast as it can until it is killed: starts the first queued task (adding
// one when none is left), marks it done and wraps up, over and over, on the home folder given.
// After each "DONE!!!" it prints the summary it recorded, which the save has then made durable, and
// after each wrap-up a line of its own; the test that kills it checks that every such summary ends
// up filed exactly once.
//
//   wrap_up_worker HOME FIRST_NUMBER
#include "app/list_box.h"
#include "tests/support/app_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <string>

int main(int argc, char* argv[]) {
    if (argc != 3)
        return 2;
    QApplication application(argc, argv);
    auto clock = std::make_shared<FakeClock>();
    auto messages = std::make_shared<RecordingMessages>();
    QWidget window;
    ToDoApp app(&window, Services{clock, std::make_shared<FakeRandomChoice>(), messages,
                                  QString::fromLocal8Bit(argv[1])});
    std::printf("ready\n");
    std::fflush(stdout);
    for (long number = std::stol(argv[2]);; ++number) {
        // Whatever an earlier run left in the queue goes first; all of it is done in turn. A
        // task is added only to an empty queue: a kill between an add and its "DONE!!!" leaves
        // one more task behind, and adding every time would fill the queue.
        if (app.to_do_list.empty()) {
            app.to_do_entry->setText(QStringLiteral("T%1").arg(number));
            app.description_entry->setText(QStringLiteral("killed at random"));
            app.time_entry->setText(QStringLiteral("1"));
            app.add_button->click();
        }
        app.start_button->click();
        clock->advance(30);
        app.done_button->click();
        if (!messages->boxes.empty())
            break;
        std::printf("completed %s\n", app.completed_tasks.back().c_str());
        std::fflush(stdout);
        app.wrap_up_button->click();
        if (!messages->boxes.empty())
            break;
        std::printf("wrapped\n");
        std::fflush(stdout);
    }
    for (const auto& box : messages->boxes)
        std::fprintf(stderr, "%s: %s\n", qPrintable(box.title), qPrintable(box.text));
    return 1;
}
