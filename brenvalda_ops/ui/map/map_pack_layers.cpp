#include "ui/map/map_pack_layers.h"

#include "ui/map/pressure_centres.h"
#include "ui/map/vector_tile.h"
#include "ui/map/vector_tile_source.h"

#include <QBuffer>
#include <QDebug>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

QString mapPackLayersCoordinate(double v)
{
    QString text = QString::number(v, 'g', 12);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))) text += QStringLiteral(".0");
    return text;
}

void mapPackLayersPaintMark(QPainter& p, const QRectF& box, bool high, long pressure)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(box.center().x() - 15, box.top() + 4, 30, 30);
    p.setBrush(QColor(0xE60A1424));
    p.setPen(QPen(QColor::fromRgba(high ? 0xFF4DA3FF : 0xFFFF6B6B), 2));
    p.drawEllipse(circle);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(circle, Qt::AlignCenter, high ? QStringLiteral("H") : QStringLiteral("L"));
    font.setPixelSize(10);
    p.setFont(font);
    p.drawText(QRectF(box.left(), circle.bottom(), box.width(), box.bottom() - circle.bottom()), Qt::AlignHCenter | Qt::AlignTop,
               QString::number(pressure));
}

} // namespace

namespace MapPackLayers {

QString pressureKey(const PressureCentre& centre)
{
    return QStringLiteral("pressure-") + (centre.high ? QStringLiteral("H") : QStringLiteral("L")) + QStringLiteral("-")
           + mapPackLayersCoordinate(centre.point.lat) + QStringLiteral("-") + mapPackLayersCoordinate(centre.point.lon);
}

QString pressureTip(const std::optional<QDateTime>& loadedAt, const QDateTime& now)
{
    if (!loadedAt) return QStringLiteral("Pressure");
    return QStringLiteral("Updated ") + PressureCentres::ago(*loadedAt, now);
}

MapLayer pressureLayer(const QList<PressureCentre>& centres, const std::optional<QDateTime>& loadedAt, const QDateTime& now,
                       double zoom)
{
    MapLayer layer{.key = QStringLiteral("pressure")};
    if (zoom > 8) return layer;
    const QString tip = pressureTip(loadedAt, now);
    for (const PressureCentre& c : centres) {
        const bool high = c.high;
        // Rounded half away from zero.
        const long hpa = std::lround(c.pressure);
        layer.markers.append(MapMarker{.point = c.point, .size = {54, 54}, .key = pressureKey(c),
                                       .paint = [high, hpa](QPainter& p, const QRectF& box) { mapPackLayersPaintMark(p, box, high, hpa); },
                                       // A long press or right click tells how old the centres are.
                                       .onOptions = [tip](QPoint global) { QToolTip::showText(global, tip); },
                                       .passThrough = true});
    }
    return layer;
}

QImage renderTile(const VectorStyle& style, const QByteArray& plainBytes, int zoom, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const VectorTile tile = VectorTiles::decode(plainBytes);
    QHash<QString, const VectorTile*> tiles;
    for (const QString& source : style.sources) tiles.insert(source, &tile);
    if (tiles.isEmpty()) tiles.insert(QStringLiteral("protomaps"), &tile);
    QPainter painter(&image);
    VectorRenderer::paint(painter, QRectF(0, 0, size, size), style, tiles, zoom);
    return image;
}

MapTileLayer::Fetch vectorFetch(std::shared_ptr<const PackVectorProvider> provider, std::shared_ptr<const VectorStyle> style,
                                std::shared_ptr<VectorTileCache> cache)
{
    return [provider, style, cache](TileId id) -> QCoro::Task<QByteArray> {
        if (id.z > PackVectorProvider::maxZoom) co_return QByteArray();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QByteArray bytes;
        if (const std::optional<QByteArray> kept = cache ? cache->get(id, now) : std::nullopt) {
            bytes = *kept;
        } else {
            try {
                bytes = co_await provider->provide(id);
            } catch (const std::exception& e) {
                qDebug().noquote() << e.what();
                co_return QByteArray();
            }
            if (cache) cache->put(id, bytes, now);
        }
        // An empty tile is still the style's background (the open sea), unless the style has none.
        if (bytes.isEmpty() && std::none_of(style->layers.begin(), style->layers.end(), [](const VectorStyleLayer& l) {
                return l.visible && l.type == QLatin1String("background");
            }))
            co_return QByteArray();
        QImage image;
        try {
            image = renderTile(*style, bytes, id.z);
        } catch (const std::exception& e) {
            qDebug().noquote() << "Tile" << PackVectorProvider::tileKey(id) << e.what();
            co_return QByteArray();
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        co_return png;
    };
}

} // namespace MapPackLayers
