#pragma once

class QWidget;

// What a probe prints once its window's first paint has reached the display:
// the tag, then CLOCK_MONOTONIC seconds, its processor seconds so far, and the window's
// width and height.
inline constexpr char paint_report_tag[] = "kelvoth-probe-painted ";

// What a probe prints when it presses a button, before the press does anything: the tag, then
// CLOCK_MONOTONIC seconds and its processor seconds so far. A window's opening is timed from
// this report to its first paint's.
inline constexpr char press_report_tag[] = "kelvoth-probe-pressed ";

// Prints the report of a press. Under callgrind, starts counting instructions there, so that a
// run with --collect-atstart=no counts from the press to the first paint.
void report_press();

// Waits until the display has taken everything drawn so far (on X, a round trip to the
// server), then prints the report. Under callgrind, stops counting instructions there, so
// that the count ends at the same point as the time.
void report_first_paint(const QWidget& window);

// Reports the first paint of `window`, then ends the program's event loop, before anything
// else queued after that paint runs.
void quit_after_first_paint(QWidget* window);
