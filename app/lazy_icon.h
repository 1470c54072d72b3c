#pragma once

#include <QIcon>

#include <functional>

// An icon whose images are made only when something first asks for them. A window icon is
// set before any window shows, yet some platforms never ask for it (offscreen, most Wayland
// compositors, which take the launcher's icon instead): decoding eight PNG sizes up front
// cost about a tenth of start-up there. The icon answers "is it null" without building.
QIcon lazy_icon(std::function<QIcon()> build);
