/*
 * Holds Qt's messages in a static list while the guard lives, as the handler is a plain function
 * without an object, and replays them in order at its end.
 */
#include "app/desktop/display_guard.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

DisplayGuard::DisplayGuard()
    : previous_(qInstallMessageHandler(&DisplayGuard::take)) {}

DisplayGuard::~DisplayGuard() {
    // Restored first, so the replayed messages are not caught and held again.
    qInstallMessageHandler(previous_);
    for (const Held& held : held_) {
        const QMessageLogContext context(nullptr, 0, nullptr, held.category);
        qt_message_output(held.type, context, QString::fromStdString(held.text));
    }
    held_.clear();
}

void DisplayGuard::take(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // Only the making of the platform, which needs the display, ends the program this early.
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", no_display_message);
        std::_Exit(1);
    }
    held_.push_back({type, context.category, text.toStdString()});
}
