/*
 * Turns pointer, wheel, key and gesture input into camera changes and paints the map: background,
 * tile layers, underlay, then each layer's shapes with that layer's markers above them. Shapes are
 * drawn once into a picture that later frames copy; while the map moves, an outdated picture is
 * stretched into place and a worker job draws its replacement. Camera changes pass through
 * setCamera, which clamps them; moved() marks movement, and settle(), called directly or by its
 * timer, ends it. layers_, contents_ and pictures_ share their indexes and are replaced together.
 * A content number ties a picture to the shapes it shows, so a late worker result for replaced
 * shapes is dropped.
 */
#include "ui/widgets/map_view.h"

#include "ui/theme/screen_colours.h"
#include "ui/widgets/line_raster.h"
#include "ui/widgets/map_threads.h"
#include "ui/widgets/map_tiles.h"
#include "ui/widgets/paint_kit.h"

#include <QFontMetricsF>
#include <QFutureWatcher>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QPinchGesture>
#include <QRegion>
#include <QThreadPool>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <QtConcurrent/qtconcurrenttask.h>

#include <algorithm>
#include <cmath>

// update() works with differences from the last totals it saw, so a new gesture has to start from
// scale 1 and no slide. MapView::event resets its own running totals at the same moment; resetting
// only one side would make the next update jump.
void TouchpadZoom::reset()
{
    lastScale_ = 1;
    lastSlide_ = {};
}

// Scale and offset are totals since the gesture began, and only their change since the last call
// is applied, zoom first and then the slide. Going from scale 1 to 2 adds log2(2) = 1 zoom level,
// and a second report of 2 adds nothing.
MapCamera TouchpadZoom::update(const MapCamera& camera, const QSizeF& view, double scale, const QPointF& offset,
                               const QPointF& pointer, double minZoom, double maxZoom)
{
    MapCamera next = camera;
    // A scale of zero or less has no usable logarithm and is skipped, leaving lastScale_ as it
    // was.
    if (scale > 0 && scale != lastScale_) {
        const double zoom = std::clamp(camera.zoom + std::log2(scale / lastScale_), minZoom, maxZoom);
        // Remembered even when the zoom was clamped, so that turning back at a limit answers at
        // once: at a maximum of 18, going from scale 2 to 4 stays at 18, and back to 2 gives 17.
        lastScale_ = scale;
        next = MapProjection::zoomAbout(camera, view, pointer, zoom);
    }
    // Qt reports the pan of a pinch without a shift about the view's origin, so the slide is
    // the offset itself.
    const QPointF slide = offset;
    const QPointF delta = slide - lastSlide_;
    lastSlide_ = slide;
    if (!delta.isNull()) next = MapProjection::panBy(next, delta);
    return next;
}

MapView::MapView(QWidget* parent) : QWidget(parent), background_(ScreenColours::now().mapGroundNight)
{
    // The zoom and arrow keys in keyPressEvent need the keyboard focus, which can come by click or
    // by Tab.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Map"));
    // Its picture moves under its edges: a marker's label may stand partly past them.
    setProperty("pans", true);
    // Without tracking, moves arrive only while a button is held, and hovered() would not be
    // emitted.
    setMouseTracking(true);
    // Qt no longer clears the widget before a paint, so render() has to cover the whole area
    // itself, which its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(40, 40);
    longPress_.setSingleShot(true);
    longPress_.setInterval(longPressMillis);
    // Runs only for a press that is still held and has not become a drag. longPressed_ is set
    // before any handler is called, so that the release that follows is not taken for a tap as
    // well. Markers are asked from the top down: one without passThrough ends the search if it has
    // either handler, even if that is only onTap.
    connect(&longPress_, &QTimer::timeout, this, [this] {
        if (!pressAt_ || dragging_) return;
        longPressed_ = true;
        const QPointF at = *pressAt_;
        const QPoint global = mapToGlobal(at.toPoint());
        for (const MapMarker* m : hitsAt(at)) {
            if (m->onOptions) {
                m->onOptions(global);
                if (!m->passThrough) return;
            } else if (!m->passThrough && m->onTap) {
                return;
            }
        }
        Q_EMIT secondaryTapped(toGeo(at), global);
    });
    grabGesture(Qt::PinchGesture);
    // Single shot and restarted by each moved(), so it fires once, settleMillis after the last
    // movement.
    settle_.setSingleShot(true);
    settle_.setInterval(settleMillis);
    connect(&settle_, &QTimer::timeout, this, &MapView::settle);
}

MapView::~MapView() = default;

// Called after each step of a drag, glide, wheel turn or gesture. The restarted timer ends the
// movement for input that has no clear end of its own, such as the wheel.
void MapView::moved()
{
    moving_ = true;
    settle_.start();
}

void MapView::settle()
{
    settle_.stop();
    // With neither flag set there is no movement to end, and a repaint would be wasted.
    if (!moving_ && !settling_) return;
    moving_ = false;
    settling_ = true;
    update();
}

// The latitude is held to the projection's range and the zoom to the present limits; the longitude
// is taken as given. It does not stop a running animation, because the animation's own steps come
// through here: callers that take over the camera stop it first.
void MapView::setCamera(const MapCamera& camera)
{
    MapCamera next{{std::clamp(camera.centre.lat, -MapProjection::maxLatitude, MapProjection::maxLatitude),
                    camera.centre.lon},
                   std::clamp(camera.zoom, minZoom_, maxZoom_)};
    // Compared after clamping, so asking for zoom 20 at a limit of 18 while already at 18 neither
    // repaints nor signals. A listener may hand the camera it received straight back without
    // starting a loop.
    if (next == camera_) return;
    camera_ = next;
    update();
    Q_EMIT cameraChanged(camera_);
}

