#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QAbstractItemView;
class QLineEdit;
class QPlainTextEdit;

// One selection shared by several widgets, as on desktops where selecting anywhere takes
// the selection from everywhere else: when a member gains a selection (a list row, text
// in a field or text area), every other member's selection is cleared and the group
// emits selection_lost for it, once, whether or not it held a selection just then.
// A list's own selection-change signals stay silent while the group clears it, so a
// handler wired to both hears of the loss once.
//
// Members leave the group by themselves when they are destroyed.
class SharedSelection : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void add(QAbstractItemView* view);
    void add(QLineEdit* field);
    void add(QPlainTextEdit* area);

signals:
    void selection_lost(QObject* member);

private:
    struct Member {
        QObject* widget;
        std::function<void()> clear;
    };

    void join(QObject* widget, std::function<void()> clear);
    void take_selection_for(QObject* owner);

    std::vector<Member> members_;
};
