/*
 * Keeps the 3D page in step with the program by running scripts in it, and turns the page's JSON
 * messages into calls of the event handlers. The last serialised text of each payload is kept both
 * to detect changes in update() and to replay the state when the page says "ready". Until then
 * run() drops every script, so state that must survive has to be stored in the bridge first.
 */
#include "ui/map/terrain3d_bridge.h"

#include "model/json_members.h"

#include <QDebug>
#include <QLocale>

#include <cmath>
#include <stdexcept>

namespace {

// Five decimals of a degree are about one metre of latitude: 43.1234567 becomes 43.12346.
double terrainRound5(double v) { return std::round(v * 100000) / 100000; }

// Follows the GeoJSON nesting down to the positions. A list whose first member is a number is
// taken as a position, and every number in it is rounded, a height included; any other list is
// walked member by member.
Json terrainRoundCoordinates(const Json& value)
{
    if (!value.is_array()) return value;
    const JsonArray& list = value.as_array();
    JsonArray out;
    if (!list.empty() && list.front().is_number()) {
        for (const Json& n : list) out.push_back(n.is_number() ? Json(terrainRound5(n.to_number<double>())) : n);
        return out;
    }
    for (const Json& member : list) out.push_back(terrainRoundCoordinates(member));
    return out;
}

// Gives the fewest digits that read back as the same double, with a decimal point in every locale.
// A decimal comma would split one script argument into two.
QString terrainShortNumber(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// The page's words for a member it left out or sent as another kind.
auto terrainRefuse(const char* why)
{
    // Builds the exception without throwing it. The reason is kept as a bare pointer, so it must
    // be a string literal or something else that outlives the returned function.
    return [why](std::string_view key) { return std::runtime_error("\"" + std::string(key) + "\" " + why); };
}

// The default stands in only when strictReal() returns no value; without a default that case
// throws.
double terrainNumber(const JsonObject& m, const char* key, std::optional<double> missing = std::nullopt)
{
    if (const std::optional<double> n = JsonMembers::strictReal(m, key, terrainRefuse("is not a number"))) return *n;
    if (missing) return *missing;
    throw terrainRefuse("is missing")(key);
}

QString terrainText(const JsonObject& m, const char* key, bool required = true)
{
    if (std::optional<QString> text = JsonMembers::strictString(m, key, terrainRefuse("is not a text"))) return *text;
    if (required) throw terrainRefuse("is missing")(key);
    return {};
}

} // namespace

namespace Terrain3d {

QString jsonForScript(const Json& value)
{
    QString text = QString::fromUtf8(JsonText::serialize(value));
    // In serialised JSON this character occurs only inside strings, where the escape reads back as
    // the same character, so the data is unchanged.
    text.replace(u'<', QStringLiteral("\\u003c"));
    text.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    text.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return text;
}

// Besides making the payload smaller, the rounding keeps a change beyond the fifth decimal from
// altering the text that update() compares, so it causes no new send.
std::optional<JsonObject> slimProcedures(const std::optional<JsonObject>& geojson)
{
    if (!geojson) return std::nullopt;
    JsonArray features;
    for (const Json& f : JsonMembers::list(*geojson, "features")) {
        if (!f.is_object()) continue;
        const JsonObject& feature = f.as_object();
        JsonObject geometry;
        const JsonObject& g = JsonMembers::map(feature, "geometry");
        if (const Json* type = g.if_contains("type")) geometry["type"] = *type;
        if (const Json* c = g.if_contains("coordinates")) geometry["coordinates"] = terrainRoundCoordinates(*c);
        JsonObject properties;
        const JsonObject& p = JsonMembers::map(feature, "properties");
        const bool leg = JsonMembers::string(p, "kind") == QStringLiteral("procedureLeg");
        for (const auto& entry : p) {
            // A label is dropped only from procedure legs; features of another kind keep theirs.
            if (entry.value().is_null() || entry.key() == "ident" || (leg && entry.key() == "label")) continue;
            properties[entry.key()] = entry.value().is_number() ? Json(terrainRound5(entry.value().to_number<double>())) : entry.value();
        }
        features.push_back(JsonObject{{"type", "Feature"}, {"geometry", std::move(geometry)}, {"properties", std::move(properties)}});
    }
    return JsonObject{{"type", "FeatureCollection"}, {"features", std::move(features)}};
}

} // namespace Terrain3d

Terrain3dBridge::Terrain3dBridge(Terrain3dInputs inputs, Terrain3dEvents events, Runner runner, Log log)
    : inputs_(std::move(inputs)), events_(std::move(events)), runner_(std::move(runner)), log_(std::move(log))
{
    if (!log_) log_ = [](const QString& line) { qDebug().noquote() << line; };
    // Filled from the start, so that the first "ready" can send the full payloads even if update()
    // was never called.
    lastKml_ = Terrain3d::jsonForScript(inputs_.kml);
    lastFeatures_ = Terrain3d::jsonForScript(inputs_.features);
    const std::optional<JsonObject> slim = Terrain3d::slimProcedures(inputs_.procedures);
    lastProcedures_ = slim ? Terrain3d::jsonForScript(*slim) : QStringLiteral("null");
    lastPads_ = Terrain3d::jsonForScript(inputs_.pads);
    lastHelis_ = Terrain3d::jsonForScript(inputs_.helis);
}

void Terrain3dBridge::run(const QString& script)
{
    // Nothing is queued. A camera move before "ready" is lost, while payloads and the paused state
    // are sent from the stored values later.
    if (ready_ && runner_) runner_(script);
}

void Terrain3dBridge::call(const char* function, const QString& argument)
{
    run(QStringLiteral("window.") + QString::fromLatin1(function) + u'(' + argument + QStringLiteral(");"));
}

void Terrain3dBridge::update(Terrain3dInputs next)
{
    const auto bool_ = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    // The new text is stored even when the page is not ready and the call is dropped, because the
    // "ready" script is built from it.
    if (const QString kml = Terrain3d::jsonForScript(next.kml); kml != lastKml_) {
        lastKml_ = kml;
        call("setKml", kml);
    }
    if (const QString features = Terrain3d::jsonForScript(next.features); features != lastFeatures_) {
        lastFeatures_ = features;
        call("setFeatures", features);
    }
    if (const QString pads = Terrain3d::jsonForScript(next.pads); pads != lastPads_) {
        lastPads_ = pads;
        call("setPads", pads);
    }
    const std::optional<JsonObject> slim = Terrain3d::slimProcedures(next.procedures);
    if (const QString procedures = slim ? Terrain3d::jsonForScript(*slim) : QStringLiteral("null"); procedures != lastProcedures_) {
        lastProcedures_ = procedures;
        call("setProcedures", procedures);
    }
    if (const QString helis = Terrain3d::jsonForScript(next.helis); helis != lastHelis_) {
        lastHelis_ = helis;
        call("setHelis", helis);
    }
    // The payloads above are serialised from next, so it may be moved away only now. The old
    // inputs are kept for comparing the switches.
    const Terrain3dInputs before = std::exchange(inputs_, std::move(next));
    if (inputs_.followId != before.followId) follow(inputs_.followId);
    if (inputs_.flat != before.flat) call("setFlat", bool_(inputs_.flat));
    // A planning change sends the procedures again after the switch, even when they are unchanged,
    // in the same order as the "ready" script.
    if (inputs_.planning != before.planning)
        run(QStringLiteral("window.setPlanning(") + bool_(inputs_.planning) + QStringLiteral(");window.setProcedures(") + lastProcedures_ +
            QStringLiteral(");"));
    if (inputs_.day != before.day) call("setDay", bool_(inputs_.day));
}

void Terrain3dBridge::setCamera(const GeoPoint& centre, double zoom)
{
    run(QStringLiteral("window.setCamera(") + terrainShortNumber(centre.lat) + u',' + terrainShortNumber(centre.lon) + u',' +
        terrainShortNumber(zoom) + QStringLiteral(");"));
}

void Terrain3dBridge::follow(const QString& id)
{
    QString clean = id;
    clean.remove(u'\'');
    // As a script string: a backslash or line separator in a record id cannot break out.
    run(QStringLiteral("window.followHeli(") + Terrain3d::jsonForScript(Json(toJsonString(clean))) + QStringLiteral(");"));
}

void Terrain3dBridge::setPaused(bool paused)
{
    if (paused == paused_) return;
    // Remembered before the call, so a pause set before "ready" is applied once the page reports
    // in.
    paused_ = paused;
    call("setPaused", paused ? QStringLiteral("true") : QStringLiteral("false"));
}

void Terrain3dBridge::onMessage(const QString& message)
{
    // Each branch reads its members before calling its handler, so a message with a bad member
    // reaches no handler. The catch also takes standard exceptions thrown by the handlers
    // themselves.
    try {
        const std::optional<Json> json = JsonText::tryParse(message.toStdString());
        if (!json) throw std::runtime_error("not JSON: " + message.left(200).toStdString());
        // Valid JSON of another kind is ignored without a log line, as is an object of unknown
        // type.
        if (!json->is_object()) return;
        const JsonObject& m = json->as_object();
        const QString type = JsonMembers::stringOr(m, "type");
        const auto at = [&m] { return GeoPoint{terrainNumber(m, "lat"), terrainNumber(m, "lon")}; };
        // A missing screen position falls back to 0, whereas a missing latitude or longitude
        // rejects the message.
        const auto point = [&m] { return QPointF(terrainNumber(m, "x", 0.0), terrainNumber(m, "y", 0.0)); };
        const auto ground = [&m] { return JsonMembers::strictReal(m, "ground", terrainRefuse("is not a number")); };
        if (type == u"ready") {
            // Must be set before the script below, or run() would drop it.
            ready_ = true;
            // All payloads go into one arg() call, which fills the places in a single pass. With
            // chained calls, a "%2" inside the KML text would itself be replaced.
            QString script = QStringLiteral("window.setKml(%1);window.setFeatures(%2);window.setPlanning(%3);window.setProcedures(%4);"
                                            "window.setHelis(%5);window.setPads(%6);")
                                 .arg(lastKml_, lastFeatures_, inputs_.planning ? QStringLiteral("true") : QStringLiteral("false"),
                                      lastProcedures_, lastHelis_, lastPads_);
            if (paused_) script += QStringLiteral("window.setPaused(true);");
            run(script);
            // Sent after the script above, so the page has been given the helicopters before it is
            // told which one to follow.
            if (!inputs_.followId.isEmpty()) follow(inputs_.followId);
            if (inputs_.flat) run(QStringLiteral("window.setFlat(true);"));
        } else if (type == u"camera") {
            const GeoPoint c = at();
            const double zoom = terrainNumber(m, "zoom"), bearing = terrainNumber(m, "bearing"), pitch = terrainNumber(m, "pitch");
            if (events_.onCamera) events_.onCamera(c, zoom, bearing, pitch);
        } else if (type == u"tap") {
            const QString kind = terrainText(m, "kind"), id = terrainText(m, "id");
            const GeoPoint p = at();
            if (events_.onTap) events_.onTap(kind, id, p);
        } else if (type == u"planTap") {
            const GeoPoint p = at();
            if (events_.onPlanTap) events_.onPlanTap(p);
        } else if (type == u"buildingOptions") {
            const QString id = terrainText(m, "id");
            const QPointF p = point();
            if (events_.onBuildingOptions) events_.onBuildingOptions(id, p);
        } else if (type == u"blank") {
            if (events_.onBlank) events_.onBlank();
        } else if (type == u"follow") {
            // The id is optional here; when it is missing the handler gets an empty text.
            const QString id = terrainText(m, "id", false);
            if (events_.onFollow) events_.onFollow(id);
        } else if (type == u"error") {
            // The page could not draw (no WebGL). What the engine says goes to the log; the
            // person reads why in the program's words.
            const QString text = terrainText(m, "text", false);
            if (!text.isEmpty()) qDebug().noquote() << "3D page could not draw:" << text.left(2000);
            if (events_.onError) events_.onError(QStringLiteral("this computer's graphics cannot draw it (no WebGL)"));
        } else if (type == u"here" || type == u"what") {
            const GeoPoint p = at();
            const std::optional<double> g = ground();
            const QPointF screen = point();
            // Both types carry the same members and differ only in the handler. The ground height
            // stays empty when the page sent none.
            const auto& handler = type == u"here" ? events_.onHere : events_.onWhat;
            if (handler) handler(p, g, screen);
        }
    } catch (const std::exception& e) {
        log_(QStringLiteral("3D page message: ") + QString::fromUtf8(e.what()));
    }
}
