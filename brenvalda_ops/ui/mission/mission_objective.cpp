/*
 * Builds the card with a duty's active missions and their answer buttons, followed by the recently
 * closed missions of its base and those the duty declined. The caller hands in the active list;
 * the closed and declined lists are read from the repo while the card is built. Button handlers
 * hold record ids and a pointer to the repo rather than the records, so the repo must outlive the
 * card. The card does not redraw itself after a click: the handlers go through MissionActions, and
 * a newly built card shows the outcome.
 */
#include "ui/mission/mission_objective.h"

#include "comms/comms_lookups.h"
#include "comms/comms_rules.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/comms/chat_messages.h"
#include "ui/comms/mission_card.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/section_card.h"
#include "util/dates.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The fallback word keeps a title readable ("Closed: mission") for a message that carries no
// mission. Both lists that feed it here already skip such messages.
QString objectiveSummary(const ChatMessage& m)
{
    const std::optional<CocMission> mission = m.mission();
    return mission ? mission->summary() : QStringLiteral("mission");
}

// Gives an empty string for a message without a mission. That could equal the base id of a duty
// without a base, so the two list functions also test m.mission() themselves.
QString objectiveBase(const ChatMessage& m)
{
    const std::optional<CocMission> mission = m.mission();
    return mission ? mission->baseId : QString();
}

// One dense line: icon, title over an optional subtitle, an optional trailing button.
QWidget* objectiveLine(const QString& name, const QString& icon, const QString& title, const QString& subtitle, QPushButton* trailing)
{
    auto* line = new QWidget;
    line->setObjectName(name);
    auto* h = new QHBoxLayout(line);
    h->setContentsMargins(0, 2, 0, 2);
    h->addWidget(new IconLabel(icon, 20));
    auto* texts = new QVBoxLayout;
    auto* t = new QLabel(title);
    t->setObjectName(name + QStringLiteral("-title"));
    t->setWordWrap(true);
    texts->addWidget(t);
    // With an empty subtitle no label is made at all, so a lookup by the "-subtitle" name finds
    // nothing on such a line.
    if (!subtitle.isEmpty()) {
        auto* s = new QLabel(subtitle);
        s->setObjectName(name + QStringLiteral("-subtitle"));
        s->setEnabled(false);
        texts->addWidget(s);
    }
    h->addLayout(texts, 1);
    // Null means a line without a button. Otherwise the layout gives the button to the line as its
    // parent, and it is destroyed with the line.
    if (trailing) {
        trailing->setFlat(true);
        h->addWidget(trailing);
    }
    return line;
}

QWidget* objectiveEntry(Repo& repo, const Duty& duty, const ChatMessage& message, const QDateTime& now)
{
    auto* entry = new QWidget;
    entry->setObjectName(QStringLiteral("mission-entry-") + message.id());
    auto* v = new QVBoxLayout(entry);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(new MissionCard(repo, message, {.actions = false}));
    auto* row = new QWidget;
    // Taken by anyone counts, not just by the signed-in person. It names the row
    // "mission-accepted" and switches the Take button off.
    const bool taken = message.takenByUser().has_value();
    row->setObjectName(taken ? QStringLiteral("mission-accepted") : QStringLiteral("mission-answer"));
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    const std::optional<Person> me = repo.signedInPerson();
    const QString id = message.id();
    const QString dutyId = duty.id();
    // The handlers copy this pointer. Capturing the reference by value would copy the Repo itself.
    Repo* store = &repo;

    auto* take = new QPushButton(materialIcon(QStringLiteral("check")), QStringLiteral("Take this mission"));
    take->setObjectName(QStringLiteral("mission-accept"));
    take->setDefault(true);
    // The server takes a mission only from those the rules let take it: nobody else is
    // offered a button that could only be refused.
    take->setEnabled(!taken && me && CommsRules::canTake(*me, message, repo, now.toUTC()));
    // The button is also the context object of the connection, so the handler ends with it.
    // takeMission receives the same button as its widget.
    QObject::connect(take, &QPushButton::clicked, take, [take, store, id, dutyId] {
        MissionActions::takeMission(take, *store, id, {.ask = false, .dutyId = dutyId});
    });
    h->addWidget(take);

    auto* deny = new QPushButton(materialIcon(QStringLiteral("close")), QStringLiteral("Deny this mission"));
    deny->setObjectName(QStringLiteral("mission-decline"));
    // The message and the duty are looked up again at the click, because the card may be older
    // than the store. If either is gone the click does nothing. The final true declines; the Undo
    // button in card() makes the same call with false.
    QObject::connect(deny, &QPushButton::clicked, deny, [store, id, dutyId] {
        const std::optional<ChatMessage> m = CommsLookups::chatMessage(*store, id);
        const std::optional<Duty> d = Lookups::duty(*store, dutyId);
        if (m && d) MissionActions::declineMission(*store, *m, *d, true);
    });
    h->addWidget(deny);

    // Close is left out when the rules refuse it, while Take stays visible but disabled.
    if (me && CommsRules::canClose(*me, message, repo)) {
        auto* close = new QPushButton(materialIcon(QStringLiteral("task_alt")), QStringLiteral("Close this mission"));
        close->setObjectName(QStringLiteral("mission-close"));
        QObject::connect(close, &QPushButton::clicked, close, [close, store, id] { MissionActions::closeMission(close, *store, id); });
        h->addWidget(close);
    }
    h->addStretch(1);
    v->addWidget(row);
    return entry;
}

} // namespace

