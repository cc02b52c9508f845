/*
 * Decides by the prefix of a field's key whether a writer may change that field of a person's
 * record. refusal picks the rule for the prefix and returns a reason, or an empty text when it has
 * no objection; the other functions hold the rules. These rest on two tests, whether the writer
 * manages people and whether the writer is the person concerned. Without a writer both fail, so
 * the guarded fields are refused.
 */
#include "skills/skill_rights.h"

#include "model/access.h"

namespace SkillRights {

namespace {
bool skillRightsManager(const std::optional<Person>& writer) { return writer && writer->canManagePeople(); }
bool skillRightsSelf(const std::optional<Person>& writer, const QString& personId) { return writer && writer->id() == personId; }
} // namespace

bool canEditHolding(const std::optional<Person>& writer, const QString&, const QString&)
{
    // A skill one could grant oneself would be no proof of anything, least of all the right to sign.
    return skillRightsManager(writer);
}

bool canAssignCourses(const std::optional<Person>& writer) { return skillRightsManager(writer); }

bool canEditPackage(const std::optional<Person>& writer, const QString& personId)
{
    return skillRightsManager(writer) || skillRightsSelf(writer, personId);
}

QString refusal(const std::optional<Person>& writer, const QString& personId, const QString& key)
{
    const auto after = [&key](QLatin1String prefix) { return key.mid(prefix.size()); };
    if (key.startsWith(QLatin1String("skill.")) || key.startsWith(QLatin1String("skillAccess."))) {
        // The dot in the prefix keeps the two kinds apart: "skillAccess.cpl" does not start with
        // "skill.", and both forms give the id "cpl".
        const QString id = after(key.startsWith(QLatin1String("skill.")) ? QLatin1String("skill.") : QLatin1String("skillAccess."));
        if (!canEditHolding(writer, personId, id)) return QStringLiteral("only the office may change skills and their access details");
    } else if (key.startsWith(QLatin1String("courseTask.")) || key.startsWith(QLatin1String("courseAuth."))) {
        if (!canAssignCourses(writer)) return QStringLiteral("only the office may assign and authorise courses");
    } else if (key.startsWith(QLatin1String("courseDone."))) {
        if (!canEditPackage(writer, personId)) return QStringLiteral("only the person or the office marks a course done");
    } else if (key.startsWith(QLatin1String("courseCert."))) {
        // No writer is asked for here, so people managers are refused as well.
        return QStringLiteral("course certificates come from the partner through the server");
    } else if (key.startsWith(QLatin1String("ato."))) {
        if (!canEditPackage(writer, personId)) return QStringLiteral("only the person or the office adds documents to a licence application");
    }
    return {};
}

} // namespace SkillRights
