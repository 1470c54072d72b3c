#pragma once

#include <QString>

class QApplication;

// Names the program to the desktop: application and organisation names, version, the
// launcher it belongs to, and the window icon (the installed theme's, else the built-in
// one). Call once, right after the QApplication is created and before any window shows.
void set_desktop_identity(QApplication& application);

// The launcher's name without ".desktop", which is also the icon's name.
QString desktop_app_id();
