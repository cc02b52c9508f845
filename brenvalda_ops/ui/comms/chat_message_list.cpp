/*
 * Shows one chat as a scrolling column of bubbles and keeps it in step with the repo. The messages
 * stand sorted in entries_, with known_ holding the same entries by id, while rows_ has widgets
 * only for those from firstBuilt_ on; scrolling up builds older pages through scheduleOlder and
 * buildOlder. A repo change enters at noticed, which reloads everything, moves single messages
 * through applyMessages, or puts ids into stale_. The gate later calls rebuildStale to swap those
 * bubbles. entries_, known_, rows_ and firstBuilt_ must change together, since positions in the
 * layout are worked out from them.
 */
#include "ui/comms/chat_message_list.h"

#include "comms/comms_lookups.h"
#include "comms/comms_rules.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "services/repo_reads.h"
#include "ui/comms/chat_bubble.h"
#include "ui/comms/chat_messages.h"
#include "ui/theme/look_changes.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/live_swap.h"
#include "ui/widgets/rebuild_gate.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Holds the list at its newest message until the person scrolls it: the list grows over its
// first layouts (past its first range, when its scroll bar first shows) and as pictures load.
constexpr char kHeldAtEnd[] = "chatHeldAtEnd";
constexpr char kEndKeeper[] = "chat-end-keeper";

// May be called again while the list is already held: it then sets the flag, scrolls once more and
// leaves the existing keeper in place, so connections do not pile up.
void holdAtEnd(QScrollBar* bar)
{
    const auto toEnd = [bar] { bar->setValue(bar->maximum()); };
    bar->setProperty(kHeldAtEnd, true);
    QTimer::singleShot(0, bar, toEnd);
    if (bar->findChild<QObject*>(QLatin1String(kEndKeeper), Qt::FindDirectChildrenOnly)) return;
    auto* keeper = new QObject(bar);
    keeper->setObjectName(QLatin1String(kEndKeeper));
    // Queued: after whatever else follows the range.
    QObject::connect(bar, &QScrollBar::rangeChanged, keeper, toEnd, Qt::QueuedConnection);
    // actionTriggered comes from the person's scrolling and not from setValue, so the keeper's own
    // moves do not end the hold. Deleting the keeper cuts both connections, as it is their context
    // object.
    QObject::connect(bar, &QScrollBar::actionTriggered, keeper, [bar, keeper] {
        bar->setProperty(kHeldAtEnd, false);
        keeper->deleteLater();
    });
}

// A list still held at its end follows on, also before its first layout has put it there.
bool followsNewest(const QScrollBar* bar) { return bar->property(kHeldAtEnd).toBool() || bar->value() >= bar->maximum() - 4; }

// Keeps the view's distance from the end while bubbles go in above it (an older page), until
// the person scrolls or the list has settled.
class PlaceFromEnd : public QObject {
public:
    // With a maximum of 1000 and a value of 100 the distance is 900; when older bubbles raise the
    // maximum to 1600, the value becomes 700 and the same bubble stays in view. It must therefore
    // be created before the bubbles go in.
    explicit PlaceFromEnd(QScrollBar* bar) : QObject(bar), bar_(bar), fromEnd_(bar->maximum() - bar->value())
    {
        connect(bar, &QScrollBar::rangeChanged, this, [this] { bar_->setValue(bar_->maximum() - fromEnd_); });
        connect(bar, &QScrollBar::actionTriggered, this, &QObject::deleteLater);
        // Without an end, later growth at the bottom would also be taken for an older page and
        // shift the view.
        QTimer::singleShot(1000, this, &QObject::deleteLater);
    }

private:
    QScrollBar* bar_;
    int fromEnd_;
};

// What the bubbles read that their looks stand for (read marks, the crews of the day): a change
// there builds a bubble again only when its look changed.
bool readForLook(const QString& type)
{
    return type == ChatRead::recordType || type == QLatin1String("duty") || type == QLatin1String("roster");
}

