#include "travel/travel.h"

#include "model/access.h"
#include "model/base.h"
#include "model/hangar.h"
#include "model/hlc.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "util/dates.h"
#include "util/json.h"

#include <algorithm>

namespace {

struct MeansRow {
    TravelMeans means;
    const char* key;
    const char* label;
};
constexpr MeansRow meansRows[] = {
    {TravelMeans::train, "train", "Train"},       {TravelMeans::plane, "plane", "Plane"},
    {TravelMeans::bus, "bus", "Bus"},             {TravelMeans::ferry, "ferry", "Ferry"},
    {TravelMeans::ownCar, "own_car", "Own car"},  {TravelMeans::companyCar, "company_car", "Company car"},
    {TravelMeans::taxi, "taxi", "Taxi"},          {TravelMeans::hotel, "hotel", "Hotel"},
    {TravelMeans::other, "other", "Other"},
};

const MeansRow& row(TravelMeans m)
{
    return *std::find_if(std::begin(meansRows), std::end(meansRows), [m](const MeansRow& r) { return r.means == m; });
}

void putText(JsonObject& o, std::string_view key, const QString& value)
{
    if (!value.isEmpty()) o[key] = toJson(value);
}

} // namespace

QString key(TripState state)
{
    switch (state) {
    case TripState::proposed: return QStringLiteral("proposed");
    case TripState::accepted: return QStringLiteral("accepted");
    case TripState::denied: return QStringLiteral("denied");
    case TripState::booked: break;
    }
    return QStringLiteral("booked");
}

QString label(TripState state)
{
    switch (state) {
    case TripState::proposed: return QStringLiteral("Proposed");
    case TripState::accepted: return QStringLiteral("Accepted");
    case TripState::denied: return QStringLiteral("Denied");
    case TripState::booked: break;
    }
    return QStringLiteral("Booked");
}

QString key(TravelMeans means) { return QString::fromLatin1(row(means).key); }
QString label(TravelMeans means) { return QString::fromLatin1(row(means).label); }

namespace TravelMeansRules {

std::optional<TravelMeans> parse(const Json& value)
{
    const auto* s = value.if_string();
    if (!s) return std::nullopt;
    const QString k = toQString(*s);
    for (const MeansRow& r : meansRows)
        if (k == QLatin1String(r.key)) return r.means;
    return std::nullopt;
}

QList<TravelMeans> transport()
{
    QList<TravelMeans> out;
    for (const MeansRow& r : meansRows)
        if (r.means != TravelMeans::hotel) out.append(r.means);
    return out;
}

} // namespace TravelMeansRules

std::optional<TravelFile> TravelFile::fromJson(const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return std::nullopt;
    const std::optional<QString> blob = JsonMembers::nonEmpty(*o, "blob");
    if (!blob) return std::nullopt;
    return TravelFile{*blob, JsonMembers::text(*o, "name"), JsonMembers::flag(*o, "pdf")};
}

JsonObject TravelFile::toJson() const
{
    JsonObject o;
    o["blob"] = ::toJson(blob);
    putText(o, "name", name);
    if (pdf) o["pdf"] = true;
    return o;
}

std::optional<TravelBooking> TravelBooking::fromJson(const Json& value)
{
    const auto* o = value.if_object();
    if (!o) return std::nullopt;
    TravelBooking b;
    b.id = JsonMembers::text(*o, "id");
    b.means = TravelMeansRules::parse(JsonMembers::member(*o, "means")).value_or(TravelMeans::other);
    b.carrier = JsonMembers::text(*o, "carrier");
    b.from = JsonMembers::text(*o, "from");
    b.to = JsonMembers::text(*o, "to");
    b.departs = JsonMembers::text(*o, "departs");
    b.arrives = JsonMembers::text(*o, "arrives");
    b.reference = JsonMembers::text(*o, "reference");
    b.seat = JsonMembers::text(*o, "seat");
    b.address = JsonMembers::text(*o, "address");
    b.nights = JsonMembers::number(*o, "nights");
    b.cost = JsonMembers::number(*o, "cost");
    b.notes = JsonMembers::text(*o, "notes");
    b.hotelId = JsonMembers::nonEmpty(*o, "hotelId");
    for (const Json& e : JsonMembers::list(*o, "files"))
        if (auto file = TravelFile::fromJson(e)) b.files.append(*file);
    return b;
}

