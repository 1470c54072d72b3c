// Works through days as fast as it can until it is killed: starts the first queued task (adding
// one when none is left), marks it done and wraps up, over and over, on the home folder given.
// It drives the day's model and the file service with no window, loading and saving exactly
// where the program does (at start; after an add and after a "DONE!!!"), so that what it leaves
// on disk is what the program would. After each "DONE!!!" it prints the summary it recorded,
// which the save has then made durable, and after each wrap-up "wrapped" and the file steps it
// took; the test that kills it checks that every such summary ends up filed exactly once.
//
//   wrap_up_worker HOME FIRST_NUMBER [STEP [torn]]
//
// With STEP it kills itself just before the STEP-th file step of its first wrap-up (1 is the
// first), or with "torn" half-way through it when that step is a write: a kill at an exact point,
// whatever the machine's load, where a kill from outside lands only by chance. It never gets
// past that wrap-up.
#include "storage/saved_state.h"
#include "storage/task_files.h"
#include "tasks/day.h"
#include "tasks/task_queue.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QString>
#include <QTime>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
int __real_link(const char* from, const char* to);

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
int __wrap_link(const char* from, const char* to) {
    if (at_fatal_step("link"))
        die();
    return __real_link(from, to);
}
}

int main(int argc, char* argv[]) {
    if (argc < 3 || argc > 5)
        return 2;
    if (argc >= 4)
        kill_at_step = std::stoi(argv[3]);
    torn = argc == 5 && std::string(argv[4]) == "torn";

    // The program's clocks as a test sets them: the calendar for the wrap-up's date and the
    // kept copies' stamp, the elapsed seconds for the time spent. Each task takes 30 seconds.
    QDateTime local_now(QDate(2026, 12, 15), QTime(9, 0, 0));
    double elapsed_seconds = 1000.0;
    const QDir home(QString::fromLocal8Bit(argv[1]));
    TaskFiles files(home.filePath(QStringLiteral("todo_data.json")),
                    home.filePath(QStringLiteral("task_history.json")),
                    home.filePath(QStringLiteral(".kelvoth-wrap-up.json")),
                    [&local_now] { return local_now.toString(QStringLiteral("yyyyMMdd-HHmmss")); });
    // Whatever the program would have shown the user in a box: the worker stops at the first.
    std::vector<std::string> problems;
    const auto note = [&problems](const std::vector<FileNotice>& notices) {
        for (const FileNotice& notice : notices)
            problems.push_back("a notice of kind " + std::to_string(int(notice.kind)) + " (" +
                               notice.path.toStdString() + ") " + notice.reason);
    };

    // The start, as the program's: the files loaded, the day from what they held.
    Day day;
    TaskFiles::Loaded loaded = files.load();
    day.to_do_list = TaskQueue(std::move(loaded.state.to_do_list));
    day.completed_tasks = std::move(loaded.state.completed_tasks);
    note(loaded.notices);
    // A save point, as the program's: the queue with the active task, and the summaries.
    const auto save = [&] {
        const TaskFiles::Saved saved =
            files.save(SavedState{day.saved_tasks(), day.completed_tasks});
        note(saved.notices);
        if (!saved.result.ok())
            problems.push_back("save failed: " + saved.result.error());
    };

    std::printf("ready\n");
    std::fflush(stdout);
    for (long number = std::stol(argv[2]);; ++number) {
        // Whatever an earlier run left in the queue goes first; all of it is done in turn. A
        // task is added only to an empty queue: a kill between an add and its "DONE!!!" leaves
        // one more task behind, and adding every time would fill the queue.
        if (day.to_do_list.empty()) {
            std::string name = "T";
            name += std::to_string(number);
            const Day::Added added = day.add(std::move(name), "killed at random", "1");
            if (added.refusal == Day::Added::Refusal::none)
                save();
            else
                problems.push_back("the task was not added");
        }
        // No selection: the first entry, as the program's start picks with no pick scripted.
        // Starting does not save.
        const Day::Started started =
            day.start(std::nullopt, [](std::size_t) { return std::size_t(0); }, elapsed_seconds);
        if (started.refusal != Day::Started::Refusal::none)
            problems.push_back("no task was started");
        local_now = local_now.addSecs(30);
        elapsed_seconds += 30;
        if (day.complete(elapsed_seconds))
            save();
        if (!problems.empty())
            break;
        std::printf("completed %s\n", day.completed_tasks.back().c_str());
        std::fflush(stdout);
        counting = true;
        steps_taken = 0;
        steps.clear();
        const TaskFiles::Filed filed = files.file_the_day(
            local_now.date().toString(QStringLiteral("yyyy-MM-dd")).toStdString(),
            day.completed_tasks, day.saved_tasks());
        counting = false;
        if (kill_at_step > 0) {
            std::fprintf(stderr, "its first wrap-up took only %d steps\n", steps_taken);
            return 3;
        }
        note(filed.notices);
        if (filed.filed_now())
            day.completed_tasks.clear();
        if (filed.outcome != TaskFiles::Filed::Outcome::filed)
            problems.push_back("the wrap-up failed: outcome " + std::to_string(int(filed.outcome)) +
                               ", " + filed.reason);
        if (!problems.empty())
            break;
        std::printf("wrapped%s\n", steps.c_str());
        std::fflush(stdout);
    }
    for (const std::string& problem : problems)
        std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
}
