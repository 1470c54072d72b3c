// Whole-file access: reading, replacing without ever leaving a half-written file, and
// keeping a damaged file beside itself.
#include "storage/file_io.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <string>

namespace {

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    file.write(bytes);
}

QByteArray get(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

} // namespace

class TestFileIo : public QObject {
    Q_OBJECT

private slots:
    // A fresh folder for every test function and data row.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void reads_missing_file_as_nothing() {
        const auto result = read_file(path("absent.json"));
        QVERIFY(result.ok());
        QVERIFY(!result.value().has_value());
    }

    void reads_bytes_unchanged() {
        const QByteArray bytes("{\"a\": \"Caf\xc3\xa9\"}\n\0tail\r\n", 22);
        put(path("file.json"), bytes);
        const auto result = read_file(path("file.json"));
        QVERIFY(result.ok());
        QVERIFY(result.value().has_value());
        QCOMPARE(QByteArray::fromStdString(*result.value()), bytes);

        put(path("empty.json"), QByteArray());
        const auto empty = read_file(path("empty.json"));
        QVERIFY(empty.ok());
        QVERIFY(empty.value().has_value()); // present but empty is not "absent"
        QCOMPARE(empty.value()->size(), 0u);
    }

    void refuses_to_read_a_folder() {
        QVERIFY(QDir(dir_->path()).mkdir("todo_data.json"));
        const auto result = read_file(path("todo_data.json"));
        QVERIFY(!result.ok());
        QVERIFY2(QString::fromStdString(result.error()).contains("folder"), result.error().c_str());
    }

    void replaces_whole_file() {
        const QString file = path("todo_data.json");
        QCOMPARE(replace_file(file, "{\"first\": \"a much longer first content\"}"), std::nullopt);
        QCOMPARE(get(file), QByteArray("{\"first\": \"a much longer first content\"}"));
        QCOMPARE(replace_file(file, "{}"), std::nullopt);
        QCOMPARE(get(file), QByteArray("{}"));
        QCOMPARE(replace_file(file, ""), std::nullopt);
        QCOMPARE(get(file), QByteArray());
        QCOMPARE(entries(dir_->path()), QStringList{"todo_data.json"});
    }

    void keeps_permissions_of_the_file_it_replaces() {
        const QString file = path("todo_data.json");
        put(file, "old");
        const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(file, mode));
        const auto before = QFile::permissions(file);
        QCOMPARE(replace_file(file, "new"), std::nullopt);
        QCOMPARE(get(file), QByteArray("new"));
        QCOMPARE(QFile::permissions(file), before);
    }

    void replaces_through_a_symlink() {
        QVERIFY(QDir(dir_->path()).mkdir("data"));
        const QString target = path("data/todo_data.json");
        const QString link = path("todo_data.json");
        put(target, "old");
        const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(target, mode));
        const auto before = QFile::permissions(target);
        QVERIFY(QFile::link(target, link));

        QCOMPARE(replace_file(link, "new"), std::nullopt);
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QCOMPARE(get(target), QByteArray("new"));
        QCOMPARE(QFile::permissions(target), before);
        QCOMPARE(entries(path("data")), QStringList{"todo_data.json"});
    }

    void failed_replace_changes_nothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("a folder stands at the path") << QString("todo_data.json");
        QTest::newRow("parent is a regular file") << QString("blocker/todo_data.json");
        QTest::newRow("parent folder missing") << QString("missing/todo_data.json");
    }
    void failed_replace_changes_nothing() {
        QFETCH(QString, name);
        QVERIFY(QDir(dir_->path()).mkdir("todo_data.json"));
        put(path("todo_data.json/inside.txt"), "kept");
        put(path("blocker"), "a file, not a folder");
        const QStringList before = entries(dir_->path());

        const auto problem = replace_file(path(name), "{}");
        QVERIFY(problem.has_value());
        QVERIFY(!problem->empty());

        QCOMPARE(entries(dir_->path()), before); // no temporary file left behind
        QVERIFY(QFileInfo(path("todo_data.json")).isDir());
        QCOMPARE(entries(path("todo_data.json")), QStringList{"inside.txt"});
        QCOMPARE(get(path("todo_data.json/inside.txt")), QByteArray("kept"));
        QCOMPARE(get(path("blocker")), QByteArray("a file, not a folder"));
    }

    void removes_a_file() {
        put(path("task_history.json"), "{}");
        QCOMPARE(remove_file(path("task_history.json")), std::nullopt);
        QVERIFY(!QFileInfo::exists(path("task_history.json")));
        QVERIFY(remove_file(path("task_history.json")).has_value());
    }

    void moves_aside_without_overwriting() {
        const QString file = path("todo_data.json");
        const QString stamp = "20261215-090000";
        const QString base = file + ".unreadable-" + stamp;

        put(file, "first damaged");
        QCOMPARE(move_aside(file, "unreadable", stamp), base);
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(get(base), QByteArray("first damaged"));

        // Same second again: a new name beside the first, which stays as it was.
        put(file, "second damaged");
        const QString second = move_aside(file, "unreadable", stamp);
        QCOMPARE(second, base + "-2");
        QCOMPARE(get(second), QByteArray("second damaged"));
        QCOMPARE(get(base), QByteArray("first damaged"));

        put(file, "third damaged");
        QCOMPARE(move_aside(file, "unreadable", stamp), base + "-3");
        QCOMPARE(get(base + "-2"), QByteArray("second damaged"));
    }

    void moves_aside_nothing_when_nothing_is_there() {
        QCOMPARE(move_aside(path("absent.json"), "unreadable", "20261215-090000"), QString());
        QCOMPARE(entries(dir_->path()), QStringList{});
    }

private:
    QString path(const QString& name) const { return QDir(dir_->path()).filePath(name); }

    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_GUILESS_MAIN(TestFileIo)
#include "test_file_io.moc"
