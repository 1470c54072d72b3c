#include "app/desktop/desktop_identity.h"

#include "app/after_first_paint.h"
#include "app/desktop/lazy_icon.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QSize>
#include <QString>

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

} // namespace

QString desktop_app_id() { return app_id; }

void set_desktop_identity(QApplication& application) {
    load_icon_resource();
    QApplication::setApplicationName(QStringLiteral("KELVOTH"));
    QApplication::setApplicationVersion(QStringLiteral(KELVOTH_VERSION));
    QApplication::setOrganizationName(QStringLiteral("KELVOTH"));
    QApplication::setOrganizationDomain(QStringLiteral("kelvoth.github.io"));
    QGuiApplication::setDesktopFileName(app_id);
    // No icon is on screen before a window is, and on X the window system takes every size,
    // decoded and converted, when the icon is set: a fifth of start-up if done before the
    // first paint. The icon is the program's own; searching the installed icon themes for it
    // cost as much again.
    after_first_window_paint(
        [&application] { application.setWindowIcon(lazy_icon(&built_in_icon)); });
}
