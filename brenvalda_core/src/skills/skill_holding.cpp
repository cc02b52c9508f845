/*
 * Turns the stored JSON of a person's skills into typed holdings and back, and works out how much
 * of a holding's validity is left on a given day. Reading rejects a map only for its required
 * part, the blob of a file or the taken date of a holding; an unusable optional part is dropped
 * alone. status builds on remaining, which builds on daysLeft. The course functions at the end
 * only build the data to be written and change no record themselves.
 */
#include "skills/skill_holding.h"

#include "model/json_members.h"
#include "skills/skill_json.h"
#include "util/dates.h"

using JsonMembers::member;
using SkillJson::putTrimmed;
using SkillJson::textOnly;

std::optional<SkillFile> SkillFile::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    const QString blob = textOnly(member(*m, "blob"));
    if (blob.isEmpty()) return std::nullopt;
    return SkillFile{blob, textOf(member(*m, "name")).value_or(QString()), JsonMembers::flag(*m, "pdf")};
}

QList<SkillFile> SkillFile::listFromJson(const Json& value)
{
    QList<SkillFile> out;
    if (const auto* list = value.if_array())
        for (const Json& element : *list)
            if (auto file = fromJson(element)) out.append(std::move(*file));
    return out;
}

JsonObject SkillFile::toJson() const
{
    JsonObject out{{"blob", ::toJson(blob)}, {"name", ::toJson(name)}};
    if (pdf) out["pdf"] = true;
    return out;
}

JsonArray SkillFile::toJson(const QList<SkillFile>& files)
{
    JsonArray out;
    for (const SkillFile& f : files) out.emplace_back(f.toJson());
    return out;
}

QString label(SkillStatus status)
{
    switch (status) {
    case SkillStatus::none: break;
    case SkillStatus::valid: return QStringLiteral("Valid");
    case SkillStatus::expiring: return QStringLiteral("Expiring");
    case SkillStatus::critical: return QStringLiteral("Expires soon");
    case SkillStatus::expired: return QStringLiteral("Expired");
    }
    return QStringLiteral("Not held");
}

std::optional<SkillHolding> SkillHolding::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    const auto taken = jsonText(member(*m, "taken"));
    if (!taken || !tryParseIsoDay(*taken)) return std::nullopt;
    SkillHolding h;
    h.taken = *taken;
    // An expiry that does not parse is dropped, and status then treats the holding as one that
    // does not expire.
    if (auto expires = jsonText(member(*m, "expires")); expires && tryParseIsoDay(*expires)) h.expires = std::move(expires);
    h.files = SkillFile::listFromJson(member(*m, "files"));
    // The limit of 40 counts the text before trimming, so a longer code is left out rather than
    // cut.
    if (const auto code = jsonText(member(*m, "code")); code && code->size() <= 40) {
        const QString t = code->trimmed();
        if (!t.isEmpty()) h.code = t;
    }
    return h;
}

JsonObject SkillHolding::toJson() const
{
    JsonObject out{{"taken", ::toJson(taken)}};
    if (expires && !expires->isEmpty()) out["expires"] = ::toJson(*expires);
    if (!files.isEmpty()) out["files"] = SkillFile::toJson(files);
    if (code) putTrimmed(out, "code", *code);
    return out;
}

SkillHolding SkillHolding::copyWith(const QList<SkillFile>& newFiles) const
{
    SkillHolding copy = *this;
    copy.files = newFiles;
    return copy;
}

std::optional<qint64> SkillHolding::daysLeft(const QString& on) const
{
    const auto end = tryParseIsoDay(expires);
    const auto day = tryParseIsoDay(on);
    if (!end || !day) return std::nullopt;
    return day->daysTo(*end);
}

std::optional<double> SkillHolding::remaining(const QString& on) const
{
    const auto left = daysLeft(on);
    if (!left) return std::nullopt;
    const auto start = tryParseIsoDay(taken);
    // daysLeft has a value only when expires parses, so this dereference needs no check; taken is
    // tested because a holding built in code may carry any text.
    const qint64 span = start ? start->daysTo(*tryParseIsoDay(expires)) : 0;
    if (span > 0) return double(*left) / double(span);
    // Taken and expiry on the same day give a span of 0, which cannot divide: the result is 0.0 up
    // to that day and -1.0 after it.
    return *left < 0 ? -1.0 : 0.0;
}

SkillStatus SkillHolding::status(const QString& on) const
{
    const auto left = daysLeft(on);
    if (!left) return SkillStatus::valid;
    if (*left < 0) return SkillStatus::expired;
    const double r = *remaining(on);
    // The smaller share is tested first, as it also meets the second limit. Of 100 days, 20 left
    // give 0.2 and critical, 30 give 0.3 and expiring, 31 give valid; on the expiry day itself 0
    // left is critical, not expired.
    if (r <= 0.2) return SkillStatus::critical;
    if (r <= 0.3) return SkillStatus::expiring;
    return SkillStatus::valid;
}

JsonObject CourseTask::assignJson(const QString& assigned, const std::optional<QString>& due)
{
    JsonObject out{{"assigned", toJson(assigned)}};
    if (due && !due->isEmpty()) out["due"] = toJson(*due);
    return out;
}

FieldChanges CourseTask::removal(const QString& courseId)
{
    FieldChanges out;
    out.clear(key(courseId));
    out.clear(doneKey(courseId));
    out.clear(authKey(courseId));
    return out;
}