// What is left marks a row stale at once in noticed; the types taken out here go through
// refreshLooks, which compares looks first. Otherwise one read mark would rebuild every bubble
// that had looked at read marks.
RecordInterest withoutLookReads(RecordInterest reads)
{
    for (auto it = reads.types.begin(); it != reads.types.end();)
        it = readForLook(*it) ? reads.types.erase(it) : std::next(it);
    std::erase_if(reads.indexReads, [](const RecordInterest::IndexRead& read) { return readForLook(read.spec->type()); });
    return reads;
}

} // namespace

// Messages without a time sort after all timed ones, so they stand at the newest end. The id
// breaks ties, which gives each message exactly one place and lets the binary searches find it.
bool ChatMessageList::Entry::operator<(const Entry& other) const
{
    if (timed != other.timed) return timed;
    if (timed && at != other.at) return at < other.at;
    return id < other.id;
}

ChatMessageList::ChatMessageList(Repo& repo, QString chatId, std::optional<QString> onBehalfOf, QWidget* parent)
    : QWidget(parent), repo_(repo), chatId_(std::move(chatId)), onBehalfOf_(std::move(onBehalfOf))
{
    setObjectName(QStringLiteral("chat-message-list"));
    pages_ = new QStackedLayout(this);
    blank_ = new QWidget(this);
    empty_ = new EmptyHint(QStringLiteral("chat_bubble_outline"), QStringLiteral("No messages yet. Say hello."), nullptr, this);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("chat-messages"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column_ = new QWidget(scroll_);
    list_ = new QVBoxLayout(column_);
    list_->setContentsMargins(12, 8, 12, 8);
    // The stretch stays at layout index 0: it pushes a short chat down to the bottom, and it is
    // why bubbles are inserted from index 1 on.
    list_->addStretch();
    scroll_->setWidget(column_);
    pages_->addWidget(blank_);
    pages_->addWidget(empty_);
    pages_->addWidget(scroll_);

    gate_ = new RebuildGate(this, [this] { return staleHeld(); }, [this] { rebuildStale(); });
    QScrollBar* bar = scroll_->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &ChatMessageList::scheduleOlder);
    connect(bar, &QScrollBar::rangeChanged, this, &ChatMessageList::scheduleOlder);
    connect(&repo_, &Repo::changed, this, &ChatMessageList::noticed);
    // The bubbles hold the look's colours.
    onLookChange(this, [this] {
        for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) stale_.insert(it.key());
        gate_->request();
    });
    reloadAll();
}

// Walks back from the newest and stops at the first timed message not after readAt. With readAt
// 100 and messages at 90 from someone else and 110 from the user, 110 is passed over as their own
// and 90 ends the search with false. Without a readAt, any timed message from another person
// counts.
bool ChatMessageList::hasUnreadFor(const QString& userId, const std::optional<QDateTime>& readAt) const
{
    const qint64 after = readAt ? readAt->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (!it->timed) continue;
        if (it->at <= after) return false;
        if (it->from != userId) return true;
    }
    return false;
}

// Nullopt means that the message has no place in this list: it is gone, is another type of record,
// belongs to another chat, or is not later than hiddenAt_. A message without a time is kept even
// when hiddenAt_ is set.
std::optional<ChatMessageList::Entry> ChatMessageList::entryOf(const QString& id) const
{
    const SyncRecord* record = repo_.get(id);
    if (!record || record->type != ChatMessage::recordType) return std::nullopt;
    const ChatMessage message(*record);
    if (message.chatId() != chatId_) return std::nullopt;
    const std::optional<QDateTime> at = message.at();
    if (hiddenAt_ && at && *at <= *hiddenAt_) return std::nullopt;
    return Entry{.timed = at.has_value(), .at = at ? at->toMSecsSinceEpoch() : 0, .id = id, .from = message.from()};
}

