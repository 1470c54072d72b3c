// Another program (a sync client bringing the other computer's version, an editor) writes its
// own version of the saved state at every moment of a save, one moment per round: before and
// after each step on disk (written aside, synced, exchanged, looked at, kept or dropped). It
// writes as careful programs do, whole aside and renamed over the path, or in place into the
// file that stands there, or into the file it opened before the save began and keeps open. After
// each round, and one more save, every version is in some file: this run's newest in the saved
// state, the other program's beside it, and the save said where. The same on a file system that
// cannot exchange two files, where a save keeps the old version under a second name first.
#include "storage/task_files.h"
#include "tests/support/files.h"
#include "tests/support/home.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

enum class Writer { renames, writes_in_place, keeps_it_open };
enum class FileSystem { exchanges, links_only, neither };

// The calls that change what is on disk, as the storage code makes them; the link step routes
// them here (-Wl,--wrap).
int moments_passed = 0;
int write_at_moment = 0; // 0: never
bool counting = false;
Writer writer = Writer::renames;
FileSystem file_system = FileSystem::exchanges;
QString other_path;        // the saved state's path
std::string other_version; // what the other program writes
bool other_has_written = false;
int held_open = -1; // the file a writer that keeps it open writes into
// Once the save has put its file in place and removed the one it displaced, a writer that kept
// that one open writes into a file without a name, which nothing can see. Such a round is
// counted apart.
bool placed = false;
bool past_the_drop = false;
bool written_past_the_drop = false;
// Without an exchange, the instant between a save's last look at the path and its rename over
// it is blind: a version renamed there then is replaced unseen. Such a round is counted apart.
bool at_blind_instant = false;
bool written_at_blind_instant = false;

} // namespace

extern "C" {
ssize_t __real_write(int fd, const void* bytes, size_t count);
int __real_fdatasync(int fd);
int __real_rename(const char* from, const char* to);
int __real_renameat2(int from_folder, const char* from, int to_folder, const char* to,
                     unsigned int flags);
int __real_unlink(const char* path);
int __real_link(const char* from, const char* to);
}

namespace {

void other_program_saves() {
    const std::string path = QFile::encodeName(other_path).toStdString();
    if (writer == Writer::keeps_it_open) {
        const auto size = static_cast<off_t>(other_version.size());
        other_has_written =
            ::pwrite(held_open, other_version.data(), other_version.size(), 0) == size &&
            ::ftruncate(held_open, size) == 0;
        return;
    }
    if (writer == Writer::writes_in_place) {
        // An editor's save into the file that is there; never creating one.
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            return;
        const bool whole = __real_write(fd, other_version.data(), other_version.size()) ==
                           static_cast<ssize_t>(other_version.size());
        ::close(fd);
        other_has_written = whole;
        return;
    }
    const std::string aside = path + ".sync-tmp";
    FILE* file = std::fopen(aside.c_str(), "wb");
    if (!file)
        return;
    std::fwrite(other_version.data(), 1, other_version.size(), file);
    std::fclose(file);
    if (__real_rename(aside.c_str(), path.c_str()) == 0)
        other_has_written = true;
}

void moment() {
    if (counting && ++moments_passed == write_at_moment) {
        counting = false; // its own calls are not moments of the save
        written_at_blind_instant = at_blind_instant;
        written_past_the_drop = past_the_drop;
        other_program_saves();
        counting = true;
    }
}

// Each call is two moments: just before it and just after it.
template <typename Call> auto around(Call call) {
    moment();
    const auto result = call();
    const int error = errno;
    moment();
    errno = error;
    return result;
}

} // namespace

