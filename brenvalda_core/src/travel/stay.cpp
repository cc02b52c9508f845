/*
 * Finds out who sleeps where and turns it into bookings. A day record holds one field per person,
 * "s." plus the person id, whose value is the id of a place; bases and hotels are both presented
 * as a StayPlace. stayOf reads that field for one person, guestsOn searches it for one place,
 * stayBookingList joins the nights guestsOn reports into stays, and stayBookingMail words them as
 * a letter. stayChanges only builds the field changes and leaves applying them to its caller.
 */
#include "travel/stay.h"

#include "model/ids.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "model/sort_keys.h"
#include "util/counted.h"
#include "util/dates.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// More nights than anyone books in one go; keeps a mistyped range from walking for years.
constexpr int maxBookingNights = 400;

QString dayRecordId(const QString& isoDay) { return Ids::dayStatus(isoDay); }

// A missing record, one of another type and a deleted one all give null, so callers treat each of
// them as a day without stays.
const SyncRecord* liveDayRecord(const RecordLookup& lookup, const QString& isoDay)
{
    const SyncRecord* rec = lookup.get(dayRecordId(isoDay));
    if (!rec || rec->type != u"dayStatus" || rec->isDeleted()) return nullptr;
    return rec;
}

StayPlace placeOf(const Base& base)
{
    return {.id = base.id(), .kind = StayKind::base, .name = base.name(), .address = {}, .city = {}, .email = {},
            .baseId = std::nullopt};
}

StayPlace placeOf(const Hotel& hotel)
{
    const QString baseId = hotel.baseId();
    // A hotel that belongs to no base has an empty base id, which becomes nullopt here.
    return {.id = hotel.id(), .kind = HotelStay::kind(hotel), .name = hotel.name(), .address = hotel.address(),
            .city = hotel.city(), .email = hotel.email(),
            .baseId = baseId.isEmpty() ? std::nullopt : std::optional<QString>(baseId)};
}

QString nameOrId(const RecordLookup& lookup, const QString& personId)
{
    // Falls back to the id, so that a line about an unknown person still says whom it means.
    const auto person = Lookups::person(lookup, personId);
    return person ? person->fullName() : personId;
}

} // namespace

QString key(StayKind kind)
{
    switch (kind) {
    case StayKind::base: return QStringLiteral("base");
    case StayKind::hotel: return QStringLiteral("hotel");
    // Leaves the switch for the return below, which also answers for a value outside the
    // enumeration.
    case StayKind::privateAccommodation: break;
    }
    return QStringLiteral("private");
}

QString label(StayKind kind)
{
    switch (kind) {
    case StayKind::base: return QStringLiteral("Bases");
    case StayKind::hotel: return QStringLiteral("Hotels");
    case StayKind::privateAccommodation: break;
    }
    return QStringLiteral("Private accommodation");
}

StayKind StayKindRules::parse(const Json& value)
{
    // Only the exact text "private" counts; a missing member, a number or any other text, even
    // "base", means a hotel.
    const auto* s = value.if_string();
    return s && *s == "private" ? StayKind::privateAccommodation : StayKind::hotel;
}

std::optional<StayRoom> StayRoom::fromJson(const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return std::nullopt;
    const auto* id = o->if_contains("id");
    // A room cannot do without an id. The name and each coordinate are optional, and one
    // coordinate may be set without the other.
    if (!id || !id->is_string() || id->get_string().empty()) return std::nullopt;
    StayRoom room{.id = toQString(id->get_string()), .name = {}, .lat = std::nullopt, .lon = std::nullopt};
    if (const auto* name = o->if_contains("name"); name && name->is_string()) room.name = toQString(name->get_string());
    if (const auto lat = JsonMembers::number(*o, "lat")) room.lat = lat->toDouble();
    if (const auto lon = JsonMembers::number(*o, "lon")) room.lon = lon->toDouble();
    return room;
}

JsonObject StayRoom::toJson() const
{
    JsonObject o;
    o["id"] = ::toJson(id);
    o["name"] = ::toJson(name);
    if (lat) o["lat"] = *lat;
    if (lon) o["lon"] = *lon;
    return o;
}

QString Hotel::newRecordId() { return QStringLiteral("hotel:") + newId(); }

StayKind HotelStay::kind(const Hotel& hotel) { return StayKindRules::parse(hotel.record()["kind"]); }

QList<StayRoom> HotelStay::rooms(const Hotel& hotel)
{
    QList<StayRoom> out;
    // Entries that are no valid room are skipped, so a position in the result may differ from the
    // one in the stored list.
    for (const Json& item : hotel.record().list("rooms"))
        if (auto room = StayRoom::fromJson(item)) out.append(std::move(*room));
    return out;
}

