/*
 * Reads flight procedures from stored records and computes the positions and altitudes needed to
 * draw them. Enum values pass through parallel row tables that hold their stored key, label and
 * mark. Procedure parses its record on each call, and its funnel joins sector, point, elevation
 * and profile into one shape through sectorPolygon and destinationPoint. The Interpreted functions
 * use the same profile arithmetic to build fixes from a course instead of stored ones. Distances
 * are in nautical miles and altitudes in feet until destinationPoint, which takes metres.
 */
#include "model/procedures.h"

#include "model/enum_table.h"
#include "model/ids.h"
#include "model/json_members.h"
#include "model/number.h"
#include "model/record_lookup.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Multiplying by this turns degrees into radians, dividing turns radians back into degrees.
constexpr double proceduresKDeg = M_PI / 180;
// 1852 metres over 0.3048 metres per foot, about 6076 feet.
constexpr double kFeetPerNm = 1852 / 0.3048;

// fmod keeps the sign of its first argument, so the second pass is what brings negatives into [0,
// m): -90 with m = 360 gives 270.
double modPositive(double a, double m) { return std::fmod(std::fmod(a, m) + m, m); }

// Distance over TDP height: where the final descent from the decision point meets the site.
double tdpDistanceNm(double heightFt, const ProfileParams& p)
{
    // Height over rate is minutes, and minutes times knots over 60 is nautical miles: 100 ft at
    // 500 ft/min and 20 kt is 0.2 min, or about 0.067 NM. The rate test also avoids a division by
    // zero; approach and departure read the result 0 as "no separate TDP".
    return heightFt > 0 && p.finalRateFpm > 0 ? heightFt / p.finalRateFpm * p.finalGsKt / 60 : 0;
}

QString distanceName(double nm)
{
    // Short distances get a second decimal: 0.5 reads "0.50 NM", 1.5 reads "1.5 NM".
    return QString::number(nm, 'f', nm >= 0.95 ? 1 : 2) + QStringLiteral(" NM");
}

ProcFix generated(const QString& name, FixRole role, const GeoPoint& p, double altFt, double courseDeg)
{
    ProcFix f;
    f.name = name;
    f.role = role;
    f.lat = p.lat;
    f.lon = p.lon;
    f.altFt = std::round(altFt);
    f.altRule = AltRule::at;
    f.courseDeg = courseDeg;
    f.note = QStringLiteral("Interpreted from card");
    return f;
}

GeoPoint along(const GeoPoint& site, double bearing, double nm)
{
    // Zero distance returns the site itself, so its coordinates do not pick up rounding from the
    // trigonometry.
    return nm == 0 ? site : destinationPoint(site, bearing, nm * 1852);
}

} // namespace

namespace {

struct KindRow {
    const char* key;
    const char* label;
};
// The order here must match both the enum and kindRows: key() and label() index the rows by enum
// value, and byKey takes this list together with the rows. A new kind needs an entry in each. The
// role and rule tables below follow the same scheme.
constexpr std::array allProcedureKinds{ProcedureKind::approach, ProcedureKind::departure, ProcedureKind::arrival,
                                       ProcedureKind::heliportPins, ProcedureKind::siteCard, ProcedureKind::other};
constexpr KindRow kindRows[] = {{"approach", "Approach"},          {"departure", "Departure"},
                                {"arrival", "Arrival"},            {"heliportPins", "Heliport PinS"},
                                {"siteCard", "Site approach"},     {"other", "Other"}};

struct MarkRow {
    const char* key;
    const char* label;
    const char* mark;
};
constexpr std::array allFixRoles{FixRole::fix,  FixRole::iaf,  FixRole::inter, FixRole::faf,
                                 FixRole::mapt, FixRole::mahf, FixRole::tdp};
constexpr MarkRow roleRows[] = {{"fix", "Fix", ""},       {"iaf", "IAF", "IAF"},    {"inter", "IF", "IF"},
                                {"faf", "FAF", "FAF"},    {"mapt", "MAPt", "MAPt"}, {"mahf", "MAHF", "MAHF"},
                                {"tdp", "TDP / LDP", "TDP"}};
constexpr std::array allAltRules{AltRule::at, AltRule::min, AltRule::max};
constexpr MarkRow ruleRows[] = {{"at", "at", ""}, {"min", "at or above", "+"}, {"max", "at or below", "-"}};

} // namespace

