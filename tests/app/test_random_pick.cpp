#include "app/list_box.h"
#include "app/random_choice.h"
#include "tests/support/app_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <map>
#include <vector>

namespace {

double chi_square(const std::vector<double>& observed, const std::vector<double>& expected) {
    double sum = 0;
    for (std::size_t i = 0; i < observed.size(); ++i)
        sum += (observed[i] - expected[i]) * (observed[i] - expected[i]) / expected[i];
    return sum;
}

// Far beyond the 99.99th percentile for up to 5 degrees of freedom (about 25.7): a fair
// generator passes with any seed, a biased one (e.g. modulo of a small range, or one
// position never drawn) fails by orders of magnitude at these sample sizes.
constexpr double chi_square_bound = 30.0;

} // namespace

class TestRandomPick : public QObject {
    Q_OBJECT

private slots:
    void system_choice_is_uniform_data() {
        QTest::addColumn<int>("count");
        for (int count = 1; count <= 6; ++count)
            QTest::addRow("%d", count) << count;
    }

    void system_choice_is_uniform() {
        QFETCH(int, count);
        SystemRandomChoice random(20261215);
        const int draws = 60000;
        std::vector<double> observed(static_cast<std::size_t>(count), 0.0);
        for (int i = 0; i < draws; ++i) {
            const std::size_t position = random.pick(static_cast<std::size_t>(count));
            QVERIFY(position < static_cast<std::size_t>(count));
            observed[position] += 1;
        }
        const std::vector<double> expected(observed.size(), double(draws) / count);
        const double statistic = chi_square(observed, expected);
        QVERIFY2(statistic < chi_square_bound, qPrintable(QString::number(statistic)));
    }

    // Every entry counts, equal ones separately: with "A", "A", "B" queued, A starts about
    // twice as often as B.
    void random_starts_weigh_equal_entries_separately() {
        TestHome home;
        QWidget window;
        auto messages = std::make_shared<RecordingMessages>();
        ToDoApp app(&window,
                    Services{std::make_shared<FakeClock>(), std::make_shared<SystemRandomChoice>(7),
                             messages, home.path()});
        for (const char* name : {"A", "A", "B"}) {
            app.to_do_entry->setText(name);
            app.time_entry->setText("1");
            app.add_button->click();
        }

        const int starts = 3000;
        std::map<std::string, double> seen;
        for (int i = 0; i < starts; ++i) {
            app.start_button->click();
            seen[app.active_task->to_do] += 1;
            app.cancel_button->click(); // back at the end of the queue
        }
        QVERIFY(messages->boxes.empty());
        QCOMPARE(app.cherrypick_count, 3);
        QCOMPARE(app.to_do_list.size(), 3u);
        QCOMPARE(app.to_do_listbox->count(), 3);

        const double statistic =
            chi_square({seen["A"], seen["B"]}, {starts * 2.0 / 3.0, starts / 3.0});
        QVERIFY2(statistic < chi_square_bound,
                 qPrintable(QString("A %1, B %2").arg(seen["A"]).arg(seen["B"])));
    }
};

QTEST_MAIN(TestRandomPick)
#include "test_random_pick.moc"
