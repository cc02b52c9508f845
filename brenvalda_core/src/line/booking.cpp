#include "line/booking.h"

#include "flight/flight_log.h"
#include "model/enum_table.h"
#include "model/record_lookup.h"
#include "model/sort_keys.h"
#include "duty/tasking.h"
#include "util/dates.h"

namespace {

struct StatusRow {
    const char* key;
    const char* label;
};
constexpr StatusRow statusRows[] = {
    {"draft", "Draft"}, {"open", "On sale"}, {"closed", "Closed"}, {"cancelled", "Cancelled"}, {"flown", "Flown"},
};

} // namespace

QString key(LineFlightStatus status) { return QString::fromLatin1(statusRows[EnumTable::row(status)].key); }
QString label(LineFlightStatus status) { return QString::fromLatin1(statusRows[EnumTable::row(status)].label); }

LineFlightStatus parseLineFlightStatus(std::optional<QStringView> text)
{
    const auto status = text ? EnumTable::byKey(*text, allLineFlightStatuses, statusRows) : std::nullopt;
    return status.value_or(LineFlightStatus::draft);
}

std::optional<QDateTime> LineFlight::departAt() const { return FlightTime::parse(record()["departAt"]); }

QString LineFlight::date() const
{
    const auto at = departAt();
    return at ? isoDate(toLocal(*at)) : QString();
}

int LineFlight::stopCount() const
{
    const auto route = record().str("route");
    if (!route || route->isEmpty()) return 0;
    int stops = 0;
    const JsonObject& copy = record().map("routeType");
    if (const Json* list = copy.if_contains("stops"); list && list->is_array())
        for (const Json& stop : list->as_array())
            if (const auto key = jsonText(stop); key && !key->isEmpty()) ++stops;
    if (stops >= 2) return stops;
    if (*route == u"short" || *route == u"shortCw" || *route == u"shortCcw") return 3;
    if (*route == u"longCw" || *route == u"longCcw") return 5;
    return 0;
}

QList<LineFlight> LineFlightLookups::lineFlights(const RecordLookup& lookup)
{
    QList<LineFlight> out;
    for (const SyncRecord* rec : lookup.ofType(LineFlight::recordType)) {
        const LineFlight f(*rec);
        if (!f.isDeleted() && f.departAt()) out.append(f);
    }
    sortByKey(out, [](const LineFlight& f) { return f.departAt()->toMSecsSinceEpoch(); });
    return out;
}

std::optional<LineFlight> LineFlightLookups::lineFlight(const RecordLookup& lookup, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    const SyncRecord* rec = lookup.get(*id);
    if (!rec || rec->type != LineFlight::recordType || rec->isDeleted()) return std::nullopt;
    return LineFlight(*rec);
}

std::optional<LineLeg> LineLegLookups::lineLeg(const RecordLookup& lookup, const std::optional<QString>& legId)
{
    if (!legId) return std::nullopt;
    for (const LineFlight& flight : LineFlightLookups::lineFlights(lookup)) {
        const auto taskingId = flight.taskingId();
        if (!taskingId) continue;
        const SyncRecord* rec = lookup.get(*taskingId);
        if (!rec || rec->type != Tasking::recordType || rec->isDeleted()) continue;
        const qsizetype index = Tasking(*rec).legIds().indexOf(*legId);
        if (index >= 0) return LineLeg{flight, static_cast<int>(index)};
    }
    return std::nullopt;
}
