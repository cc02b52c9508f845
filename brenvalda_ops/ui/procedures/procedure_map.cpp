/*
 * Turns procedures into what the maps draw. Records from the store are first narrowed to one
 * helicopter type, then departures get a generated path, then Category A profiles are added; the
 * resulting list carries the records made on the way, because its procedures point into them. From
 * such a list come either a GeoJSON collection, with repeated pieces removed and heights in
 * metres, or 2D layers of sectors, lines, pins and fix markers. Apart from that, a coroutine
 * fetches the procedure pictures, with its progress kept in state tied to the store.
 */
#include "ui/procedures/procedure_map.h"

#include "maintenance/cat_a.h"
#include "model/duty.h"
#include "model/lookups.h"
#include "model/sync_record.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/procedures/procedure_helicopter.h"
#include "ui/theme/map_look.h"
#include "ui/theme/screen_colours.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/paint_kit.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>

#include <algorithm>

#include <cmath>

namespace {

// Metres in a foot: procedure heights are in feet, while the features written here carry metres.
constexpr double procMapFeet = 0.3048;

std::optional<double> procMapCourse(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Procedures without a site id are matched by their trimmed ident instead, so a card and an
// approach with the same ident still count as one site.
QString procMapSiteKey(const Procedure& p) { return p.siteId().isEmpty() ? p.ident().trimmed() : p.siteId(); }

// Two fixes get the same key when they agree to 1/100000 degree, about a metre of latitude, and to
// a tenth of a metre in height. An altitude of 2500 ft is 762 m and enters the key as 7620; a
// missing one enters as -10. Latitude and longitude are dereferenced unchecked, so the caller must
// have made sure of both.
QString procMapPointKey(const ProcFix& f)
{
    const long long alt = f.altFt ? std::llround(*f.altFt * procMapFeet * 10) : -10;
    return QStringLiteral("%1|%2|%3")
        .arg(std::llround(*f.lon * 100000))
        .arg(std::llround(*f.lat * 100000))
        .arg(alt);
}

Json procMapOptional(const std::optional<double>& v) { return v ? Json(*v) : Json(); }

// GeoJSON wants longitude before latitude, the reverse of the member order in GeoPoint.
// Coordinates should go through these helpers so that the swap happens in one place.
JsonArray procMapPosition(const GeoPoint& p) { return JsonArray{p.lon, p.lat}; }
JsonArray procMapPosition(const GeoPoint& p, double altM) { return JsonArray{p.lon, p.lat, altM}; }
// The third ordinate is written only for a known altitude; a fix without one gives a plain
// two-number position, not height 0. Both coordinates must be set.
JsonArray procMapFixPosition(const ProcFix& f)
{
    return f.altFt ? procMapPosition(GeoPoint{*f.lat, *f.lon}, *f.altFt * procMapFeet)
                   : procMapPosition(GeoPoint{*f.lat, *f.lon});
}

JsonObject procMapFeature(const char* type, JsonArray coordinates, JsonObject properties)
{
    JsonObject geometry;
    geometry["type"] = type;
    geometry["coordinates"] = std::move(coordinates);
    JsonObject feature;
    feature["type"] = "Feature";
    feature["geometry"] = std::move(geometry);
    feature["properties"] = std::move(properties);
    return feature;
}

// Straight blend per channel, a at t = 0 and b at t = 1. Alpha is not carried over: the result is
// opaque.
QColor procMapMix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Draws text on a rounded plate centred in the band, as wide as the text plus 10 but no wider than
// the band. The content of elide is not drawn: when it is not empty, the text itself is cut with
// an ellipsis, otherwise it keeps its full length. Font, pen and brush stay changed on return, so
// callers wrap the call in save and restore.
void procMapLabelBox(QPainter& painter, const QRectF& band, double top, const QString& text, const QColor& colour,
                     double opacity, double radius, const QString& elide = {})
{
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QString shown = elide.isEmpty() ? text : metrics.elidedText(text, Qt::ElideRight, band.width() - 8);
    const double w = std::min(band.width(), metrics.horizontalAdvance(shown) + 10);
    const QRectF box(band.center().x() - w / 2, top, w, metrics.height() + 4);
    QColor back = ProcedureColours::labelBox();
    back.setAlphaF(opacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(back);
    painter.drawRoundedRect(box, radius, radius);
    painter.setPen(colour);
    paintLabel(painter, box, Qt::AlignCenter, shown);
}

// The sector drawn around a procedure's point, between its two bearings.
JsonObject procMapSectorFeature(const GeoPoint& point, const std::pair<double, double>& sector, double nm, const Json& id)
{
    JsonArray ring;
    for (const GeoPoint& g : sectorPolygon(point, sector.first, sector.second, nm))
        ring.push_back(procMapPosition(g));
    JsonObject props;
    props["kind"] = "procedureSector";
    props["procedureId"] = id;
    // A GeoJSON polygon is a list of rings, so the single outline needs one more level of array
    // around it.
    JsonArray rings;
    rings.push_back(std::move(ring));
    return procMapFeature("Polygon", std::move(rings), std::move(props));
}

// A leg with its heights and speeds at both ends; the curtain only when both heights are known.
JsonObject procMapLegFeature(const ProcLeg& leg, const Json& id, const Json& ident, const Json& label)
{
    JsonObject props;
    props["kind"] = "procedureLeg";
    props["procedureId"] = id;
    props["ident"] = ident;
    props["label"] = label;
    props["missed"] = leg.missed;
    // The flag spares the reader of the feature a test of both heights. The height and speed
    // properties below are written in each case, as null when unknown.
    props["curtain"] = leg.from.altFt.has_value() && leg.to.altFt.has_value();
    props["fromAltM"] = leg.from.altFt ? Json(*leg.from.altFt * procMapFeet) : Json();
    props["toAltM"] = leg.to.altFt ? Json(*leg.to.altFt * procMapFeet) : Json();
    props["fromKt"] = procMapOptional(leg.from.speedKt);
    props["toKt"] = procMapOptional(leg.to.speedKt);
    return procMapFeature(
        "LineString", JsonArray{procMapFixPosition(leg.from), procMapFixPosition(leg.to)}, std::move(props));
}

JsonObject procMapFixFeature(const ProcFix& f, const Json& id, const Json& ident)
{
    JsonObject props;
    props["kind"] = "procedureFix";
    props["procedureId"] = id;
    props["ident"] = ident;
    props["label"] = toJson(fixLabel(f));
    props["missed"] = f.missed;
    props["altM"] = f.altFt ? Json(*f.altFt * procMapFeet) : Json();
    props["fixRole"] = toJson(key(f.role));
    return procMapFeature("Point", procMapFixPosition(f), std::move(props));
}

} // namespace

QString fixLabel(const ProcFix& fix)
{
    QStringList parts;
    for (const QString& part : {mark(fix.role), fix.name.trimmed(), fix.altLabel()})
        if (!part.isEmpty()) parts.append(part);
    return parts.join(QLatin1Char(' '));
}

// Works in two passes, because a site card may stand in the list before the procedures that
// replace it. For departures only procedures of that kind pass. For arrivals everything else
// passes, except a card that has courses and whose site also has an approach or a departure of its
// own; a card without courses stays.
QList<Procedure> proceduresForPhase(const QList<Procedure>& procedures, bool departure)
{
    QSet<QString> procedureSites;
    for (const Procedure& p : procedures)
        if (p.kind() == ProcedureKind::approach || p.kind() == ProcedureKind::departure)
            procedureSites.insert(procMapSiteKey(p));
    QList<Procedure> out;
    for (const Procedure& p : procedures) {
        const bool isDeparture = p.kind() == ProcedureKind::departure;
        if (departure) {
            if (isDeparture) out.append(p);
            continue;
        }
        if (isDeparture) continue;
        // A site card with courses gives way to the site's own procedures.
        if (p.kind() == ProcedureKind::siteCard && !p.courses().isEmpty() && procedureSites.contains(procMapSiteKey(p)))
            continue;
        out.append(p);
    }
    return out;
}

// Builds a changed copy of each departure that has all the data needed and passes the others
// through at their place in the list, so order and count stay the same.
DerivedProcedures withDeparturesOppositeArrivals(const QList<Procedure>& procedures)
{
    DerivedProcedures out;
    for (const Procedure& p : procedures) {
        const auto profile = p.profile();
        const auto point = p.point();
        const auto elevation = p.elevationFt();
        std::optional<double> first;
        // Stops at the first course that reads as a number; with courses "N/A" and "307" that is
        // 307. If none does, first stays empty and the procedure passes unchanged.
        for (const QString& c : p.courses())
            if ((first = procMapCourse(c))) break;
        if (p.kind() != ProcedureKind::departure || !profile || !point || !elevation || !first) {
            out.procedures.append(p);
            continue;
        }
        // A first course of 307 gives 487, which fmod brings to 127. fmod keeps the sign of its
        // first argument, so -200 gives -20, and the next line lifts that to 340.
        double course = std::fmod(*first + 180, 360);
        if (course < 0) course += 360;
        // The TDP height is measured from the ground, so the elevation is added to it; when it is
        // missing, the point lies at the elevation itself.
        const QList<ProcFix> fixes =
            Interpreted::departure(*point, *profile, course, *elevation, *elevation + p.tdpAglFt().value_or(0));
        JsonArray list;
        for (const ProcFix& f : fixes) list.push_back(f.toJson());
        // The generated path is written into a copy, so the record in the store keeps its own
        // fixes and name and nothing derived is saved by drawing a map.
        auto record = std::make_shared<SyncRecord>(p.record().copy());
        // The derived fields reuse the last stamp of the source record rather than bringing in a
        // new time.
        const QString stamp = p.record().lastStamp();
        record->setField(QStringLiteral("fixes"), FieldValue(Json(std::move(list)), stamp));
        // The remainder is taken after rounding: a course of 359.6 rounds to 360 and has to be
        // shown as 000. A course of 7.2 becomes "Departure 007".
        const int whole = static_cast<int>(std::lround(course)) % 360;
        record->setField(QStringLiteral("name"),
                         FieldValue(toJson(QStringLiteral("Departure %1").arg(whole, 3, 10, QLatin1Char('0'))), stamp));
        // The procedure is built from the bare record pointer, so the record is kept in owned.
        // Moving the shared pointer on the next line does not move the record itself.
        out.procedures.append(Procedure(record.get()));
        out.owned.push_back(std::move(record));
    }
    return out;
}

// The steps depend on their order: the type filter comes first so that paths are derived only for
// the variants kept, and withCatA then receives the departures already turned round.
MapProcedureList proceduresOnMapForType(const RecordLookup& repo, const std::optional<QString>& typeKey)
{
    std::optional<QString> typeId;
    // Only the name from the store is trimmed and upper-cased here, so a key in another form finds
    // nothing. In that case typeId stays empty, as it does without a key, although withCatA is
    // still given the key.
    if (typeKey)
        for (const HeliType& t : Lookups::heliTypes(repo))
            if (t.name().trimmed().toUpper() == *typeKey) {
                typeId = t.id();
                break;
            }
    DerivedProcedures derived = withDeparturesOppositeArrivals(proceduresForType(ProcedureLookups::procedures(repo), typeId));
    CatAProcedureList withProfiles = withCatA(repo, derived.procedures, typeKey);
    MapProcedureList out;
    out.procedures = std::move(withProfiles.procedures);
    // Both sets of records move into the result. Leaving either behind would destroy records on
    // return that procedures in the list may still point to.
    for (auto& r : derived.owned) out.owned.push_back(std::move(r));
    for (auto& r : withProfiles.copies) out.owned.push_back(std::move(r));
    return out;
}

MapProcedureList proceduresOnMap(const Repo& repo, const std::optional<Duty>& currentDuty)
{
    return proceduresOnMapForType(repo, ProcedureHelicopter::effective(repo, currentDuty));
}

namespace {

// The progress of the picture fetching for one store. Despite its name, tried holds only the ids
// whose bytes arrived, not each id that was asked for.
struct ProcMapOfflineState {
    bool running = false;
    QSet<QString> tried;
};

ProcMapOfflineState& procMapOffline(const Repo& repo) { return StoreState::of<ProcMapOfflineState>(repo); }

} // namespace

bool ProcedureOffline::running(const Repo& repo) { return procMapOffline(repo).running; }

void ProcedureOffline::reset(const Repo& repo) { procMapOffline(repo).tried.clear(); }

// Collects the ids of the pictures not yet fetched, then loads them one after the other. The task
// can be suspended at each load, and the store may be destroyed meanwhile, so after a wait neither
// the store nor its state is touched without a check.
QCoro::Task<> ProcedureOffline::prefetch(Repo& repo)
{
    // The state goes with the store: it is written only while the store lives.
    ProcMapOfflineState& state = procMapOffline(repo);
    // The flag is tested and set with no suspension in between, so two calls cannot both get past
    // this point.
    if (state.running) co_return;
    state.running = true;
    // The ids are taken first: the records may change while the pictures come in.
    QStringList wanted;
    for (const Procedure& p : ProcedureLookups::procedures(repo)) {
        const QString blob = p.record().str(u"imageBlob").value_or(QString());
        // Several procedures may share a picture; the test on wanted keeps its id from being
        // loaded twice in one run.
        if (!blob.isEmpty() && !state.tried.contains(blob) && !wanted.contains(blob)) wanted.append(blob);
    }
    // Becomes null when the store is destroyed. The reference state dangles from that moment,
    // which is why the writes below ask this pointer first.
    const QPointer<Repo> store(&repo);
    try {
        for (const QString& id : wanted) {
            if (!store) break;
            QCoro::Task<std::optional<QByteArray>> fetching = store->blob(id);
            const std::optional<QByteArray> bytes = co_await std::move(fetching);
            // A load that brings nothing leaves the id out of tried, and the loop goes on with the
            // next picture.
            if (bytes && store) state.tried.insert(id);
        }
    } catch (...) {
        // Without this reset a failed load would leave running set, and later calls would return
        // at once. The exception then goes on to whoever awaits the task.
        if (store) state.running = false;
        throw;
    }
    if (store) state.running = false;
}

// Walks the procedures in order and emits a piece only when its key is new, so properties such as
// the procedure id come from the first procedure that has it. One set serves four kinds of piece;
// the prefixes s:, f:, l: and p: keep their keys apart.
JsonObject procedureGeoJson(const QList<Procedure>& procedures)
{
    QSet<QString> seen;
    JsonArray features;
    for (const Procedure& p : procedures) {
        const Json id = toJson(p.id());
        const auto point = p.point();
        const auto sector = p.sector();
        // A record without the field is keyed with the radius "1", so it shares its sector with
        // one that states 1 and is otherwise the same.
        const QString rawNm = p.record().has(u"sectorNm") ? QString::number(p.sectorNm(), 'g', 12) : QStringLiteral("1");
        const QString sectorKey = QStringLiteral("%1|%2|%3|%4")
                                      .arg(point ? QString::number(point->lat, 'g', 12) : QStringLiteral("-"),
                                           point ? QString::number(point->lon, 'g', 12) : QStringLiteral("-"),
                                           sector ? QStringLiteral("%1/%2").arg(sector->first).arg(sector->second)
                                                  : QStringLiteral("-"),
                                           rawNm);
        if (!seen.contains(QStringLiteral("s:") + sectorKey)) {
            // Marked even when there is no sector to draw: the key holds point and sector, so
            // another procedure with this key would have nothing to draw either.
            seen.insert(QStringLiteral("s:") + sectorKey);
            if (point && sector) features.push_back(procMapSectorFeature(*point, *sector, p.sectorNm(), id));
        }
        if (!seen.contains(QStringLiteral("f:") + sectorKey)) {
            if (const auto funnel = p.funnel()) {
                // Marked only once a funnel exists, unlike the sector above. A procedure without a
                // funnel therefore does not block a later one that has the same point, sector and
                // radius.
                seen.insert(QStringLiteral("f:") + sectorKey);
                JsonArray line;
                // The funnel travels as one line whose first position is the centre at the bottom
                // height, followed by the arc at the top height; a reader has to rely on that
                // order. Heights are rounded to whole feet before they become metres.
                line.push_back(procMapPosition(funnel->centre, std::round(funnel->bottomFt) * procMapFeet));
                for (const GeoPoint& g : funnel->arc) line.push_back(procMapPosition(g, std::round(funnel->topFt) * procMapFeet));
                JsonObject props;
                props["kind"] = "procedureFunnel";
                props["procedureId"] = id;
                features.push_back(procMapFeature("LineString", std::move(line), std::move(props)));
            }
        }
        const QList<ProcFix> fixes = p.fixes();
        const Json ident = toJson(p.ident().trimmed());
        const Json label = toJson(p.label());
        for (const ProcLeg& leg : Procedure::legsOf(fixes)) {
            const QString a = procMapPointKey(leg.from), b = procMapPointKey(leg.to);
            const QString there = QStringLiteral("l:") + a + QLatin1Char('>') + b;
            const QString back = QStringLiteral("l:") + b + QLatin1Char('>') + a;
            // A leg counts as drawn in either direction, so a track flown out and back over the
            // same points and heights appears once, with the missed flag and speeds of the leg met
            // first.
            if (seen.contains(there) || seen.contains(back)) continue;
            seen.insert(there);
            features.push_back(procMapLegFeature(leg, id, ident, label));
        }
        for (const ProcFix& f : fixes) {
            // procMapPointKey reads both coordinates unchecked, so fixes without a position have
            // to drop out before it.
            if (!f.lat || !f.lon) continue;
            const QString k = QStringLiteral("p:") + procMapPointKey(f);
            if (seen.contains(k)) continue;
            seen.insert(k);
            features.push_back(procMapFixFeature(f, id, ident));
        }
    }
    JsonObject out;
    out["type"] = "FeatureCollection";
    out["features"] = std::move(features);
    return out;
}

QColor ProcedureColours::procedure() { return MapLook::current().procedure; }
QColor ProcedureColours::missed() { return MapLook::current().missed; }
QColor ProcedureColours::labelBox() { return MapLook::current().glass; }

// The scale covers 100 kt in two halves. 45 kt gives t = 0.25, halfway from speedSlow to speedMid;
// 95 kt gives 0.75, halfway from speedMid to procedureRoute. Speeds outside 20 to 120 take the end
// colours.
QColor speedColor(double kt)
{
    const double t = std::clamp((kt - 20) / 100, 0.0, 1.0);
    const ScreenColours& c = ScreenColours::now();
    if (t >= 0.5) return procMapMix(c.speedMid, c.procedureRoute, (t - 0.5) * 2);
    return procMapMix(c.speedSlow, c.speedMid, t * 2);
}

// A leg with speeds at both ends that is not part of the missed approach becomes a row of short
// pieces, each in its own colour. The other legs are gathered in run and drawn as one polyline for
// as long as they connect and share the same missed flag.
QList<MapPolyline> procedureLines(const QList<ProcFix>& fixes, double width)
{
    QList<MapPolyline> out;
    QList<GeoPoint> run;
    bool runMissed = false;
    // Ends the current run. A run of fewer than two points has no length and is dropped, but it is
    // cleared all the same.
    auto flush = [&] {
        if (run.size() >= 2) {
            MapPolyline line;
            line.points = run;
            line.width = width;
            if (runMissed) {
                line.colour = ProcedureColours::missed();
                line.dashes = {8, 6};
                line.fitDashes = true;
            } else {
                line.colour = ProcedureColours::procedure();
            }
            out.append(line);
        }
        run.clear();
    };
    for (const ProcLeg& leg : Procedure::legsOf(fixes)) {
        const GeoPoint from = *leg.from.point(), to = *leg.to.point();
        if (leg.from.speedKt && leg.to.speedKt && !leg.missed) {
            // The run so far has to go out first; otherwise the next plain leg could be joined to
            // it across the speed leg.
            flush();
            const QColor a = speedColor(*leg.from.speedKt), b = speedColor(*leg.to.speedKt);
            for (int i = 0; i < procedureSpeedPieces; ++i) {
                const double t0 = double(i) / procedureSpeedPieces, t1 = double(i + 1) / procedureSpeedPieces;
                MapPolyline piece;
                piece.points = {GeoPoint{from.lat + (to.lat - from.lat) * t0, from.lon + (to.lon - from.lon) * t0},
                                GeoPoint{from.lat + (to.lat - from.lat) * t1, from.lon + (to.lon - from.lon) * t1}};
                // Divides by one less than the number of pieces, so that the first piece has
                // exactly colour a and the last exactly b: with 8 pieces the steps run from 0/7 to
                // 7/7. The constant must therefore stay above 1.
                piece.colour = procMapMix(a, b, double(i) / (procedureSpeedPieces - 1));
                piece.width = width;
                out.append(piece);
            }
            continue;
        }
        // A new run starts when the leg changes between normal and missed, or does not begin at
        // the point where the last one ended.
        if (!run.isEmpty() && (runMissed != leg.missed || !(run.last() == from))) flush();
        if (run.isEmpty()) {
            runMissed = leg.missed;
            run.append(from);
        }
        if (!(run.last() == to)) run.append(to);
    }
    flush();
    return out;
}

// Groups fixes that practically coincide, so that their pins do not hide each other, and joins
// their distinct labels with " / ". The hash maps a cell to an index in groups, which keeps the
// order in which the cells were first met.
QList<MapMarker> fixMarkers(const QList<ProcFix>& fixes)
{
    struct Group {
        ProcFix first;
        QStringList labels;
    };
    QList<Group> groups;
    QHash<QString, int> cells;
    for (const ProcFix& f : fixes) {
        if (!f.lat || !f.lon) continue;
        // Latitudes 50.00001 and 50.00002 both round to 1000000 and share a cell; 50.00004 rounds
        // to 1000001 and gets its own, because cells are fixed and not centred on a fix.
        const QString cell = QStringLiteral("%1|%2").arg(std::llround(*f.lat * 20000)).arg(std::llround(*f.lon * 20000));
        auto it = cells.find(cell);
        if (it == cells.end()) {
            it = cells.insert(cell, int(groups.size()));
            groups.append({f, {}});
        }
        const QString label = fixLabel(f);
        QStringList& labels = groups[*it].labels;
        if (!label.isEmpty() && !labels.contains(label)) labels.append(label);
    }
    QList<MapMarker> out;
    for (const Group& g : groups) {
        MapMarker m;
        m.point = *g.first.point();
        m.size = QSizeF(26, 26);
        m.key = QStringLiteral("fix-pin");
        const QString label = g.labels.join(QStringLiteral(" / "));
        const QColor colour = g.first.missed ? ProcedureColours::missed() : ProcedureColours::procedure();
        // The flag is shared by the paint and tap functions, and by copies of the marker, so a tap
        // on any copy counts. Markers built anew start with the label hidden, and the tap itself
        // asks for no repaint.
        auto shown = std::make_shared<bool>(false);
        m.paint = [label, colour, shown](QPainter& painter, const QRectF& box) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            const QPointF c = box.center();
            QPainterPath triangle;
            triangle.moveTo(c.x(), c.y() - 6);
            triangle.lineTo(c.x() + 6, c.y() + 5);
            triangle.lineTo(c.x() - 6, c.y() + 5);
            triangle.closeSubpath();
            painter.setPen(QPen(colour, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(triangle);
            if (*shown && !label.isEmpty())
                procMapLabelBox(painter, box.adjusted(-90, 0, 90, 0), box.top() + 20 - 7, label, colour, 0.92, 5);
            painter.restore();
        };
        m.onTap = [shown] { *shown = !*shown; };
        out.append(m);
    }
    return out;
}

// Sectors and lines are added per procedure, while the fixes of all procedures are collected and
// grouped together, so that fixes of different procedures at one place share a marker.
QList<MapLayer> procedureLayers(double zoom, const QList<Procedure>& procedures,
                                const std::function<void(const Procedure&)>& onTap)
{
    MapLayer sectors{.key = QStringLiteral("procedure-sectors")};
    MapLayer lines{.key = QStringLiteral("procedure-lines")};
    MapLayer pins{.key = QStringLiteral("procedure-pins")};
    QList<ProcFix> allFixes;
    for (const Procedure& p : procedures) {
        const auto point = p.point();
        if (const auto sector = p.sector(); sector && point) {
            MapPolygon polygon;
            polygon.rings = {sectorPolygon(*point, sector->first, sector->second, p.sectorNm())};
            QColor fill = ProcedureColours::procedure();
            fill.setAlphaF(0.3);
            polygon.fill = fill;
            polygon.border = ProcedureColours::procedure();
            polygon.borderWidth = 2.5;
            sectors.polygons.append(polygon);
        }
        const QList<ProcFix> fixes = p.fixes();
        lines.lines.append(procedureLines(fixes, 3));
        allFixes.append(fixes);
        // A pin is only for a procedure that would otherwise be hard to find: one with a site id
        // or with at least one leg gets none.
        if (!p.siteId().isEmpty() || !Procedure::legsOf(fixes).isEmpty()) continue;
        // The procedure's own point comes first, then the first fix that has a position. With
        // neither, there is nowhere to put a pin.
        std::optional<GeoPoint> at = point;
        for (const ProcFix& f : fixes)
            if (!at) at = f.point();
        if (!at) continue;
        MapMarker m;
        m.point = *at;
        m.size = QSizeF(150, 54);
        m.key = QStringLiteral("procedure-pin-") + p.id();
        const QString label = p.label();
        const bool withLabel = zoom >= 10;
        m.paint = [label, withLabel](QPainter& painter, const QRectF& box) {
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            paintMaterialIcon(painter, QRectF(box.center().x() - 10, box.top() + 4, 20, 20), QStringLiteral("flight_land"),
                              ProcedureColours::procedure());
            // The label is passed a second time to switch on the cutting, which keeps a long one
            // within the 150 pixels of the marker.
            if (withLabel) procMapLabelBox(painter, box, box.top() + 28, label, ProcedureColours::procedure(), 0.88, 6, label);
            painter.restore();
        };
        m.onTap = [onTap, p] {
            if (onTap) onTap(p);
        };
        pins.markers.append(m);
    }
    MapLayer markers{.key = QStringLiteral("procedure-fixes"), .markers = fixMarkers(allFixes)};
    QList<MapLayer> out;
    // Keeps the order sectors, lines, pins, fixes in the result and leaves out layers with nothing
    // in them.
    for (MapLayer* layer : {&sectors, &lines, &pins, &markers})
        if (!layer->polygons.isEmpty() || !layer->lines.isEmpty() || !layer->markers.isEmpty()) out.append(*layer);
    return out;
}
