/*
 * Reads line flights, routes, passenger manifests and standard masses out of stored records,
 * writes them back as JSON, and finds the line flight a recorded leg belongs to. Flights, routes
 * and masses are read leniently with fallbacks, while a manifest passenger's fields go through
 * strict readers that take badManifestValue as their error. A leg's line flight is sought first
 * through the taskings that hold the leg, then through the duty's planned blocks; DutyLineLegs
 * gives the same answer for many legs of one duty and makes the blocks at most once. The rights at
 * the end build on the flight's local date and helicopter.
 */
#include "line/booking.h"

#include "line/planned_links.h"

#include "comms/alarm.h"
#include "flight/flight_log.h"
#include "model/access.h"
#include "model/enum_table.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/record_lookup.h"
#include "model/sort_keys.h"
#include "util/dates.h"

#include <algorithm>
#include <limits>

// ---- stops and routes ----

const QList<LineStops::Row>& LineStops::rows()
{
    // The operator's stops: the home town, two villages of the valley and the lake hut.
    static const QList<Row> table{
        {QStringLiteral("valdora"), QStringLiteral("Valdora"), {QStringLiteral("valdora")}},
        {QStringLiteral("pralto"), QStringLiteral("Pralto"), {QStringLiteral("pralto")}},
        {QStringLiteral("fenice"), QStringLiteral("Fenice"), {QStringLiteral("fenice")}},
        {QStringLiteral("lago"), QStringLiteral("Lago Alto"), {QStringLiteral("rifugio"), QStringLiteral("lago")}},
    };
    return table;
}

QString LineStops::homeBaseId() { return QStringLiteral("base-north"); }

// The pointer leads into the static table and stays valid; it is null for an id outside the table,
// such as a "pt:" key.
const LineStops::Row* LineStops::row(const QString& id)
{
    for (const Row& r : rows())
        if (r.id == id) return &r;
    return nullptr;
}

QString LineStops::name(const QString& id)
{
    const Row* r = row(id);
    return r ? r->name : id;
}

// Four decimals make the key, so 46.12347 and 11.5 become "pt:46.1235,11.5000". Points that round
// alike share a key, and pointOf gives back the rounded position, not the one put in.
// QString::number ignores the user's locale, which keeps the comma free as the separator.
QString LineStops::pointKey(const GeoPoint& point)
{
    return QStringLiteral("pt:") + QString::number(point.lat, 'f', 4) + u',' + QString::number(point.lon, 'f', 4);
}

std::optional<GeoPoint> LineStops::pointOf(const QString& key)
{
    if (!key.startsWith(u"pt:")) return std::nullopt;
    const QStringList parts = key.mid(3).split(u',');
    if (parts.size() != 2) return std::nullopt;
    bool okLat = false;
    bool okLon = false;
    const double lat = parts[0].toDouble(&okLat);
    const double lon = parts[1].toDouble(&okLon);
    if (!okLat || !okLon) return std::nullopt;
    return GeoPoint{lat, lon};
}

LineRoute::LineRoute(QString id, QString name, QStringList stops, QString dir, QString code, QMap<QString, QString> names,
                     quint32 color)
    : id(std::move(id)), name(std::move(name)), stops(std::move(stops)), dir(std::move(dir)), storedCode(std::move(code)),
      names(std::move(names)), color(color)
{
}

const QList<LineRoute>& LineRoute::builtIns()
{
    static const QList<LineRoute> routes = [] {
        // The stops are taken by position, so reordering the rows of LineStops would change where
        // the built-in routes go.
        const auto& r = LineStops::rows();
        const QString a = r[0].id, b = r[1].id, c = r[2].id, d = r[3].id;
        return QList<LineRoute>{
            LineRoute(QStringLiteral("short"), QStringLiteral("Line short"), {a, d, a}, {}, QStringLiteral("SHORT"), {},
                      0xFF26A69A),
            LineRoute(QStringLiteral("longCw"), QStringLiteral("Line long clockwise"), {a, b, c, d, a}, QStringLiteral("cw"),
                      QStringLiteral("LONG"), {}, 0xFF42A5F5),
            LineRoute(QStringLiteral("longCcw"), QStringLiteral("Line long counterclockwise"), {a, d, c, b, a},
                      QStringLiteral("ccw"), QStringLiteral("LONG"), {}, 0xFFBA68C8),
        };
    }();
    return routes;
}

