/*
 * Builds the HTML page of the 3D map and its style document, and answers requests for the page's
 * files by path. A caller first makes the page text with html() and hands it back to pageFile(),
 * which returns it for /index.html. Scripts and the map library come from the Qt resources, the
 * style is built anew on each request, and tiles come from the caller's TileSource. Only the
 * compiled tile pattern is kept between calls.
 */
#include "ui/map/terrain3d_page.h"
#include "ui/theme/map_look.h"

#include "ui/map/terrain3d_bridge.h"
#include "util/json.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// An empty resource still gives a value; only one that cannot be opened gives none, which pageFile
// passes on as a file it does not have.
std::optional<QByteArray> terrain3dPageResource(const QString& name)
{
    QFile f(QStringLiteral(":/terrain3d/") + name);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// Without a source layer the entry names no source either. The name "base" must stay equal to the
// key under "sources" in style(), or the map library finds no data for the layer.
JsonObject terrain3dPageLayer(const char* id, const char* type, JsonObject paint, const char* sourceLayer = nullptr)
{
    JsonObject layer{{"id", id}, {"type", type}};
    if (sourceLayer) {
        layer["source"] = "base";
        layer["source-layer"] = sourceLayer;
    }
    layer["paint"] = std::move(paint);
    return layer;
}

} // namespace

