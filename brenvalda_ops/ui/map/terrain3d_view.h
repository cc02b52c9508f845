#pragma once

// The app side of the 3D terrain view beside the page bridge: touchpad pinch and pan turned
// into page scripts, and the helicopter body meshes handed to a page in pieces.

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct TouchpadPanZoom;

// Pinch and slide of one touchpad pan-zoom gesture, as the page's zoom and pan calls.
class Terrain3dGestures {
public:
    using Runner = std::function<void(const QString& script)>;
    explicit Terrain3dGestures(Runner runner) : runner_(std::move(runner)) {}

    // Start and end of a gesture.
    void reset();
    void update(const TouchpadPanZoom& step);

private:
    Runner runner_;
    double lastScale_ = 1;
    QPointF lastPan_;
};

// One body mesh: the page-script meta object and the mesh bytes as Base64.
struct HeliMesh {
    QString type;
    QString meta;
    QString base64;
};

namespace HeliMeshes {

constexpr int pieceChars = 60'000;

// The built-in meshes, "aw169" then "aw139".
const std::vector<HeliMesh>& builtIn();
// A mesh of the given vertices and triangles in the page's binary layout: positions in
// millimetres (16-bit), normals (8-bit), one colour per vertex (rgb) or a palette index.
struct Vertex {
    double x, y, z;    // metres
    double nx, ny, nz; // unit normal
    int r, g, b;       // 0 … 255, or r as the palette index
};
QByteArray encode(const std::vector<Vertex>& vertices, const std::vector<unsigned>& indices, bool rgb);

} // namespace HeliMeshes

// The page scripts that deliver the meshes of the wanted types, in the table's order.
QStringList heliMeshScripts(const QStringList& wanted, const std::vector<HeliMesh>& table = HeliMeshes::builtIn());
