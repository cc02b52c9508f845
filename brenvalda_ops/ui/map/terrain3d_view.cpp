/*
 * Runs the 3D map page inside a widget and turns touchpad gestures and body meshes into scripts
 * for it. The web view factory and the tile source are kept per store and have to be set before a
 * view is constructed, since the constructor starts the page at once. From then on inputs, camera
 * and follow calls go through the bridge, whose scripts reach the page by run(), while messages
 * from the page come back to the bridge. Any failure ends in fail(), which swaps the page for a
 * text and tells the owner later.
 */
#include "ui/map/terrain3d_view.h"
#include "ui/theme/map_look.h"

#include "ui/map/heli_mesh_shapes.h"

#include "services/platform/plugin_registry.h"
#include "services/repo.h"
#include "services/store_state.h"
#include "ui/widgets/zoom_pan_view.h"

#include <QChildEvent>
#include <QLabel>
#include <QNativeGestureEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <QtEndian>

#include <algorithm>
#include <cmath>

// Has to run between gestures, because update() measures each step against the last one and a new
// gesture counts its scale from 1 again.
void Terrain3dGestures::reset()
{
    lastScale_ = 1;
    lastPan_ = {};
}

void Terrain3dGestures::update(const TouchpadPanZoom& step)
{
    // Steps carry the scale since the gesture began, while the page is sent differences. A map
    // zoom level doubles the scale, hence the base 2 logarithm: steps of 2 and then 4 each send a
    // zoom of 1. A scale of zero or less is passed over, which keeps lastScale_ positive and the
    // logarithm defined.
    if (step.scale > 0 && step.scale != lastScale_) {
        const double zoom = std::log2(step.scale / lastScale_);
        lastScale_ = step.scale;
        runner_(QStringLiteral("window.pinchZoom(%1,%2,%3);").arg(zoom).arg(step.position.x()).arg(step.position.y()));
    }
    const QPointF slide = touchpadSlide(step);
    // The slide is a running total too; only what was added since the last script is sent, and
    // nothing when it stands still.
    const QPointF delta = slide - lastPan_;
    if (delta != QPointF()) {
        lastPan_ = slide;
        runner_(QStringLiteral("window.touchpadPan(%1,%2);").arg(delta.x()).arg(delta.y()));
    }
}

namespace HeliMeshes {

// The buffer holds one block per attribute: 6 bytes of position for each vertex, then 3 of normal,
// then 3 of colour or 1 of palette index, then the indices at 2 bytes each. Numbers are
// little-endian whatever the machine. Indices are cut to 16 bits, so a mesh may hold at most 65536
// vertices.
QByteArray encode(const std::vector<Vertex>& vertices, const std::vector<unsigned>& indices, bool rgb)
{
    const qsizetype n = qsizetype(vertices.size());
    const qsizetype colourEnd = rgb ? 12 * n : 10 * n;
    // Rounds up to a multiple of 4 so that the 16-bit indices start aligned. Three palette
    // vertices end at byte 30 and their indices start at 32; the bytes between stay zero.
    const qsizetype indexAt = (colourEnd + 3) / 4 * 4;
    QByteArray out(indexAt + 2 * qsizetype(indices.size()), '\0');
    char* d = out.data();
    for (qsizetype v = 0; v < n; ++v) {
        const Vertex& p = vertices[size_t(v)];
        const double xyz[3] = {p.x, p.y, p.z}, normal[3] = {p.nx, p.ny, p.nz};
        for (int k = 0; k < 3; ++k) {
            // Millimetres in 16 bits reach from -32.768 m to 32.767 m; a coordinate beyond that is
            // held at the limit instead of wrapping round to the other side.
            qToLittleEndian<qint16>(qint16(std::clamp(std::lround(xyz[k] * 1000), -32768L, 32767L)), d + 6 * v + 2 * k);
            d[6 * n + 3 * v + k] = char(qint8(std::clamp(std::lround(normal[k] * 127), -127L, 127L)));
        }
        if (rgb) {
            d[9 * n + 3 * v] = char(p.r);
            d[9 * n + 3 * v + 1] = char(p.g);
            d[9 * n + 3 * v + 2] = char(p.b);
        } else {
            d[9 * n + v] = char(p.r);
        }
    }
    for (size_t i = 0; i < indices.size(); ++i) qToLittleEndian<quint16>(quint16(indices[i]), d + indexAt + 2 * qsizetype(i));
    return out;
}

} // namespace

