#include "app/message_sink.h"

#include "app/after_first_paint.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <utility>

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

bool MessageBoxes::ask(QWidget* parent, const QString& title, const QString& text,
                       const QString& keep, const QString& act) {
    // A standard question box: screen readers announce it and read its text, and closing it
    // gives the focus back to the widget that had it.
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton* keep_button = box.addButton(keep, QMessageBox::RejectRole);
    QPushButton* act_button = box.addButton(act, QMessageBox::AcceptRole);
    box.setDefaultButton(keep_button);
    box.setEscapeButton(keep_button);
    const QPointer<QMessageBox> outer = std::exchange(asking_, &box);
    box.exec();
    asking_ = outer;
    return box.clickedButton() == act_button;
}

void MessageBoxes::reword(const QString& text) {
    if (asking_)
        asking_->setText(text);
}
