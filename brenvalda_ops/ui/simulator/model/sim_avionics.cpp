/*
 * Answers the avionics pages from fixed tables: legs between waypoints, flight plan rows,
 * direct-to data, radio presets and transponder codes. Legs between the five main waypoints come
 * from a table indexed by their place in mainWaypoints(), while the airports with coordinates are
 * worked out on a sphere. The tables are function statics built on first use and handed out by
 * reference. The paging methods clamp the stored page number before they cut out a page, so a page
 * left over from a longer list ends on the last valid one.
 */
#include "ui/simulator/model/sim_avionics.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kSimPi = 3.14159265358979323846;

// Bearing comes first here, while simLeg() and activateDirect() pair distance first. Due north is
// written 360 in the table; simLeg() gives 0 for it.
struct SimLegCell {
    int bearing;
    int distance;
};

// From row to column, bearing / distance.
constexpr SimLegCell kSimLegTable[5][5] = {
    {{0, 0}, {90, 40}, {142, 50}, {180, 30}, {142, 25}},
    {{270, 40}, {0, 0}, {180, 30}, {218, 50}, {218, 25}},
    {{322, 50}, {360, 30}, {0, 0}, {270, 40}, {322, 25}},
    {{360, 30}, {38, 50}, {90, 40}, {0, 0}, {38, 25}},
    {{322, 25}, {38, 25}, {142, 25}, {218, 25}, {0, 0}},
};

// Pads with zeros to three digits, so 38 becomes "038"; longer numbers are not cut.
QString simPad3(long value) { return QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0')); }

} // namespace

// Great-circle distance by the haversine formula, which stays accurate for short legs. Inputs are
// in degrees, north and east positive.
std::pair<double, double> simLeg(double lat1, double lon1, double lat2, double lon2)
{
    const double p1 = lat1 * kSimPi / 180, p2 = lat2 * kSimPi / 180;
    const double l1 = lon1 * kSimPi / 180, l2 = lon2 * kSimPi / 180;
    const double sdp = std::sin((p2 - p1) / 2), sdl = std::sin((l2 - l1) / 2);
    const double a = sdp * sdp + std::cos(p1) * std::cos(p2) * sdl * sdl;
    // The formula is 2R times asin(sqrt(a)), so the factor is twice the sphere's radius in NM. One
    // degree of latitude comes to about 60.04 NM.
    const double distance = std::asin(std::sqrt(a)) * 6880.13;
    const double theta = std::atan2(std::sin(l2 - l1) * std::cos(p2),
                                    std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(l2 - l1));
    // atan2 gives -180 to 180 degrees. Adding 360 before fmod keeps the result from going
    // negative: -90 becomes 270, and 90 becomes 450 and then 90 again.
    const double bearing = std::fmod(theta * 180 / kSimPi + 360, 360);
    return {distance, bearing};
}

