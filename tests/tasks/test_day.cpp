// The day's rules on the model alone: adding and its refusals, removing, starting by cherrypick
// or at random, completing, cancelling, and the queue a save writes.
#include "tasks/day.h"

#include <QByteArray>
#include <QStringList>
#include <QTest>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// One minute and no description, so two tasks made from the same name are equal by value. The
// tests rely on this to build selections and expected tasks that match queue entries.
Task task(const QString& name) { return {name.toStdString(), "", 1}; }

// A day whose queue holds these tasks, one minute each, with `cherrypicks` left.
Day day_with(const QStringList& names, int cherrypicks = Day::cherrypicks_per_run) {
    // Entries are appended straight to the queue, past add() and its refusals, so a test can set
    // up a full queue without depending on the rules it checks.
    Day day;
    for (const QString& name : names)
        day.to_do_list.append(task(name));
    day.cherrypick_count = cherrypicks;
    return day;
}

// Distinct names from "Task 0" up to count - 1. A count of zero gives an empty queue.
QStringList numbered(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("Task %1").arg(i);
    return names;
}

// Names in queue order, for comparing contents. Equal names cannot be told apart here; ids()
// serves for that.
QStringList names(const TaskQueue& queue) {
    QStringList names;
    for (const TaskQueue::Entry& entry : queue)
        names << QString::fromStdString(entry.task.to_do);
    return names;
}

// Ids in queue order. Two equal tasks have different ids, so comparing these lists shows which
// entry left and that the others kept their order.
std::vector<EntryId> ids(const TaskQueue& queue) {
    std::vector<EntryId> ids;
    for (const TaskQueue::Entry& entry : queue)
        ids.push_back(entry.id);
    return ids;
}

// The random choice as start() takes it: gives `position`, and records each size asked about.
struct Pick {
    // Handed back as it is, without a check against the size, so a test has to choose a position
    // inside the queue it starts from.
    std::size_t position = 0;
    std::vector<std::size_t> asked;

    // The callable keeps a pointer to this Pick and writes into its list, so the Pick has to stay
    // in place for as long as the callable may be called.
    std::function<std::size_t(std::size_t)> callable() {
        return [this](std::size_t size) {
            asked.push_back(size);
            return position;
        };
    }
};

} // namespace

