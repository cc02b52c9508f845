#pragma once

// The one map widget of the program: Web Mercator at fractional zoom, raster tile layers,
// layers of polygons, circles, polylines and markers, and the input a map takes: drag with
// fling, double-click zoom, wheel and touchpad zoom about the pointer, arrow-key pan, taps,
// right clicks and long presses. Markers with their own handlers take the pointer; the rest
// of the map reports its taps as map points.

#include "ui/widgets/map_layers.h"
#include "ui/widgets/map_projection.h"
#include "ui/widgets/paint_kit.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class MapTileLayer;
Q_DECLARE_METATYPE(GeoPoint)
Q_DECLARE_METATYPE(MapCamera)
class QVariantAnimation;

// The touchpad's pan-zoom gesture turned into zoom about the pointer and panning: scale and
// offset run from the start of the gesture, so each update applies only its change.
class TouchpadZoom {
public:
    void reset();
    // The camera after one update: cumulative scale, cumulative pan offset, pointer in the view.
    MapCamera update(const MapCamera& camera, const QSizeF& view, double scale, const QPointF& offset,
                     const QPointF& pointer, double minZoom, double maxZoom);

private:
    double lastScale_ = 1;
    QPointF lastSlide_{};
};

class MapView : public QWidget {
    Q_OBJECT

public:
    static constexpr double wheelSpeed = 0.005; // zoom per wheel unit (120 a notch)
    static constexpr int keyPanPixels = 80;
    static constexpr int dragThreshold = 4;
    static constexpr int longPressMillis = 500;
    // The motion of the map ends this long after the last gesture input.
    static constexpr int settleMillis = 150;

    explicit MapView(QWidget* parent = nullptr);
    ~MapView() override;

    const MapCamera& camera() const { return camera_; }
    double zoom() const { return camera_.zoom; }
    GeoPoint centre() const { return camera_.centre; }
    // Clamped to the zoom limits; no animation.
    void setCamera(const MapCamera& camera);
    void moveTo(const GeoPoint& point, double zoom) { setCamera({point, zoom}); }
    // Animated over the given time (at once when 0).
    void animateTo(const MapCamera& camera, int millis);
    // The camera that shows the points with the insets; false when it cannot fit.
    bool fitPoints(const QList<GeoPoint>& points, const MapFitOptions& options);

    void setZoomLimits(double minZoom, double maxZoom);
    // Whole zoom steps in (positive) or out about the middle of the view, within the limits: the
    // keyboard's plus and minus.
    void zoomStep(int steps);
    double minZoom() const { return minZoom_; }
    double maxZoom() const { return maxZoom_; }
    void setBackground(const QColor& colour);
    // Pinch on a touch screen; drag, wheel, double-click and touchpad zoom are always on.
    void setPinchEnabled(bool on) { pinch_ = on; }
    bool pinchEnabled() const { return pinch_; }
    void setDoubleClickMillis(int millis) { doubleClickMillis_ = millis; }
    void setFlingEnabled(bool on) { fling_ = on; }

    // Tile layers draw under the layers, in the order given; not owned.
    void setTileLayers(QList<MapTileLayer*> layers);
    const QList<MapTileLayer*>& tileLayers() const { return tiles_; }
    void setLayers(QList<MapLayer> layers);
    const QList<MapLayer>& layers() const { return layers_; }
    // Drawn above the tiles and below the layers (the shade of the map screen).
    void setUnderlay(std::function<void(QPainter&, const QRectF&)> paint);

    QPointF toScreen(const GeoPoint& point) const;
    GeoPoint toGeo(const QPointF& screen) const;
    // The box a marker covers in the view.
    QRectF markerBox(const MapMarker& marker) const;
    // The topmost marker with a handler under a view position, or nullptr.
    const MapMarker* markerAt(const QPointF& position) const;
    // Laid out with a size at least once.
    bool isReady() const { return ready_; }
    QTimer& longPressTimer() { return longPress_; }
    // Ends a running camera animation at its end.
    void finishAnimation();
    // Ends the motion of the map now (its frames are otherwise exact again a moment after the
    // last gesture): the shapes of the layers are drawn anew where the map stands, off the
    // interface thread.
    void settle();
    // A gesture, an animation or the drawing after them is under way: frames may show the
    // layers' shapes as they were drawn, scaled and moved to where the map is.
    bool moving() const { return moving_ || settling_; }
    // Shapes are being drawn off the interface thread.
    bool drawingShapes() const { return drawing_ != nullptr; }
    // How often a layer's shapes were drawn into its picture, here and off the thread.
    int shapeDraws() const { return shapeDraws_; }