// Moves the centre in a straight line over the projected map while the zoom changes by the same
// fraction. Whatever animation was running is dropped where it stands. A duration of zero or less
// jumps there at once.
void MapView::animateTo(const MapCamera& target, int millis)
{
    stopAnimation();
    if (millis <= 0) {
        setCamera(target);
        return;
    }
    const MapCamera start = camera_;
    // Clamped before the start so that the zoom runs evenly to its end: from 15 towards 25 with a
    // limit of 18, half way is 16.5. Unclamped, half way would be 20, already stuck at the limit.
    const double endZoom = std::clamp(target.zoom, minZoom_, maxZoom_);
    // Both ends are projected at zoom 0, a plane that stays the same while the camera's zoom
    // changes, so points between them can be mixed directly.
    const QPointF a = MapProjection::project(start.centre, 0), b = MapProjection::project(target.centre, 0);
    animation_ = new QVariantAnimation(this);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(millis);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this, start, endZoom, a, b](const QVariant& v) {
        const double t = v.toDouble();
        const QPointF c = a + (b - a) * t;
        setCamera({MapProjection::unproject(c, 0), start.zoom + (endZoom - start.zoom) * t});
        moved();
    });
    connect(animation_, &QVariantAnimation::finished, this, [this, target, endZoom] {
        // Sets the target itself, as the last step came through projecting and back and may differ
        // by rounding.
        setCamera({target.centre, endZoom});
        // The animation is still emitting this signal, so it is deleted later and not here. The
        // pointer is cleared before settle(), so that the map counts as no longer animated.
        animation_->deleteLater();
        animation_ = nullptr;
        settle();
    });
    animation_->start();
}

void MapView::finishAnimation()
{
    if (!animation_) return;
    // Reaching the end of its time makes a running animation stop and emit finished, whose handler
    // sets the final camera and clears animation_. The check on the next line covers an animation
    // that did not get that far.
    animation_->setCurrentTime(animation_->duration());
    if (animation_) stopAnimation();
}

// Leaves the camera at the last step. The pointer is cleared and the signals are disconnected
// before stop(), so that no handler can move the map on to the target any more.
void MapView::stopAnimation()
{
    if (!animation_) return;
    QVariantAnimation* a = animation_;
    animation_ = nullptr;
    a->disconnect(this);
    a->stop();
    a->deleteLater();
}

// The caller's zoom range is narrowed by the map's own: a wish for at most 20 on a map limited to
// 18 becomes 18. When nothing can be fitted it returns false and leaves both the camera and a
// running animation alone.
bool MapView::fitPoints(const QList<GeoPoint>& points, const MapFitOptions& options)
{
    MapFitOptions limited = options;
    limited.minZoom = std::max(options.minZoom, minZoom_);
    limited.maxZoom = std::min(options.maxZoom, maxZoom_);
    const auto fitted = MapProjection::fit(points, size(), limited);
    if (!fitted) return false;
    stopAnimation();
    setCamera(*fitted);
    return true;
}

void MapView::setZoomLimits(double minZoom, double maxZoom)
{
    minZoom_ = minZoom;
    // The maximum is raised to the minimum when it lies below it, since std::clamp needs an
    // ordered range: 10 and 5 become 10 to 10. Setting the present camera again then brings its
    // zoom inside the new limits.
    maxZoom_ = std::max(minZoom, maxZoom);
    setCamera(camera_);
}

void MapView::setBackground(const QColor& colour)
{
    if (background_ == colour) return;
    background_ = colour;
    update();
}

// The old layers are disconnected first, so that a layer found in both lists is not connected
// twice and a removed one no longer repaints this view. The layers are not deleted here.
void MapView::setTileLayers(QList<MapTileLayer*> layers)
{
    for (MapTileLayer* t : tiles_)
        if (t) disconnect(t, nullptr, this, nullptr);
    tiles_ = std::move(layers);
    for (MapTileLayer* t : tiles_)
        if (t) connect(t, &MapTileLayer::changed, this, qOverload<>(&QWidget::update));
    update();
}

namespace {

// Compares what decides the picture, and leaves the markers out: they are painted on every frame,
// so a change of markers alone keeps the picture. Opacity counts because it is drawn into the
// pixels.
bool mapViewSameShapes(const MapLayer& a, const MapLayer& b)
{
    return a.opacity == b.opacity && a.minZoom == b.minZoom && a.polygons == b.polygons && a.circles == b.circles &&
           a.lines == b.lines;
}

// The box of a polygon's label: as wide as its text in the font (the application's, on the map), at least 160.
double mapViewLabelWidth(const QFont& font, const QString& label) { return std::max(160.0, QFontMetricsF(font).horizontalAdvance(label) + 4); }

bool mapViewHasShapes(const MapLayer& layer)
{
    return !layer.polygons.isEmpty() || !layer.circles.isEmpty() || !layer.lines.isEmpty();
}

} // namespace

