/*
 * Puts shared pointers into the services, so a caller that keeps its own `messages` can hand it to
 * last_box afterwards; with no box raised that gives an empty string.
 */
#include "bench/bench_services.h"

#include "tests/support/fakes.h"

Services bench_services(const QString& home, std::shared_ptr<RecordingMessages> messages,
                        std::shared_ptr<Clock> clock) {
    return {std::move(clock), std::make_shared<FakeRandomChoice>(), std::move(messages), home};
}

std::string last_box(const RecordingMessages& messages) {
    if (messages.boxes.empty())
        return {};
    const RecordingMessages::Box& box = messages.boxes.back();
    return (box.title + QStringLiteral(": ") + box.text).toStdString();
}
