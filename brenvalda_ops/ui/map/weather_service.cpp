/*
 * Keeps the chosen weather layer and level, builds the service's addresses from them, reads webcam
 * lists and holds the sums that keep a loaded weather page aligned with a moving map. The overlay
 * remembers the centre and whole zoom its page was loaded at. Each camera change is recorded, and
 * fit() derives from it the scale and shift to show that page with, until settle() finds the map
 * too far off and loads anew. Pointer input takes the opposite way, from overlay position to page
 * position, and reaches the page as a script.
 */
#include "ui/map/weather_service.h"

#include "flight/flight_log.h"
#include "services/repo.h"
#include "services/store_state.h"

#include <QUrlQuery>

#include <algorithm>
#include <cmath>

// The rows must stand in the order of the enum, because windyKey() and windyLabel() use the enum
// value as the index: WindyLayer::rain is 2 and reads rows[2]. The pickers turn a row number back
// into a layer the same way.
const std::array<WindyLayerRow, 9>& windyLayers()
{
    static const std::array<WindyLayerRow, 9> rows{{
        {WindyLayer::wind, "wind", "Wind"},
        {WindyLayer::gust, "gust", "Wind gusts"},
        {WindyLayer::rain, "rain", "Rain, thunder"},
        {WindyLayer::radar, "radar", "Radar"},
        {WindyLayer::clouds, "clouds", "Clouds"},
        {WindyLayer::satellite, "satellite", "Satellite"},
        {WindyLayer::temp, "temp", "Temperature"},
        {WindyLayer::pressure, "pressure", "Pressure"},
        {WindyLayer::waves, "waves", "Waves"},
    }};
    return rows;
}

// The order must match WindyLevel here too; surface is 0 and h150 is 13.
const std::array<WindyLevelRow, 14>& windyLevels()
{
    static const std::array<WindyLevelRow, 14> rows{{
        {WindyLevel::surface, "surface", "Surface"},
        {WindyLevel::h950, "950h", "950 hPa (about 1500 ft)"},
        {WindyLevel::h925, "925h", "925 hPa (about 2500 ft)"},
        {WindyLevel::h900, "900h", "900 hPa (about 3000 ft)"},
        {WindyLevel::h850, "850h", "850 hPa (about FL050)"},
        {WindyLevel::h800, "800h", "800 hPa (about 6000 ft)"},
        {WindyLevel::h700, "700h", "700 hPa (about FL100)"},
        {WindyLevel::h600, "600h", "600 hPa (about FL140)"},
        {WindyLevel::h500, "500h", "500 hPa (about FL180)"},
        {WindyLevel::h400, "400h", "400 hPa (about FL240)"},
        {WindyLevel::h300, "300h", "300 hPa (about FL300)"},
        {WindyLevel::h250, "250h", "250 hPa (about FL340)"},
        {WindyLevel::h200, "200h", "200 hPa (about FL390)"},
        {WindyLevel::h150, "150h", "150 hPa (about FL440)"},
    }};
    return rows;
}

QString windyKey(WindyLayer layer) { return QString::fromUtf8(windyLayers()[static_cast<std::size_t>(layer)].key); }
QString windyKey(WindyLevel level) { return QString::fromUtf8(windyLevels()[static_cast<std::size_t>(level)].key); }
QString windyLabel(WindyLayer layer) { return QString::fromUtf8(windyLayers()[static_cast<std::size_t>(layer)].label); }
QString windyLabel(WindyLevel level) { return QString::fromUtf8(windyLevels()[static_cast<std::size_t>(level)].label); }

Windy& Windy::of(const Repo& store) { return StoreState::of<Windy>(store); }

void Windy::setLayer(WindyLayer layer)
{
    // Setting the same layer again emits nothing, so listeners hear real changes only.
    if (layer == layer_) return;
    layer_ = layer;
    Q_EMIT chosenChanged();
}

void Windy::setLevel(WindyLevel level)
{
    if (level == level_) return;
    level_ = level;
    Q_EMIT chosenChanged();
}

// Rounding down keeps the overlay's scale from 1 to just under 2 right after anchoring, as long as
// the map zoom is from 3 to below 12: 7.9 anchors at 7 and the page is enlarged by 2^0.9, about
// 1.87. Map zoom 2 anchors at 3 and is shrunk to 0.5.
int Windy::zoomFor(double mapZoom) { return std::clamp(static_cast<int>(std::floor(mapZoom)), 3, 11); }

