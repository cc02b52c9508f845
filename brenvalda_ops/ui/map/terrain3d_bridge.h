#pragma once

// The application's side of the 3D terrain page: payloads as script-safe JSON, the scripts
// that bring the page up to date (only what changed, nothing before the page said "ready",
// everything again after each "ready"), and the page's messages handed to their handlers.
// The web view that runs the scripts is given as a runner.

#include "model/geo_point.h"
#include "util/json.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

namespace Terrain3d {

// JSON with "<", U+2028 and U+2029 escaped, so that it can stand inside a script element.
QString jsonForScript(const Json& value);
// Procedures cut for the page: no null, "ident" (and a leg's "label"), numbers and
// coordinates to five decimals; none stays none.
std::optional<JsonObject> slimProcedures(const std::optional<JsonObject>& geojson);

} // namespace Terrain3d

struct Terrain3dEvents {
    std::function<void(GeoPoint, std::optional<double> ground, QPointF point)> onWhat;
    std::function<void(QString buildingId, QPointF point)> onBuildingOptions;
    std::function<void()> onBlank;
    std::function<void(QString id)> onFollow;
    std::function<void(QString text)> onError;
    std::function<void(GeoPoint centre, double zoom, double bearing, double pitch)> onCamera;
    std::function<void(QString kind, QString id, GeoPoint position)> onTap;
    std::function<void(GeoPoint position)> onPlanTap;
    std::function<void(GeoPoint, std::optional<double> ground, QPointF point)> onHere;
};

struct Terrain3dInputs {
    JsonObject kml;
    JsonObject features;
    std::optional<JsonObject> procedures;
    JsonArray pads;
    JsonArray helis;
    QString followId;
    bool flat = false;
    bool day = true;
    bool planning = false;
};

class Terrain3dBridge {
public:
    using Runner = std::function<void(const QString& script)>;
    using Log = std::function<void(const QString& line)>;

    Terrain3dBridge(Terrain3dInputs inputs, Terrain3dEvents events, Runner runner, Log log = {});

    bool ready() const { return ready_; }
    bool paused() const { return paused_; }
    const Terrain3dInputs& inputs() const { return inputs_; }

    // New inputs: the changed payloads and switches, in the page's order.
    void update(Terrain3dInputs next);
    // One text message of the page.
    void onMessage(const QString& message);
    void setCamera(const GeoPoint& centre, double zoom);
    void follow(const QString& id);
    void setPaused(bool paused);

private:
    void run(const QString& script);
    void call(const char* function, const QString& argument);

    Terrain3dInputs inputs_;
    Terrain3dEvents events_;
    Runner runner_;
    Log log_;
    bool ready_ = false;
    bool paused_ = false;
    QString lastKml_, lastFeatures_, lastProcedures_ = QStringLiteral("null"), lastHelis_ = QStringLiteral("[]"),
                                     lastPads_ = QStringLiteral("[]");
};
