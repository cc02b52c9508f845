/*
 * Reads mission sheets from JSON, writes them back, and derives the texts and lists shown from
 * them. Reading goes top down: the mission reader cuts its texts to length and hands nested
 * objects to the readers of their own types, where a bad part is dropped without losing the
 * mission. Writing mirrors this and leaves out most empty fields, which read back as their
 * defaults. Small constant tables define the accepted keys with their labels and colours, so
 * checks and display use the same rows. Mission types come from the settings record or from a
 * built-in list.
 */
#include "comms/coc_mission.h"

#include "model/json_members.h"
#include "model/landing_site.h"
#include "model/sync_record.h"
#include "util/counted.h"

#include <cmath>

namespace {

// A finite JSON number (not a text) as a double.
std::optional<double> cocNumber(const JsonObject& map, std::string_view key)
{
    const std::optional<double> n = JsonMembers::real(map, key);
    return n && std::isfinite(*n) ? n : std::nullopt;
}

// Both limits are included, so 90 and -90 pass for a latitude; an absent number fails.
bool cocInRange(const std::optional<double>& n, double limit) { return n && std::abs(*n) <= limit; }

// The value's text, trimmed and cut to the limit.
QString cocShort(const JsonObject& map, std::string_view key, int limit = 300)
{
    // Trimming comes first, so leading spaces do not use up the limit.
    return JsonMembers::text(map, key).trimmed().left(limit);
}

// The limit counts the entries looked at, not those kept: with a limit of 10 and three invalid
// entries among the first ten, seven come back and the eleventh is never read.
template <typename T>
QList<T> cocListOf(const JsonObject& map, std::string_view key, int limit)
{
    QList<T> out;
    const JsonArray& list = JsonMembers::list(map, key);
    const std::size_t n = std::min<std::size_t>(list.size(), static_cast<std::size_t>(limit));
    for (std::size_t i = 0; i < n; ++i)
        if (std::optional<T> entry = T::fromJson(list[i])) out.append(std::move(*entry));
    return out;
}

// Reads at most ten entries of at most 200 characters; a blank entry is dropped but still uses up
// one of the ten.
QStringList cocTextsOf(const JsonObject& map, std::string_view key)
{
    QStringList out;
    const JsonArray& list = JsonMembers::list(map, key);
    const std::size_t n = std::min<std::size_t>(list.size(), 10);
    for (std::size_t i = 0; i < n; ++i) {
        const QString text = textOf(list[i]).value_or(QString()).trimmed().left(200);
        if (!text.isEmpty()) out.append(text);
    }
    return out;
}

// An empty text leaves no key at all, which the readers turn back into an empty text.
void cocPutText(JsonObject& out, std::string_view key, const QString& text)
{
    if (!text.isEmpty()) out[key] = toJson(text);
}

void cocPutTexts(JsonObject& out, std::string_view key, const QStringList& texts)
{
    if (texts.isEmpty()) return;
    JsonArray list;
    for (const QString& t : texts) list.push_back(toJson(t));
    out[key] = std::move(list);
}

template <typename T>
void cocPutList(JsonObject& out, std::string_view key, const QList<T>& values)
{
    if (values.isEmpty()) return;
    JsonArray list;
    for (const T& v : values) list.push_back(v.toJson());
    out[key] = std::move(list);
}

// The kind is what the JSON carries and the name is for display. Renaming a kind makes
// MapMark::fromJson drop marks that still carry the former one.
struct CocMarkKind {
    const char* kind;
    const char* name;
};
constexpr CocMarkKind cocMarkKinds[] = {
    {"patient", "Patient"},      {"area", "Area"},         {"arrow", "Arrow"},
    {"lz", "Landing zone"},      {"hazard", "Hazard"},     {"vehicle", "Ambulance or vehicle"},
    {"rescuers", "Rescuers"},    {"meeting", "Meeting point"}, {"note", "Note"},
};

struct CocPriority {
    const char* key;
    const char* label;
    quint32 color;
};
// Row order is the order of priorities(). Colours are ARGB with full alpha.
constexpr CocPriority cocPriorities[] = {
    {"red", "Red", 0xFFD32F2Fu},
    {"yellow", "Yellow", 0xFFF9A825u},
    {"green", "Green", 0xFF388E3Cu},
    {"white", "White", 0xFF9E9E9Eu},
};

// Gives nullptr for an empty or unknown key. Rows live in a constant table, so the pointer stays
// valid.
const CocPriority* cocPriorityRow(const QString& key)
{
    for (const CocPriority& p : cocPriorities)
        if (key == QLatin1String(p.key)) return &p;
    return nullptr;
}

struct CocKindRow {
    const char* key;
    const char* label;
};
constexpr CocKindRow cocKindRows[] = {{"primary", "Primary"}, {"secondary", "Secondary"}, {"other", "Other"}};

} // namespace

