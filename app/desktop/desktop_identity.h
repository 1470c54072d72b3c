#pragma once

#include <QString>

class QApplication;

// Names the program to the desktop: application and organisation names, version, and the
// launcher it belongs to; and gives the windows the program's own icon, built in, once the
// first window has been painted. Call once, right after the QApplication is created and
// before any window shows.
void set_desktop_identity(QApplication& application);

// The launcher's name without ".desktop", which is also the icon's name.
QString desktop_app_id();
