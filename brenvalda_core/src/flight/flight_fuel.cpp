/*
 * Estimates the fuel on board at each event of a flight and explains in words where a figure comes
 * from. A flight's start fuel is its own stored one, or else is derived from the helicopter's
 * latest refuelling or earlier flight, corrected for later uplifts and APU use. From that start,
 * compute steps through the recorded events with the burn rates, which come from the helicopter's
 * type first and from a built-in table second.
 */
#include "flight/flight_fuel.h"

#include "flight/flight_merge.h"
#include "flight/fuel_uplift.h"
#include "model/lookups.h"
#include "model/record_lookup.h"
#include "util/dates.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

std::optional<HeliType> typeOf(const RecordLookup& lookup, const std::optional<QString>& helicopterId)
{
    const auto helicopter = Lookups::helicopter(lookup, helicopterId);
    return helicopter ? helicopter->type() : std::nullopt;
}

// Keeps only ASCII letters and digits in upper case, so "AW-139" and "aw 139" both become "AW139"
// and match the table.
QString tableName(const QString& typeName)
{
    QString letters;
    for (QChar c : typeName.toUpper())
        if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) letters += c;
    return letters;
}

struct TableRow
{
    const char* contains;
    double flight;
    double ground;
};
// Both rates are in kg per hour.
constexpr TableRow burnTable[] = {{"AW139", 368, 120}, {"AW169", 345, 60}};

const TableRow* tableRow(const QString& typeName)
{
    const QString name = tableName(typeName);
    // The text may stand anywhere in the name, so "AW139 LR" finds the AW139 row; the first
    // matching row wins.
    for (const TableRow& row : burnTable)
        if (name.contains(QLatin1String(row.contains))) return &row;
    return nullptr;
}

struct Rates
{
    std::optional<double> flight;
    std::optional<double> ground;
};

// The two rates fall back separately: a type with only its own flight rate still takes its ground
// rate from the table. A name the table does not know leaves the rate unset.
Rates ratesOf(const std::optional<HeliType>& type)
{
    const QString name = type ? type->name() : QString();
    Rates rates;
    rates.flight = type && type->burnFlight() ? type->burnFlight() : FlightFuel::rfmFlightRate(name);
    rates.ground = type && type->burnGround() ? type->burnGround() : FlightFuel::groundRate(name);
    return rates;
}

// The refuellings of a helicopter, newest first, but the one left out.
QList<FuelUplift> upliftsOf(const RecordLookup& lookup, const QString& helicopterId,
                            const std::optional<QString>& exceptId)
{
    QList<FuelUplift> uplifts;
    for (const FuelUplift& u : Lookups::fuelUplifts(lookup, {.helicopterId = helicopterId}))
        if (u.id() != exceptId) uplifts.append(u);
    return uplifts;
}

QString whenText(const QDateTime& time, const QDateTime& now)
{
    const QString clock = hhmm(toLocal(time));
    // Both days are local ones, so the date is left out only when the time falls on the user's
    // today.
    if (isoDate(toLocal(time)) == todayIso(now)) return clock;
    return isoDate(toLocal(time)) + u' ' + clock;
}

QString kgText(double kg) { return QString::number(std::llround(kg)); }

// The limit itself is included, and without a limit every time passes.
bool notAfter(const QDateTime& time, const std::optional<QDateTime>& before) { return !before || time <= *before; }

} // namespace

