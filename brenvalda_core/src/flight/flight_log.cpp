/*
 * Turns the raw fields of a synced recording into typed events, places and track points, and
 * builds the field changes that write them back. The reading methods leave the record alone; the
 * writing ones return a FieldChanges that takes effect only once the caller applies it. The
 * lookups gather live recordings through indexes and pass them through one shared filter and sort,
 * newest first. Landing sites are matched to a fix by distance, and the same distance function
 * spaces the arrows along a track. Times go through one parser that ends in UTC, so days and
 * minutes are worked out from a common base.
 */
#include "flight/flight_log.h"

#include "model/field_copy.h"
#include "model/json_members.h"
#include "model/record_lookup.h"
#include "util/dates.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

#include <cmath>
#include <numbers>

namespace {

// Twice the mean earth radius of 6,371 km; the haversine formula in distanceMetres multiplies by
// the diameter.
constexpr double earthDiameterMetres = 12'742'000.0;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// JSON has no NaN or infinity, so such a value is written as null instead of producing text no
// parser accepts.
Json roundedOrNull(double value, int decimals)
{
    if (!std::isfinite(value)) return nullptr;
    return JsonNumber::rounded(value, decimals);
}

// The check has to come before llround, whose result is unspecified for a value that is not
// finite. The result is a JSON integer, where roundedOrNull gives a real.
Json wholeOrNull(double value)
{
    if (!std::isfinite(value)) return nullptr;
    return static_cast<std::int64_t>(std::llround(value));
}

Json optionalRounded(const std::optional<double>& value, int decimals)
{
    return value ? roundedOrNull(*value, decimals) : Json(nullptr);
}

Json optionalWhole(const std::optional<double>& value)
{
    return value ? wholeOrNull(*value) : Json(nullptr);
}

} // namespace

// tryParseFlightEvent accepts exactly these texts, so changing one here also changes which texts
// it recognises.
QString key(FlightEvent event)
{
    switch (event) {
    case FlightEvent::engineOn: return QStringLiteral("engineOn");
    case FlightEvent::blockOff: return QStringLiteral("blockOff");
    case FlightEvent::takeoff: return QStringLiteral("takeoff");
    case FlightEvent::landing: return QStringLiteral("landing");
    case FlightEvent::blockOn: return QStringLiteral("blockOn");
    case FlightEvent::engineOff: return QStringLiteral("engineOff");
    }
    // Reached only by a value outside the enumeration. Without a default case the compiler can
    // warn when a new event is not handled above.
    return {};
}

QString label(FlightEvent event)
{
    switch (event) {
    case FlightEvent::engineOn: return QStringLiteral("Engine on");
    case FlightEvent::blockOff: return QStringLiteral("Block off");
    case FlightEvent::takeoff: return QStringLiteral("Takeoff");
    case FlightEvent::landing: return QStringLiteral("Landing");
    case FlightEvent::blockOn: return QStringLiteral("Block on");
    case FlightEvent::engineOff: return QStringLiteral("Engine off");
    }
    return {};
}

// The comparison is exact and case-sensitive: "takeoff" is found, the label "Takeoff" is not.
std::optional<FlightEvent> tryParseFlightEvent(const QString& text)
{
    for (FlightEvent event : allFlightEvents)
        if (key(event) == text) return event;
    return std::nullopt;
}

// The position in the row is the only name a value has: seconds since start, latitude, longitude,
// altitude, speed, course, accuracy, pressure, acceleration peak. fromRow reads the same order, so
// both change together. Trailing nulls are cut to save space, but never below three elements: a
// fix with only a speed besides its position gives seconds, latitude, longitude, null, speed.
Json TrackPoint::toRow(const QDateTime& start) const
{
    JsonArray row;
    row.reserve(9);
    // Negative for a fix taken before the start; fromRow adds it back the same way.
    const qint64 ms = start.toUTC().msecsTo(time.toUTC());
    row.emplace_back(static_cast<double>(ms) / 1000.0);
    row.emplace_back(roundedOrNull(lat, 6));
    row.emplace_back(roundedOrNull(lon, 6));
    row.emplace_back(optionalWhole(alt));
    row.emplace_back(optionalRounded(speed, 1));
    row.emplace_back(optionalWhole(course));
    row.emplace_back(optionalWhole(acc));
    row.emplace_back(optionalRounded(pressure, 1));
    row.emplace_back(optionalRounded(accelPeak, 2));
    while (row.size() > 3 && row.back().is_null()) row.pop_back();
    return row;
}

