/*
 * Turns the stored records of authority templates and requests into typed values and back, looks
 * them up and decides who may work on them. Reading is tolerant: malformed list items are dropped
 * and unknown keys fall back to a default, so a bad entry does not stop the rest from loading. The
 * value classes share the checks in the unnamed namespace, and their fromJson and toJson must
 * agree on member names. The lookups leave out deleted records, and the rules build on the
 * request's subject.
 */
#include "personnel/authority.h"

#include "model/access.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/sync_record.h"
#include "skills/training.h"

#include <algorithm>

namespace {

struct AuthorityEnumRow {
    const char* key;
    const char* label;
};

// In these tables the row order must equal the order of the enum, because key() and label() use
// the enum value as the index. The first text is what is stored, so changing it affects existing
// records; the second is for display.
constexpr AuthorityEnumRow authorityStatusRows[] = {
    {"draft", "Draft"}, {"ready", "Ready to send"}, {"sent", "Sent"}, {"received", "Licence received"}};
constexpr AuthorityEnumRow authoritySubjectRows[] = {{"person", "Person"}, {"training", "Training flight"}};
constexpr AuthorityEnumRow attachmentKindRows[] = {
    {"skill", "Files of a Skills item"},
    {"licence", "Copy of the licence (Skills > Licences)"},
    {"trainingReport", "Report of the check flight (checklists)"},
    {"logbook", "Logbook pages of the type (FCL.050)"},
    {"upload", "File added to the request"},
};

// Turns the row number back into the enum value: "sent" is row 2 of the status table and becomes
// the status with value 2. The comparison is exact, so a different case or a stray space gives the
// fallback.
template <typename E, std::size_t N>
E authorityParse(const QString& key, const AuthorityEnumRow (&rows)[N], E fallback)
{
    for (std::size_t i = 0; i < N; ++i)
        if (key == QLatin1StringView(rows[i].key)) return static_cast<E>(i);
    return fallback;
}

// The shared rule of the three value classes: a map with a non-empty text id and a text label.
const JsonObject* authorityIdentified(const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return nullptr;
    const auto* id = o->if_contains("id");
    const auto* label = o->if_contains("label");
    // The label may be empty, but not the id.
    if (!id || !id->is_string() || id->get_string().empty() || !label || !label->is_string()) return nullptr;
    return o;
}

// A field is required unless it says otherwise with a real false. A missing member, null or the
// text "false" all leave it required.
bool authorityRequired(const JsonObject& o)
{
    const auto* v = o.if_contains("required");
    return !(v && v->is_bool() && !v->get_bool());
}

// T needs a static fromJson that returns an optional. Items it rejects are left out, the others
// keep their order, and a value that is not a list gives an empty result.
template <typename T>
QList<T> authorityListOf(const Json& value)
{
    QList<T> out;
    if (const auto* a = value.if_array())
        for (const auto& e : *a)
            if (auto item = T::fromJson(e)) out.append(*item);
    return out;
}

} // namespace

// The index is not checked, here or in the five functions below, so the value must be a real
// enumerator.
QString key(AuthorityStatus v) { return QString::fromLatin1(authorityStatusRows[int(v)].key); }
QString label(AuthorityStatus v) { return QString::fromLatin1(authorityStatusRows[int(v)].label); }
QString key(AuthoritySubject v) { return QString::fromLatin1(authoritySubjectRows[int(v)].key); }
QString label(AuthoritySubject v) { return QString::fromLatin1(authoritySubjectRows[int(v)].label); }
QString key(AttachmentKind v) { return QString::fromLatin1(attachmentKindRows[int(v)].key); }
QString label(AttachmentKind v) { return QString::fromUtf8(attachmentKindRows[int(v)].label); }

AuthorityStatus parseAuthorityStatus(const QString& k) { return authorityParse(k, authorityStatusRows, AuthorityStatus::draft); }
AuthoritySubject parseAuthoritySubject(const QString& k)
{
    // Any text other than exactly "training", including an empty one, means a person.
    return k == u"training" ? AuthoritySubject::training : AuthoritySubject::person;
}
AttachmentKind parseAttachmentKind(const QString& k) { return authorityParse(k, attachmentKindRows, AttachmentKind::upload); }

