#pragma once

// The full page behind the flight detail's "View on map": the flight over the server's tiles,
// replayed along the longest track of its recordings with a bar to play, pause and seek.

#include <QWidget>

#include <memory>

class FlightTrackReplay;
class MapTileLayer;
class MapView;
class QLabel;
class QPushButton;
class QSlider;
class RecordLookup;
class ServiceClock;

class FlightMapPage : public QWidget {
    Q_OBJECT
public:
    // tiles: the server's map tiles, or nullptr; the page takes it over.
    FlightMapPage(const RecordLookup& lookup, const QString& flightLogId, const ServiceClock& clock, MapTileLayer* tiles,
                  QWidget* parent = nullptr);
    ~FlightMapPage() override;

    FlightTrackReplay& replay() const { return *replay_; }
    MapView* view() const { return view_; }

    // Installs the page as the detail's way to the map.
    static void install();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    std::unique_ptr<FlightTrackReplay> replay_;
    MapView* view_ = nullptr;
    QPushButton* play_ = nullptr;
    QSlider* seek_ = nullptr;
    QLabel* figures_ = nullptr;
    bool fitted_ = false;
};
