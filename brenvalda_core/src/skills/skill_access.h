#pragma once

// A person's access details for the outside platform of a course or skill, with the password
// kept in the device's protected storage rather than in the shared record.

#include "model/field_changes.h"
#include "model/person.h"
#include "util/json.h"

#include <QHash>
#include <QString>

#include <optional>

// A person's access details for the outside platform of a course or skill
// ("skillAccess." + id).
//
// The password is never written into the shared record: every device holds a full copy of the
// company's records, so a password there would lie in the clear on all of them. It stays in
// the protected storage of the device on which it was typed (CoursePasswords).
struct SkillAccess {
    QString notes;
    QString link;
    QString username;
    QString password;

    static QString key(const QString& id) { return QStringLiteral("skillAccess.") + id; }

    // nullopt for a value that is not a map and for empty details. A password found in the
    // shared value (written by an older program) is read so that it can be moved away.
    static std::optional<SkillAccess> fromJson(const Json& value);
    // The shared form: notes, link and user name trimmed, each only when not blank. No password.
    JsonObject toJson() const;
    // Notes, link and user name blank after trimming and no password.
    bool isEmpty() const;
    // The link as a web address: trimmed, no white space inside, "https://" put in front when
    // it has no scheme; only http and https with a host. nullopt otherwise.
    std::optional<QString> uri() const;

    bool operator==(const SkillAccess&) const = default;
};

// The device's protected storage of the passwords of course platforms. The application puts
// the platform keychain behind it; tests use the memory store.
class CoursePasswords
{
public:
    virtual ~CoursePasswords() = default;
    virtual std::optional<QString> read(const QString& key) const = 0;
    // Stores the password under the key; an empty password removes it. False when the storage
    // refused (none on this device, access denied).
    virtual bool write(const QString& key, const QString& password) = 0;
};

class MemoryCoursePasswords final : public CoursePasswords
{
public:
    std::optional<QString> read(const QString& key) const override;
    bool write(const QString& key, const QString& password) override;

    // false: behaves like a device without protected storage.
    void setAvailable(bool available) { available_ = available; }
    qsizetype size() const { return passwords_.size(); }

private:
    bool available_ = true;
    QHash<QString, QString> passwords_;
};

// Reading and saving access details with the password kept out of the shared record.
namespace SkillAccessStore {

// The key of the password in protected storage: "skillAccess." + person id + "." + id.
QString passwordKey(const QString& personId, const QString& id);
// The person's details with the password of this device's protected storage (a password left
// in the shared value when the storage has none); nullopt when both are empty.
std::optional<SkillAccess> load(const Person& person, const QString& id, const CoursePasswords& passwords);
// Puts the password into protected storage and gives the patch of the person's record: the
// shared details, or null when only a password (or nothing) is left, which also clears a
// password an older program wrote there. nullopt when the storage refused the password: then
// nothing was changed.
std::optional<FieldChanges> save(const QString& personId, const QString& id, const SkillAccess& details,
                                 CoursePasswords& passwords);

} // namespace SkillAccessStore
