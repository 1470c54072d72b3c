#pragma once

#include <functional>

class QWidget;

// Waiting in this process's event loop for what a benchmark times.

// Processes events until `done`, for at most ten seconds; false if it never came.
bool process_until(const std::function<bool()>& done);

// Shows the window and waits for its first paint.
bool show_and_paint(QWidget& window);

// Closes every visible top-level window but `keep` and lets them be deleted.
void close_windows_except(QWidget* keep);