// The inverse of toRow. Time, latitude and longitude must all be numbers, otherwise the whole row
// is dropped; the other values may be absent one by one.
std::optional<TrackPoint> TrackPoint::fromRow(const Json& value, const QDateTime& start)
{
    const JsonArray* row = value.if_array();
    if (!row || row->size() <= 2) return std::nullopt;
    const auto seconds = JsonNumber::of((*row)[0]);
    const auto lat = JsonNumber::of((*row)[1]);
    const auto lon = JsonNumber::of((*row)[2]);
    if (!seconds || !lat || !lon) return std::nullopt;

    TrackPoint fix;
    // Rounded, not truncated: 12.345 times 1000 may come out slightly below 12345 in floating
    // point, and cutting it would lose a millisecond.
    fix.time = start.toUTC().addMSecs(std::llround(*seconds * 1000.0));
    fix.lat = *lat;
    fix.lon = *lon;
    // toRow cuts trailing nulls, so an index past the end is normal and means the value is absent.
    const auto element = [&](std::size_t index) -> std::optional<double> {
        return index < row->size() ? JsonNumber::of((*row)[index]) : std::nullopt;
    };
    fix.alt = element(3);
    fix.speed = element(4);
    fix.course = element(5);
    fix.acc = element(6);
    fix.pressure = element(7);
    fix.accelPeak = element(8);
    return fix;
}

// The object form for a single event's position. Speed, course, pressure and acceleration peak are
// not kept, so a fix read back with fromPlace lacks them.
Json TrackPoint::toPlace() const
{
    JsonObject place;
    place["lat"] = roundedOrNull(lat, 6);
    place["lon"] = roundedOrNull(lon, 6);
    // The place keeps whole metres as reals, unlike the track row.
    if (alt) place["alt"] = std::isfinite(*alt) ? Json(std::round(*alt)) : Json(nullptr);
    if (acc) place["acc"] = std::isfinite(*acc) ? Json(std::round(*acc)) : Json(nullptr);
    place["at"] = FlightTime::isoUtcJson(time);
    return place;
}

// Only latitude and longitude are required.
std::optional<TrackPoint> TrackPoint::fromPlace(const Json& value)
{
    const JsonObject* place = value.if_object();
    if (!place) return std::nullopt;
    const auto lat = JsonMembers::real(*place, "lat");
    const auto lon = JsonMembers::real(*place, "lon");
    if (!lat || !lon) return std::nullopt;

    TrackPoint fix;
    fix.lat = *lat;
    fix.lon = *lon;
    fix.alt = JsonMembers::real(*place, "alt");
    fix.acc = JsonMembers::real(*place, "acc");
    const auto time = FlightTime::parse(JsonMembers::member(*place, "at"));
    // A place without a readable time stays usable as a position. Its time is then the epoch,
    // 1970, and must not be taken for the time of the event.
    fix.time = time ? *time : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    return fix;
}

