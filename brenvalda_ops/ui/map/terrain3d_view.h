#pragma once

// The app side of the 3D terrain view beside the page bridge: touchpad pinch and pan turned
// into page scripts, and the helicopter body meshes handed to a page in pieces.

#include "ui/map/terrain3d_bridge.h"
#include "ui/map/terrain3d_page.h"

#include <QByteArray>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QStackedLayout;
class Repo;
class WebViewFactory;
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

// The first camera of the page.
struct Terrain3dCamera {
    GeoPoint center;
    double zoom = 8;
    double bearing = 0;
    double pitch = 65;
};

// The 3D terrain view: a spinner while the page starts, then the page in the host's web view
// (or the reason it could not start); the inputs go to the page as they change.
class Terrain3dView : public QWidget {
    Q_OBJECT

public:
    Terrain3dView(const Repo& store, Terrain3dCamera camera, Terrain3dInputs inputs, Terrain3dEvents events, QWidget* parent = nullptr);
    ~Terrain3dView() override;

    // The host's web views for the store's screens; without them the view cannot start.
    static void setWebViews(const Repo& store, WebViewFactory* factory);
    static WebViewFactory* webViews(const Repo& store);
    static bool available(const Repo& store);
    // Where the page's tiles come from; none: the page has no base map tiles or terrain.
    static void setTiles(const Repo& store, Terrain3d::TileSource tiles);

    // New inputs from the owner: only what changed reaches the page.
    void setInputs(Terrain3dInputs inputs);
    void setCamera(const GeoPoint& centre, double zoom);
    void follow(const QString& id);

    const Terrain3dBridge& bridge() const { return *bridge_; }
    const std::optional<QString>& error() const { return error_; }
    // The page was handed to the web view, which is shown.
    bool loaded() const { return loaded_; }
    QWidget* webWidget() const;

Q_SIGNALS:
    // The person pressed "Back to the 2D map" under a failure.
    void backToMap();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class PageHolder;
    void start(const Terrain3dCamera& camera);
    void fail(const QString& text);
    void watchGestures(QWidget* widget);
    void setPaused(bool paused);
    void run(const QString& script);

    const Repo& store_;
    Terrain3dEvents events_;
    std::unique_ptr<Terrain3dBridge> bridge_;
    std::unique_ptr<Terrain3dGestures> gestures_;
    std::unique_ptr<PageHolder> page_;
    QStackedLayout* stack_ = nullptr;
    QLabel* errorText_ = nullptr;
    std::optional<QString> error_;
    bool loaded_ = false;
    double pinchScale_ = 1;
};
