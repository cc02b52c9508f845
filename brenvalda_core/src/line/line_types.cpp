/*
 * Turns the stored "lineTypes" setting into LineRoute values and turns edits to it into field
 * changes. Reading starts at LineTypes::entries; lineTypes lays each entry over its built-in route
 * or builds an added type from it, and typeFromEntry settles where the stops come from. The
 * editing functions store nothing themselves: they return a patch the caller has to apply. Stop
 * keys are made from route points by lineStopKeyFor and turned back into points and names by
 * lineStopPoint and lineStopName, so these must agree on the kinds of key.
 */
#include "line/line_types.h"

#include "duty/preset_route.h"
#include "flight/flight_log.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/record_lookup.h"

#include <QSet>

#include <limits>

namespace {

// The pointer reaches into the settings record itself, so use it at once or copy from it. Null
// means there is no settings record or the value is not an object.
const JsonObject* lineTypesObject(const RecordLookup& lookup)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    if (!settings) return nullptr;
    const Json& v = (*settings)["lineTypes"];
    return v.is_object() ? &v.as_object() : nullptr;
}

// lineTypes uses this to keep an override of a built-in route from being listed a second time as
// an added type.
bool isBuiltInId(const QString& id) { return LineRoute::tryParse(id).has_value(); }

// Lays a stored entry over the built-in route; builtIn is empty for an added type. A key missing
// from the entry keeps the built-in's value.
LineRoute typeFromEntry(const RecordLookup& lookup, const QString& id, const JsonObject& entry,
                        const std::optional<LineRoute>& builtIn, const WebsiteSettings& settings)
{
    QString name;
    if (const auto n = JsonMembers::string(entry, "name"); n && !n->trimmed().isEmpty()) name = n->trimmed();
    else name = builtIn ? builtIn->name : id;

    QString dir = builtIn ? builtIn->dir : QString();
    // A "dir" that is present but neither "cw" nor "ccw" clears the direction, even for a
    // built-in; only a missing key keeps the built-in's.
    if (const Json* d = entry.if_contains("dir")) {
        const auto t = jsonText(*d);
        dir = t && (*t == u"cw" || *t == u"ccw") ? *t : QString();
    }
    QString code = builtIn ? builtIn->storedCode : QString();
    // There is no blank check as there is for the name: a code of spaces replaces the built-in's
    // code with an empty one.
    if (const auto c = JsonMembers::string(entry, "code")) code = c->trimmed();
    quint32 color = builtIn ? builtIn->color : 0;
    // Only a whole number is a colour (a real is none), and only one that fits 32 bits.
    if (const Json* c = entry.if_contains("color"); c && (c->is_int64() || c->is_uint64()))
        if (const auto argb = Numbers::whole<quint32>(*c)) color = *argb;

    QStringList stops;
    QMap<QString, QString> names;
    const auto fromPreset = [&](const PresetRoute& preset) {
        auto s = LineTypeLookups::lineStopsOf(lookup, preset.landings(), settings);
        stops = s.keys;
        names = s.names;
    };
    // The order decides whose stops count. A passenger preset that resolves wins even over a
    // built-in's own stops, and the crew's preset is asked only for added types. If nothing
    // resolves, the type has no stops.
    if (const auto pax = PresetRouteLookups::presetRoute(lookup, LineTypeLookups::linePaxPreset(lookup, id))) {
        fromPreset(*pax);
    } else if (builtIn) {
        stops = builtIn->stops;
    } else if (const auto crew = PresetRouteLookups::presetRoute(lookup, LinePlanner::presetForId(lookup, id))) {
        fromPreset(*crew);
    }
    return LineRoute(id, name, stops, dir, code, names, color);
}

} // namespace

QMap<QString, JsonObject> LineTypes::entries(const RecordLookup& lookup)
{
    QMap<QString, JsonObject> out;
    if (const JsonObject* all = lineTypesObject(lookup))
        for (const auto& member : *all)
            if (member.value().is_object()) out.insert(toQString(std::string_view(member.key())), member.value().as_object());
    return out;
}

FieldChanges LineTypes::patch(const RecordLookup& lookup, const QString& id, const JsonObject& values)
{
    // The setting is one field, so the patch carries a copy of all the other entries too; leaving
    // them out would delete them.
    JsonObject all = lineTypesObject(lookup) ? *lineTypesObject(lookup) : JsonObject();
    const std::string key = id.toStdString();
    JsonObject entry;
    if (const Json* old = all.if_contains(key); old && old->is_object()) entry = old->as_object();
    for (const auto& v : values) {
        if (v.value().is_null()) entry.erase(v.key());
        else entry[v.key()] = v.value();
    }
    // Example: restoring an entry that holds only "removed" empties it, so its key goes, and if it
    // was the last one the whole field becomes null.
    if (entry.empty()) all.erase(key);
    else all[key] = std::move(entry);
    return FieldChanges{{QStringLiteral("lineTypes"), all.empty() ? Json() : Json(std::move(all))}};
}

