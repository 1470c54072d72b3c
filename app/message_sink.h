#pragma once

#include <QPointer>
#include <QString>

class QMessageBox;
class QWidget;

enum class MessageKind { Warning, Error, Information };

// Modal message boxes; tests swap in a recorder so nothing blocks.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void show(QWidget* parent, MessageKind kind, const QString& title,
                      const QString& text) = 0;

    // Asks a question with two answers and waits for one: true for `act`, false for `keep`,
    // which is also the default and what Escape or closing the box gives.
    virtual bool ask(QWidget* parent, const QString& title, const QString& text,
                     const QString& keep, const QString& act) = 0;
    // The question being asked now, if any, says `text` instead: what it asks about has
    // grown while it waited for an answer.
    virtual void reword(const QString& text) = 0;
};

class MessageBoxes final : public MessageSink {
public:
    void show(QWidget* parent, MessageKind kind, const QString& title,
              const QString& text) override;
    bool ask(QWidget* parent, const QString& title, const QString& text, const QString& keep,
             const QString& act) override;
    void reword(const QString& text) override;

private:
    QPointer<QMessageBox> asking_;
};