// The number is padded to four digits, 7 giving "trk.0007", so that sorting the keys as text, as
// track() does, equals sorting by number up to 9999.
QString FlightLog::chunkKey(int n)
{
    return QStringLiteral("trk.") + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

std::optional<QString> FlightLog::textField(const char* key) const
{
    const Json& value = record()[key];
    return jsonText(value);
}

std::optional<QDateTime> FlightLog::timeField(const QString& key) const
{
    return FlightTime::parse(record()[key]);
}

// The event's own time only. next() and timeOrderProblems() need this, since a time borrowed by a
// block event is no entry of its own.
std::optional<QDateTime> FlightLog::recorded(FlightEvent event) const
{
    return timeField(timeKey(event));
}

// Chooses whose fields describe an event. Without a block-off time field, place(blockOff) reads
// the engine-on place. Flag, place, site and source all go through here, so they come from the
// same event and are never mixed.
FlightEvent FlightLog::fallback(FlightEvent event) const
{
    // A block event with a time field of its own reads its own fields, even absent ones.
    if (event == FlightEvent::blockOff && !record().has(timeKey(event))) return FlightEvent::engineOn;
    if (event == FlightEvent::blockOn && !record().has(timeKey(event))) return FlightEvent::engineOff;
    return event;
}

// Falls back whenever the block event's own time cannot be read, while fallback() looks only at
// whether the field is there. A field with an unreadable time therefore borrows the time here but
// not the place or site.
std::optional<QDateTime> FlightLog::time(FlightEvent event) const
{
    if (auto own = recorded(event)) return own;
    if (event == FlightEvent::blockOff) return recorded(FlightEvent::engineOn);
    if (event == FlightEvent::blockOn) return recorded(FlightEvent::engineOff);
    return std::nullopt;
}

bool FlightLog::isAuto(FlightEvent event) const { return record().flag(autoKey(fallback(event))); }

std::optional<TrackPoint> FlightLog::place(FlightEvent event) const
{
    return TrackPoint::fromPlace(record()[placeKey(fallback(event))]);
}

std::optional<QString> FlightLog::siteId(FlightEvent event) const
{
    return jsonText(record()[siteKey(fallback(event))]);
}

JsonObject FlightLog::source(FlightEvent event) const { return record().map(sourceKey(fallback(event))); }

// Choices and typed fuel belong to the event itself: neither falls back from a block event to an
// engine event.
QStringList FlightLog::siteChoices(FlightEvent event) const { return record().strings(choicesKey(event)); }

std::optional<double> FlightLog::fuelSet(FlightEvent event) const { return record().real(fuelKey(event)); }

std::optional<QDateTime> FlightLog::startedAt() const { return timeField(QStringLiteral("startedAt")); }
QString FlightLog::recordedBy() const { return textField("recordedBy").value_or(QString()); }
QString FlightLog::device() const { return textField("device").value_or(QString()); }
std::optional<QString> FlightLog::helicopterId() const { return textField("helicopterId"); }
std::optional<QString> FlightLog::mergedInto() const { return textField("mergedInto"); }
std::optional<QString> FlightLog::legId() const { return textField("legId"); }
std::optional<QString> FlightLog::folder() const { return textField("folder"); }
std::optional<QString> FlightLog::fuelStartSource() const { return textField("fuelStartSource"); }
std::optional<double> FlightLog::fuelStart() const { return record().real("fuelStart"); }
std::optional<QDateTime> FlightLog::apuFrom() const { return timeField(QStringLiteral("apuFrom")); }
std::optional<QDateTime> FlightLog::apuTo() const { return timeField(QStringLiteral("apuTo")); }

// The first event in list order that has a time, not the earliest time of all. The start of the
// recording counts only when no event has one.
std::optional<QDateTime> FlightLog::firstTime() const
{
    for (FlightEvent event : allFlightEvents)
        if (auto t = time(event)) return t;
    return startedAt();
}

// The day in local time, so a flight shortly after local midnight can have another day than its
// UTC time shows. Empty when the recording has no time at all.
QString FlightLog::date() const
{
    const auto first = firstTime();
    return first ? localIsoDay(*first) : QString();
}

// The listed fields must cover what date() reads, the event times and the start; if date() comes
// to depend on another field, it belongs in this list too. A recording without a day gets no key.
const RecordIndexSpec& FlightLog::byDay()
{
    static const RecordIndexSpec spec(recordType, {"t.*", "startedAt"}, [](const SyncRecord& record, std::vector<std::string>& keys) {
        const QString day = FlightLog(record).date();
        if (!day.isEmpty()) keys.push_back(day.toStdString());
    });
    return spec;
}

// Integer division rounds towards zero, which would move times before 1970 up. The shifted form
// rounds them down: -1 ms gives (-1 - 60000 + 1) / 60000 = -1, so -60000 ms.
QDateTime FlightLog::floorMinute(const QDateTime& time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    const qint64 minute = 60'000;
    const qint64 floored = ms >= 0 ? ms / minute * minute : (ms - minute + 1) / minute * minute;
    return QDateTime::fromMSecsSinceEpoch(floored, Qt::UTC);
}

namespace {

// Both ends are floored before subtracting, so the result agrees with times shown to the minute:
// 10:00:50 to 10:02:10 counts 2 minutes although only 80 seconds passed. Negative when the end
// lies before the start.
std::optional<qint64> wholeMinutes(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to)
{
    if (!from || !to) return std::nullopt;
    return FlightLog::floorMinute(*from).msecsTo(FlightLog::floorMinute(*to)) / 60'000;
}

// The order is the order of a flight, and next() and timeOrderProblems() both depend on it. Block
// events are left out.
constexpr std::array<FlightEvent, 4> pressedEvents{FlightEvent::engineOn, FlightEvent::takeoff,
                                                   FlightEvent::landing, FlightEvent::engineOff};

} // namespace

std::optional<qint64> FlightLog::minutes() const
{
    return wholeMinutes(time(FlightEvent::takeoff), time(FlightEvent::landing));
}

std::optional<qint64> FlightLog::apuMinutes() const { return wholeMinutes(apuFrom(), apuTo()); }

// Goes by the last recorded event and does not return to gaps: with only the take-off recorded the
// next is the landing, not engine on. Nothing recorded leaves -1 and gives engine on; a recorded
// engine off ends the sequence.
std::optional<FlightEvent> FlightLog::next() const
{
    int last = -1;
    for (int i = 0; i < static_cast<int>(pressedEvents.size()); ++i)
        if (recorded(pressedEvents[i])) last = i;
    if (last == static_cast<int>(pressedEvents.size()) - 1) return std::nullopt;
    return pressedEvents[last + 1];
}

// Compares each pair, not just neighbours, so a gap hides nothing: engine on at 10:00, no take-off
// and landing at 09:50 reports both engine on and landing. Equal times are in order.
std::set<FlightEvent> FlightLog::timeOrderProblems() const
{
    std::set<FlightEvent> problems;
    for (std::size_t i = 0; i < pressedEvents.size(); ++i) {
        const auto earlier = recorded(pressedEvents[i]);
        if (!earlier) continue;
        for (std::size_t j = i + 1; j < pressedEvents.size(); ++j) {
            const auto later = recorded(pressedEvents[j]);
            if (later && *later < *earlier) {
                problems.insert(pressedEvents[i]);
                problems.insert(pressedEvents[j]);
            }
        }
    }
    return problems;
}

// Spaces, hyphens and other signs are removed and case is ignored before the search, so "AW-169"
// and "aw 169" both count. No helicopter means no APU mode.
bool FlightLog::hasApuMode(const std::optional<Helicopter>& helicopter)
{
    if (!helicopter) return false;
    QString letters;
    for (QChar c : helicopter->model())
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) letters += c;
    return letters.toUpper().contains(QLatin1String("AW169"));
}

