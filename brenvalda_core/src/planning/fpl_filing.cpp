/*
 * Turns a flight plan draft and the form's edits into the values needed for filing. Form keys are
 * mapped to draft members in one place, fplFilingSlot, through which both reading and editing go.
 * The equipment helpers replace one half of item 10 and carry the other over, using the tables and
 * text functions of FplCodes. The remaining functions work out times, the mail link, office texts,
 * record changes and the starting point, and they return new values without keeping state between
 * calls.
 */
#include "planning/fpl_filing.h"

#include "flight/flight_log.h"
#include "model/base_places.h"
#include "model/landing_site.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "planning/fpl_codes.h"
#include "util/dates.h"

namespace FplFiling {

namespace {

// The pointer leads into `d` itself, so it is valid only as long as that draft. A new form field
// needs its key both here and in fieldKeys; a key missing here reads as empty and its edits are
// ignored.
QString* fplFilingSlot(FlightPlanDraft& d, const QString& key)
{
    if (key == u"id") return &d.aircraftId;
    if (key == u"rules") return &d.flightRules;
    if (key == u"type") return &d.flightType;
    if (key == u"designator") return &d.aircraftType;
    if (key == u"wake") return &d.wake;
    if (key == u"equipment") return &d.equipment;
    if (key == u"dep") return &d.departure;
    if (key == u"time") return &d.offBlockTime;
    if (key == u"speed") return &d.speed;
    if (key == u"level") return &d.level;
    if (key == u"route") return &d.route;
    if (key == u"dest") return &d.destination;
    if (key == u"eet") return &d.totalEet;
    if (key == u"altn") return &d.alternates;
    if (key == u"item18") return &d.otherInfo;
    if (key == u"endurance") return &d.endurance;
    if (key == u"persons") return &d.persons;
    if (key == u"item19") return &d.item19Other;
    return nullptr;
}

} // namespace

const QStringList& fieldKeys()
{
    static const QStringList keys{"id",  "rules", "type", "designator", "wake", "equipment", "dep",       "time",   "speed",
                                  "level", "route", "dest", "eet",       "altn", "item18",    "endurance", "persons", "item19"};
    return keys;
}

QString draftValue(const FlightPlanDraft& draft, const QString& key)
{
    // The slot lookup needs a draft it may modify, so a copy is used and the caller's draft stays
    // const.
    FlightPlanDraft copy = draft;
    const QString* slot = fplFilingSlot(copy, key);
    return slot ? *slot : QString();
}

// An edit with an empty value clears the member; a field is left alone only when its key is not in
// the map.
FlightPlanDraft edited(const FlightPlanDraft& draft, const QMap<QString, QString>& edits)
{
    FlightPlanDraft out = draft;
    for (auto it = edits.constBegin(); it != edits.constEnd(); ++it)
        if (QString* slot = fplFilingSlot(out, it.key())) *slot = it.value();
    return out;
}

// The slash is written even when there is no surveillance part: "SDF" with the codes G and S
// becomes "SG/", while "SDFGY/S" becomes "SG/S".
QString withComCodes(const QString& equipment, const QStringList& codes)
{
    const auto [com, sur] = FplCodes::splitEquipment(equipment);
    Q_UNUSED(com);
    return FplCodes::join(codes, FplCodes::equipmentCodes(), QStringLiteral("S")) + u'/' + sur;
}

QString withSurveillanceCodes(const QString& equipment, const QStringList& codes)
{
    const auto [com, sur] = FplCodes::splitEquipment(equipment);
    Q_UNUSED(sur);
    // "SDFGY/S" with the codes B1 and S becomes "SDFGY/SB1".
    return com + u'/' + FplCodes::join(codes, FplCodes::surveillanceCodes());
}

bool tooEarly(const std::optional<QDateTime>& plannedAt, const QDateTime& now)
{
    if (!plannedAt) return false;
    // The integer division drops the started hour: 120 h 59 min counts as 120 and passes, 121 h is
    // too early. A departure in the past gives zero or a negative number and passes too.
    return now.secsTo(*plannedAt) / 3600 > 120;
}

QString uriComponent(const QString& text)
{
    // Qt already leaves letters, digits and - . _ ~ alone; the argument adds the other characters
    // to keep. A space becomes %20 and "ø" becomes %C3%B8, so the result is pure ASCII and fits
    // Latin-1.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArrayLiteral("!*'()")));
}

QString mailto(const QString& email, const QString& subject, const QString& body)
{
    // Encoding each part keeps the separators unambiguous: an "&" in the subject turns into %26
    // and cannot begin a new field.
    return QStringLiteral("mailto:") + uriComponent(email) + QStringLiteral("?subject=") + uriComponent(subject) +
           QStringLiteral("&body=") + uriComponent(body);
}

QString officeName(const AroOffice& office) { return office.name().isEmpty() ? office.email() : office.name(); }

QString officeEntry(const AroOffice& office)
{
    QString text = officeName(office);
    if (!office.regions().isEmpty()) text += QStringLiteral(" · ") + office.regions().join(QStringLiteral(", "));
    return text;
}

// The list's entry is preferred to the chosen copy, so its name and regions are the ones used. A
// choice that is no longer listed remains usable.
std::optional<AroOffice> officeInUse(const QList<AroOffice>& offices, const std::optional<AroOffice>& chosen)
{
    if (!chosen) return std::nullopt;
    for (const AroOffice& o : offices)
        if (o.email() == chosen->email()) return o;
    return chosen;
}

FieldChanges sentFields(const AroOffice& office, const QDateTime& now)
{
    FieldChanges changes;
    changes.set(QStringLiteral("aroSentAt"), FlightTime::isoUtc(now));
    changes.set(QStringLiteral("aroTo"), office.name() + QStringLiteral(" <") + office.email() + u'>');
    return changes;
}

QDateTime pickedDeparture(const QDateTime& departure, const QTime& localTime)
{
    // The day must be taken after converting to local time. At two hours ahead of UTC, a departure
    // at 23:30 UTC falls on the next local day, and picking 09:00 gives 07:00 UTC on that day.
    // Seconds of the picked time are dropped.
    const QDate day = toLocal(departure).date();
    return QDateTime(day, QTime(localTime.hour(), localTime.minute()), localZone()).toUTC();
}

FieldChanges pickedTimeFields(const QDateTime& departureUtc)
{
    FieldChanges changes;
    changes.set(QStringLiteral("plannedAt"), FlightTime::isoUtc(departureUtc));
    changes.clear(QStringLiteral("anyTime"));
    return changes;
}

// Seconds are cut off, not rounded: 09:05:59 UTC gives "0905".
QString utcHhmm(const QDateTime& moment) { return moment.toUTC().toString(QStringLiteral("HHmm")); }

TaskPoint plannedStart(const RecordLookup& lookup, const QString& helicopterId)
{
    const std::optional<Helicopter> helicopter = Lookups::helicopter(lookup, helicopterId);
    const QString baseId = HelicopterLocation::heliBaseId(lookup, helicopter);
    // Without a base id the base lookup is skipped, and the function ends at the default point.
    const std::optional<Base> base = baseId.isEmpty() ? std::nullopt : Lookups::base(lookup, baseId);
    if (base) {
        // The base's landing site is found by an id built from the base's own: base "X1" leads to
        // "landingSite:base-X1".
        if (const auto site = LandingSiteLookups::landingSite(lookup, QStringLiteral("landingSite:base-") + base->id()))
            return TaskPoint::site(*site);
        if (const auto at = BasePlaces::of(*base))
            return TaskPoint{.lat = at->lat, .lon = at->lon, .name = base->name(), .siteId = std::nullopt, .lid = {}, .via = false};
    }
    return TaskPoint{};
}

// All three conditions are needed: a named point at 0/0 still counts as known.
bool isUnknownStart(const TaskPoint& start) { return start.lat == 0 && start.lon == 0 && start.name.isEmpty(); }

} // namespace FplFiling
