// A scan's 3D model as the server sends it: any bytes read into a model that keeps the reader's
// promises (three positions, four colour bytes and, when textured, two texture coordinates per
// vertex; whole triangles of indices below the vertex count) or fail with ScanModelError.

#include "scan/scan_model.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const ScanModel model = ScanModel::fromGlb(bytes);
        const qsizetype vertices = model.vertexCount();
        if (model.positions.size() != vertices * 3 || model.colors.size() != vertices * 4) __builtin_trap();
        if (model.uvs.has_value() != model.atlas.has_value()) __builtin_trap();
        if (model.uvs && model.uvs->size() != vertices * 2) __builtin_trap();
        if (model.indices) {
            if (model.indices->size() % 3 != 0) __builtin_trap();
            for (const quint32 index : *model.indices)
                if (index >= quint32(vertices)) __builtin_trap();
        }
        (void)model.bounds();
    } catch (const ScanModelError&) {
    }
    return 0;
}