void MapView::setLayers(QList<MapLayer> layers)
{
    // Screens hand over all their layers on every change; a layer whose shapes are the same
    // as before (at its place, or under its key) keeps its picture.
    std::vector<quint64> contents(static_cast<std::size_t>(layers.size()), 0);
    std::vector<ShapePicture> pictures(static_cast<std::size_t>(layers.size()));
    std::vector<bool> taken(static_cast<std::size_t>(layers_.size()), false);
    // The same place with the same key is tried first, then any place with that key; a layer
    // without a key can match only at its own place. When keys a, b become b, a, the new first
    // layer takes the old picture 1 and the second takes picture 0.
    for (qsizetype i = 0; i < layers.size(); ++i) {
        qsizetype match = -1;
        if (i < layers_.size() && layers_[i].key == layers[i].key) match = i;
        else if (!layers[i].key.isEmpty())
            for (qsizetype j = 0; j < layers_.size() && match < 0; ++j)
                if (!taken[std::size_t(j)] && layers_[j].key == layers[i].key) match = j;
        const auto at = std::size_t(i);
        if (match >= 0 && !taken[std::size_t(match)] && mapViewSameShapes(layers_[match], layers[i])) {
            // A picture is moved out of the old list, so it can go to one new layer only, even
            // when keys repeat.
            taken[std::size_t(match)] = true;
            contents[at] = contents_[std::size_t(match)];
            pictures[at] = std::move(pictures_[std::size_t(match)]);
        } else {
            // A fresh number marks the shapes as new: no older picture and no result of a running
            // job will match it.
            contents[at] = nextContent_++;
        }
    }
    layers_ = std::move(layers);
    contents_ = std::move(contents);
    pictures_ = std::move(pictures);
    update();
}

// The function runs in every render, above the tiles and below the shapes, and is given the whole
// view even when only a part is repainted. An empty function removes the underlay.
void MapView::setUnderlay(std::function<void(QPainter&, const QRectF&)> paint)
{
    underlay_ = std::move(paint);
    update();
}

QPointF MapView::toScreen(const GeoPoint& point) const { return MapProjection::toScreen(camera_, size(), point); }

GeoPoint MapView::toGeo(const QPointF& screen) const { return MapProjection::toGeo(camera_, size(), screen); }

// The alignment names the edge of the box that stands on the anchor, which is the point on screen
// plus the offset. For an anchor at x 100 and a width of 20, the box starts at 90 when centred, at
// 100 with AlignLeft and at 80 with AlignRight. drawMarkers places markers by the same rule; the
// two have to agree, or taps would miss what is seen.
QRectF MapView::markerBox(const MapMarker& marker) const
{
    const QPointF p = toScreen(marker.point) + marker.offset;
    const double w = marker.size.width(), h = marker.size.height();
    double x = p.x() - w / 2, y = p.y() - h / 2;
    if (marker.alignment & Qt::AlignLeft) x = p.x();
    else if (marker.alignment & Qt::AlignRight) x = p.x() - w;
    if (marker.alignment & Qt::AlignTop) y = p.y();
    else if (marker.alignment & Qt::AlignBottom) y = p.y() - h;
    return {x, y, w, h};
}

// Walks layers and markers against their painting order, so the topmost hit comes first. The list
// ends at the first marker without passThrough, which hides those below it. The pointers lead into
// layers_ and hold only until setLayers replaces it.
QList<const MapMarker*> MapView::hitsAt(const QPointF& position) const
{
    QList<const MapMarker*> hits;
    for (auto layer = layers_.crbegin(); layer != layers_.crend(); ++layer) {
        if (camera_.zoom < layer->minZoom) continue;
        for (auto m = layer->markers.crbegin(); m != layer->markers.crend(); ++m) {
            if (!m->onTap && !m->onOptions) continue;
            const QRectF box = markerBox(*m);
            // A hitBox is given relative to the marker box's top left corner; an empty one means
            // the whole box.
            const QRectF hit = m->hitBox.isEmpty() ? box : m->hitBox.translated(box.topLeft());
            if (!hit.contains(position)) continue;
            hits.append(&*m);
            if (!m->passThrough) return hits;
        }
    }
    return hits;
}

const MapMarker* MapView::markerAt(const QPointF& position) const
{
    const QList<const MapMarker*> hits = hitsAt(position);
    return hits.isEmpty() ? nullptr : hits.first();
}

// Emits ready() once in the widget's life, when it first has both a width and a height. It is
// tried on resize and on show, so it does not matter which of them comes with a usable size.
void MapView::checkReady()
{
    if (ready_ || width() <= 0 || height() <= 0) return;
    ready_ = true;
    Q_EMIT ready();
}

void MapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    checkReady();
}

void MapView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    checkReady();
}

void MapView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The pulse asks for a few small boxes spread over the view: each is drawn under a clip of
    // its own, so that what the layers blend is that box and not all that lies between them.
    const QRegion& region = event->region();
    if (region.rectCount() <= 1) return render(painter, event->rect());
    for (const QRect& part : region) {
        painter.save();
        painter.setClipRect(part);
        render(painter, part);
        painter.restore();
    }
}

// The largest step count among markers that paint, or 0 when none pulses. Layers hidden at the
// present zoom count too.
int MapView::pulseSteps() const
{
    int steps = 0;
    for (const MapLayer& layer : layers_)
        for (const MapMarker& marker : layer.markers)
            if (marker.paint) steps = std::max(steps, marker.pulseSteps);
    return steps;
}

// Repaints only what the pulse changed: a marker whose phase stays within the same one of its own
// steps is left alone, as are hidden layers and boxes outside the view.
void MapView::updatePulse(double from, double to)
{
    const QRectF area(QPointF(0, 0), QSizeF(size()));
    QRegion changed;
    for (const MapLayer& layer : layers_) {
        if (layer.opacity <= 0 || camera_.zoom < layer.minZoom) continue;
        for (const MapMarker& marker : layer.markers) {
            if (marker.pulseSteps <= 0 || !marker.paint) continue;
            if (mapPulseStep(from, marker.pulseSteps) == mapPulseStep(to, marker.pulseSteps)) continue;
            const QRectF box = markerBox(marker);
            const QRectF part = (marker.pulseBox.isEmpty() ? box : marker.pulseBox.translated(box.topLeft())) & area;
            // Whole pixels around the antialiased edge.
            if (!part.isEmpty()) changed += part.toAlignedRect().adjusted(-1, -1, 1, 1);
        }
    }
    if (!changed.isEmpty()) update(changed);
}

