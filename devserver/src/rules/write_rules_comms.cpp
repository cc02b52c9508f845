// Write rules of communication: chat messages and read marks, notifications, the operation
// centre's regions, pre-alerts and phone fallback, the company frequencies and the manuals.

#include "rules/write_rule_areas.h"
#include "rules/write_rule_kit.h"

#include "comms/alarm.h"
#include "comms/coc_person.h"
#include "comms/comms_rules.h"
#include "comms/fallback.h"
#include "comms/manuals.h"
#include "duty/pre_mission.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/notification.h"
#include "planning/frequencies.h"
#include "roster/roster_notices.h"

namespace DevServer {

namespace CommsWriteRulesDetail {

using namespace WriteRuleKit;

// A chat message: sent in one's own name into a chat one may write in; afterwards each
// field by the mission right that governs it.
QString commsChatMessageRule(const WriteRequest& w)
{
    if (!w.writer) return QStringLiteral("you may not write chat messages");
    // Calls are recorded in their chats by the server when they end, never by a device.
    if (w.patch.field(QStringLiteral("call")) || ChatMessage(w.merged).kind() == ChatKind::call ||
        (w.stored && ChatMessage(*w.stored).kind() == ChatKind::call))
        return QStringLiteral("only the server records calls");
    const Person& writer = *w.writer;
    const auto namesWriter = [&](const QString& key) {
        const FieldValue* value = w.patch.field(key);
        return !value || value->v.is_null() || textOf(value->v) == w.writerId;
    };
    // A taking or a refusal: an object whose "userId" is the writer.
    const auto entryNamesWriter = [&](const Json& value) {
        return value.is_object() && JsonMembers::str(value.as_object(), "userId") == w.writerId;
    };
    if (!w.stored) {
        const ChatMessage sent(w.merged);
        if (!namesWriter(QStringLiteral("from"))) return QStringLiteral("\"from\" must name the signed-in user");
        std::optional<Person> behalf;
        if (const std::optional<QString> id = sent.onBehalfOf()) {
            behalf = Lookups::person(w.lookup, *id);
            if (!behalf) return QStringLiteral("you may not write for that person");
        }
        if (!CommsRules::canWrite(sent.chatId(), writer, w.lookup, w.now, behalf))
            return QStringLiteral("you may not write in this chat");
        if (sent.kind() == ChatKind::mission) {
            const std::optional<CocMission> mission = sent.mission();
            const Person& sender = behalf ? *behalf : writer;
            if (!mission || !CommsRules::canSendMission(sender, mission->baseId, w.lookup))
                return QStringLiteral("you may not send missions to this base");
        }
        return {};
    }
    const ChatMessage before(*w.stored);
    for (const auto& entry : w.patch.fields()) {
        const QString& key = entry.key;
        const bool clearing = entry.value.v.is_null();
        if (key == u"mission" || key == u"missionUpdatedBy" || key == u"missionUpdatedAt") {
            if (!CommsRules::canEditMission(writer, before, w.lookup)) return QStringLiteral("you may not change this mission");
        } else if (key == u"takenBy") {
            // Declining hands a mission back: its taker or the crew of the taking duty.
            const std::optional<Duty> taking = Lookups::duty(w.lookup, before.dutyId());
            const bool handsBack = clearing && (before.takenByUser() == w.writerId ||
                                                (taking && CrewAlarmRules::recipients(*taking).contains(w.writerId)));
            if (!handsBack && !CommsRules::canTake(writer, before, w.lookup, w.now))
                return QStringLiteral("you may not take this mission");
            if (!clearing && !entryNamesWriter(entry.value.v)) return QStringLiteral("\"takenBy\" must name the signed-in user");
        } else if (key.startsWith(u"declined.")) {
            const std::optional<Duty> duty = Lookups::duty(w.lookup, key.mid(9));
            if (!writer.canManagePeople() && !(duty && CrewAlarmRules::recipients(*duty).contains(w.writerId)))
                return QStringLiteral("only the crew of that duty may decline this mission for it");
            if (!clearing && !entryNamesWriter(entry.value.v)) return QStringLiteral("a refusal must name the signed-in user");
        } else if (key.startsWith(u"read.")) {
            if (key.mid(5) != w.writerId) return QStringLiteral("you may mark a mission read only for yourself");
        } else if (key == u"archivedAt") {
            // Archiving and unarchiving concern closed missions: whoever may reopen them.
            if (!CommsRules::canReopen(writer, before, w.lookup)) return QStringLiteral("you may not archive this mission");
        } else if (key == u"closedAt" || key == u"closedBy") {
            const bool allowed = clearing ? CommsRules::canReopen(writer, before, w.lookup)
                                          : CommsRules::canClose(writer, before, w.lookup);
            if (!allowed) return clearing ? QStringLiteral("you may not reopen this mission")
                                          : QStringLiteral("you may not close this mission");
            if (key == u"closedBy" && !clearing && !namesWriter(key))
                return QStringLiteral("\"closedBy\" must name the signed-in user");
        } else if (!CommsRules::canChangeMessage(writer, before)) {
            return QStringLiteral("only its sender may change this message");
        }
    }
    return {};
}

// A person's chat marks: their own; a people manager acting for an operation centre may record
// only the centre's joins of base chats.
QString commsChatReadRule(const WriteRequest& w)
{
    const QString owner = w.merged.id.startsWith(u"chatRead:") ? w.merged.id.mid(9) : QString();
    if (owner == w.writerId) return {};
    const std::optional<Person> centre = Lookups::person(w.lookup, owner);
    if (!w.writer || !centre || !CocPerson::canActFor(*w.writer, *centre))
        return QStringLiteral("only the person themself may write their chat marks");
    for (const auto& entry : w.patch.fields())
        if (!entry.key.startsWith(u"j.")) return QStringLiteral("for an operation centre only the joins of base chats may be written");
    return {};
}

// The fallback checklist by people managers; a run by those who may run the fallback, started
// in their own name.
QString commsFallbackRule(const WriteRequest& w)
{
    if (!w.writer) return QStringLiteral("you may not write the phone fallback");
    if (w.merged.id == u"ocFallback:checklist")
        return FallbackRules::canEdit(*w.writer) ? QString() : QStringLiteral("only people managers may change the fallback steps");
    if (!w.merged.id.startsWith(u"ocFallback:run:")) return QStringLiteral("not a fallback record");
    if (!FallbackRules::canRun(*w.writer)) return QStringLiteral("only the operation centre may run the phone fallback");
    if (namesSomeoneElse(w, QStringLiteral("startedBy"))) return QStringLiteral("\"startedBy\" must name the signed-in user");
    if (w.stored) {
        const std::optional<QString> starter = w.stored->str("startedBy");
        if (starter && *starter != w.writerId && !w.writer->canManagePeople())
            return QStringLiteral("only who started this run may continue it");
    }
    return {};
}

// A finished run is a record of what happened.
QString commsFallbackRecordRule(const WriteRequest& w)
{
    if (const QString refused = commsFallbackRule(w); !refused.isEmpty()) return refused;
    if (w.stored && w.merged.id.startsWith(FallbackRecords::runPrefix) && FallbackRun(*w.stored).finishedAt())
        return QStringLiteral("a finished fallback run is no longer changed");
    return {};
}

QString commsNotificationRule(const WriteRequest& w)
{
    if (!w.stored) {
        // Anyone may tell someone something, but only in their own name.
        if (namesSomeoneElse(w, QStringLiteral("by"))) return QStringLiteral("\"by\" must name the signed-in user");
        const AppNotification told(w.merged);
        if (told.kind() == NotificationKind::roster && !RosterNotices::canSendRosterNotice(w.writer, told.userId()))
            return QStringLiteral("only people who may edit the roster may tell others of roster changes");
        return {};
    }
    // Marked read or put away by the one it is addressed to.
    if (AppNotification(*w.stored).userId() != w.writerId || AppNotification(w.merged).userId() != w.writerId)
        return QStringLiteral("only its addressee may change a notification");
    return {};
}

// A roster notice's author is the stamp of its fields, so it carries no name of its own.
QString commsNoticeOfChangesRule(const WriteRequest& w)
{
    if (!w.stored && AppNotification(w.merged).kind() == NotificationKind::roster && w.patch.field(u"byName"))
        return QStringLiteral("a roster notice names no author: its author is the one who wrote it");
    return commsNotificationRule(w);
}

// A pre-alert of a mission: sent in one's own name by the operation centre of its base's region.
QString commsPreMissionRule(const WriteRequest& w)
{
    if (!w.writer || !CocPerson::canUseCoc(*w.writer)) return QStringLiteral("only the operation centre may send pre-alerts");
    if (namesSomeoneElse(w, QStringLiteral("createdBy"))) return QStringLiteral("\"createdBy\" must name the signed-in user");
    for (const SyncRecord* record : {w.stored, &w.merged})
        if (record)
            if (const QString base = record->str("baseId").value_or(QString());
                !base.isEmpty() && !CommsRules::canSendMission(*w.writer, base, w.lookup))
                return QStringLiteral("you may not send pre-alerts to this base");
    return {};
}

} // namespace CommsWriteRulesDetail

void addCommsWriteRules(WriteRules& rules)
{
    using namespace CommsWriteRulesDetail;
    rules.add(ChatMessage::recordType, commsChatMessageRule);
    rules.add(ChatRead::recordType, commsChatReadRule);
    rules.add(AppNotification::recordType, commsNoticeOfChangesRule);
    rules.add(FallbackRecords::recordType, commsFallbackRecordRule);
    rules.add(QStringLiteral("frequency"), [](const WriteRequest& w) {
        return FrequencyRules::canEdit(w.writer) ? QString() : QStringLiteral("only people managers may change the company frequencies");
    });
    // The regions decide which bases a centre sends missions to and who is in a region's chats.
    rules.add(CocRegion::recordType, serverOnly(QStringLiteral("only the server writes operation-centre regions")));
    rules.add(PreMission::recordType, commsPreMissionRule);
    rules.add(ManualFile::recordType, serverOnly(QStringLiteral("manuals are changed only through the server's manual requests")));
}

} // namespace DevServer
