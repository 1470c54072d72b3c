/*
 * Makes the label's own font bold, keeping its family and size; a parent owns the label.
 */
#include "app/estimates/caption.h"

#include <QLabel>

QLabel* new_caption(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}
