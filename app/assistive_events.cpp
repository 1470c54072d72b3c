/*
 * Hands accessibility events to Qt and, while one is set, to a listener kept in a function-local
 * static.
 */
#include "app/assistive_events.h"

#include <QAccessible>

#include <utility>

namespace {

std::function<void(const QAccessibleEvent&)>& test_listener() {
    static std::function<void(const QAccessibleEvent&)> listener;
    return listener;
}

} // namespace

bool assistive_technologies_listen() { return QAccessible::isActive() || test_listener(); }

void tell_assistive_technologies(QAccessibleEvent& event) {
    // An empty std::function tests false and throws when called, hence the check.
    if (test_listener())
        test_listener()(event);
    QAccessible::updateAccessibility(&event);
}

void listen_to_assistive_events(std::function<void(const QAccessibleEvent&)> listener) {
    test_listener() = std::move(listener);
}
