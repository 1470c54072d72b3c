#include "app/message_sink.h"

#include <QMessageBox>

void MessageBoxes::show(QWidget* parent, MessageKind kind, const QString& title,
                        const QString& text) {
    switch (kind) {
    case MessageKind::Warning: QMessageBox::warning(parent, title, text); break;
    case MessageKind::Error: QMessageBox::critical(parent, title, text); break;
    case MessageKind::Information: QMessageBox::information(parent, title, text); break;
    }
}