JsonObject TravelBooking::toJson() const
{
    JsonObject o;
    o["id"] = ::toJson(id);
    o["means"] = ::toJson(key(means));
    putText(o, "carrier", carrier);
    putText(o, "from", from);
    putText(o, "to", to);
    putText(o, "departs", departs);
    putText(o, "arrives", arrives);
    putText(o, "reference", reference);
    putText(o, "seat", seat);
    putText(o, "address", address);
    if (nights) o["nights"] = nights->toJson();
    if (cost) o["cost"] = cost->toJson();
    putText(o, "notes", notes);
    if (hotelId) o["hotelId"] = ::toJson(*hotelId);
    if (!files.isEmpty()) {
        JsonArray list;
        for (const TravelFile& f : files) list.push_back(f.toJson());
        o["files"] = std::move(list);
    }
    return o;
}

QString TravelBooking::title() const
{
    QString t = carrier.isEmpty() ? label(means) : carrier;
    if ((!from.isEmpty() || !to.isEmpty()) && means != TravelMeans::hotel) t += QStringLiteral(" · ") + from + QStringLiteral(" → ") + to;
    return t;
}

QString Trip::endDate() const
{
    const QString start = date();
    const QString end = text("endDate");
    if (!end.isEmpty() && !(end < start)) return end;
    return start;
}

TripState Trip::state() const
{
    const QString status = text("status");
    if (status == u"proposed") return TripState::proposed;
    if (status == u"denied") return TripState::denied;
    return bookings().isEmpty() ? TripState::accepted : TripState::booked;
}

QList<TravelBooking> Trip::bookings() const
{
    QList<TravelBooking> out;
    for (const Json& e : record().list("bookings"))
        if (auto b = TravelBooking::fromJson(e)) out.append(*b);
    return out;
}

QList<TravelFile> Trip::files() const
{
    QList<TravelFile> out;
    for (const Json& e : record().list("files"))
        if (auto f = TravelFile::fromJson(e)) out.append(*f);
    return out;
}

bool Trip::needsHotel() const { return record().flag("needsHotel"); }

QStringList Trip::painted() const
{
    QStringList out;
    for (const Json& e : record().list("painted"))
        if (e.is_string()) out.append(toQString(e.get_string()));
    return out;
}

QStringList Trip::days() const
{
    const QString start = date();
    if (start.isEmpty()) return {};
    const QString end = endDate();
    return datesBetween(QStringView(start), QStringView(end));
}

QString Trip::month() const
{
    const QString d = date();
    return d.size() < 7 ? QString() : d.left(7);
}

QList<PaycheckCost> Trip::costs() const
{
    QList<PaycheckCost> out;
    for (const Json& e : record().list("costs"))
        if (auto c = PaycheckCost::fromJson(e)) out.append(*c);
    return out;
}

double Trip::bookingsCost() const
{
    double sum = 0;
    for (const TravelBooking& b : bookings()) sum += b.cost ? b.cost->toDouble() : 0.0;
    return sum;
}

double Trip::otherCost() const
{
    double sum = 0;
    for (const PaycheckCost& c : costs()) sum += c.amount ? c.amount->toDouble() : 0.0;
    return sum;
}

double Trip::total() const
{
    const auto a = allowance();
    return bookingsCost() + otherCost() + (a ? a->toDouble() : 0.0);
}

QString Trip::requestedStamp() const
{
    QString first;
    for (const auto& e : record().fields())
        if (!e.value.t.isEmpty() && (first.isEmpty() || e.value.t < first)) first = e.value.t;
    return first;
}

