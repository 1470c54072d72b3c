#include "app/window_activation.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>

namespace {

QString service_name() { return QGuiApplication::desktopFileName(); }

// "io.github.kelvoth.Kelvoth" -> "/io/github/kelvoth/Kelvoth", as the interface asks.
QString object_path() {
    return QLatin1Char('/') + service_name().replace(QLatin1Char('.'), QLatin1Char('/'));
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

void WindowActivation::Activate(const QVariantMap&) {
    window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window_->show();
    window_->raise();
    window_->activateWindow();
    emit activated();
}

void WindowActivation::Open(const QStringList&, const QVariantMap& platform_data) {
    Activate(platform_data); // the program opens no files; a window is all there is to show
}

void WindowActivation::ActivateAction(const QString&, const QVariantList&,
                                      const QVariantMap& platform_data) {
    Activate(platform_data);
}

bool bring_running_copy_to_front() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || service_name().isEmpty())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        service_name(), object_path(), QStringLiteral("org.freedesktop.Application"),
        QStringLiteral("Activate"));
    call << QVariantMap();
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
