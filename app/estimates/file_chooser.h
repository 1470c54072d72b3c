#pragma once

#include <QString>

#include <optional>

class QWidget;

// Asks the user where to write a file; tests swap in a script so that no dialog blocks.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The path chosen, or nullopt when the user cancelled. `filter` as QFileDialog takes it
    // ("CSV files (*.csv)"); its first pattern's suffix is added to a name given without one.
    virtual std::optional<QString> save_path(QWidget* parent, const QString& title,
                                             const QString& suggested_path,
                                             const QString& filter) = 0;
};

class FileDialogs final : public FileChooser {
public:
    std::optional<QString> save_path(QWidget* parent, const QString& title,
                                     const QString& suggested_path, const QString& filter) override;
};