// Paints one part of the view and also keeps the picture cache up to date: outdated pictures are
// replaced here or handed to a job.
void MapView::render(QPainter& painter, const QRect& dirty)
{
    const QRectF area(QPointF(0, 0), QSizeF(size()));
    painter.fillRect(area, background_);
    for (MapTileLayer* t : tiles_)
        if (t) t->paint(painter, camera_, size(), moving());
    if (underlay_) underlay_(painter, area);
    painter.setRenderHint(QPainter::Antialiasing);
    // The place of the projected world's zero point in the widget; adding it to a projected point
    // gives the screen position. In a view of 800 by 600 centred on world pixel (5000, 3000) it is
    // (-4600, -2700), so world pixel (5010, 3000) appears at (410, 300).
    const QPointF origin = QPointF(width() / 2.0, height() / 2.0) - MapProjection::project(camera_.centre, camera_.zoom);
    // Two pixels wider than the dirty part, so that antialiased edges just outside it are still
    // drawn. An empty dirty rectangle means the whole view.
    const QRectF view = (dirty.isEmpty() ? area : QRectF(dirty) & area).adjusted(-2, -2, 2, 2);
    const qreal ratio = std::max<qreal>(1, painter.device() ? painter.device()->devicePixelRatioF() : 1);
    bool later = false;
    for (qsizetype i = 0; i < layers_.size(); ++i) {
        const MapLayer& layer = layers_[i];
        if (layer.opacity <= 0 || camera_.zoom < layer.minZoom) continue;
        if (mapViewHasShapes(layer)) {
            ShapePicture& picture = pictures_[std::size_t(i)];
            const quint64 content = contents_[std::size_t(i)];
            const bool stale = !exact(picture, content, origin, ratio);
            if (stale && moving() && picture.content == content && picture.ratio == ratio) {
                // While the map moves the old picture stands in, scaled to the zoom and moved
                // to where its shapes are now.
                later = true;
                if (!picture.image.isNull()) {
                    // World pixels double with each zoom level: a picture made at 14 and shown at
                    // 15 has scale 2, so both its corner's world position and its size double. Its
                    // labels are not painted while it stands in.
                    const double scale = std::exp2(camera_.zoom - picture.zoom);
                    const QSizeF logical = QSizeF(picture.image.size()) / ratio * scale;
                    painter.save();
                    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
                    painter.drawImage(QRectF(origin + picture.worldTopLeft * scale, logical), picture.image);
                    painter.restore();
                }
            } else {
                if (stale) {
                    picture = drawShapes(layer, content, camera_.zoom, origin, size(), ratio);
                    ++shapeDraws_;
                }
                if (!picture.image.isNull()) {
                    painter.drawImage(QRectF(origin + picture.worldTopLeft, QSizeF(picture.image.size()) / ratio), picture.image);
                    // The labels are kept beside the picture and painted over it at the same
                    // corner, so they are not part of the copied pixels.
                    PaintedLabels::replay(painter, picture.labels, origin + picture.worldTopLeft);
                }
            }
        }
        if (!layer.markers.isEmpty()) {
            painter.save();
            // Opacity is set here for the markers only; the shapes already carry it in their
            // picture.
            painter.setOpacity(layer.opacity);
            drawMarkers(painter, layer, origin, view);
            painter.restore();
        }
    }
    if (later) drawShapesLater(ratio);
    else if (settling_ && !drawing_) settling_ = false;
}

// Tells whether a picture can be copied as it is: same shapes, zoom and pixel ratio, a corner on a
// whole device pixel, and the view inside the covered area.
bool MapView::exact(const ShapePicture& picture, quint64 content, QPointF origin, qreal ratio) const
{
    if (picture.content != content || picture.zoom != camera_.zoom || picture.ratio != ratio) return false;
    // Copied pixel for pixel, while the view lies within what the picture was drawn for.
    const QPointF corner = (origin + picture.worldTopLeft) * ratio;
    // A corner between pixels would have to be resampled and would blur. At ratio 1 a pan by 12
    // pixels keeps a whole corner whole, and one by 12.5 does not; at ratio 2 both do.
    if (std::abs(corner.x() - std::round(corner.x())) > 1e-6 || std::abs(corner.y() - std::round(corner.y())) > 1e-6) return false;
    // The view in world pixels. Because covered is larger than the view it was drawn for, short
    // pans pass this test without a new drawing.
    const QRectF shown(-origin, QSizeF(size()));
    return picture.covered.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(shown);
}

// Everything a worker needs, copied from the widget, so that the drawing shares no state with it.
// The worker fills done, which the widget's thread reads only after the finished signal.
struct MapView::ShapeJob {
    struct Item {
        std::size_t index;
        quint64 content;
        MapLayer layer;
    };
    std::vector<Item> items;
    double zoom = 0;
    QPointF origin;
    QSizeF view;
    qreal ratio = 1;
    std::vector<std::pair<std::size_t, ShapePicture>> done;
};