namespace {

// Each paint as a vertex colour, and as its index in the palette of the palette type's meta.
struct TerrainPaint {
    HeliMeshes::BodyPaint paint;
    std::array<int, 3> rgb;
    // A position in the "pal" list that terrainBuiltInMesh writes. Entries 2, 3 and 7 of that list
    // are not named here, but taking one out would shift the colours after it.
    int palette;
};
constexpr TerrainPaint terrainPaints[] = {
    {HeliMeshes::BodyPaint::body, {238, 240, 244}, 0},  {HeliMeshes::BodyPaint::glass, {22, 30, 44}, 5},
    {HeliMeshes::BodyPaint::stripe, {200, 32, 30}, 4},  {HeliMeshes::BodyPaint::belly, {112, 117, 126}, 8},
    {HeliMeshes::BodyPaint::gear, {26, 27, 30}, 1},     {HeliMeshes::BodyPaint::dark, {52, 55, 62}, 6},
    {HeliMeshes::BodyPaint::red, {230, 20, 20}, 9},     {HeliMeshes::BodyPaint::green, {20, 220, 60}, 10},
};

const TerrainPaint& terrainPaintOf(HeliMeshes::BodyPaint paint)
{
    for (const TerrainPaint& p : terrainPaints)
        if (p.paint == paint) return p;
    // A paint without a row of its own is drawn as the body colour.
    return terrainPaints[0];
}

HeliMesh terrainBuiltInMesh(const QString& type, const HeliMeshes::BodyShape& shape, bool rgb)
{
    const HeliMeshes::BodyMesh mesh = HeliMeshes::body(shape, [rgb](HeliMeshes::BodyPaint paint) {
        const TerrainPaint& p = terrainPaintOf(paint);
        // In the palette form the index travels in the red slot, the only one encode() reads when
        // rgb is false.
        return rgb ? p.rgb : std::array<int, 3>{p.palette, 0, 0};
    });
    // The meta text is a script object, not JSON: its keys have no quotes. "wide: false" goes with
    // the 16-bit indices of encode(), and n and i give the counts from which the blocks of the
    // buffer can be located.
    QString meta = QStringLiteral("{n: %1, i: %2, wide: false, ").arg(mesh.vertices.size()).arg(mesh.indices.size());
    if (rgb) {
        meta += QStringLiteral("rgb: true}");
    } else {
        meta += QStringLiteral("pal: [[0.92, 0.93, 0.95], [0.07, 0.07, 0.08], [0.55, 0.57, 0.6], [0.04, 0.04, 0.045], "
                               "[0.1, 0.35, 0.85], [0.02, 0.035, 0.07], [0.1, 0.11, 0.13], [0.95, 0.62, 0.1], "
                               "[0.42, 0.44, 0.48], [1.0, 0.05, 0.05], [0.05, 0.9, 0.2]]}");
    }
    return {type, meta, QString::fromLatin1(HeliMeshes::encode(mesh.vertices, mesh.indices, rgb).toBase64())};
}

} // namespace

namespace HeliMeshes {

const std::vector<HeliMesh>& builtIn()
{
    // Built on the first call and kept until the program ends, so references into the table stay
    // valid.
    static const std::vector<HeliMesh> table{
        terrainBuiltInMesh(QStringLiteral("aw169"), {.noseX = 4.9, .tailHubX = -7.34, .tailHubZ = 3.55, .mainHubZ = 3.94}, true),
        terrainBuiltInMesh(QStringLiteral("aw139"),
                           {.noseX = 5.4, .tailHubX = -8.4, .tailHubZ = 3.65, .mainHubZ = 3.45, .cabinHalfWidth = 1.08,
                            .cabinBottom = 0.5, .cabinTop = 2.2, .stabiliserSpan = 1.45, .sponsons = true},
                           false)};
    return table;
}

} // namespace HeliMeshes

QStringList heliMeshScripts(const QStringList& wanted, const std::vector<HeliMesh>& table)
{
    QStringList out;
    for (const HeliMesh& mesh : table) {
        if (!wanted.contains(mesh.type)) continue;
        // Rounds up, so 130,000 characters make pieces of 60,000, 60,000 and 10,000. The piece
        // length is a multiple of 4, so each cut falls between whole Base64 groups. A mesh without
        // data has no pieces and sends only the closing call.
        const qsizetype total = (mesh.base64.size() + HeliMeshes::pieceChars - 1) / HeliMeshes::pieceChars;
        for (qsizetype p = 0; p < total; ++p)
            out << QStringLiteral("window.heliMeshPart('%1', %2, '%3', %4, %5);")
                       .arg(mesh.type, p == 0 ? mesh.meta : QStringLiteral("null"),
                            mesh.base64.mid(p * HeliMeshes::pieceChars, HeliMeshes::pieceChars))
                       .arg(p)
                       .arg(total);
        out << QStringLiteral("window.heliMeshDone('%1');").arg(mesh.type);
    }
    return out;
}