extern "C" {
ssize_t __wrap_write(int fd, const void* bytes, size_t count) {
    return around([&] { return __real_write(fd, bytes, count); });
}
int __wrap_fdatasync(int fd) {
    return around([&] { return __real_fdatasync(fd); });
}
int __wrap_rename(const char* from, const char* to) {
    at_blind_instant = file_system != FileSystem::exchanges && writer == Writer::renames &&
                       QFile::encodeName(other_path) == to;
    moment();
    at_blind_instant = false;
    const int result = __real_rename(from, to);
    const int error = errno;
    placed = placed || (result == 0 && QFile::encodeName(other_path) == to);
    moment();
    errno = error;
    return result;
}
int __wrap_renameat2(int from_folder, const char* from, int to_folder, const char* to,
                     unsigned int flags) {
    return around([&] {
        if (file_system != FileSystem::exchanges) {
            errno = EINVAL; // as a file system without the call answers
            return -1;
        }
        const int result = __real_renameat2(from_folder, from, to_folder, to, flags);
        placed = placed || (result == 0 && QFile::encodeName(other_path) == to);
        return result;
    });
}
int __wrap_unlink(const char* path) {
    const bool dropping = placed && writer == Writer::keeps_it_open &&
                          std::string_view(path).find(".kelvoth-") != std::string_view::npos;
    const int result = around([&] { return __real_unlink(path); });
    past_the_drop = past_the_drop || dropping;
    return result;
}
int __wrap_link(const char* from, const char* to) {
    return around([&] {
        if (file_system == FileSystem::neither) {
            errno = EPERM; // as FAT answers: no second names
            return -1;
        }
        return __real_link(from, to);
    });
}
}

