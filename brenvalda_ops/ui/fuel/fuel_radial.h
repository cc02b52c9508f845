#pragma once

// The fleet as a radial menu around a fuel pump: each helicopter a node with a ring that fills
// with its estimated fuel, refuelled-today spokes, the duty helicopter pulsing, and the base
// tanks below; the picture fits into a zoom and pan view.

#include "flight/fuel_radial_geometry.h"
#include "model/helicopter.h"

#include <QWidget>

#include <functional>
#include <optional>

class Repo;
class ZoomPanController;
class ZoomPanView;

struct FuelRadialActions {
    std::function<void(const QString& helicopterId)> openHelicopter;
    std::function<void()> openHistory;
    std::function<void()> openTanks;
};

class FuelRadialMenu : public QWidget {
    Q_OBJECT
public:
    FuelRadialMenu(Repo& repo, const QList<Helicopter>& helicopters, FuelRadialActions actions,
                   ZoomPanController* controller, QWidget* parent = nullptr);
    const FuelRadialGeometry& geometry() const { return geometry_; }
    ZoomPanView* view() const { return view_; }
    // Fits the picture into the view again.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitWhenChanged();
    FuelRadialGeometry geometry_;
    ZoomPanController* controller_;
    ZoomPanView* view_;
    QWidget* picture_;
};

// The fit of the last layout, kept with the controller across rebuilds.
struct FuelRadialLastFit {
    QSizeF viewport;
    int count = -1;
};
