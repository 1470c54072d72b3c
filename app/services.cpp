/*
 * Assembles the real, system-backed services and finds the home folder handed on with them.
 */
#include "app/services.h"

#include "app/desktop/desktop_identity.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

Services Services::system() {
    // Shared with the sleep watch below, so both read the same clock.
    const auto clock = std::make_shared<SystemClock>();
    return {clock,
            std::make_shared<SystemRandomChoice>(),
            std::make_shared<MessageBoxes>(),
            system_home_directory(),
            std::make_shared<DBusNotifier>(QStringLiteral("KELVOTH"), desktop_app_id()),
            std::make_shared<AccessibleAnnouncer>(),
            std::make_shared<FileDialogs>(),
            std::make_shared<LogindSleepWatch>(clock)};
}

QString system_home_directory() {
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    // getpwuid gives null when the user has no account entry; the result is then an empty string.
    if (const passwd* account = getpwuid(getuid()); account && account->pw_dir)
        return QFile::decodeName(account->pw_dir);
    return {};
}