std::optional<LineRoute> LineRoute::tryParse(const Json& value)
{
    auto id = jsonText(value);
    if (!id) return std::nullopt;
    // Both directions of the short line are read as the one route "short", whose stops are the
    // same either way round.
    if (*id == u"shortCw" || *id == u"shortCcw") id = QStringLiteral("short");
    for (const LineRoute& r : builtIns())
        if (r.id == *id) return r;
    return std::nullopt;
}

// Values in the snapshot win over the built-in route of the same id, which only fills gaps in the
// name, code and colour. Stops and direction come from the snapshot alone.
std::optional<LineRoute> LineRoute::fromSnapshot(const QString& id, const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    QStringList stops;
    for (const QString& key : JsonMembers::strings(*map, "stops"))
        if (!key.isEmpty()) stops.append(key);
    // A route needs a start and an end. With fewer than two usable stops the copy is refused, and
    // LineFlight::route() falls back on the built-in route if there is one.
    if (stops.size() < 2) return std::nullopt;
    const auto builtIn = tryParse(id);

    QString name = JsonMembers::stringOr(*map, "name").trimmed();
    if (name.isEmpty()) name = builtIn ? builtIn->name : id;

    QString code = builtIn ? builtIn->storedCode : QString();
    // A code that is present but blank still replaces the built-in one, so it differs from a
    // missing code: code() then shows the name in capitals.
    if (const auto t = JsonMembers::string(*map, "code")) code = t->trimmed();

    QString dir;
    if (const auto t = JsonMembers::string(*map, "dir"); t && (*t == u"cw" || *t == u"ccw")) dir = *t;

    QMap<QString, QString> names;
    for (const auto& entry : JsonMembers::map(*map, "names"))
        if (const auto t = jsonText(entry.value())) names.insert(toQString(std::string_view(entry.key())), *t);

    // A missing or unusable colour leaves this starting value. Zero means no colour of its own,
    // and snapshot() leaves it out.
    quint32 color = builtIn ? builtIn->color : 0;
    // Only a whole number is a colour (a real is none), and only one that fits 32 bits.
    if (const Json* c = map->if_contains("color"); c && (c->is_int64() || c->is_uint64()))
        if (const auto argb = Numbers::whole<quint32>(*c)) color = *argb;
    return LineRoute(id, name, stops, dir, code, names, color);
}

JsonObject LineRoute::snapshot() const
{
    JsonObject out;
    out["name"] = ::toJson(name);
    // The stored code is written, not the result of code(), so the name in capitals does not
    // become a fixed code that outlives a change of name. The id is not part of the snapshot;
    // fields() keeps it beside it under "route".
    out["code"] = ::toJson(storedCode);
    if (!dir.isEmpty()) out["dir"] = ::toJson(dir);
    out["stops"] = ::toJson(stops);
    if (!names.isEmpty()) {
        JsonObject n;
        for (auto it = names.cbegin(); it != names.cend(); ++it) n[toStdView(it.key().toUtf8())] = ::toJson(it.value());
        out["names"] = std::move(n);
    }
    if (color != 0) out["color"] = static_cast<qint64>(color);
    return out;
}

QString LineRoute::stopName(const QString& key) const
{
    const auto it = names.constFind(key);
    // The route's own name for a stop comes first, then the table's, and the bare key when neither
    // knows it.
    return it != names.cend() ? *it : LineStops::name(key);
}

QString LineRoute::stopsLine() const
{
    QStringList parts;
    for (const QString& s : stops) parts.append(stopName(s));
    return parts.join(QStringLiteral(" → "));
}

QString LineRoute::code() const { return storedCode.isEmpty() ? name.toUpper() : storedCode; }

QString LineRoute::badge() const
{
    // The built-in routes are matched by id before the direction is looked at; otherwise longCw
    // would show as "Line long clockwise ↻".
    if (id == u"short") return QStringLiteral("Short");
    if (id == u"longCw") return QStringLiteral("Long ↻");
    if (id == u"longCcw") return QStringLiteral("Long ↺");
    if (dir == u"cw") return name + QStringLiteral(" ↻");
    if (dir == u"ccw") return name + QStringLiteral(" ↺");
    return name;
}

// ---- line flights ----

