#include "app/message_sink.h"

#include "app/after_first_paint.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace {

void show_box(QWidget* parent, MessageKind kind, const QString& title, const QString& text) {
    switch (kind) {
    case MessageKind::Warning: QMessageBox::warning(parent, title, text); break;
    case MessageKind::Error: QMessageBox::critical(parent, title, text); break;
    case MessageKind::Information: QMessageBox::information(parent, title, text); break;
    }
}

} // namespace

void MessageBoxes::show(QWidget* parent, MessageKind kind, const QString& title,
                        const QString& text) {
    // A box about a window not yet on screen (the start-up's) waits for it, to stand over it
    // rather than alone on an empty screen.
    if (parent && !parent->window()->isVisible()) {
        QPointer<QWidget> window = parent->window();
        after_first_paint(window,
                          [window, kind, title, text] { show_box(window, kind, title, text); });
        return;
    }
    show_box(parent, kind, title, text);
}
