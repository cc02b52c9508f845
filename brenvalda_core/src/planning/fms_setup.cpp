/*
 * Turns the known data of a leg into the sections and items a crew copies into the flight
 * management system. FmsSetup::build first gathers the inputs into one Common of formatted texts,
 * then hands it to the page builder of the helicopter's kind, so the types differ in layout and
 * labels but not in values. A value that is not known travels as an empty optional down to the
 * item. The free functions at the end find two of the inputs, the METAR text and the present
 * position, and build does not call them itself.
 */
#include "planning/fms_setup.h"

#include "model/base_places.h"
#include "model/record_lookup.h"
#include "planning/metar.h"
#include "flight/flight_log.h"
#include "model/base.h"
#include "model/landing_site.h"
#include "planning/model_text.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole kilograms, halves away from zero: 175.5 reads "176 kg".
QString kg(double mass) { return QString::number(static_cast<long long>(std::llround(mass))) + QStringLiteral(" kg"); }
// Takes millimetres and shows metres with three decimals, so 5100 reads "5.100 m".
QString cg(double armMm) { return QString::number(armMm / 1000, 'f', 3) + QStringLiteral(" m"); }

// An item without a value is one the crew enters, so empty text has to become nullopt here; passed
// on as it is, it would count as a known but blank value.
std::optional<QString> orNone(const QString& text)
{
    if (text.isEmpty()) return std::nullopt;
    return text;
}

FmsItem item(const QString& label, std::optional<QString> value, const QString& hint = {})
{
    return FmsItem{label, std::move(value), hint, false};
}

// The values shared by all page layouts, already formatted. The gross weight is held twice: as
// text for display and as an unrounded number, because the AW139 limits are compared with the
// number.
struct Common {
    std::optional<QString> origin, destination, position, emptyAndArm, fuel, stretcher, crew, gross, baggage;
    std::optional<double> grossKg;
    QList<std::pair<QString, QString>> rows; // label, value
    Metar metar;
};

// Fields whose source is absent stay nullopt. Without a loadsheet that covers the masses, the arm
// and the rows, while route, position, weather and possibly fuel can still be filled.
Common commonValues(const FmsInputs& in)
{
    Common c;
    c.origin = orNone(in.from.trimmed());
    c.destination = orNone(in.to.trimmed());
    if (in.position) c.position = formatPosition(*in.position);
    c.metar = Metar::parse(in.metar);
    if (const auto& mb = in.massBalance) {
        c.emptyAndArm = kg(mb->emptyKg) + QStringLiteral("  ") + cg(mb->emptyArmMm);
        c.stretcher = kg(mb->stretcherKg);
        // The two pilots are added before rounding: 85.4 and 90.4 give 176 kg, where rounding each
        // first would give 175.
        c.crew = kg(mb->picKg + mb->sicKg);
        c.gross = kg(mb->aumKg);
        c.grossKg = mb->aumKg;
        c.baggage = kg(mb->baggageKg);
        for (qsizetype i = 0; i < mb->rows.size(); ++i) {
            // Rows without a label are numbered from 1 by their place in the loadsheet, so the
            // second one becomes "Row 2".
            const QString label = mb->rows[i].label.isEmpty() ? QStringLiteral("Row %1").arg(i + 1) : mb->rows[i].label;
            c.rows.append({label, kg(mb->rows[i].ownKg)});
        }
    }
    // The loadsheet's fuel wins over the leg's own figure. The leg's figure is used when there is
    // no loadsheet or when the loadsheet carries no fuel.
    const std::optional<double> fuel = in.massBalance && in.massBalance->fobKg ? in.massBalance->fobKg : in.legFob;
    if (fuel) c.fuel = kg(*fuel);
    return c;
}

// Always returns wind, OAT and QNH in this order, even when the METAR lacks them, so the lines
// stay on the page for manual entry. The station is given as the hint of the wind item. Both page
// builders append their own items after these three.
QList<FmsItem> weatherItems(const Common& c)
{
    const QString station = c.metar.station.isEmpty() ? QString() : QStringLiteral("METAR ") + c.metar.station;
    QList<FmsItem> items{item(QStringLiteral("Wind"), c.metar.wind, station)};
    items.append(item(QStringLiteral("OAT"), c.metar.temperature
                                                 ? std::optional<QString>(QString::number(*c.metar.temperature)
                                                                          + QString::fromUtf8(" °C"))
                                                 : std::nullopt));
    items.append(item(QStringLiteral("QNH"),
                      c.metar.qnh ? std::optional<QString>(QString::number(*c.metar.qnh) + QStringLiteral(" hPa"))
                                  : std::nullopt));
    return items;
}