// appendPoint takes this count as the next free number, which holds only while the chunks are
// numbered from 0 without gaps.
int FlightLog::chunkCount() const
{
    return static_cast<int>(std::count_if(record().fields().begin(), record().fields().end(),
                                          [](const auto& e) { return isTrackKey(e.key); }));
}

const JsonArray& FlightLog::chunk(int n) const { return record().list(chunkKey(n)); }

// Rows hold seconds relative to the start, so without startedAt no point can be placed in time and
// the track is empty. Rows that cannot be read are skipped. Points keep their stored order and are
// not sorted by time.
std::vector<TrackPoint> FlightLog::track() const
{
    std::vector<TrackPoint> points;
    const auto start = startedAt();
    if (!start) return points;
    // Iterators avoid copying whole chunks just to sort them; they stay valid because the record
    // is not changed here.
    std::vector<FieldMap::const_iterator> chunks;
    const FieldMap& fields = record().fields();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        if (isTrackKey(it->key)) chunks.push_back(it);
    std::sort(chunks.begin(), chunks.end(), [](const auto& a, const auto& b) { return a->key < b->key; });
    std::size_t rowCount = 0;
    for (const FieldMap::const_iterator& entry : chunks)
        if (const JsonArray* rows = entry->value.v.if_array()) rowCount += rows->size();
    points.reserve(rowCount);
    for (const FieldMap::const_iterator& entry : chunks) {
        const JsonArray* rows = entry->value.v.if_array();
        if (!rows) continue;
        for (const Json& row : *rows)
            if (auto fix = TrackPoint::fromRow(row, *start)) points.push_back(std::move(*fix));
    }
    return points;
}

// Returns the whole last chunk with the new row added, or a new chunk when that one is full. The
// change must be applied before the next call: two calls on the same record build the same chunk
// key, and the second would replace the first's row.
FieldChanges FlightLog::appendPoint(const TrackPoint& fix) const
{
    // Without a start the fix is its own origin and its row says 0 seconds; such a row reads back
    // correctly only if startedAt is then set to this time.
    const QDateTime origin = startedAt().value_or(fix.time);
    const int count = chunkCount();
    int number = count - 1;
    JsonArray rows;
    // The test for no chunks comes first, so chunk() is never asked for number -1. With three full
    // chunks, 0 to 2, the new one gets number 3.
    if (count == 0 || chunk(number).size() >= rowsPerChunk) {
        number = count;
    } else {
        rows = chunk(number);
    }
    rows.push_back(fix.toRow(origin));
    return FieldChanges{{chunkKey(number), Json(std::move(rows))}};
}

