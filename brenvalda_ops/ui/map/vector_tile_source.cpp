/*
 * Answers map tiles for the offline vector layers, keeps tile bytes on disk and builds the styles
 * that draw them. A request tries the pack lookup first and goes to the server only when no pack
 * has the tile and the online check says yes. Both ways end in unpack(), so callers get plain
 * bytes. The disk cache stands apart: provide() does not consult it, its callers pass in the
 * clock, and the files' modification times are its only record of age.
 */
#include "ui/map/vector_tile_source.h"
#include "ui/theme/map_look.h"

#include "services/gzip_body.h"
#include "services/offline_maps/offline_maps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QtEndian>


// The lookup may outlive the manager, so it holds a QPointer, which turns null when the manager is
// deleted; from then on no tile counts as held.
PackVectorProvider::PackLookup PackVectorProvider::fromPacks(PackManager* manager)
{
    return [packs = QPointer<PackManager>(manager)](const TileId& tile) -> std::optional<QByteArray> {
        if (!packs) return std::nullopt;
        return packs->tile(QStringLiteral("vector"), PackTileKey{tile.z, tile.x, tile.y});
    };
}

PackVectorProvider::PackVectorProvider(PackLookup packs, ServerBatch server, std::function<bool()> online)
    : packs_(std::move(packs)), server_(std::move(server)), online_(std::move(online))
{
}

QString PackVectorProvider::tileKey(const TileId& tile)
{
    return QStringLiteral("z=%1,x=%2,y=%3").arg(tile.z).arg(tile.x).arg(tile.y);
}

QByteArray PackVectorProvider::unpack(const QByteArray& bytes)
{
    if (!GzipBody::isGzip(bytes)) return bytes;
    QString error;
    std::optional<QByteArray> out = GzipBody::inflate(bytes, maxUnpacked, &error);
    if (!out) throw VectorTileError("gzip: " + error.toStdString());
    return *std::move(out);
}

QByteArray PackVectorProvider::readTileRecord(const QByteArray& reply)
{
    if (reply.size() < 4) throw VectorTileError("short answer");
    // The length is signed: FF FF FF FF reads as -1 and gives an empty tile, as 0 does. For 00 00
    // 00 05 the reply needs at least 9 bytes, and whatever follows them is ignored.
    const qint32 length = qFromBigEndian<qint32>(reply.constData());
    if (length <= 0) return {};
    // Widened to 64 bits, because 4 plus a length near 2147483647 would overflow 32 bits.
    if (reply.size() < 4 + qint64(length)) throw VectorTileError("short answer");
    return reply.mid(4, length);
}

QCoro::Task<QByteArray> PackVectorProvider::provide(TileId tile) const
{
    const QString key = tileKey(tile);
    if (packs_) {
        // The optional is tested, not the bytes, so an empty tile from a pack is an answer and the
        // server is not asked.
        if (std::optional<QByteArray> bytes = packs_(tile)) co_return unpack(*bytes);
    }
    if (!server_ || !online_ || !online_())
        throw VectorTileError(QStringLiteral("Tile %1 is not in an offline map").arg(key).toStdString());
    QString failure;
    QByteArray body;
    try {
        const QByteArray reply = co_await server_(tile);
        body = unpack(readTileRecord(reply));
    } catch (const std::exception& e) {
        // Kept as text and thrown again below with the tile's key in front, so a short reply or
        // bad gzip data names its tile.
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) throw VectorTileError(QStringLiteral("Tile %1: %2").arg(key, failure).toStdString());
    co_return body;
}

VectorTileCache::VectorTileCache(QString folder, qint64 maxBytes, qint64 lifeSeconds)
    : folder_(std::move(folder)), maxBytes_(maxBytes), lifeSeconds_(lifeSeconds)
{
    QDir().mkpath(folder_);
}

QString VectorTileCache::pathOf(const TileId& tile) const
{
    return folder_ + QStringLiteral("/%1-%2-%3.tile").arg(tile.z).arg(tile.x).arg(tile.y);
}

