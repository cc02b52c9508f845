#pragma once

// Every message the message bars of the program put up while the log lives, in order. A bar
// hides by itself after seconds of real time, which a loaded machine may spend elsewhere, and
// a second message may replace the first within one pass of the event loop: a test that must
// know a message was given reads it here, not off the bar.

#include "ui/widgets/message_bar.h"

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace UiTest {

class MessageLog : public QObject {
public:
    struct Message {
        QString text;
        bool error = false;
    };

    MessageLog()
    {
        qApp->installEventFilter(this);
        for (QWidget* w : QApplication::allWidgets())
            if (auto* bar = qobject_cast<MessageBar*>(w)) watch(bar);
    }
    ~MessageLog() override
    {
        qApp->removeEventFilter(this);
        for (const QPointer<MessageBar>& bar : bars_)
            if (bar) QObject::disconnect(bar, &MessageBar::shown, this, nullptr);
    }

    const QList<Message>& messages() const { return messages_; }
    QStringList texts() const
    {
        QStringList out;
        for (const Message& m : messages_) out << m.text;
        return out;
    }
    // The last message, or an empty one.
    Message last() const { return messages_.isEmpty() ? Message{} : messages_.last(); }
    // The first message given since `from` (an index into messages()) that holds the words.
    const Message* find(const QString& words, qsizetype from = 0) const
    {
        for (qsizetype i = from; i < messages_.size(); ++i)
            if (messages_[i].text.contains(words)) return &messages_[i];
        return nullptr;
    }
    void clear() { messages_.clear(); }

protected:
    // A bar is polished as it is first put up, before it tells of its first message.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish || event->type() == QEvent::Show)
            if (auto* bar = qobject_cast<MessageBar*>(watched)) watch(bar);
        return QObject::eventFilter(watched, event);
    }

private:
    void watch(MessageBar* bar)
    {
        if (bars_.contains(bar)) return;
        bars_ << bar;
        QObject::connect(bar, &MessageBar::shown, this, [this](const QString& text, bool error) { messages_.append({text, error}); });
    }

    QList<QPointer<MessageBar>> bars_;
    QList<Message> messages_;
};

} // namespace UiTest
