#pragma once

#include "app/services.h"

#include <memory>

class RecordingMessages;

// ToDoApp's services for a benchmark: message boxes recorded (one would block; a benchmark
// that raises one has failed), random picks scripted, and the system clock unless given one.
Services bench_services(const QString& home, std::shared_ptr<RecordingMessages> messages,
                        std::shared_ptr<Clock> clock = std::make_shared<SystemClock>());

// The last box's title and text, for an error message.
std::string last_box(const RecordingMessages& messages);