std::optional<QByteArray> VectorTileCache::get(const TileId& tile, const QDateTime& now) const
{
    const QString path = pathOf(tile);
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    // An entry aged exactly lifeSeconds_ is already too old.
    if (info.lastModified().secsTo(now) >= lifeSeconds_) {
        QFile::remove(path);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

void VectorTileCache::put(const TileId& tile, const QByteArray& bytes, const QDateTime& now)
{
    // Bytes over the whole limit would not survive trim(), which would first delete every older
    // entry.
    if (bytes.size() > maxBytes_) return;
    QSaveFile file(pathOf(tile));
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(bytes);
    if (!file.commit()) return;
    // The file's time becomes the caller's now, since get() and trim() judge age by it. ReadWrite
    // opens the file without emptying it, as WriteOnly would.
    QFile stamped(pathOf(tile));
    if (stamped.open(QIODevice::ReadWrite)) stamped.setFileTime(now, QFileDevice::FileModificationTime);
    trim();
}

qint64 VectorTileCache::bytes() const
{
    qint64 total = 0;
    for (const QFileInfo& info : QDir(folder_).entryInfoList({QStringLiteral("*.tile")}, QDir::Files)) total += info.size();
    return total;
}

void VectorTileCache::trim()
{
    // Time sorts newest first, so Reversed puts the oldest in front. With a limit of 100 and sizes
    // 40, 50 and 30 from the oldest on, the total of 120 drops to 80 after one deletion and the
    // loop stops.
    QFileInfoList files = QDir(folder_).entryInfoList({QStringLiteral("*.tile")}, QDir::Files, QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo& info : files) total += info.size();
    for (const QFileInfo& info : files) {
        if (total <= maxBytes_) break;
        total -= info.size();
        QFile::remove(info.filePath());
    }
}

namespace OfflineVectorStyles {

QVariantMap woodsStyle()
{
    const QVariantList filter{QStringLiteral("in"), QStringLiteral("kind"), QStringLiteral("forest"), QStringLiteral("wood")};
    QVariantList layers;
    for (const char* source : {"landuse", "natural"})
        layers.append(QVariantMap{{"id", QStringLiteral("woods-") + QLatin1String(source)},
                                  {"type", "fill"},
                                  {"source", "protomaps"},
                                  {"source-layer", QLatin1String(source)},
                                  {"filter", filter},
                                  {"paint", QVariantMap{{"fill-color", QColor::fromRgba(MapStyleTable::woods).name()}, {"fill-opacity", 0.28}}}});
    // The edges come after both fills, so by the style format's layer order they paint over them.
    for (const char* source : {"landuse", "natural"})
        layers.append(QVariantMap{{"id", QStringLiteral("woods-edge-") + QLatin1String(source)},
                                  {"type", "line"},
                                  {"source", "protomaps"},
                                  {"source-layer", QLatin1String(source)},
                                  {"filter", filter},
                                  {"paint", QVariantMap{{"line-color", QColor::fromRgba(MapStyleTable::woods).name()}, {"line-opacity", 0.55}, {"line-width", 1.2}}}});
    return QVariantMap{{"version", 8},
                       {"name", "woods"},
                       {"sources", QVariantMap{{"protomaps", QVariantMap{{"type", "vector"}}}}},
                       {"layers", layers}};
}

VectorStyle woodsTheme()
{
    return VectorStyle::read(woodsStyle());
}

VectorStyle offlineTheme(bool night)
{
    QFile file(night ? QStringLiteral(":/assets/map/offline_style_night.json") : QStringLiteral(":/assets/map/offline_style.json"));
    if (!file.open(QIODevice::ReadOnly)) throw VectorTileError("Offline map style: cannot open " + file.fileName().toStdString());
    return VectorStyle::read(file.readAll());
}

} // namespace OfflineVectorStyles
