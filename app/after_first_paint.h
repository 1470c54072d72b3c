#pragma once

#include <functional>

class QWidget;

// Runs `work` once, on the event loop, right after `window` is first painted: for what the
// user must not wait for before seeing the window, and for what belongs over a window
// already on screen.
void after_first_paint(QWidget* window, std::function<void()> work);
