#pragma once

#include <QSize>

#include <set>
#include <string>

struct xcb_connection_t;

// Watches the X display from outside, as a person looking at the screen would: the first
// top-level window a program started after note_existing() maps, and when its pixels last
// changed before they stayed still. Knows nothing of the program inside: for timing programs
// that cannot report their own first paint.
class WindowWatch {
public:
    WindowWatch();
    ~WindowWatch();
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    bool ok() const { return connection_ != nullptr; }

    // Takes the windows there are now as not the program's.
    void note_existing();

    struct Painted {
        double at = 0;        // CLOCK_MONOTONIC seconds of the last change before it settled
        bool settled = false; // false: still changing, or nothing shown, when time ran out
        QSize size;
    };
    // Waits until the new window's pixels, not all of one colour, have not changed for
    // `quiet` seconds, or until `timeout` seconds from now.
    Painted wait(double quiet, double timeout);

private:
    unsigned new_window() const;
    std::size_t pixels_hash(unsigned window, QSize size) const;

    xcb_connection_t* connection_ = nullptr;
    unsigned root_ = 0;
    std::set<unsigned> existing_;
};
