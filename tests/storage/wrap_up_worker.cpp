// Works through days as fast as it can until it is killed: starts the first queued task (adding
// one when none is left), marks it done and wraps up, over and over, on the home folder given.
// After each "DONE!!!" it prints the summary it recorded, which the save has then made durable, and
// after each wrap-up "wrapped" and the file steps it took; the test that kills it checks that every
// such summary ends up filed exactly once.
//
//   wrap_up_worker HOME FIRST_NUMBER [STEP [torn]]
//
// With STEP it kills itself just before the STEP-th file step of its first wrap-up (1 is the
// first), or with "torn" half-way through it when that step is a write: a kill at an exact point,
// whatever the machine's load, where a kill from outside lands only by chance. It never gets
// past that wrap-up.
#include "app/list_box.h"
#include "tests/support/app_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <csignal>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

// The calls that change what is on disk, as the storage code makes them; the link step routes
// them here (-Wl,--wrap), so that this program alone sees them.
bool counting = false;
int steps_taken = 0;
int kill_at_step = 0; // 0: never
bool torn = false;
std::string steps; // the kinds of the steps of the last wrap-up, in order

// True when this step is the one to die at.
bool at_fatal_step(const char* kind) {
    if (!counting)
        return false;
    ++steps_taken;
    steps += ' ';
    steps += kind;
    return steps_taken == kill_at_step;
}

void die() { ::raise(SIGKILL); }

} // namespace

extern "C" {
ssize_t __real_write(int fd, const void* bytes, size_t count);
int __real_fdatasync(int fd);
int __real_fsync(int fd);
int __real_rename(const char* from, const char* to);
int __real_renameat2(int from_folder, const char* from, int to_folder, const char* to,
                     unsigned int flags);
int __real_unlink(const char* path);

ssize_t __wrap_write(int fd, const void* bytes, size_t count) {
    if (at_fatal_step("write")) {
        if (torn && count > 1)
            (void)__real_write(fd, bytes, count / 2); // torn; death follows, whatever it wrote
        die();
    }
    return __real_write(fd, bytes, count);
}
int __wrap_fdatasync(int fd) {
    if (at_fatal_step("fdatasync"))
        die();
    return __real_fdatasync(fd);
}
int __wrap_fsync(int fd) {
    if (at_fatal_step("fsync"))
        die();
    return __real_fsync(fd);
}
int __wrap_rename(const char* from, const char* to) {
    if (at_fatal_step("rename"))
        die();
    return __real_rename(from, to);
}
int __wrap_renameat2(int from_folder, const char* from, int to_folder, const char* to,
                     unsigned int flags) {
    if (at_fatal_step("renameat2"))
        die();
    return __real_renameat2(from_folder, from, to_folder, to, flags);
}
int __wrap_unlink(const char* path) {
    if (at_fatal_step("unlink"))
        die();
    return __real_unlink(path);
}
}

int main(int argc, char* argv[]) {
    if (argc < 3 || argc > 5)
        return 2;
    if (argc >= 4)
        kill_at_step = std::stoi(argv[3]);
    torn = argc == 5 && std::string(argv[4]) == "torn";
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
        counting = true;
        steps_taken = 0;
        steps.clear();
        app.wrap_up_button->click();
        counting = false;
        if (kill_at_step > 0) {
            std::fprintf(stderr, "its first wrap-up took only %d steps\n", steps_taken);
            return 3;
        }
        if (!messages->boxes.empty())
            break;
        std::printf("wrapped%s\n", steps.c_str());
        std::fflush(stdout);
    }
    for (const auto& box : messages->boxes)
        std::fprintf(stderr, "%s: %s\n", qPrintable(box.title), qPrintable(box.text));
    return 1;
}
