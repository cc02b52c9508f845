#pragma once

// The camera of a ZoomPanView: a child point p is drawn at p × scale + offset. The owning screen
// reads, sets and resets it.

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QTransform>

class ZoomPanController : public QObject {
    Q_OBJECT
public:
    explicit ZoomPanController(QObject* parent = nullptr) : QObject(parent) {}

    QPointF offset() const { return offset_; }
    double scale() const { return scale_; }
    // Translation by the offset after uniform scaling.
    QTransform matrix() const { return QTransform(scale_, 0, 0, scale_, offset_.x(), offset_.y()); }

    // Replaces the camera and notifies; a value that is not a finite number is refused, so the
    // transform never holds one.
    void set(const QPointF& offset, double scale);
    void reset() { set({}, 1.0); }
    // Zooms by the factor around a point of the view, the scale kept within [minScale,
    // maxScale]; nothing (and no notification) when the scale would not change.
    void zoomAt(const QPointF& focal, double factor, double minScale, double maxScale);
    void panBy(const QPointF& delta) { set(offset_ + delta, scale_); }
    // Centres content smaller than the viewport and keeps a larger one's edges outside the
    // viewport's edges; changes of 0.1 pixel or less are left alone.
    void settle(const QSizeF& viewport, const QSizeF& content);
    // The scale within [lo, hi]; hi when the two cross.
    static double clampScale(double s, double lo, double hi);

    // Where a child point is drawn, and which child point is drawn at a view point.
    QPointF toView(const QPointF& childPoint) const { return childPoint * scale_ + offset_; }
    QPointF toChild(const QPointF& viewPoint) const { return (viewPoint - offset_) / scale_; }

Q_SIGNALS:
    void changed();

private:
    QPointF offset_;
    double scale_ = 1.0;
};
