#include "flight/live_location.h"

#include "model/record_lookup.h"

namespace {

std::optional<double> numberOf(const SyncRecord& record, const char* key)
{
    return JsonNumber::of(record[key]);
}

} // namespace

QString LiveLocation::userId() const
{
    static const QString prefix = QStringLiteral("liveLocation:");
    return record().id.startsWith(prefix) ? record().id.mid(prefix.size()) : QString();
}

std::optional<GeoPoint> LiveLocation::point() const
{
    const auto lat = numberOf(record(), "lat");
    const auto lon = numberOf(record(), "lon");
    if (!lat || !lon) return std::nullopt;
    return GeoPoint{*lat, *lon};
}

std::optional<double> LiveLocation::accuracy() const { return record().real("accuracy"); }
std::optional<QDateTime> LiveLocation::at() const { return FlightTime::parse(record()["at"]); }
std::optional<QDateTime> LiveLocation::since() const { return FlightTime::parse(record()["since"]); }
std::optional<QDateTime> LiveLocation::until() const { return FlightTime::parse(record()["until"]); }

bool LiveLocation::onAt(const QDateTime& time) const
{
    const auto end = until();
    return sharing() && !record().isDeleted() && end && time.toUTC() < *end;
}

namespace LiveLocationLookups {

std::optional<LiveLocation> liveLocation(const RecordLookup& lookup, const QString& userId)
{
    const SyncRecord* record = lookup.get(LiveLocation::idOf(userId));
    if (!record || record->type != LiveLocation::recordType) return std::nullopt;
    return LiveLocation(*record);
}

std::vector<LiveLocation> sharedLocations(const RecordLookup& lookup, const QDateTime& time)
{
    std::vector<LiveLocation> shared;
    for (const SyncRecord* record : lookup.ofType(LiveLocation::recordType)) {
        const LiveLocation location(*record);
        if (location.onAt(time) && location.point()) shared.push_back(location);
    }
    return shared;
}

} // namespace LiveLocationLookups