QUrl Windy::embed(const GeoPoint& centre, double zoom) const
{
    const QString lat = QString::number(centre.lat, 'f', 4);
    const QString lon = QString::number(centre.lon, 'f', 4);
    const int z = std::clamp(static_cast<int>(std::lround(zoom)), 3, 11);
    const QList<std::pair<QString, QString>> items{
        {QStringLiteral("lat"), lat},
        {QStringLiteral("lon"), lon},
        {QStringLiteral("detailLat"), lat},
        {QStringLiteral("detailLon"), lon},
        {QStringLiteral("zoom"), QString::number(z)},
        {QStringLiteral("level"), windyKey(level_)},
        {QStringLiteral("overlay"), windyKey(layer_)},
        {QStringLiteral("product"), QStringLiteral("ecmwf")},
        {QStringLiteral("menu"), QString()},
        {QStringLiteral("message"), QStringLiteral("true")},
        {QStringLiteral("marker"), QString()},
        {QStringLiteral("calendar"), QStringLiteral("now")},
        {QStringLiteral("pressure"), QString()},
        {QStringLiteral("type"), QStringLiteral("map")},
        {QStringLiteral("location"), QStringLiteral("coordinates")},
        {QStringLiteral("detail"), QString()},
        {QStringLiteral("metricWind"), QStringLiteral("kt")},
        {QStringLiteral("metricTemp"), QStringLiteral("\u00b0C")},
        {QStringLiteral("radarRange"), QStringLiteral("-1")},
    };
    // Written by hand: empty values keep their "=" as the service expects.
    QStringList pairs;
    // Encoding works on UTF-8 and yields plain ASCII, so the degree sign in "°C" becomes %C2%B0
    // and fromLatin1 loses nothing. The keys are ASCII letters and need no encoding.
    for (const auto& [key, value] : items) pairs << key + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(embedHost);
    url.setPath(QStringLiteral("/embed2.html"));
    url.setQuery(pairs.join(u'&'), QUrl::StrictMode);
    return url;
}

QUrl Windy::at(const GeoPoint& point, double zoom) const
{
    QStringList parts;
    // Wind at the surface is left out of the address altogether. Rain at the surface gives
    // "rain,lat,lon,zoom"; wind at 850 hPa still names its layer and gives
    // "wind,850h,lat,lon,zoom".
    if (!(layer_ == WindyLayer::wind && level_ == WindyLevel::surface)) parts << windyKey(layer_);
    if (level_ != WindyLevel::surface) parts << windyKey(level_);
    parts << QString::number(point.lat, 'f', 4) << QString::number(point.lon, 'f', 4)
          << QString::number(std::clamp(static_cast<int>(std::lround(zoom)), 3, 16));
    return QUrl(pageAddress + u'?' + parts.join(u','));
}

QList<Webcam> Webcam::listOf(const JsonObject& reply)
{
    QList<Webcam> out;
    const Json* list = reply.if_contains("webcams");
    if (!list || !list->is_array()) return out;
    // A missing or null member becomes an empty string, so an incomplete webcam is still listed.
    const auto text = [](const JsonObject& m, const char* key) {
        const Json* v = m.if_contains(key);
        if (!v || v->is_null()) return QString();
        // A number or a flag is read in its text form ("id": 123 is "123").
        return v->is_string() ? toQString(v->as_string()) : QString::fromUtf8(JsonText::serialize(*v));
    };
    for (const Json& member : list->as_array()) {
        if (!member.is_object()) continue;
        const JsonObject& m = member.as_object();
        Webcam cam{text(m, "id"), text(m, "title"), text(m, "place"), 0, text(m, "image"), text(m, "link")};
        if (const Json* km = m.if_contains("km"); km && km->is_number()) cam.km = km->to_number<double>();
        out << cam;
    }
    return out;
}

int webcamRadiusKm(const GeoPoint& centre, const GeoPoint& northEast)
{
    const double km = distanceMetres(centre, northEast) / 1000.0;
    // Tested before the clamp, which would let NaN through to lround. Otherwise 3.2 km gives 5,
    // 18.6 gives 19 and 900 gives 250.
    if (!std::isfinite(km)) return 5;
    return static_cast<int>(std::lround(std::clamp(km, 5.0, 250.0)));
}

WindyFit WindyOverlayState::fit(const MapCamera& camera, const QSizeF& view, const GeoPoint& anchor, int anchorZoom)
{
    const QPointF middle(view.width() / 2, view.height() / 2);
    return {std::pow(2.0, camera.zoom - anchorZoom), MapProjection::toScreen(camera, view, anchor) - middle};
}

