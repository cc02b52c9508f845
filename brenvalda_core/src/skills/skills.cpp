/*
 * Combines the stored settings, the course blueprints and the active bases into one tree on each
 * call.
 */
#include "skills/skills.h"

#include "model/lookups.h"

SkillTree SkillLookups::courseList(const RecordLookup& lookup)
{
    return SkillTree::coursesOf(Lookups::settingsRecord(lookup));
}

SkillTree SkillLookups::skillTree(const RecordLookup& lookup)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    const SkillTree courses = SkillTree::coursesOf(settings);
    QList<std::pair<QString, QString>> partners;
    // coursesOf drops every parent, so the top level is the whole list, here sorted by order and
    // then by name.
    for (const SkillNode& course : courses.children(std::nullopt)) {
        const QString partner = CourseBlueprints::courseBlueprint(lookup, course.id).partner.trimmed();
        if (!partner.isEmpty()) partners.append({course.id, partner});
    }
    return SkillTree::of(settings).withCourses(courses).withPartnerBranches(partners).withBases(Lookups::bases(lookup));
}
