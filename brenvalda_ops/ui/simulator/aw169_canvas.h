#pragma once

#include "ui/simulator/aw169_ui.h"

#include <QPointF>
#include <QWidget>

// The fixed canvas of 1034 by 774 units, scaled uniformly to fit and centred.
class Aw169Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Aw169Canvas(QWidget* parent = nullptr);

    void setItems(SimItems items);
    const SimItems& items() const { return items_; }
    // Where a canvas point lies in the widget, and back.
    QPointF toWidget(const QPointF& canvasPoint) const;
    QPointF toCanvas(const QPointF& widgetPoint) const;
    double scale() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int itemAt(const QPointF& canvasPoint) const;

    SimItems items_;
    int pressed_ = -1;
};