void MapView::drawShapesLater(qreal ratio)
{
    // One job at a time. A request made meanwhile is not lost: the end of the job repaints, and
    // that render starts another if a picture is still outdated.
    if (drawing_) return;
    auto job = std::make_shared<ShapeJob>();
    job->zoom = camera_.zoom;
    job->origin = QPointF(width() / 2.0, height() / 2.0) - MapProjection::project(camera_.centre, camera_.zoom);
    job->view = size();
    job->ratio = ratio;
    for (std::size_t i = 0; i < pictures_.size(); ++i) {
        const MapLayer& layer = layers_[qsizetype(i)];
        if (layer.opacity <= 0 || camera_.zoom < layer.minZoom || !mapViewHasShapes(layer)) continue;
        if (exact(pictures_[i], contents_[i], job->origin, ratio)) continue;
        // The shapes only: markers paint through the screens' own code, on this thread.
        job->items.push_back({i, contents_[i], MapLayer{.polygons = layer.polygons, .circles = layer.circles, .lines = layer.lines,
                                                         .opacity = layer.opacity, .minZoom = layer.minZoom}});
    }
    if (job->items.empty()) return;
    drawing_ = job;
    // A child of the widget, so the finished handler runs on the widget's thread and goes away
    // with the widget. The handler is connected before setFuture, so that a quick job's signal is
    // not missed.
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, job] {
        watcher->deleteLater();
        if (drawing_ != job) return;
        drawing_.reset();
        for (auto& [index, picture] : job->done) {
            // The layers may have been replaced while the job ran. If index 2 was drawn as content
            // 7 and now holds content 9, the picture is dropped; so is one whose layer moved to
            // another index.
            if (index >= contents_.size() || contents_[index] != picture.content) continue;
            pictures_[index] = std::move(picture);
            ++shapeDraws_;
        }
        update();
    });
    // The task holds only the shared job and not the widget, so it can run to its end even if the
    // widget is gone.
    watcher->setFuture(QtConcurrent::task([job] {
                           for (ShapeJob::Item& item : job->items)
                               job->done.emplace_back(item.index, drawShapes(item.layer, item.content, job->zoom, job->origin,
                                                                             job->view, job->ratio));
                       })
                           .withPriority(1)
                           .onThreadPool(*MapThreads::painting())
                           .spawn());
}

// Uses only its arguments, so it can run in a paint or on a worker thread. When no shape reaches
// the covered area the image stays null, but content, zoom and ratio are still filled in for
// render() to compare.
MapView::ShapePicture MapView::drawShapes(const MapLayer& layer, quint64 content, double zoom, QPointF origin, QSizeF view,
                                          qreal ratio)
{
    constexpr int margin = 160;
    ShapePicture out;
    out.content = content;
    out.zoom = zoom;
    out.ratio = ratio;
    const QRectF around = QRectF(QPointF(0, 0), view).adjusted(-margin, -margin, margin, margin);
    // Kept in world pixels, which do not change as the map pans. A view 800 wide is covered from
    // -160 to 960, so it can pan 160 pixels either way before the picture runs out.
    out.covered = around.translated(-origin);
    // Only the part the shapes cover gets pixels: a route or a few circles take a small picture.
    QRectF reach;
    const auto at = [&](const GeoPoint& p) { return MapProjection::project(p, zoom) + origin; };
    // The pad leaves room for the stroke, which reaches outside the shape by half its width, and
    // for its soft edge.
    const auto extend = [&](const QRectF& box, double pad) { reach = reach.united(box.adjusted(-pad, -pad, pad, pad)); };
    // Made on the map's painting threads: the labels' font is this thread's alone.
    const QFont labelFont = fontOfItsOwn(QFont());
    for (const MapPolygon& polygon : layer.polygons) {
        // A label stands at the centroid, inside the ring's box, and reaches half its width aside
        // (at least 80 px), with its halo.
        const double aside = polygon.label.isEmpty() ? 0 : mapViewLabelWidth(labelFont, polygon.label) / 2 + 1;
        const double above = polygon.label.isEmpty() ? 0 : 11;
        for (const QList<GeoPoint>& ring : polygon.rings) {
            QPolygonF screen;
            for (const GeoPoint& p : ring) screen.append(at(p));
            extend(screen.boundingRect().adjusted(-aside, -above, aside, above), polygon.borderWidth + 2);
        }
    }
    for (const MapCircle& circle : layer.circles) {
        const double r = circle.radiusMetres / MapProjection::metresPerPixel(circle.centre.lat, zoom);
        const QPointF c = at(circle.centre);
        extend(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), circle.borderWidth + 2);
    }
    for (const MapPolyline& line : layer.lines) {
        QPolygonF screen;
        for (const GeoPoint& p : line.points) screen.append(at(p));
        extend(screen.boundingRect(), line.width + 2);
    }
    // Cutting to the covered area bounds the image however large the shapes become at deep zooms.
    // Rounding out to whole pixels keeps the corner on the view's pixel grid.
    const QRect box = reach.intersected(around).toAlignedRect();
    if (box.isEmpty()) return out;
    out.worldTopLeft = QPointF(box.topLeft()) - origin;
    out.image = QImage(box.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    // With the ratio set before painting starts, the painter takes logical coordinates: a box of
    // 300 by 200 at ratio 2 has 600 by 400 pixels but is still painted as 300 by 200.
    out.image.setDevicePixelRatio(ratio);
    // A new QImage has undefined pixels, so it has to be cleared first.
    out.image.fill(Qt::transparent);
    MapThreads::paintUnsplit([&] {
        const PaintedLabels::Recording recording;
        QPainter p(&out.image);
        p.setFont(labelFont);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-QPointF(box.topLeft()));
        p.setOpacity(layer.opacity);
        paintShapes(p, layer, zoom, origin, QRectF(box).adjusted(-2, -2, 2, 2));
        // The painter has to let go of the image before strokeLines writes to it directly.
        p.end();
        out.labels = recording.labels();
        // Above the areas and circles, as before; the polygons' labels replay above all.
        strokeLines(out.image, layer, zoom, origin, QPointF(box.topLeft()), ratio);
    });
    return out;
}

