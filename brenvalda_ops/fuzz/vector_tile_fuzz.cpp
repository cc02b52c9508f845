// Map tiles as they come from the server or an offline pack: any bytes decode to a tile or fail
// with a VectorTileError, whole or of some layers; anything else (an assertion of the protobuf
// reader, a sanitizer report, a layer without its extent) ends the run. The lines decoded are
// drawn as a tile's roads are, clipped into a small image.
#include "ui/map/vector_tile.h"
#include "ui/widgets/line_raster.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const VectorTile tile = VectorTiles::decode(bytes);
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (const VectorLayer& layer : tile.layers) {
            if (layer.extent <= 0) std::abort();
            const double scale = 64.0 / layer.extent;
            QList<QLineF> lines;
            for (const VectorFeature& feature : layer.features)
                for (const QList<QPointF>& part : feature.parts) {
                    if (part.isEmpty()) std::abort();
                    for (qsizetype i = 1; i < part.size(); ++i) lines.append(QLineF(part[i - 1] * scale, part[i] * scale));
                }
            LineRaster::segments(image, lines, Qt::red, 3, QRect(8, 8, 48, 48));
        }
    } catch (const VectorTileError&) {
    }
    try {
        VectorTiles::decode(bytes, {QStringLiteral("roads"), QStringLiteral("a")});
    } catch (const VectorTileError&) {
    }
    return 0;
}
