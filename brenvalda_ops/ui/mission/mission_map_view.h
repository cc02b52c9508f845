#pragma once

// The small map of the mission editor: the mission pin and the marks, fitted to the whole
// mission after every change; it takes no gestures and opens the big-map editing when tapped.

#include "ui/shared/map/map_style.h"
#include "ui/widgets/map_tiles.h"
#include "ui/mission/mission_map_host.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class MapView;
class MissionMapController;
class QPushButton;

struct MissionMapViewOptions {
    int height = 220;
    std::function<void()> onEdit{};
    // The tiles' source; the server's when empty (and no map without a server).
    MapTileLayer::Fetch tileFetch{};
    // The time for the day or night look; now when empty.
    std::function<QDateTime()> clock{};
    // A widget already in the window, for the services (the view may be built before its page
    // is placed).
    const QWidget* scope = nullptr;
};

class MissionMapView : public QWidget {
    Q_OBJECT
public:
    MissionMapView(MissionMapController& controller, MissionMapViewOptions options, QWidget* parent = nullptr);

    // The points the preview shows: the position, each mark's point, arrow end and area edges.
    static QList<GeoPoint> pointsOf(const MissionMapController& controller);

    MapView* map() const { return map_; }
    MapStyleMode style() const { return style_; }
    bool isDay() const { return day_; }
    // Rebuilds the layers and fits after the frame.
    void refresh();
    // The camera fit now (the after-frame step).
    void fit();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void changed();
    QPointer<MissionMapController> controller_;
    MissionMapViewOptions options_;
    MissionTiles tiles_;
    MapView* map_ = nullptr;
    QPushButton* tap_ = nullptr;
    QWidget* badge_ = nullptr;
    MapStyleMode style_ = MapStyleMode::automatic;
    bool day_ = true;
    int focusSeen_ = 0;
    bool fitQueued_ = false;
    QTimer styleTimer_;
};
