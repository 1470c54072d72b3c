#include "app/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class TestSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void a_second_copy_finds_the_first_running() {
        QTemporaryDir home;
        const SingleInstance first(home.path());
        QVERIFY(!first.another_copy_running());
        QVERIFY(QFile::exists(first.lock_path()));
        QCOMPARE(QFileInfo(first.lock_path()).absolutePath(), QDir(home.path()).absolutePath());

        const SingleInstance second(home.path());
        QVERIFY(second.another_copy_running());
    }

    void the_lock_is_free_again_once_the_first_copy_ends() {
        QTemporaryDir home;
        { const SingleInstance first(home.path()); }
        const SingleInstance next(home.path());
        QVERIFY(!next.another_copy_running());
    }

    void a_lock_left_by_a_killed_process_does_not_block() {
        QTemporaryDir home;
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const SingleInstance holder(home.path());
            if (holder.another_copy_running())
                _exit(1);
            ::kill(getpid(), SIGKILL); // dies holding the lock, as a crash would
            _exit(2);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QVERIFY(QFile::exists(QDir(home.path()).filePath(".kelvoth.lock")));

        const SingleInstance next(home.path());
        QVERIFY(!next.another_copy_running());
    }

    void a_home_folder_that_cannot_hold_the_lock_does_not_stop_the_program() {
        QTemporaryDir parent;
        const SingleInstance instance(QDir(parent.path()).filePath("missing/home"));
        QVERIFY(!instance.another_copy_running());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