// Needs the entry with the time under which it was filed, so callers pass the one from known_; a
// fresh entry with a changed time would be sought in the wrong place. Gives -1 when it is not
// there.
qsizetype ChatMessageList::indexOf(const Entry& entry) const
{
    const auto at = std::lower_bound(entries_.begin(), entries_.end(), entry);
    return at != entries_.end() && at->id == entry.id ? at - entries_.begin() : -1;
}

// Starts again from nothing, for a new user or when changed regions or a new hiding time can alter
// the whole list. The old widgets are deleted later, not at once, as this can run inside a signal.
void ChatMessageList::reloadAll()
{
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it) {
        it->widget->hide();
        it->widget->setParent(nullptr);
        it->widget->deleteLater();
    }
    rows_.clear();
    stale_.clear();
    entries_.clear();
    known_.clear();
    firstBuilt_ = 0;
    marks_.reset();
    senders_.clear();
    me_ = repo_.userId();
    if (!me_ || !Lookups::person(repo_, me_)) {
        me_.reset();
        showPage();
        return;
    }
    // Must be set before the entries are made, because entryOf filters by it.
    hiddenAt_ = CommsLookups::chatHiddenAt(repo_, *me_, chatId_);
    baseId_ = ChatIds::baseOf(chatId_);
    // Only a chat between persons counts as direct: no region, base or company chat, and none kept
    // on behalf of someone. Its bubbles show no sender.
    direct_ = !CommsLookups::cocRegion(repo_, ChatIds::alpineOf(chatId_).value_or(chatId_)) && !baseId_ &&
              !ChatIds::isCompany(chatId_) && !onBehalfOf_;
    const QList<const SyncRecord*> records = repo_.indexed(ChatMessage::byChat(), chatId_);
    entries_.reserve(records.size());
    for (const SyncRecord* record : records)
        if (std::optional<Entry> entry = entryOf(record->id)) entries_.push_back(std::move(*entry));
    std::sort(entries_.begin(), entries_.end());
    known_.reserve(static_cast<qsizetype>(entries_.size()));
    for (const Entry& entry : entries_) known_.insert(entry.id, entry);
    // Only the last page gets widgets. With 120 messages and a page of 50, for example,
    // firstBuilt_ would be 70 and the entries 0 to 69 would wait without a bubble.
    firstBuilt_ = std::max<qsizetype>(0, static_cast<qsizetype>(entries_.size()) - pageSize);
    for (qsizetype i = firstBuilt_; i < static_cast<qsizetype>(entries_.size()); ++i) {
        Row& row = rows_[entries_[i].id];
        row.widget = buildRow(i, row);
        list_->addWidget(row.widget);
        row.widget->show();
    }
    holdAtEnd(scroll_->verticalScrollBar());
    showPage();
    Q_EMIT messagesChanged();
}

void ChatMessageList::showPage()
{
    pages_->setCurrentWidget(!me_ ? blank_ : entries_.empty() ? empty_ : static_cast<QWidget*>(scroll_));
}

// In a chat kept on behalf of someone, messages from that person and those others wrote for them
// also count as own.
bool ChatMessageList::isMine(const ChatMessage& message) const
{
    return message.from() == me_ ||
           (onBehalfOf_ && (message.from() == *onBehalfOf_ || message.onBehalfOf() == onBehalfOf_));
}

// Compares with the entry before, whether or not that one has a bubble, so building an older page
// does not change the look of those already shown.
bool ChatMessageList::showsSender(qsizetype index) const
{
    return !direct_ && (index == 0 || entries_[index - 1].from != entries_[index].from);
}

