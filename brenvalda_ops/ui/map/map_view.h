#pragma once

// The one map widget of the program: Web Mercator at fractional zoom, raster tile layers,
// layers of polygons, circles, polylines and markers, and the input a map takes: drag with
// fling, double-click zoom, wheel and touchpad zoom about the pointer, arrow-key pan, taps,
// right clicks and long presses. Markers with their own handlers take the pointer; the rest
// of the map reports its taps as map points.

#include "ui/map/map_layers.h"
#include "ui/map/map_projection.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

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

    // Paints the whole map into a painter of the view's size (the view's paint and tests).
    void render(QPainter& painter);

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
    enum class LayerParts { shapes, markers, all };
    // origin: where the world's pixel (0, 0) falls on the painter; view: the part worth drawing.
    void drawLayer(QPainter& painter, const MapLayer& layer, QPointF origin, const QRectF& view, LayerParts parts) const;
    // Draws the shapes of the leading layers from a picture kept while only the pulse or a
    // whole-pixel pan changes the frame; returns how many layers' shapes it covered.
    qsizetype drawCachedShapes(QPainter& painter, QPointF origin);

    MapCamera camera_{};
    double minZoom_ = 0;
    double maxZoom_ = 21;
    QColor background_{0x0A, 0x14, 0x24};
    bool pinch_ = false;
    bool fling_ = true;
    bool ready_ = false;
    int doubleClickMillis_ = 200;
    QList<MapTileLayer*> tiles_;
    QList<MapLayer> layers_;
    quint64 layersGeneration_ = 0;
    std::function<void(QPainter&, const QRectF&)> underlay_;

    // Wide translucent lines are the dearest part of a frame; they change far less often than
    // the markers' pulse repaints the view.
    struct ShapeCache {
        QImage picture;
        quint64 generation = 0;
        double zoom = 0;
        QSize viewSize;
        qreal ratio = 0;
        QPointF worldTopLeft;   // world pixel at the picture's top-left corner
        qsizetype layers = 0;
    } shapeCache_;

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
