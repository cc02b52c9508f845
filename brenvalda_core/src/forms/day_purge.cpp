#include "forms/day_purge.h"

#include "flight/fuel_uplift.h"
#include "forms/form_catalog.h"
#include "model/duty.h"
#include "model/form_record.h"
#include "model/leg.h"
#include "model/lookups.h"
#include "model/person.h"
#include "util/dates.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

namespace {

bool dayPurgeFlag(const JsonObject& json, const char* key, bool fallback)
{
    const Json* v = json.if_contains(key);
    return v && v->is_bool() ? v->as_bool() : fallback;
}

int dayPurgeCount(const JsonObject& json, const char* key)
{
    const Json* v = json.if_contains(key);
    if (!v || !v->is_number()) return 0;
    const double d = v->to_number<double>();
    return std::isfinite(d) ? static_cast<int>(d) : 0;
}

QStringList dayPurgeTexts(const JsonObject& json, const char* key)
{
    QStringList out;
    const Json* v = json.if_contains(key);
    if (!v || !v->is_array()) return out;
    for (const Json& item : v->as_array())
        if (item.is_string()) out.append(toQString(item.as_string()));
    return out;
}

QString dayPurgePlural(int n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
}

} // namespace

JsonObject PurgeRequest::toJson() const
{
    JsonObject out;
    out["date"] = ::toJson(date);
    out["activityId"] = activityId ? ::toJson(*activityId) : Json(nullptr);
    out["includeFuel"] = includeFuel;
    out["dryRun"] = dryRun;
    out["keepDocuments"] = keepDocuments;
    out["close"] = close;
    return out;
}

std::optional<PurgeRequest> PurgeRequest::fromJson(const JsonObject& json)
{
    const Json* date = json.if_contains("date");
    if (!date || !date->is_string()) return std::nullopt;
    PurgeRequest r;
    r.date = toQString(date->as_string());
    if (!QDate::fromString(r.date, Qt::ISODate).isValid()) return std::nullopt;
    if (const Json* a = json.if_contains("activityId"); a && a->is_string() && !a->as_string().empty())
        r.activityId = toQString(a->as_string());
    r.includeFuel = dayPurgeFlag(json, "includeFuel", false);
    r.dryRun = dayPurgeFlag(json, "dryRun", true);
    r.keepDocuments = dayPurgeFlag(json, "keepDocuments", false);
    r.close = dayPurgeFlag(json, "close", false);
    return r;
}

JsonObject PurgeSummary::toJson() const
{
    return JsonObject{{"total", total},   {"duties", duties}, {"forms", forms},
                      {"flights", flights}, {"legs", legs},   {"files", ::toJson(files)},
                      {"meteo", meteo},   {"fuel", fuel},     {"kept", ::toJson(kept)}};
}

PurgeSummary PurgeSummary::fromJson(const JsonObject& json)
{
    PurgeSummary s;
    s.total = dayPurgeCount(json, "total");
    s.duties = dayPurgeCount(json, "duties");
    s.forms = dayPurgeCount(json, "forms");
    s.flights = dayPurgeCount(json, "flights");
    s.legs = dayPurgeCount(json, "legs");
    s.meteo = dayPurgeCount(json, "meteo");
    s.fuel = dayPurgeCount(json, "fuel");
    s.files = dayPurgeTexts(json, "files");
    s.kept = dayPurgeTexts(json, "kept");
    return s;
}

QStringList PurgeSummary::lines() const
{
    QStringList out;
    if (duties > 0) out << dayPurgePlural(duties, "duty", "duties") + QStringLiteral(" with crew and weights");
    if (forms > 0) out << dayPurgePlural(forms, "form", "forms") + QStringLiteral(", checklists and signatures");
    if (flights > 0)
        out << dayPurgePlural(flights, "flight", "flights") + QStringLiteral(" (OFP) with ") + dayPurgePlural(legs, "leg", "legs") +
                   QStringLiteral(" and their loadsheets - their flight times leave the logbooks");
    if (!files.isEmpty()) out << dayPurgePlural(static_cast<int>(files.size()), "PDF file", "PDF files") + QStringLiteral(" in the day folder");
    if (meteo > 0) out << dayPurgePlural(meteo, "weather/NOTAM report", "weather/NOTAM reports");
    if (fuel > 0) out << dayPurgePlural(fuel, "fuel uplift", "fuel uplifts") + QStringLiteral(" with their photos");
    return out;
}