// Each test builds a Day of its own, so no state passes from one test or row to the next.
class TestDay : public QObject {
    Q_OBJECT

private slots:
    // Refusals in order: the minutes, then the room in the queue, then the texts' length,
    // counted in characters as a user counts them (é, 資 and an emoji are one each).
    void add_data() {
        // Texts are held as UTF-8 bytes, the form add() is given, so that the rows can set byte
        // length against character count.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QByteArray>("minutes");
        QTest::addColumn<int>("queued");
        QTest::addColumn<qint64>("target"); // the minutes read, when added
        QTest::addColumn<int>("refusal");
        QTest::addColumn<bool>("in_description");
        QTest::addColumn<int>("characters");
        using R = Day::Added::Refusal;
        // These take two, three and four bytes in UTF-8, and the emoji two UTF-16 units as well. A
        // limit counted in bytes or in units would refuse texts that the rows at the limit expect
        // to be accepted.
        const QByteArray accent("\xc3\xa9");
        const QByteArray cjk("\xe8\xb3\x87");
        const QByteArray emoji("\xf0\x9f\x98\x80");
        const int limit = int(Day::max_text_characters);
        const int full = int(Day::queue_capacity);

        // The minutes text may have spaces around it, a plus sign and an underscore between
        // digits: " +1_000 " is read as 1000.
        QTest::newRow("accepted") << QByteArray("Report") << QByteArray("outline")
                                  << QByteArray(" +1_000 ") << 0 << qint64{1000} << int(R::none)
                                  << false << 0;
        QTest::newRow("empty texts accepted") << QByteArray() << QByteArray() << QByteArray("5")
                                              << 0 << qint64{5} << int(R::none) << false << 0;
        // With one entry fewer than the capacity the task is still taken and fills the queue. The
        // "queue full" row starts one entry further on and is refused.
        QTest::newRow("the last room taken")
            << QByteArray("Report") << QByteArray() << QByteArray("5") << full - 1 << qint64{5}
            << int(R::none) << false << 0;
        QTest::newRow("minutes not a number")
            << QByteArray("Report") << QByteArray("outline") << QByteArray("soon") << 0 << qint64{0}
            << int(R::minutes_not_a_number) << false << 0;
        // Three rules are broken at once and the minutes are the one named. The row proves the
        // order over the text only while 40000 stays above max_text_characters.
        QTest::newRow("minutes named before a full queue and a long text")
            << QByteArray(40000, 'x') << QByteArray() << QByteArray("") << full << qint64{0}
            << int(R::minutes_not_a_number) << false << 0;
        QTest::newRow("queue full") << QByteArray("Report") << QByteArray() << QByteArray("5")
                                    << full << qint64{0} << int(R::queue_full) << false << 0;
        QTest::newRow("queue full named before a long text")
            << QByteArray(40000, 'x') << QByteArray() << QByteArray("5") << full << qint64{0}
            << int(R::queue_full) << false << 0;
        // Both texts reach the limit together, at two and three bytes a character, so the limit
        // applies to each text by itself and not to their sum.
        QTest::newRow("both at the limit")
            << accent.repeated(limit) << cjk.repeated(limit) << QByteArray("5") << 0 << qint64{5}
            << int(R::none) << false << 0;
        QTest::newRow("emoji at the limit")
            << emoji.repeated(limit) << QByteArray("d") << QByteArray("5") << 0 << qint64{5}
            << int(R::none) << false << 0;
        // The count given back is the whole length, limit + 1, not the number of characters over.
        QTest::newRow("name one over")
            << accent.repeated(limit + 1) << QByteArray("d") << QByteArray("5") << 0 << qint64{0}
            << int(R::text_too_long) << false << limit + 1;
        QTest::newRow("emoji name one over")
            << emoji.repeated(limit + 1) << QByteArray("d") << QByteArray("5") << 0 << qint64{0}
            << int(R::text_too_long) << false << limit + 1;
        // The count does not stop once the limit is passed: all 100000 characters are reported,
        // and the flag says they are the description's.
        QTest::newRow("description far over")
            << QByteArray("Report") << cjk.repeated(100000) << QByteArray("5") << 0 << qint64{0}
            << int(R::text_too_long) << true << 100000;
        // The two lengths differ on purpose of the check: limit + 2 can only be the name's, so the
        // count shows which text was measured.
        QTest::newRow("both over: the name named")
            << QByteArray(limit + 2, 'x') << QByteArray(limit + 1, 'x') << QByteArray("5") << 0
            << qint64{0} << int(R::text_too_long) << false << limit + 2;
    }
    void add() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, description);
        QFETCH(QByteArray, minutes);
        QFETCH(int, queued);
        QFETCH(qint64, target);
        QFETCH(int, refusal);
        QFETCH(bool, in_description);
        QFETCH(int, characters);
        Day day = day_with(numbered(queued));
        // Taken before add() so that a refusal can be shown to leave the queue as it was.
        const QStringList before = names(day.to_do_list);

        const Day::Added added =
            day.add(name.toStdString(), description.toStdString(), minutes.toStdString());
        QCOMPARE(int(added.refusal), refusal);
        if (added.refusal != Day::Added::Refusal::none) {
            QCOMPARE(added.in_description, in_description);
            // For refusals other than a long text the rows expect zero here, and false for the
            // description flag.
            QCOMPARE(added.characters, std::size_t(characters));
            QCOMPARE(names(day.to_do_list), before); // nothing cut short and kept
            return;
        }
        // Whole, at the end, under the id given.
        const Task expected{name.toStdString(), description.toStdString(), target};
        QVERIFY(added.task == expected);
        QCOMPARE(day.to_do_list.size(), std::size_t(queued + 1));
        // Positions count from zero, so the entry at the old size is the new last one. Its id has
        // to be the one add() returned, since that is what a caller can later remove it by.
        QCOMPARE(day.to_do_list.entry(queued).id, added.id);
        QVERIFY(day.to_do_list[queued] == expected);
    }

    // By id, not by value: of two equal entries, the one named leaves.
    void remove_by_id() {
        // The first and third entries are equal. Removing by value would take the first and leave
        // before[1] and before[2], which the id comparison below would show.
        Day day = day_with({"A", "B", "A"});
        const std::vector<EntryId> before = ids(day.to_do_list);
        const std::optional<Task> removed = day.remove(before[2]);
        QVERIFY(removed && *removed == task("A"));
        QCOMPARE(ids(day.to_do_list), (std::vector<EntryId>{before[0], before[1]}));

        // An id already gone, or never given, removes nothing.
        QVERIFY(!day.remove(before[2]));
        // An id well above the three given stands for one that was not handed out.
        QVERIFY(!day.remove(before[2] + 100));
        QCOMPARE(names(day.to_do_list), (QStringList{"A", "B"}));
    }

    void start_data() {
        // The rows follow the choices start() makes. With a cherrypick left, a selection found in
        // the queue is started and one that is gone is dropped. With none left, the selection is
        // kept and the choice is random.
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<int>("cherrypicks");
        QTest::addColumn<QString>("selected"); // empty: nothing selected
        QTest::addColumn<int>("pick");         // the position the random choice gives
        QTest::addColumn<int>("refusal");
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("selection_dropped");
        QTest::addColumn<int>("leaving"); // position of the entry that leaves
        QTest::addColumn<int>("cherrypicks_after");
        QTest::addColumn<int>("size_asked"); // 0: the random choice is not asked
        using R = Day::Started::Refusal;
        const int cherrypick = int(StartedBy::cherrypick);
        const int random = int(StartedBy::random);
        const QStringList abc{"A", "B", "C"};

        // B leaves position 1 and the count goes from 3 to 2. The selection is dropped here
        // because it has been used, and the random choice is not asked.
        QTest::newRow("cherrypick: the selected task, one spent")
            << abc << 3 << "B" << 0 << int(R::none) << cherrypick << true << 1 << 2 << 0;
        QTest::newRow("the last cherrypick")
            << abc << 1 << "C" << 0 << int(R::none) << cherrypick << true << 2 << 0 << 0;
        // With no cherrypick left the selection waits and B is not started: the random choice is
        // asked about 3 tasks, gives 2, and C leaves.
        QTest::newRow("no cherrypick left: at random, the selection kept")
            << abc << 0 << "B" << 2 << int(R::none) << random << false << 2 << 0 << 3;
        QTest::newRow("nothing selected: at random, nothing spent")
            << abc << 3 << "" << 1 << int(R::none) << random << false << 1 << 3 << 3;
        // B is no longer queued, so no cherrypick is spent. The random choice among the 2 tasks
        // gives position 1, which is C.
        QTest::newRow("the selection left the queue: at random, dropped, nothing spent")
            << QStringList{"A", "C"} << 3 << "B" << 1 << int(R::none) << random << true << 1 << 3
            << 2;
        // The pick names position 2, but the entry at 0 leaves. The position chooses a task, and
        // the first entry equal to that task is then taken, so callers have to go by the id given
        // back and not by the position.
        QTest::newRow("equal tasks at random: the first equal entry leaves")
            << QStringList{"A", "B", "A"} << 3 << "" << 2 << int(R::none) << random << false << 0
            << 3 << 3;
        // The same rule for a cherrypick: a selection is a task and not an id, so the first A, at
        // position 1, leaves.
        QTest::newRow("equal tasks cherrypicked: the first equal entry leaves")
            << QStringList{"B", "A", "A"} << 3 << "A" << 0 << int(R::none) << cherrypick << true
            << 1 << 2 << 0;
        // An empty queue has no position to choose, so the random choice must not be asked. The -1
        // is not used as an index, as the test returns earlier on a refusal.
        QTest::newRow("no tasks") << QStringList{} << 3 << "" << 0 << int(R::no_tasks) << random
                                  << false << -1 << 3 << 0;
        // A refused start may still drop the selection: with cherrypicks left it was looked for
        // and not found. In the next row none is left, so it is not looked for and stays.
        QTest::newRow("no tasks, the selection left the queue: dropped, nothing spent")
            << QStringList{} << 3 << "B" << 0 << int(R::no_tasks) << random << true << -1 << 3 << 0;
        QTest::newRow("no tasks, no cherrypick left: the selection kept")
            << QStringList{} << 0 << "B" << 0 << int(R::no_tasks) << random << false << -1 << 0
            << 0;
    }
    void start() {
        QFETCH(QStringList, queue);
        QFETCH(int, cherrypicks);
        QFETCH(QString, selected);
        QFETCH(int, pick);
        QFETCH(int, refusal);
        QFETCH(int, how);
        QFETCH(bool, selection_dropped);
        QFETCH(int, leaving);
        QFETCH(int, cherrypicks_after);
        QFETCH(int, size_asked);
        Day day = day_with(queue, cherrypicks);
        // Ids as they were before the start, needed later to name the entry that left and to work
        // out the queue that should remain.
        std::vector<EntryId> expected_ids = ids(day.to_do_list);
        Pick random{std::size_t(pick), {}};
        // An empty name in the table stands for no selection. A name becomes a task equal by value
        // to the queue's entries of that name.
        const std::optional<Task> selection =
            selected.isEmpty() ? std::nullopt : std::optional<Task>(task(selected));

        const Day::Started started = day.start(selection, random.callable(), 1234.5);
        QCOMPARE(int(started.refusal), refusal);
        QCOMPARE(started.selection_dropped, selection_dropped);
        QCOMPARE(day.cherrypick_count, cherrypicks_after);
        // Compares the whole list of sizes, so a second call to the random choice fails the test
        // as much as a wrong size does.
        QCOMPARE(random.asked, size_asked ? std::vector<std::size_t>{std::size_t(size_asked)}
                                          : std::vector<std::size_t>{});
        if (started.refusal != Day::Started::Refusal::none) {
            // A refusal must leave the day idle, with neither an active task nor a start time, and
            // the queue at its old length.
            QVERIFY(!day.active_task && !day.start_time);
            QCOMPARE(day.to_do_list.size(), std::size_t(queue.size()));
            return;
        }
        QCOMPARE(int(started.how), how);
        // The entry that left is the one at `leaving`; the task is what it held.
        QCOMPARE(started.left, expected_ids[leaving]);
        // With equal entries this holds whichever of them left. The id comparison above is what
        // tells them apart.
        QVERIFY(started.task == task(queue[leaving]));
        QVERIFY(day.active_task && *day.active_task == started.task);
        QCOMPARE(day.start_time, std::optional<double>(1234.5));
        // Takes the one entry out of the expected ids, so the comparison also shows that the rest
        // kept their ids and order.
        expected_ids.erase(expected_ids.begin() + leaving);
        QCOMPARE(ids(day.to_do_list), expected_ids);
    }

    // A second start while a task is active changes nothing: not the queue, the cherrypicks,
    // the active task, its start time, nor the selection.
    void start_while_a_task_is_in_progress_is_refused() {
        Day day = day_with({"A", "B", "C"});
        Pick random;
        // The Pick gives position 0, so A becomes active and B and C stay queued.
        QVERIFY(day.start(std::nullopt, random.callable(), 10).refusal ==
                Day::Started::Refusal::none);
        const std::vector<EntryId> queued = ids(day.to_do_list);

        // C is queued and cherrypicks are left, so on an idle day this call would start C and
        // spend one. The checks below would then find a count of 2 and a shorter queue.
        const Day::Started again = day.start(task("C"), random.callable(), 20);
        QVERIFY(again.refusal == Day::Started::Refusal::task_in_progress);
        QVERIFY(!again.selection_dropped);
        // The one entry is from the first start, when the queue held three tasks. The refused
        // start did not ask.
        QCOMPARE(random.asked, std::vector<std::size_t>{3});
        QCOMPARE(ids(day.to_do_list), queued);
        QCOMPARE(day.cherrypick_count, 3);
        QVERIFY(day.active_task && *day.active_task == task("A"));
        QCOMPARE(day.start_time, std::optional<double>(10));
    }

    // The time spent is on the clock handed in, between start and complete; each summary goes
    // below the ones before.
    void complete_data() {
        // The clock is passed in as plain numbers, so the tests need no waiting, and the time
        // spent is the difference between the two.
        QTest::addColumn<double>("started_at");
        QTest::addColumn<double>("completed_at");
        QTest::addColumn<QString>("summary");
        QTest::newRow("ninety seconds")
            << 1000.0 << 1090.0 << "Report - outline Target: 30 mins, Actual: 1.5 mins";
        QTest::newRow("at once") << 5.25 << 5.25
                                 << "Report - outline Target: 30 mins, Actual: 0.0 mins";
        QTest::newRow("an hour on a clock far from zero")
            << 1e9 << 1e9 + 3600 << "Report - outline Target: 30 mins, Actual: 60.0 mins";
    }
    void complete() {
        QFETCH(double, started_at);
        QFETCH(double, completed_at);
        QFETCH(QString, summary);
        Day day;
        // An earlier summary is put in first, so that replacing the list or adding at its front
        // would be noticed.
        day.completed_tasks = {"earlier"};
        // The task goes in through add(), with its minutes as text. It is the queue's one entry,
        // so the random choice at position 0 takes it.
        day.add("Report", "outline", "30");
        Pick random;
        QVERIFY(day.start(std::nullopt, random.callable(), started_at).refusal ==
                Day::Started::Refusal::none);

        const std::optional<Day::Completed> completed = day.complete(completed_at);
        QVERIFY(completed);
        QVERIFY(completed->task == (Task{"Report", "outline", 30}));
        QCOMPARE(completed->seconds_spent, completed_at - started_at);
        QCOMPARE(QString::fromStdString(completed->summary), summary);
        QCOMPARE(day.completed_tasks, (std::vector<std::string>{"earlier", summary.toStdString()}));
        // Completing has to clear the task and its start time together, which leaves the day idle
        // and ready for another start.
        QVERIFY(!day.active_task && !day.start_time);
        QVERIFY(day.to_do_list.empty());
    }

    void complete_and_cancel_do_nothing_when_idle() {
        Day day = day_with({"A", "B"});
        const std::vector<EntryId> queued = ids(day.to_do_list);
        // With nothing active both calls give back nothing, and the checks below show that neither
        // the queue nor the completed list moved.
        QVERIFY(!day.complete(100));
        QVERIFY(!day.cancel());
        QCOMPARE(ids(day.to_do_list), queued);
        QVERIFY(day.completed_tasks.empty());
        QVERIFY(!day.active_task && !day.start_time);
    }

    // The task goes back at the end as a new entry, even past a queue filled while it was
    // active: it was in the queue already.
    void cancel_puts_the_task_back_at_the_end_data() {
        QTest::addColumn<bool>("fill_while_active");
        QTest::newRow("room in the queue") << false;
        QTest::newRow("the queue filled meanwhile") << true;
    }
    void cancel_puts_the_task_back_at_the_end() {
        QFETCH(bool, fill_while_active);
        Day day = day_with({"A", "B", "C"});
        // The id B has before it is started, kept to show that it comes back under another one.
        const EntryId b = day.to_do_list.entry(1).id;
        Pick random;
        QVERIFY(day.start(task("B"), random.callable(), 10).refusal == Day::Started::Refusal::none);
        // The name is short and the minutes are valid, so the refusal that ends this loop is the
        // full queue. The cancel below then has to go one past the capacity.
        if (fill_while_active)
            while (day.add("More", "", "1").refusal == Day::Added::Refusal::none) {
            }
        // The size before the cancel is also the position the returned task should take.
        const std::size_t queued = day.to_do_list.size();

        const std::optional<Day::Cancelled> cancelled = day.cancel();
        QVERIFY(cancelled);
        QVERIFY(cancelled->task == task("B"));
        QCOMPARE(day.to_do_list.size(), queued + 1);
        QCOMPARE(day.to_do_list.entry(queued).id, cancelled->id);
        // An id kept from before the start therefore does not find the task again; the one
        // cancel() gives back has to be used.
        QVERIFY(cancelled->id != b);
        QVERIFY(day.to_do_list[queued] == task("B"));
        QVERIFY(!day.active_task && !day.start_time);
        QCOMPARE(day.cherrypick_count, 2); // the cherrypick stays spent
        QVERIFY(day.completed_tasks.empty());
    }

    // A save while working writes what a cancel would leave: a crash then loses no task.
    void saved_tasks_hold_the_active_task_at_the_end() {
        Day day = day_with({"A", "B", "C"});
        Pick random;
        // With no active task a save writes the queue as it stands.
        QVERIFY(day.saved_tasks() == (std::vector<Task>{task("A"), task("B"), task("C")}));
        QVERIFY(day.start(task("A"), random.callable(), 10).refusal == Day::Started::Refusal::none);
        const std::vector<Task> while_active = day.saved_tasks();
        QVERIFY(while_active == (std::vector<Task>{task("B"), task("C"), task("A")}));
        QCOMPARE(day.to_do_list.size(), 2u); // the queue itself holds it no longer

        // The cancel really moves A to the end of the queue, where the save had already placed it,
        // so the saved list does not change.
        day.cancel();
        QVERIFY(day.saved_tasks() == while_active);
        QVERIFY(day.start(task("C"), random.callable(), 20).refusal == Day::Started::Refusal::none);
        // A completed task must not come back with the next save: C was active and is gone from
        // the list, while B and A remain.
        day.complete(30);
        QVERIFY(day.saved_tasks() == (std::vector<Task>{task("B"), task("A")}));
    }
};

// Runs without an application object, so code reached from these tests must not depend on one or
// on an event loop.
QTEST_APPLESS_MAIN(TestDay)
#include "test_day.moc"