namespace {

struct LineStatusRow {
    const char* key;
    const char* label;
    const char* name;
};
// The key is what fields() stores and parseLineFlightStatus reads back, so changing one would make
// the flights stored with it read as draft. The label and the name are not read back here.
constexpr LineStatusRow lineStatusRows[] = {
    {"draft", "Draft", "draft"},       {"open", "On sale", "open"},       {"closed", "Closed", "closed"},
    {"cancelled", "Cancelled", "cancelled"}, {"flown", "Flown", "flown"},
};

} // namespace

QString key(LineFlightStatus status) { return QString::fromLatin1(lineStatusRows[EnumTable::row(status)].key); }
QString label(LineFlightStatus status) { return QString::fromLatin1(lineStatusRows[EnumTable::row(status)].label); }
QString text(LineFlightStatus status)
{
    return QStringLiteral("LineFlightStatus.") + QString::fromLatin1(lineStatusRows[EnumTable::row(status)].name);
}

LineFlightStatus parseLineFlightStatus(std::optional<QStringView> text)
{
    const auto status = text ? EnumTable::byKey(*text, allLineFlightStatuses, lineStatusRows) : std::nullopt;
    // A missing or unknown status becomes draft, so a flight with an unreadable status does not
    // pass as on sale.
    return status.value_or(LineFlightStatus::draft);
}

LineFlightStatus parseLineFlightStatus(const Json& value)
{
    const auto t = jsonText(value);
    return t ? parseLineFlightStatus(QStringView(*t)) : LineFlightStatus::draft;
}

std::optional<QDateTime> LineFlight::departAt() const { return FlightTime::parse(record()["departAt"]); }
std::optional<QDateTime> LineFlight::arriveAt() const { return FlightTime::parse(record()["arriveAt"]); }

QString LineFlight::date() const
{
    const auto at = departAt();
    // This is the day in the local zone, while dayKey uses the UTC day. At one hour ahead of UTC,
    // a departure at 23:30 UTC has the next day's date here but is indexed under the earlier day.
    return at ? localIsoDay(*at) : QString();
}

QList<int> LineFlight::legSeats() const
{
    QList<int> out;
    const Json& value = record()["legSeats"];
    if (const auto* list = value.if_array())
        for (const Json& item : *list) {
            const auto n = Numbers::fromJson(item);
            // An unreadable item counts as 0 instead of being dropped, so the items after it keep
            // their positions.
            out.append(n ? static_cast<int>(n->toInt()) : 0);
        }
    return out;
}

std::optional<int> LineFlight::price(PaxCategory category) const
{
    const char* field = category == PaxCategory::adult ? "priceAdult" : category == PaxCategory::child ? "priceChild" : "priceInfant";
    const auto cents = record().whole(QLatin1StringView(field));
    // A missing price stays empty and is not turned into 0, so a caller can tell a flight without
    // a price from a free one.
    return cents ? std::optional<int>(static_cast<int>(*cents)) : std::nullopt;
}

std::optional<LineRoute> LineFlight::route() const
{
    const auto stored = record().str("route");
    if (!stored || stored->isEmpty() || !record()["route"].is_string()) return std::nullopt;
    const auto builtIn = LineRoute::tryParse(*stored);
    // The id is brought to its built-in form first, so "shortCw" with a stored copy comes out as
    // "short" and badge() recognises it.
    const QString id = builtIn ? builtIn->id : *stored;
    // The copy stored with the flight wins, so the flight keeps the stops it was saved with even
    // if the built-in route differs. An unknown id without a usable copy gives no route.
    if (auto copy = LineRoute::fromSnapshot(id, record()["routeType"])) return copy;
    return builtIn;
}

QString LineFlight::routeLabel() const
{
    if (const auto r = route()) return r->stopsLine();
    QStringList parts;
    // Without a route the two end points name the flight; an end that is missing or has no name is
    // left out, so the label can be one name or empty.
    for (const auto& point : {from(), to()})
        if (point && !point->routeName().isEmpty()) parts.append(point->routeName());
    return parts.join(QStringLiteral(" → "));
}

int LineFlight::seatsFreeOn() const
{
    const QList<int> legs = legSeats();
    int taken = seatsTaken();
    // The fullest leg decides, because a seat must be free the whole way: with maxPax 5 and
    // legSeats 2, 4, 1 one seat is left. Once there are leg seats, seatsTaken() no longer counts.
    // An overbooked flight gives 0, not a negative number.
    if (!legs.isEmpty()) taken = std::max(0, *std::max_element(legs.begin(), legs.end()));
    return std::max(0, maxPax() - taken);
}

