#pragma once

#include "model/entity.h"
#include "model/field_changes.h"
#include "model/roles.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A person: a record of type "user" whose id is the person's user id.
//
// The crew-seat getters take the device's act-as-all-roles preference ("ui.creatorAllRoles",
// on by default): with it on, a creator acts in every crew role.
class Person : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("user");

    QString firstName() const { return text("firstName"); }
    QString lastName() const { return text("lastName"); }
    QString username() const { return text("username"); }
    // First and last name with blank parts dropped, joined by a blank; the user name when
    // both are blank; "Unnamed" when that is blank too. Never empty.
    QString fullName() const;
    // The field "formName" when not blank, else fullName.
    QString formName() const;
    // The trimmed field "shortCode", "" when absent.
    QString shortCode() const { return trimmed("shortCode"); }

    // The roles of the list field "roles" in stored order; keys that name no role left out.
    QList<UserRole> roles() const { return userRolesOf(record()); }
    bool hasRole(UserRole role) const;
    bool inGroup(PeopleGroup group) const { return ::inGroup(roles(), group); }
    // A creator while the act-as-all-roles preference is on.
    bool actsAsAllRoles(bool creatorAllRoles = true) const;
    // All six crew roles when acting as all roles, else the union of the seats of the roles,
    // in crew-role order. No default: the choice is the device's
    // (RecordLookup::creatorActsAsAllRoles).
    QList<CrewRole> seats(bool creatorAllRoles) const;
    // seats holds the commander or the copilot seat.
    bool isPilot(bool creatorAllRoles = true) const;
    // The person has roles and every one of them is an office role (secretary, safetyOffice,
    // management, creator, softwareSpecialist, coc).
    bool isOfficeOnly() const;
    // Whether the person does crew work: holds a role that is neither an office role nor
    // "other" (a person without roles does none); else a creator only while acting as all
    // roles. Every rule that asks who is crew reads it here.
    bool seesCrewWork(bool creatorAllRoles = true) const;

    // creator or softwareSpecialist.
    bool isAdmin() const;
    // secretary, safetyOffice, creator or softwareSpecialist.
    bool isSecretary() const;
    bool isSafetyOffice() const { return hasRole(UserRole::safetyOffice); }
    // An office manager: isSecretary (which covers the administrators).
    bool canManage() const { return isSecretary(); }
    bool canManageBases() const;
    bool canManagePeople() const;
    bool canSeeAllLogbooks() const;
    bool canRemovePeople() const;
    // Whether the viewer may see this person's private data: false without a viewer; true for
    // the person themself and for whoever sees everybody's (seesAllPersonal).
    bool personalVisibleTo(const std::optional<Person>& viewer) const;
    // A holder of managePeople or an administrator: sees every person's private data.
    bool seesAllPersonal() const;

    bool mustChangePassword() const { return record().flag("mustChangePassword"); }
    QString homeBaseId() const { return text("homeBaseId"); }
    QList<RosterCategory> rosterCategories() const;
    // The text elements of "aircraftTypes" (type keys or model names).
    QStringList aircraftTypes() const { return record().strings("aircraftTypes"); }
    // The roster colour as ARGB: the integer field "rosterColor", else a palette colour picked
    // by a hash of the record id.
    quint32 color() const;
    // The 16 roster colours, ARGB, in the order the office picks them from.
    static QList<quint32> rosterPalette();

    // A personal-data field trimmed, "" when absent ("birthDate", "address.city", ...).
    QString personal(FieldKey key) const { return trimmed(key); }
    // The numeric field "weight" (kg).
    std::optional<double> weight() const { return record().real("weight"); }
    // The blob id of the stored signature image.
    std::optional<QString> signatureId() const { return nonEmpty("signature"); }
    QString privateEmail() const { return text("privateEmail"); }
    bool phonePublic() const { return record().flag("phonePublic"); }
    bool privateEmailPublic() const { return record().flag("privateEmailPublic"); }
    // "male", "female" or "other"; nullopt for anything else.
    std::optional<QString> gender() const;
    // The field "aka" split at ",", parts trimmed, empty ones dropped.
    QStringList aka() const;
    // One line: street, "postcode city (province)", country; blank parts dropped, joined by ", ".
    QString address() const;
    // "photoOriginal" when "photoOriginalFor" equals "photo".
    std::optional<QString> photoOriginalId() const;
    // The fields that set a cropped photo: "photo" and "photoOriginalFor" = newId,
    // "photoOriginal" = sourceId.
    static FieldChanges croppedPhoto(const QString& newId, const QString& sourceId);
    // The object of "loginSent" ("to", "at"); empty when absent.
    const JsonObject& loginSent() const { return record().map("loginSent"); }

    // A station login (role station).
    bool isStation() const { return hasRole(UserRole::station); }
};
