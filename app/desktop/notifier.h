#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

// Desktop notifications; tests swap in a recorder.
class Notifier {
public:
    virtual ~Notifier() = default;
    // Returns at once, whether or not anything shows the notice. The summary is plain
    // text; the body may be read as markup by some services. The notice stays until the
    // user dismisses it or it is withdrawn; a new one takes the place of the last.
    virtual void notify(const QString& summary, const QString& body) = 0;
    // Takes the last notice back: what it said is over.
    virtual void withdraw() = 0;

    // Called when the user clicks the notice, with the platform data that lets a window
    // take the focus (see bring_to_front).
    void on_clicked(std::function<void(const QVariantMap& platform_data)> clicked) {
        clicked_ = std::move(clicked);
    }

protected:
    void clicked(const QVariantMap& platform_data) const {
        if (clicked_)
            clicked_(platform_data);
    }

private:
    std::function<void(const QVariantMap&)> clicked_;
};

// The freedesktop.org notification service (org.freedesktop.Notifications) on the
// session bus. Calls are sent without waiting for their replies, so a missing bus or
// service, or a slow one, costs the program nothing: the notice just does not show.
class DBusNotifier final : public QObject, public Notifier {
    Q_OBJECT

public:
    // app_id names the launcher (desktop-entry hint) and the icon.
    DBusNotifier(QString app_name, QString app_id);
    void notify(const QString& summary, const QString& body) override;
    void withdraw() override;

private slots:
    void action_invoked(uint id, const QString& action);
    void activation_token(uint id, const QString& token);
    void notification_closed(uint id, uint reason);

private:
    void listen();
    void close(uint id);

    QString app_name_;
    QString app_id_;
    bool listening_ = false;
    // The shown notice's id, once the service has answered; 0 while none is shown.
    uint id_ = 0;
    // Counts notices asked for, so that an answer that comes after a withdrawal or a newer
    // notice is known for what it is.
    quint64 sent_ = 0;
    quint64 withdrawn_up_to_ = 0;
    QString token_; // the one sent with the click, just before it
};
