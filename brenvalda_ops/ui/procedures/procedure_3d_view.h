#pragma once

#include "model/procedures.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

// The path of fixes in perspective over the ground, turned and tilted by dragging.
class Procedure3dView : public QWidget {
    Q_OBJECT
public:
    explicit Procedure3dView(QList<ProcFix> fixes, double groundFt = 0, QWidget* parent = nullptr);
    double yaw() const { return yaw_; }
    double pitch() const { return pitch_; }
    // Vertical exaggeration of the fixes: horizontal over vertical extent, 1 to 6.
    static double exaggeration(const QList<ProcFix>& fixes, double groundFt);
    // "Altitude x2.5, ground 0 ft"; empty without a positioned fix.
    static QString caption(const QList<ProcFix>& fixes, double groundFt);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QList<ProcFix> fixes_;
    double ground_;
    double yaw_ = -0.6;
    double pitch_ = 0.9;
    QPointF last_{};
};
