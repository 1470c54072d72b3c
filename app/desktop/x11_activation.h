#pragma once

#include <QString>

class QWidget;

// On X, with the startup id a launcher gave: asks the window manager to activate the window
// as of the moment the user launched (the id's time stamp), which is what lets it past focus
// stealing prevention, and tells the launcher that the start it is showing feedback for is
// over. False, doing nothing, off X or without an id; Qt's own activation then serves.
bool activate_with_startup_id(QWidget* window, const QString& startup_id);

// The time stamp a startup id carries ("..._TIME1234"), or 0 when it carries none.
unsigned int startup_time_stamp(const QString& startup_id);
