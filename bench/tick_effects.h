#pragma once

#include <QObject>
#include <QString>

#include <map>

class QWidget;

// Counts what the ticks cause while it lives: layout passes, geometry changes and painted
// area.
class TickEffects final : public QObject {
public:
    explicit TickEffects(QWidget* main_window);
    ~TickEffects() override;

    std::map<QString, long> layout_requests; // by receiver
    long main_window_layouts = 0;
    long geometry_changes = 0;
    double painted_area = 0; // on the main window, in pixels

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* main_window_;
};
