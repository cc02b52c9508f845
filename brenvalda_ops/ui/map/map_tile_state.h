#pragma once

// The operational map's tiles: the base map of the server in a day and a night look, the
// offline vector base map and the woods overlay painted from the packs, the stored look and the
// credits at the bottom left.

#include "ui/shared/map/map_style.h"
#include "ui/widgets/map_tiles.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class AppServices;
class MapAttribution;
class MapHost;
class MapView;
class Repo;
struct MapPackTiles;

class MapTileState : public QObject {
    Q_OBJECT
public:
    // Reads the stored look; the credits go on the host's widget at once. The server's tiles
    // through the offline cache when the fetch is empty.
    MapTileState(Repo& repo, MapHost& host, MapView& view, MapTileLayer::Fetch fetch, QObject* parent = nullptr);
    ~MapTileState() override;

    // The settings: set the field, rebuild, store the meta key.
    MapStyleMode style() const { return style_; }
    void setStyle(MapStyleMode mode);
    bool offlineVector() const { return offlineVector_; }
    void setOfflineVector(bool on);

    // Makes the base map once a fetch is there: given, or of the server in use.
    void ensure();
    // Opens the packs for the two vector tile layers, once.
    void openPacks(AppServices& services);
    // The base map of the look; nullptr without one.
    MapTileLayer* layer(bool day) const;
    // The layers to draw now: the base map (or the offline one) and the woods over it, which
    // the caller can leave out.
    QList<MapTileLayer*> layersNow(bool day, bool woods) const;

    // The woods switch among the host's round buttons.
    void addWoodsButton();
    // The credits with the fleet positions' source, and their place at the foot.
    void showSources(const QString& positionsAttribution);
    void placeAttribution();

private:
    Repo& repo_;
    MapHost& host_;
    MapView& view_;
    MapTileLayer::Fetch fetch_;
    MapStyleMode style_ = MapStyleMode::automatic;
    bool offlineVector_ = false;
    bool woodsOn_ = true;
    // The base map, one layer per look (the night one darkened once per tile).
    std::unique_ptr<MapTileLayer> dayTiles_;
    std::unique_ptr<MapTileLayer> nightTiles_;
    bool online_ = false;
    // The offline vector base map and the woods overlay, once the packs are open.
    std::unique_ptr<MapPackTiles> packTiles_;
    MapAttribution* attribution_ = nullptr;
};