int LineFlight::stopCount() const
{
    const auto r = route();
    // Both ends count, so the short line has 3 stops for its 2 sectors, and a flight without a
    // route has 0.
    return r ? static_cast<int>(r->stops.size()) : 0;
}

JsonObject LineFlight::fields(const Fields& f)
{
    JsonObject out;
    out["from"] = f.from.toJson();
    out["to"] = f.to.toJson();
    out["departAt"] = FlightTime::isoUtcJson(f.departAt);
    if (f.arriveAt) out["arriveAt"] = FlightTime::isoUtcJson(*f.arriveAt);
    out["helicopterId"] = ::toJson(f.helicopterId);
    out["maxPax"] = f.maxPax;
    out["status"] = ::toJson(key(f.status));
    // The id and the copy of the route are written together because route() reads them as a pair:
    // without the id the copy is ignored.
    if (f.route) {
        out["route"] = ::toJson(f.route->id);
        out["routeType"] = f.route->snapshot();
    }
    return out;
}

QString LineFlight::dayKey(const QDateTime& at)
{
    const QDate day = at.toUTC().date();
    // The keys must sort as text in the order of time. The empty string sorts before every date
    // and "~" after every digit, whereas a five-digit year would sort by its first digit and land
    // before 2000.
    if (day.year() < 1) return QString();
    if (day.year() > 9999) return QStringLiteral("~");
    return day.toString(Qt::ISODate);
}

const RecordIndexSpec& LineFlight::byDepartureDay()
{
    static const RecordIndexSpec spec(recordType, {"departAt"}, [](const SyncRecord& record, std::vector<std::string>& keys) {
        // A flight without a readable departure gets no key. Nothing is lost by that, since
        // lineFlights() leaves such flights out as well.
        if (const auto at = LineFlight(record).departAt()) keys.push_back(dayKey(*at).toStdString());
    });
    return spec;
}

QList<LineFlight> LineFlightLookups::lineFlights(const RecordLookup& lookup, const Range& range)
{
    QList<std::pair<qint64, LineFlight>> keyed;
    const qint64 from = range.from ? range.from->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    const qint64 to = range.to ? range.to->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
    // The index only narrows the search to whole UTC days, so the exact times are still checked
    // below: for a range starting at 10:00, that day's 08:00 flight is found and then dropped.
    // With neither end given, all line flights are gone through.
    const QList<const SyncRecord*> records =
        range.from || range.to ? lookup.indexedIn(LineFlight::byDepartureDay(),
                                                  range.from ? LineFlight::dayKey(*range.from) : QString(),
                                                  range.to ? LineFlight::dayKey(*range.to) : QStringLiteral("~"))
                               : lookup.ofType(LineFlight::recordType);
    for (const SyncRecord* rec : records) {
        if (rec->isDeleted()) continue;
        const LineFlight f(*rec);
        const auto at = f.departAt();
        if (!at) continue;
        const qint64 ms = at->toMSecsSinceEpoch();
        // The start belongs to the range and the end does not, so two ranges that meet at a moment
        // do not both list a flight departing then.
        if (ms < from || (range.to && ms >= to)) continue;
        keyed.append({ms, f});
    }
    // The stable sort keeps flights with the same departure in the order the store gave them.
    // bookingTaskingLineLeg follows the same rule when it picks the first, so the two must change
    // together.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<LineFlight> out;
    out.reserve(keyed.size());
    for (const auto& k : keyed) out.append(k.second);
    return out;
}

std::optional<LineFlight> LineFlightLookups::lineFlight(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* rec = lookup.get(*id);
    // An id can belong to a record of another kind, so the type is checked before the record is
    // wrapped as a line flight.
    if (!rec || rec->type != LineFlight::recordType || rec->isDeleted()) return std::nullopt;
    return LineFlight(*rec);
}