QString key(ProcedureKind kind) { return QString::fromLatin1(kindRows[EnumTable::row(kind)].key); }
QString label(ProcedureKind kind) { return QString::fromLatin1(kindRows[EnumTable::row(kind)].label); }
// A key outside the table reads as other rather than failing; the role and rule parsers fall back
// to fix and at in the same way.
ProcedureKind parseProcedureKind(const QString& text)
{
    return EnumTable::byKey(text, allProcedureKinds, kindRows).value_or(ProcedureKind::other);
}

QString key(FixRole role) { return QString::fromLatin1(roleRows[EnumTable::row(role)].key); }
QString label(FixRole role) { return QString::fromLatin1(roleRows[EnumTable::row(role)].label); }
QString mark(FixRole role) { return QString::fromLatin1(roleRows[EnumTable::row(role)].mark); }
FixRole parseFixRole(const QString& text) { return EnumTable::byKey(text, allFixRoles, roleRows).value_or(FixRole::fix); }

QString key(AltRule rule) { return QString::fromLatin1(ruleRows[EnumTable::row(rule)].key); }
QString label(AltRule rule) { return QString::fromLatin1(ruleRows[EnumTable::row(rule)].label); }
QString mark(AltRule rule) { return QString::fromLatin1(ruleRows[EnumTable::row(rule)].mark); }
AltRule parseAltRule(const QString& text) { return EnumTable::byKey(text, allAltRules, ruleRows).value_or(AltRule::at); }

ProfileParams ProfileParams::fromJson(const JsonObject& o)
{
    ProfileParams p;
    // A field is overwritten only when the map holds a number for it, so each missing value keeps
    // its default from ProfileParams on its own.
    auto read = [&](const char* key, double& field) {
        if (const auto n = JsonMembers::number(o, key)) field = n->toDouble();
    };
    read("initialDeg", p.initialDeg);
    read("finalRateFpm", p.finalRateFpm);
    read("finalGsKt", p.finalGsKt);
    read("ipNm", p.ipNm);
    read("iafNm", p.iafNm);
    return p;
}

Json ProfileParams::toJson() const
{
    JsonObject o;
    o["initialDeg"] = initialDeg;
    o["finalRateFpm"] = finalRateFpm;
    o["finalGsKt"] = finalGsKt;
    o["ipNm"] = ipNm;
    o["iafNm"] = iafNm;
    return o;
}

std::optional<GeoPoint> ProcFix::point() const
{
    // Half a position counts as none: legsOf and centre skip a fix that lacks either coordinate.
    if (!lat || !lon) return std::nullopt;
    return GeoPoint{*lat, *lon};
}

ProcFix ProcFix::copyWith(double newLat, double newLon) const
{
    ProcFix f = *this;
    f.lat = newLat;
    f.lon = newLon;
    return f;
}

QString ProcFix::altLabel() const
{
    // The finite test must come before the cast, because converting NaN or infinity to an integer
    // is undefined. 1499.6 with the rule min gives "1500+ ft".
    if (!altFt || !std::isfinite(*altFt)) return {};
    return QString::number(static_cast<long long>(std::round(*altFt))) + mark(altRule) + QStringLiteral(" ft");
}

ProcFix ProcFix::fromJson(const JsonObject& o)
{
    ProcFix f;
    f.name = JsonMembers::stringOr(o, "name");
    f.role = parseFixRole(JsonMembers::stringOr(o, "role"));
    f.lat = JsonMembers::real(o, "lat");
    f.lon = JsonMembers::real(o, "lon");
    f.altFt = JsonMembers::real(o, "altFt");
    f.altRule = parseAltRule(JsonMembers::stringOr(o, "altRule"));
    f.courseDeg = JsonMembers::real(o, "courseDeg");
    f.speedKt = JsonMembers::real(o, "speedKt");
    f.missed = JsonMembers::flag(o, "missed");
    f.note = JsonMembers::stringOr(o, "note");
    return f;
}