// Sums up as text what a bubble shows beyond its content, so that two states can be compared
// without building a widget. An own message below another own one, read by two, gives "m-|read 2".
// The first letter must stay m or o, since refreshLooks reads it.
QString ChatMessageList::lookOf(qsizetype index)
{
    const Entry& entry = entries_[index];
    const SyncRecord* record = repo_.get(entry.id);
    if (!record) return {};
    const ChatMessage message(*record);
    const bool mine = isMine(message);
    const bool sender = showsSender(index);
    QString look = QString(mine ? u'm' : u'o') + QString(sender ? u's' : u'-');
    if (sender && !mine) {
        const QString key = entry.from + u'\n' + message.onBehalfOf().value_or(QString()) + u'\n' + CommsRules::senderOf(message);
        // Bubbles with the same author, the same represented person and the same stated sender
        // share one lookup; noticed and rebuildStale empty the cache.
        auto it = senders_.find(key);
        if (it == senders_.end()) {
            const ChatBubbles::SenderLine line = ChatBubbles::senderLine(repo_, message, baseId_, commsNow(repo_));
            it = senders_.insert(key, line.text + u'\n' + line.badge.value_or(QString()) + (line.centreBadge ? u'c' : u'-'));
        }
        look += u'|' + *it;
    }
    if (mine && !message.isDeleted()) {
        // A refusal takes precedence over waiting, and readers are counted only once neither
        // applies.
        if (const std::optional<QString> refused = repo_.refusalOf(entry.id)) {
            look += QStringLiteral("|refused ") + *refused;
        } else if (repo_.hasPending(entry.id)) {
            look += QStringLiteral("|pending");
        } else {
            if (!marks_) marks_ = CommsLookups::readMarksOf(repo_, chatId_);
            look += QStringLiteral("|read ") + QString::number(CommsLookups::readersOf(repo_, message, *marks_).size());
        }
    }
    return look;
}

// The record must exist, as it is dereferenced unchecked; callers pass an index whose entry is
// current. The caller stores the widget in the row, while reads and look are filled in here.
QWidget* ChatMessageList::buildRow(qsizetype index, Row& row)
{
    const Entry& entry = entries_[index];
    const ChatMessage message(*repo_.get(entry.id));
    const bool mine = isMine(message);
    auto* widget = new QWidget(column_);
    widget->setObjectName(QStringLiteral("message-row-") + entry.id);
    auto* line = new QHBoxLayout(widget);
    line->setContentsMargins(0, 0, 0, 0);
    {
        // The scope gathers what the bubble reads while it is being built. lookOf is called after
        // it, so its own reads do not become reasons to rebuild.
        RepoReads reads(&repo_);
        auto* bubble = new ChatBubble(repo_, message, mine, showsSender(index), baseId_, commsNow(repo_), widget);
        if (mine) line->addStretch();
        line->addWidget(bubble);
        if (!mine) line->addStretch();
        row.reads = withoutLookReads(reads.reads());
    }
    row.look = lookOf(index);
    return widget;
}

// Leaves known_ to the caller. With firstBuilt_ at 70, a message put in at 40 only moves
// firstBuilt_ to 71, while one put in at 72 gets a bubble at layout index 3, after the stretch and
// two others.
void ChatMessageList::insertAt(qsizetype index, const Entry& entry)
{
    entries_.insert(entries_.begin() + index, entry);
    // Older than every bubble built, it waits for the person to scroll up to it.
    if (index < firstBuilt_ || (index == firstBuilt_ && firstBuilt_ > 0)) {
        ++firstBuilt_;
        return;
    }
    Row& row = rows_[entry.id];
    row.widget = buildRow(index, row);
    list_->insertWidget(1 + static_cast<int>(index - firstBuilt_), row.widget);
    row.widget->show();
}

void ChatMessageList::removeAt(qsizetype index)
{
    // A copy, because the erase below destroys the entry that holds the id.
    const QString id = entries_[index].id;
    entries_.erase(entries_.begin() + index);
    if (index < firstBuilt_) {
        --firstBuilt_;
        return;
    }
    stale_.remove(id);
    if (QWidget* widget = rows_.take(id).widget) {
        list_->removeWidget(widget);
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
    }
}

