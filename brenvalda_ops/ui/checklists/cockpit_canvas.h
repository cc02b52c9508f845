#pragma once

// The cockpit picture with a line's boxes: panned and zoomed to look at, or drawn on to add a box.

#include "maintenance/cockpit.h"

#include <QImage>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

class CockpitCanvas : public QWidget {
    Q_OBJECT
public:
    CockpitCanvas(const CockpitMap* map, QList<CockpitArea> boxes, bool editable,
                  std::function<void(const CockpitArea&)> onNewBox = {}, QWidget* parent = nullptr);
    void setBoxes(QList<CockpitArea> boxes);
    void setEditable(bool editable) { editable_ = editable; }
    const QTransform& transform() const { return transform_; }
    QSizeF picture() const { return picture_; }
    // A point of the picture (fractions) in widget coordinates.
    QPointF toWidget(QPointF fraction) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointF fractionAt(QPointF widgetPoint) const;

    const CockpitMap* map_;
    QImage image_;
    QList<CockpitArea> boxes_;
    bool editable_;
    std::function<void(const CockpitArea&)> onNewBox_;
    QTransform transform_;
    QSizeF picture_;
    std::optional<QSize> fittedFor_;
    std::optional<QPointF> start_, current_;
    std::optional<QPointF> panFrom_;
};