// Clears everything stored for the event, not just its time, so no place, site or fuel value
// outlives it.
FieldChanges FlightLog::clearEvent(FlightEvent event)
{
    FieldChanges changes;
    for (const QString& k : {timeKey(event), sourceKey(event), autoKey(event), fuelKey(event),
                             placeKey(event), siteKey(event), choicesKey(event)})
        changes.clear(k);
    // The APU fields go with engine off.
    if (event == FlightEvent::engineOff)
        for (const char* k : {"apuShutdown", "apuFrom", "apuTo"}) changes.clear(QString::fromLatin1(k));
    return changes;
}

// Once mergedInto is set, liveFlightLogs leaves the recording out of its lists. The leg link and
// the plan are cleared along with it.
FieldChanges FlightLog::mergedIntoFields(const QString& otherId)
{
    FieldChanges changes;
    changes.set(QStringLiteral("mergedInto"), otherId);
    changes.clear(QStringLiteral("legId"));
    changes.clear(QStringLiteral("ofp"));
    changes.set(QStringLiteral("noOfp"), Json(true));
    return changes;
}

// Changes the same fields as a merge except mergedInto, so the recording stays in the lists.
FieldChanges FlightLog::unregisterFields()
{
    FieldChanges changes;
    changes.set(QStringLiteral("noOfp"), Json(true));
    changes.clear(QStringLiteral("legId"));
    changes.clear(QStringLiteral("ofp"));
    return changes;
}

namespace LandingSiteLookups {

namespace {

// With reads, a packed record is read from a copy of those fields, kept in copies.
std::vector<FlightLog> liveFlightLogs(const QList<const SyncRecord*>& records, const FlightLogFilter& filter,
                                      const std::vector<std::string>* reads = nullptr, std::deque<SyncRecord>* copies = nullptr)
{
    // Keeps the first time beside each log, so the sort does not parse the time fields again at
    // every comparison.
    struct Entry
    {
        FlightLog log;
        std::optional<QDateTime> first;
    };
    std::vector<Entry> entries;
    for (const SyncRecord* record : records) {
        // A deque does not move its elements when it grows at the end, so earlier copies stay
        // where they are. When reads is given, copies must be too, and reads must also name
        // mergedInto and the time fields used here for filtering and sorting.
        const FlightLog log(reads && record->fields().isPacked() ? copies->emplace_back(FieldCopy::of(*record, *reads)) : *record);
        if (log.isDeleted() || log.mergedInto()) continue;
        if (filter.recordedBy && log.recordedBy() != *filter.recordedBy) continue;
        if (filter.helicopterId && log.helicopterId() != *filter.helicopterId) continue;
        entries.push_back({log, log.firstTime()});
    }
    // Newest first, recordings without any time last. Equal times keep the order of the input.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (!a.first || !b.first) return a.first.has_value() && !b.first.has_value();
        return *a.first > *b.first;
    });
    std::vector<FlightLog> logs;
    logs.reserve(entries.size());
    for (Entry& e : entries) logs.push_back(e.log);
    return logs;
}

} // namespace

// The index only narrows the candidates; liveFlightLogs still applies the whole filter, so with
// both given the helicopter picks the index and the recorder is checked afterwards.
std::vector<FlightLog> flightLogs(const RecordLookup& lookup, const FlightLogFilter& filter)
{
    // The filters read texts only, an index files every value by its text form: a filter
    // that is not empty finds all its flights there.
    static const RecordIndexSpec& byHelicopter = RecordIndexSpec::field(FlightLog::recordType, QStringLiteral("helicopterId"));
    static const RecordIndexSpec& byRecorder = RecordIndexSpec::field(FlightLog::recordType, QStringLiteral("recordedBy"));
    if (filter.helicopterId && !filter.helicopterId->isEmpty())
        return liveFlightLogs(lookup.indexed(byHelicopter, *filter.helicopterId), filter);
    if (filter.recordedBy && !filter.recordedBy->isEmpty())
        return liveFlightLogs(lookup.indexed(byRecorder, *filter.recordedBy), filter);
    // Also the way for an empty recordedBy: recordedBy() turns a missing field into an empty text,
    // so recordings without the field match as well.
    return liveFlightLogs(lookup.ofType(FlightLog::recordType), filter);
}

std::vector<FlightLog> flightLogsIndexed(const RecordLookup& lookup, const RecordIndexSpec& spec, const QStringList& keys)
{
    return liveFlightLogs(lookup.indexedAny(spec, keys), {});
}