// Sections are returned in the order of the numbers in their titles. A new page therefore needs
// its number, its place in the returned list and the titles after it changed together.
QList<FmsSection> aw139Pages(const Common& c)
{
    const QString predeparture = QStringLiteral("AW139 RFM Sect. 2, Pre-departure operations");
    FmsSection pos{QStringLiteral("1  POS INIT"),
                   {item(QStringLiteral("Present position"), c.position,
                         QStringLiteral("POS INIT key, load present position (right keys of POSITION INIT)"))},
                   predeparture};
    FmsSection plan{QStringLiteral("2  FLT PLAN"),
                    {item(QStringLiteral("Origin"), c.origin), item(QStringLiteral("Destination"), c.destination),
                     item(QStringLiteral("Activate"), QStringLiteral("FPL key, activate the flight plan"))},
                    predeparture};

    QList<FmsItem> weights{
        item(QStringLiteral("BOW / basic CG"), c.emptyAndArm,
             QStringLiteral("From the loadsheet: equipped empty weight and arm")),
        item(QStringLiteral("Fuel gauge"), c.fuel, QStringLiteral("Default: the actual fuel")),
        item(QStringLiteral("STR F/A (stretcher)"), c.stretcher, QStringLiteral("If installed")),
        item(QStringLiteral("PILOTS"), c.crew, QStringLiteral("Pilot and co-pilot")),
    };
    // This layout has three row lines. Further loadsheet rows are not listed, though the gross
    // weight still comes from the loadsheet's total. The line is named by position, "ROW 1" to
    // "ROW 3", and the loadsheet's own row label moves into the hint.
    for (qsizetype i = 0; i < std::min<qsizetype>(3, c.rows.size()); ++i)
        weights.append(item(QStringLiteral("ROW %1").arg(i + 1), c.rows[i].second, c.rows[i].first));
    weights.append(item(QStringLiteral("Baggage"), c.baggage));
    weights.append(item(QStringLiteral("HOIST / HOOK"), std::nullopt,
                        QStringLiteral("Load on the hoist or cargo hook, if used")));
    FmsItem gross = item(QStringLiteral("Gross weight"), c.gross);
    // Both limits are exclusive: exactly 4400 or 6400 kg gets neither hint nor highlight. The
    // unrounded mass is compared, so 6400.3 is flagged although the text reads "6400 kg". Without
    // a loadsheet there is no number and nothing is flagged.
    if (c.grossKg && *c.grossKg < 4400) {
        gross.hint = QStringLiteral("FMS: BELOW GROSS WEIGHT (under 4400 kg)");
        gross.highlight = true;
    } else if (c.grossKg && *c.grossKg > 6400) {
        gross.hint = QStringLiteral("FMS: CHECK GROSS WEIGHT (over 6400 kg, see Suppl. 50/90)");
        gross.highlight = true;
    }
    weights.append(gross);
    FmsSection perf{QStringLiteral("3  PERF INIT 3/3 (weights, kg)"), weights,
                    QStringLiteral("AW139 RFM Suppl. 68, Performance pages (PERF INIT 3/3)")};

    QList<FmsItem> wx = weatherItems(c);
    wx.append(item(QStringLiteral("CONFIRM INIT"), QStringLiteral("Press CONFIRM INIT (6R) on the last page")));
    FmsSection wind{QStringLiteral("4  PERF INIT (wind, temperature)"), wx,
                    QStringLiteral("AW139 RFM Sect. 7, Performance initialization")};
    return {pos, plan, perf, wind};
}

// Built from the same Common as the AW139 pages, but the present position sits with the route and
// the gross weight is shown without limit hints.
QList<FmsSection> aw169Pages(const Common& c)
{
    const QString predeparture = QStringLiteral("AW169 RFM Sect. 2, Pre-departure operations");
    FmsSection plan{QStringLiteral("1  ACTIVE FLIGHT PLAN"),
                    {item(QStringLiteral("Origin"), c.origin), item(QStringLiteral("Destination"), c.destination),
                     item(QStringLiteral("Present position"), c.position)},
                    predeparture};
    QList<FmsItem> weights{item(QStringLiteral("Empty weight / CG"), c.emptyAndArm, QStringLiteral("From the loadsheet")),
                           item(QStringLiteral("Crew (pilots)"), c.crew)};
    // Unlike the AW139 page, every loadsheet row is listed here, under its own label or the "Row
    // n" text given by commonValues.
    for (const auto& [label, value] : c.rows) weights.append(item(label, value));
    weights.append(item(QStringLiteral("Stretcher"), c.stretcher, QStringLiteral("Patient on the stretcher, if any")));
    weights.append(item(QStringLiteral("Baggage"), c.baggage));
    weights.append(item(QStringLiteral("Fuel"), c.fuel));
    weights.append(item(QStringLiteral("Gross weight"), c.gross));
    FmsSection wb{QStringLiteral("2  INIT > WEIGHT & BALANCE (kg)"), weights,
                  QStringLiteral("AW169 RFM Sect. 2: INIT, WEIGHT & BALANCE EDCU page (field layout: AW169 FMS "
                                 "Pilot's Guide)")};
    QList<FmsItem> wx = weatherItems(c);
    wx.append(item(QStringLiteral("Cruise altitude"), std::nullopt,
                   QStringLiteral("PERF INIT 2/2: initial cruise altitude (as cleared)")));
    wx.append(item(QStringLiteral("CONFIRM"), QStringLiteral("Press CONFIRM on the INIT page")));
    FmsSection perf{QStringLiteral("3  PERF INIT 1/2 and 2/2"), wx,
                    QStringLiteral("AW169 RFM Sect. 2, Pre-departure operations and Departure, Climb")};
    FmsSection raim{QStringLiteral("4  If required"),
                    {item(QStringLiteral("P-RAIM"), std::nullopt,
                          QStringLiteral("Out of SBAS coverage: PROGRESS > POS SENSOR, PRED-RAIM on destination"))},
                    predeparture};
    return {plan, wb, perf, raim};
}

} // namespace

