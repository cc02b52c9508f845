#pragma once

// The 3D model of a scan as the server sends it (binary glTF): one triangle mesh or point cloud
// with a colour per vertex and, for meshes, an optional texture atlas. Only the one primitive
// layout the scan builder writes is read; this is not a general glTF loader.

#include <QByteArray>
#include <QList>

#include <array>
#include <optional>
#include <stdexcept>

class ScanModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScanModel {
    QList<float> positions;              // x, y, z per vertex, metres, y up
    QByteArray colors;                   // r, g, b, a per vertex
    std::optional<QList<quint32>> indices; // 3 per triangle; absent for a point cloud
    std::optional<QList<float>> uvs;     // u, v per vertex (0,0 = top-left of the image)
    std::optional<QByteArray> atlas;     // the encoded texture image as stored

    // ScanModelError with the reason for a file that cannot be read; never a partial model.
    static ScanModel fromGlb(const QByteArray& bytes);

    qsizetype vertexCount() const { return positions.size() / 3; }
    bool isPointCloud() const { return !indices.has_value(); }
    bool isTextured() const { return uvs && atlas && indices; }
    // Minimum x, y, z then maximum x, y, z; zeros without vertices. NaN never counts.
    std::array<double, 6> bounds() const;
};