void MapView::paintShapes(QPainter& painter, const MapLayer& layer, double zoom, QPointF origin, const QRectF& view)
{
    const auto at = [&](const GeoPoint& p) { return MapProjection::project(p, zoom) + origin; };
    for (const MapPolygon& polygon : layer.polygons) {
        QPainterPath path;
        // With the odd-even rule a ring inside another cuts a hole, whichever way either of them
        // runs.
        path.setFillRule(Qt::OddEvenFill);
        for (const QList<GeoPoint>& ring : polygon.rings) {
            if (ring.size() < 3) continue;
            QPolygonF screen;
            screen.reserve(ring.size() + 1);
            for (const GeoPoint& p : ring) screen.append(at(p));
            screen.append(screen.first());
            path.addPolygon(screen);
        }
        // The box of the whole path decides, so a polygon that cannot touch the picture costs no
        // painting.
        if (path.isEmpty() || !path.boundingRect().intersects(view)) continue;
        QPen pen(polygon.border, polygon.borderWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        // A pen of width 0 still draws a one pixel line in Qt, so a polygon without a border needs
        // NoPen.
        painter.setPen(polygon.borderWidth > 0 ? pen : QPen(Qt::NoPen));
        painter.setBrush(polygon.fill);
        painter.drawPath(path);
        if (!polygon.label.isEmpty() && !polygon.rings.isEmpty()) {
            // Area centroid of the outer ring on screen.
            const QList<GeoPoint>& ring = polygon.rings.first();
            // The sum a is twice the signed area, so the centroid is the weighted sum divided by
            // 3a; the sign cancels, and the ring may run either way. The square (0,0), (10,0),
            // (10,10), (0,10) gives a = 200 and cx = 3000, hence 3000 / 600 = 5.
            double a = 0, cx = 0, cy = 0;
            for (qsizetype i = 0; i < ring.size(); ++i) {
                const QPointF p = at(ring[i]), q = at(ring[(i + 1) % ring.size()]);
                const double cross = p.x() * q.y() - q.x() * p.y();
                a += cross, cx += (p.x() + q.x()) * cross, cy += (p.y() + q.y()) * cross;
            }
            // A ring without area, such as points on one line, has no such centroid, and the label
            // goes to its first point.
            QPointF centre = std::abs(a) > 1e-9 ? QPointF(cx / (3 * a), cy / (3 * a)) : at(ring.first());
            painter.setPen(polygon.labelColour);
            const double wide = mapViewLabelWidth(painter.font(), polygon.label);
            const QRectF box(centre.x() - wide / 2, centre.y() - 10, wide, 20);
            if (polygon.labelHalo.isValid()) paintHaloLabel(painter, box, Qt::AlignCenter, polygon.label, polygon.labelHalo);
            else paintLabel(painter, box, Qt::AlignCenter, polygon.label);
        }
    }

    for (const MapCircle& circle : layer.circles) {
        // The radius in metres becomes pixels by the scale at the centre's own latitude: 100 m at
        // 0.5 m per pixel is 200 pixels.
        const double r = circle.radiusMetres / MapProjection::metresPerPixel(circle.centre.lat, zoom);
        const QPointF c = at(circle.centre);
        if (!QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r).intersects(view)) continue;
        painter.setPen(circle.borderWidth > 0 ? QPen(circle.border, circle.borderWidth) : QPen(Qt::NoPen));
        painter.setBrush(circle.fill);
        painter.drawEllipse(c, r, r);
    }
}

// A line wholly outside the picture draws nothing: the drawing itself leaves it at its box.
void MapView::strokeLines(QImage& image, const MapLayer& layer, double zoom, QPointF origin, QPointF topLeft, qreal ratio)
{
    const auto at = [&](const GeoPoint& p) { return MapProjection::project(p, zoom) + origin; };
    for (const MapPolyline& line : layer.lines) {
        if (line.points.size() < 2 || line.width <= 0) continue;
        QPolygonF screen;
        screen.reserve(line.points.size());
        for (const GeoPoint& p : line.points) screen.append(at(p));
        // Lines go straight onto the image's own pixels, without a painter to apply the ratio, so
        // widths, dashes and points are all multiplied by it here.
        LineRaster::Stroke stroke{.colour = line.colour, .width = line.width * ratio};
        if (!line.dashes.isEmpty()) {
            double stretch = 1;
            if (line.fitDashes) {
                double length = 0, period = 0;
                for (qsizetype i = 1; i < screen.size(); ++i) length += QLineF(screen[i - 1], screen[i]).length();
                for (double d : line.dashes) period += d;
                // Stretches the pattern so that a whole number of periods fills the line. For a
                // length of 104 and dashes of 6 and 4 the period 10 fits 10.4 times, rounded to
                // 10, so the stretch is 1.04. A line shorter than half a period still gets one,
                // squeezed to fit.
                if (period > 0 && length > 0) stretch = length / (std::max(1.0, std::round(length / period)) * period);
            }
            for (double d : line.dashes) stroke.dashes.append(d * stretch * ratio);
        }
        for (QPointF& p : screen) p = (p - topLeft) * ratio;
        LineRaster::stroke(image, screen, stroke, layer.opacity);
    }
}

