#pragma once

#include <QString>

class QWidget;

enum class MessageKind { Warning, Error, Information };

// Modal message boxes; tests swap in a recorder so nothing blocks.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void show(QWidget* parent, MessageKind kind, const QString& title,
                      const QString& text) = 0;
};

class MessageBoxes final : public MessageSink {
public:
    void show(QWidget* parent, MessageKind kind, const QString& title,
              const QString& text) override;
};