void ChatMessageList::applyMessages(const QSet<QString>& ids)
{
    QScrollBar* bar = scroll_->verticalScrollBar();
    // Measured before anything moves, since new bubbles change the range and a list at its end
    // would no longer look like it.
    const bool follow = followsNewest(bar);
    bool cameOrWent = false;
    QSet<QString> neighbours;
    const auto touchNeighbour = [&](qsizetype index) {
        if (index >= firstBuilt_ && index < static_cast<qsizetype>(entries_.size())) neighbours.insert(entries_[index].id);
    };
    for (const QString& id : ids) {
        // Where it stood, found by its place in the order as it was.
        qsizetype was = -1;
        if (const auto it = known_.constFind(id); it != known_.constEnd()) was = indexOf(*it);
        const std::optional<Entry> now = entryOf(id);
        // Neither entry sorts before the other, so the time is unchanged. A new time or another
        // author takes the message out and puts it in again, because its place or the next
        // bubble's sender line may change.
        if (was >= 0 && now && !(entries_[was] < *now) && !(*now < entries_[was]) && entries_[was].from == now->from) {
            // In place: only its bubble is built again.
            if (was >= firstBuilt_) stale_.insert(id);
            continue;
        }
        if (was >= 0) {
            removeAt(was);
            known_.remove(id);
            // After the removal this index belongs to the message that followed.
            touchNeighbour(was);
            cameOrWent = true;
        }
        if (now) {
            const auto at = std::lower_bound(entries_.begin(), entries_.end(), *now);
            const qsizetype index = at - entries_.begin();
            insertAt(index, *now);
            known_.insert(id, *now);
            touchNeighbour(index + 1);
            cameOrWent = true;
        }
    }
    // The bubble after one that came or went may now show its sender, or no longer.
    for (const QString& id : neighbours) {
        // Looked up afresh because later insertions and removals shift the indexes; a neighbour
        // that has gone meanwhile is no longer in rows_.
        const qsizetype index = indexOf(known_.value(id));
        if (index >= firstBuilt_ && rows_.contains(id) && lookOf(index) != rows_[id].look) stale_.insert(id);
    }
    if (cameOrWent) {
        showPage();
        if (follow) holdAtEnd(bar);
        Q_EMIT messagesChanged();
    }
}

// A change in readers can alter only own bubbles, a change in senders only those of others, so the
// rest are skipped without working out their look.
void ChatMessageList::refreshLooks(bool readers, bool senders)
{
    for (qsizetype i = firstBuilt_; i < static_cast<qsizetype>(entries_.size()); ++i) {
        const QString& id = entries_[i].id;
        if (stale_.contains(id)) continue;
        const Row& row = rows_[id];
        const bool mine = row.look.startsWith(u'm');
        if (!(readers && mine) && !(senders && !mine)) continue;
        if (lookOf(i) != row.look) stale_.insert(id);
    }
}

// The caches go first, since everything below may read through them. Messages are put in place
// before the looks are compared, because a look depends on the entry before it.
void ChatMessageList::noticed()
{
    const RecordChanges& changes = repo_.changes();
    marks_.reset();
    senders_.clear();
    if (repo_.userId() != me_ || changes.touches(QStringLiteral("region"))) return reloadAll();
    if (!me_) return;
    if (changes.touchesRecord(ChatRead::idFor(*me_))) {
        // Deleting the chat for oneself hides what was before.
        if (CommsLookups::chatHiddenAt(repo_, *me_, chatId_) != hiddenAt_) return reloadAll();
        Q_EMIT messagesChanged();
    }
    if (changes.touches(ChatMessage::recordType)) {
        // Only when a message of this chat came, went or changed, by the index's keys.
        bool ours = changes.unindexed.contains(ChatMessage::recordType);
        if (!ours) {
            const auto keys = changes.keys.find(&ChatMessage::byChat());
            const std::string key = chatId_.toStdString();
            ours = keys == changes.keys.end() || std::binary_search(keys->second.begin(), keys->second.end(), key);
        }
        if (ours) {
            QSet<QString> ids;
            // known_ catches messages that left the chat or were deleted, entryOf those that are
            // new to it.
            for (const QString& id : changes.ids)
                if (known_.contains(id) || entryOf(id)) ids.insert(id);
            if (!ids.isEmpty()) applyMessages(ids);
        }
    }
    for (auto it = rows_.cbegin(); it != rows_.cend(); ++it)
        if (!stale_.contains(it.key()) && it->reads.concernsRecords(changes)) stale_.insert(it.key());
    // Changes beside the records count here too, as an own bubble's look also tells whether its
    // message is waiting or refused.
    const bool readers = changes.touches(ChatRead::recordType) || changes.besideRecords();
    const bool senders = changes.touchesAny({QStringLiteral("user"), QStringLiteral("duty"), QStringLiteral("roster")});
    if (readers || senders) refreshLooks(readers, senders);
    if (!stale_.isEmpty()) gate_->request();
}