std::optional<ChatPosition> ChatPosition::fromJson(const Json& value)
{
    const JsonObject* map = value.if_object();
    if (!map) return std::nullopt;
    const std::optional<double> lat = cocNumber(*map, "lat");
    const std::optional<double> lon = cocNumber(*map, "lon");
    // Absent numbers fail this check too, which is why lat and lon can be dereferenced below.
    if (!cocInRange(lat, 90) || !cocInRange(lon, 180)) return std::nullopt;
    ChatPosition p{*lat, *lon, JsonMembers::text(*map, "label"), std::nullopt};
    p.siteId = JsonMembers::nonEmpty(*map, "siteId");
    return p;
}

JsonObject ChatPosition::toJson() const
{
    JsonObject out;
    out["lat"] = lat;
    out["lon"] = lon;
    cocPutText(out, "label", label);
    if (siteId) out["siteId"] = ::toJson(*siteId);
    return out;
}

// Keeps the site's id beside the copied coordinates, so the position can still be traced to its
// site.
std::optional<ChatPosition> ChatPosition::ofSite(const LandingSite& site)
{
    const std::optional<GeoPoint> point = site.point();
    if (!point) return std::nullopt;
    return ChatPosition{point->lat, point->lon, site.displayName(), site.id()};
}

std::optional<MissionStop> MissionStop::fromJson(const Json& value)
{
    const JsonObject* map = value.if_object();
    if (!map) return std::nullopt;
    // An invalid position only becomes an absent one, so a stop with a label survives it.
    MissionStop stop{cocShort(*map, "label"), ChatPosition::fromJson(JsonMembers::member(*map, "position"))};
    if (stop.label.isEmpty() && !stop.position) return std::nullopt;
    return stop;
}

JsonObject MissionStop::toJson() const
{
    JsonObject out;
    cocPutText(out, "label", label);
    if (position) out["position"] = position->toJson();
    return out;
}

std::optional<MissionContact> MissionContact::fromJson(const Json& value)
{
    const JsonObject* map = value.if_object();
    if (!map) return std::nullopt;
    MissionContact contact{cocShort(*map, "name", 120), cocShort(*map, "phone", 40)};
    // One of the two is enough; the check runs after trimming, so a name of spaces counts as
    // empty.
    if (contact.name.isEmpty() && contact.phone.isEmpty()) return std::nullopt;
    return contact;
}

JsonObject MissionContact::toJson() const
{
    JsonObject out;
    cocPutText(out, "name", name);
    cocPutText(out, "phone", phone);
    return out;
}

// Built from the table on the first call and shared afterwards, so the reference stays valid.
const QStringList& MapMark::kinds()
{
    static const QStringList list = [] {
        QStringList l;
        for (const CocMarkKind& k : cocMarkKinds) l.append(QString::fromLatin1(k.kind));
        return l;
    }();
    return list;
}

QString MapMark::nameOf(const QString& kind)
{
    for (const CocMarkKind& k : cocMarkKinds)
        if (kind == QLatin1String(k.kind)) return QString::fromLatin1(k.name);
    return kind;
}

std::optional<MapMark> MapMark::fromJson(const Json& value)
{
    const JsonObject* map = value.if_object();
    if (!map) return std::nullopt;
    const std::optional<double> lat = cocNumber(*map, "lat");
    const std::optional<double> lon = cocNumber(*map, "lon");
    const QString kind = JsonMembers::text(*map, "kind");
    // Position and kind are the required parts, and the kind must match in case as well. A mark
    // failing either is dropped whole, while the optional parts below are dropped singly.
    if (!cocInRange(lat, 90) || !cocInRange(lon, 180) || !kinds().contains(kind)) return std::nullopt;
    MapMark mark{cocShort(*map, "id", 40), kind, *lat, *lon, cocShort(*map, "label", 80), {}, {}, {}};
    const std::optional<double> endLat = cocNumber(*map, "endLat");
    const std::optional<double> endLon = cocNumber(*map, "endLon");
    // Both ends are taken or neither: an endLat of 46 with an endLon of 200 leaves both unset, and
    // the mark stays without an end.
    if (cocInRange(endLat, 90) && cocInRange(endLon, 180)) {
        mark.endLat = endLat;
        mark.endLon = endLon;
    }
    // A radius of 50000 is kept; 0 or 50001 leaves it unset without losing the mark.
    if (const std::optional<double> r = cocNumber(*map, "radiusM"); r && *r > 0 && *r <= 50000) mark.radiusM = r;
    return mark;
}