Json ProcFix::toJson() const
{
    JsonObject o;
    o["name"] = ::toJson(name);
    o["role"] = ::toJson(key(role));
    // Absent numbers are left out instead of written as 0, so fromJson reads them back as absent
    // and not as a real coordinate, altitude or course.
    if (lat) o["lat"] = *lat;
    if (lon) o["lon"] = *lon;
    if (altFt) o["altFt"] = *altFt;
    o["altRule"] = ::toJson(key(altRule));
    if (courseDeg) o["courseDeg"] = *courseDeg;
    if (speedKt) o["speedKt"] = *speedKt;
    o["missed"] = missed;
    if (!note.isEmpty()) o["note"] = ::toJson(note);
    return o;
}

QString Procedure::newId() { return QStringLiteral("procedure:") + ::newId(); }

// Joins neighbouring fixes that have a position. A fix without one is bridged: A, B without
// position, C gives the single leg A to C. The missed flag comes from the fix the leg ends at, and
// fewer than two placed fixes give no legs.
QList<ProcLeg> Procedure::legsOf(const QList<ProcFix>& fixes)
{
    QList<ProcLeg> legs;
    const ProcFix* previous = nullptr;
    for (const ProcFix& f : fixes) {
        if (!f.point()) continue;
        if (previous) legs.append({*previous, f, f.missed});
        previous = &f;
    }
    return legs;
}

// The getters dereference record_ without a test and do not own it: it must be non-null and must
// outlive this view and its copies.
QString Procedure::id() const { return record_->id; }
ProcedureKind Procedure::kind() const { return parseProcedureKind(record_->str(u"kind").value_or(QString())); }
QString Procedure::ident() const { return record_->str(u"ident").value_or(QString()).trimmed(); }
QString Procedure::name() const { return record_->str(u"name").value_or(QString()); }
QString Procedure::siteId() const { return record_->str(u"siteId").value_or(QString()); }
QString Procedure::siteName() const { return record_->str(u"siteName").value_or(QString()); }
QString Procedure::heliTypeId() const { return record_->str(u"heliTypeId").value_or(QString()); }
std::optional<double> Procedure::elevationFt() const { return record_->real(u"elevationFt"); }
std::optional<double> Procedure::tdpAglFt() const { return record_->real(u"tdpAglFt"); }
double Procedure::sectorNm() const { return record_->real(u"sectorNm").value_or(1); }
QStringList Procedure::courses() const { return record_->strings(u"courses"); }
QString Procedure::missedApproach() const { return record_->str(u"missedApproach").value_or(QString()); }
QString Procedure::minima() const { return record_->str(u"minima").value_or(QString()); }
QString Procedure::chartDate() const { return record_->str(u"chartDate").value_or(QString()); }
QStringList Procedure::unreadable() const { return record_->strings(u"unreadable"); }

QList<std::pair<QString, QString>> Procedure::details() const
{
    QList<std::pair<QString, QString>> out;
    for (const auto& entry : record_->map(u"details"))
        out.append({toQString(std::string_view(entry.key())), textOf(entry.value()).value_or(QString())});
    return out;
}

std::optional<GeoPoint> Procedure::point() const
{
    const auto lat = record_->real(u"lat"), lon = record_->real(u"lon");
    if (!lat || !lon) return std::nullopt;
    return GeoPoint{*lat, *lon};
}

std::optional<GeoPoint> Procedure::centre() const
{
    // The procedure's own position wins; otherwise the first fix with a position stands in, in
    // stored order.
    if (const auto p = point()) return p;
    for (const ProcFix& f : fixes())
        if (const auto p = f.point()) return p;
    return std::nullopt;
}