QString simEte(double nm)
{
    // 40 NM is 18.46 minutes, which rounds to 18 and prints as "00:18". Rounding the total before
    // splitting it keeps the minutes field from ever showing 60.
    const long minutes = std::lround(nm / 130 * 60);
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The order is a contract: a position in this list is the row and column of the leg table and the
// meaning of directFrom. Adding or moving a waypoint means changing the table, and the 5 in
// nextFrom(), with it.
const QStringList& SimFms::mainWaypoints()
{
    static const QStringList list{QStringLiteral("APTA"), QStringLiteral("NDBB"), QStringLiteral("VORC"),
                                  QStringLiteral("STDD"), QStringLiteral("USER")};
    return list;
}

// Neither index is checked, so both must be 0 to 4. Callers test the result of indexOf() first,
// since it is -1 for an unknown id.
int SimFms::tableBearing(int from, int to) { return kSimLegTable[from][to].bearing; }
int SimFms::tableDistance(int from, int to) { return kSimLegTable[from][to].distance; }

const QList<SimFms::Airport>& SimFms::airports()
{
    static const QList<Airport> list{{QStringLiteral("EGGD"), 51.3827, -2.7191}, {QStringLiteral("LIMC"), 45.6306, 8.7281}};
    return list;
}

const QStringList& SimFms::planNames()
{
    static const QStringList list{QStringLiteral("FPL01"), QStringLiteral("FPL02")};
    return list;
}

// Index 1 gives the second plan and any other value the first. The outer list holds the sections,
// whose position also picks their heading in sectionTitle().
const QList<QList<SimFms::Entry>>& SimFms::plan(int index)
{
    static const QList<Entry> five{{QStringLiteral("APTA"), QStringLiteral("APT")},
                                   {QStringLiteral("NDBB"), QStringLiteral("NDB")},
                                   {QStringLiteral("VORC"), QStringLiteral("VOR")},
                                   {QStringLiteral("STDD"), QStringLiteral("STD")},
                                   {QStringLiteral("USER"), QStringLiteral("APT")}};
    static const QList<Entry> approach{{QStringLiteral("STDD"), QStringLiteral("STD")},
                                       {QStringLiteral("VORC"), QStringLiteral("VOR")},
                                       {QStringLiteral("NDBB"), QStringLiteral("NDB")},
                                       {QStringLiteral("APTA"), QStringLiteral("APT")},
                                       {QStringLiteral("STDD"), QStringLiteral("STD")}};
    static const QList<QList<Entry>> fpl01{five};
    static const QList<QList<Entry>> fpl02{approach, approach, {{QStringLiteral("VORC"), QStringLiteral("VOR")}}};
    return index == 1 ? fpl02 : fpl01;
}

QString SimFms::sectionTitle(int section)
{
    if (section == 0) return QStringLiteral("FLIGHT PLAN");
    if (section == 1) return QStringLiteral("APPR");
    return QStringLiteral("APPR TRANSITION");
}

const QStringList& SimFms::categoryLabels()
{
    static const QStringList list{QStringLiteral("WPT"), QStringLiteral("AIRPORT"), QStringLiteral("NDB"),
                                  QStringLiteral("NAVAID"), QStringLiteral("STD")};
    return list;
}

// The tab is clamped, so an index outside the five lists gives the nearest end. An id may stand in
// more than one list, as MAL and SRN do.
const QStringList& SimFms::categoryWaypoints(int tab)
{
    static const QList<QStringList> lists{
        mainWaypoints(),
        {QStringLiteral("APTA"), QStringLiteral("EGDY"), QStringLiteral("EGGD"), QStringLiteral("LIMC")},
        {QStringLiteral("BRI"), QStringLiteral("NDBB"), QStringLiteral("MAL"), QStringLiteral("SRN")},
        {QStringLiteral("MAL"), QStringLiteral("SRN"), QStringLiteral("VORC")},
        {QStringLiteral("10LDC"), QStringLiteral("10TA2"), QStringLiteral("STDD")},
    };
    return lists.at(std::clamp(tab, 0, int(lists.size()) - 1));
}

// Flattens the sections into one list so that headings take up a row and count towards the page
// size. Waypoint numbers restart at 1 in each section.
QList<SimFms::Row> SimFms::fplRows() const
{
    QList<Row> rows;
    const QList<QList<Entry>>& sections = plan(fplIndex);
    for (int s = 0; s < sections.size(); ++s) {
        rows.append({sectionTitle(s), QString(), true});
        const QList<Entry>& entries = sections.at(s);
        for (int i = 0; i < entries.size(); ++i) {
            QString info;
            // The info describes the leg from the waypoint before, so the first one of a section
            // has none. APTA to NDBB is row 0, column 1 and reads "BRG 090°   40 NM".
            if (i > 0) {
                const int k = int(mainWaypoints().indexOf(entries.at(i - 1).id));
                const int l = int(mainWaypoints().indexOf(entries.at(i).id));
                if (k >= 0 && l >= 0)
                    info = QStringLiteral("BRG ") + simPad3(tableBearing(k, l)) + QStringLiteral("°   ")
                        + QString::number(tableDistance(k, l)) + QStringLiteral(" NM");
            }
            rows.append({QString::number(i + 1) + QStringLiteral("   ") + entries.at(i).id + QStringLiteral("   ")
                             + entries.at(i).type,
                         info, false});
        }
    }
    return rows;
}

// Rounds up to pages of eight rows. The second plan has 6 + 6 + 2 = 14 rows, so (14 + 7) / 8 gives
// 2 pages. The lower bound of 1 keeps the upper limit in fplPageRows() from falling below 0.
int SimFms::fplPageCount() const { return std::clamp(int((fplRows().size() + 7) / 8), 1, 99); }

QList<SimFms::Row> SimFms::fplPageRows()
{
    fplPageNo = std::clamp(fplPageNo, 0, fplPageCount() - 1);
    return fplRows().mid(8 * fplPageNo, 8);
}

int SimFms::directPageCount() const { return std::clamp(int((categoryWaypoints(directTab).size() + 14) / 15), 1, 99); }

// Works as fplPageRows() does, with fifteen ids to a page, and likewise stores the clamped page
// number.
QStringList SimFms::directPageWaypoints()
{
    directPageNo = std::clamp(directPageNo, 0, directPageCount() - 1);
    return categoryWaypoints(directTab).mid(15 * directPageNo, 15);
}

// Tries the leg table first, from whichever start is chosen. Other ids need coordinates and work
// only from APTA, so EGGD and LIMC can be reached from there, but EGDY, which is listed without
// coordinates, gives false.
bool SimFms::activateDirect(const QString& id)
{
    std::optional<std::pair<double, double>> data;
    const int k = int(mainWaypoints().indexOf(id));
    if (k >= 0) {
        data = std::pair<double, double>(tableDistance(directFrom, k), tableBearing(directFrom, k));
    } else if (directFrom == 0) {
        // APTA stands at EGGD's position for the airports with coordinates.
        const Airport& start = airports().at(0);
        for (const Airport& a : airports())
            if (a.id == id) data = simLeg(start.lat, start.lon, a.lat, a.lon);
    }
    // Leaving before the first assignment keeps an earlier direct-to whole when the new one has no
    // data.
    if (!data) return false;
    directTo = id;
    directDist = data->first;
    directBrg = data->second;
    return true;
}

QString SimFms::statusLine() const
{
    // directTo alone decides whether a direct-to is active, because cancelDirect() leaves the old
    // distance and bearing in place.
    if (!directTo) return QStringLiteral("NO ACTIVE DIRECT TO");
    const double dist = directDist.value_or(0);
    // One decimal from 100 NM up, whole miles below. The test uses the unrounded distance, so 99.6
    // prints as "100" and 100 as "100.0".
    const QString distText = dist >= 100 ? QString::number(dist, 'f', 1) : QString::number(dist, 'f', 0);
    return QStringLiteral("TO ") + *directTo + QStringLiteral("   DIST ") + distText + QStringLiteral(" NM   BRG ")
        + simPad3(std::lround(directBrg.value_or(0))) + QStringLiteral("°   ETE ") + simEte(dist);
}

// The list order is what tuneIndex refers to. A radio without a breaker name depends on the
// essential bus alone. The names given must match the breaker table exactly, because
// SimPower::on() treats an unknown name as powered whenever the essential bus is.
SimRadios::SimRadios()
{
    const QList<QPair<QString, double>> nav{{QStringLiteral("CH01"), 110.3}, {QStringLiteral("CH02"), 115.5},
                                            {QStringLiteral("CH03"), 113.7}, {QStringLiteral("CH04"), 111.2},
                                            {QStringLiteral("CH05"), 109.1}};
    static const QList<QPair<QString, double>> vhf{
        {QStringLiteral("CH01"), 119.75}, {QStringLiteral("CH02"), 120.075}, {QStringLiteral("CH04"), 125.575},
        {QStringLiteral("CH05"), 129.0},  {QStringLiteral("CH06"), 129.125}, {QStringLiteral("CH07"), 136.425},
        {QStringLiteral("CH09"), 125.0},  {QStringLiteral("CH11"), 128.9},   {QStringLiteral("12"), 123.0},
        {QStringLiteral("14"), 125.0}};
    radios = {
        {QStringLiteral("ADF"), std::nullopt, 900.0, 190.0, 0.5, 190.0, 1750.0, {}},
        {QStringLiteral("NAV1"), QStringLiteral("NAV 1"), 109.9, 111.8, 0.05, 108.0, 117.95, nav},
        {QStringLiteral("NAV2"), std::nullopt, 108.0, 109.0, 0.05, 108.0, 117.95, nav},
        {QStringLiteral("VHF1"), QStringLiteral("COMM AMU NORM"), 118.0, 122.0, 0.025, 118.0, 136.975, vhf},
        {QStringLiteral("VHF2"), QStringLiteral("COMM VHF 2"), 119.0, 121.0, 0.025, 118.0, 136.975, vhf},
    };
}

int SimRadios::presetPageCount() const
{
    const SimRadio& r = radios.at(std::clamp(tuneIndex, 0, 4));
    // Five presets to a page: the ten VHF presets give 2 pages, and the ADF, which has none, still
    // gives 1.
    return std::clamp(int((r.presets.size() + 4) / 5), 1, 99);
}

QList<QPair<QString, double>> SimRadios::shownPresets()
{
    presetPage = std::clamp(presetPage, 0, presetPageCount() - 1);
    return tuned().presets.mid(5 * presetPage, 5);
}

// Typing "12" shows "12__"; once the entry is empty again the stored standby code returns.
QString SimTransponder::standbyText() const
{
    if (entry.isEmpty()) return standby;
    return entry.leftJustified(4, QLatin1Char('_'));
}

void SimTransponder::type(int digit)
{
    // Transponder codes are octal, so 8 and 9 are ignored, as is a fifth digit.
    if (digit < 0 || digit > 7 || entry.size() >= 4) return;
    entry.append(QChar(QLatin1Char('0' + digit)));
}

void SimTransponder::enter()
{
    // A partial entry stays as typed. A full one replaces only the standby code; the active code
    // changes through swap().
    if (!canEnter()) return;
    standby = entry;
    entry.clear();
}