namespace {

// The taskings by the legs they hold, and the line flights by their tasking: a leg's line
// flight is found without going through every line flight of the years stored.
const RecordIndexSpec& bookingTaskingsByLeg()
{
    static const RecordIndexSpec spec(Tasking::recordType, {"legIds"}, [](const SyncRecord& record, std::vector<std::string>& keys) {
        // The tasking gets one key per leg and is found under each of them. Removed taskings are
        // not filtered out here; bookingTaskingLineLeg sorts them apart itself.
        for (const QString& id : record.strings("legIds")) keys.push_back(id.toStdString());
    });
    return spec;
}

const RecordIndexSpec& bookingLineFlightsByTasking()
{
    static const RecordIndexSpec& spec = RecordIndexSpec::field(LineFlight::recordType, QStringLiteral("taskingId"));
    return spec;
}

// The first in departure order (store order among equals) of the line flights whose tasking
// holds the leg, as lineFlights() lists them; held tells whether any tasking holds it, and
// carried, when asked, whether a line flight stands for any tasking, removed or not, that
// holds it.
std::optional<LineLeg> bookingTaskingLineLeg(const RecordLookup& lookup, const QString& legId, bool& held, bool* carried = nullptr)
{
    QStringList taskings;
    QStringList removed;
    // Only taskings still in use can give the line leg. The removed ones are kept aside because
    // they count for carried alone.
    for (const SyncRecord* rec : lookup.indexed(bookingTaskingsByLeg(), legId))
        (rec->isDeleted() ? removed : taskings).append(rec->id);
    held = !taskings.isEmpty();
    if (carried) *carried = false;
    std::optional<std::pair<qint64, LineLeg>> first;
    if (held)
        for (const SyncRecord* rec : lookup.indexedAny(bookingLineFlightsByTasking(), taskings)) {
            if (rec->isDeleted()) continue;
            if (carried) *carried = true;
            const LineFlight flight(*rec);
            const auto at = flight.departAt();
            const auto taskingId = flight.taskingId();
            if (!at || !taskingId) continue;
            const SyncRecord* tasking = lookup.get(*taskingId);
            if (!tasking || tasking->type != Tasking::recordType || tasking->isDeleted()) continue;
            // The leg's position in the tasking is its sector: the third leg id gives index 2.
            const qsizetype index = Tasking(*tasking).legIds().indexOf(legId);
            if (index < 0) continue;
            const qint64 ms = at->toMSecsSinceEpoch();
            // The strict comparison keeps the earlier found of two flights that depart at the same
            // moment.
            if (!first || ms < first->first) first = std::pair(ms, LineLeg{flight, static_cast<int>(index)});
        }
    if (first) return first->second;
    // Reached only when no line leg was found. A flight that stands for a removed tasking yields
    // none, but it still sets carried, and DutyLineLegs::of then goes on to the planned blocks.
    if (carried && !*carried && !removed.isEmpty())
        for (const SyncRecord* rec : lookup.indexedAny(bookingLineFlightsByTasking(), removed))
            if (!rec->isDeleted()) *carried = true;
    return std::nullopt;
}

// The line leg of a planned block that the leg is linked to, given the block's linked legs.
std::optional<LineLeg> bookingPlannedLineLeg(const PlannedBlock& block, const QStringList& blockLegs, const QString& legId)
{
    if (!block.lineFlight) return std::nullopt;
    // A block that is one sector of a longer flight knows its own number. A block for the whole
    // flight does not, so there the leg's place among the linked legs is taken as the sector.
    if (block.sectors > 1) return LineLeg{*block.lineFlight, block.sector};
    const qsizetype at = blockLegs.indexOf(legId);
    // A leg that is not in the list has position -1 and is counted as sector 0; positions above 99
    // are held at 99.
    return LineLeg{*block.lineFlight, static_cast<int>(std::clamp<qsizetype>(at, 0, 99))};
}

} // namespace

std::optional<LineLeg> LineLegLookups::lineLeg(const RecordLookup& lookup, const std::optional<QString>& legId)
{
    // The tasking is asked first and settles the matter when it leads to a line flight. A leg held
    // by a tasking without one goes on to the planned blocks, even if it has no link made by hand.
    if (!legId) return std::nullopt;
    bool held = false;
    if (auto booked = bookingTaskingLineLeg(lookup, *legId, held)) return booked;
    // A leg linked by hand to a planned sector (or whole flight) of a line flight.
    const auto leg = Lookups::leg(lookup, *legId);
    if (!leg) return std::nullopt;
    const auto duty = Lookups::duty(lookup, leg->dutyId());
    if (!duty) return std::nullopt;
    // Held by no tasking, the leg is in a planned block only through the duty's own links:
    // most legs have none, and the day's planned blocks need not be made for them.
    if (!held && !PlannedLinks::linkedByHand(*duty, *legId)) return std::nullopt;
    const auto block = PlannedLinks::plannedFor(lookup, *leg);
    if (!block) return std::nullopt;
    // The linked legs are needed only to number the sectors of a whole-flight block, so they are
    // not gathered in the other cases.
    return bookingPlannedLineLeg(*block, block->lineFlight && block->sectors <= 1 ? PlannedLinks::legsOf(lookup, *duty, *block) : QStringList(), *legId);
}