// Only marks the entry. Its name, colour and presets stay, so lineType and lineStopName can still
// resolve a removed type.
FieldChanges LineTypes::remove(const RecordLookup& lookup, const QString& id) { return patch(lookup, id, {{"removed", true}}); }

FieldChanges LineTypes::restore(const RecordLookup& lookup, const QString& id)
{
    return patch(lookup, id, {{"removed", nullptr}});
}

const QList<quint32>& LineTypes::palette()
{
    static const QList<quint32> colors{0xFFFFB547, 0xFFF472B6, 0xFF3BE07A, 0xFFFF8A65,
                                       0xFF9575CD, 0xFF4DD0E1, 0xFFAED581, 0xFFE57373};
    return colors;
}

std::pair<QString, FieldChanges> LineTypes::add(const RecordLookup& lookup, const QString& name, std::optional<QDateTime> now)
{
    const qint64 ms = (now ? *now : QDateTime::currentDateTimeUtc()).toMSecsSinceEpoch();
    // Present-day times in milliseconds all have 13 digits, so the text order of these ids is also
    // their order in time, which lineTypes relies on.
    const QString id = QStringLiteral("type-") + QString::number(ms);
    // Removed types are counted as well, so their colours are not given out again while another is
    // free.
    const QList<LineRoute> types = LineTypeLookups::lineTypes(lookup, {.removed = true});
    QSet<quint32> used;
    for (const LineRoute& t : types) used.insert(t.color);
    // Used only when every palette colour is taken: with 11 types, 11 % 8 = 3 picks the fourth
    // colour.
    quint32 color = palette()[static_cast<qsizetype>(types.size() % palette().size())];
    for (quint32 c : palette())
        if (!used.contains(c)) {
            color = c;
            break;
        }
    // The colour is written as a 64-bit whole number because values such as 0xFFFFB547 do not fit
    // a signed 32-bit one, and typeFromEntry accepts only whole numbers.
    return {id, patch(lookup, id, {{"name", toJsonString(name.trimmed())}, {"color", static_cast<qint64>(color)}})};
}

QList<LineRoute> LineTypeLookups::lineTypes(const RecordLookup& lookup, const TypesOptions& options)
{
    const QMap<QString, JsonObject> stored = LineTypes::entries(lookup);
    const WebsiteSettings settings = WebsiteSettings::of(lookup);
    const auto isRemoved = [](const JsonObject& e) {
        const Json* r = e.if_contains("removed");
        return r && r->is_bool() && r->as_bool();
    };
    QList<LineRoute> out;
    for (const LineRoute& builtIn : LineRoute::builtIns()) {
        // Without a stored entry this is an empty object, so the built-in passes through with its
        // own values.
        const JsonObject entry = stored.value(builtIn.id);
        if (!options.removed && isRemoved(entry)) continue;
        out.append(typeFromEntry(lookup, builtIn.id, entry, builtIn, settings));
    }
    // QMap keeps its keys in text order: added types in creation order.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (isBuiltInId(it.key())) continue;
        // An entry without a usable name is not a type of its own and is left out, even when
        // removed types are asked for.
        const auto name = JsonMembers::string(*it, "name");
        if (!name || name->trimmed().isEmpty()) continue;
        if (!options.removed && isRemoved(*it)) continue;
        out.append(typeFromEntry(lookup, it.key(), *it, std::nullopt, settings));
    }
    return out;
}

std::optional<LineRoute> LineTypeLookups::lineType(const RecordLookup& lookup, const Json& value)
{
    auto id = jsonText(value);
    if (!id || id->isEmpty()) return std::nullopt;
    // Brings whatever spelling tryParse accepts to the built-in's own id, since the search below
    // compares ids exactly.
    if (const auto builtIn = LineRoute::tryParse(*id)) id = builtIn->id;
    for (const LineRoute& t : lineTypes(lookup, {.removed = true}))
        if (t.id == *id) return t;
    return std::nullopt;
}

std::optional<QString> LineTypeLookups::linePaxPreset(const RecordLookup& lookup, const QString& id)
{
    const auto entries = LineTypes::entries(lookup);
    const auto it = entries.constFind(id);
    if (it == entries.cend()) return std::nullopt;
    const auto v = JsonMembers::string(*it, "paxPreset");
    return v && v->startsWith(u"presetRoute:") ? v : std::nullopt;
}

// Gives one key per point in the given order, repeats included, so a trip that ends where it began
// keeps both stops.
LineTypeLookups::StopsOf LineTypeLookups::lineStopsOf(const RecordLookup& lookup, const QList<TaskPoint>& points,
                                                      const std::optional<WebsiteSettings>& given)
{
    const WebsiteSettings settings = given ? *given : WebsiteSettings::of(lookup);
    StopsOf out;
    for (const TaskPoint& p : points) {
        const QString key = lineStopKeyFor(lookup, p, settings);
        out.keys.append(key);
        // Names are collected only for keys without a LineStops row; lineStopName asks LineStops
        // for the others.
        if (LineStops::row(key)) continue;
        QString name;
        if (const auto site = LandingSiteLookups::landingSite(lookup, key)) name = site->name();
        else if (!p.name.isEmpty()) name = p.name;
        else name = TaskPoint::shortPosition(p.point());
        out.names.insert(key, name);
    }
    return out;
}