// The logs are made from records placed in copies, so the caller should keep it at least as long
// as the result.
std::vector<FlightLog> flightLogsIndexed(const RecordLookup& lookup, const RecordIndexSpec& spec, const QStringList& keys,
                                         const std::vector<std::string>& reads, std::deque<SyncRecord>& copies)
{
    return liveFlightLogs(lookup.indexedAny(spec, keys), {}, &reads, &copies);
}

// Recordings without any time have no day in the index and are not found here.
std::vector<FlightLog> flightLogsBetween(const RecordLookup& lookup, const QString& fromDay, const QString& toDay)
{
    return liveFlightLogs(lookup.indexedIn(FlightLog::byDay(), fromDay, toDay), {});
}

std::vector<FlightLog> flightLogsBetween(const RecordLookup& lookup, const QString& fromDay, const QString& toDay,
                                         const std::vector<std::string>& reads, std::deque<SyncRecord>& copies)
{
    return liveFlightLogs(lookup.indexedIn(FlightLog::byDay(), fromDay, toDay), {}, &reads, &copies);
}

// The prefixes keep two kinds of id apart: a leg linked to recording "a" is filed as "log:a", an
// unlinked leg under its own id as "self:" plus the id. An empty link counts as unlinked but also
// gets the bare key "log:".
const RecordIndexSpec& legsByRecording()
{
    static const RecordIndexSpec spec(QStringLiteral("leg"), {"flightLogId"}, [](const SyncRecord& record, std::vector<std::string>& keys) {
        const std::optional<QString> linked = record.str("flightLogId");
        if (linked) keys.push_back("log:" + linked->toStdString());
        if (!linked || linked->isEmpty()) keys.push_back("self:" + record.id.toStdString());
    });
    return spec;
}

// An id can belong to a record of another type, hence the type check. Unlike the lists, this also
// returns a recording merged into another.
std::optional<FlightLog> flightLog(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* record = lookup.get(*id);
    if (!record || record->type != FlightLog::recordType || record->isDeleted()) return std::nullopt;
    return FlightLog(*record);
}

// Sites without a point are left out. The lower-case name is computed once per site and serves
// only for sorting.
std::vector<LandingSite> landingSites(const RecordLookup& lookup)
{
    std::vector<std::pair<QString, LandingSite>> named;
    for (const SyncRecord* record : lookup.ofType(LandingSite::recordType)) {
        const LandingSite site(*record);
        if (!site.isDeleted() && site.point()) named.emplace_back(site.name().toLower(), site);
    }
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<LandingSite> sites;
    sites.reserve(named.size());
    for (const auto& n : named) sites.push_back(n.second);
    return sites;
}

// Returns a site without a point too, so the caller must check point() before using it.
std::optional<LandingSite> landingSite(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* record = lookup.get(*id);
    if (!record || record->type != LandingSite::recordType || record->isDeleted()) return std::nullopt;
    return LandingSite(*record);
}

} // namespace LandingSiteLookups

// A fix may lie outside the radius by its own inaccuracy, at most 100 m so that a poor fix does
// not match distant sites. With a radius of 200 m and an accuracy of 30 m, a fix 220 m away
// matches, since 220 is within 230.
SiteMatch SiteMatch::at(const TrackPoint& fix, const std::vector<LandingSite>& sites)
{
    const double allowance = fix.acc ? std::min(*fix.acc, 100.0) : 0.0;
    SiteMatch result;
    for (const LandingSite& site : sites) {
        const auto point = site.point();
        if (!point) continue;
        const double metres = distanceMetres(fix.point(), *point);
        if (metres <= site.radius() + allowance) result.matches_.push_back({metres, site});
    }
    // nearest() takes the front, so this order decides the site. At equal distance the smaller,
    // more specific site wins.
    std::stable_sort(result.matches_.begin(), result.matches_.end(), [](const Match& a, const Match& b) {
        if (a.metres != b.metres) return a.metres < b.metres;
        return a.site.radius() < b.site.radius();
    });
    return result;
}

std::optional<LandingSite> SiteMatch::nearest() const
{
    if (matches_.empty()) return std::nullopt;
    return matches_.front().site;
}

// Without a match the site is cleared, so one from an earlier position does not stay behind. The
// stored choices are cleared in both cases.
FieldChanges SiteMatch::fields(FlightEvent event) const
{
    FieldChanges changes;
    if (const auto site = nearest())
        changes.set(FlightLog::siteKey(event), site->id());
    else
        changes.clear(FlightLog::siteKey(event));
    changes.clear(FlightLog::choicesKey(event));
    return changes;
}