QString StayPlace::where() const
{
    QStringList parts;
    // Trimming only decides whether a part is blank; the part itself is joined as stored. A blank
    // address with the city "Oslo" gives "Oslo", without a leading comma.
    for (const QString& part : {address, city})
        if (!part.trimmed().isEmpty()) parts.append(part);
    return parts.join(QStringLiteral(", "));
}

namespace TravelLookups {

std::optional<Hotel> hotel(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* rec = lookup.get(*id);
    // The id may belong to a record of another kind: stayPlace tries any id here that is no base.
    if (!rec || rec->type != Hotel::recordType || rec->isDeleted()) return std::nullopt;
    return Hotel(*rec);
}

QList<Hotel> hotels(const RecordLookup& lookup)
{
    QList<Hotel> out;
    for (const SyncRecord* rec : lookup.ofType(Hotel::recordType))
        if (!rec->isDeleted()) out.append(Hotel(*rec));
    // Case-folded, so that "alpha" comes before "Beta".
    sortByKey(out, [](const Hotel& h) { return h.name().toCaseFolded(); });
    return out;
}

} // namespace TravelLookups

QString StayRoster::key(const QString& personId) { return QStringLiteral("s.") + personId; }

QList<Hotel> StayHotels::bookableHotels(const RecordLookup& lookup, const std::optional<QString>& baseId)
{
    // For base B1 the result is B1's hotels followed by those of no base, each group in name
    // order, and hotels of B2 are left out. Without a base id only the hotels of no base remain,
    // as the empty text is caught by the first test below.
    const QString base = baseId.value_or(QString());
    QList<Hotel> own, general;
    for (const Hotel& h : TravelLookups::hotels(lookup)) {
        if (HotelStay::kind(h) != StayKind::hotel) continue;
        const QString of = h.baseId();
        if (of.isEmpty()) general.append(h);
        else if (of == base) own.append(h);
    }
    return own + general;
}

namespace StayLookups {

std::optional<StayPlace> stayPlace(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    // A base wins should a hotel have the same id.
    if (const auto base = Lookups::base(lookup, *id)) return placeOf(*base);
    if (const auto hotel = TravelLookups::hotel(lookup, *id)) return placeOf(*hotel);
    return std::nullopt;
}

QList<StayPlace> stayPlaces(const RecordLookup& lookup, const StayPlacesOptions& options)
{
    QList<StayPlace> out;
    if (!options.kind || *options.kind == StayKind::base)
        for (const Base& base : Lookups::bases(lookup)) out.append(placeOf(base));
    // HotelStay::kind gives only hotel or private accommodation, so asking for bases adds nothing
    // here.
    for (const Hotel& hotel : TravelLookups::hotels(lookup))
        if (!options.kind || HotelStay::kind(hotel) == *options.kind) out.append(placeOf(hotel));
    return out;
}

std::optional<QString> stayOf(const RecordLookup& lookup, const QString& personId, const QString& isoDay)
{
    const SyncRecord* rec = liveDayRecord(lookup, isoDay);
    if (!rec) return std::nullopt;
    const auto* s = (*rec)[StayRoster::key(personId)].if_string();
    // Null, as stayChanges sets it to clear a stay, is no string and so reads as no stay, just
    // like an empty text.
    if (!s || s->empty()) return std::nullopt;
    return toQString(*s);
}

QList<Person> guestsOn(const RecordLookup& lookup, const QString& placeId, const QString& isoDay)
{
    QList<Person> out;
    const SyncRecord* rec = liveDayRecord(lookup, isoDay);
    if (!rec) return out;
    for (const auto& member : rec->withPrefix(u"s.")) {
        const auto* s = member.value().if_string();
        if (!s || toQString(*s) != placeId) continue;
        // Someone without a person record is left out, and so never reaches the booking list
        // either.
        if (const auto person = Lookups::person(lookup, toQString(std::string_view(member.key())))) out.append(*person);
    }
    sortByKey(out, [](const Person& p) { return p.fullName(); });
    return out;
}

StayDayChanges stayChanges(const QStringList& personIds, const QStringList& isoDays, const std::optional<QString>& placeId)
{
    StayDayChanges out;
    // Without a place the value is null, which clears the stay.
    const Json value = placeId ? toJson(*placeId) : Json();
    for (const QString& day : isoDays) {
        // A day listed twice shares one entry, and the entries keep the order in which the days
        // first appear.
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& entry) { return entry.first == day; });
        if (it == out.end()) {
            out.append({day, FieldChanges{}});
            it = std::prev(out.end());
        }
        // Every entry carries its date, so a day record that first comes into being through these
        // changes has one.
        it->second.set(QStringLiteral("date"), day);
        for (const QString& personId : personIds) it->second.set(StayRoster::key(personId), value);
    }
    return out;
}

