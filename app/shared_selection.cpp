/*
 * Each add() registers a widget with its own way of clearing and listens for its selection signal.
 * When that signal finds something selected, the other members are cleared and reported through
 * selection_lost. Clearing can fire the same signals again, but they then find nothing selected,
 * so the exchange ends there.
 */
#include "app/shared_selection.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

void SharedSelection::add(QAbstractItemView* view) {
    join(view, [view] {
        // Blocks only the view's own signals; its selection model is a separate object and still
        // emits.
        const QSignalBlocker quiet(view);
        view->clearSelection();
    });
    // The view needs its model before joining: a model set later brings a new selection model,
    // which this connection would not follow.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, view] {
        if (view->selectionModel()->hasSelection())
            take_selection_for(view);
    });
}

void SharedSelection::add(QLineEdit* field) {
    join(field, [field] { field->deselect(); });
    connect(field, &QLineEdit::selectionChanged, this, [this, field] {
        if (field->hasSelectedText())
            take_selection_for(field);
    });
}

void SharedSelection::add(QPlainTextEdit* area) {
    join(area, [area] {
        QTextCursor cursor = area->textCursor();
        if (!cursor.hasSelection())
            return;
        // Setting the cursor scrolls it into view; the view stays where the user left it.
        QScrollBar* vertical = area->verticalScrollBar();
        QScrollBar* horizontal = area->horizontalScrollBar();
        // Read before the cursor is set, since setting it may move both bars.
        const QPoint view(horizontal->value(), vertical->value());
        cursor.clearSelection();
        area->setTextCursor(cursor);
        horizontal->setValue(view.x());
        vertical->setValue(view.y());
    });
    connect(area, &QPlainTextEdit::selectionChanged, this, [this, area] {
        if (area->textCursor().hasSelection())
            take_selection_for(area);
    });
}

void SharedSelection::join(QObject* widget, std::function<void()> clear) {
    members_.push_back({widget, std::move(clear)});
    // By the time destroyed is emitted the widget's derived parts are gone, so the pointer is only
    // compared, never used.
    connect(widget, &QObject::destroyed, this, [this, widget] {
        std::erase_if(members_, [widget](const Member& member) { return member.widget == widget; });
    });
}

void SharedSelection::take_selection_for(QObject* owner) {
    // Clearing emits signals whose handlers may add members; iterate over a copy.
    const std::vector<Member> members = members_;
    for (const Member& member : members) {
        if (member.widget == owner)
            continue;
        member.clear();
        emit selection_lost(member.widget);
    }
}
