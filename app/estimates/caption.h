#pragma once

class QLabel;
class QString;
class QWidget;

// A caption over a part of the Estimates window: its text in bold, above what it names.
QLabel* new_caption(QWidget* parent, const QString& text);
