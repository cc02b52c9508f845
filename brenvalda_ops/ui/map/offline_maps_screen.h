#pragma once

// The offline maps page: the packs of this device with their progress, the packs on offer to
// tick and download (the whole country, the corridors of active taskings, the regions), stop,
// continue and delete. It works on the program's pack manager and rebuilds on its changes.

#include "services/life_guard.h"
#include "util/json.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <QCoroTask>

#include <functional>
#include <optional>

class PackManager;
class Repo;
class QPushButton;
class QVBoxLayout;
struct InstalledPack;
struct MapPackSpec;

namespace OfflineMapsTexts {

// "1.5 GB" from 10^9 bytes on, else whole "MB".
QString sizeText(std::int64_t bytes);
// "today", "yesterday" or "<days> days ago".
QString ageText(const QDateTime& used, const QDateTime& now);
// From the server's "vector" entry ("bytes" / "tiles", 200 … 20,000), else 2,000.
std::int64_t bytesPerVectorTile(const std::optional<JsonObject>& info);
// The pack's tiles over the spec's count, 0 … 1 (1 for a count of 0).
double progress(const InstalledPack& pack, std::int64_t tileCount);

} // namespace OfflineMapsTexts

struct OfflineMapsScreenOptions {
    // The program's manager (OfflineMaps::of of the page's services when not given).
    std::function<QCoro::Task<PackManager*>()> manager;
    // The server's map information; none while nobody is signed in. Throws on failure.
    std::function<QCoro::Task<std::optional<JsonObject>>()> serverInfo;
    std::function<QDateTime()> now;
    // Its own title line (off inside a page with a title bar).
    bool titled = true;
};

class OfflineMapsScreen : public QWidget {
    Q_OBJECT

public:
    explicit OfflineMapsScreen(Repo& repo, OfflineMapsScreenOptions options = {}, QWidget* parent = nullptr);
    ~OfflineMapsScreen() override;

    bool serverReady() const;
    const QSet<QString>& ticked() const { return ticked_; }
    bool downloading() const { return downloading_; }
    double corridorKm() const { return corridorKm_; }
    // The specs on offer: whole country, corridors, regions, in the page's order.
    QList<MapPackSpec> offered() const;
    std::int64_t estimate(const MapPackSpec& spec) const;

    // The download button's action.
    QCoro::Task<> downloadTicked();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> open();
    // The list: the storage and server rows, the packs by section (Italy, the flight plan's
    // corridor with its width, regions, other downloads), then the download button.
    void rebuild();
    void addStatusRows();
    void addPackSections(const QList<MapPackSpec>& all);
    QWidget* corridorWidthChoice();
    void updateDownloadButton(const QList<MapPackSpec>& all);
    void setTicked(const QString& id, bool on);
    void setCorridorKm(double km);
    QWidget* offerRow(const MapPackSpec& spec);
    QWidget* packRow(const InstalledPack& pack);
    QCoro::Task<> askDelete(QString id);
    void placeDownloadButton();
    QList<MapPackSpec> regionSpecs() const;

    Repo& repo_;
    OfflineMapsScreenOptions options_;
    QPointer<PackManager> manager_;
    std::optional<JsonObject> serverInfo_;
    std::optional<QString> serverError_;
    QSet<QString> ticked_;
    bool downloading_ = false;
    double corridorKm_ = 25;
    bool opened_ = false;
    QVBoxLayout* list_ = nullptr;
    QWidget* listColumn_ = nullptr;
    QPushButton* download_ = nullptr;
    // Vector and terrain tile counts per spec JSON: a country pack lists millions of tiles.
    mutable QHash<QString, std::pair<std::int64_t, std::int64_t>> counts_;
    QMetaObject::Connection managerConnection_;
    LifeGuard guard_;
};