qint64 Trip::requestedMillis() const
{
    const auto stamp = Hlc::tryParse(requestedStamp());
    return stamp ? stamp->atMillis : 0;
}

qint64 Trip::companyChangeMillis() const
{
    const QString traveller = userId();
    qint64 latest = 0;
    for (const char* k : {"status", "bookings", "reviewNote", "allowance", "costs"}) {
        // A cleared field keeps its stamp and author, so clearing counts as a change.
        const FieldValue* f = record().field(k);
        if (!f || (f->b && *f->b == traveller)) continue;
        if (const auto stamp = Hlc::tryParse(f->t)) latest = std::max(latest, stamp->atMillis);
    }
    return latest;
}

namespace TravelLookups {

std::optional<Trip> trip(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* r = lookup.get(*id);
    if (!r || r->type != Trip::recordType || r->isDeleted()) return std::nullopt;
    return Trip(*r);
}

QList<Trip> trips(const RecordLookup& lookup, const TripsOptions& options)
{
    QList<Trip> out;
    const auto records = options.userId
                             ? lookup.indexed(RecordIndexSpec::field(Trip::recordType, QStringLiteral("userId")), *options.userId)
                             : lookup.ofType(Trip::recordType);
    for (const SyncRecord* r : records) {
        const Trip t(*r);
        if (t.isDeleted()) continue;
        if (options.userId && t.userId() != *options.userId) continue;
        if (options.states && !options.states->contains(t.state())) continue;
        out.append(t);
    }
    std::stable_sort(out.begin(), out.end(), [](const Trip& a, const Trip& b) {
        const bool ad = !a.date().isEmpty(), bd = !b.date().isEmpty();
        if (ad != bd) return ad;
        if (a.date() != b.date()) return a.date() < b.date();
        return a.time() < b.time();
    });
    return out;
}

QList<Trip> countedTrips(const RecordLookup& lookup, const std::optional<QString>& userId)
{
    return trips(lookup, {.states = QList<TripState>{TripState::accepted, TripState::booked}, .userId = userId});
}

QList<Trip> tripsOn(const RecordLookup& lookup, const QString& userId, const QString& isoDay)
{
    QList<Trip> out;
    for (const Trip& t : countedTrips(lookup, userId))
        if (!t.date().isEmpty() && t.date() <= isoDay && isoDay <= t.endDate()) out.append(t);
    return out;
}

QList<Trip> currentAndUpcomingTrips(const RecordLookup& lookup, const QString& isoDay)
{
    QList<Trip> out;
    for (const Trip& t : countedTrips(lookup))
        if (!t.date().isEmpty() && t.endDate() >= isoDay) out.append(t);
    return out;
}

QString tripPlace(const RecordLookup& lookup, const std::optional<QString>& baseId, const QString& place,
                  const std::optional<QString>& simId)
{
    if (const auto base = Lookups::base(lookup, baseId)) return base->name();
    if (const auto sim = HangarLookups::simulator(lookup, simId)) return sim->label();
    return place.trimmed();
}

QString tripRoute(const RecordLookup& lookup, const Trip& trip)
{
    const auto orMark = [](const QString& s) { return s.isEmpty() ? QStringLiteral("?") : s; };
    return orMark(tripPlace(lookup, trip.fromBaseId(), trip.fromPlace(), trip.fromSimId())) + QStringLiteral(" → ")
        + orMark(tripPlace(lookup, trip.toBaseId(), trip.toPlace(), trip.toSimId()));
}

} // namespace TravelLookups

namespace PersonTravel {

bool isTravelDesk(const Person& person) { return person.record().flag("travelDesk"); }

bool canManageTravel(const Person& person)
{
    return PersonAccess::can(person.record(), Access::managePeople) || isTravelDesk(person);
}

} // namespace PersonTravel