void MapView::drawMarkers(QPainter& painter, const MapLayer& layer, QPointF origin, const QRectF& view) const
{
    const double zoom = camera_.zoom;
    for (const MapMarker& marker : layer.markers) {
        // A marker without a paint function draws nothing, yet hitsAt can still find it.
        if (!marker.paint) continue;
        const QPointF p = MapProjection::project(marker.point, zoom) + origin + marker.offset;
        const double w = marker.size.width(), h = marker.size.height();
        double x = p.x() - w / 2, y = p.y() - h / 2;
        if (marker.alignment & Qt::AlignLeft) x = p.x();
        else if (marker.alignment & Qt::AlignRight) x = p.x() - w;
        if (marker.alignment & Qt::AlignTop) y = p.y();
        else if (marker.alignment & Qt::AlignBottom) y = p.y() - h;
        if (!QRectF(x, y, w, h).intersects(view)) continue;
        painter.save();
        // The marker paints in coordinates that start at its own corner; save and restore keep its
        // pen, brush and other changes from reaching the next marker.
        painter.translate(x, y);
        marker.paint(painter, QRectF(0, 0, w, h));
        painter.restore();
    }
}

void MapView::mousePressEvent(QMouseEvent* event)
{
    // A press catches a gliding map and holds it where it is.
    stopAnimation();
    setFocus(Qt::MouseFocusReason);
    Q_EMIT pointerDown(event->pointerType() != QPointingDevice::PointerType::Finger);
    pressAt_ = event->position();
    lastMove_ = event->position();
    pressButton_ = event->button();
    dragging_ = false;
    longPressed_ = false;
    velocity_ = {};
    moveClock_.start();
    if (event->button() == Qt::LeftButton) {
        longPress_.start();
    } else if (event->button() == Qt::RightButton) {
        const QPoint global = event->globalPosition().toPoint();
        // The right button acts on the press, not on the release. The topmost marker that is not
        // passThrough keeps the click to itself, with or without an options handler.
        for (const MapMarker* m : hitsAt(event->position())) {
            if (m->onOptions) {
                m->onOptions(global);
                if (!m->passThrough) return event->accept();
            } else if (!m->passThrough) {
                return event->accept();
            }
        }
        Q_EMIT secondaryTapped(toGeo(event->position()), global);
    }
    // Times the first step of a drag, and the length of the press for a middle click.
    moveClock_.start();
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent* event)
{
    // Positions are reported as hovering only while no button is held; moves with another button
    // are ignored.
    if (!pressAt_ || pressButton_ != Qt::LeftButton || !(event->buttons() & Qt::LeftButton)) {
        if (!event->buttons()) Q_EMIT hovered(toGeo(event->position()));
        return;
    }
    const QPointF at = event->position();
    // Small movements of the hand stay a tap until the threshold is passed. lastMove_ still holds
    // the press position then, so the first pan includes the whole distance and the grabbed place
    // stays under the pointer.
    if (!dragging_ && QLineF(*pressAt_, at).length() >= dragThreshold) {
        dragging_ = true;
        longPress_.stop();
    }
    if (!dragging_) return;
    const QPointF delta = at - lastMove_;
    // At least one millisecond, as two moves within the same one would divide by zero.
    const double ms = std::max<qint64>(1, moveClock_.restart());
    // Pixels per millisecond, weighted towards the latest step so that the release follows the
    // last movement: from 1.0, a step of 10 pixels in 5 ms gives 0.2 + 1.6 = 1.8.
    velocity_ = velocity_ * 0.2 + delta / ms * 0.8;
    lastMove_ = at;
    setCamera(MapProjection::panBy(camera_, delta));
    moved();
    event->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent* event)
{
    longPress_.stop();
    if (!pressAt_) return;
    const QPointF at = event->position();
    const QPointF pressed = *pressAt_;
    // The press ends here, before any signal or marker handler runs.
    pressAt_.reset();
    if (event->button() == Qt::MiddleButton && pressButton_ == Qt::MiddleButton) {
        if (QLineF(pressed, at).length() < 8 && moveClock_.elapsed() < 600)
            Q_EMIT middleClicked(toGeo(at), at.toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton || pressButton_ != Qt::LeftButton) return;
    if (dragging_) {
        dragging_ = false;
        // A pause before the release stops the map where it is.
        if (fling_ && moveClock_.elapsed() < 60) startFling();
        // Without a glide the movement is over now; with one, the end of its animation settles the
        // map.
        if (!animation_) settle();
        return;
    }
    // The long press has already been answered, so its release does nothing.
    if (longPressed_) return;
    for (const MapMarker* m : hitsAt(at)) {
        if (m->onTap) m->onTap();
        // A marker that is not passThrough ends the tap even without a tap handler, for example
        // when it has only options; otherwise the tap goes on to the markers below and at last to
        // the map.
        if (!m->passThrough) return;
    }
    Q_EMIT tapped(toGeo(at), at.toPoint());
}

void MapView::startFling()
{
    const double speed = std::hypot(velocity_.x(), velocity_.y());
    // Below 0.3 pixels per millisecond the map stops where it was let go. At 1 pixel per
    // millisecond it glides on by 300 pixels in half a second.
    if (speed < 0.3) return;
    // The map glides on for about a third of a second's worth of the release speed.
    const QPointF glide = velocity_ * 300.0;
    const MapCamera start = camera_;
    const MapCamera target = MapProjection::panBy(camera_, glide);
    animateTo({target.centre, start.zoom}, 500);
}

// Qt sends the second press here instead of to mousePressEvent, so pressAt_ stays empty and the
// release after it makes no second tap.
void MapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    // A double click on a marker with its own handler is not a map zoom.
    if (markerAt(event->position())) return;
    const QPointF at = event->position();
    // Rounding to thousandths removes what earlier zooms left behind, so 14.9999999 goes to 16,
    // while a deliberate 14.25 goes to 15.25.
    const double target = std::clamp(std::round(camera_.zoom * 1000) / 1000 + 1, minZoom_, maxZoom_);
    const MapCamera end = MapProjection::zoomAbout(camera_, size(), at, target);
    if (doubleClickMillis_ <= 0) {
        setCamera(end);
    } else {
        stopAnimation();
        const MapCamera start = camera_;
        const QSizeF view = size();
        animation_ = new QVariantAnimation(this);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        animation_->setDuration(doubleClickMillis_);
        // Each step is worked out from the starting camera and not from the last step, so errors
        // do not add up. Zooming about the clicked position keeps that place under the pointer,
        // which animateTo, moving the centre in a straight line, would not do.
        connect(animation_, &QVariantAnimation::valueChanged, this, [this, start, target, at, view](const QVariant& v) {
            const double zoom = start.zoom + (target - start.zoom) * v.toDouble();
            setCamera(MapProjection::zoomAbout(start, view, at, zoom));
            moved();
        });
        connect(animation_, &QVariantAnimation::finished, this, [this, end] {
            setCamera(end);
            animation_->deleteLater();
            animation_ = nullptr;
            settle();
        });
        animation_->start();
    }
    event->accept();
}

