#pragma once

#include <QString>

class QWidget;

// Short sentences for screen readers about what an action did ("Added Report. 2 tasks in the
// queue."), which a sighted user reads off the window instead; tests swap in a recorder.
class Announcer {
public:
    virtual ~Announcer() = default;
    // Returns at once; said by whatever screen reader listens, politely, after what it is
    // saying now. `window` is the window the action happened in.
    virtual void announce(QWidget* window, const QString& text) = 0;
};

// Through the platform's accessibility bridge: Qt's announcement event where Qt has one
// (6.8 and later), and on older Qt a hidden notification in the window, which Orca speaks
// when it is shown. Nothing is done while no assistive technology listens.
class AccessibleAnnouncer final : public Announcer {
public:
    void announce(QWidget* window, const QString& text) override;
};
