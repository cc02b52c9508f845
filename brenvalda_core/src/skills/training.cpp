/*
 * Reads the "training." fields of a duty and builds the patches that change them: the kind, a role
 * per person, the picked checklists and one result per checklist line. The change methods return
 * FieldChanges and leave the held duty as it was, so new values are seen only through a
 * TrainingFlight made from the patched duty. Grading passes canGrade first, then stores a
 * TrainingResult under the key that result and done read back.
 */
#include "skills/training.h"

#include "model/checklists.h"
#include "duty/generic_mission.h"

namespace {

// Exact, case-sensitive match. These are the same three texts as in roles(), so a new role has to
// be added in both places.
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
    const JsonObject roles = duty_.record().withPrefix(QStringLiteral("training.role."));
    // isRole is tested as well, so asking for an unknown role gives an empty list even when a
    // field holds that very text.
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

const QStringList& TrainingFlight::roles()
{
    static const QStringList roles{QStringLiteral("instructor"), QStringLiteral("examiner"), QStringLiteral("trainee")};
    return roles;
}

namespace {

struct ResultRow {
    const char* key;
    const char* label;
};
// The row order is the order of keys(). The keys are also what records store, so renaming one
// makes the results already stored with it unreadable to fromJson.
constexpr ResultRow resultRows[] = {
    {"done", "Done"},
    {"sat", "Satisfactory"},
    {"unsat", "Unsatisfactory"},
    {"na", "Not applicable"},
};

const QString checklistsKey = QStringLiteral("training.checklists");

} // namespace

const QStringList& TrainingResult::keys()
{
    static const QStringList keys = [] {
        QStringList out;
        for (const ResultRow& r : resultRows) out.append(QString::fromLatin1(r.key));
        return out;
    }();
    return keys;
}

QString TrainingResult::label(const QString& key)
{
    for (const ResultRow& r : resultRows)
        if (key == QLatin1StringView(r.key)) return QString::fromLatin1(r.label);
    return QString();
}

std::optional<TrainingResult> TrainingResult::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    const Json* result = m->if_contains("result");
    const auto key = result ? jsonText(*result) : std::nullopt;
    if (!key || !keys().contains(*key)) return std::nullopt;
    const Json* at = m->if_contains("at");
    // A missing "at" becomes an empty text, which parses to an invalid time, so the result is
    // rejected. A missing "by" is accepted below as "".
    const QDateTime time = QDateTime::fromString(at ? textOf(*at).value_or(QString()) : QString(), Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    const Json* by = m->if_contains("by");
    return TrainingResult{*key, by ? jsonText(*by).value_or(QString()) : QString(), time};
}

JsonObject TrainingResult::toJson() const
{
    // The leading :: reaches the free toJson functions, which this member would otherwise hide. A
    // time of 14:05:00.000 at +02:00 is written as 12:05:00.000Z.
    return JsonObject{{"result", ::toJson(result)}, {"by", ::toJson(by)}, {"at", ::toJson(at.toUTC().toString(Qt::ISODateWithMs))}};
}

QStringList TrainingFlight::checklistIds() const { return duty_.record().strings(checklistsKey); }

QString TrainingFlight::resultKey(const QString& checklistId, const QString& sectionId, const QString& itemId)
{
    // For "checklist:abc", "s1" and "i2" the key is "training.t.abc.s1.i2".
    return QStringLiteral("training.t.") + Checklists::keyPart(checklistId) + u'.' + sectionId + u'.' + itemId;
}

std::optional<TrainingResult> TrainingFlight::result(const QString& checklistId, const QString& sectionId,
                                                     const QString& itemId) const
{
    return TrainingResult::fromJson(duty_.record()[resultKey(checklistId, sectionId, itemId)]);
}

int TrainingFlight::lines(const Checklist& checklist)
{
    int n = 0;
    for (const ChecklistSection& section : checklist.sections()) n += int(section.items.size());
    return n;
}

int TrainingFlight::done(const Checklist& checklist) const
{
    // Walks the checklist and not the stored results, so a grade whose line is no longer in the
    // checklist is not counted, and the number cannot exceed lines().
    int n = 0;
    for (const ChecklistSection& section : checklist.sections())
        for (const ChecklistItem& item : section.items)
            if (result(checklist.id(), section.id, item.id)) ++n;
    return n;
}

FieldChanges TrainingFlight::roleChange(const QString& personId, const std::optional<QString>& role)
{
    FieldChanges out;
    // The text is stored as given, but roleOf reads back only the three known roles. Who may write
    // it is decided by TrainingRights::canSetRole.
    if (role) out.set(roleKey(personId), *role);
    else out.clear(roleKey(personId));
    return out;
}

FieldChanges TrainingFlight::kindChange(const QString& typed)
{
    return FieldChanges{{QStringLiteral("training.kind"), toJson(typed.trimmed())}};
}

FieldChanges TrainingFlight::withChecklist(const QString& checklistId) const
{
    // The patch replaces the whole list. From ["a"], adding "b" and then "c" on the same object
    // gives ["a","b"] and ["a","c"], and the later patch would drop "b"; build a new
    // TrainingFlight from the patched duty in between.
    QStringList ids = checklistIds();
    if (!ids.contains(checklistId)) ids.append(checklistId);
    return FieldChanges{{checklistsKey, toJson(ids)}};
}

FieldChanges TrainingFlight::withoutChecklist(const QString& checklistId) const
{
    QStringList ids = checklistIds();
    // Only the list changes. This patch leaves the results of the checklist in place, so they
    // count again if it is picked once more.
    ids.removeAll(checklistId);
    return FieldChanges{{checklistsKey, toJson(ids)}};
}

bool TrainingFlight::canGrade(const std::optional<QString>& graderId) const
{
    // roleOf gives nullopt for someone without a role, which differs from "trainee", so that
    // person passes. TrainingRights::canGrade also asks for a qualification.
    return graderId && !graderId->isEmpty() && roleOf(*graderId) != u"trainee";
}

std::optional<FieldChanges> TrainingFlight::grade(const QString& checklistId, const QString& sectionId,
                                                  const QString& itemId, const std::optional<QString>& resultKey,
                                                  const std::optional<QString>& graderId, const QDateTime& now) const
{
    if (!canGrade(graderId)) return std::nullopt;
    FieldChanges out;
    // The class name is needed because the parameter resultKey hides the method.
    const QString key = TrainingFlight::resultKey(checklistId, sectionId, itemId);
    // Clearing comes after the canGrade test, so removing a grade needs the same right as giving
    // one.
    if (!resultKey) {
        out.clear(key);
        return out;
    }
    if (!TrainingResult::keys().contains(*resultKey)) return std::nullopt;
    out.set(key, TrainingResult{*resultKey, *graderId, now}.toJson());
    return out;
}
