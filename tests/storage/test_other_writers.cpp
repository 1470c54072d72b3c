// Another program (a sync client bringing the other computer's version) renames its own
// version of the saved state into place at every step of a save, one step per round: written
// aside, synced, exchanged, looked at, kept or dropped. After each round, and one more save,
// every version is in some file: this run's newest in the saved state, the other program's
// beside it, and the user was told.
#include "tests/support/app_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

// The calls that change what is on disk, as the storage code makes them; the link step routes
// them here (-Wl,--wrap).
int steps_taken = 0;
int write_at_step = 0; // 0: never
bool counting = false;
QString other_path;        // the saved state's path
std::string other_version; // what the other program writes
bool other_has_written = false;

} // namespace

extern "C" {
ssize_t __real_write(int fd, const void* bytes, size_t count);
int __real_fdatasync(int fd);
int __real_rename(const char* from, const char* to);
int __real_renameat2(int from_folder, const char* from, int to_folder, const char* to,
                     unsigned int flags);
int __real_unlink(const char* path);

// The other program saves as careful programs do: its whole file written aside, then renamed
// over the path.
static void other_program_saves() {
    const std::string path = QFile::encodeName(other_path).toStdString();
    const std::string aside = path + ".sync-tmp";
    FILE* file = std::fopen(aside.c_str(), "wb");
    if (!file)
        return;
    std::fwrite(other_version.data(), 1, other_version.size(), file);
    std::fclose(file);
    if (__real_rename(aside.c_str(), path.c_str()) == 0)
        other_has_written = true;
}

static void step() {
    if (counting && ++steps_taken == write_at_step)
        other_program_saves();
}

ssize_t __wrap_write(int fd, const void* bytes, size_t count) {
    step();
    return __real_write(fd, bytes, count);
}
int __wrap_fdatasync(int fd) {
    step();
    return __real_fdatasync(fd);
}
int __wrap_rename(const char* from, const char* to) {
    step();
    return __real_rename(from, to);
}
int __wrap_renameat2(int from_folder, const char* from, int to_folder, const char* to,
                     unsigned int flags) {
    step();
    return __real_renameat2(from_folder, from, to_folder, to, flags);
}
int __wrap_unlink(const char* path) {
    step();
    return __real_unlink(path);
}
}

namespace {

const std::string first_state =
    R"({"to_do_list": [{"to_do": "Ours", "description": "", "target_time": 5}], )"
    R"("completed_tasks": []})";

// Every file in the home folder but the lock, by content.
QStringList contents(const TestHome& home) {
    QStringList found;
    for (const QString& name : QDir(home.path()).entryList(QDir::Files | QDir::Hidden)) {
        if (name == ".kelvoth.lock")
            continue;
        QFile file(QDir(home.path()).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            found << QString::fromUtf8(file.readAll());
    }
    return found;
}

} // namespace

class TestOtherWriters : public QObject {
    Q_OBJECT

private slots:
    void every_version_is_kept_whenever_the_other_program_writes() {
        const int steps = steps_of_a_save();
        QVERIFY2(steps >= 3, qPrintable(QString::number(steps)));
        for (int at = 1; at <= steps + 1; ++at) {
            TestHome home;
            home.write_saved_state(first_state);
            AppUnderTest app(home);
            other_path = home.saved_state_path();
            other_version = "{\"to_do_list\": [{\"to_do\": \"Theirs " + std::to_string(at) +
                            "\", \"description\": \"\", \"target_time\": 7}], "
                            "\"completed_tasks\": []}";
            other_has_written = false;
            steps_taken = 0;
            write_at_step = at;
            counting = true;
            app.add("Second", "", "5");
            counting = false;
            if (!other_has_written)
                continue; // past the last step: a save with no one else writing
            // One more save, as the user goes on working.
            app.add("Third", "", "5");

            const QStringList files = contents(home);
            const QString theirs = QString::fromStdString(other_version);
            QVERIFY2(files.contains(theirs),
                     qPrintable(QString("step %1: the other version is in no file: %2")
                                    .arg(at)
                                    .arg(files.join(" | "))));
            const QString saved = QString::fromStdString(*home.saved_state());
            QVERIFY2(saved.contains("Second") && saved.contains("Third"),
                     qPrintable(QString("step %1: the saved state is %2").arg(at).arg(saved)));
            bool told = false;
            for (const auto& box : app.messages->boxes)
                told = told || box.title == "Saved Tasks Changed Elsewhere";
            QVERIFY2(told, qPrintable(QString("step %1: nobody was told").arg(at)));
        }
    }

private:
    // The steps one save takes here, counted on a save nobody interferes with.
    static int steps_of_a_save() {
        TestHome home;
        home.write_saved_state(first_state);
        AppUnderTest app(home);
        steps_taken = 0;
        write_at_step = 0;
        counting = true;
        app.add("Second", "", "5");
        counting = false;
        return steps_taken;
    }
};

QTEST_MAIN(TestOtherWriters)
#include "test_other_writers.moc"