namespace {

struct Terrain3dHost {
    // Not owned here: the factory has to outlive the views that use it.
    WebViewFactory* factory = nullptr;
    Terrain3d::TileSource tiles;
};

Terrain3dHost& terrain3dHost(const Repo& store) { return StoreState::of<Terrain3dHost>(store); }

} // namespace

// Defined here so that the header can do with a forward declaration of WebViewFactory.
class Terrain3dView::PageHolder {
public:
    std::unique_ptr<WebViewFactory::AppPage> page;
};

void Terrain3dView::setWebViews(const Repo& store, WebViewFactory* factory) { terrain3dHost(store).factory = factory; }
WebViewFactory* Terrain3dView::webViews(const Repo& store) { return terrain3dHost(store).factory; }
bool Terrain3dView::available(const Repo& store)
{
    WebViewFactory* f = terrain3dHost(store).factory;
    return f && f->available();
}
void Terrain3dView::setTiles(const Repo& store, Terrain3d::TileSource tiles) { terrain3dHost(store).tiles = std::move(tiles); }

Terrain3dView::Terrain3dView(const Repo& store, Terrain3dCamera camera, Terrain3dInputs inputs, Terrain3dEvents events, QWidget* parent)
    : QWidget(parent), store_(store), events_(std::move(events)), page_(std::make_unique<PageHolder>())
{
    setObjectName(QStringLiteral("terrain3d-view"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, MapLook::current().glass);
    setPalette(p);
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    auto* spinner = new QWidget(this);
    spinner->setObjectName(QStringLiteral("terrain-progress"));
    auto* spinLayout = new QVBoxLayout(spinner);
    auto* bar = new QProgressBar(spinner);
    // An empty range makes the bar a busy indicator without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 4);
    spinLayout->addWidget(bar, 0, Qt::AlignCenter);
    stack_->addWidget(spinner);
    // A failure in place of the page, with the way back to the map.
    auto* failure = new QWidget(this);
    failure->setObjectName(QStringLiteral("terrain-failure"));
    auto* failureLayout = new QVBoxLayout(failure);
    failureLayout->addStretch();
    errorText_ = new QLabel(failure);
    errorText_->setObjectName(QStringLiteral("terrain-error"));
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setWordWrap(true);
    errorText_->setStyleSheet(mapSheet(QStringLiteral("color: @text;")));
    failureLayout->addWidget(errorText_);
    auto* back = new QPushButton(QStringLiteral("Back to the 2D map"), failure);
    back->setObjectName(QStringLiteral("terrain-back"));
    connect(back, &QPushButton::clicked, this, &Terrain3dView::backToMap);
    failureLayout->addWidget(back, 0, Qt::AlignCenter);
    failureLayout->addStretch();
    stack_->addWidget(failure);

    // The bridge gets a copy of the handlers in which onError leads to fail(); events_ keeps the
    // owner's own handler, which fail() calls in the end.
    Terrain3dEvents handlers = events_;
    // The page says so when it cannot draw (no WebGL).
    handlers.onError = [this](const QString& text) { fail(text); };
    bridge_ = std::make_unique<Terrain3dBridge>(std::move(inputs), std::move(handlers), [this](const QString& s) { run(s); });
    gestures_ = std::make_unique<Terrain3dGestures>([this](const QString& s) {
        // Until the bridge is ready the page may not have its gesture functions yet, so earlier
        // gestures are dropped.
        if (bridge_->ready()) run(s);
    });
    // Comes last: start() reads the inputs from the bridge and may call fail(), which needs the
    // stack and the error label.
    start(camera);
}

Terrain3dView::~Terrain3dView()
{
    // The web view goes first: no message may reach a half-destroyed view.
    page_->page.reset();
}

QWidget* Terrain3dView::webWidget() const { return page_->page ? page_->page->widget() : nullptr; }

void Terrain3dView::run(const QString& script)
{
    // Scripts sent before a page exists, or after its making failed, are dropped.
    if (page_->page) page_->page->runScript(script);
}

void Terrain3dView::start(const Terrain3dCamera& camera)
{
    WebViewFactory* factory = terrain3dHost(store_).factory;
    if (!factory || !factory->available() || !factory->version()) {
        fail(QStringLiteral("The web engine is not installed"));
        return;
    }
    const Terrain3dInputs& in = bridge_->inputs();
    const QString page = Terrain3d::html(camera.center, in.day, in.planning, camera.bearing, camera.pitch, camera.zoom);
    Terrain3d::TileSource tiles = terrain3dHost(store_).tiles;
    WebViewFactory::AppPageSpec spec;
    spec.background = MapLook::current().glass;
    // The page text and the tile source are held by value, so a later setTiles() affects only
    // views started after it.
    spec.file = [page, tiles](const QString& path) -> std::optional<WebViewFactory::PageFile> {
        std::optional<Terrain3d::PageFile> f = Terrain3d::pageFile(path, page, tiles);
        if (!f) return std::nullopt;
        return WebViewFactory::PageFile{f->mimeType, f->data};
    };
    // The callbacks belong to the page and may be called late, so they hold a guarded pointer that
    // turns null with the view.
    QPointer<Terrain3dView> self(this);
    spec.onMessage = [self](const QString& message) {
        if (self) self->bridge_->onMessage(message);
    };
    // The page's process ended: the view says why in its place, and the map goes on.
    spec.onEnded = [self](const QString& why) {
        if (self) self->fail(why);
    };
    QString why;
    page_->page = factory->createAppPage(this, std::move(spec), &why);
    if (!page_->page) {
        fail(why.isEmpty() ? QStringLiteral("The web view could not be made") : why);
        return;
    }
    QWidget* web = page_->page->widget();
    stack_->addWidget(web);
    stack_->setCurrentWidget(web);
    watchGestures(web);
    loaded_ = true;
}

void Terrain3dView::fail(const QString& text)
{
    // The first failure stays; later ones, often its consequences, neither change the text nor
    // reach the owner again.
    if (error_) return;
    error_ = text;
    errorText_->setText(QStringLiteral("The 3D view could not start: ") + text);
    stack_->setCurrentWidget(errorText_->parentWidget());
    // The owner hears of it after this frame, once the view is in its place.
    QPointer<Terrain3dView> self(this);
    QTimer::singleShot(0, this, [self, text] {
        if (self && self->events_.onError) self->events_.onError(text);
    });
}

void Terrain3dView::watchGestures(QWidget* widget)
{
    widget->installEventFilter(this);
    // Covers the children the web widget has by now; eventFilter adds those that are created
    // later.
    for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

bool Terrain3dView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) child->installEventFilter(this);
    } else if (event->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        // The filter sits on several nested widgets, each with its own coordinates, so the
        // position is mapped to this view before it goes to the page.
        const QPointF at = w ? QPointF(w->mapTo(this, g->position().toPoint())) : g->position();
        switch (g->gestureType()) {
        case Qt::BeginNativeGesture:
        case Qt::EndNativeGesture:
            // Both go back to 1 together. If only one did, the first step of the next pinch would
            // make the map jump.
            gestures_->reset();
            pinchScale_ = 1;
            return true;
        case Qt::ZoomNativeGesture:
            // Qt reports each pinch step as a relative change, so the factors are multiplied: two
            // steps of 0.1 give 1.1 and then 1.21, and update() sends the same zoom for both.
            // Returning true keeps the event from the web widget, which would otherwise handle the
            // pinch as well.
            pinchScale_ *= 1 + g->value();
            gestures_->update(TouchpadPanZoom{.pan = {}, .position = at, .scale = pinchScale_});
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Terrain3dView::setPaused(bool paused)
{
    // The bridge holds the paused state, so repeated show or hide events do nothing.
    if (paused == bridge_->paused()) return;
    bridge_->setPaused(paused);
    if (page_->page) page_->page->setSuspended(paused);
}

void Terrain3dView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setPaused(false);
}

void Terrain3dView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    setPaused(true);
}

void Terrain3dView::setInputs(Terrain3dInputs inputs) { bridge_->update(std::move(inputs)); }
void Terrain3dView::setCamera(const GeoPoint& centre, double zoom) { bridge_->setCamera(centre, zoom); }
void Terrain3dView::follow(const QString& id) { bridge_->follow(id); }