namespace FlightFuel {

std::optional<double> rfmFlightRate(const QString& typeName)
{
    const TableRow* row = tableRow(typeName);
    return row ? std::optional<double>(row->flight) : std::nullopt;
}

std::optional<double> groundRate(const QString& typeName)
{
    const TableRow* row = tableRow(typeName);
    return row ? std::optional<double>(row->ground) : std::nullopt;
}

double apuRate(const RecordLookup& lookup, const QString& helicopterId)
{
    const auto type = typeOf(lookup, helicopterId);
    const auto burn = type ? type->burnApu() : std::nullopt;
    // An unknown type or a type without an APU rate counts as 1 kg per minute.
    return burn ? *burn : 1.0;
}

// Carries the fuel from one recorded event to the next. With 500 kg at the start, 360 kg/h in
// flight and 120 kg/h on the ground: engine on 500, takeoff 5 minutes later 490, landing after 30
// minutes 310, engine off after 3 minutes 304.
FuelByEvent compute(const FlightLog& flight, std::optional<double> flightRateKgH, std::optional<double> groundRateKgH,
                    std::optional<double> startFuelKg)
{
    FuelByEvent fuel;
    std::optional<FlightEvent> previous;
    QDateTime previousTime;
    std::optional<double> previousValue;
    for (FlightEvent event : {FlightEvent::engineOn, FlightEvent::takeoff, FlightEvent::landing, FlightEvent::engineOff}) {
        const auto time = flight.recorded(event);
        if (!time) continue;
        std::optional<double> value;
        bool estimated = true;
        // A typed value overrides the estimate, and the events after it count down from it.
        if (const auto typed = flight.fuelSet(event)) {
            value = typed;
            estimated = false;
        } else if (!previous) {
            // The first recorded event takes the start fuel unchanged, whichever event it is.
            value = startFuelKg;
        } else if (previousValue) {
            // A step counts as flight only when takeoff is the recorded event right before the
            // landing.
            const bool inFlight = previous == FlightEvent::takeoff && event == FlightEvent::landing;
            // On the ground a type with only a flight rate burns nothing; in flight the
            // flight rate is needed.
            const std::optional<double> rate = inFlight ? flightRateKgH
                : groundRateKgH  ? groundRateKgH
                : flightRateKgH  ? std::optional<double>(0.0)
                                 : std::nullopt;
            if (rate) {
                // Whole seconds count, and a time before the previous event's counts as no time,
                // so the fuel cannot rise through times in the wrong order.
                const double hours = std::max<qint64>(0, previousTime.msecsTo(*time) / 1000) / 3600.0;
                value = *previousValue - *rate * hours;
            }
        }
        if (value) {
            // The next step goes on from the rounded figure, so each estimate follows from the one
            // reported before it.
            const qint64 kg = std::llround(*value);
            fuel[event] = {kg, estimated};
            previousValue = static_cast<double>(kg);
        } else {
            // An event without a value breaks the chain: the later ones stay out of the result
            // until a typed value starts it again.
            previousValue.reset();
        }
        previous = event;
        previousTime = *time;
    }
    return fuel;
}

FuelByEvent of(const RecordLookup& lookup, const FlightLog& flight, std::optional<QDateTime> now)
{
    const auto helicopterId = flight.helicopterId();
    std::optional<double> start = flight.fuelStart();
    // The flight's own id is passed as the exception, so its own engine off cannot become the
    // source of its start fuel.
    if (!start && helicopterId)
        if (const auto fob = startFob(lookup, *helicopterId, flight.firstTime(), flight.id(), now))
            start = static_cast<double>(*fob);
    const Rates rates = ratesOf(typeOf(lookup, helicopterId));
    return compute(flight, rates.flight, rates.ground, start);
}

// Picks a base, then corrects it. Example with a limit of 12:00: a refuelling at 09:00 left 600
// kg, a flight shut down at 10:30 with 350 kg, and 100 kg were added at 11:00 without a fuel
// reading. The later flight is the base, and the uplift makes it 450 kg. If the APU ran from 10:30
// at 1 kg/min, it counts until the uplift at 11:00, which leaves 420 kg.
std::optional<StartFuelSource> startSource(const RecordLookup& lookup, const QString& helicopterId,
                                           const SourceQuery& query)
{
    if (helicopterId.isEmpty()) return std::nullopt;
    const QDateTime now = query.now ? *query.now : QDateTime::currentDateTimeUtc();
    const QList<FuelUplift> uplifts = upliftsOf(lookup, helicopterId, query.exceptUpliftId);

    struct Base
    {
        QDateTime at;
        double kg;
        QString text;
        std::optional<FlightLog> flight;
    };
    std::optional<Base> base;
    for (const FuelUplift& u : uplifts) {
        const auto at = u.time();
        if (!at || !notAfter(*at, query.before)) continue;
        std::optional<Base> candidate;
        const auto fobBefore = u.fobBefore();
        const auto kg = u.kg();
        // A recorded fuel after refuelling goes before the sum of fuel before and uplift. A
        // refuelling that has only an uplift cannot be a base and is left to the second loop over
        // the uplifts.
        if (const auto fobAfter = u.fobAfter())
            candidate = Base{*at, *fobAfter,
                             QStringLiteral("refuelling ") + whenText(*at, now)
                                 + QStringLiteral(", fuel on board after refuelling"),
                             std::nullopt};
        else if (fobBefore && kg)
            candidate = Base{*at, *fobBefore + *kg,
                             QStringLiteral("refuelling ") + whenText(*at, now) + QStringLiteral(", fuel before ")
                                 + kgText(*fobBefore) + QStringLiteral(" kg + uplift ") + kgText(*kg)
                                 + QStringLiteral(" kg"),
                             std::nullopt};
        if (candidate && (!base || candidate->at > base->at)) base = std::move(candidate);
    }

    // The latest flight that ended with a known fuel, later than the refuelling: the fuel of
    // only the latest few is worked out, not of the helicopter's whole history. The days just
    // before are read first, then wider ones, until a flight or the refuelling is reached.
    const Rates rates = ratesOf(typeOf(lookup, helicopterId));
    // Reads base by reference and compares flights with the refuelling in it, so it has to run
    // before base is replaced.
    const auto lastFlight = [&](const std::vector<FlightLog>& logs) -> std::optional<Base> {
        std::vector<std::pair<QDateTime, std::size_t>> ended;
        for (std::size_t i = 0; i < logs.size(); ++i) {
            if (logs[i].id() == query.exceptLogId) continue;
            const auto engineOff = logs[i].recorded(FlightEvent::engineOff);
            // A flight that ended at the same moment as the refuelling is passed over too, so the
            // refuelling wins a tie.
            if (!engineOff || !notAfter(*engineOff, query.before) || (base && *engineOff <= base->at)) continue;
            ended.emplace_back(*engineOff, i);
        }
        // Latest first; of two that ended at once, the first listed.
        std::stable_sort(ended.begin(), ended.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [engineOff, i] : ended) {
            const FlightLog& log = logs[i];
            // Uses only the start fuel stored with that flight. Calling of() here would search for
            // a still earlier flight, and so on back through the history.
            const FuelByEvent fuel = compute(log, rates.flight, rates.ground, log.fuelStart());
            const auto end = fuel.find(FlightEvent::engineOff);
            // A flight whose final fuel is unknown gives way to the next older one.
            if (end == fuel.end()) continue;
            return Base{engineOff, static_cast<double>(end->second.kg),
                        QStringLiteral("last flight ") + whenText(engineOff, now) + QStringLiteral(", engine off"), log};
        }
        return std::nullopt;
    };
    const auto latest = [&]() -> std::optional<Base> {
        for (const int days : {7, 90, 1000}) {
            // Without a limit there is no day to count back from, so the whole history is read
            // below.
            if (!query.before) break;
            const QDateTime from(query.before->toUTC().date().addDays(-days), QTime(0, 0), QTimeZone::utc());
            // A flight of none of the days read ended before them.
            std::optional<Base> found = lastFlight(FlightMerge::recordingsAround(lookup, helicopterId, from.toMSecsSinceEpoch(),
                                                                                 query.before->toMSecsSinceEpoch()));
            // A flight that ended before the first day of the window does not settle it, as one
            // not read may have ended later; a wider window decides.
            if (found && found->at >= from) return found;
            // No flight followed the refuelling within the window, and wider windows would add
            // only flights older than it.
            if (base && base->at >= from) return std::nullopt;
        }
        return lastFlight(LandingSiteLookups::flightLogs(lookup, {.helicopterId = helicopterId}));
    };
    // The filter in lastFlight lets through only flights later than the refuelling, so no further
    // comparison is needed.
    if (std::optional<Base> found = latest()) base = std::move(found);
    if (!base) return std::nullopt;

    std::optional<QDateTime> firstLater;
    for (const FuelUplift& u : uplifts) {
        const auto at = u.time();
        // Only refuellings after the base and without any fuel reading are added; an uplift that
        // is part of the base must not count twice.
        if (!at || !notAfter(*at, query.before) || u.fobAfter() || u.fobBefore() || *at <= base->at) continue;
        // An unknown uplift adds 0 kg but still appears in the text and still ends the APU time.
        const double kg = u.kg().value_or(0);
        base->kg += kg;
        base->text += QStringLiteral(" + uplift ") + kgText(kg) + QStringLiteral(" kg ") + whenText(*at, now);
        // Ends up as the earliest of the added refuellings, whatever order they are listed in.
        if (!firstLater || *at < *firstLater) firstLater = at;
    }

    // Only a flight as base carries APU data; after a refuelling as base nothing is taken off.
    if (base->flight && base->flight->apuShutdown()) {
        if (const auto from = base->flight->apuFrom()) {
            QDateTime end = query.before ? *query.before : now;
            if (firstLater && *firstLater < end) end = *firstLater;
            // 90 seconds give 1.5 minutes. The burn uses this exact value while the text shows it
            // rounded, so multiplying the shown figures can differ slightly from the amount taken
            // off.
            const double minutes = static_cast<double>(from->msecsTo(end) / 1000) / 60.0;
            if (minutes > 0) {
                const double burn = apuRate(lookup, helicopterId);
                base->kg -= burn * minutes;
                base->text += QStringLiteral(" - APU mode ") + QString::number(std::llround(minutes))
                    + QStringLiteral(" min x ") + QString::number(burn) + QStringLiteral(" kg/min");
            }
        }
    }
    // Rounded once, after all corrections.
    return StartFuelSource{std::llround(base->kg), base->text};
}

std::optional<qint64> startFob(const RecordLookup& lookup, const QString& helicopterId,
                               std::optional<QDateTime> before, std::optional<QString> exceptLogId,
                               std::optional<QDateTime> now)
{
    const auto source = startSource(lookup, helicopterId,
                                    {.before = std::move(before), .exceptLogId = std::move(exceptLogId), .now = std::move(now)});
    return source ? std::optional<qint64>(source->kg) : std::nullopt;
}

// Checks the sources in the same order as the calculation, typed value first and then the flight's
// stored start fuel, so the text fits the figure shown.
QString sourceOf(const RecordLookup& lookup, const FlightLog& flight, FlightEvent event, std::optional<QDateTime> now)
{
    if (flight.fuelSet(event)) return QStringLiteral("Typed in");
    if (event != FlightEvent::engineOn) return QStringLiteral("Estimated from the burn rates");
    if (!flight.fuelStart()) {
        // A flight without a helicopter passes an empty id, for which startSource finds nothing.
        const auto source = startSource(lookup, flight.helicopterId().value_or(QString()),
                                        {.before = flight.firstTime(), .exceptLogId = flight.id(), .now = now});
        return source ? QStringLiteral("Linked: ") + source->text : QStringLiteral("No earlier fuel record");
    }
    const auto linked = flight.fuelStartSource();
    return linked ? QStringLiteral("Linked: ") + *linked : QStringLiteral("Start fuel of this flight");
}

} // namespace FlightFuel
