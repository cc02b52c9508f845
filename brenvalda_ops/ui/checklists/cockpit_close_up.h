#pragma once

// The part of the cockpit picture around a line's boxes, as large as it fits.

#include "maintenance/cockpit.h"

#include <QImage>
#include <QWidget>

class CockpitCloseUp : public QWidget {
    Q_OBJECT
public:
    CockpitCloseUp(const CockpitMap* map, QList<CockpitArea> boxes, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QList<CockpitArea> boxes_;
};
