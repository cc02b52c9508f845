#pragma once

// One message of a chat view: own messages on the right, others' on the left; who wrote it (for
// whom, in which crew seat), the content by kind, the time, the options (forward, remove) and,
// for own messages, whether it reached the server and who has read it.

#include "comms/comms.h"

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>
#include <utility>

class Repo;
class QHBoxLayout;
class QVBoxLayout;
struct ColorScheme;

namespace ChatBubbles {

// The sender line: the author, and " for " the centre only when the author may act for it (the
// author being the stamp's, not the self-declared "from"); "Operation Center" badge likewise.
struct SenderLine {
    QString text;
    std::optional<QString> badge;
    bool centreBadge = false;
};
SenderLine senderLine(const Repo& repo, const ChatMessage& message, const std::optional<QString>& baseId, const QDateTime& now);

// The readers a read state shows: none while the message waits in the outbox.
QList<std::pair<QDateTime, QString>> shownReaders(const Repo& repo, const ChatMessage& message);

bool hasOptions(const ChatMessage& message);
bool mayRemove(const ChatMessage& message, bool mine);

} // namespace ChatBubbles

class ChatBubble : public QFrame {
    Q_OBJECT
public:
    ChatBubble(Repo& repo, const ChatMessage& message, bool mine, bool showSender, std::optional<QString> baseId,
               const QDateTime& now, QWidget* parent = nullptr);

    const QString& messageId() const { return messageId_; }
    bool isMine() const { return mine_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void addSenderRow(QVBoxLayout* layout, const ChatMessage& message, const std::optional<QString>& baseId, const QDateTime& now,
                      const ColorScheme& s);
    QWidget* removedContent(const ColorScheme& s);
    QWidget* contentOf(const ChatMessage& message, ChatKind kind);
    QWidget* imageContent(const ChatMessage& message);
    void addFooter(QVBoxLayout* layout, const ChatMessage& message, const ColorScheme& s);
    void addReadState(QHBoxLayout* footer, const ChatMessage& message, const ColorScheme& s);
    QCoro::Task<> openOptions();
    QCoro::Task<> showReaders();

    Repo& repo_;
    QString messageId_;
    bool mine_;
    bool options_;
    qint64 pressedAt_ = -1;
    QColor background_;
};
