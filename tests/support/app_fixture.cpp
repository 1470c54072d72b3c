#include "tests/support/app_fixture.h"

#include "app/list_box.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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

QStringList queue_lines(const ToDoApp& app) {
    QStringList lines;
    for (const TaskQueue::Entry& entry : app.to_do_list)
        lines << QString::fromStdString(queue_line(entry.task));
    return lines;
}

QList<QWidget*> history_windows() {
    QList<QWidget*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isWindow() && widget->windowTitle() == QLatin1String("Historical Data"))
            found << widget;
    return found;
}

QWidget* open_history(AppUnderTest& app) {
    const QList<QWidget*> before = history_windows();
    app->historical_button->click();
    for (QWidget* window : history_windows())
        if (!before.contains(window))
            return window;
    return nullptr;
}

TestHome::TestHome() {
    if (!dir_.isValid())
        qFatal("no temporary folder");
}

QString TestHome::saved_state_path() const { return QDir(path()).filePath("todo_data.json"); }
QString TestHome::history_path() const { return QDir(path()).filePath("task_history.json"); }

void TestHome::write_saved_state(const std::string& bytes) const {
    write_bytes(saved_state_path(), bytes);
}
void TestHome::write_history(const std::string& bytes) const { write_bytes(history_path(), bytes); }
std::optional<std::string> TestHome::saved_state() const { return read_bytes(saved_state_path()); }
std::optional<std::string> TestHome::history() const { return read_bytes(history_path()); }

AppUnderTest::AppUnderTest(const TestHome& home) {
    app = std::make_unique<ToDoApp>(window.get(), Services{clock, random, messages, home.path()});
}

AppUnderTest::~AppUnderTest() {
    app.reset();
    window.reset();
}

void AppUnderTest::add(const QString& to_do, const QString& description, const QString& minutes) {
    app->to_do_entry->setText(to_do);
    app->description_entry->setText(description);
    app->time_entry->setText(minutes);
    app->add_button->click();
}

void AppUnderTest::select_queue_row(int row) {
    app->to_do_listbox->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

QString AppUnderTest::last_box_title() const {
    return messages->boxes.empty() ? QString() : messages->boxes.back().title;
}
