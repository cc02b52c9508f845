/*
 * Reads training details out of a duty's record, where each person's role is a field of its own
 * under a common prefix. roleOf looks up one person and withRole searches all role fields; both
 * ignore values that isRole does not know.
 */
#include "training.h"

#include "generic_mission.h"

namespace {

bool isRole(const QString& text)
{
    return text == u"instructor" || text == u"examiner" || text == u"trainee";
}

} // namespace

bool TrainingFlight::isTraining(const Duty& duty) { return genericMissionOf(duty) == GenericMission::training; }

QString TrainingFlight::kind() const { return duty_.record().str("training.kind").value_or(QString()); }

std::optional<QString> TrainingFlight::roleOf(const QString& personId) const
{
    const auto role = jsonText(duty_.record()[roleKey(personId)]);
    if (role && isRole(*role)) return role;
    return std::nullopt;
}

QStringList TrainingFlight::withRole(const QString& role) const
{
    QStringList ids;
    // The member keys are used as person ids below, so withPrefix has to hand them over without
    // the prefix.
    const JsonObject roles = duty_.record().withPrefix(QStringLiteral("training.role."));
    for (const auto& member : roles)
        if (const auto text = jsonText(member.value()); text && *text == role && isRole(*text))
            ids.append(toQString(std::string_view(member.key())));
    return ids;
}

QString TrainingFlight::roleLabel(const QString& role)
{
    if (role == u"instructor") return QStringLiteral("Instructor");
    if (role == u"examiner") return QStringLiteral("Examiner");
    return QStringLiteral("Trainee");
}
