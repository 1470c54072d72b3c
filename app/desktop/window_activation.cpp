#include "app/desktop/window_activation.h"

#include "app/desktop/x11_activation.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QThread>
#include <QWidget>

namespace {

const QString activation_token = QStringLiteral("activation-token");
const QString desktop_startup_id = QStringLiteral("desktop-startup-id");

QString service_name() { return QGuiApplication::desktopFileName(); }

// "io.github.kelvoth.kelvoth" -> "/io/github/kelvoth/kelvoth", as the interface asks.
QString object_path() {
    return QLatin1Char('/') + service_name().replace(QLatin1Char('.'), QLatin1Char('/'));
}

// The Wayland token, or the startup id that some Wayland launchers give in its place.
QString wayland_token(const QVariantMap& platform_data) {
    const QString token = platform_data.value(activation_token).toString();
    return token.isEmpty() ? platform_data.value(desktop_startup_id).toString() : token;
}

} // namespace

WindowActivation::WindowActivation(QWidget* window)
    : QObject(window)
    , window_(window) {}

bool WindowActivation::offer() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || service_name().isEmpty())
        return false;
    return bus.registerObject(object_path(), this, QDBusConnection::ExportAllSlots) &&
           bus.registerService(service_name());
}

void WindowActivation::Activate(const QVariantMap& platform_data) {
    bring_to_front(window_, platform_data);
    emit activated(platform_data);
}

void WindowActivation::Open(const QStringList&, const QVariantMap& platform_data) {
    Activate(platform_data); // the program opens no files; a window is all there is to show
}

void WindowActivation::ActivateAction(const QString&, const QVariantList&,
                                      const QVariantMap& platform_data) {
    Activate(platform_data);
}

QVariantMap launch_platform_data() {
    QVariantMap data;
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert(activation_token, token);
    if (const QString id = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !id.isEmpty())
        data.insert(desktop_startup_id, id);
    return data;
}

void bring_to_front(QWidget* window, const QVariantMap& platform_data) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        const QString token = wayland_token(platform_data);
        if (token.isEmpty()) {
            QApplication::alert(window);
            return;
        }
        // Qt's Wayland window hands the compositor the token it finds here, then clears it.
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    } else if (activate_with_startup_id(window,
                                        platform_data.value(desktop_startup_id).toString())) {
        return;
    }
    window->activateWindow();
}

bool another_copy_on_the_bus() {
    // A session bus is named in the environment, or stands where systemd puts it; otherwise
    // asking would start one of its own (D-Bus's autolaunch on X).
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        (runtime.isEmpty() || !QFileInfo(runtime + QStringLiteral("/bus")).exists()))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || service_name().isEmpty())
        return false;
    return bus.interface()->isServiceRegistered(service_name()).value();
}

bool bring_running_copy_to_front(const QVariantMap& platform_data) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || service_name().isEmpty())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        service_name(), object_path(), QStringLiteral("org.freedesktop.Application"),
        QStringLiteral("Activate"));
    call << platform_data;
    // The running copy offers itself once its window is on screen; a copy started a moment
    // before this one may not have yet.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
        if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown"))
            return false;
        QThread::msleep(100);
    }
    return false;
}
