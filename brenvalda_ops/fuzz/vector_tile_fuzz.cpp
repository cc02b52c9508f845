// Map tiles as they come from the server or an offline pack: any bytes decode to a tile or fail
// with a VectorTileError; anything else (an assertion of the protobuf reader, a sanitizer
// report, a layer without its extent) ends the run.
#include "ui/map/vector_tile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const VectorTile tile = VectorTiles::decode(bytes);
        for (const VectorLayer& layer : tile.layers) {
            if (layer.extent <= 0) std::abort();
            for (const VectorFeature& feature : layer.features)
                for (const QList<QPointF>& part : feature.parts)
                    if (part.isEmpty()) std::abort();
        }
    } catch (const VectorTileError&) {
    }
    return 0;
}
