#pragma once

#include <functional>

class QWidget;

// Runs `work` once, on the event loop, right after `window` is first painted: for what the
// user must not wait for before seeing the window, and for what belongs over a window
// already on screen.
void after_first_paint(QWidget* window, std::function<void()> work);

// The same after the first paint of whichever window of the program is painted first.
void after_first_window_paint(std::function<void()> work);
