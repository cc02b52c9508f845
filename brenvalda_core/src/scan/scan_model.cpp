#include "scan/scan_model.h"

#include <QtEndian>

#include <algorithm>

ScanModel ScanModel::fromGlb(const QByteArray& bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("glTF")) throw ScanModelError("The 3D model is no binary glTF file");
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    if (qFromLittleEndian<quint32>(data + 4) != 2) throw ScanModelError("The 3D model is no glTF 2.0 file");
    if (qFromLittleEndian<quint32>(data + 8) > static_cast<quint32>(bytes.size()))
        throw ScanModelError("The 3D model is cut short");
    ScanModel model;
    model.bytes = bytes;
    return model;
}

std::array<double, 6> ScanModel::bounds() const
{
    if (positions.size() < 3) return {0, 0, 0, 0, 0, 0};
    std::array<double, 6> b{positions[0], positions[1], positions[2], positions[0], positions[1], positions[2]};
    for (qsizetype i = 0; i + 2 < positions.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            b[k] = std::min<double>(b[k], positions[i + k]);
            b[k + 3] = std::max<double>(b[k + 3], positions[i + k]);
        }
    return b;
}