namespace MissionObjective {

// A refusal is a field of the mission's record named "declined." plus the duty's id. The lookup
// uses the id alone, as withPrefix leaves the prefix off its keys: for a duty "d7", the field
// "declined.d7" is found under "d7". A field that is present but null counts as not declined.
QList<ChatMessage> declinedFor(const Repo& repo, const Duty& duty, const QDateTime& now)
{
    QList<ChatMessage> out;
    const QString base = duty.baseId();
    for (const ChatMessage& m : OpenMissions::openMissions(repo, now.toUTC())) {
        if (objectiveBase(m) != base || !m.mission()) continue;
        const JsonObject declined = m.record().withPrefix(u"declined.");
        const auto it = declined.find(duty.id().toStdString());
        if (it != declined.end() && !it->value().is_null()) out << m;
    }
    return out;
}

// The limit is exclusive: a mission closed 21599 seconds ago is listed and one closed 21600
// seconds ago is not. A closing time ahead of `now` gives a negative distance and is listed too.
QList<ChatMessage> closedFor(const Repo& repo, const Duty& duty, const QDateTime& now)
{
    QList<ChatMessage> out;
    const QString base = duty.baseId();
    for (const ChatMessage& m : CommsLookups::missions(repo)) {
        const std::optional<QDateTime> closed = m.closedAt();
        if (!closed || m.record().has("archivedAt") || !m.mission() || objectiveBase(m) != base) continue;
        if (closed->secsTo(now.toUTC()) < closedListedSecs) out << m;
    }
    return out;
}

QWidget* card(Repo& repo, const Duty& duty, const QList<ChatMessage>& missions, const QDateTime& now)
{
    // The count covers the active missions passed in, not the closed or declined lines below them.
    // "Newest first" relies on the order of the caller's list, which is kept as it comes.
    const qsizetype n = missions.size();
    const QString subtitle = n == 0   ? QStringLiteral("No active mission for this duty.")
                             : n == 1 ? QStringLiteral("Shared with every device of the crew and the operations centre as it changes.")
                                      : QStringLiteral("%1 active missions, newest first.").arg(n);
    auto* c = new SectionCard(QStringLiteral("Mission objective"), {.subtitle = subtitle, .icon = QStringLiteral("flag_outlined")});
    c->setObjectName(QStringLiteral("mission-objective"));
    for (qsizetype i = 0; i < n; ++i) {
        // Dividers go between entries, so three missions get two of them.
        if (i > 0) {
            auto* divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            c->addWidget(divider);
        }
        c->addWidget(objectiveEntry(repo, duty, missions[i], now));
    }
    if (missions.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("No open mission for this base."));
        none->setObjectName(QStringLiteral("mission-none"));
        c->addWidget(none);
    }
    const std::optional<Person> me = repo.signedInPerson();
    Repo* store = &repo;
    for (const ChatMessage& m : closedFor(repo, duty, now)) {
        // closedBy holds a record id. The type is checked before the record is read as a Person; a
        // missing id, an unknown record or one of another type shows as "?".
        const std::optional<QString> by = m.record().str("closedBy");
        const SyncRecord* who = by ? repo.get(*by) : nullptr;
        const QString name = who && who->type == Person::recordType ? Person(*who).fullName() : QStringLiteral("?");
        // Stays null when the rules do not let this person reopen the mission, and objectiveLine
        // then draws the line without a button.
        QPushButton* reopen = nullptr;
        const QString id = m.id();
        if (me && CommsRules::canReopen(*me, m, repo)) {
            reopen = new QPushButton(QStringLiteral("Reopen"));
            reopen->setObjectName(QStringLiteral("mission-reopen-") + id);
            QObject::connect(reopen, &QPushButton::clicked, reopen, [reopen, store, id] { MissionActions::reopenMission(reopen, *store, id); });
        }
        c->addWidget(objectiveLine(QStringLiteral("mission-closed-") + id, QStringLiteral("cancel_outlined"),
                                   QStringLiteral("Closed: ") + objectiveSummary(m),
                                   QStringLiteral("by ") + name + QStringLiteral(" · ") + chatTime(m.closedAt(), toLocal(now)), reopen));
    }
    for (const ChatMessage& m : declinedFor(repo, duty, now)) {
        auto* undo = new QPushButton(QStringLiteral("Undo"));
        const QString id = m.id();
        const QString dutyId = duty.id();
        undo->setObjectName(QStringLiteral("mission-undecline-") + id);
        // Reads both records afresh like Deny does, and passes false to take the refusal back.
        QObject::connect(undo, &QPushButton::clicked, undo, [store, id, dutyId] {
            const std::optional<ChatMessage> fresh = CommsLookups::chatMessage(*store, id);
            const std::optional<Duty> d = Lookups::duty(*store, dutyId);
            if (fresh && d) MissionActions::declineMission(*store, *fresh, *d, false);
        });
        c->addWidget(objectiveLine(QStringLiteral("mission-declined-") + id, QStringLiteral("block"),
                                   QStringLiteral("Declined: ") + objectiveSummary(m), QString(), undo));
    }
    return c;
}

} // namespace MissionObjective