QString Procedure::label() const
{
    const QString n = name();
    // The kind's label replaces an empty name: ident "X1" on a nameless approach gives "X1
    // Approach". The final trim matters when the name has outer blanks, since name() returns it as
    // stored.
    const QString text = (ident().isEmpty() ? QString() : ident() + QLatin1Char(' ')) + (n.isEmpty() ? ::label(kind()) : n);
    return text.trimmed();
}

std::optional<ProfileParams> Procedure::profile() const
{
    const JsonObject& m = record_->map(u"profile");
    if (m.empty()) return std::nullopt;
    return ProfileParams::fromJson(m);
}

QList<ProcFix> Procedure::fixes() const
{
    QList<ProcFix> out;
    for (const Json& e : record_->list(u"fixes"))
        if (const auto* o = e.if_object()) out.append(ProcFix::fromJson(*o));
    return out;
}

std::optional<std::pair<double, double>> Procedure::sector() const
{
    const auto from = record_->real(u"sectorFrom"), to = record_->real(u"sectorTo");
    // Stored bounds come first; the full circle applies only when they are incomplete and the
    // procedure qualifies as omnidirectional.
    if (from && to) return std::make_pair(*from, *to);
    if (omnidirectional()) return std::make_pair(0.0, 360.0);
    return std::nullopt;
}

bool Procedure::omnidirectional() const
{
    // The mere presence of sectorFrom rules this out, whatever its value. Beyond that it takes a
    // site card with a position and no course that parses as a number; course texts without a
    // numeric reading do not count against it.
    if (record_->has(u"sectorFrom") || kind() != ProcedureKind::siteCard || !point()) return false;
    for (const QString& c : courses())
        if (Numbers::parse(c.trimmed())) return false;
    return true;
}

std::optional<ProcFunnel> Procedure::funnel() const
{
    const auto s = sector();
    const auto p = point();
    const auto elevation = elevationFt();
    // Sector, position and elevation are all required, while a missing profile falls back to the
    // ProfileParams defaults and a missing TDP height to 0.
    if (!s || !p || !elevation) return std::nullopt;
    const ProfileParams profileValues = profile().value_or(ProfileParams{});
    const double tdp = tdpAglFt().value_or(0);
    const double bottom = *elevation + tdp;
    const double d = tdpDistanceNm(tdp, profileValues);
    // The climb starts where the final segment ends, d from the site, and the result is in
    // nautical miles until kFeetPerNm converts it. Default profile, elevation 100, TDP 100 above
    // ground and a 1 NM sector: d is 0.067, the rise is about 596 ft, so bottom is 200 and top
    // 796. The clamp keeps the top from falling below the bottom when the sector is shorter than
    // d.
    const double rise = std::tan(profileValues.initialDeg * proceduresKDeg) * std::max(sectorNm() - d, 0.0);
    QList<GeoPoint> arc = sectorPolygon(*p, s->first, s->second, sectorNm());
    // sectorPolygon puts the centre first and last; cutting both ends leaves just the arc.
    arc = arc.mid(1, arc.size() - 2);
    return ProcFunnel{*p, std::round(bottom), arc, std::round(rise * kFeetPerNm + bottom)};
}

QList<GeoPoint> sectorPolygon(const GeoPoint& centre, double from, double to, double radiusNm)
{
    double span = to - from;
    // A full circle has to be caught before the modulo, which would fold 360 to 0. Sectors across
    // north come out right: from 350 to 20 is -330, folded to 30.
    span = span >= 360 ? 360 : modPositive(span, 360);
    // A NaN span must not reach the integer cast below, where the conversion would be undefined.
    if (!std::isfinite(span)) span = 0;
    // 30 degrees gives 6 steps. The minimum of 2 keeps several arc points even for a zero span.
    const int steps = std::max(2, static_cast<int>(std::ceil(span / 5)));
    QList<GeoPoint> points{centre};
    // The loop includes i == steps so that the end bearing gets its own point: steps + 1 points in
    // all.
    for (int i = 0; i <= steps; ++i)
        points.append(destinationPoint(centre, modPositive(from + i * span / steps, 360), radiusNm * 1852));
    points.append(centre);
    return points;
}

