/*
 * Drafts an ICAO flight plan from a planned route and a helicopter, writes it as FPL message text
 * and picks the office it goes to. The record-based fromTasking only translates stored data, then
 * calls the other overload, which does all the computing. The draft is plain text in every field,
 * so it can be edited before message() and subject() assemble it. Offices come from the settings
 * through AroOffice::all, which adds the default office when its address is not listed, and
 * forPoint chooses among them by region. The default address is one value shared by the whole
 * process and should be set before the office lists are built.
 */
#include "planning/fpl.h"

#include "model/ids.h"
#include "model/json_members.h"
#include "model/record_lookup.h"
#include "planning/italy_regions.h"
#include "flight/flight_log.h"
#include "model/helicopter.h"
#include "planning/model_text.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Where no company office serves a region the plan goes to this office. Its address is a
// system setting (the application reads it at start); this is the shipped value.
const char* const kDefaultAroName = "ARO Roma";
const char* const kShippedAroEmail = "aro.roma@example.org";

// Returns a reference to the single stored address, so setDefaultEmail can assign through it and
// later calls of defaultOffice see the change.
QString& defaultAroEmail()
{
    static QString email = QString::fromLatin1(kShippedAroEmail);
    return email;
}

// 65 minutes become "0105". Expects a value that is not negative; callers wrap or clamp before
// calling.
QString hhmm(int minutes) // four digits, no separator
{
    return QStringLiteral("%1%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString orDefault(const QString& value, const QString& fallback) { return value.isEmpty() ? fallback : value; }

// The text after DEP/ and DEST/ when the aerodrome has no code: name and position, such as "FIELD
// 4130N01230E", or the position alone for an unnamed point.
QString place(const FplRoutePoint& p)
{
    const QString name = p.name.trimmed().toUpper();
    const QString pos = FlightPlanDraft::position(p.point);
    return name.isEmpty() ? pos : name + QLatin1Char(' ') + pos;
}

// Whole degrees and minutes, halves up; 60 minutes roll into the next degree.
std::pair<int, int> degMin(double value)
{
    // The sign is dropped here and must be shown by the caller through the hemisphere letter. A
    // value that is not finite counts as 0, because converting it to int would be undefined.
    const double a = std::isfinite(value) ? std::fabs(value) : 0.0;
    int deg = static_cast<int>(std::floor(a));
    int min = static_cast<int>(std::floor((a - deg) * 60 + 0.5));
    // 41.9999 degrees has 59.994 minutes, which rounds to 60; this step turns it into 42 degrees
    // 00 instead of the impossible 41 degrees 60.
    if (min >= 60) {
        min = 0;
        ++deg;
    }
    return {deg, min};
}

} // namespace

// Latitude takes two degree digits and longitude three, so 41.5 and 12.5 give "4130N01230E". The
// hemisphere comes from the original sign, with zero counted as north and east.
QString FlightPlanDraft::position(const GeoPoint& point)
{
    const auto [latD, latM] = degMin(point.lat);
    const auto [lonD, lonM] = degMin(point.lon);
    return QString::asprintf("%02d%02d%c%03d%02d%c", latD, latM, point.lat < 0 ? 'S' : 'N', lonD, lonM,
                             point.lon < 0 ? 'W' : 'E');
}

// Accepts only four letters beginning with LI, after trimming and upper-casing: " lirf" gives
// "LIRF". Every other name, foreign codes included, gives nullopt, and fromTasking then writes
// ZZZZ or the point's position instead.
std::optional<QString> FlightPlanDraft::icaoOf(const QString& name)
{
    static const QRegularExpression code(QStringLiteral("^LI[A-Z]{2}$"));
    const QString t = name.trimmed().toUpper();
    if (code.match(t).hasMatch()) return t;
    return std::nullopt;
}

// Looks for the digits anywhere in the normalised model text and takes the first rule that fits,
// so the order of the table matters if a model contains two of the numbers. No match gives ZZZZ,
// which makes fromTasking add the TYP/ entry.
QString FlightPlanDraft::designatorOf(const QString& model)
{
    const QString clean = ModelText::key(model);
    static const std::pair<const char*, const char*> rules[] = {{"139", "A139"}, {"169", "A169"}, {"189", "A189"},
                                                                {"109", "A109"}, {"119", "A119"}, {"135", "EC35"},
                                                                {"145", "EC45"}};
    for (const auto& [digits, designator] : rules)
        if (clean.contains(QLatin1String(digits))) return QString::fromLatin1(designator);
    return QStringLiteral("ZZZZ");
}

QString FlightPlanDraft::wakeOf(const QString& designator)
{
    return designator == QLatin1String("A189") ? QStringLiteral("M") : QStringLiteral("L");
}

// Values set in the helicopter's preset win over those worked out here. Alternates and persons are
// not filled and stay empty for the user.
FlightPlanDraft FlightPlanDraft::fromTasking(const QList<FplRoutePoint>& route,
                                             const std::optional<QDateTime>& plannedAt,
                                             const std::optional<FplHelicopter>& helicopter,
                                             const FplRoutePoint& start, const QDateTime& now)
{
    const FplPreset preset = FplPreset::of(helicopter);
    const double cruise = preset.cruiseKt().value_or(140.0);
    const QDateTime time = (plannedAt && plannedAt->isValid() ? *plannedAt : now).toUTC();
    const QString registration = helicopter ? helicopter->registration.toUpper() : QString();
    const QString model = helicopter ? helicopter->model : QString();

    QString designator = preset.get(QStringLiteral("designator")).toUpper();
    // Without a helicopter the designator stays as the preset gave it, possibly empty. That
    // differs from ZZZZ, which stands for a known helicopter with an unlisted model and calls for
    // TYP/.
    if (designator.isEmpty() && helicopter) designator = designatorOf(model);

    // The last route point is the destination and those before it are waypoints. An empty route
    // ends where it starts, and a single point is a destination without waypoints.
    const FplRoutePoint& dest = route.isEmpty() ? start : route.last();
    const QList<FplRoutePoint> waypoints = route.size() < 2 ? QList<FplRoutePoint>() : route.mid(0, route.size() - 1);

    FlightPlanDraft d;
    d.departure = icaoOf(start.name).value_or(QStringLiteral("ZZZZ"));
    d.destination = icaoOf(dest.name).value_or(QStringLiteral("ZZZZ"));

    double metres = 0;
    GeoPoint from = start.point;
    for (const FplRoutePoint& p : route) {
        metres += distanceMetres(from, p.point);
        from = p.point;
    }
    const double nm = metres / 1852.0;
    // Rounds up to the next five minutes, with five as the minimum. 50 nautical miles at 140 knots
    // take 21.4 minutes; 21.4 / 5 rounds up to 5, giving 25 minutes and "0025".
    const int eet = std::max(5, static_cast<int>(std::ceil(nm / cruise * 60 / 5)) * 5);
    d.totalEet = hhmm(eet);

    // DCT stands before, between and after the waypoints: none gives "DCT", one gives "DCT LIRF
    // DCT".
    QStringList routeParts{QStringLiteral("DCT")};
    for (const FplRoutePoint& w : waypoints) {
        routeParts << icaoOf(w.name).value_or(position(w.point)) << QStringLiteral("DCT");
    }
    d.route = routeParts.join(QLatin1Char(' '));

    const int minuteOfDay = time.time().hour() * 60 + time.time().minute();
    // The remainder of a negative number is negative in C++, hence the added 1440 and second
    // remainder. A departure at 00:10 with 20 minutes of start-up gives -10, then 1430, which is
    // "2350" of the previous day.
    const int offBlock = ((minuteOfDay - preset.startupMinutes()) % 1440 + 1440) % 1440;
    d.offBlockTime = hhmm(offBlock);
    // The date of flight is the date of the off-block time: engine start before midnight
    // belongs to the day before the planned departure.
    const QDateTime offBlockAt = time.addSecs(-60LL * preset.startupMinutes());

    QStringList generated{QStringLiteral("DOF/") + offBlockAt.toString(QStringLiteral("yyMMdd"))};
    QString regNoDash = registration;
    regNoDash.remove(QLatin1Char('-'));
    if (!registration.isEmpty()) generated << QStringLiteral("REG/") + regNoDash;
    if (designator == QLatin1String("ZZZZ") && !model.isEmpty()) generated << QStringLiteral("TYP/") + model.toUpper();
    // ZZZZ in the departure or destination field is only meaningful together with its DEP/ or
    // DEST/ text, so the two are derived from the same test.
    if (d.departure == QLatin1String("ZZZZ")) generated << QStringLiteral("DEP/") + place(start);
    if (d.destination == QLatin1String("ZZZZ")) generated << QStringLiteral("DEST/") + place(dest);
    // The generated entries come first and the preset's own item 18 text is appended as it is,
    // with no check for an entry that appears in both.
    QStringList other{generated.join(QLatin1Char(' '))};
    if (!preset.get(QStringLiteral("item18")).isEmpty()) other << preset.get(QStringLiteral("item18"));
    d.otherInfo = other.join(QLatin1Char(' '));

    d.aircraftId = regNoDash;
    d.flightRules = orDefault(preset.get(QStringLiteral("rules")).toUpper(), QStringLiteral("V"));
    d.flightType = orDefault(preset.get(QStringLiteral("type")).toUpper(), QStringLiteral("N"));
    d.aircraftType = designator;
    d.wake = orDefault(preset.get(QStringLiteral("wake")).toUpper(), wakeOf(designator));
    d.equipment = orDefault(preset.get(QStringLiteral("equipment")).toUpper(), QStringLiteral("S/S"));
    // The default speed is the cruise speed in knots padded to four digits, so 140 becomes
    // "N0140".
    d.speed = orDefault(preset.get(QStringLiteral("speed")).toUpper(),
                        QStringLiteral("N%1").arg(std::lround(cruise), 4, 10, QLatin1Char('0')));
    d.level = orDefault(preset.get(QStringLiteral("level")).toUpper(), QStringLiteral("VFR"));
    d.endurance = preset.get(QStringLiteral("endurance"));
    d.item19Other = preset.item19Extra();
    return d;
}

// A plain count of one to three digits is padded to three, "4" to "004". Other text is passed on
// trimmed and upper-cased.
QString FlightPlanDraft::personsField() const
{
    static const QRegularExpression count(QStringLiteral("^\\d{1,3}$"));
    const QString p = persons.trimmed().toUpper();
    if (count.match(p).hasMatch()) return p.rightJustified(3, QLatin1Char('0'));
    return p;
}

// Fields are trimmed but otherwise used as they stand, so an empty one leaves its separator in
// place and the message keeps its shape.
QString FlightPlanDraft::message() const
{
    QStringList item19;
    if (!endurance.trimmed().isEmpty()) item19 << QStringLiteral("E/") + endurance.trimmed();
    if (!persons.trimmed().isEmpty()) item19 << QStringLiteral("P/") + personsField();
    if (!item19Other.trimmed().isEmpty()) item19 << item19Other.trimmed();
    const QString item19Text = item19.join(QLatin1Char(' '));

    QStringList lines;
    lines << QStringLiteral("(FPL-") + aircraftId.trimmed() + QLatin1Char('-') + flightRules.trimmed()
                 + flightType.trimmed();
    lines << QLatin1Char('-') + aircraftType.trimmed() + QLatin1Char('/') + wake.trimmed() + QLatin1Char('-')
                 + equipment.trimmed();
    lines << QLatin1Char('-') + departure.trimmed() + offBlockTime.trimmed();
    lines << QLatin1Char('-') + speed.trimmed() + level.trimmed() + QLatin1Char(' ') + route.trimmed();
    QString line5 = QLatin1Char('-') + destination.trimmed() + totalEet.trimmed();
    if (!alternates.trimmed().isEmpty()) line5 += QLatin1Char(' ') + alternates.trimmed();
    lines << line5;
    // The closing bracket belongs to the last line. It is put here only when item 19 is empty;
    // otherwise the item 19 line carries it.
    lines << QLatin1Char('-') + otherInfo.trimmed() + (item19Text.isEmpty() ? QStringLiteral(")") : QString());
    if (!item19Text.isEmpty()) lines << QLatin1Char('-') + item19Text + QLatin1Char(')');
    return lines.join(QLatin1Char('\n'));
}

// Joins the day of the given date to the off-block time: the 5th and "2350" read "052350". The
// caller should pass the date that belongs to the off-block time, which can be the day before
// departure.
QString FlightPlanDraft::subject(const QDateTime& date) const
{
    return QStringLiteral("FPL ") + aircraftId.trimmed() + QLatin1Char(' ') + date.toString(QStringLiteral("dd"))
           + offBlockTime.trimmed();
}

// An entry that is no object or has a blank address yields nullopt and is left out by all(). Blank
// regions are dropped, because an office whose list is empty serves as the fallback for any
// region.
std::optional<AroOffice> AroOffice::fromJson(const Json& entry)
{
    const auto* obj = entry.if_object();
    if (!obj) return std::nullopt;
    // A value of another kind is no text the offices dialog writes.
    const auto text = [&](const char* key) { return JsonMembers::stringOr(*obj, key).trimmed(); };
    const QString email = text("email");
    if (email.isEmpty()) return std::nullopt;
    QStringList regions;
    for (const QString& r : JsonMembers::strings(*obj, "regions"))
        if (!r.trimmed().isEmpty()) regions << r.trimmed();
    return AroOffice(text("name"), email, regions);
}

Json AroOffice::toJson() const
{
    JsonObject o;
    // The leading colons are needed: inside the class the plain name finds the member function
    // toJson, which hides the free one.
    o["name"] = ::toJson(name_);
    o["email"] = ::toJson(email_);
    o["regions"] = ::toJson(regions_);
    return o;
}

AroOffice AroOffice::defaultOffice()
{
    return AroOffice(QString::fromLatin1(kDefaultAroName), defaultAroEmail(), {});
}

QString AroOffice::defaultEmail() { return defaultAroEmail(); }

// Offices already built hold their own copy of the address and do not follow a later change.
void AroOffice::setDefaultEmail(const QString& email)
{
    const QString trimmed = email.trimmed();
    defaultAroEmail() = trimmed.isEmpty() ? QString::fromLatin1(kShippedAroEmail) : trimmed;
}

QList<AroOffice> AroOffice::all(const Json& aroOffices)
{
    QList<AroOffice> offices;
    if (const auto* list = aroOffices.if_array())
        for (const Json& e : *list)
            if (auto o = fromJson(e)) offices.append(*o);
    const AroOffice fallback = defaultOffice();
    // The default office is recognised by its address, ignoring case. A stored office with that
    // address replaces it, keeping its own name and regions.
    const bool listed = std::any_of(offices.begin(), offices.end(), [&](const AroOffice& o) {
        return o.email().toLower() == fallback.email().toLower();
    });
    if (!listed) offices.append(fallback);
    return offices;
}

// An office that names the point's region comes first, then the first office without regions. As
// all() appends the default office last, a stored office without regions is preferred to it. When
// every office lists regions and none fits, the result is nullopt.
std::optional<AroOffice> AroOffice::forPoint(const QList<AroOffice>& offices, const GeoPoint& point,
                                             const QList<ItalyRegion>& regions)
{
    if (const ItalyRegion* region = ItalyRegions::of(point, regions)) {
        for (const AroOffice& o : offices)
            if (o.regions().contains(region->name)) return o;
    }
    for (const AroOffice& o : offices)
        if (o.regions().isEmpty()) return o;
    return std::nullopt;
}

FplHelicopter fplHelicopterOf(const Helicopter& helicopter)
{
    FplHelicopter h;
    h.registration = helicopter.registration();
    h.model = helicopter.model();
    const JsonObject stored = helicopter.record().withPrefix(u"fpl.");
    for (const auto& entry : stored)
        h.fpl.insert(toQString(std::string_view(entry.key())), textOf(entry.value()).value_or(QString()));
    // A stored value with no text form is kept as an empty string, not dropped.
    return h;
}

QList<FplRoutePoint> taskingRoute(const SyncRecord& tasking)
{
    QList<FplRoutePoint> route;
    for (const Json& e : tasking.list(u"points")) {
        const auto* p = e.if_object();
        if (!p) continue;
        const Json* lat = p->if_contains("lat");
        const Json* lon = p->if_contains("lon");
        // The type check has to come before to_number, which throws on a value that is not a
        // number. Whole numbers pass as well and are converted to double.
        if (!lat || !lon || !lat->is_number() || !lon->is_number()) continue;
        const Json* name = p->if_contains("name");
        route.append({name ? jsonText(*name).value_or(QString()) : QString(),
                      {lat->to_number<double>(), lon->to_number<double>()}});
    }
    return route;
}

FlightPlanDraft FlightPlanDraft::fromTasking(const SyncRecord& tasking, const std::optional<Helicopter>& helicopter,
                                             const FplRoutePoint& start, const QDateTime& now)
{
    std::optional<QDateTime> planned;
    if (const auto text = tasking.str(u"plannedAt")) {
        // Text without a time zone is read by Qt as local time, so the conversion to UTC is more
        // than a formality. Text that cannot be parsed leaves no planned time, and the draft then
        // uses now.
        const QDateTime t = QDateTime::fromString(*text, Qt::ISODateWithMs);
        if (t.isValid()) planned = t.toUTC();
    }
    std::optional<FplHelicopter> heli;
    if (helicopter) heli = fplHelicopterOf(*helicopter);
    return fromTasking(taskingRoute(tasking), planned, heli, start, now);
}

QList<AroOffice> AroOffice::all(const RecordLookup& lookup)
{
    const SyncRecord* settings = lookup.get(Ids::settings);
    // Without a settings record a null value is passed on, and the list holds just the default
    // office.
    return all(settings ? (*settings)[u"aroOffices"] : Json());
}
