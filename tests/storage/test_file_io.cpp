// Whole-file access: reading, replacing without ever leaving a half-written file, and
// keeping a damaged file beside itself.
#include "storage/file_io.h"
#include "tests/support/files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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
        QVERIFY(!result.value().exists);
        QVERIFY(!result.value().identity.exists);
    }

    void reads_bytes_unchanged() {
        const QByteArray bytes("{\"a\": \"Caf\xc3\xa9\"}\n\0tail\r\n", 22);
        put(path("file.json"), bytes);
        const auto result = read_file(path("file.json"));
        QVERIFY(result.ok());
        QVERIFY(result.value().exists);
        QCOMPARE(QByteArray::fromStdString(result.value().bytes), bytes);
        QCOMPARE(result.value().identity.size, std::uint64_t(bytes.size()));

        put(path("empty.json"), QByteArray());
        const auto empty = read_file(path("empty.json"));
        QVERIFY(empty.ok());
        QVERIFY(empty.value().exists); // present but empty is not "absent"
        QCOMPARE(empty.value().bytes.size(), 0u);
    }

    void replaces_whole_file() {
        const QString file = path("todo_data.json");
        QVERIFY(replace_file(file, "{\"first\": \"a much longer first content\"}").ok());
        QCOMPARE(get(file), QByteArray("{\"first\": \"a much longer first content\"}"));
        QVERIFY(replace_file(file, "{}").ok());
        QCOMPARE(get(file), QByteArray("{}"));
        const auto written = replace_file(file, "");
        QVERIFY(written.ok());
        QCOMPARE(get(file), QByteArray());
        // What it gives is the identity of the file now in place.
        QCOMPARE(identify_file(file).value(), written.value());
        QCOMPARE(entries(dir_->path()), QStringList{"todo_data.json"});
    }

    // The user's mode is kept; one that locks the owner out is not carried over, or the next
    // start could not read the file the program itself wrote.
    void keeps_permissions_of_the_file_it_replaces_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("mode_after");
        QTest::newRow("owner and group read") << 0640 << 0640;
        QTest::newRow("read-only for everyone") << 0444 << 0644;
        QTest::newRow("nobody may read") << 0000 << 0600;
    }
    void keeps_permissions_of_the_file_it_replaces() {
        QFETCH(int, mode);
        QFETCH(int, mode_after);
        const QString file = path("todo_data.json");
        put(file, "old");
        const std::string native = QFile::encodeName(file).toStdString();
        QCOMPARE(::chmod(native.c_str(), static_cast<mode_t>(mode)), 0);
        QVERIFY(replace_file(file, "new").ok());
        QCOMPARE(get(file), QByteArray("new"));
        struct stat status{};
        QCOMPARE(::stat(native.c_str(), &status), 0);
        QCOMPARE(static_cast<int>(status.st_mode & 07777), mode_after);
    }

    // A hard-linked file: the other name keeps the old version, and the save says so.
    void tells_of_other_names() {
        const QString file = path("todo_data.json");
        put(file, "old");
        QCOMPARE(::link(QFile::encodeName(file).constData(),
                        QFile::encodeName(path("second name")).constData()),
                 0);
        auto replacement = Replacement::write_aside(file, "new");
        QVERIFY(replacement.ok());
        QVERIFY(replacement.value().had_other_names());
        QVERIFY(replacement.value().put_in_place().ok());
        QCOMPARE(get(path("second name")), QByteArray("old"));
        auto again = Replacement::write_aside(file, "newer");
        QVERIFY(again.ok());
        QVERIFY(!again.value().had_other_names());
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

        QVERIFY(replace_file(link, "new").ok());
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
        QVERIFY(!problem.ok());
        QVERIFY(!problem.error().empty());

        QCOMPARE(entries(dir_->path()), before); // no temporary file left behind
        QVERIFY(QFileInfo(path("todo_data.json")).isDir());
        QCOMPARE(entries(path("todo_data.json")), QStringList{"inside.txt"});
        QCOMPARE(get(path("todo_data.json/inside.txt")), QByteArray("kept"));
        QCOMPARE(get(path("blocker")), QByteArray("a file, not a folder"));
    }

    void removes_a_file() {
        put(path("task_history.json"), "{}");
        QVERIFY(remove_file(path("task_history.json")).ok());
        QVERIFY(!QFileInfo::exists(path("task_history.json")));
        QVERIFY(remove_file(path("task_history.json")).ok()); // nothing there: nothing to do
    }

    void moves_aside_without_overwriting() {
        const QString file = path("todo_data.json");
        const QString stamp = "20261215-090000";
        const QString base = file + ".unreadable-" + stamp;

        put(file, "first damaged");
        QCOMPARE(move_aside(file, "unreadable", stamp).value(), base);
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(get(base), QByteArray("first damaged"));

        // Same second again: a new name beside the first, which stays as it was.
        put(file, "second damaged");
        const QString second = move_aside(file, "unreadable", stamp).value();
        QCOMPARE(second, base + "-2");
        QCOMPARE(get(second), QByteArray("second damaged"));
        QCOMPARE(get(base), QByteArray("first damaged"));

        put(file, "third damaged");
        QCOMPARE(move_aside(file, "unreadable", stamp).value(), base + "-3");
        QCOMPARE(get(base + "-2"), QByteArray("second damaged"));
    }

    void moves_aside_nothing_when_nothing_is_there() {
        QVERIFY(!move_aside(path("absent.json"), "unreadable", "20261215-090000").ok());
        QCOMPARE(entries(dir_->path()), QStringList{});
    }

    // What is not a regular file is refused at once, never read: a named pipe would block a
    // plain open for good, a device would be read until memory runs out.
    void refuses_what_is_not_a_regular_file_data() {
        QTest::addColumn<QString>("make"); // what stands at the path
        QTest::addColumn<QString>("said");
        QTest::newRow("named pipe") << QString("fifo") << QString("a named pipe");
        QTest::newRow("link to a named pipe") << QString("link to fifo") << QString("a named pipe");
        QTest::newRow("link to /dev/zero") << QString("link to /dev/zero") << QString("a device");
        QTest::newRow("link to /dev/urandom")
            << QString("link to /dev/urandom") << QString("a device");
        QTest::newRow("folder") << QString("folder") << QString("a folder");
    }
    void refuses_what_is_not_a_regular_file() {
        QFETCH(QString, make);
        QFETCH(QString, said);
        const QString file = path("todo_data.json");
        make_special(make, file);
        const auto read = read_file(file);
        QVERIFY(!read.ok());
        QVERIFY2(QString::fromStdString(read.error()).contains(said), read.error().c_str());
        const auto stream = FileStream::open(file);
        QVERIFY(!stream.ok());
        QCOMPARE(stream.error(), read.error());
        // Nor is anything ever written over it, through a link least of all.
        const QStringList before = entries(dir_->path());
        const auto written = replace_file(file, "{}");
        QVERIFY(!written.ok());
        QVERIFY2(QString::fromStdString(written.error()).contains(said), written.error().c_str());
        QCOMPARE(entries(dir_->path()), before);
        if (make.startsWith("link to /dev/"))
            QVERIFY(QFileInfo(make.mid(8)).exists() && !QFileInfo(make.mid(8)).isFile());
    }

    // A file beyond the limit is refused at once, whatever it holds, and a stream of one that
    // grows past it while it is read stops there.
    void refuses_a_file_over_the_limit() {
        const QString file = path("task_history.json");
        {
            QFile big(file);
            QVERIFY(big.open(QIODevice::WriteOnly));
            QVERIFY(big.resize(qint64(max_data_file_size) + 1)); // sparse: costs no disk
        }
        const auto read = read_file(file);
        QVERIFY(!read.ok());
        QVERIFY2(read.error().find("larger than 64 MB") != std::string::npos, read.error().c_str());
        QVERIFY(!FileStream::open(file).ok());

        QVERIFY(QFile(file).resize(qint64(max_data_file_size)));
        const auto at_limit = read_file(file);
        QVERIFY2(at_limit.ok(), at_limit.error().c_str());
        QCOMPARE(at_limit.value().bytes.size(), max_data_file_size);

        // Opened at the limit, grown past it before the reading ends: the stream stops.
        auto stream = FileStream::open(file);
        QVERIFY(stream.ok());
        QVERIFY(QFile(file).resize(qint64(max_data_file_size) + 1));
        std::optional<std::string> refused;
        std::size_t streamed = 0;
        for (;;) {
            auto piece = stream.value()->next_piece();
            if (!piece.ok()) {
                refused = piece.error();
                break;
            }
            if (piece.value().empty())
                break;
            streamed += piece.value().size();
        }
        QVERIFY2(refused, qPrintable(QString::number(streamed)));
        QVERIFY2(refused->find("larger than 64 MB") != std::string::npos, refused->c_str());
        QVERIFY(streamed <= max_data_file_size); // nothing past the limit was handed on
    }

    void streams_a_file_in_pieces() {
        std::string bytes;
        for (int i = 0; bytes.size() < 200000; ++i)
            bytes += std::to_string(i) + ',';
        put(path("file.json"), QByteArray::fromStdString(bytes));
        auto stream = FileStream::open(path("file.json"));
        QVERIFY(stream.ok());
        QVERIFY(stream.value()->exists());
        std::string read;
        int pieces = 0;
        for (;;) {
            auto piece = stream.value()->next_piece();
            QVERIFY(piece.ok());
            if (piece.value().empty())
                break;
            read += piece.value();
            ++pieces;
        }
        QCOMPARE(read, bytes);
        QVERIFY(pieces > 1);
        auto absent = FileStream::open(path("absent.json"));
        QVERIFY(absent.ok());
        QVERIFY(!absent.value()->exists());
    }

    // The copy written aside has one fixed name: a copy left behind by a killed save is
    // cleared by the next save, and an unplaced replacement removes its copy.
    void copies_aside_never_pile_up() {
        const QString file = path("todo_data.json");
        put(path(".todo_data.json.kelvoth-new"), "left by a killed save");
        QVERIFY(replace_file(file, "{}").ok());
        QCOMPARE(entries(dir_->path()), QStringList{"todo_data.json"});
        {
            auto aside = Replacement::write_aside(file, "never placed");
            QVERIFY(aside.ok());
            QCOMPARE(entries(dir_->path()).size(), 2);
        }
        QCOMPARE(entries(dir_->path()), QStringList{"todo_data.json"});
        QCOMPARE(get(file), QByteArray("{}"));
    }

    // The identity of a file tells a replaced, rewritten or touched file from the one read.
    void identity_changes_with_the_file() {
        const QString file = path("todo_data.json");
        QVERIFY(!identify_file(file).value().exists);
        const FileIdentity first = replace_file(file, "{}").value();
        QCOMPARE(identify_file(file).value(), first);
        QCOMPARE(read_file(file).value().identity, first);
        const FileIdentity second = replace_file(file, "{}").value(); // same bytes, new file
        QVERIFY(second != first);
        QFile touched(file);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                    QFileDevice::FileModificationTime));
        touched.close();
        QVERIFY(identify_file(file).value() != second);
    }

private:
    void make_special(const QString& make, const QString& file) {
        if (make == "folder") {
            QVERIFY(QDir().mkdir(file));
        } else if (make == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        } else if (make == "link to fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
            QVERIFY(QFile::link(path("pipe"), file));
        } else {
            QVERIFY(QFile::link(make.mid(8), file));
        }
    }

    QString path(const QString& name) const { return QDir(dir_->path()).filePath(name); }

    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_GUILESS_MAIN(TestFileIo)
#include "test_file_io.moc"