// Circles that merely touch do not overlap: radii of 100 and 150 m overlap at 249 m between
// centres but not at 250 m. The site itself is skipped by id, so a changed copy of it may be
// compared with the stored list.
std::vector<LandingSite> overlappingSites(const LandingSite& site, const std::vector<LandingSite>& sites)
{
    std::vector<LandingSite> overlapping;
    const auto centre = site.point();
    if (!centre) return overlapping;
    const double reach = site.radius();
    for (const LandingSite& other : sites) {
        if (other.id() == site.id()) continue;
        const auto point = other.point();
        if (point && distanceMetres(*centre, *point) < reach + other.radius()) overlapping.push_back(other);
    }
    return overlapping;
}

namespace TrackArrows {

// Places four arrows at equal distances along the path, not at equal times: on 1,000 m they sit at
// 200, 400, 600 and 800 m. Tracks under 50 m get none.
std::vector<TrackArrow> of(const std::vector<TrackPoint>& track)
{
    constexpr double minStepMetres = 5;
    constexpr double minTrackMetres = 50;
    constexpr int arrows = 4;

    // Each fix is measured against the last kept one, not its predecessor. Jitter at standstill
    // drops out, while slow movement still adds up to a step.
    std::vector<GeoPoint> kept;
    for (const TrackPoint& fix : track)
        if (kept.empty() || distanceMetres(kept.back(), fix.point()) >= minStepMetres) kept.push_back(fix.point());
    if (kept.size() < 2) return {};

    // along[i] is the distance travelled from the first kept point to kept[i], so it never
    // decreases.
    std::vector<double> along{0};
    for (std::size_t i = 1; i < kept.size(); ++i) along.push_back(along.back() + distanceMetres(kept[i - 1], kept[i]));
    const double total = along.back();
    if (total < minTrackMetres) return {};

    std::vector<TrackArrow> result;
    // The targets grow, so the segment only moves forward and is not reset between arrows. The
    // bound in the loop keeps segment + 1 a valid index even if rounding puts the target past the
    // end.
    std::size_t segment = 0; // from kept[segment] to kept[segment + 1]
    for (int i = 1; i <= arrows; ++i) {
        const double target = i * total / (arrows + 1);
        while (along[segment + 1] < target && segment + 2 < kept.size()) ++segment;
        const double length = along[segment + 1] - along[segment];
        const double t = length > 0 ? std::clamp((target - along[segment]) / length, 0.0, 1.0) : 0.0;
        const GeoPoint& a = kept[segment];
        const GeoPoint& b = kept[segment + 1];
        result.push_back({{a.lat + (b.lat - a.lat) * t, a.lon + (b.lon - a.lon) * t}, bearing(a, b)});
    }
    return result;
}

// The initial great-circle direction from a to b in degrees, 0 being north and 90 east.
double bearing(const GeoPoint& a, const GeoPoint& b)
{
    const double phiA = radians(a.lat);
    const double phiB = radians(b.lat);
    const double dLambda = radians(b.lon - a.lon);
    const double theta = std::atan2(std::sin(dLambda) * std::cos(phiB),
                                    std::cos(phiA) * std::sin(phiB) - std::sin(phiA) * std::cos(phiB) * std::cos(dLambda));
    // atan2 gives -180 to 180 degrees; adding 360 before the remainder turns west from -90 into
    // 270.
    return std::fmod(theta * 180.0 / std::numbers::pi + 360.0, 360.0);
}

} // namespace TrackArrows

double distanceMetres(const GeoPoint& a, const GeoPoint& b)
{
    const double dLat = radians(b.lat - a.lat);
    const double dLon = radians(b.lon - a.lon);
    const double sLat = std::sin(dLat / 2);
    const double sLon = std::sin(dLon / 2);
    const double h = sLat * sLat + std::cos(radians(a.lat)) * std::cos(radians(b.lat)) * sLon * sLon;
    // Rounding can push the root just above 1 for points on opposite sides of the earth, where
    // asin would give NaN.
    return earthDiameterMetres * std::asin(std::min(1.0, std::sqrt(h)));
}

// The sign becomes the letter, with zero counted as north and east: -33.5 and 151.25 give
// "33.5000S 151.2500E".
QString formatPosition(const GeoPoint& point)
{
    return QString::number(std::abs(point.lat), 'f', 4) + (point.lat >= 0 ? u'N' : u'S') + u' '
        + QString::number(std::abs(point.lon), 'f', 4) + (point.lon >= 0 ? u'E' : u'W');
}

