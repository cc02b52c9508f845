// Write rules of duties: the duty record with its crew, boarding, tasks and training, its legs,
// and the taskings sent to it.

#include "rules/write_rule_areas.h"
#include "rules/write_rule_kit.h"

#include "duty/duty_rules.h"
#include "duty/tasking.h"
#include "model/leg.h"
#include "model/lookups.h"
#include "model/roles.h"
#include "skills/training.h"
#include "skills/training_rights.h"
#include "util/dates.h"

#include <QSet>

namespace DevServer {

namespace DutyWriteRulesDetail {

using namespace WriteRuleKit;

bool dutyEmptySeat(const SyncRecord& duty, const QString& key)
{
    const std::optional<CrewSlot> slot = CrewSlot::fromJson(duty[key]);
    return !slot || slot->isEmpty();
}

// Someone who does crew work takes a free seat, with the roster's people, guests and
// helicopter as starting the duty fills them in; nobody already on it is moved.
bool dutyJoins(const WriteRequest& w)
{
    if (!storedLive(w) || !DutyRules::canWrite(*w.writer) || Duty(*w.stored).includes(w.writerId) || !Duty(w.merged).includes(w.writerId))
        return false;
    return onlyFields(w, [&](const QString& key) {
        if (key.startsWith(u"crew.")) return dutyEmptySeat(*w.stored, key);
        if (key.startsWith(u"other.")) return !w.stored->has(key);
        return key == u"helicopterId" || key == u"heliConfig";
    });
}

// Starting a later duty finishes the open duties of the activity before it.
bool dutyFinishesAsEarlier(const WriteRequest& w)
{
    return storedLive(w) && sets(w, QStringLiteral("finishedAt")) &&
           onlyFields(w, [](const QString& key) { return key == u"finishedAt" || key == u"finishedBy"; }) &&
           DutyRules::canFinishAsEarlier(*w.writer, Duty(*w.stored), w.lookup, w.now);
}

QString dutyCrewRefusal(const WriteRequest& w)
{
    if (!w.writer) return QString::fromLatin1(dutyWorkText);
    if (!w.stored) {
        // A new duty is started by whoever does crew work; managers and the operation centre
        // also plan one, and seating oneself in it is no right to make it.
        if (DutyRules::canWrite(*w.writer) || DutyRules::canPlan(*w.writer, Duty(w.merged), w.lookup)) return {};
        return QStringLiteral("only the crews and those who edit the roster may change duties and flights");
    }
    if (DutyRules::canChange(*w.writer, Duty(*w.stored), w.lookup) || dutyJoins(w) || dutyFinishesAsEarlier(w)) return {};
    return QString::fromLatin1(dutyWorkText);
}

// Mission tab, passengers card: where the medical crew gets on and off, for the medical seats only.
QString dutyMedicalBoardingRefusal(const WriteRequest& w)
{
    static const QString prefix = QStringLiteral("paxcrew.");
    for (const auto& entry : w.patch.fields()) {
        if (!entry.key.startsWith(prefix)) continue;
        const std::optional<CrewRole> role = tryParseCrewRole(QStringView(entry.key.text()).mid(prefix.size()));
        if (!role || (*role != CrewRole::doctor && *role != CrewRole::nurse && *role != CrewRole::alpineRescuer))
            return quoted(entry.key) + " names no medical seat";
        const bool office = w.writer && (w.writer->canManagePeople() || w.writer->isSecretary() || w.writer->canManageBases());
        const bool crew = w.stored && Duty(*w.stored).roleOf(w.writerId);
        if (!office && !crew) return QStringLiteral("only the crew of the duty and the office may change where its medical crew boards");
    }
    return {};
}

// Training flights: the instructor and examiner roles come from the office; a grade from a
// qualified grader who is not a trainee of the flight, in their own name.
QString dutyTrainingRefusal(const WriteRequest& w)
{
    const SyncRecord none;
    const TrainingFlight before{Duty(w.stored ? *w.stored : none)};
    const TrainingFlight after{Duty(w.merged)};
    static const QString rolePrefix = QStringLiteral("training.role.");
    for (const auto& entry : w.patch.fields()) {
        if (entry.key.startsWith(rolePrefix)) {
            const QString person = entry.key.mid(rolePrefix.size());
            if (!TrainingRights::canSetRole(w.writer, before.roleOf(person), after.roleOf(person)))
                return QStringLiteral("only people managers may make someone instructor or examiner");
        } else if (entry.key.startsWith(u"training.t.")) {
            const QString day = TrainingRights::dayOf(after, isoDate(w.now.date()));
            if (!TrainingRights::canGrade(w.writer, after, day))
                return QStringLiteral("only a qualified instructor or examiner of the flight may grade it, never a trainee");
            if (entry.value.v.is_null()) continue;
            const std::optional<TrainingResult> result = TrainingResult::fromJson(entry.value.v);
            if (!result || result->by != w.writerId) return QStringLiteral("a grade must name the signed-in user");
        }
    }
    return {};
}

QString dutyDutyRule(const WriteRequest& w)
{
    if (const QString refused = dutyMedicalBoardingRefusal(w); !refused.isEmpty()) return refused;
    // Duty tasks: each person ticks only their own.
    static const QString tickPrefix = QStringLiteral("taskDone.");
    for (const auto& entry : w.patch.fields())
        if (entry.key.startsWith(tickPrefix) && !entry.key.startsWith(tickPrefix + w.writerId + u'.'))
            return QStringLiteral("you may not tick duty tasks for another person");
    if (const QString refused = dutyCrewRefusal(w); !refused.isEmpty()) return refused;
    if (const QString refused = dutyTrainingRefusal(w); !refused.isEmpty()) return refused;
    // A day's duty is closed only by the server's closing of the day (/api/office/purge-day),
    // which checks who may; a device only clears the mark when it reopens the day from scratch.
    for (const char* key : {"closedAt", "closedBy"})
        if (sets(w, QString::fromLatin1(key))) return QStringLiteral("a duty is closed only through the closing of its day on the server");
    return {};
}

// A leg is part of its duty's work, as stored and as posted.
QString dutyLegRule(const WriteRequest& w)
{
    QSet<QString> duties;
    for (const SyncRecord* leg : {w.stored, &w.merged})
        if (leg && !Leg(*leg).dutyId().isEmpty()) duties.insert(Leg(*leg).dutyId());
    if (duties.isEmpty()) return dutyWorkRefusal(w, std::nullopt);
    for (const QString& id : duties)
        if (const QString refused = dutyWorkRefusal(w, Lookups::duty(w.lookup, id)); !refused.isEmpty()) return refused;
    return {};
}

QString dutyTaskingRule(const WriteRequest& w)
{
    if (!w.writer) return QStringLiteral("you may not send taskings");
    if (namesSomeoneElse(w, QStringLiteral("sentBy"))) return QStringLiteral("\"sentBy\" must name the signed-in user");
    const QString helicopterId = Tasking(w.merged).helicopterId();
    if (!w.stored)
        return TaskingRules::canPlan(*w.writer, helicopterId, w.lookup, w.now) ? QString() : QStringLiteral("you may not send taskings");
    if (TaskingRules::canClose(*w.writer, Tasking(*w.stored), w.lookup, w.now)) return {};
    // A crew member's own planned flight stays hers to change (its flight plan filed), on a
    // helicopter she may plan for; "sentBy" was checked against her sign-in when it was written.
    const bool own = Tasking(*w.stored).sentBy() == w.writer->id();
    return own && TaskingRules::canPlan(*w.writer, helicopterId, w.lookup, w.now)
               ? QString()
               : QStringLiteral("only the operations centre or the crew on duty may change this tasking");
}

} // namespace DutyWriteRulesDetail

void addDutyWriteRules(WriteRules& rules)
{
    using namespace DutyWriteRulesDetail;
    rules.add(Duty::recordType, dutyDutyRule);
    rules.add(Leg::recordType, dutyLegRule);
    rules.add(Tasking::recordType, dutyTaskingRule);
}

} // namespace DevServer