namespace {

const std::string first_state =
    R"({"to_do_list": [{"to_do": "Ours", "description": "", "target_time": 5}], )"
    R"("completed_tasks": []})";

// The queue after `added` more tasks of ours, as the user goes on adding them.
SavedState ours(const std::vector<std::string>& added) {
    SavedState state{{{"Ours", "", 5}}, {}};
    for (const std::string& to_do : added)
        state.to_do_list.push_back({to_do, "", 5});
    return state;
}

TaskFiles files_at(const TestHome& home) {
    return TaskFiles(home.saved_state_path(), home.history_path(), home.wrap_up_record_path(),
                     [] { return QStringLiteral("20261215-090000"); });
}

// Every file in the home folder, by content.
QStringList contents(const TestHome& home) {
    QStringList found;
    for (const QString& name : QDir(home.path()).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(QDir(home.path()).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            found << QString::fromUtf8(file.readAll());
    }
    return found;
}

int count(const std::vector<FileNotice>& notices, FileNotice::Kind kind) {
    int found = 0;
    for (const FileNotice& notice : notices)
        found += notice.kind == kind ? 1 : 0;
    return found;
}

// Saves `state`, adding what the user is told to `told`; false when the save failed.
bool save(TaskFiles& files, const SavedState& state, std::vector<FileNotice>& told) {
    TaskFiles::Saved saved = files.save(state);
    told.insert(told.end(), saved.notices.begin(), saved.notices.end());
    if (!saved.result.ok())
        qWarning("the save failed: %s", saved.result.error().c_str());
    return saved.result.ok();
}

} // namespace

class TestOtherWriters : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        file_system = FileSystem::exchanges;
        counting = false;
    }

    void every_version_is_kept_whenever_the_other_program_writes_data() {
        QTest::addColumn<FileSystem>("system");
        QTest::addColumn<Writer>("how");
        QTest::newRow("exchanges, renamed over") << FileSystem::exchanges << Writer::renames;
        QTest::newRow("exchanges, in place") << FileSystem::exchanges << Writer::writes_in_place;
        QTest::newRow("cannot exchange, renamed over") << FileSystem::links_only << Writer::renames;
        QTest::newRow("cannot exchange, in place")
            << FileSystem::links_only << Writer::writes_in_place;
        // Without second names the old version is renamed away, and the path is without a
        // file for a moment: an in-place writer finds nothing to write into then.
        QTest::newRow("no second names, in place")
            << FileSystem::neither << Writer::writes_in_place;
        // It opened the file before the save and writes into it at each moment, wherever its
        // name has gone by then.
        QTest::newRow("exchanges, kept open") << FileSystem::exchanges << Writer::keeps_it_open;
        QTest::newRow("cannot exchange, kept open")
            << FileSystem::links_only << Writer::keeps_it_open;
        QTest::newRow("no second names, kept open") << FileSystem::neither << Writer::keeps_it_open;
    }
    void every_version_is_kept_whenever_the_other_program_writes() {
        QFETCH(FileSystem, system);
        QFETCH(Writer, how);
        file_system = system;
        writer = how;
        const int moments = moments_of_a_save();
        QVERIFY2(moments >= 6, qPrintable(QString::number(moments)));
        int rounds_written = 0;
        int blind_rounds = 0;
        int rounds_past_the_drop = 0;
        for (int at = 1; at <= moments + 1; ++at) {
            TestHome home;
            home.write_saved_state(first_state);
            TaskFiles files = files_at(home);
            QVERIFY(files.load().notices.empty());
            other_path = home.saved_state_path();
            other_version = "{\"to_do_list\": [{\"to_do\": \"Theirs " + std::to_string(at) +
                            "\", \"description\": \"\", \"target_time\": 7}], "
                            "\"completed_tasks\": []}";
            other_has_written = false;
            written_at_blind_instant = false;
            placed = past_the_drop = written_past_the_drop = false;
            moments_passed = 0;
            write_at_moment = at;
            if (how == Writer::keeps_it_open)
                held_open = ::open(QFile::encodeName(other_path).constData(), O_WRONLY | O_CLOEXEC);
            std::vector<FileNotice> told;
            counting = true;
            const bool saved = save(files, ours({"Second"}), told);
            counting = false;
            if (held_open >= 0)
                ::close(std::exchange(held_open, -1));
            QVERIFY2(saved, qPrintable(QString("moment %1").arg(at)));
            if (!other_has_written)
                continue; // past the last moment, or nothing there to write into
            ++rounds_written;
            if (written_at_blind_instant) {
                ++blind_rounds;
                continue;
            }
            if (written_past_the_drop) {
                ++rounds_past_the_drop;
                continue;
            }
            // One more save, as the user goes on working.
            QVERIFY(save(files, ours({"Second", "Third"}), told));

            const QStringList found = contents(home);
            const QString theirs = QString::fromStdString(other_version);
            QVERIFY2(found.contains(theirs),
                     qPrintable(QString("moment %1: the other version is in no file: %2")
                                    .arg(at)
                                    .arg(found.join(" | "))));
            QCOMPARE(home.saved_state(), std::optional(ours({"Second", "Third"}).write()));
            // Told where it was kept, and it is there.
            QVERIFY2(count(told, FileNotice::Kind::changed_elsewhere_kept) == 1,
                     qPrintable(QString("moment %1: told of %2 kept versions")
                                    .arg(at)
                                    .arg(count(told, FileNotice::Kind::changed_elsewhere_kept))));
            for (const FileNotice& notice : told)
                if (notice.kind == FileNotice::Kind::changed_elsewhere_kept)
                    QCOMPARE(read_bytes(notice.path), std::optional(other_version));
        }
        QVERIFY(rounds_written >= moments / 2);
        QVERIFY2(blind_rounds <= 1, qPrintable(QString::number(blind_rounds)));
        // Only the save's last step, the removal of its note, comes after the drop.
        QVERIFY2(rounds_past_the_drop <= 2, qPrintable(QString::number(rounds_past_the_drop)));
    }

    // Where a file system can do neither, the user hears it once, at the first save; saves go
    // on, and a version changed between two saves is still kept.
    void a_file_system_that_can_neither_exchange_nor_link_is_named_once() {
        file_system = FileSystem::neither;
        TestHome home;
        home.write_saved_state(first_state);
        TaskFiles files = files_at(home);
        QVERIFY(files.load().notices.empty());
        std::vector<FileNotice> told;
        QVERIFY(save(files, ours({"Second"}), told));
        const std::string theirs = R"({"to_do_list": [], "completed_tasks": ["Theirs"]})";
        write_bytes(home.saved_state_path(), theirs);
        QVERIFY(save(files, ours({"Second", "Third"}), told));
        QCOMPARE(count(told, FileNotice::Kind::saves_less_safe), 1);
        QCOMPARE(told.front().kind, FileNotice::Kind::saves_less_safe); // at the first save
        QCOMPARE(count(told, FileNotice::Kind::changed_elsewhere_kept), 1);
        QVERIFY(contents(home).contains(QString::fromStdString(theirs)));
        QCOMPARE(home.saved_state(), std::optional(ours({"Second", "Third"}).write()));
        const QStringList left =
            QDir(home.path()).entryList({".*kelvoth-*"}, QDir::Files | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(", ")));
    }

private:
    // The moments of one save here, counted on a save nobody interferes with.
    static int moments_of_a_save() {
        TestHome home;
        home.write_saved_state(first_state);
        TaskFiles files = files_at(home);
        files.load();
        moments_passed = 0;
        write_at_moment = 0;
        counting = true;
        files.save(ours({"Second"}));
        counting = false;
        return moments_passed;
    }
};

QTEST_GUILESS_MAIN(TestOtherWriters)
#include "test_other_writers.moc"
