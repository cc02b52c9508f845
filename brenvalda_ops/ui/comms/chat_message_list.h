#pragma once

// The messages of one chat as the signed-in person sees them, oldest at the top: only the
// newest page is built at first, and older pages as the person scrolls up to them. A store
// change costs what it changed: a new message adds its bubble, a changed one is built again,
// and a message of another chat or a record the bubbles do not show changes nothing.

#include "comms/comms.h"
#include "model/record_changes.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class ChatBubble;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class RebuildGate;
class Repo;

class ChatMessageList : public QWidget {
    Q_OBJECT
public:
    // Messages built at a time, at the start and for each step up.
    static constexpr int pageSize = 40;

    ChatMessageList(Repo& repo, QString chatId, std::optional<QString> onBehalfOf, QWidget* parent = nullptr);

    // The chat's messages the person sees, and how many of the newest have a bubble.
    int messageCount() const { return static_cast<int>(entries_.size()); }
    int builtCount() const { return messageCount() - firstBuilt_; }
    // Whether a message from someone other than `userId`, timed after `readAt` (any time when
    // there is none), is among them.
    bool hasUnreadFor(const QString& userId, const std::optional<QDateTime>& readAt) const;
    QScrollArea* scrollArea() const { return scroll_; }
    // Builds the next page of older messages above those built, keeping the place in view.
    void buildOlder();

Q_SIGNALS:
    // Messages came or went (or the person's read mark moved): the view marks them read.
    void messagesChanged();

private:
    struct Entry {
        bool timed = false;
        qint64 at = 0;
        QString id;
        QString from;
        bool operator<(const Entry& other) const;
    };
    struct Row {
        QWidget* widget = nullptr;
        // What the bubble shows beside its own record: its side, its sender line and the read state.
        QString look;
        // What else its build read (the record itself, a mission's helicopter, the people).
        RecordInterest reads;
    };

    void noticed();
    void reloadAll();
    void applyMessages(const QSet<QString>& ids);
    std::optional<Entry> entryOf(const QString& id) const;
    qsizetype indexOf(const Entry& entry) const;
    void insertAt(qsizetype index, const Entry& entry);
    void removeAt(qsizetype index);
    QWidget* buildRow(qsizetype index, Row& row);
    void rebuildRow(qsizetype index);
    QString lookOf(qsizetype index);
    bool isMine(const ChatMessage& message) const;
    bool showsSender(qsizetype index) const;
    void refreshLooks(bool readers, bool senders);
    void rebuildStale();
    bool staleHeld() const;
    void showPage();
    void keepPlaceFromBottom();
    void scheduleOlder();
    bool wantsOlder() const;

    Repo& repo_;
    QString chatId_;
    std::optional<QString> onBehalfOf_;
    std::optional<QString> me_;
    std::optional<QDateTime> hiddenAt_;
    bool direct_ = false;
    std::optional<QString> baseId_;
    // Every message shown to the person, in time order; those from firstBuilt_ on have a bubble.
    std::vector<Entry> entries_;
    // The same by id, to find a message's place once it changed.
    QHash<QString, Entry> known_;
    qsizetype firstBuilt_ = 0;
    QHash<QString, Row> rows_;
    // Rows to build again once nothing the person does holds them.
    QSet<QString> stale_;
    RebuildGate* gate_ = nullptr;
    // For the looks of one pass: the chat's read marks and each sender's line.
    std::optional<QList<std::pair<QString, QDateTime>>> marks_;
    QHash<QString, QString> senders_;
    bool olderQueued_ = false;

    QStackedLayout* pages_ = nullptr;
    QWidget* blank_ = nullptr;
    QWidget* empty_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;
    QVBoxLayout* list_ = nullptr;
};
