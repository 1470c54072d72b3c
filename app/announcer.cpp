#include "app/announcer.h"

#include "app/assistive_events.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <QtGlobal>

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)

namespace {

// Qt before 6.8 has no announcement event. Orca speaks a notification when it is shown,
// without moving the focus or changing what the window shows: a child widget that is never on
// screen, with the notification role and the sentence as its name, stands in for one.
const QString region_name = QStringLiteral("kelvoth-announcement");

QAccessibleInterface* accessible_region(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String("QWidget") || object->objectName() != region_name)
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
}

} // namespace

#endif

void AccessibleAnnouncer::announce(QWidget* window, const QString& text) {
    if (!window || !assistive_technologies_listen())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(window, text);
    event.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
    tell_assistive_technologies(event);
#else
    // Qt keeps one copy of a factory however often it is installed.
    QAccessible::installFactory(accessible_region);
    auto* region = window->findChild<QWidget*>(region_name, Qt::FindDirectChildrenOnly);
    if (!region) {
        region = new QWidget(window);
        region->setObjectName(region_name);
        region->setFocusPolicy(Qt::NoFocus);
        region->hide();
    }
    region->setAccessibleName(text);
    QAccessibleEvent shown(region, QAccessible::ObjectShow);
    tell_assistive_technologies(shown);
#endif
}