// The duty's planned blocks with the legs linked to each.
struct LineLegLookups::DutyLineLegs::Planned {
    QList<std::pair<PlannedBlock, QStringList>> blocks;
};

LineLegLookups::DutyLineLegs::DutyLineLegs(const RecordLookup& lookup, Duty duty) : lookup_(lookup), duty_(std::move(duty))
{
    const auto stored = Lookups::duty(lookup_, duty_.id());
    // The addresses are compared, not the contents: only the very record in the store counts. A
    // duty that is an edited copy may have other links than the stored one, so for it of() hands
    // each leg to lineLeg(), which looks the duty up itself.
    stored_ = stored && &stored->record() == &duty_.record();
}

std::optional<LineLeg> LineLegLookups::DutyLineLegs::of(const Leg& leg) const
{
    const SyncRecord* stored = lookup_.get(leg.id());
    // The kept blocks belong to the stored duty and its stored legs. A copy of a leg, or a leg of
    // another duty, takes the way through lineLeg() instead.
    if (!stored_ || stored != &leg.record() || leg.dutyId() != duty_.id()) return lineLeg(lookup_, leg.id());
    bool held = false;
    bool carried = false;
    if (auto booked = bookingTaskingLineLeg(lookup_, leg.id(), held, &carried)) return booked;
    if (stored->type != Leg::recordType) return std::nullopt;
    // Only line flights give a line leg, and a line flight's block holds the leg through a hand
    // link, or through the tasking it stands for: with neither the blocks need not be made.
    if (!linkedByHand_) linkedByHand_ = PlannedLinks::linkedByHand(duty_);
    if (!linkedByHand_->contains(leg.id()) && (!held || !carried)) return std::nullopt;
    // The blocks are made at the first leg that needs them and then kept, like the hand links
    // above. They show the records as they were at that moment, so after a change of the duty, its
    // legs or its taskings a new DutyLineLegs is needed.
    if (!planned_) {
        auto made = std::make_shared<Planned>();
        // The mission's block comes last in blocks() and holds no line flight: a leg found in
        // it, and in no block before, has no line leg.
        for (PlannedBlock& block : PlannedLinks::flightBlocks(lookup_, duty_)) {
            QStringList legs = PlannedLinks::legsOf(lookup_, duty_, block);
            made->blocks.append({std::move(block), std::move(legs)});
        }
        planned_ = std::move(made);
    }
    // The first block that holds the leg decides, so the order from flightBlocks matters when a
    // leg is linked to more than one.
    for (const auto& [block, legs] : planned_->blocks)
        if (legs.contains(leg.id())) return bookingPlannedLineLeg(block, legs, leg.id());
    return std::nullopt;
}

// ---- manifests ----

namespace {

RecordFormatError badManifestValue(std::string_view key)
{
    // The message names the field and leaves out its value, which can be personal data such as a
    // document number.
    return RecordFormatError("manifest passenger: \"" + std::string(key) + "\" has the wrong type");
}

QString manifestText(const JsonObject& map, const char* key)
{
    return JsonMembers::strictString(map, key, badManifestValue).value_or(QString());
}

std::optional<QString> manifestOptText(const JsonObject& map, const char* key)
{
    return JsonMembers::strictString(map, key, badManifestValue);
}

std::optional<Number> manifestNumber(const JsonObject& map, const char* key)
{
    const Json* v = JsonMembers::strictNumber(map, key, badManifestValue);
    return v ? Numbers::fromJson(*v) : std::nullopt;
}

bool manifestFlag(const JsonObject& map, const char* key)
{
    return JsonMembers::strictFlag(map, key, badManifestValue).value_or(false);
}

void putText(JsonObject& out, const char* key, const QString& text)
{
    if (!text.isEmpty()) out[key] = ::toJson(text);
}

} // namespace

