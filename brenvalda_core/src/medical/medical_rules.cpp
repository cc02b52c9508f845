/*
 * Decides who may open, sign or receive patient data, and keeps the creation and signature times
 * of a sheet consistent after a write. The access checks go from the widest right to the narrowest
 * and stop at the first that settles the question. Summaries and mission messages share one rule
 * for the people of a base, each giving it the base and the moment to judge by. afterWrite stores
 * nothing itself: it returns the changes for its caller to apply.
 */
#include "medical/medical_rules.h"

#include "comms/coc_person.h"
#include "comms/comms.h"
#include "comms/comms_rules.h"
#include "duty/duty_rules.h"
#include "flight/flight_log.h"
#include "model/duty.h"
#include "model/lookups.h"
#include "util/dates.h"

#include <algorithm>

bool MedicalRules::archived(const std::optional<QString>& createdAt, const std::optional<QDateTime>& now)
{
    if (!createdAt) return false;
    const std::optional<qint64> created = FlightTime::parseMicros(toJson(*createdAt));
    if (!created) return false;
    // Both sides are in microseconds. The limit itself counts as archived: a sheet created on 1
    // March at 09:00 UTC is archived from 11 March at 09:00 UTC. A creation time in the future
    // gives a negative age and is not archived.
    return now.value_or(QDateTime::currentDateTimeUtc()).toMSecsSinceEpoch() * 1000 - *created >= 10LL * 86'400'000'000;
}

bool MedicalRules::canOpenArchived(const std::optional<Person>& person) { return person && person->canManagePeople(); }

bool MedicalRules::canChangeSigned(const std::optional<Person>& person) { return person && person->canManagePeople(); }

// An absent person passes this test but is refused by canAccess, so signing needs both to be
// asked.
bool MedicalRules::canSign(const std::optional<Person>& person) { return !(person && person->isSecretary()); }

bool MedicalRules::canAccess(const std::optional<Person>& person, const std::optional<QString>& dutyId,
                             const RecordLookup& store, const std::optional<QString>& createdAt,
                             const std::optional<QDateTime>& now)
{
    if (!person) return false;
    // Has to stand before the archive test, which would otherwise shut the managers out of old
    // sheets. Secretaries come after it, so they lose a sheet on the same day as its crew.
    if (canOpenArchived(person)) return true;
    if (archived(createdAt, now)) return false;
    if (person->isSecretary()) return true;
    const std::optional<Duty> duty = Lookups::duty(store, dutyId);
    if (!duty || duty->isDeleted()) return false;
    // Being on the crew is not enough: another role gives no access, and neither does having no
    // role on the duty.
    const std::optional<CrewRole> role = duty->roleOf(person->id());
    return role == CrewRole::doctor || role == CrewRole::nurse;
}

namespace {

bool medicalRulesOffice(const Person& person) { return person.canManagePeople() || person.isSecretary(); }

// Those of the base beside the office when the mission was flown: its operation centre, its
// station logins, and those doing crew work who were on its rosters or open duties from the
// day before to the day after, or had joined its chat. Judged at the mission's time, not at
// the reading's: a crew that works at a base later is not given its earlier patients.
bool medicalRulesOfBase(const Person& person, const QString& baseId, const RecordLookup& store, const QDateTime& at)
{
    // Stops a record that names no base before its empty id is compared with anything.
    if (baseId.isEmpty() || !person.active()) return false;
    if (CocPerson::isCoc(person) && CommsRules::canSendMission(person, baseId, store)) return true;
    // A station login is settled by its own base here and does not go on to the crew rules below.
    if (person.isStation()) return person.record().str("stationBaseId") == baseId;
    if (!person.seesCrewWork()) return false;
    return CommsRules::baseCrew(baseId, store, at).contains(person.id()) || CommsRules::joinedBase(person.id(), baseId, store, at);
}

// Noon of the duty's day, local time: the middle of the days its crews work.
QDateTime medicalRulesDayOf(const Duty& duty, const std::optional<QDateTime>& now)
{
    const std::optional<QDate> day = tryParseIsoDay(duty.date());
    // A duty whose date cannot be read is judged at the present moment instead.
    if (!day) return now.value_or(QDateTime::currentDateTimeUtc());
    // For a duty dated 2024-03-05, in a zone one hour ahead of UTC, this gives 11:00 UTC on that
    // day.
    return QDateTime(*day, QTime(12, 0), localZone()).toUTC();
}

} // namespace