JsonObject MapMark::toJson() const
{
    JsonObject out;
    out["id"] = ::toJson(id);
    out["kind"] = ::toJson(kind);
    out["lat"] = lat;
    out["lon"] = lon;
    cocPutText(out, "label", label);
    if (endLat && endLon) {
        out["endLat"] = *endLat;
        out["endLon"] = *endLon;
    }
    if (radiusM) out["radiusM"] = *radiusM;
    return out;
}

std::optional<CocMission> CocMission::fromJson(const Json& value)
{
    const JsonObject* map = value.if_object();
    if (!map) return std::nullopt;
    const std::optional<QString> baseId = JsonMembers::string(*map, "baseId");
    // The base id is the only field a mission cannot do without; an empty text is accepted.
    if (!baseId) return std::nullopt;
    CocMission m;
    m.baseId = *baseId;
    m.type = cocShort(*map, "type", 80);
    // Checked after trimming, so a type made of spaces also becomes "Mission".
    if (m.type.isEmpty()) m.type = QStringLiteral("Mission");
    m.place = cocShort(*map, "place", 300);
    m.notes = cocShort(*map, "notes", 2000);
    m.town = cocShort(*map, "town", 120);
    m.landingSite = cocShort(*map, "landingSite", 200);
    m.hospital = cocShort(*map, "hospital", 200);
    m.reference = cocShort(*map, "reference", 60);
    m.contact = cocShort(*map, "contact", 200);
    m.schedaNumber = cocShort(*map, "schedaNumber", 30);
    m.ocDoctor = cocShort(*map, "ocDoctor", 80);
    m.position = ChatPosition::fromJson(JsonMembers::member(*map, "position"));
    const QString priority = JsonMembers::text(*map, "priority");
    // An unknown priority is left empty, so priorityLabel() and priorityColor() have nothing to
    // show.
    if (cocPriorityRow(priority)) m.priority = priority;
    // The range is checked before the cast, so the value fits an int. The cast cuts the fraction:
    // 2.7 gives 2, while 99.5 is already out of range.
    if (const std::optional<double> n = cocNumber(*map, "patients"); n && *n >= 0 && *n <= 99)
        m.patients = static_cast<int>(*n);
    m.morePlaces = cocListOf<MissionStop>(*map, "morePlaces", 10);
    m.moreLandingSites = cocTextsOf(*map, "moreLandingSites");
    m.moreHospitals = cocTextsOf(*map, "moreHospitals");
    m.moreContacts = cocTextsOf(*map, "moreContacts");
    m.contactList = cocListOf<MissionContact>(*map, "contactList", 20);
    // An unknown kind likewise stays empty.
    if (const std::optional<QString> kind = JsonMembers::string(*map, "kind"); kind && kinds().contains(*kind)) m.kind = *kind;
    m.marks = cocListOf<MapMark>(*map, "marks", 60);
    return m;
}

// Type and base id are written even when empty, since fromJson rejects an object without a base
// id. The other fields appear only when they hold something.
JsonObject CocMission::toJson() const
{
    JsonObject out;
    out["type"] = ::toJson(type);
    out["baseId"] = ::toJson(baseId);
    cocPutText(out, "place", place);
    if (position) out["position"] = position->toJson();
    cocPutText(out, "notes", notes);
    cocPutText(out, "priority", priority);
    // Zero patients is written as 0, which keeps it apart from a number not given.
    if (patients) out["patients"] = *patients;
    cocPutText(out, "town", town);
    cocPutText(out, "landingSite", landingSite);
    cocPutText(out, "hospital", hospital);
    cocPutText(out, "reference", reference);
    cocPutText(out, "contact", contact);
    cocPutText(out, "schedaNumber", schedaNumber);
    cocPutText(out, "ocDoctor", ocDoctor);
    cocPutList(out, "morePlaces", morePlaces);
    cocPutTexts(out, "moreLandingSites", moreLandingSites);
    cocPutTexts(out, "moreHospitals", moreHospitals);
    cocPutTexts(out, "moreContacts", moreContacts);
    cocPutList(out, "contactList", contactList);
    cocPutText(out, "kind", kind);
    cocPutList(out, "marks", marks);
    return out;
}

const QStringList& CocMission::priorities()
{
    static const QStringList list = [] {
        QStringList l;
        for (const CocPriority& p : cocPriorities) l.append(QString::fromLatin1(p.key));
        return l;
    }();
    return list;
}

QString CocMission::priorityLabelOf(const QString& key)
{
    const CocPriority* row = cocPriorityRow(key);
    return row ? QString::fromLatin1(row->label) : QString();
}

const QStringList& CocMission::kinds()
{
    static const QStringList list = [] {
        QStringList l;
        for (const CocKindRow& k : cocKindRows) l.append(QString::fromLatin1(k.key));
        return l;
    }();
    return list;
}