std::optional<AuthorityField> AuthorityField::fromJson(const Json& value)
{
    const auto* o = authorityIdentified(value);
    if (!o) return std::nullopt;
    // Filled by position, so the order must follow the members of AuthorityField. Missing members
    // take the default of stringOr.
    return AuthorityField{JsonMembers::stringOr(*o, "id"), JsonMembers::stringOr(*o, "label"), JsonMembers::stringOr(*o, "source"),
                          authorityRequired(*o), JsonMembers::stringOr(*o, "section")};
}

JsonObject AuthorityField::toJson() const
{
    JsonObject o;
    // The leading :: is needed: inside this method a plain toJson would find the member function,
    // which takes no argument.
    o["id"] = ::toJson(id);
    o["label"] = ::toJson(label);
    o["source"] = ::toJson(source);
    o["required"] = required;
    o["section"] = ::toJson(section);
    return o;
}

std::optional<AuthorityAttachmentDef> AuthorityAttachmentDef::fromJson(const Json& value)
{
    const auto* o = authorityIdentified(value);
    if (!o) return std::nullopt;
    return AuthorityAttachmentDef{JsonMembers::stringOr(*o, "id"),   JsonMembers::stringOr(*o, "label"),
                                  parseAttachmentKind(JsonMembers::stringOr(*o, "kind")), JsonMembers::stringOr(*o, "node"),
                                  authorityRequired(*o),      JsonMembers::stringOr(*o, "note")};
}

JsonObject AuthorityAttachmentDef::toJson() const
{
    JsonObject o;
    o["id"] = ::toJson(id);
    o["label"] = ::toJson(label);
    // Stored as the text key rather than a number, so the stored value does not depend on the
    // enum's order. parseAttachmentKind() reads it back.
    o["kind"] = ::toJson(key(kind));
    o["node"] = ::toJson(node);
    o["required"] = required;
    o["note"] = ::toJson(note);
    return o;
}

std::optional<AuthorityRequirement> AuthorityRequirement::fromJson(const Json& value)
{
    const auto* o = authorityIdentified(value);
    if (!o) return std::nullopt;
    const auto* min = o->if_contains("min");
    // A missing minimum, or one that cannot be read as a number, becomes 0 instead of rejecting
    // the requirement.
    return AuthorityRequirement{JsonMembers::stringOr(*o, "id"), JsonMembers::stringOr(*o, "label"), JsonMembers::stringOr(*o, "node"),
                                JsonMembers::stringOr(*o, "source"), min ? Numbers::fromJson(*min).value_or(Number(0)) : Number(0)};
}

JsonObject AuthorityRequirement::toJson() const
{
    JsonObject o;
    o["id"] = ::toJson(id);
    o["label"] = ::toJson(label);
    o["node"] = ::toJson(node);
    o["source"] = ::toJson(source);
    o["min"] = min.toJson();
    return o;
}

// A name of blanks alone also gets the placeholder. Since authorityTemplates() sorts by this
// result, unnamed templates are listed under "untitled request".
QString AuthorityTemplate::name() const
{
    const QString n = trimmed("name");
    return n.isEmpty() ? QStringLiteral("Untitled request") : n;
}

bool AuthorityTemplate::withChecklists() const
{
    const Json& v = record()["withChecklists"];
    return v.is_bool() && v.get_bool();
}

QList<AuthorityField> AuthorityTemplate::fields() const { return authorityListOf<AuthorityField>(record()["fields"]); }
QList<AuthorityAttachmentDef> AuthorityTemplate::attachments() const
{
    return authorityListOf<AuthorityAttachmentDef>(record()["attachments"]);
}
// The trailing underscore is there because requires is a keyword since C++20; the stored field has
// no underscore.
QList<AuthorityRequirement> AuthorityTemplate::requires_() const
{
    return authorityListOf<AuthorityRequirement>(record()["requires"]);
}

// The counterpart of fields(): it gives the list in the form that fields() reads back.
JsonArray AuthorityTemplate::fieldsJson(const QList<AuthorityField>& fields)
{
    JsonArray a;
    for (const auto& f : fields) a.push_back(f.toJson());
    return a;
}

// What has happened outranks the stored text: anything in received() wins, then a sending time,
// and the text is consulted last, just to tell ready from draft. A record whose text says "sent"
// but has no sending time is therefore still a draft.
AuthorityStatus AuthorityDoc::status() const
{
    if (!received().empty()) return AuthorityStatus::received;
    if (sentAt()) return AuthorityStatus::sent;
    if (parseAuthorityStatus(text("status")) == AuthorityStatus::ready) return AuthorityStatus::ready;
    return AuthorityStatus::draft;
}

