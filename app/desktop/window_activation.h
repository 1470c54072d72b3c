#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class QWidget;

// A second start usually means the user wants the window they already have. The running copy
// offers the desktop's standard activation interface on the session bus, under the program's
// application id; a second start asks it to bring its window to the front, and exits.
//
// A desktop lets a window take the focus only with the permission a launcher (or a clicked
// notice) gives: an xdg-activation token on Wayland, a startup id on X. The second start
// hands its own on in the call's platform data ("activation-token", "desktop-startup-id"), as
// the freedesktop.org application interface describes.
class WindowActivation : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit WindowActivation(QWidget* window);

    // Registers this copy on the session bus; false where there is no bus or the name is taken.
    bool offer();

public slots:
    void Activate(const QVariantMap& platform_data);
    void Open(const QStringList& uris, const QVariantMap& platform_data);
    void ActivateAction(const QString& action, const QVariantList& parameter,
                        const QVariantMap& platform_data);

signals:
    void activated(const QVariantMap& platform_data);

private:
    QWidget* window_;
};

// The permission this process was started with, as platform data. Read before QApplication
// is made: Qt takes DESKTOP_STARTUP_ID out of the environment while it starts.
QVariantMap launch_platform_data();

// Shows, raises and activates the window with the permission in `platform_data`. Without
// one, a Wayland window is marked as wanting attention, which is all a compositor allows.
void bring_to_front(QWidget* window, const QVariantMap& platform_data);

// Whether another copy owns the program's name on the session bus: one that runs although its
// lock file was deleted. Asks only a bus the environment names, never starting one.
bool another_copy_on_the_bus();

// Asks the running copy to bring its window to the front, handing on this start's
// permission, and waiting a little for a copy that is still starting. False when no copy
// answered (no session bus, or none registered).
bool bring_running_copy_to_front(const QVariantMap& platform_data);
