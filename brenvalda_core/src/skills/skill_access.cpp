#include "skills/skill_access.h"

#include "model/json_members.h"
#include "skills/skill_json.h"
#include "skills/skills_of_person.h"

#include <QUrl>

#include <algorithm>

using JsonMembers::member;
using SkillJson::putTrimmed;
using SkillJson::textOnly;

std::optional<SkillAccess> SkillAccess::fromJson(const Json& value)
{
    const auto* m = value.if_object();
    if (!m) return std::nullopt;
    SkillAccess a{textOnly(member(*m, "notes")), textOnly(member(*m, "link")), textOnly(member(*m, "username")),
                  textOnly(member(*m, "password"))};
    if (a.isEmpty()) return std::nullopt;
    return a;
}

JsonObject SkillAccess::toJson() const
{
    JsonObject out;
    putTrimmed(out, "notes", notes);
    putTrimmed(out, "link", link);
    putTrimmed(out, "username", username);
    return out;
}

bool SkillAccess::isEmpty() const
{
    return notes.trimmed().isEmpty() && link.trimmed().isEmpty() && username.trimmed().isEmpty() && password.isEmpty();
}

std::optional<QString> SkillAccess::uri() const
{
    QString text = link.trimmed();
    if (text.isEmpty() || std::any_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }))
        return std::nullopt;
    if (!text.contains(u"://")) text.prepend(u"https://");
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme() != u"http" && url.scheme() != u"https") return std::nullopt;
    return url.toString();
}

std::optional<QString> MemoryCoursePasswords::read(const QString& key) const
{
    if (!available_) return std::nullopt;
    const auto it = passwords_.constFind(key);
    if (it == passwords_.constEnd()) return std::nullopt;
    return *it;
}

bool MemoryCoursePasswords::write(const QString& key, const QString& password)
{
    if (!available_) return false;
    if (password.isEmpty()) passwords_.remove(key);
    else passwords_.insert(key, password);
    return true;
}

QString SkillAccessStore::passwordKey(const QString& personId, const QString& id)
{
    return SkillAccess::key(personId) + u'.' + id;
}

std::optional<SkillAccess> SkillAccessStore::load(const Person& person, const QString& id,
                                                  const CoursePasswords& passwords)
{
    SkillAccess details = SkillsOfPerson::access(person, id).value_or(SkillAccess{});
    if (const auto stored = passwords.read(passwordKey(person.id(), id)); stored && !stored->isEmpty())
        details.password = *stored;
    if (details.isEmpty()) return std::nullopt;
    return details;
}

std::optional<FieldChanges> SkillAccessStore::save(const QString& personId, const QString& id,
                                                   const SkillAccess& details, CoursePasswords& passwords)
{
    const QString key = passwordKey(personId, id);
    if (!details.password.isEmpty()) {
        if (!passwords.write(key, details.password)) return std::nullopt;
    } else {
        // Nothing to keep: a device without protected storage has nothing to remove either.
        passwords.write(key, QString());
    }
    const JsonObject shared = details.toJson();
    FieldChanges changes;
    if (shared.empty()) changes.clear(SkillAccess::key(id));
    else changes.set(SkillAccess::key(id), shared);
    return changes;
}