GeoPoint destinationPoint(const GeoPoint& start, double bearingDeg, double distanceMetres)
{
    const double phi1 = start.lat * proceduresKDeg, lam1 = start.lon * proceduresKDeg, theta = bearingDeg * proceduresKDeg;
    // Distance over the earth's radius is the angle travelled along the great circle, which the
    // formulas below work with.
    const double delta = distanceMetres / 6371000.0;
    const double phi2 = std::asin(std::sin(phi1) * std::cos(delta) + std::cos(phi1) * std::sin(delta) * std::cos(theta));
    const double lam2 = lam1 + std::atan2(std::sin(theta) * std::sin(delta) * std::cos(phi1),
                                          std::cos(delta) - std::sin(phi1) * std::sin(phi2));
    // Adding 540 and taking 180 off again wraps the longitude across the date line: 190 becomes
    // 730, then 10, then -170.
    return {phi2 / proceduresKDeg, modPositive(lam2 / proceduresKDeg + 540, 360) - 180};
}

std::optional<GeoPoint> parseDegMin(const QString& text)
{
    // The pattern is searched for, not anchored, and any run of non-digits may separate the
    // numbers, so degree and minute signs are accepted. Upper-casing the text lets small
    // hemisphere letters match. Degrees are whole numbers; only the minutes may have decimals.
    static const QRegularExpression pattern(QStringLiteral(
        "([NS])\\s*(\\d{1,2})\\D+(\\d{1,2}(?:\\.\\d+)?)\\D+([EW])\\s*(\\d{1,3})\\D+(\\d{1,2}(?:\\.\\d+)?)"));
    const auto m = pattern.match(text.toUpper());
    if (!m.hasMatch()) return std::nullopt;
    const double latMin = m.captured(3).toDouble(), lonMin = m.captured(6).toDouble();
    if (latMin >= 60 || lonMin >= 60) return std::nullopt;
    // Minutes are added before the sign is set, since both count away from zero: S 10 30 is -10.5,
    // where negating the degrees first would give -9.5.
    double lat = m.captured(2).toDouble() + latMin / 60;
    double lon = m.captured(5).toDouble() + lonMin / 60;
    if (m.captured(1) == QLatin1String("S")) lat = -lat;
    if (m.captured(4) == QLatin1String("W")) lon = -lon;
    // The pattern alone admits 99 and 999 degrees, and 90 degrees with extra minutes, so the range
    // is tested on the finished value.
    if (std::fabs(lat) > 90 || std::fabs(lon) > 180) return std::nullopt;
    return GeoPoint{lat, lon};
}

QList<Procedure> proceduresForType(const QList<Procedure>& procedures, const std::optional<QString>& typeKey)
{
    // QHash iterates in no defined order, so this list keeps the groups in the order in which
    // their first member appears.
    QList<QString> order;
    QHash<QString, QList<Procedure>> groups;
    for (const Procedure& p : procedures) {
        // Without a site id the ident stands in, so that unrelated procedures of equal kind and
        // name do not fall into one group.
        const QString site = p.siteId().isEmpty() ? p.ident() : p.siteId();
        const QString groupKey = site + QLatin1Char('|') + key(p.kind()) + QLatin1Char('|') + p.name();
        if (!groups.contains(groupKey)) order.append(groupKey);
        groups[groupKey].append(p);
    }
    QList<Procedure> out;
    for (const QString& g : order) {
        const QList<Procedure>& members = groups[g];
        QList<Procedure> forType, generic;
        for (const Procedure& p : members) {
            // Picks within one group, say variants for types A and B plus a generic one: type A
            // gives A's variant, type C the generic one, and no type the generic one. With a type
            // that matches nothing and no generic variant the group adds nothing; with no type and
            // no generic variant all members stay.
            if (typeKey && p.heliTypeId() == *typeKey) forType.append(p);
            if (p.heliTypeId().isEmpty()) generic.append(p);
        }
        if (typeKey) out += forType.isEmpty() ? generic : forType;
        else out += generic.isEmpty() ? members : generic;
    }
    return out;
}

