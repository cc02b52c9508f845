#pragma once

// Places to stay (bases, hotels, private accommodation), who sleeps where on a night and the
// room booking sent to a hotel. A night's stay is the field "s." + person id of the day
// record "dayStatus:" + the evening's ISO day; its value is a base or place record id.

#include "model/entity.h"
#include "model/field_changes.h"
#include "model/number.h"
#include "model/person.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class RecordLookup;

// The kind of a place to stay; "private" is a keyword, hence privateAccommodation.
enum class StayKind { base, hotel, privateAccommodation };
QString key(StayKind kind);
QString label(StayKind kind);

namespace StayKindRules {
// privateAccommodation for the text "private", hotel for anything else; never base.
StayKind parse(const Json& value);
} // namespace StayKindRules

// One room or flat of a place.
struct StayRoom {
    QString id;
    QString name;
    std::optional<double> lat;
    std::optional<double> lon;

    // A map whose "id" is non-empty text; a "name" that is not text reads as empty, a "lat"
    // or "lon" that is no number (text with a decimal comma accepted) as absent.
    static std::optional<StayRoom> fromJson(const Json& value);
    // "id" and "name" always, "lat" and "lon" when present.
    JsonObject toJson() const;
    bool operator==(const StayRoom&) const = default;
};

// A hotel or a private accommodation (record type "hotel", id "hotel:" + newId()).
class Hotel : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("hotel");

    // "hotel:" + a new random id.
    static QString newRecordId();

    QString address() const { return text("address"); }
    std::optional<Number> pricePerNight() const { return record().number("pricePerNight"); }
};

namespace HotelStay {

StayKind kind(const Hotel& hotel);
// The readable entries of "rooms", in stored order.
QList<StayRoom> rooms(const Hotel& hotel);

} // namespace HotelStay

// Any place to stay, a base included.
struct StayPlace {
    QString id;
    StayKind kind = StayKind::hotel;
    QString name;
    QString address;
    QString city;
    QString email;
    std::optional<QString> baseId;

    // Address and city, blank ones left out, joined by ", ".
    QString where() const;
    bool operator==(const StayPlace&) const = default;
};

// One stay to book: a person's run of consecutive nights at a place.
struct StayNights {
    QString personId;
    QString checkIn;
    int nights = 1;
    bool operator==(const StayNights&) const = default;
};

struct StayMail {
    QString body;
    QString subject;
    QString to;
};

namespace TravelLookups {

// The live place record of that id.
std::optional<Hotel> hotel(const RecordLookup& lookup, const std::optional<QString>& id);
// The live place records by name ignoring case.
QList<Hotel> hotels(const RecordLookup& lookup);

} // namespace TravelLookups

namespace StayRoster {

// "s." + person id.
QString key(const QString& personId);

} // namespace StayRoster

namespace StayHotels {

// The hotels (never private accommodation) of the base, then those of no base.
QList<Hotel> bookableHotels(const RecordLookup& lookup, const std::optional<QString>& baseId);

} // namespace StayHotels

namespace StayLookups {

// The place of a base or a live place record; nullopt for anything else.
std::optional<StayPlace> stayPlace(const RecordLookup& lookup, const std::optional<QString>& id);

struct StayPlacesOptions {
    std::optional<StayKind> kind = std::nullopt;
};
// The active bases (unless another kind is asked), then the places of the kind asked.
QList<StayPlace> stayPlaces(const RecordLookup& lookup, const StayPlacesOptions& options = {});

// The place id where the person sleeps on the night of the day.
std::optional<QString> stayOf(const RecordLookup& lookup, const QString& personId, const QString& isoDay);
// The people with a user record who sleep at the place that night, by full name.
QList<Person> guestsOn(const RecordLookup& lookup, const QString& placeId, const QString& isoDay);

// Per day, in the given order (a repeated day once), the changes for the record
// Ids::dayStatus(day): "date", then "s." + person id = the place id or null.
using StayDayChanges = QList<std::pair<QString, FieldChanges>>;
StayDayChanges stayChanges(const QStringList& personIds, const QStringList& isoDays,
                           const std::optional<QString>& placeId);

// The stays at the place over the nights from first to last (both included, at most 400),
// by check-in, then by the person's full name.
QList<StayNights> stayBookingList(const RecordLookup& lookup, const QString& placeId, const QString& firstNight,
                                  const QString& lastNight);
// The booking e-mail for those stays.
StayMail stayBookingMail(const RecordLookup& lookup, const QString& placeId, const QString& firstNight,
                         const QString& lastNight);

} // namespace StayLookups
