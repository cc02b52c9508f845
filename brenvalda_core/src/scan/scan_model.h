#pragma once

// The 3D model of a scan as the server sends it (binary glTF). Only what the floor plan needs
// is read here: the vertex positions (x, y, z in metres, y up) and their bounds.

#include <QByteArray>
#include <QList>

#include <array>
#include <stdexcept>

class ScanModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScanModel {
    QByteArray bytes;
    QList<float> positions;

    // ScanModelError for bytes that are no binary glTF 2.0 file.
    static ScanModel fromGlb(const QByteArray& bytes);
    // Minimum x, y, z then maximum x, y, z; zeros without vertices.
    std::array<double, 6> bounds() const;
};