// Tries four sources in turn: a built-in stop within 2 km, the site the point names, the nearest
// landing site within 1 km, and last a key made from the position.
QString LineTypeLookups::lineStopKeyFor(const RecordLookup& lookup, const TaskPoint& point,
                                        const std::optional<WebsiteSettings>& given)
{
    const WebsiteSettings settings = given ? *given : WebsiteSettings::of(lookup);
    QList<std::pair<QString, std::optional<LandingSite>>> builtInSites;
    for (const LineStops::Row& row : LineStops::rows())
        builtInSites.append({row.id, LineRouteLookups::lineStopSite(lookup, row.id, settings)});
    // Rows are tried in their own order and the first one closer than 2000 m wins, so that order
    // matters where stops lie close together.
    for (const auto& [id, site] : builtInSites)
        if (site && site->lat() && site->lon() && distanceMetres(GeoPoint{*site->lat(), *site->lon()}, point.point()) < 2000)
            return id;
    if (const auto named = LandingSiteLookups::landingSite(lookup, point.siteId)) {
        // The named site may serve a built-in stop although the point lies farther off; giving the
        // stop's id keeps one key for one place.
        for (const auto& [id, site] : builtInSites)
            if (site && site->id() == named->id()) return id;
        return named->id();
    }
    std::optional<QString> nearest;
    double best = std::numeric_limits<double>::max();
    for (const LandingSite& site : LandingSiteLookups::landingSites(lookup)) {
        const double d = distanceMetres(GeoPoint{site.lat().value_or(0), site.lon().value_or(0)}, point.point());
        // With sites at 800 m and 300 m the second wins; one at exactly 1000 m does not count, and
        // of two equally near the first stays.
        if (d < 1000 && d < best) {
            best = d;
            nearest = site.id();
        }
    }
    return nearest ? *nearest : LineStops::pointKey(point.point());
}

// A site with a position wins and brings its own name. The name argument is used only for keys
// that carry a position themselves; a key that is neither gives nothing.
std::optional<TaskPoint> LineTypeLookups::lineStopPoint(const RecordLookup& lookup, const QString& key, const QString& name)
{
    if (const auto site = LineRouteLookups::lineStopSite(lookup, key); site && site->lat() && site->lon())
        return TaskPoint{*site->lat(), *site->lon(), site->name(), site->id(), QString(), false};
    if (const auto p = LineStops::pointOf(key)) return TaskPoint{p->lat, p->lon, name, std::nullopt, QString(), false};
    return std::nullopt;
}

QString LineTypeLookups::lineStopName(const RecordLookup& lookup, const QString& key)
{
    if (LineStops::row(key)) return LineStops::name(key);
    // Searches removed types too, so a stop only they use still has a name. The first type that
    // knows the key decides.
    for (const LineRoute& t : lineTypes(lookup, {.removed = true}))
        if (const auto it = t.names.constFind(key); it != t.names.cend()) return *it;
    if (const auto site = LandingSiteLookups::landingSite(lookup, key)) return site->name();
    return key;
}

// Each stop appears once, where the first current type uses it and under that type's name for it.
// If no current type has stops, the built-in rows are offered instead.
QList<std::pair<QString, QString>> LineTypeLookups::lineStopOptions(const RecordLookup& lookup)
{
    QList<std::pair<QString, QString>> out;
    QSet<QString> seen;
    for (const LineRoute& t : lineTypes(lookup))
        for (const QString& s : t.stops)
            if (!seen.contains(s)) {
                seen.insert(s);
                out.append({s, t.stopName(s)});
            }
    if (out.isEmpty())
        for (const LineStops::Row& row : LineStops::rows()) out.append({row.id, row.name});
    return out;
}

// Example: "viaNorth" gives "presetRoute:line-via-north". Only the letters A to Z are treated as
// capitals.
QString LinePlanner::presetIdOf(const QString& routeId)
{
    QString out = QStringLiteral("presetRoute:line-");
    for (const QChar c : routeId) {
        if (c >= u'A' && c <= u'Z') {
            out += u'-';
            out += c.toLower();
        } else {
            out += c;
        }
    }
    return out;
}

QString LinePlanner::presetId(const LineRoute& route) { return presetIdOf(route.id); }

// The preset is not looked up here, so the id returned may name none; typeFromEntry copes with
// that by leaving the stops empty.
QString LinePlanner::presetForId(const RecordLookup& lookup, const QString& routeId)
{
    const auto entries = LineTypes::entries(lookup);
    if (const auto it = entries.constFind(routeId); it != entries.cend())
        if (const auto p = JsonMembers::string(*it, "preset"); p && p->startsWith(u"presetRoute:")) return *p;
    return presetIdOf(routeId);
}
