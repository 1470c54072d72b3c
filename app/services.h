#pragma once

#include "app/announcer.h"
#include "app/clock.h"
#include "app/desktop/notifier.h"
#include "app/desktop/sleep_watch.h"
#include "app/estimates/file_chooser.h"
#include "app/message_sink.h"
#include "app/random_choice.h"

#include <QString>

#include <memory>

// Everything ToDoApp takes from outside itself: time, chance, message boxes, the home
// folder, desktop notifications, what screen readers are told, the file dialog and the
// computer's sleeps. The
// program uses system(); tests build their own.
struct Services {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomChoice> random;
    std::shared_ptr<MessageSink> messages;
    QString home_directory;
    std::shared_ptr<Notifier> notifier = nullptr;   // none: no notices are sent
    std::shared_ptr<Announcer> announcer = nullptr; // none: results are not announced
    std::shared_ptr<FileChooser> files = std::make_shared<FileDialogs>();
    std::shared_ptr<SleepWatch> sleep_watch = nullptr; // none: a sleep counts as work, unasked

    static Services system();
};

// $HOME, or the account's home folder when HOME is unset or empty.
QString system_home_directory();
