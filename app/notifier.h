#pragma once

#include <QString>

// Desktop notifications; tests swap in a recorder.
class Notifier {
public:
    virtual ~Notifier() = default;
    // Returns at once, whether or not anything shows the notice. The summary is plain
    // text; the body may be read as markup by some services.
    virtual void notify(const QString& summary, const QString& body) = 0;
};

// The freedesktop.org notification service (org.freedesktop.Notifications) on the
// session bus. The call is sent without waiting for its reply, so a missing bus or
// service, or a slow one, costs the program nothing: the notice just does not show.
class DBusNotifier final : public Notifier {
public:
    // app_id names the launcher (desktop-entry hint) and the icon.
    DBusNotifier(QString app_name, QString app_id);
    void notify(const QString& summary, const QString& body) override;

private:
    QString app_name_;
    QString app_id_;
};
