/*
 * Runs a modal save dialog and returns the one path picked, without writing anything to disk
 * itself.
 */
#include "app/estimates/file_chooser.h"

#include <QFileDialog>
#include <QRegularExpression>

std::optional<QString> FileDialogs::save_path(QWidget* parent, const QString& title,
                                              const QString& suggested_path,
                                              const QString& filter) {
    QFileDialog dialog(parent, title, suggested_path, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that doesn't exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    // "CSV files (*.csv)" -> "csv": a name typed without it still makes a CSV file.
    const auto suffix = QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(filter);
    // A filter like "All files (*)" has no match, so the name stays as typed.
    if (suffix.hasMatch())
        dialog.setDefaultSuffix(suffix.captured(1));
    // The emptiness check guards constFirst() below, which needs at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
