// One running copy: the lock a copy holds while it runs, released by the kernel however the
// copy ends, and whatever else may stand at the lock's path.
#include "app/desktop/single_instance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Outcome = SingleInstance::Outcome;

// A folder the system will not let anyone write to, even root: a read-only file system.
QString read_only_folder() {
    // Root passes ordinary permission checks, so a folder with its write bits removed would not
    // do; these two belong to the kernel.
    for (const char* candidate : {"/sys/kernel", "/proc/sys"}) {
        const QByteArray probe = QByteArray(candidate) + "/.kelvoth-probe";
        // O_EXCL fails if the name already exists, so the unlink below can remove just the file
        // this call made.
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.constData());
            continue;
        }
        // Other errors, such as a missing folder, say nothing about writing, so the next candidate
        // is tried. An empty result makes the caller skip its case.
        if (errno == EROFS || errno == EACCES)
            return QString::fromLatin1(candidate);
    }
    return {};
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void a_second_copy_finds_the_first_running() {
        QTemporaryDir home;
        const SingleInstance first(home.path());
        QCOMPARE(first.outcome(), Outcome::first_copy);
        QCOMPARE(first.lock_path(), QDir(home.path()).filePath(".kelvoth.lock"));

        // Both objects live in one process, so a lock owned by the process, as classic fcntl
        // record locks are, would let the second one in.
        const SingleInstance second(home.path());
        QCOMPARE(second.outcome(), Outcome::another_copy_running);
    }

    void the_lock_is_free_again_once_the_first_copy_ends() {
        QTemporaryDir home;
        {
            // The lock lasts as long as the object, so the inner block destroys this one before
            // the next is made.
            const SingleInstance first(home.path());
        }
        const SingleInstance next(home.path());
        QCOMPARE(next.outcome(), Outcome::first_copy);
    }

    void a_killed_copy_leaves_no_lock_behind() {
        QTemporaryDir home;
        const pid_t child = fork();
        QVERIFY(child >= 0);
        // The child leaves by a signal or _exit(), so it does not run the destructor of its copy
        // of `home`, which would delete the folder the parent still uses, nor the rest of the test
        // run.
        if (child == 0) {
            const SingleInstance holder(home.path());
            if (holder.outcome() != Outcome::first_copy)
                _exit(1);
            ::kill(getpid(), SIGKILL); // dies holding the lock, as a crash would
            _exit(2);
        }
        int status = 0;
        // Waiting for the child's death comes first; otherwise the next copy could try the lock
        // while the child still holds it.
        QCOMPARE(waitpid(child, &status, 0), child);
        // An ordinary exit means the child did not get the lock or outlived the signal, and the
        // check below would prove nothing.
        QVERIFY(WIFSIGNALED(status));

        const SingleInstance next(home.path());
        QCOMPARE(next.outcome(), Outcome::first_copy);
    }

    // Whatever a crash, an older version or a user left in the file does not matter: the
    // lock is on the open file, not in it.
    void any_regular_file_serves_as_the_lock_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        // The length is needed because the content begins with a zero byte, where a plain C string
        // would end and leave this row empty.
        QTest::newRow("garbage") << QByteArray("\x00\xff\x13 not a lock", 14);
        QTest::newRow("another host's process") << QByteArray("4242\nKELVOTH\nother-host\nabc\n");
    }
    void any_regular_file_serves_as_the_lock() {
        QFETCH(QByteArray, content);
        QTemporaryDir home;
        QFile file(QDir(home.path()).filePath(".kelvoth.lock"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        const SingleInstance first(home.path());
        QCOMPARE(first.outcome(), Outcome::first_copy);
        QCOMPARE(SingleInstance(home.path()).outcome(), Outcome::another_copy_running);
    }

    // What is not a lockable file is named, in words a user can act on; never "already
    // running", and never a wait.
    void what_cannot_be_a_lock_is_reported_data() {
        QTest::addColumn<QString>("make");
        QTest::addColumn<QString>("said");
        QTest::newRow("a folder") << QString("folder") << QString("is a folder, not the file");
        QTest::newRow("a symbolic link")
            << QString("link") << QString("is a symbolic link, not the file");
        // A link is refused as such, whether or not its target exists, so both rows expect the
        // same words.
        QTest::newRow("a link to nothing")
            << QString("dangling link") << QString("is a symbolic link, not the file");
        QTest::newRow("a named pipe")
            << QString("fifo") << QString("is a named pipe, not the file");
        QTest::newRow("no home folder") << QString("no home") << QString("does not exist");
        QTest::newRow("a read-only home folder")
            << QString("read-only home") << QString("cannot be written to");
    }
    void what_cannot_be_a_lock_is_reported() {
        QFETCH(QString, make);
        QFETCH(QString, said);
        QTemporaryDir dir;
        QString home = dir.path();
        // Worked out before `home` may change below, so in the last two cases it is not the path
        // under test, and they do not use it.
        const QString lock = QDir(home).filePath(".kelvoth.lock");
        const QByteArray native = QFile::encodeName(lock);
        if (make == "folder") {
            QVERIFY(QDir(home).mkdir(".kelvoth.lock"));
        } else if (make == "link") {
            QVERIFY(QFile(QDir(home).filePath("real")).open(QIODevice::WriteOnly));
            QVERIFY(QFile::link(QDir(home).filePath("real"), lock));
        } else if (make == "dangling link") {
            QVERIFY(QFile::link(QDir(home).filePath("nothing"), lock));
        } else if (make == "fifo") {
            // Opening a pipe for writing normally blocks until a reader appears, and there is none
            // here, so a plain open would hang the test.
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (make == "no home") {
            home = QDir(home).filePath("missing");
        } else {
            home = read_only_folder();
            if (home.isEmpty())
                QSKIP("no read-only file system to stand in for a read-only home folder");
        }
        const SingleInstance instance(home);
        QCOMPARE(instance.outcome(), Outcome::no_lock);
        QVERIFY2(instance.problem().contains(said), qPrintable(instance.problem()));
        // In the two home cases the trouble is the folder itself, so the message is not expected
        // to name the lock's path or ask for its removal.
        if (make != "no home" && make != "read-only home") {
            QVERIFY2(instance.problem().contains(lock), qPrintable(instance.problem()));
            QVERIFY2(instance.problem().contains("Remove it"), qPrintable(instance.problem()));
        }
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
