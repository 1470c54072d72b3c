#include "app/list_box.h"
#include "tests/support/app_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void starts_with_the_widget_table_texts() {
        TestHome home;
        AppUnderTest app(home);
        QCOMPARE(app->root->windowTitle(), QString("KELVOTH - To-Do List App"));
        QCOMPARE(app->logo_label->text(), QString("KELVOTH"));
        QCOMPARE(app->cherrypick_label->text(), QString("Cherrypicks left: 3"));
        QCOMPARE(app->timer_label->text(), QString("00:00:00"));
        QCOMPARE(app->datetime_label->text(), QString("Date/Time: 2026-12-15 09:00:00"));
        QVERIFY(!app->done_button->isEnabled());
        QVERIFY(!app->cancel_button->isEnabled());
        QVERIFY(app->start_button->isEnabled());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
