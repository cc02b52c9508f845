/*
 * Finds the missions that concern a duty, writes the taking of one to the store, and draws the
 * entry that offers it. The button of an entry runs takeMission, whose takenBy field
 * activeMissionsFor reads back through takenByUser and dutyId, so a mission taken for a duty
 * leaves the waiting list and joins that duty's taken ones. The store is the link between the two:
 * the entry does not redraw itself after a take.
 */
#include "ui/mission/mission_take.h"

#include "comms/comms_lookups.h"
#include "comms/comms_rules.h"
#include "model/duty.h"
#include "model/lookups.h"
#include "model/person.h"
#include "services/repo.h"
#include "ui/comms/chat_messages.h"
#include "ui/comms/mission_card.h"
#include "ui/comms/position_card.h"
#include "ui/mission/mission_editor.h"
#include "ui/mission/mission_positions.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

QList<ChatMessage> MissionTake::activeMissionsFor(const RecordLookup& lookup, const Duty& duty, const QDateTime& now)
{
    QList<ChatMessage> taken;
    // One mission taken for this duty is enough to end the search, and the waiting ones are then
    // not returned. A mission taken for another duty appears in neither list: its duty id fails
    // here and takenByUser drops it below.
    for (const ChatMessage& m : OpenMissions::openMissions(lookup, now.toUTC(), 72LL * 3600 * 1000))
        if (m.takenByUser() && m.dutyId() == duty.id()) taken.append(m);
    if (!taken.isEmpty()) return taken;
    QList<ChatMessage> waiting;
    const QString base = duty.baseId();
    for (const ChatMessage& m : OpenMissions::openMissions(lookup, now.toUTC())) {
        const std::optional<CocMission> mission = m.mission();
        if (m.takenByUser() || !mission || mission->baseId != base) continue;
        // A refusal counts while an object stands under "declined." and the duty id. takeMission
        // writes null there, which fails this test.
        if (m.record()[QStringLiteral("declined.") + duty.id()].is_object()) continue;
        waiting.append(m);
    }
    return waiting;
}

QCoro::Task<bool> MissionTake::takeMission(QWidget* context, Repo& repo, QString messageId, bool ask, std::optional<QString> dutyId)
{
    // The question may stay open for long and the store can go meanwhile, in which case this
    // pointer reads null.
    QPointer<Repo> store(&repo);
    if (!repo.userId()) co_return false;
    if (ask && !co_await confirm(context, QStringLiteral("Take this mission?"), QString(), QStringLiteral("Take"))) co_return false;
    // Checked again because the person may have signed out while the question was open; the user
    // written below is the one signed in now.
    if (!store || !store->userId()) co_return false;
    const QString user = *store->userId();
    JsonObject taken{{"userId", toJson(user)}};
    if (dutyId) taken["dutyId"] = toJson(*dutyId);
    FieldChanges c;
    c.set("takenBy", Json(taken));
    if (dutyId) c.set(QStringLiteral("declined.") + *dutyId, Json());
    c.set(QStringLiteral("read.") + user, commsTimeText(commsNow(*store)));
    store->patch(ChatMessage::recordType, messageId, c);
    co_return true;
}

MissionTakeEntry::MissionTakeEntry(Repo& repo, const ChatMessage& message, std::optional<QString> dutyId, const QDateTime& now,
                                   QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("mission-entry"));
    auto* v = new QVBoxLayout(this);
    const std::optional<CocMission> mission = message.mission();
    auto* summary = new QLabel(mission ? mission->summary() : message.preview(repo));
    summary->setObjectName(QStringLiteral("mission-summary"));
    summary->setWordWrap(true);
    QFont f = summary->font();
    f.setBold(true);
    summary->setFont(f);
    v->addWidget(summary);
    if (mission && mission->position) v->addWidget(new PositionCard(&repo, *mission->position, true));
    if (const std::optional<QString> taker = message.takenByUser()) {
        const std::optional<Person> who = Lookups::person(repo, *taker);
        auto* taken = new QLabel(QStringLiteral("Taken by ") + (who ? who->fullName() : *taker));
        taken->setObjectName(QStringLiteral("mission-taken"));
        v->addWidget(taken);
    } else {
        const SyncRecord* me = repo.me();
        if (me && CommsRules::canTake(Person(*me), message, repo, now.toUTC())) {
            auto* take = new QPushButton(materialIcon(QStringLiteral("check_circle")), QStringLiteral("Take this mission"));
            take->setObjectName(QStringLiteral("mission-take"));
            take->setMinimumHeight(48);
            const QString id = message.id();
            connect(take, &QPushButton::clicked, this, [this, &repo, id, dutyId] { MissionTake::takeMission(this, repo, id, true, dutyId); });
            v->addWidget(take);
        }
    }
    if (QWidget* edit = editMissionButton(repo, message)) v->addWidget(edit);
}
