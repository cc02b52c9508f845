#pragma once

// Requests to the aviation authority and applications to a training organisation: the
// reusable template ("authorityTemplate") and the request made from it ("authorityDoc"), read
// only; the authority screens write them.

#include "model/entity.h"
#include "model/number.h"
#include "util/json.h"

#include <QList>
#include <QString>

#include <optional>

class Person;
class RecordLookup;

enum class AuthorityStatus { draft, ready, sent, received };
enum class AuthoritySubject { person, training };
enum class AttachmentKind { skill, licence, trainingReport, logbook, upload };

QString key(AuthorityStatus value);
QString label(AuthorityStatus value);
QString key(AuthoritySubject value);
QString label(AuthoritySubject value);
QString key(AttachmentKind value);
QString label(AttachmentKind value);
// draft, person and upload for anything else.
AuthorityStatus parseAuthorityStatus(const QString& key);
AuthoritySubject parseAuthoritySubject(const QString& key);
AttachmentKind parseAttachmentKind(const QString& key);

// The value classes below read as nullopt unless the value is a map with a non-empty text "id"
// and a text "label".
struct AuthorityField {
    QString id;
    QString label;
    QString source; // "" when typed by hand
    bool required = true;
    QString section;

    static std::optional<AuthorityField> fromJson(const Json& value);
    JsonObject toJson() const;
    bool operator==(const AuthorityField&) const = default;
};

// A document a template asks for. (The PDF's AuthorityAttachment is the evaluated one.)
struct AuthorityAttachmentDef {
    QString id;
    QString label;
    AttachmentKind kind = AttachmentKind::upload;
    QString node;
    bool required = true;
    QString note;

    static std::optional<AuthorityAttachmentDef> fromJson(const Json& value);
    JsonObject toJson() const;
    bool operator==(const AuthorityAttachmentDef&) const = default;
};

struct AuthorityRequirement {
    QString id;
    QString label;
    QString node;
    QString source;
    Number min = Number(0);

    static std::optional<AuthorityRequirement> fromJson(const Json& value);
    JsonObject toJson() const;
    bool operator==(const AuthorityRequirement&) const = default;
};

class AuthorityTemplate : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("authorityTemplate");

    // Trimmed; "Untitled request" when blank.
    QString name() const;
    AuthoritySubject subject() const { return parseAuthoritySubject(text("subject")); }
    QString recipient() const { return text("recipient"); }
    QString pecTo() const { return trimmed("pecTo"); }
    QString enacFormKey() const { return text("enacForm"); }
    QString atoFormKey() const { return text("atoForm"); }
    bool withChecklists() const;
    QList<AuthorityField> fields() const;
    QList<AuthorityAttachmentDef> attachments() const;
    QList<AuthorityRequirement> requires_() const;
    static QString defaultKey(const QString& fieldId) { return QStringLiteral("d.") + fieldId; }
    QString defaultValue(const QString& fieldId) const { return text(defaultKey(fieldId)); }
    static JsonArray fieldsJson(const QList<AuthorityField>& fields);
};

struct AuthorityFile {
    QString blob;
    QString name;
    bool pdf = false;
    bool operator==(const AuthorityFile&) const = default;
};

class AuthorityDoc : public Entity
{
public:
    using Entity::Entity;
    static inline const QString recordType = QStringLiteral("authorityDoc");

    struct Confirmation {
        QString at;
        QString userId;
    };

    // received > sent > ready > draft.
    AuthorityStatus status() const;
    // Only when "at" and "userId" are both texts.
    std::optional<Confirmation> confirmed() const;
    std::optional<QString> sentAt() const { return record().str("sentAt"); }
    std::optional<QString> sentBy() const { return record().str("sentBy"); }
    std::optional<QString> sentTo() const { return record().str("sentTo"); }
    std::optional<QString> trainingId() const { return record().str("trainingId"); }
    QString templateId() const { return text("templateId"); }
    QString subjectId() const { return text("subjectId"); }
    QString createdAt() const { return text("createdAt"); }
    const JsonObject& received() const { return record().map("received"); }
    static QString valueKey(const QString& fieldId) { return QStringLiteral("v.") + fieldId; }
    std::optional<QString> value(const QString& fieldId) const { return record().str(valueKey(fieldId)); }
    static QString filesKey(const QString& attachmentId) { return QStringLiteral("a.") + attachmentId; }
    QList<AuthorityFile> files(const QString& attachmentId) const;
};

namespace AuthorityLookups {

// Not deleted, by name ignoring case.
QList<AuthorityTemplate> authorityTemplates(const RecordLookup& lookup);
std::optional<AuthorityTemplate> authorityTemplate(const RecordLookup& lookup, const std::optional<QString>& id);
// Not deleted, newest "createdAt" first; only those of the template when given.
QList<AuthorityDoc> authorityDocs(const RecordLookup& lookup, const std::optional<QString>& templateId = std::nullopt);
std::optional<AuthorityDoc> authorityDoc(const RecordLookup& lookup, const std::optional<QString>& id);

} // namespace AuthorityLookups

namespace AuthorityRules {

// Keeps the templates and moves requests through their states (ready, sent, received): the
// office, that is the people managers.
bool canManage(const std::optional<Person>& person);
// People managers, the person the request is about, and those with a role on its training duty.
bool canFill(const std::optional<Person>& person, const AuthorityDoc& request, const RecordLookup& lookup);

} // namespace AuthorityRules
