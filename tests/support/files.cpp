/*
 * Reads, writes and lists files through Qt, and finds a second file system by comparing device
 * numbers. A failed read comes back as nullopt, while a file that cannot be opened for writing
 * ends the test program.
 */
#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

std::optional<std::string> read_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void write_bytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

QString other_file_system() {
    struct stat tmp{}, shm{};
    // Equal device numbers mean that both folders lie on one file system, where a move between
    // them would not cross anything.
    if (::stat(QDir::tempPath().toLocal8Bit().constData(), &tmp) != 0 ||
        ::stat("/dev/shm", &shm) != 0 || tmp.st_dev == shm.st_dev ||
        !QFileInfo("/dev/shm").isWritable())
        return {};
    return QStringLiteral("/dev/shm");
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

std::string json(std::string text) {
    std::replace(text.begin(), text.end(), '\'', '"');
    return text;
}