void MapView::wheelEvent(QWheelEvent* event)
{
    stopAnimation();
    double units = event->angleDelta().y();
    // Some devices report only pixel distances. With no vertical movement in either value there is
    // nothing to zoom.
    if (units == 0) units = event->pixelDelta().y();
    if (units == 0) return;
    const double zoom = std::clamp(camera_.zoom + units * wheelSpeed, minZoom_, maxZoom_);
    setCamera(MapProjection::zoomAbout(camera_, size(), event->position(), zoom));
    moved();
    event->accept();
}

void MapView::zoomStep(int steps)
{
    stopAnimation();
    // Rounds first and then steps, so the buttons and keys land on whole zooms: one step in goes
    // from 14.4 to 15 and from 14.6 to 16.
    const double zoom = std::clamp(std::round(camera_.zoom) + steps, minZoom_, maxZoom_);
    setCamera(MapProjection::zoomAbout(camera_, size(), QRectF(rect()).center(), zoom));
}

void MapView::keyPressEvent(QKeyEvent* event)
{
    // Plus and minus (with or without Ctrl) zoom one step about the middle of the view.
    const int key = event->key();
    const bool zoomIn = event->matches(QKeySequence::ZoomIn) || key == Qt::Key_Plus || key == Qt::Key_Equal;
    const bool zoomOut = event->matches(QKeySequence::ZoomOut) || key == Qt::Key_Minus || key == Qt::Key_Underscore;
    if (zoomIn || zoomOut) {
        zoomStep(zoomIn ? 1 : -1);
        event->accept();
        return;
    }
    QPointF delta;
    switch (key) {
    // The map's content moves against the arrow: Left pushes it to the right, which brings what
    // lies to the left into view.
    case Qt::Key_Left: delta = {double(keyPanPixels), 0}; break;
    case Qt::Key_Right: delta = {-double(keyPanPixels), 0}; break;
    case Qt::Key_Up: delta = {0, double(keyPanPixels)}; break;
    case Qt::Key_Down: delta = {0, -double(keyPanPixels)}; break;
    // Other keys go to the base class, so that a parent widget can still act on them.
    default: QWidget::keyPressEvent(event); return;
    }
    stopAnimation();
    setCamera(MapProjection::panBy(camera_, delta));
    moved();
    event->accept();
}

bool MapView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* g = static_cast<QNativeGestureEvent*>(event);
        switch (g->gestureType()) {
        case Qt::BeginNativeGesture:
        case Qt::EndNativeGesture:
            // Cleared at both the start and the end, so that a gesture missing one of the two
            // still begins from fresh totals.
            touchpad_.reset();
            gestureScale_ = 1;
            gesturePan_ = {};
            if (g->gestureType() == Qt::EndNativeGesture) settle();
            break;
        case Qt::ZoomNativeGesture:
            // The value is the change since the last event, so the factors multiply: two events of
            // 0.1 make 1.21. TouchpadZoom then takes out the part it has already applied.
            gestureScale_ *= 1 + g->value();
            setCamera(touchpad_.update(camera_, size(), gestureScale_, gesturePan_, g->position(), minZoom_, maxZoom_));
            moved();
            break;
        case Qt::PanNativeGesture:
            gesturePan_ += g->delta();
            setCamera(touchpad_.update(camera_, size(), gestureScale_, gesturePan_, g->position(), minZoom_, maxZoom_));
            moved();
            break;
        default: break;
        }
        return true;
    }
    if (event->type() == QEvent::Gesture && pinch_) {
        auto* ge = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
            // The pinch reports its scale since it began, so the zoom is reckoned from where it
            // stood then: a factor of 2 is one level up, and 0.5 one down.
            if (pinch->state() == Qt::GestureStarted) pinchStartZoom_ = camera_.zoom;
            const QPointF at = mapFromGlobal(pinch->centerPoint().toPoint());
            // The lower bound of a thousandth keeps a factor of zero away from the logarithm.
            const double zoom = std::clamp(pinchStartZoom_ + std::log2(std::max(1e-3, pinch->totalScaleFactor())),
                                           minZoom_, maxZoom_);
            MapCamera next = MapProjection::zoomAbout(camera_, size(), at, zoom);
            // After zooming about the middle of the fingers, the map also follows that middle as
            // it travels, so that two fingers can pan and zoom at once.
            next = MapProjection::panBy(next, pinch->centerPoint() - pinch->lastCenterPoint());
            setCamera(next);
            moved();
            if (pinch->state() == Qt::GestureFinished || pinch->state() == Qt::GestureCanceled) settle();
            ge->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}
