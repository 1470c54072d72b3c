/*
 * Decides by name alone whether one file is a kept second version of another, and searches a
 * folder for such files. The search resolves links first, so both the folder scanned and the name
 * compared belong to the real file. Each entry is tried as a name taken for a merge, then as a
 * plain copy, and both ways end in the same name test.
 */
#include "storage/conflict_copies.h"

#include "storage/file_io.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

bool is_conflict_copy_name(const QString& name, const QString& file_name) {
    // An empty file name would give an empty stem, with which every name begins.
    if (name == file_name || file_name.isEmpty())
        return false;
    // "task_history" and ".json"; a name without an extension is all stem.
    const qsizetype dot = file_name.lastIndexOf(QLatin1Char('.'));
    // Every copy's name begins with the file's stem: a home folder's other files are passed
    // over before any pattern is compiled, as this runs at each start.
    if (!name.startsWith(dot > 0 ? file_name.left(dot) : file_name))
        return false;
    // Escaped, so that the dot in a name like "a.tar.gz" (stem "a.tar", extension ".gz") matches
    // only a dot.
    const QString stem = QRegularExpression::escape(dot > 0 ? file_name.left(dot) : file_name);
    const QString extension = dot > 0 ? QRegularExpression::escape(file_name.mid(dot)) : QString();
    const QString whole = QRegularExpression::escape(file_name);
    const QString patterns[] = {
        stem + QStringLiteral(R"(\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{7})") + extension,
        stem + QStringLiteral(R"( \(conflicted copy (?:[^()/]+ )?\d{4}-\d{2}-\d{2} \d{6}\))") +
            extension,
        stem + QStringLiteral(R"(_conflict-\d{8}-\d{6})") + extension,
        stem +
            QStringLiteral(R"( \([^()/]+(?:'|\x{2019})s conflicted copy \d{4}-\d{2}-\d{2}\))"
                           R"((?: \(\d+\))?)") +
            extension,
        whole + QStringLiteral(R"(\.changed-elsewhere-\d{8}-\d{6}(?:-\d+)?)"),
    };
    // Anchored at both ends: a copy's name with ".bak" after it does not match.
    for (const QString& pattern : patterns)
        if (QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(name).hasMatch())
            return true;
    return false;
}

QStringList conflict_copies_of(const QString& path) {
    const auto file = path_behind_links(path);
    if (!file.ok())
        return {};
    const QFileInfo real(file.value());
    const QDir folder = real.dir();
    QStringList copies, taken;
    for (const QString& name :
         folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString own = taken_from(name);
        // The name inside must itself be a copy's name:
        // ".task_history_conflict-20261215-184500.json.kelvoth-merging-2" gives
        // "task_history_conflict-20261215-184500.json", which passes for "task_history.json".
        if (!own.isEmpty() && is_conflict_copy_name(own, real.fileName())) {
            taken << folder.filePath(name);
            continue;
        }
        if (!is_conflict_copy_name(name, real.fileName()))
            continue;
        const QFileInfo copy(folder.filePath(name));
        // isFile() follows links, so a link to a regular file has to be ruled out separately.
        if (copy.isFile() && !copy.isSymLink())
            copies << copy.filePath();
    }
    return copies + taken;
}
