#pragma once

#include <QDateTime>
#include <QString>

#include <string>

// "Date/Time: 2026-12-15 09:04:05"
QString datetime_text(const QDateTime& local_time);

// The running timer: whole seconds (fraction cut off) as minutes, at least two digits and
// never folded into hours, then seconds: 7 s -> "00:07", 3783 s -> "63:03", 7500 s -> "125:00".
std::string elapsed_text(double seconds);
