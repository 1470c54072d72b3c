// The file service as the program drives it, without a window, for the end-to-end test with a
// real sync tool: a start (the files loaded, the copies beside them merged), and optionally a
// day's work saved and filed.
//
//   kelvoth_file_day HOME start
//   kelvoth_file_day HOME file DATE TASK SUMMARY...
//
// "file" starts, adds TASK to the queue, saves the SUMMARYs as completed and files them under
// DATE. Prints each copy merged and its outcome; exits 1 at anything the program would have
// shown in a box other than the copies merged.
#include "storage/saved_state.h"
#include "storage/task_files.h"
#include "tasks/day.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    const std::string mode = argc >= 3 ? argv[2] : "";
    if (!(argc == 3 && mode == "start") && !(argc >= 6 && mode == "file")) {
        std::fprintf(stderr, "usage: %s HOME start | HOME file DATE TASK SUMMARY...\n", argv[0]);
        return 2;
    }
    const QDir home(QString::fromLocal8Bit(argv[1]));
    TaskFiles files(
        home.filePath(QStringLiteral("todo_data.json")),
        home.filePath(QStringLiteral("task_history.json")),
        home.filePath(QStringLiteral(".kelvoth-wrap-up.json")),
        [] { return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")); });
    bool problems = false;
    const auto note = [&problems](const std::vector<FileNotice>& notices) {
        for (const FileNotice& notice : notices) {
            std::fprintf(stderr, "notice %d %s %s\n", int(notice.kind),
                         notice.path.toLocal8Bit().constData(), notice.reason.c_str());
            problems = true;
        }
    };

    TaskFiles::Loaded loaded = files.load();
    note(loaded.notices);
    SavedState state = std::move(loaded.state);
    TaskFiles::Merged merged = files.merge_copies(state, Day::queue_capacity);
    note(merged.notices);
    for (const CopyMerge& copy : merged.copies) {
        std::printf("copy %s: outcome %d, %zu summaries, %zu tasks, %zu completed %s\n",
                    QFileInfo(copy.path).fileName().toLocal8Bit().constData(), int(copy.outcome),
                    copy.summaries_filed, copy.tasks_added, copy.completed_added,
                    copy.reason.c_str());
        problems = problems || copy.outcome != CopyMerge::Outcome::merged;
    }
    state.to_do_list.insert(state.to_do_list.end(), merged.tasks_added.begin(),
                            merged.tasks_added.end());
    state.completed_tasks.insert(state.completed_tasks.end(), merged.completed_added.begin(),
                                 merged.completed_added.end());
    if (mode == "file") {
        state.to_do_list.push_back(Task{argv[4], "", 5});
        for (int i = 5; i < argc; ++i)
            state.completed_tasks.emplace_back(argv[i]);
        const TaskFiles::Saved saved = files.save(state);
        note(saved.notices);
        if (!saved.result.ok()) {
            std::fprintf(stderr, "save failed: %s\n", saved.result.error().c_str());
            return 1;
        }
        const TaskFiles::Filed filed =
            files.file_the_day(argv[3], state.completed_tasks, state.to_do_list);
        note(filed.notices);
        if (filed.outcome != TaskFiles::Filed::Outcome::filed) {
            std::fprintf(stderr, "wrap-up failed: outcome %d, %s\n", int(filed.outcome),
                         filed.reason.c_str());
            return 1;
        }
    }
    return problems ? 1 : 0;
}