namespace FlightTime {

namespace {

// The form the program writes every time in, "2026-03-29T07:05:00.000Z" (or without the
// milliseconds), read straight from its bytes; nullopt for anything else, which Qt's reading
// then takes as it is.
std::optional<QDateTime> parseWrittenUtc(std::string_view t)
{
    // The length check must stay first: the fixed positions read below are valid only for 20 or 24
    // characters.
    if ((t.size() != 20 && t.size() != 24) || t.back() != 'Z') return std::nullopt;
    // Accepts digits only, so signs and spaces fail here.
    const auto digits = [&](std::size_t from, std::size_t count, int& out) {
        out = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    if (t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':') return std::nullopt;
    if (!digits(0, 4, year) || !digits(5, 2, month) || !digits(8, 2, day) || !digits(11, 2, hour) || !digits(14, 2, minute) ||
        !digits(17, 2, second))
        return std::nullopt;
    if (t.size() == 24 && (t[19] != '.' || !digits(20, 3, ms))) return std::nullopt;
    // Hour 24 and second 60 are Qt's to read.
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // The digits alone allow a day such as 30 February; the calendar check rejects it.
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    // In UTC as Qt's reading gives it after toUTC().
    return QDateTime(date, QTime(hour, minute, second, ms), Qt::UTC);
}

} // namespace

// Tries the fixed form first and leaves other texts to Qt. The result is in UTC whichever way was
// taken; a missing, empty or unreadable value gives nothing.
std::optional<QDateTime> parse(const Json& value)
{
    if (value.is_string()) {
        const boost::json::string& written = value.get_string();
        if (auto time = parseWrittenUtc(std::string_view(written.data(), written.size()))) return time;
    }
    const auto text = jsonText(value);
    if (!text || text->isEmpty()) return std::nullopt;
    QDateTime time = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    // A text without zone is a wall-clock time of the company's zone.
    if (time.timeSpec() == Qt::LocalTime) time = QDateTime(time.date(), time.time(), localZone());
    return time.toUTC();
}

// QDateTime holds milliseconds only, so the fraction is cut out of the text and added separately.
// Without a fraction the parsed milliseconds are simply scaled.
std::optional<qint64> parseMicros(const Json& value)
{
    const auto text = jsonText(value);
    if (!text) return std::nullopt;
    static const QRegularExpression fraction(QStringLiteral("(T\\d{2}:\\d{2}:\\d{2})[.,](\\d+)"));
    const QRegularExpressionMatch m = fraction.match(*text);
    if (!m.hasMatch()) {
        const std::optional<QDateTime> time = parse(value);
        return time ? std::optional<qint64>(time->toMSecsSinceEpoch() * 1000) : std::nullopt;
    }
    // The whole seconds read as any time does, the fraction added to the microsecond.
    QString whole = *text;
    whole.replace(m.capturedStart(0), m.capturedLength(0), m.captured(1));
    const std::optional<QDateTime> seconds = parse(toJson(whole));
    // The text must be a valid time with its fraction as well as without it.
    if (!seconds || !parse(value)) return std::nullopt;
    // Padded and cut to six digits, not rounded: ".5" becomes 500000 and ".1234567" becomes 123456
    // microseconds.
    return seconds->toMSecsSinceEpoch() * 1000 + (m.captured(2) + QStringLiteral("00000")).left(6).toLongLong();
}

// The 24-character form that parseWrittenUtc reads without going through Qt's parser.
QString isoUtc(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

Json isoUtcJson(const QDateTime& time) { return toJson(isoUtc(time)); }

} // namespace FlightTime

namespace JsonNumber {

std::optional<double> of(const Json& value)
{
    const auto number = Numbers::fromJson(value);
    return number ? std::optional<double>(number->toDouble()) : std::nullopt;
}

// Halves round away from zero. NaN and infinity pass through unchanged, which is why roundedOrNull
// tests for them first.
double rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace JsonNumber

bool FlightLogRules::canChangeAny(const std::optional<Person>& viewer) { return viewer && viewer->canManagePeople(); }

// The person who made the recording may change it; others need the right to change any. Without a
// viewer the answer is no.
bool FlightLogRules::canChange(const std::optional<Person>& viewer, const FlightLog& log)
{
    return viewer && (log.recordedBy() == viewer->id() || canChangeAny(viewer));
}
