#pragma once

#include <QIcon>

#include <functional>

// An icon whose images are made only when something first asks for them. Some platforms
// never ask for the window icon's (offscreen, most Wayland compositors, which take the
// launcher's icon instead), and decoding eight PNG sizes for nothing costs time and memory.
// The icon answers "is it null" without building.
QIcon lazy_icon(std::function<QIcon()> build);
