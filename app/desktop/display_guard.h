#pragma once

#include <QtGlobal>

#include <string>
#include <vector>

// Where no display can be reached (started over ssh, from a text console), Qt ends the
// program with abort() and advice to reinstall it. While the application object is made,
// this says what is really wrong in one line and exits with status 1 instead; the messages
// Qt writes meanwhile are held back, and handed on once the display is there.
class DisplayGuard {
public:
    DisplayGuard();
    ~DisplayGuard();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

    static constexpr const char* no_display_message =
        "KELVOTH needs a graphical desktop session: no display was found.";

private:
    struct Held {
        QtMsgType type;
        const char* category;
        std::string text;
    };
    static void take(QtMsgType type, const QMessageLogContext& context, const QString& text);

    static inline std::vector<Held> held_;
    QtMessageHandler previous_;
};
