#pragma once

// The operational map's weather: the row at the top left (layer, layers, controls and webcams
// buttons, and the narrow layout's search button), the overlay of the weather service over the
// 2D map or the 3D view, and the middle button's drags that reach the overlay's page.

#include <QObject>
#include <QPointer>

class Map3dMode;
class MapHost;
class Repo;
class MapView;
class MapWebcams;
class QWidget;
class Repo;
class WhatsHereHost;
class WindyOverlay;

class MapWeatherState : public QObject {
    Q_OBJECT
public:
    MapWeatherState(const Repo& store, MapHost& host, MapView& view, Map3dMode& mode3d, MapWebcams& webcams, WhatsHereHost& here,
                    QObject* parent = nullptr);

    WindyOverlay* overlay() const;
    // The overlay's step: 0 off; 1 to 3 more and more see-through.
    int step() const { return step_; }
    void setStep(int step);
    // The overlay has the pointer: the other controls are hidden.
    bool hasPointer() const { return focus_ && step_ > 0; }
    // The narrow layout's search row is open in place of the weather row.
    bool searchOpen() const { return searchOpen_; }
    void closeSearch();

    // The overlay as the map is now: made, stepped and turned, or taken away.
    void update();
    // The screen's size and the map's camera changed.
    void resized();
    void cameraMoved();

    // The row, among the host's controls.
    void buildRow();
    void placeRow();
    QWidget* row() const { return row_; }

private:
    const Repo& store_;
    MapHost& host_;
    MapView& view_;
    Map3dMode& mode3d_;
    MapWebcams& webcams_;
    WhatsHereHost& here_;
    int step_ = 0;
    bool focus_ = false;
    bool searchOpen_ = false;
    QPointer<WindyOverlay> overlay_;
    QPointer<QWidget> row_;
    QObject* pointer_ = nullptr;
};
