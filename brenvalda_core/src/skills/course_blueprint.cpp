#include "skills/course_blueprint.h"

#include "model/enum_table.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "skills/skill_json.h"

using JsonMembers::member;
using SkillJson::putTrimmed;
using SkillJson::textOnly;
using SkillJson::wholeNumber;

namespace {

struct ModeRow {
    const char* key;
    const char* label;
};
constexpr ModeRow courseModeRows[] = {
    {"inPerson", "In person"},
    {"online", "Online"},
    {"mixed", "In person and online"},
    {"selfPaced", "Online, self-paced"},
};

} // namespace

QString key(CourseMode mode) { return QString::fromLatin1(courseModeRows[EnumTable::row(mode)].key); }
QString label(CourseMode mode) { return QString::fromLatin1(courseModeRows[EnumTable::row(mode)].label); }

CourseMode parseCourseMode(const Json& value)
{
    const auto text = jsonText(value);
    if (!text) return CourseMode::inPerson;
    return EnumTable::byKey(*text, allCourseModes, courseModeRows).value_or(CourseMode::inPerson);
}

std::optional<CourseBlueprint> CourseBlueprint::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    CourseBlueprint b;
    b.mode = parseCourseMode(member(*m, "mode"));
    b.partner = partnerDisplayName(textOnly(member(*m, "partner")));
    b.description = textOnly(member(*m, "description"));
    b.location = textOnly(member(*m, "location"));
    b.link = textOnly(member(*m, "link"));
    b.instructions = textOnly(member(*m, "instructions"));
    const Json& minutes = member(*m, "minutes");
    if (minutes.is_number() && Numbers::fromJson(minutes)->toDouble() > 0)
        if (const int whole = wholeNumber(minutes).value_or(0); whole >= 1) b.minutes = whole;
    b.files = SkillFile::listFromJson(member(*m, "files"));
    return b;
}

JsonObject CourseBlueprint::toJson() const
{
    JsonObject out{{"mode", ::toJson(::key(mode))}};
    putTrimmed(out, "partner", partner);
    putTrimmed(out, "description", description);
    putTrimmed(out, "location", location);
    putTrimmed(out, "link", link);
    putTrimmed(out, "instructions", instructions);
    if (minutes) out["minutes"] = *minutes;
    if (!files.isEmpty()) out["files"] = SkillFile::toJson(files);
    return out;
}

bool CourseBlueprint::isEmpty() const
{
    return description.trimmed().isEmpty() && location.trimmed().isEmpty() && link.trimmed().isEmpty()
        && instructions.trimmed().isEmpty() && !minutes && files.isEmpty() && mode == CourseMode::inPerson
        && partner.trimmed().isEmpty();
}

QString CourseBlueprint::durationLabel() const
{
    if (!minutes) return QString();
    const int h = *minutes / 60, m = *minutes % 60;
    QStringList parts;
    if (h > 0) parts.append(QString::number(h) + QStringLiteral(" h"));
    if (m > 0 || h == 0) parts.append(QString::number(m) + QStringLiteral(" min"));
    return parts.join(u' ');
}

QStringList CourseBlueprint::infoLines() const
{
    QStringList lines{label(mode)};
    if (minutes) lines.append(QStringLiteral("Duration: ") + durationLabel());
    if (const QString d = description.trimmed(); !d.isEmpty()) lines.append(d);
    if (mode == CourseMode::inPerson || mode == CourseMode::mixed)
        if (const QString where = location.trimmed(); !where.isEmpty()) lines.append(QStringLiteral("Where: ") + where);
    if (mode != CourseMode::inPerson) {
        if (const QString l = link.trimmed(); !l.isEmpty()) lines.append(QStringLiteral("Link: ") + l);
        if (const QString how = instructions.trimmed(); !how.isEmpty()) lines.append(QStringLiteral("How to join: ") + how);
    }
    return lines;
}

CourseBlueprint CourseBlueprint::edited() const
{
    CourseBlueprint b = *this;
    b.partner.clear();
    if (mode != CourseMode::inPerson && mode != CourseMode::mixed) b.location.clear();
    if (mode == CourseMode::inPerson) {
        b.link.clear();
        b.instructions.clear();
    }
    return b;
}

std::optional<int> CourseBlueprint::minutesFromField(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1) return std::nullopt;
    return n;
}

CourseBlueprint CourseBlueprints::courseBlueprint(const RecordLookup& lookup, const QString& courseId)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    if (!settings) return CourseBlueprint{};
    return CourseBlueprint::fromJson((*settings)[CourseBlueprint::key(courseId)]).value_or(CourseBlueprint{});
}

FieldChanges CourseBlueprints::deletion(const SkillTree& courseList, const QString& courseId)
{
    FieldChanges out{{QStringLiteral("courses"), courseList.remove(courseId).toJson()}};
    out.clear(CourseBlueprint::key(courseId));
    return out;
}
