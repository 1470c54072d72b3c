#include "app/desktop/sleep_watch.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <utility>

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString manager = QStringLiteral("org.freedesktop.login1.Manager");

// A second's gain is the least taken for a sleep: below it, the two clocks' readings were
// merely taken a moment apart.
constexpr double least_sleep_seconds = 1.0;

} // namespace

ClockGain::ClockGain(std::shared_ptr<const Clock> clock)
    : clock_(std::move(clock))
    , start_(offset()) {}

void ClockGain::restart() { start_ = offset(); }

double ClockGain::seconds() const { return offset() - start_; }

double ClockGain::offset() const { return clock_->elapsed_seconds() - clock_->awake_seconds(); }

LogindSleepWatch::LogindSleepWatch(std::shared_ptr<const Clock> clock)
    : clock_(clock)
    , gain_(std::move(clock)) {}

void LogindSleepWatch::watch(bool active) {
    active_ = active;
    asleep_since_.reset();
    gain_.restart();
    if (!active) {
        lock_ = QDBusUnixFileDescriptor(); // closed: the lock is released
        return;
    }
    if (source_ == Source::not_asked)
        ask_logind();
    else if (source_ == Source::logind)
        take_lock();
}

void LogindSleepWatch::tick() {
    // Until logind answers the clocks are still watched from the start, in case it never does.
    if (!active_ || source_ != Source::clocks || gain_.seconds() < least_sleep_seconds)
        return;
    const double asleep = gain_.seconds();
    gain_.restart();
    woke(asleep);
}

void LogindSleepWatch::ask_logind() {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        source_ = Source::clocks;
        return;
    }
    source_ = Source::asking;
    bus.connect(service, path, manager, QStringLiteral("PrepareForSleep"), this,
                SLOT(prepare_for_sleep(bool)));
    // Its answer tells whether logind is there at all.
    take_lock();
}

void LogindSleepWatch::take_lock() {
    if (lock_.isValid() || lock_asked_)
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, manager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("KELVOTH")
         << QStringLiteral("Noting when the computer sleeps while a task is timed")
         << QStringLiteral("delay");
    lock_asked_ = true;
    auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *answered;
                lock_answered(reply.isError() ? QDBusUnixFileDescriptor() : reply.value(),
                              reply.isError());
            });
}

void LogindSleepWatch::lock_answered(const QDBusUnixFileDescriptor& lock, bool failed) {
    lock_asked_ = false;
    if (source_ == Source::asking) {
        source_ = failed ? Source::clocks : Source::logind;
        if (failed)
            QDBusConnection::systemBus().disconnect(service, path, manager,
                                                    QStringLiteral("PrepareForSleep"), this,
                                                    SLOT(prepare_for_sleep(bool)));
    }
    // An answer that comes when the lock is no longer wanted (the task ended, or the sleep
    // began) is let go, and with it the lock.
    if (!failed && active_ && !asleep_since_ && !lock_.isValid())
        lock_ = lock;
}

void LogindSleepWatch::prepare_for_sleep(bool starting) {
    if (!active_ || source_ == Source::clocks)
        return;
    if (starting) {
        asleep_since_ = clock_->elapsed_seconds();
        lock_ = QDBusUnixFileDescriptor(); // noted: the machine may sleep now
        return;
    }
    if (!asleep_since_)
        return;
    const double asleep = clock_->elapsed_seconds() - *std::exchange(asleep_since_, std::nullopt);
    // Before anything else: the answer to a question about this sleep may be a while coming.
    take_lock();
    woke(asleep);
}
