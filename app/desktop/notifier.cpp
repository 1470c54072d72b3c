#include "app/desktop/notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage call_of(const QString& method) {
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

} // namespace

DBusNotifier::DBusNotifier(QString app_name, QString app_id)
    : app_name_(std::move(app_name))
    , app_id_(std::move(app_id)) {}

void DBusNotifier::notify(const QString& summary, const QString& body) {
    // Connected on first use, not at start-up.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    listen();
    QDBusMessage call = call_of(QStringLiteral("Notify"));
    const int never_expires = 0; // the user dismisses it, or the task's end withdraws it
    const QStringList actions{QStringLiteral("default"), QStringLiteral("Show KELVOTH")};
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), app_id_},
        // The freedesktop.org sound theme's name for a timer that ran out; services without
        // sound ignore it.
        {QStringLiteral("sound-name"), QStringLiteral("alarm-clock-elapsed")},
    };
    call << app_name_ << id_ << app_id_ << summary << body << actions << hints << never_expires;
    const quint64 number = ++sent_;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, number](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QDBusPendingReply<uint> reply = *answered;
                if (reply.isError())
                    return;
                if (number <= withdrawn_up_to_)
                    close(reply.value()); // its task ended before the service answered
                else if (number == sent_)
                    id_ = reply.value();
            });
}

void DBusNotifier::withdraw() {
    withdrawn_up_to_ = sent_;
    if (id_ != 0)
        close(std::exchange(id_, 0));
}

void DBusNotifier::close(uint id) {
    QDBusMessage call = call_of(QStringLiteral("CloseNotification"));
    call << id;
    QDBusConnection::sessionBus().asyncCall(call);
}

void DBusNotifier::listen() {
    if (listening_)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    listening_ = bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                             SLOT(action_invoked(uint, QString))) &&
                 bus.connect(service, path, interface, QStringLiteral("ActivationToken"), this,
                             SLOT(activation_token(uint, QString))) &&
                 bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                             SLOT(notification_closed(uint, uint)));
}

void DBusNotifier::activation_token(uint id, const QString& token) {
    if (id != 0 && id == id_)
        token_ = token;
}

void DBusNotifier::action_invoked(uint id, const QString& action) {
    if (id == 0 || id != id_ || action != QLatin1String("default"))
        return;
    // The service hands the click's permission to take the focus just before (version 1.2 of
    // the interface); it serves as the Wayland token and as the X startup id alike.
    QVariantMap platform_data;
    if (!token_.isEmpty()) {
        platform_data.insert(QStringLiteral("activation-token"), token_);
        platform_data.insert(QStringLiteral("desktop-startup-id"), token_);
    }
    token_.clear();
    clicked(platform_data);
}

void DBusNotifier::notification_closed(uint id, uint) {
    if (id != 0 && id == id_) {
        id_ = 0;
        token_.clear();
    }
}