namespace ProcedureLookups {

QList<Procedure> procedures(const RecordLookup& lookup)
{
    QList<Procedure> out;
    for (const SyncRecord* r : lookup.ofType(QStringLiteral("procedure")))
        if (!r->isDeleted()) out.append(Procedure(r));
    // Ordered by ident, then name, ignoring case. The stable sort leaves equal entries in the
    // order the lookup gave them.
    std::stable_sort(out.begin(), out.end(), [](const Procedure& a, const Procedure& b) {
        const QString ia = a.ident().toLower(), ib = b.ident().toLower();
        if (ia != ib) return ia < ib;
        return a.name().toLower() < b.name().toLower();
    });
    return out;
}

std::optional<Procedure> procedure(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* r = lookup.get(*id);
    // An id that leads to another record type or to a deleted record counts as not found, in line
    // with what procedures() lists.
    if (!r || r->type != QLatin1String("procedure") || r->isDeleted()) return std::nullopt;
    return Procedure(r);
}

} // namespace ProcedureLookups

namespace Interpreted {

QList<ProcFix> approach(const GeoPoint& site, const ProfileParams& profile, double courseDeg, double elevationFt,
                        double tdpFt)
{
    // tdpFt is an altitude here, hence the subtraction, unlike tdpAglFt in funnel(), which is a
    // height above the site.
    const double e = tdpDistanceNm(tdpFt - elevationFt, profile);
    // The aircraft flies towards the site, so the fixes lie on the reciprocal bearing: course 90
    // places them at 270.
    const double from = modPositive(courseDeg + 180, 360);
    // Altitude at the intermediate point, measured up the initial angle from the TDP. The IAF gets
    // the same value, making the segment between them level. Default profile, elevation 100 and
    // TDP 200: e is 0.067 and the altitude about 796.
    const double a = std::tan(profile.initialDeg * proceduresKDeg) * (profile.ipNm - e) * kFeetPerNm + tdpFt;
    QList<ProcFix> fixes{
        generated(distanceName(profile.iafNm), FixRole::iaf, along(site, from, profile.iafNm), a, courseDeg),
        generated(distanceName(profile.ipNm), FixRole::inter, along(site, from, profile.ipNm), a, courseDeg),
    };
    // With e at 0 the TDP would fall on the site itself, so only the LDP is added.
    if (e > 0) fixes.append(generated(QStringLiteral("TDP"), FixRole::tdp, along(site, from, e), tdpFt, courseDeg));
    fixes.append(generated(QStringLiteral("LDP"), FixRole::fix, site, elevationFt, courseDeg));
    return fixes;
}

QList<ProcFix> departure(const GeoPoint& site, const ProfileParams& profile, double courseDeg, double elevationFt,
                         double tdpFt)
{
    // The approach in reverse: fixes run outwards along the course itself, not its reciprocal, and
    // the climb from the TDP ends at ipNm, with iafNm unused.
    const double e = tdpDistanceNm(tdpFt - elevationFt, profile);
    QList<ProcFix> fixes{generated(QStringLiteral("LDP"), FixRole::fix, site, elevationFt, courseDeg)};
    if (e > 0) fixes.append(generated(QStringLiteral("TDP"), FixRole::tdp, along(site, courseDeg, e), tdpFt, courseDeg));
    const double climb = std::tan(profile.initialDeg * proceduresKDeg) * (profile.ipNm - e) * kFeetPerNm + tdpFt;
    fixes.append(generated(distanceName(profile.ipNm), FixRole::fix, along(site, courseDeg, profile.ipNm), climb,
                           courseDeg));
    return fixes;
}

} // namespace Interpreted

// No viewer means no editing; otherwise the managePeople right decides.
bool ProcedureRules::canEdit(const std::optional<Person>& viewer) { return viewer && viewer->canManagePeople(); }