bool MedicalRules::receivesSummary(const std::optional<Person>& person, const std::optional<QString>& dutyId,
                                   const RecordLookup& store, const std::optional<QDateTime>& now)
{
    if (!person) return false;
    if (medicalRulesOffice(*person)) return true;
    const std::optional<Duty> duty = Lookups::duty(store, dutyId);
    // Without the duty there is neither a crew nor a base to judge by, so only the office, let
    // through above, receives the summary.
    if (!duty) return false;
    return DutyRules::canChange(*person, *duty, store) ||
           medicalRulesOfBase(*person, duty->baseId(), store, medicalRulesDayOf(*duty, now));
}

bool MedicalRules::receivesMission(const std::optional<Person>& person, const SyncRecord& record, const RecordLookup& store,
                                   const std::optional<QDateTime>& now)
{
    if (!person) return false;
    if (medicalRulesOffice(*person)) return true;
    const ChatMessage message(record);
    if (CommsRules::senderOf(message) == person->id() || message.recipients().contains(person->id())) return true;
    // A message not yet tied to a duty, or whose duty is not found, skips this test and can still
    // pass by its base.
    if (const std::optional<Duty> duty = Lookups::duty(store, message.dutyId()); duty && DutyRules::canChange(*person, *duty, store))
        return true;
    const std::optional<CocMission> mission = message.mission();
    QString baseId = mission ? mission->baseId : QString();
    // When the chat gives no base either, the id stays empty and medicalRulesOfBase refuses.
    if (baseId.isEmpty()) baseId = ChatIds::baseOf(message.chatId()).value_or(QString());
    const QDateTime at = message.at().value_or(now.value_or(QDateTime::currentDateTimeUtc()));
    return medicalRulesOfBase(*person, baseId, store, at);
}

bool MedicalSigning::isContentKey(const QString& key)
{
    // Names the exceptions and not the content, so a field newly added to the sheet counts as
    // content and its change ends a signature.
    return key != u"createdAt" && key != u"signedAt" && key != u"signedBy" && key != u"_deleted";
}

FieldChanges MedicalSigning::afterWrite(const SyncRecord* before, const SyncRecord& after, const QStringList& changedKeys,
                                        const QDateTime& now)
{
    FieldChanges out;
    if (after.isDeleted()) return out;
    // One time serves both fields, so a sheet that is signed in its first write gets equal
    // creation and signing times.
    const Json stamp = FlightTime::isoUtcJson(now);
    // Retention runs from the first creation time; a later one sent by another device is put back.
    if (before && before->has("createdAt") && before->str("createdAt") != after.str("createdAt"))
        out.set(QStringLiteral("createdAt"), before->str("createdAt").value_or(QString()));
    else if (!after.has("createdAt"))
        out.set(QStringLiteral("createdAt"), stamp);
    const bool signerChanged = changedKeys.contains(QStringLiteral("signedBy"));
    // A new signer covers whatever content changed in the same write, hence the early return
    // before the clearing below. The signing time is kept if the write brought its own; an older
    // one left from the previous signature is replaced.
    if (signerChanged && after.has("signedBy")) {
        if (!changedKeys.contains(QStringLiteral("signedAt")) || !after.has("signedAt"))
            out.set(QStringLiteral("signedAt"), stamp);
        return out;
    }
    // The state before the write counts too, as the write itself may have removed the signing
    // time.
    const bool wasSigned = after.has("signedAt") || after.has("signedBy") || (before && before->has("signedAt"));
    const bool contentChanged = std::any_of(changedKeys.begin(), changedKeys.end(), isContentKey);
    if (wasSigned && (contentChanged || signerChanged)) {
        // Only fields still present are cleared. If a write removes just signedBy, signedAt is the
        // one left to clear; if it changes numProgr on a signed sheet, both go.
        if (after.has("signedAt")) out.clear(QStringLiteral("signedAt"));
        if (after.has("signedBy")) out.clear(QStringLiteral("signedBy"));
    }
    return out;
}