std::optional<AuthorityDoc::Confirmation> AuthorityDoc::confirmed() const
{
    const JsonObject& m = record().map("confirmed");
    const auto* at = m.if_contains("at");
    const auto* user = m.if_contains("userId");
    // Time and user belong together; with one of them missing the request counts as not confirmed.
    if (!at || !at->is_string() || !user || !user->is_string()) return std::nullopt;
    return Confirmation{toQString(at->get_string()), toQString(user->get_string())};
}

QList<AuthorityFile> AuthorityDoc::files(const QString& attachmentId) const
{
    QList<AuthorityFile> out;
    for (const auto& e : record().list(filesKey(attachmentId))) {
        const auto* o = e.if_object();
        if (!o) continue;
        const auto* blob = o->if_contains("blob");
        if (!blob || !blob->is_string()) continue;
        const auto* name = o->if_contains("name");
        const auto* pdf = o->if_contains("pdf");
        // A file without a usable name is shown as "File". It is kept because the blob alone is
        // enough to open it.
        out.append({toQString(blob->get_string()),
                    name && !name->is_null() ? textOf(*name).value_or(QStringLiteral("File")) : QStringLiteral("File"),
                    pdf && pdf->is_bool() && pdf->get_bool()});
    }
    return out;
}

namespace AuthorityLookups {

QList<AuthorityTemplate> authorityTemplates(const RecordLookup& lookup)
{
    QList<AuthorityTemplate> out;
    for (const SyncRecord* r : lookup.ofType(AuthorityTemplate::recordType))
        if (!r->isDeleted()) out.append(AuthorityTemplate(*r));
    // Sorted without regard to case; templates with equal names keep the order of the lookup.
    std::stable_sort(out.begin(), out.end(), [](const AuthorityTemplate& a, const AuthorityTemplate& b) {
        return a.name().toLower() < b.name().toLower();
    });
    return out;
}

std::optional<AuthorityTemplate> authorityTemplate(const RecordLookup& lookup, const std::optional<QString>& id)
{
    const SyncRecord* r = id ? lookup.get(*id) : nullptr;
    // An id may belong to a record of another kind, so the type is checked before the record is
    // wrapped. No id, an unknown id and a deleted record all give nothing.
    if (!r || r->type != AuthorityTemplate::recordType || r->isDeleted()) return std::nullopt;
    return AuthorityTemplate(*r);
}

QList<AuthorityDoc> authorityDocs(const RecordLookup& lookup, const std::optional<QString>& templateId)
{
    QList<AuthorityDoc> out;
    for (const SyncRecord* r : lookup.ofType(AuthorityDoc::recordType)) {
        if (r->isDeleted()) continue;
        AuthorityDoc d(*r);
        // Without a template id the requests of all templates are returned.
        if (templateId && d.templateId() != *templateId) continue;
        out.append(d);
    }
    // Newest first; requests with the same creation value keep the order of the lookup.
    std::stable_sort(out.begin(), out.end(),
                     [](const AuthorityDoc& a, const AuthorityDoc& b) { return a.createdAt() > b.createdAt(); });
    return out;
}

std::optional<AuthorityDoc> authorityDoc(const RecordLookup& lookup, const std::optional<QString>& id)
{
    const SyncRecord* r = id ? lookup.get(*id) : nullptr;
    if (!r || r->type != AuthorityDoc::recordType || r->isDeleted()) return std::nullopt;
    return AuthorityDoc(*r);
}

} // namespace AuthorityLookups

namespace AuthorityRules {

bool canManage(const std::optional<Person>& person) { return person && PersonAccess::can(person->record(), Access::managePeople); }

// Three ways lead to yes, tried in turn: the right to manage people, being the subject of the
// request, or having a role on the training flight that is its subject.
bool canFill(const std::optional<Person>& person, const AuthorityDoc& request, const RecordLookup& lookup)
{
    if (!person) return false;
    if (canManage(person)) return true;
    if (request.subjectId() == person->id()) return true;
    // The subject id can name a duty instead of a person. When no duty is found under it, the
    // answer is no.
    const auto duty = Lookups::duty(lookup, request.subjectId());
    return duty && TrainingFlight(*duty).roleOf(person->id()).has_value();
}

} // namespace AuthorityRules