QString CocMission::kindLabelOf(const QString& key)
{
    for (const CocKindRow& k : cocKindRows)
        if (key == QLatin1String(k.key)) return QString::fromLatin1(k.label);
    return {};
}

std::optional<quint32> CocMission::priorityColor() const
{
    const CocPriority* row = cocPriorityRow(priority);
    return row ? std::optional(row->color) : std::nullopt;
}

// Only one place is named: the town, else the place, else the first further stop with a label.
// Type "Seizure" with priority "green", no patient number, no town and place "Mill" gives "Seizure
// · Green · Mill".
QString CocMission::summary() const
{
    QStringList parts{type};
    if (const QString label = priorityLabel(); !label.isEmpty()) parts.append(label);
    if (patients) parts.append(counted(*patients, QStringLiteral("patient")));
    if (!town.isEmpty()) parts.append(town);
    else if (!place.isEmpty()) parts.append(place);
    else
        for (const MissionStop& stop : morePlaces)
            if (!stop.label.isEmpty()) {
                parts.append(stop.label);
                // Stops at the first labelled stop so that the summary stays short.
                break;
            }
    return parts.join(QStringLiteral(" · "));
}

// The main hospital, when given, comes before the further ones; contacts() keeps the same order.
QStringList CocMission::hospitals() const
{
    QStringList out;
    if (!hospital.isEmpty()) out.append(hospital);
    return out + moreHospitals;
}

QStringList CocMission::contacts() const
{
    QStringList out;
    if (!contact.isEmpty()) out.append(contact);
    return out + moreContacts;
}

// Structured contacts come first. The plain texts follow whole as names with an empty phone,
// because a number inside them is not split off.
QList<MissionContact> CocMission::allContacts() const
{
    QList<MissionContact> out = contactList;
    for (const QString& c : contacts()) out.append({c, QString()});
    return out;
}

QList<MissionStop> CocMission::places() const
{
    QList<MissionStop> out;
    // Without this check a mission with no place data would yield a stop with neither label nor
    // position.
    if (position || !place.isEmpty() || !town.isEmpty()) {
        QStringList label;
        if (!town.isEmpty()) label.append(town);
        if (!place.isEmpty()) label.append(place);
        // Town "Rho" and place "Mill" give the label "Rho, Mill"; a position alone gives an empty
        // label.
        out.append({label.join(QStringLiteral(", ")), position});
    }
    return out + morePlaces;
}

const QList<MissionType>& MissionType::builtIn()
{
    static const QList<MissionType> list = [] {
        struct Group {
            const char* group;
            std::initializer_list<const char*> names;
        };
        const Group groups[] = {
            {"Trauma",
             {"Road accident", "Fall from height", "Work or farm accident", "Sport or leisure accident", "Penetrating trauma",
              "Entrapment or extrication", "Fall at home", "Head or spine injury", "Other trauma"}},
            {"Medical",
             {"Cardiac", "Stroke or neurological", "Breathing problem", "Cardiac arrest", "Allergic reaction", "Seizure",
              "Diabetic emergency", "Poisoning or overdose", "Other medical"}},
            {"Special",
             {"Burns", "Avalanche", "Electrocution", "Fire or smoke", "Multiple casualties", "Drowning or water rescue",
              "Mountain or technical rescue", "Child or newborn", "Pregnancy or childbirth", "Hospital transfer",
              "Search for a person", "Organ, blood or team transport", "Other"}},
        };
        QList<MissionType> l;
        // Flattens the groups in table order, each type carrying its group's name: 9 + 9 + 13 = 31
        // types.
        for (const Group& g : groups)
            for (const char* name : g.names) l.append({QString::fromLatin1(g.group), QString::fromLatin1(name)});
        return l;
    }();
    return list;
}

// Falls back to the built-in types without a record, without a list, or when no entry has a name,
// so the result is never empty.
QList<MissionType> MissionType::of(const SyncRecord* settingsRecord)
{
    if (!settingsRecord) return builtIn();
    const Json& field = (*settingsRecord)["cocMissionTypes"];
    const JsonArray* list = field.if_array();
    if (!list) return builtIn();
    QList<MissionType> out;
    for (const Json& entry : *list) {
        const JsonObject* map = entry.if_object();
        if (!map) continue;
        const QString name = JsonMembers::trimmed(*map, "name");
        // A name is required, but an entry without a group is kept with an empty one.
        if (name.isEmpty()) continue;
        out.append({JsonMembers::trimmed(*map, "group"), name});
    }
    return out.isEmpty() ? builtIn() : out;
}

// Both keys are written even when empty, unlike the texts of a mission.
JsonObject MissionType::toJson() const
{
    JsonObject out;
    out["group"] = ::toJson(group);
    out["name"] = ::toJson(name);
    return out;
}
