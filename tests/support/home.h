#pragma once

#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <string>

// A temporary home folder holding whatever data files a test puts there, under the names the
// program gives them.
class TestHome {
public:
    TestHome();

    QString path() const { return dir_.path(); }
    QString saved_state_path() const;
    QString history_path() const;
    // Where a wrap-up in progress keeps its record.
    QString wrap_up_record_path() const;

    void write_saved_state(const std::string& bytes) const;
    void write_history(const std::string& bytes) const;
    // nullopt when the file does not exist.
    std::optional<std::string> saved_state() const;
    std::optional<std::string> history() const;

private:
    QTemporaryDir dir_;
};