// Tells the gate whether a stale bubble is in use just now; stale ids without a row do not count.
bool ChatMessageList::staleHeld() const
{
    for (const QString& id : stale_)
        if (const auto it = rows_.constFind(id); it != rows_.constEnd() && LiveSwap::holdOf(it->widget) != LiveSwap::Hold::none)
            return true;
    return false;
}

void ChatMessageList::rebuildStale()
{
    marks_.reset();
    senders_.clear();
    // The set is taken out first, so that a bubble that cannot be swapped can go back into stale_
    // during the loop.
    const QSet<QString> stale = std::exchange(stale_, {});
    for (const QString& id : stale) {
        const auto it = rows_.find(id);
        if (it == rows_.end()) continue;
        const qsizetype index = indexOf(known_.value(id));
        // Also covers -1, for a message that is no longer in the list.
        if (index < firstBuilt_) continue;
        Row next;
        QWidget* widget = buildRow(index, next);
        if (!LiveSwap::replace(list_, it->widget, widget)) {
            // The person types in it (nothing of a bubble takes typing today): once they leave.
            stale_.insert(id);
            gate_->waitForFocus();
            continue;
        }
        next.widget = widget;
        *it = std::move(next);
    }
}

bool ChatMessageList::wantsOlder() const
{
    if (firstBuilt_ == 0) return false;
    const QScrollBar* bar = scroll_->verticalScrollBar();
    // At the newest, older ones are wanted only to fill the view.
    if (bar->property(kHeldAtEnd).toBool()) return bar->maximum() == 0;
    // Asks for the next page within one view height of the top: with a view 600 high, a value of
    // 500 is near enough and 700 is not.
    return bar->value() <= scroll_->viewport()->height();
}

// Both scroll bar signals lead here, often several at a time; the flag lets one queued run stand
// for them all. The wish is checked again in that run, as the view may have moved. The new page
// changes the range, which leads back here until the view is filled.
void ChatMessageList::scheduleOlder()
{
    if (olderQueued_ || !wantsOlder()) return;
    olderQueued_ = true;
    QMetaObject::invokeMethod(this, [this] {
        olderQueued_ = false;
        if (wantsOlder()) buildOlder();
    }, Qt::QueuedConnection);
}

void ChatMessageList::buildOlder()
{
    if (firstBuilt_ == 0) return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    // Not while the list is held at its end, where the keeper sets the position and the two would
    // pull against each other.
    if (!bar->property(kHeldAtEnd).toBool()) new PlaceFromEnd(bar);
    const qsizetype from = std::max<qsizetype>(0, firstBuilt_ - pageSize);
    // Goes from newer to older and inserts each at index 1, pushing the one before down: 69, then
    // 68 above it, which leaves the page in order.
    for (qsizetype i = firstBuilt_ - 1; i >= from; --i) {
        Row& row = rows_[entries_[i].id];
        row.widget = buildRow(i, row);
        list_->insertWidget(1, row.widget);
        row.widget->show();
    }
    firstBuilt_ = from;
}
