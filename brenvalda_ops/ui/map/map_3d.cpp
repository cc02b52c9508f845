#include "ui/map/map_3d.h"

#include "ui/map/map_3d_pick.h"

#include "flight/position_fusion.h"
#include "ui/map/kml/kml_assets.h"
#include "ui/map/map_screen.h"
#include "ui/map/map_view.h"
#include "ui/map/tasking_plan.h"
#include "ui/map/terrain3d_view.h"

#include <QCoroTask>
#include <QDateTime>
#include <QEvent>

#include <algorithm>
#include <cmath>

namespace {

QString map3dHex(const QColor& c) { return c.name(QColor::HexRgb); }

JsonArray map3dPosition(const GeoPoint& p) { return JsonArray{p.lon, p.lat}; }

} // namespace

Map3dMode::Map3dMode(MapScreen* screen) : QObject(screen), screen_(screen) { screen_->installEventFilter(this); }

Map3dMode::~Map3dMode()
{
    *alive_ = false;
    delete view_.data();
}

bool Map3dMode::available() { return Terrain3dView::available(); }

Terrain3dInputs Map3dMode::inputs() const
{
    Terrain3dInputs in;
    in.kml = kml_.empty() ? JsonObject{{"type", "FeatureCollection"}, {"features", JsonArray{}}} : kml_;
    JsonArray features;
    const auto point = [&features](const GeoPoint& at, JsonObject properties) {
        features.push_back(JsonObject{{"type", "Feature"},
                                      {"geometry", JsonObject{{"type", "Point"}, {"coordinates", map3dPosition(at)}}},
                                      {"properties", std::move(properties)}});
    };
    for (const BasePlace& place : screen_->basePlaces())
        point(place.point, JsonObject{{"kind", "base"}, {"id", toJsonString(place.base.id())}, {"color", "#38d6f5"},
                                      {"r", 7}, {"label", toJsonString(place.base.name())}});
    JsonArray helis;
    const QDateTime now = screen_->clockNow();
    const std::optional<QString>& focus = screen_->focusId();
    for (const Craft& c : screen_->crafts()) {
        if (!c.fix || !c.plottable(now)) continue;
        const QString id = c.helicopter.id();
        JsonObject props{{"kind", "heli"}, {"id", toJsonString(id)}, {"color", toJsonString(map3dHex(c.colour()))}, {"r", 8},
                         {"label", toJsonString(c.helicopter.registration())}};
        if (focus == id) props["ring"] = "#FFB547";
        point(c.fix->point(), std::move(props));
        JsonObject h{{"id", toJsonString(id)}, {"lat", c.fix->lat}, {"lon", c.fix->lon},
                     {"at", c.fix->at.toMSecsSinceEpoch()}, {"kt", c.fix->speedKt.value_or(0)}, {"hdg", c.fix->trackDeg.value_or(0)}};
        if (c.fix->altitudeFt && !c.fix->onGround) h["altM"] = double(*c.fix->altitudeFt) * 0.3048;
        const std::optional<HeliModel> model = HeliModels::forType(
            c.helicopter.type() ? c.helicopter.type()->model3d() : std::nullopt, c.helicopter.model());
        h["model"] = model ? Json(toJsonString(model->id)) : Json(nullptr);
        h["duty"] = false;
        helis.push_back(std::move(h));
    }
    in.features = JsonObject{{"type", "FeatureCollection"}, {"features", std::move(features)}};
    in.helis = std::move(helis);
    in.followId = followId_;
    in.day = screen_->isDay();
    in.planning = screen_->plan() && screen_->plan()->active();
    map3dProcedureInputs(*screen_, in);
    return in;
}

void Map3dMode::toggle()
{
    if (view_) {
        delete view_.data();
        screen_->scheduleRebuild();
        return;
    }
    if (!available()) return;
    // The routes come with the view.
    if (kml_.empty())
        [](Map3dMode* self, std::shared_ptr<bool> alive) -> QCoro::Task<> {
            const std::vector<KmlSource> sources = co_await loadKmlAssets();
            if (!*alive) co_return;
            self->kml_ = kmlRoutesGeoJson(kmlRoutes(sources));
            self->refresh();
        }(this, alive_);
    MapView* map = screen_->mapView();
    Terrain3dEvents events;
    QPointer<MapScreen> screen(screen_);
    events.onCamera = [this, screen](GeoPoint centre, double zoom, double bearing, double pitch) {
        bearing_ = bearing;
        pitch_ = pitch;
        if (!screen) return;
        MapView* m = screen->mapView();
        const GeoPoint c = m->centre();
        if (std::abs(c.lat - centre.lat) > 1e-6 || std::abs(c.lon - centre.lon) > 1e-6 || std::abs(m->zoom() - zoom) > 0.01)
            m->moveTo(centre, std::clamp(zoom, 4.0, 21.0));
    };
    events.onFollow = [this](const QString& id) { followId_ = id; };
    events.onTap = [screen](const QString& kind, const QString& id, GeoPoint) {
        if (screen && kind == u"heli") screen->setFocusId(id);
    };
    events.onBlank = [screen] {
        if (screen) screen->setFocusId(std::nullopt);
    };
    map3dPickEvents(*screen_, events);
    view_ = new Terrain3dView({.center = map->centre(), .zoom = map->zoom(), .bearing = bearing_, .pitch = pitch_}, inputs(),
                              std::move(events), screen_);
    place();
    view_->show();
    screen_->scheduleRebuild();
}

void Map3dMode::refresh()
{
    if (view_) view_->setInputs(inputs());
}

void Map3dMode::setCamera(const GeoPoint& point, double zoom)
{
    if (view_) view_->setCamera(point, zoom);
}

void Map3dMode::follow(const QString& id)
{
    followId_ = id;
    if (view_) view_->follow(id);
}

void Map3dMode::place()
{
    if (!view_) return;
    view_->setGeometry(screen_->rect());
    // Over the 2D map, under the controls.
    const QObjectList& children = screen_->children();
    MapView* map = screen_->mapView();
    bool afterMap = false;
    for (QObject* o : children) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == view_) continue;
        if (afterMap) {
            view_->stackUnder(w);
            return;
        }
        afterMap = w == map;
    }
}

bool Map3dMode::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == screen_ && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}