QString label(FmsKind kind)
{
    switch (kind) {
    case FmsKind::aw139: return QStringLiteral("AW139");
    case FmsKind::aw169: return QStringLiteral("AW169");
    case FmsKind::other: break;
    }
    return {};
}

QString shortLabel(FmsKind kind)
{
    switch (kind) {
    case FmsKind::aw139: return QStringLiteral("MCDU");
    case FmsKind::aw169: return QStringLiteral("EDCU");
    case FmsKind::other: break;
    }
    return {};
}

// The search runs on the normalised model text and accepts the type name anywhere in it, so a
// suffix after "AW139" does not matter. An empty or unknown model ends as other, for which build
// still returns one general section.
FmsKind fmsKindOf(const QString& model)
{
    const QString clean = ModelText::key(model);
    if (clean.contains(QLatin1String("AW139"))) return FmsKind::aw139;
    if (clean.contains(QLatin1String("AW169"))) return FmsKind::aw169;
    return FmsKind::other;
}

// The loadsheet is passed through unchanged beside the sections, so a caller can reach the raw
// numbers behind the formatted texts.
FmsSetup FmsSetup::build(const FmsInputs& in)
{
    const Common c = commonValues(in);
    FmsSetup setup;
    setup.kind = in.kind;
    setup.massBalance = in.massBalance;
    switch (in.kind) {
    case FmsKind::aw139: setup.sections = aw139Pages(c); break;
    case FmsKind::aw169: setup.sections = aw169Pages(c); break;
    case FmsKind::other:
        setup.sections = {FmsSection{QStringLiteral("Flight"),
                                     {item(QStringLiteral("Origin"), c.origin),
                                      item(QStringLiteral("Destination"), c.destination),
                                      item(QStringLiteral("Gross weight"), c.gross), item(QStringLiteral("Fuel"), c.fuel)},
                                     QStringLiteral("No FMS pages for this type in the app yet")}};
        break;
    }
    return setup;
}

// Returns empty text for a missing record, an empty map or an entry that holds no usable text, so
// the result can go straight into FmsInputs::metar.
QString firstMetar(const SyncRecord* meteo, const QString& aerodrome)
{
    if (!meteo) return {};
    const JsonObject& metars = meteo->map(u"metars");
    if (metars.empty()) return {};
    const QByteArray key = aerodrome.toUpper().toUtf8();
    const Json* entry = metars.if_contains(toStdView(key));
    // The map is known not to be empty here, which makes begin() valid. The METAR used may then
    // belong to another aerodrome; weatherItems shows its station as the hint.
    if (!entry) entry = &metars.begin()->value();
    if (const auto text = jsonText(*entry)) return *text;
    if (const auto* m = entry->if_object()) {
        // An entry can also be an object with the text under "raw" or "rawOb". The first of the
        // two that is present and not null decides, so "rawOb" is read only when "raw" is missing
        // or null.
        for (const char* k : {"raw", "rawOb"})
            if (const Json* v = m->if_contains(k); v && !v->is_null()) return textOf(*v).value_or(QString());
        return {};
    }
    return {};
}

std::optional<GeoPoint> fmsDeparturePoint(const RecordLookup& lookup, const std::optional<Base>& base,
                                          const QString& legFrom, const std::optional<GeoPoint>& takeoffPlace)
{
    if (takeoffPlace) return takeoffPlace;
    // Upper-casing both sides makes the match ignore case, and it must be a full match of code or
    // name. An empty origin skips the search, since it would otherwise equal a site with an empty
    // code or name.
    const QString from = legFrom.trimmed().toUpper();
    if (!from.isEmpty()) {
        for (const LandingSite& site : LandingSiteLookups::landingSites(lookup))
            if (site.code().toUpper() == from || site.name().toUpper() == from) return site.point();
    }
    // The base's own coordinates, else the aerodrome of its ICAO code.
    return base ? BasePlaces::of(*base) : std::nullopt;
}