    // Paints the map into a painter of the view's size (the view's paint and tests); the
    // markers only where they reach into `dirty` when one is given.
    void render(QPainter& painter, const QRect& dirty = {});

    // The most pictures a beat of the markers shown has: the pulse's steps (0 when none beats).
    int pulseSteps() const;
    // The pulse moved on between the two phases: the parts of the markers whose picture
    // changed are drawn again, nothing else.
    void updatePulse(double from, double to);

Q_SIGNALS:
    void ready();
    void cameraChanged(const MapCamera& camera);
    // A tap, right click or long press on the map where no marker took it: the map point and
    // the view position (global for the secondary one).
    void tapped(const GeoPoint& point, const QPoint& position);
    void secondaryTapped(const GeoPoint& point, const QPoint& globalPosition);
    void middleClicked(const GeoPoint& point, const QPoint& position);
    void hovered(const GeoPoint& point);
    // Every pointer press: the kind of pointer (mouse or touch) reached the map.
    void pointerDown(bool mouse);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void checkReady();
    void stopAnimation();
    // The markers under a position, topmost first, up to the first that keeps the pointer.
    QList<const MapMarker*> hitsAt(const QPointF& position) const;
    void startFling();
    // Camera changes that come from a gesture or an animation: the motion goes on until a
    // moment after the last one.
    void moved();

    // The shapes of one layer (polygons, circles, lines) drawn once into a picture covering
    // what of them lies within the view and a margin; reused while markers, their pulse or a
    // whole-pixel pan within the margin change the frame, and scaled and moved while the map
    // is in motion. Made on any thread.
    struct ShapePicture {
        QImage image;          // null when none of the shapes fell inside
        quint64 content = 0;   // the layer content drawn
        double zoom = 0;
        qreal ratio = 0;
        QPointF worldTopLeft;  // world pixel (at the zoom) of the image's top-left corner
        QRectF covered;        // world pixels of the view and margin it was drawn for
        QList<PaintedLabels::Label> labels; // the shapes' labels, in the image's coordinates
    };
    struct ShapeJob;
    static ShapePicture drawShapes(const MapLayer& layer, quint64 content, double zoom, QPointF origin, QSizeF view, qreal ratio);
    static void paintShapes(QPainter& painter, const MapLayer& layer, double zoom, QPointF origin, const QRectF& view);
    static void strokeLines(QImage& image, const MapLayer& layer, double zoom, QPointF origin, QPointF topLeft, qreal ratio);
    void drawMarkers(QPainter& painter, const MapLayer& layer, QPointF origin, const QRectF& view) const;
    bool exact(const ShapePicture& picture, quint64 content, QPointF origin, qreal ratio) const;
    // The pictures not exact for the camera are drawn off the interface thread, one round at
    // a time; they take the place of the old ones when they are done.
    void drawShapesLater(qreal ratio);

    MapCamera camera_{};
    double minZoom_ = 0;
    double maxZoom_ = 21;
    QColor background_;
    bool pinch_ = false;
    bool fling_ = true;
    bool ready_ = false;
    int doubleClickMillis_ = 200;
    QList<MapTileLayer*> tiles_;
    QList<MapLayer> layers_;
    std::function<void(QPainter&, const QRectF&)> underlay_;

    // One per layer, in layer order: what each layer shows, and its picture.
    std::vector<quint64> contents_;
    std::vector<ShapePicture> pictures_;
    quint64 nextContent_ = 1;
    int shapeDraws_ = 0;
    bool moving_ = false;
    bool settling_ = false;
    QTimer settle_;
    std::shared_ptr<ShapeJob> drawing_;

    // Pointer state of one press.
    std::optional<QPointF> pressAt_;
    QPointF lastMove_{};
    bool dragging_ = false;
    bool longPressed_ = false;
    Qt::MouseButton pressButton_ = Qt::NoButton;
    QElapsedTimer moveClock_;
    QPointF velocity_{}; // pixels per millisecond
    QTimer longPress_;

    TouchpadZoom touchpad_;
    double gestureScale_ = 1;
    QPointF gesturePan_{};
    double pinchStartZoom_ = 0;

    QVariantAnimation* animation_ = nullptr;
};
