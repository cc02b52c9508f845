// Write rules of people: the person records, the office's groups of people, the company
// settings record and the backup status.

#include "rules/write_rule_areas.h"
#include "rules/write_rule_kit.h"

#include "duty/activity_category.h"
#include "line/booking.h"
#include "model/access.h"
#include "model/backup_status.h"
#include "model/custom_group.h"
#include "model/people_rules.h"
#include "model/sample_data.h"
#include "model/settings.h"
#include "personnel/paycheck.h"
#include "roster/presentation_team.h"
#include "skills/skill_rights.h"
#include "skills/skills.h"
#include "skills/training_rights.h"
#include "travel/travel.h"

#include <QSet>

namespace DevServer {

namespace PeopleWriteRulesDetail {

using namespace WriteRuleKit;

// The fields of a person that only people managers write.
QString peopleOfficeFieldRefusal(const WriteRequest& w)
{
    // The tests below ask whether the patch carries the field, not whether its value differs, so
    // sending the stored value again, or null to clear it, needs the same right as a real change.
    const bool office = PeopleRules::canChangeOfficeFields(w.writer);
    if (w.patch.field(u"chartNode") && !office) return QStringLiteral("only people managers may move people in the chart");
    if (w.patch.field(u"travelDesk") && !office) return QStringLiteral("only people managers may change the travel desk");
    if (w.patch.field(u"payRates") && !PaycheckRules::isReviewer(w.writer))
        return QStringLiteral("only reviewers may change a person's pay rates");
    // These two skills pass a second test as well: peoplePersonRule asks SkillRights::refusal
    // about each patched field at its end, and a write has to get through both.
    for (const QString& skill : {TrainingRights::instructorSkill, TrainingRights::examinerSkill})
        if (w.patch.field(SkillHolding::key(skill)) && !managesPeople(w))
            return QStringLiteral("only people managers may give instructor and examiner qualifications");
    // Sample people of the presentation team are a people-management act and keep their mark.
    if (w.merged.id.startsWith(PresentationTeam::idPrefix)) {
        // The condition looks at the record's id, so it covers a write to whichever field of such
        // a person, not just the one that creates them.
        if (!managesPeople(w)) return QStringLiteral("only people managers may make sample people");
        // Read from the merged record, so a patch that clears the mark on a stored person is
        // refused just like a new person made without it.
        if (!SamplePeople::isSample(w.merged)) return QStringLiteral("a presentation person keeps the sample mark");
    }
    return {};
}

// Serves both lists of rights, "accessAdd" and "accessRemove", by comparing the stored list under
// the key with the merged one. Entries that stay as they were need no right from the writer.
QString peopleRightsRefusal(const WriteRequest& w, const QString& key)
{
    if (!PeopleRules::canChangeOfficeFields(w.writer)) return QStringLiteral("only people managers may change rights");
    // A key that names no right would be kept without effect until some later right took its name.
    for (const QString& added : addedEntries(w.stored, w.merged, key))
        if (!tryParseAccess(added)) return "no right is called " + quoted(added);
    // Names that parse as no right are passed over here. An unknown name that already sits in the
    // stored list can therefore still be taken out: it counts as changed but not as added, so
    // neither loop refuses it.
    for (const QString& changed : changedEntries(w.stored, w.merged, key))
        if (const std::optional<Access> right = tryParseAccess(changed); right && !PeopleRules::canGiveRight(w.writer, *right))
            return "you may not give or take the right " + quoted(label(*right));
    return {};
}

// The first refusal found ends the check, and an empty string means the write is accepted. The
// office fields come first, then each patched field by its key, then the right to add a new
// person, and last the skill rights.
QString peoplePersonRule(const WriteRequest& w)
{
    if (const QString refused = peopleOfficeFieldRefusal(w); !refused.isEmpty()) return refused;
    // Used in the last branch of the chain: a field with no branch of its own is open to the
    // person themself. A new field that people must not set on their own record needs its own
    // branch, or a test in peopleOfficeFieldRefusal.
    const bool self = w.writerId == w.merged.id;
    for (const auto& entry : w.patch.fields()) {
        const QString& key = entry.key;
        if (key == u"roles") {
            for (const QString& changed : changedEntries(w.stored, w.merged, key))
                if (const std::optional<UserRole> role = tryParseUserRole(changed);
                    role && !PeopleRules::canGiveRole(w.writer, *role))
                    return "you may not give or take the role " + quoted(label(*role));
        } else if (key == u"accessAdd" || key == u"accessRemove") {
            if (const QString refused = peopleRightsRefusal(w, key); !refused.isEmpty()) return refused;
        } else if (key == u"rosterCategories" || key == u"terminalStaff" || key == u"rosterColor") {
            if (!PeopleRules::canChangeOfficeFields(w.writer)) return "only people managers may change " + quoted(key);
        } else if (key == u"active") {
            // The right is judged on the person as stored, so a patch that also changes that
            // person's roles cannot influence the answer. A new person has no stored record, and
            // the merged one stands in.
            if (!PeopleRules::canSetActive(w.writer, Person(w.stored ? *w.stored : w.merged)))
                return QStringLiteral("you may not switch this account on or off");
        } else if (key == u"_deleted") {
            // The value is not looked at, so bringing a removed person back needs the same right
            // as removing them.
            if (!PeopleRules::canRemove(w.writer, w.merged.id)) return QStringLiteral("you may not remove this person");
        } else if (PeopleRules::isRosterWish(key)) {
            if (!PeopleRules::canSetRosterWishes(w.writer, w.merged.id))
                return QStringLiteral("only the person themself or those who edit the roster may change roster wishes");
        } else if (!self && !PeopleRules::canChangeRecord(w.writer, w.merged.id)) {
            return QStringLiteral("you may not change another person's record");
        }
    }
    // Needed besides the field checks: a writer creating a record under their own id counts as
    // self above and could pass the loop without the right to add people.
    if (!w.stored && !PeopleRules::canAddPeople(w.writer)) return QStringLiteral("you may not add people");
    // Skills, their access details, course tasks and licence packages.
    for (const auto& entry : w.patch.fields())
        if (const QString refused = SkillRights::refusal(w.writer, w.merged.id, entry.key); !refused.isEmpty()) return refused;
    return {};
}

// The company settings record: each key by those who keep that part of it.
QString peopleSettingsRule(const WriteRequest& w)
{
    static const QSet<QString> lineKeys{"lineTypes", "linePlans", "lineTimetable", "linePrices", "website"};
    const bool office = GlobalSettings::canChangeOfficeKeys(w.writer);
    for (const auto& entry : w.patch.fields()) {
        const QString& key = entry.key;
        // Tested before the other branches, so a creator key stays closed to the office too; being
        // allowed the office keys does not help here.
        if (GlobalSettings::isCreatorKey(key)) {
            if (!w.writer || !GlobalSettings::canChangeCreatorKeys(*w.writer)) return "only a creator may change " + quoted(key);
        } else if (key == u"categorySettings") {
            if (!canEditCategorySettings(w.writer)) return QStringLiteral("you may not change the category settings");
        } else if (lineKeys.contains(key)) {
            if (!w.writer || !BookingRules::canPlan(*w.writer)) return "only those who plan the line may change " + quoted(key);
        } else if (key == u"lidPresets") {
            // The company's LID presets, kept on the base page.
            if (!office && !managesBases(w)) return "only the office may change " + quoted(key);
        } else if (key == u"travelAllowances") {
            if (!office && !(w.writer && PersonTravel::canManageTravel(*w.writer))) return "only the office may change " + quoted(key);
        } else if (!office) {
            // The default for keys without a branch: a newly introduced settings key belongs to
            // the office until it is given a rule of its own.
            return "only the office may change " + quoted(key);
        }
    }
    return {};
}

} // namespace PeopleWriteRulesDetail

void addPeopleWriteRules(WriteRules& rules)
{
    using namespace PeopleWriteRulesDetail;
    rules.add(Person::recordType, peoplePersonRule);
    rules.add(CustomGroup::recordType, [](const WriteRequest& w) {
        return managesPeople(w) ? QString() : QStringLiteral("only people managers may change groups of people");
    });
    rules.add(QStringLiteral("settings"), peopleSettingsRule);
    rules.add(BackupStatus::recordType, serverOnly(QStringLiteral("only the server writes the backup status")));
}

} // namespace DevServer