namespace DayPurge {

namespace {

bool dayPurgeLive(const SyncRecord* r) { return r && !r->isDeleted(); }

} // namespace

PurgePlan plan(const RecordLookup& lookup, const PurgeRequest& request)
{
    PurgePlan out;
    PurgeSummary& s = out.summary;
    const QList<Duty> duties = Lookups::duties(lookup, {.activityId = request.activityId, .date = request.date, .includeArchived = true});
    QSet<QString> dutyIds, flightIds, legIds, helicopters;
    QStringList meteoIds;
    for (const Duty& duty : duties) {
        dutyIds.insert(duty.id());
        if (duty.helicopterId()) helicopters.insert(*duty.helicopterId());
        if (const auto meteo = duty.meteoId(); meteo && dayPurgeLive(lookup.get(*meteo))) meteoIds << *meteo;
        for (const FormRecord& flight : Lookups::flightsOf(lookup, duty.id())) flightIds.insert(flight.id());
        for (const Leg& leg : Lookups::legsOfDuty(lookup, duty.id())) legIds.insert(leg.id());
    }
    QStringList formIds;
    for (const SyncRecord* r : lookup.ofType(FormRecord::recordType)) {
        if (!dayPurgeLive(r) || flightIds.contains(r->id)) continue;
        if (dutyIds.contains(r->str("dutyId").value_or(QString())) || flightIds.contains(r->str("flightId").value_or(QString())) ||
            legIds.contains(r->str("legId").value_or(QString())))
            formIds << r->id;
    }
    QStringList documentIds, files;
    for (const SyncRecord* r : lookup.ofType(DocumentRec::recordType)) {
        if (!dayPurgeLive(r) || !r->strings("dates").contains(request.date)) continue;
        if (request.activityId && r->str("activityId").value_or(QString()) != *request.activityId) continue;
        documentIds << r->id;
        if (const QString name = r->str("fileName").value_or(QString()); !name.isEmpty() && DocumentRec(*r).hasFile()) files << name;
    }
    QStringList fuelIds;
    if (request.includeFuel && !request.close)
        for (const SyncRecord* r : lookup.ofType(FuelUplift::recordType)) {
            if (!dayPurgeLive(r)) continue;
            const FuelUplift uplift(*r);
            const std::optional<QDateTime> at = uplift.time();
            if (!at || isoDate(*at) != request.date) continue;
            if (request.activityId && !helicopters.contains(uplift.helicopterId().value_or(QString()))) continue;
            fuelIds << r->id;
        }

    s.forms = static_cast<int>(formIds.size());
    s.meteo = static_cast<int>(meteoIds.size());
    s.fuel = static_cast<int>(fuelIds.size());
    out.recordIds << formIds << meteoIds << fuelIds;
    if (request.close) {
        if (!duties.isEmpty()) s.kept << dayPurgePlural(static_cast<int>(duties.size()), "duty", "duties") + QStringLiteral(" with its crew");
        if (!flightIds.isEmpty())
            s.kept << dayPurgePlural(static_cast<int>(flightIds.size()), "flight", "flights") + QStringLiteral(" with ") +
                          dayPurgePlural(static_cast<int>(legIds.size()), "leg", "legs");
    } else {
        s.duties = static_cast<int>(duties.size());
        s.flights = static_cast<int>(flightIds.size());
        s.legs = static_cast<int>(legIds.size());
        for (const Duty& duty : duties) out.recordIds << duty.id();
        out.recordIds << QStringList(flightIds.begin(), flightIds.end()) << QStringList(legIds.begin(), legIds.end());
    }
    if (request.keepDocuments) {
        if (!files.isEmpty()) s.kept << dayPurgePlural(static_cast<int>(files.size()), "saved PDF document", "saved PDF documents");
    } else {
        s.files = files;
        out.recordIds << documentIds;
    }
    s.total = s.duties + s.forms + s.flights + s.legs + s.meteo + s.fuel + static_cast<int>(s.files.size());
    return out;
}

bool mayPurge(const RecordLookup& lookup, const Person& caller, const PurgeRequest& request)
{
    if (caller.isSecretary()) return true;
    if (!request.close || !request.activityId || request.includeFuel) return false;
    for (const Duty& duty : Lookups::duties(lookup, {.activityId = request.activityId, .date = request.date, .includeArchived = false}))
        if (duty.includes(caller.id())) return true;
    return false;
}

} // namespace DayPurge