namespace Terrain3d {

QString html(const GeoPoint& center, bool day, bool planning, double bearing, double pitch, double zoom)
{
    const JsonObject start{{"lat", center.lat}, {"lon", center.lon}, {"zoom", zoom}, {"bearing", bearing},
                           {"pitch", pitch},    {"day", day},        {"planning", planning}};
    // name() gives #rrggbb without alpha. It is the same ground colour that style() uses for its
    // background layer, so the page and the map share one tone.
    const QString background = QColor::fromRgba(day ? MapStyleTable::terrain3dDay.ground : MapStyleTable::terrain3dNight.ground).name();
    // mapSheet gets the template before arg() fills it, so the start data never passes through it.
    // Both values go in by one arg() call, so a "%2" inside the first would stay as it is.
    return mapSheet(QStringLiteral(
               "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<link rel=\"stylesheet\" href=\"/dist/maplibre-gl.css\">"
               "<style>html,body{margin:0;height:100%;overflow:hidden;background:%1;color:@text;font-family:sans-serif}"
               "#map{position:absolute;inset:0}#fixes{position:absolute;inset:0;pointer-events:none;overflow:hidden}"
               ".fix{position:absolute;left:-6px;top:-6px;display:flex;align-items:center;gap:4px;white-space:nowrap}"
               ".fix .dot{width:9px;height:9px;border-radius:50%;background:@procedure;border:1.5px solid @bright;pointer-events:auto;cursor:pointer}"
               ".fix.missed .dot{background:@missed}.fix .text{display:none;font:bold 11px sans-serif;color:@text;text-shadow:0 0 3px @glass}"
               ".fix .dot:hover+.text{display:inline}"
               "#offline{display:none;position:absolute;inset:0;align-items:center;justify-content:center;color:@muted}"
               ".maplibregl-popup-content{background:@popup;border:1px solid @quiet;box-shadow:0 0 14px @accent/59;"
               "color:@text;white-space:pre-line;border-radius:8px}"
               ".maplibregl-popup-tip{border-top-color:@quiet!important;border-bottom-color:@quiet!important}"
               ".maplibregl-popup-close-button{color:@text}</style>"
               "<script src=\"/qwebchannel.js\"></script>"
               "<script src=\"/dist/maplibre-gl.js\"></script>"
               "<script src=\"/heli_models.js\"></script>"
               "<script src=\"/host_channel.js\"></script>"
               "</head><body><div id=\"map\"></div><div id=\"fixes\"></div>"
               "<div id=\"offline\">The 3D view needs an internet connection.</div>"
               "<script>window.__terrain3dStart = %2;</script>"
               "<script src=\"/terrain3d.js\"></script></body></html>\n"))
        .arg(background, jsonForScript(start));
}

QByteArray style(bool day)
{
    // The shipped base map: the offline packs' vector tiles over a plain ground colour.
    const MapStyleTable::Terrain3dColours& c = day ? MapStyleTable::terrain3dDay : MapStyleTable::terrain3dNight;
    const auto css = [](QRgb rgb) { return toJson(QColor::fromRgba(rgb).name()); };
    // The map library draws layers in list order: the ground first, the region outlines last, over
    // the region fills.
    JsonArray layers;
    layers.push_back(JsonObject{{"id", "background"}, {"type", "background"},
                                {"paint", JsonObject{{"background-color", css(c.ground)}}}});
    layers.push_back(terrain3dPageLayer("water", "fill", JsonObject{{"fill-color", css(c.water)}}, "water"));
    layers.push_back(terrain3dPageLayer("regions-fill", "fill",
                                        JsonObject{{"fill-color", css(c.regionsFill)}, {"fill-opacity", 0.6}}, "regions"));
    layers.push_back(terrain3dPageLayer("regions-line", "line",
                                        JsonObject{{"line-color", css(c.regionsLine)}, {"line-width", 1}}, "regions"));
    // maxzoom is the deepest tile level requested; closer in, the map library enlarges the level
    // 15 tiles.
    const JsonObject base{{"type", "vector"},
                          {"tiles", JsonArray{"appfile://tiles/vector/{z}/{x}/{y}.pbf"}},
                          {"maxzoom", 15},
                          {"attribution", "Region outlines: ISTAT via Openpolis (CC BY 4.0)"}};
    const JsonObject out{{"version", 8},
                         {"name", day ? "liberty" : "dark"},
                         {"glyphs", "appfile://fonts/{fontstack}/{range}.pbf"},
                         {"sources", JsonObject{{"base", base}}},
                         {"layers", std::move(layers)}};
    return JsonText::serialize(out);
}

std::optional<PageFile> pageFile(const QString& path, const QString& pageHtml, const TileSource& tiles)
{
    const auto resource = [](const char* name, const char* mime) -> std::optional<PageFile> {
        auto data = terrain3dPageResource(QString::fromLatin1(name));
        if (!data) return std::nullopt;
        return PageFile{mime, std::move(*data)};
    };
    if (path == u"/index.html") return PageFile{"text/html", pageHtml.toUtf8()};
    if (path == u"/terrain3d.js") return resource("terrain3d.js", "application/javascript");
    if (path == u"/heli_models.js") return resource("heli_models.js", "application/javascript");
    if (path == u"/host_channel.js") return resource("host_channel.js", "application/javascript");
    if (path == u"/dist/maplibre-gl.js") return resource("maplibre-gl.js", "application/javascript");
    if (path == u"/dist/maplibre-gl.css") return resource("maplibre-gl.css", "text/css");
    if (path == u"/styles/liberty" || path == u"/styles/dark") return PageFile{"application/json", style(path.endsWith(u"liberty"))};
    static const QRegularExpression tile(QStringLiteral("^/(?:tiles/(vector)/(\\d{1,2})/(\\d{1,6})/(\\d{1,6})\\.pbf|"
                                                        "elevation-tiles-prod/(terrarium)/(\\d{1,2})/(\\d{1,6})/(\\d{1,6})\\.png)$"));
    const QRegularExpressionMatch m = tile.match(path);
    if (!m.hasMatch() || !tiles) return std::nullopt;
    // Group numbers run on across both alternatives of the pattern: a vector path fills groups 1
    // to 4, a terrain path groups 5 to 8. The three groups after the first are z, x and y, so
    // "/tiles/vector/3/4/2.pbf" gives first 1, z 3, x 4 and y 2.
    const int first = m.captured(1).isEmpty() ? 5 : 1;
    const int z = m.captured(first + 1).toInt(), x = m.captured(first + 2).toInt(), y = m.captured(first + 3).toInt();
    // Two digits allow a zoom of 99, so the limit of 22 is tested before the shifts that rely on
    // it. At zoom 3 columns and rows run from 0 to 7, and x 8 gives no file.
    if (z > 22 || x >= (1 << z) || y >= (1 << z)) return std::nullopt;
    const QString kind = first == 1 ? QStringLiteral("vector") : QStringLiteral("terrain");
    std::optional<QByteArray> bytes = tiles(kind, z, x, y);
    // A source that answers with no bytes counts as having no tile.
    if (!bytes || bytes->isEmpty()) return std::nullopt;
    return PageFile{first == 1 ? QByteArray("application/x-protobuf") : QByteArray("image/png"), std::move(*bytes)};
}

} // namespace Terrain3d