std::optional<ManifestPax> ManifestPax::fromJson(const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    // The id is read leniently: without one the item is skipped. The fields below are read
    // strictly, and an error raised by one of them also ends listFromJson, which does not catch
    // it.
    const std::optional<QString> id = JsonMembers::string(*map, "id");
    if (!id) return std::nullopt;
    ManifestPax p;
    p.id = *id;
    p.name = manifestText(*map, "name");
    // Without a category the passenger keeps the default of ManifestPax; the parser is called only
    // for a text that is there.
    if (const auto category = manifestOptText(*map, "category")) p.category = parsePaxCategory(::toJson(*category));
    // The declared and weighed masses and the bag mass stay empty when missing, so "not weighed"
    // differs from 0 kg. Only massKg falls back to 0.
    p.declaredKg = manifestNumber(*map, "declaredKg");
    p.massKg = manifestNumber(*map, "massKg").value_or(Number(0));
    p.bookingRef = manifestText(*map, "bookingRef");
    p.bookingId = manifestText(*map, "bookingId");
    p.documents = static_cast<int>(manifestNumber(*map, "documents").value_or(Number(0)).toInt());
    p.withAdultId = manifestOptText(*map, "withAdultId");
    p.checkedIn = manifestFlag(*map, "checkedIn");
    p.noShow = manifestFlag(*map, "noShow");
    p.weighedKg = manifestNumber(*map, "weighedKg");
    p.bagKg = manifestNumber(*map, "bagKg");
    p.seat = manifestOptText(*map, "seat");
    p.special = manifestFlag(*map, "special");
    p.specialNote = manifestText(*map, "specialNote");
    p.fromStop = static_cast<int>(manifestNumber(*map, "fromStop").value_or(Number(0)).toInt());
    // Unlike fromStop, which reads as 0 when missing, toStop stays unset, so a missing exit is not
    // taken for the first stop.
    if (const auto to = manifestNumber(*map, "toStop")) p.toStop = static_cast<int>(to->toInt());
    p.walkIn = manifestFlag(*map, "walkIn");
    p.gender = manifestText(*map, "gender");
    p.docType = manifestText(*map, "docType");
    p.docNumber = manifestText(*map, "docNumber");
    p.docExpiry = manifestText(*map, "docExpiry");
    p.boarded = manifestFlag(*map, "boarded");
    p.trip = manifestText(*map, "trip");
    p.returnLeg = manifestFlag(*map, "returnLeg");
    p.ticket = manifestText(*map, "ticket");
    p.fare = manifestText(*map, "fare");
    p.userId = manifestText(*map, "userId");
    return p;
}

JsonObject ManifestPax::toJson() const
{
    // Empty texts, flags that are false, unset values and a fromStop of 0 are left out, and
    // fromJson reads their absence back as the same value. A new field needs a line in both
    // methods, or it is lost when the manifest is read and written again.
    JsonObject out;
    out["id"] = ::toJson(id);
    out["name"] = ::toJson(name);
    out["category"] = ::toJson(key(category));
    if (declaredKg) out["declaredKg"] = declaredKg->toJson();
    out["massKg"] = massKg.toJson();
    putText(out, "bookingRef", bookingRef);
    putText(out, "bookingId", bookingId);
    out["documents"] = documents;
    if (withAdultId) out["withAdultId"] = ::toJson(*withAdultId);
    if (checkedIn) out["checkedIn"] = true;
    if (noShow) out["noShow"] = true;
    if (weighedKg) out["weighedKg"] = weighedKg->toJson();
    if (bagKg) out["bagKg"] = bagKg->toJson();
    if (seat) out["seat"] = ::toJson(*seat);
    if (special) out["special"] = true;
    putText(out, "specialNote", specialNote);
    if (fromStop != 0) out["fromStop"] = fromStop;
    if (toStop) out["toStop"] = *toStop;
    if (walkIn) out["walkIn"] = true;
    putText(out, "gender", gender);
    putText(out, "docType", docType);
    putText(out, "docNumber", docNumber);
    putText(out, "docExpiry", docExpiry);
    if (boarded) out["boarded"] = true;
    putText(out, "trip", trip);
    if (returnLeg) out["returnLeg"] = true;
    putText(out, "ticket", ticket);
    putText(out, "fare", fare);
    putText(out, "userId", userId);
    return out;
}

QList<ManifestPax> ManifestPax::listFromJson(const Json& value)
{
    QList<ManifestPax> out;
    // Items that are no object or have no id are passed over, so the result can be shorter than
    // the stored list, and positions in the two need not match.
    if (const auto* list = value.if_array())
        for (const Json& item : *list)
            if (auto p = fromJson(item)) out.append(std::move(*p));
    return out;
}