// Joins consecutive nights of one person into a stay. A guest on the nights of 1, 2 and 4 May gets
// two: from 1 May for 2 nights and from 4 May for 1 night. Only nights within the range count, so
// a stay that began earlier is listed from firstNight. A day that cannot be parsed, or a last
// night before the first, gives an empty list.
QList<StayNights> stayBookingList(const RecordLookup& lookup, const QString& placeId, const QString& firstNight,
                                  const QString& lastNight)
{
    QList<StayNights> out;
    const auto first = tryParseIsoDay(firstNight);
    const auto last = tryParseIsoDay(lastNight);
    if (!first || !last) return out;

    struct Open {
        QString personId;
        QString from;
        int nights = 0;
    };
    QList<Open> open; // in the order the stays opened
    int walked = 0;
    for (QDate night = *first; night <= *last && walked < maxBookingNights; night = night.addDays(1), ++walked) {
        const QString day = isoDate(night);
        QSet<QString> guests;
        // Keeps the name order of guestsOn, which the set used for the lookups does not.
        QStringList ordered;
        for (const Person& p : guestsOn(lookup, placeId, day)) {
            guests.insert(p.id());
            ordered.append(p.id());
        }
        // One night away closes a stay, so a person who returns later opens a new one. erase hands
        // back the next position, hence the loop moves on only where nothing is erased.
        for (auto it = open.begin(); it != open.end();) {
            if (guests.contains(it->personId)) {
                ++it;
                continue;
            }
            out.append({it->personId, it->from, it->nights});
            it = open.erase(it);
        }
        for (const QString& id : ordered) {
            auto it = std::find_if(open.begin(), open.end(), [&](const Open& o) { return o.personId == id; });
            if (it != open.end()) ++it->nights;
            else open.append({id, day, 1});
        }
    }
    // Whoever is still a guest on the last night walked has not been closed above.
    for (const Open& o : open) out.append({o.personId, o.from, o.nights});

    // Looked up once per person, since the sort below asks for names over and over.
    QHash<QString, QString> names;
    for (const StayNights& s : out)
        if (!names.contains(s.personId)) {
            const auto person = Lookups::person(lookup, s.personId);
            names.insert(s.personId, person ? person->fullName() : QString());
        }
    std::stable_sort(out.begin(), out.end(), [&](const StayNights& a, const StayNights& b) {
        // Both are ISO days, so comparing them as text puts them in date order. The name decides
        // between stays that begin on the same day.
        if (a.checkIn != b.checkIn) return a.checkIn < b.checkIn;
        return names.value(a.personId) < names.value(b.personId);
    });
    return out;
}

StayMail stayBookingMail(const RecordLookup& lookup, const QString& placeId, const QString& firstNight,
                         const QString& lastNight)
{
    // An unknown place still gives a letter, with no name in the greeting and no recipient.
    const auto place = stayPlace(lookup, placeId);
    const QList<StayNights> stays = stayBookingList(lookup, placeId, firstNight, lastNight);

    QStringList lines;
    lines.append(QStringLiteral("Good day") + (place ? u' ' + place->name : QString()) + u',');
    lines.append(QString());
    if (stays.isEmpty())
        lines.append(QStringLiteral("we have no rooms to book from ") + formDate(firstNight) + QStringLiteral(" to ") +
                     formDate(lastNight) + u'.');
    else
        lines.append(QStringLiteral("we would like to book these rooms (one single room each):"));
    for (const StayNights& s : stays) {
        // Check-out is the day after the last night: check-in on 1 May for 2 nights means
        // check-out on 3 May. checkIn was written by isoDate from a parsed day, so it parses again
        // here.
        const QString checkOut = isoDate(tryParseIsoDay(s.checkIn)->addDays(s.nights));
        // Joined piece by piece: a name may hold "%" signs.
        lines.append(QStringLiteral("- ") + nameOrId(lookup, s.personId) + QStringLiteral(": check-in ") +
                     formDate(s.checkIn) + QStringLiteral(", check-out ") + formDate(checkOut) + QStringLiteral(" (") +
                     counted(s.nights, QStringLiteral("night")) + u')');
    }
    lines.append(QString());
    lines.append(QStringLiteral("Please confirm by replying to this e-mail."));
    lines.append(QString());
    lines.append(QStringLiteral("Kind regards,"));
    lines.append(QStringLiteral("Brenvalda"));

    return {.body = lines.join(u'\n'),
            .subject = QStringLiteral("Brenvalda: rooms ") + formDate(firstNight) + QStringLiteral(" - ") +
                       formDate(lastNight),
            .to = place ? place->email : QString()};
}

} // namespace StayLookups
