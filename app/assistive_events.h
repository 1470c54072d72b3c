#pragma once

#include <functional>

class QAccessibleEvent;

// What the program tells assistive technologies itself, besides what Qt tells them of its
// widgets. Qt hands events on only while an assistive technology listens through the
// platform's bridge, which a headless test has none of: a test listens in here instead.

// Whether anything hears what is told: an assistive technology, or a test listening in.
bool assistive_technologies_listen();
void tell_assistive_technologies(QAccessibleEvent& event);
// Every event told goes to `listener` as well, until it is replaced or reset with nullptr.
void listen_to_assistive_events(std::function<void(const QAccessibleEvent&)> listener);