QString ManifestPax::categoryCode() const
{
    const QString code = category == PaxCategory::adult ? QStringLiteral("AD")
                         : category == PaxCategory::child ? QStringLiteral("CH")
                                                          : QStringLiteral("INF");
    return gender.isEmpty() ? code : code + u'/' + gender;
}

QString ManifestPax::documentLabel() const
{
    QStringList doc;
    // Type "ID" and number "X1" give "ID: X1", followed by " · " and the formatted expiry if there
    // is one. Any part may be missing, and with none the label is empty.
    if (!docType.isEmpty()) doc.append(docType + u':');
    if (!docNumber.isEmpty()) doc.append(docNumber);
    QStringList parts;
    if (!doc.isEmpty()) parts.append(doc.join(u' '));
    if (!docExpiry.isEmpty()) parts.append(formDate(docExpiry));
    return parts.join(QStringLiteral(" · "));
}

// ---- standard masses ----

PaxStandardMasses PaxStandardMasses::defaults()
{
    PaxStandardMasses m;
    // The built-in masses count as confirmed. Masses read from a stored object do not inherit
    // this: without their own confirmedBy and confirmedAt both stay empty.
    m.confirmedBy = QStringLiteral("company");
    m.confirmedAt = QStringLiteral("2026-10-21T22:56:03Z");
    return m;
}

PaxStandardMasses PaxStandardMasses::fromJson(const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return defaults();
    PaxStandardMasses m;
    const auto mass = [map](const char* key, Number fallback) {
        const auto n = Numbers::fromJson(JsonMembers::member(*map, key));
        // Each mass is checked by itself, so one bad value does not discard the others. An adultKg
        // of 400 or -1 gives 96, while 399.5 is kept. Zero is allowed, which the infant mass
        // needs.
        return n && n->toDouble() >= 0 && n->toDouble() < 400 ? *n : fallback;
    };
    m.adultKg = mass("adultKg", 96);
    m.femaleKg = mass("femaleKg", 78);
    m.childKg = mass("childKg", 35);
    m.infantKg = mass("infantKg", 0);
    m.allowanceKg = mass("allowanceKg", 10);
    m.confirmedBy = JsonMembers::string(*map, "confirmedBy");
    m.confirmedAt = JsonMembers::string(*map, "confirmedAt");
    return m;
}

JsonObject PaxStandardMasses::toJson() const
{
    JsonObject out;
    out["adultKg"] = adultKg.toJson();
    out["femaleKg"] = femaleKg.toJson();
    out["childKg"] = childKg.toJson();
    out["infantKg"] = infantKg.toJson();
    out["allowanceKg"] = allowanceKg.toJson();
    if (confirmedBy) out["confirmedBy"] = ::toJson(*confirmedBy);
    if (confirmedAt) out["confirmedAt"] = ::toJson(*confirmedAt);
    return out;
}

PaxStandardMasses LineFlightLookups::paxStandardMasses(const RecordLookup& lookup)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    // Without a settings record, or with a value in it that is no object, the default masses
    // apply, so a caller gets usable masses in each case.
    return settings ? PaxStandardMasses::fromJson((*settings)["paxStandardMasses"]) : PaxStandardMasses::defaults();
}

// ---- rights ----

bool BookingRules::canPlan(const Person& person)
{
    // Any one of the three is enough. canSeePassengers builds on this, so widening it also opens
    // the passenger lists of all line flights.
    return PersonAccess::can(person.record(), Access::managePeople) || person.hasRole(UserRole::creator)
           || person.hasRole(UserRole::softwareSpecialist);
}

bool BookingRules::canSeePassengers(const Person& person, const LineFlight& flight, const RecordLookup& lookup)
{
    if (canPlan(person) || PersonTerminal::canWorkTerminal(person)) return true;
    const QString date = flight.date();
    // An empty helicopter id must be refused before the comparison below, or a flight without a
    // helicopter would match a duty without one and show its passengers to that crew.
    if (flight.helicopterId().isEmpty() || date.isEmpty()) return false;
    // Everyone else sees the passengers only as a recipient of a duty on the flight's local date
    // with the same helicopter. Several duties can share that day, so the search goes on until one
    // fits.
    for (const Duty& duty : Lookups::duties(lookup, {.activityId = std::nullopt, .date = date}))
        if (duty.helicopterId() == flight.helicopterId() && CrewAlarmRules::recipients(duty).contains(person.id()))
            return true;
    return false;
}
