/*
 * Turns the raw fields of a user record into names, crew seats, rights, a roster colour, an
 * address and photo ids. Results are worked out on each call and none is kept, so they follow the
 * record as it stands. Role questions go either to a text search of the stored list (hasRole) or
 * to the parsed list from roles(), which isOfficeRole splits into office and other work. Seats
 * build on roles, isPilot builds on seats, and personalVisibleTo combines an id match with the
 * viewer's own rights.
 */
#include "model/person.h"

#include "model/access.h"
#include "model/number.h"

#include <QStringList>

#include <algorithm>

namespace {

// color() indexes this table with a hash, so reordering or replacing entries recolours people
// without a stored colour. The length must stay in step with the 16 used there.
constexpr quint32 palette[16] = {
    0xFFE53935, 0xFF8E24AA, 0xFF3949AB, 0xFF1E88E5, 0xFF00ACC1, 0xFF00897B, 0xFF43A047, 0xFF7CB342,
    0xFFC0CA33, 0xFFFDD835, 0xFFFFB300, 0xFFFB8C00, 0xFFF4511E, 0xFF6D4C41, 0xFF546E7A, 0xFFD81B60,
};

bool isOfficeRole(UserRole role)
{
    // UserRole::other lands in the default branch and counts as not office, which is why
    // seesCrewWork has to exclude it by name.
    switch (role) {
    case UserRole::secretary:
    case UserRole::safetyOffice:
    case UserRole::management:
    case UserRole::creator:
    case UserRole::softwareSpecialist:
    case UserRole::coc:
        return true;
    default:
        return false;
    }
}

} // namespace

QString Person::fullName() const
{
    QString first = firstName().trimmed();
    QString last = lastName().trimmed();
    if (!first.isEmpty() && !last.isEmpty()) return first + u' ' + last;
    if (!first.isEmpty()) return first;
    if (!last.isEmpty()) return last;
    const QString user = username().trimmed();
    return user.isEmpty() ? QStringLiteral("Unnamed") : user;
}

QString Person::formName() const
{
    const QString form = text("formName");
    return form.trimmed().isEmpty() ? fullName() : form;
}

bool Person::hasRole(UserRole role) const
{
    // The stored text must match exactly, case included; list elements that are not strings are
    // skipped.
    const QByteArray wanted = key(role).toLatin1();
    for (const Json& item : record().list("roles"))
        if (const auto* s = item.if_string(); s && std::string_view(*s) == toStdView(wanted)) return true;
    return false;
}

bool Person::actsAsAllRoles(bool creatorAllRoles) const
{
    return creatorAllRoles && hasRole(UserRole::creator);
}

QList<CrewRole> Person::seats(bool creatorAllRoles) const
{
    if (actsAsAllRoles(creatorAllRoles)) return QList<CrewRole>(allCrewRoles.begin(), allCrewRoles.end());
    // One flag per seat merges roles that share a seat, and walking allCrewRoles afterwards gives
    // a fixed order whatever order the roles are stored in.
    bool taken[allCrewRoles.size()] = {};
    for (UserRole role : roles())
        for (CrewRole seat : ::seats(role)) taken[ordinal(seat)] = true;
    QList<CrewRole> out;
    for (CrewRole seat : allCrewRoles)
        if (taken[ordinal(seat)]) out.append(seat);
    return out;
}

bool Person::isPilot(bool creatorAllRoles) const
{
    const auto s = seats(creatorAllRoles);
    return s.contains(CrewRole::commander) || s.contains(CrewRole::copilot);
}

bool Person::isOfficeOnly() const
{
    const auto r = roles();
    // all_of is true for an empty list, so without the first test a person with no roles would
    // count as office only.
    return !r.isEmpty() && std::all_of(r.begin(), r.end(), isOfficeRole);
}

bool Person::seesCrewWork(bool creatorAllRoles) const
{
    const auto r = roles();
    if (std::any_of(r.begin(), r.end(), [](UserRole role) { return !isOfficeRole(role) && role != UserRole::other; }))
        return true;
    return actsAsAllRoles(creatorAllRoles);
}

bool Person::isAdmin() const
{
    return hasRole(UserRole::creator) || hasRole(UserRole::softwareSpecialist);
}

bool Person::isSecretary() const
{
    return hasRole(UserRole::secretary) || hasRole(UserRole::safetyOffice) || isAdmin();
}

bool Person::canManageBases() const { return PersonAccess::can(record(), Access::manageBases); }
bool Person::canManagePeople() const { return PersonAccess::can(record(), Access::managePeople); }
bool Person::canSeeAllLogbooks() const { return PersonAccess::can(record(), Access::seeAllLogbooks); }
bool Person::canRemovePeople() const { return PersonAccess::can(record(), Access::removePeople); }

bool Person::personalVisibleTo(const std::optional<Person>& viewer) const
{
    if (!viewer) return false;
    return viewer->id() == id() || viewer->seesAllPersonal();
}

bool Person::seesAllPersonal() const { return canManagePeople() || isAdmin(); }

QList<RosterCategory> Person::rosterCategories() const
{
    QList<RosterCategory> out;
    for (const QString& k : record().strings("rosterCategories"))
        if (const auto c = tryParseRosterCategory(k); c && !out.contains(*c)) out.append(*c);
    return out;
}

QList<quint32> Person::rosterPalette() { return QList<quint32>(std::begin(palette), std::end(palette)); }

quint32 Person::color() const
{
    const Json& stored = record()["rosterColor"];
    if (const auto argb = Numbers::whole<quint32>(stored)) return *argb;
    // The hash depends only on the id, so a person keeps one colour without storing it. The
    // modulus keeps h far too small for h * 31 to overflow. Id "a": 7 * 31 + 97 = 314, and 314 %
    // 16 = 10 picks 0xFFFFB300.
    quint64 h = 7;
    for (QChar c : id()) h = (h * 31 + c.unicode()) % 1000003;
    return palette[h % 16];
}

std::optional<QString> Person::gender() const
{
    const QString g = text("gender");
    if (g == u"male" || g == u"female" || g == u"other") return g;
    return std::nullopt;
}

QStringList Person::aka() const
{
    QStringList out;
    for (const QString& part : text("aka").split(u','))
        if (const QString t = part.trimmed(); !t.isEmpty()) out.append(t);
    return out;
}

QString Person::address() const
{
    QString place = (personal("address.postcode") + u' ' + personal("address.city")).trimmed();
    // The second trim drops the leading blank when only the province is known: "RM" alone gives
    // "(RM)".
    if (const QString province = personal("address.province"); !province.isEmpty())
        place = (place + QStringLiteral(" (") + province + u')').trimmed();
    QStringList parts;
    for (const QString& part : {personal("address.street"), place, personal("address.country")})
        if (!part.isEmpty()) parts.append(part);
    return parts.join(u", ");
}

std::optional<QString> Person::photoOriginalId() const
{
    const auto original = record().str("photoOriginal");
    // Once "photo" alone is changed, the marker no longer matches it and the older original is
    // ignored.
    if (!original || record().str("photoOriginalFor") != record().str("photo")) return std::nullopt;
    return original;
}

FieldChanges Person::croppedPhoto(const QString& newId, const QString& sourceId)
{
    return FieldChanges{{QStringLiteral("photo"), toJson(newId)},
                        {QStringLiteral("photoOriginalFor"), toJson(newId)},
                        {QStringLiteral("photoOriginal"), toJson(sourceId)}};
}

