/*
 * Keeps a test's data files in a temporary folder of its own, reading and writing them as raw
 * bytes.
 */
#include "tests/support/home.h"

#include "tests/support/files.h"

#include <QDir>

TestHome::TestHome() {
    // Without a valid folder path() would be empty and the file names would resolve against the
    // current folder, so the program ends here.
    if (!dir_.isValid())
        qFatal("no temporary folder");
}

QString TestHome::saved_state_path() const { return QDir(path()).filePath("todo_data.json"); }
QString TestHome::history_path() const { return QDir(path()).filePath("task_history.json"); }
QString TestHome::wrap_up_record_path() const {
    return QDir(path()).filePath(".kelvoth-wrap-up.json");
}

void TestHome::write_saved_state(const std::string& bytes) const {
    write_bytes(saved_state_path(), bytes);
}
void TestHome::write_history(const std::string& bytes) const { write_bytes(history_path(), bytes); }
std::optional<std::string> TestHome::saved_state() const { return read_bytes(saved_state_path()); }
std::optional<std::string> TestHome::history() const { return read_bytes(history_path()); }
