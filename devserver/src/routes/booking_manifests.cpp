/*
 * Keeps one row per flight with two JSON lists: put replaces the whole row, and get returns none
 * for a flight without one.
 */
#include "routes/booking_manifests.h"

namespace DevServer::BookingManifests {

namespace {

JsonArray arrayOf(const std::string& text)
{
    // Text that does not parse or is not an array reads as an empty list, so one unreadable column
    // does not lose the other.
    const std::optional<Json> value = JsonText::tryParse(text);
    return value && value->is_array() ? value->as_array() : JsonArray();
}

} // namespace

void put(LockedDb& db, const std::string& flightId, const JsonArray& passengers, const JsonArray& documents)
{
    db.prepare(R"(INSERT INTO booking_manifests(flight_id, passengers, documents) VALUES(?, ?, ?)
ON CONFLICT(flight_id) DO UPDATE SET passengers = excluded.passengers, documents = excluded.documents)")
        .bind(1, flightId)
        .bind(2, JsonText::serializeStd(passengers))
        .bind(3, JsonText::serializeStd(documents))
        .run();
}

std::optional<Manifest> get(LockedDb& db, const std::string& flightId)
{
    auto stmt = db.prepare("SELECT passengers, documents FROM booking_manifests WHERE flight_id = ?");
    stmt.bind(1, flightId);
    if (!stmt.step()) return std::nullopt;
    return Manifest{arrayOf(stmt.text(0)), arrayOf(stmt.text(1))};
}

} // namespace DevServer::BookingManifests
