#include "app/notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

DBusNotifier::DBusNotifier(QString app_name, QString app_id)
    : app_name_(std::move(app_name))
    , app_id_(std::move(app_id)) {}

void DBusNotifier::notify(const QString& summary, const QString& body) {
    // Connected on first use, not at start-up.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const uint replaces_id = 0;    // a new notice, replacing none
    const int expire_timeout = -1; // as long as the service shows notices
    call << app_name_ << replaces_id << app_id_ << summary << body << QStringList()
         << QVariantMap{{QStringLiteral("desktop-entry"), app_id_}} << expire_timeout;
    // The reply (the notice's id, or an error when no service runs) is of no use.
    bus.asyncCall(call);
}
