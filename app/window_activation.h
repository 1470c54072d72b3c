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
    void activated();

private:
    QWidget* window_;
};

// Asks the running copy to bring its window to the front, waiting a little for a copy that is
// still starting. False when no copy answered (no session bus, or none registered).
bool bring_running_copy_to_front();