// The page itself remembers the pressed element and point in window.__windyDown between calls. The
// release goes to that element even if the pointer has left it. Synthetic mouse events do not make
// the browser produce a click, so one is sent when the pointer ended less than 6 page pixels from
// the press: 3 across and 4 down is 5 and clicks, 6 across does not. A release without a press
// goes to the element under the point and never clicks.
QString WindyOverlayState::pointerScript(const QString& phase, const QPointF& page)
{
    const QString x = QString::number(page.x(), 'f', 1), y = QString::number(page.y(), 'f', 1);
    // One function for the three phases; failures to make or send an event are ignored.
    QString script = QStringLiteral(
        "(function(){var x=%1,y=%2;function send(el,type,buttons){try{var o={bubbles:true,cancelable:true,composed:true,"
        "clientX:x,clientY:y,screenX:x,screenY:y,button:0,buttons:buttons,pointerId:41,pointerType:'mouse',isPrimary:true};"
        "var e=type.indexOf('pointer')===0?new PointerEvent(type,o):new MouseEvent(type,o);el.dispatchEvent(e);}catch(err){}}"
        "var at=document.elementFromPoint(x,y)||document.body;")
                         .arg(x, y);
    if (phase == QLatin1String("down"))
        script += QStringLiteral("window.__windyDown={el:at,x:x,y:y};send(at,'pointerdown',1);send(at,'mousedown',1);");
    else if (phase == QLatin1String("move"))
        script += QStringLiteral("send(at,'pointermove',1);send(at,'mousemove',1);");
    else
        script += QStringLiteral("var d=window.__windyDown;var el=d&&d.el?d.el:at;send(el,'pointerup',0);send(el,'mouseup',0);"
                                 "if(d&&Math.hypot(x-d.x,y-d.y)<6)send(el,'click',0);window.__windyDown=null;");
    return script + QStringLiteral("})();");
}

// Undoes the fit: measure from the overlay's middle, turn by the bearing, take off the offset,
// divide by the scale, then measure from the page's middle. With a 400 x 300 overlay, position
// (300, 150), bearing 0, scale 2 and offset (20, 0), the point is (100, 0) from the middle, then
// (80, 0), then (40, 0), and lands at (340, 225) in the 600 x 450 page.
QPointF WindyOverlayState::pagePoint(const QPointF& position, const QSizeF& overlay, double bearingDegrees, const WindyFit& fit)
{
    const QPointF p = position - QPointF(overlay.width() / 2, overlay.height() / 2);
    const double b = bearingDegrees * M_PI / 180.0;
    const QPointF turned(p.x() * std::cos(b) - p.y() * std::sin(b), p.x() * std::sin(b) + p.y() * std::cos(b));
    return (turned - fit.offset) / fit.scale + QPointF(overlay.width() * 1.5 / 2, overlay.height() * 1.5 / 2);
}

// The anchor is stored before load_ runs, so a callback that asks for anchor() or fit() gets the
// new one. loaded_ is left as it is; only setLoaded() changes it.
void WindyOverlayState::anchorAt(const MapCamera& camera)
{
    anchor_ = camera.centre;
    anchorZoom_ = Windy::zoomFor(camera.zoom);
    if (load_) load_(*anchor_, anchorZoom_);
}

bool WindyOverlayState::onCamera(const MapCamera& camera, const QSizeF& view)
{
    // Recorded on every call, also when nothing is loaded, because fit() and settle() work from
    // the latest camera and view.
    camera_ = camera;
    view_ = view;
    if (!anchor_) {
        anchorAt(camera);
        return false;
    }
    return true;
}

void WindyOverlayState::settle()
{
    if (!anchor_) return;
    const QPointF off = MapProjection::toScreen(camera_, view_, *anchor_) - QPointF(view_.width() / 2, view_.height() / 2);
    // With the anchor at zoom 7, a camera at 7.8 whose anchor lies (3, 2) pixels off, about 3.6,
    // keeps its page. At zoom 8 it loads again however small the shift.
    if (Windy::zoomFor(camera_.zoom) == anchorZoom_ && std::hypot(off.x(), off.y()) <= 4) return;
    anchorAt(camera_);
}

// Keeps the old anchor, so the current scale and offset stay right for the new page. Before the
// first camera there is nothing to load.
void WindyOverlayState::reload()
{
    if (anchor_ && load_) load_(*anchor_, anchorZoom_);
}

// Without an anchor the fit is neutral: scale 1, no offset.
WindyFit WindyOverlayState::fit() const { return anchor_ ? fit(camera_, view_, *anchor_, anchorZoom_) : WindyFit{}; }

void WindyOverlayState::forward(const QString& phase, const QPointF& position, const QSizeF& overlay, double bearingDegrees)
{
    // Input is dropped, not queued, until the page is loaded and anchored.
    if (!loaded_ || !anchor_ || !run_) return;
    run_(pointerScript(phase, pagePoint(position, overlay, bearingDegrees, fit())));
}
