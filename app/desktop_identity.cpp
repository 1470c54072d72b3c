#include "app/desktop_identity.h"

#include "app/lazy_icon.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QImageReader>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>

// The icon resource lives in a static library of its own; naming its initialiser here is
// what makes the linker keep it. Q_INIT_RESOURCE must be used outside any namespace.
static void load_icon_resource() { Q_INIT_RESOURCE(kelvoth_icon); }

namespace {

// The launcher's name without ".desktop"; also the icon's name in the icon theme.
const QString app_id = QStringLiteral(KELVOTH_APP_ID);

QIcon built_in_icon() {
    const QString folder = QStringLiteral(":/") + app_id + QLatin1Char('/');
    QIcon icon;
    // The SVG needs Qt's SVG plugin, which is not always installed; the rendered sizes
    // always load.
    if (QImageReader::supportedImageFormats().contains("svg"))
        icon.addFile(folder + QStringLiteral("icon.svg"));
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(folder + QString::number(size) + QStringLiteral(".png"), QSize(size, size));
    return icon;
}

// Gives the windows their icon once the first window's first paint is done. No icon is on
// screen before a window is, and on X the window system takes every size, decoded and
// converted, when the icon is set: a fifth of start-up if done before the first paint. The
// icon is the program's own; searching the installed icon themes for it cost as much again.
class IconAfterFirstPaint final : public QObject {
public:
    explicit IconAfterFirstPaint(QObject* parent)
        : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            qApp->removeEventFilter(this);
            // Queued: the window's children are painted in the same pass, and the pass is
            // handed to the window system before the event loop runs anything queued.
            QTimer::singleShot(0, qApp,
                               [] { QApplication::setWindowIcon(lazy_icon(&built_in_icon)); });
            deleteLater();
        }
        return false;
    }
};

} // namespace

void set_desktop_identity(QApplication& application) {
    load_icon_resource();
    QApplication::setApplicationName(QStringLiteral("KELVOTH"));
    QApplication::setApplicationVersion(QStringLiteral(KELVOTH_VERSION));
    QApplication::setOrganizationName(QStringLiteral("KELVOTH"));
    QApplication::setOrganizationDomain(QStringLiteral("kelvoth.github.io"));
    QGuiApplication::setDesktopFileName(app_id);
    application.installEventFilter(new IconAfterFirstPaint(&application));
}
