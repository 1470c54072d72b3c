/*
 * Checks the two text lines built from a task, task equality, and a queue whose entries carry ids
 * separate from their positions. The text checks are table-driven: QTest runs lines() once for
 * each row added by lines_data(), and QFETCH finds the columns by name. Each queue test builds its
 * own queue, so no test depends on what another left behind.
 */
#include "tasks/task.h"
#include "tasks/task_queue.h"

#include <QTest>

#include <limits>
#include <set>

namespace {

// The description is fixed at "d", so calls with the same name and minutes give equal tasks, which
// is how the tests put duplicates in a queue.
Task task(const char* to_do, std::int64_t minutes = 10) { return {to_do, "d", minutes}; }

} // namespace

class TestTaskQueue : public QObject {
    Q_OBJECT

private slots:
    void lines_data() {
        QTest::addColumn<QString>("to_do");
        QTest::addColumn<QString>("description");
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("queue_text");
        QTest::addColumn<QString>("current_text");

        QTest::newRow("example") << "Report"
                                 << "outline" << qint64{30} << "Report - outline (30 mins)"
                                 << "Report - outline";
        QTest::newRow("empty fields") << ""
                                      << "" << qint64{0} << " -  (0 mins)"
                                      << " - ";
        QTest::newRow("empty name") << ""
                                    << "notes" << qint64{5} << " - notes (5 mins)"
                                    << " - notes";
        QTest::newRow("negative minutes") << "a"
                                          << "b" << qint64{-5} << "a - b (-5 mins)"
                                          << "a - b";
        // This value has no positive counterpart in 64 bits, so writing a minus sign and then
        // negating the number would overflow.
        QTest::newRow("smallest minutes")
            << "a"
            << "b" << std::numeric_limits<qint64>::min() << "a - b (-9223372036854775808 mins)"
            << "a - b";
        // The name's trailing space is kept beside the separator's own, hence two spaces before
        // the hyphen.
        QTest::newRow("texts kept as typed")
            << "  two  spaces " << QString::fromUtf8("caf\u00e9 \u2615") << qint64{1}
            << QString::fromUtf8("  two  spaces  - caf\u00e9 \u2615 (1 mins)")
            << QString::fromUtf8("  two  spaces  - caf\u00e9 \u2615");
    }

    void lines() {
        QFETCH(QString, to_do);
        QFETCH(QString, description);
        QFETCH(qint64, minutes);
        QFETCH(QString, queue_text);
        QFETCH(QString, current_text);

        const Task t{to_do.toStdString(), description.toStdString(), minutes};
        QCOMPARE(QString::fromStdString(queue_line(t)), queue_text);
        QCOMPARE(QString::fromStdString(current_task_line(t)), current_text);
    }

    void equality_takes_all_three_fields() {
        const Task a{"a", "b", 1};
        // The inner parentheses keep the commas in the braces from splitting the macro's argument.
        QVERIFY(a == (Task{"a", "b", 1}));
        QVERIFY(!(a == Task{"x", "b", 1}));
        QVERIFY(!(a == Task{"a", "x", 1}));
        QVERIFY(!(a == Task{"a", "b", 2}));
    }

    void ids_never_repeat() {
        TaskQueue queue(std::vector<Task>{task("a"), task("a"), task("b")});
        // Ids stay in this set after their entries are removed, so a failed insert also reveals a
        // reused id.
        std::set<EntryId> seen;
        for (const TaskQueue::Entry& entry : queue)
            QVERIFY(seen.insert(entry.id).second);

        // Emptying the queue must not recycle ids: a stale row would find a new entry.
        while (!queue.empty())
            queue.remove_at(queue.size() - 1);
        for (int i = 0; i < 5; ++i)
            QVERIFY(seen.insert(queue.append(task("a"))).second);
        // Index 4 is the newest of the five entries. Removing it before appending again catches
        // ids derived from the queue's size or its highest remaining id.
        queue.remove_at(4);
        QVERIFY(seen.insert(queue.append(task("a"))).second);
    }

    void position_of_follows_removals() {
        TaskQueue queue;
        const EntryId a = queue.append(task("a"));
        const EntryId b = queue.append(task("b"));
        const EntryId c = queue.append(task("c"));

        QCOMPARE(queue.remove_at(0), task("a"));
        QCOMPARE(queue.position_of(a), std::optional<std::size_t>());
        QCOMPARE(queue.position_of(b), std::optional<std::size_t>(0));
        QCOMPARE(queue.position_of(c), std::optional<std::size_t>(1));

        const EntryId d = queue.append(task("a"));
        QCOMPARE(queue.position_of(d), std::optional<std::size_t>(2));
        // The queue is b, c, d here, so removing index 1 moves d from 2 to 1 while its id still
        // finds it.
        QCOMPARE(queue.remove_at(1), task("c"));
        QCOMPARE(queue.position_of(d), std::optional<std::size_t>(1));
        QCOMPARE(queue.entry(1).id, d);
        QCOMPARE(queue.tasks(), (std::vector<Task>{task("b"), task("a")}));
    }

    void first_equal_finds_the_first_of_equal_tasks() {
        TaskQueue queue(std::vector<Task>{task("b"), task("a"), task("c"), task("a")});
        QCOMPARE(queue.first_equal(task("a")), std::optional<std::size_t>(1));
        // Name and description match, but 11 minutes against 10 is enough to make the tasks
        // unequal.
        QCOMPARE(queue.first_equal(task("a", 11)), std::optional<std::size_t>());
        QCOMPARE(queue.first_equal(task("z")), std::optional<std::size_t>());

        queue.remove_at(1);
        // The queue is now b, c, a: the second copy has moved from index 3 to 2.
        QCOMPARE(queue.first_equal(task("a")), std::optional<std::size_t>(2));
        QCOMPARE(TaskQueue().first_equal(task("a")), std::optional<std::size_t>());
    }
};

QTEST_GUILESS_MAIN(TestTaskQueue)
#include "test_task_queue.moc"
