#pragma once

// The registry of offline map packs: what a pack covers, the installed packs kept in
// "packs.json", the storage they live in (a folder "offline_maps" in the application-support
// directory, or memory when there is none) and the program's one pack manager. Installing and
// downloading packs and reading their tiles are built on top of this.

#include "util/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class ApiClient;
class AppServices;

enum class PackKind { italy, region, corridor, area };
QString packKindName(PackKind kind);

struct GeoBox {
    double south = 0;
    double west = 0;
    double north = 0;
    double east = 0;

    static GeoBox fromJson(const JsonObject& map);
    JsonObject toJson() const;
    bool operator==(const GeoBox&) const = default;
    // Grown by 0.06 degrees on each side.
    GeoBox padded() const;
};

struct PackTileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    bool operator==(const PackTileKey&) const = default;
};

// The tile (x, y) at zoom z holding a point, latitudes clamped to the Web Mercator range.
std::pair<int, int> tileOf(int z, double latitude, double longitude);

struct MapPackSpec {
    QString id;
    QString name;
    PackKind kind = PackKind::area;
    QList<GeoBox> boxes;
    QList<std::pair<double, double>> line; // latitude, longitude
    double corridorKm = 0;
    int vz = 0;
    int tz = 0;

    // Throws std::runtime_error for a missing key or a value of another type, and for an id
    // that cannot name a file.
    static MapPackSpec fromJson(const JsonObject& map);
    JsonObject toJson() const;
    bool operator==(const MapPackSpec&) const = default;

    // Every tile of the kind ("terrain" up to tz, any other up to vz), each once, sorted by
    // z, then x, then y.
    QList<PackTileKey> tiles(const QString& kind) const;
    // The number of "vector" plus "terrain" tiles, counted without listing them.
    std::int64_t tileCount() const;
    std::int64_t tileCount(const QString& kind) const;
    std::int64_t estimateBytes(std::int64_t bytesPerVectorTile) const;
    // The line with points added every half corridor width, each the centre of a corridor box.
    std::vector<std::pair<double, double>> corridorPoints() const;
    double clampedCorridorKm() const;
};

enum class PackState { downloading, paused, ready };
QString packStateName(PackState state);

struct InstalledPack {
    MapPackSpec spec;
    PackState state = PackState::paused;
    std::int64_t bytes = 0;
    std::int64_t tiles = 0;
    QDateTime installed;
    QDateTime used;
    std::optional<QString> error;

    // A state other than "ready" reads as paused: a download cut by the program's end waits.
    static InstalledPack fromJson(const JsonObject& map);
    JsonObject toJson() const;
};

// A pack id, or any file name of the storage: letters, digits, ".", "_" and "-", starting with
// a letter or digit, without "..".
bool isSafePackName(const QString& name);

// Named byte files. Names that are not safe are refused (nothing read, written or deleted).
class PackBackend {
public:
    virtual ~PackBackend() = default;
    virtual std::optional<QByteArray> readAll(const QString& name) = 0;
    virtual bool writeAll(const QString& name, const QByteArray& bytes) = 0;
    virtual bool append(const QString& name, const QByteArray& bytes) = 0;
    virtual std::optional<QByteArray> read(const QString& name, qint64 offset, qint64 length) = 0;
    virtual qint64 length(const QString& name) = 0;
    virtual void remove(const QString& name) = 0;
    // Cuts the file to its first `length` bytes (never longer); false on failure.
    virtual bool truncate(const QString& name, qint64 length) = 0;
};

class FolderPackBackend final : public PackBackend {
public:
    explicit FolderPackBackend(QString folder);
    const QString& folder() const { return folder_; }
    std::optional<QByteArray> readAll(const QString& name) override;
    // Through name + ".tmp" renamed over the name, so the file is never half written.
    bool writeAll(const QString& name, const QByteArray& bytes) override;
    bool append(const QString& name, const QByteArray& bytes) override;
    // Reuses one open handle per file.
    std::optional<QByteArray> read(const QString& name, qint64 offset, qint64 length) override;
    qint64 length(const QString& name) override;
    void remove(const QString& name) override;
    bool truncate(const QString& name, qint64 length) override;

private:
    QString pathOf(const QString& name) const;
    void closeHandle(const QString& name);

    QString folder_;
    std::map<QString, std::unique_ptr<QFile>> open_;
};

class MemoryPackBackend final : public PackBackend {
public:
    std::optional<QByteArray> readAll(const QString& name) override;
    bool writeAll(const QString& name, const QByteArray& bytes) override;
    bool append(const QString& name, const QByteArray& bytes) override;
    std::optional<QByteArray> read(const QString& name, qint64 offset, qint64 length) override;
    qint64 length(const QString& name) override;
    void remove(const QString& name) override;
    bool truncate(const QString& name, qint64 length) override;
    int readAllCalls() const { return readAllCalls_; }

private:
    QHash<QString, QByteArray> files_;
    int readAllCalls_ = 0;
};

// The folder "offline_maps" under the given application-support directory (the platform's
// when empty); memory when it cannot be made.
std::unique_ptr<PackBackend> openPackBackend(const QString& supportDir = {});

class PackReader;
// The bytes of a tile batch of one kind ("vector" or "terrain").
using PackTileFetcher = std::function<QCoro::Task<QByteArray>(QString kind, QList<PackTileKey> tiles)>;

class PackManager : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    using Log = std::function<void(const QString&)>;

    PackManager(std::unique_ptr<PackBackend> storage, PackTileFetcher fetcher, Clock clock = {}, Log log = {},
                QObject* parent = nullptr);

    PackBackend& storage() const { return *storage_; }
    const PackTileFetcher& fetcher() const { return fetcher_; }
    // Installed packs, oldest installation first.
    QList<InstalledPack> packs() const;
    const InstalledPack* pack(const QString& id) const;
    void put(const InstalledPack& pack);
    const QDateTime& lastSave() const { return lastSave_; }

    // Reads "packs.json". A missing file leaves the registry empty without a word; a damaged
    // entry is logged and skipped, the others are kept; listeners are told.
    void load();
    // Writes "packs.json" whole, in the order of packs().
    bool save();

    bool isBusy(const QString& id) const { return busy_.contains(id); }
    std::int64_t totalBytes() const;
    // Downloads what the pack still lacks, kind "vector" then "terrain"; true once both are
    // complete, false when stopped, failed or already running (the entry's error says why).
    QCoro::Task<bool> install(MapPackSpec spec);
    // A running download stops before its next batch.
    void cancel(const QString& id);
    void uninstall(const QString& id);
    // The tile from the smallest ready pack holding it: bytes, empty bytes for a tile the
    // server does not have, none when no pack holds it or its data cannot be read. A pack
    // whose files turn out damaged is paused for a new download.
    std::optional<QByteArray> tile(const QString& kind, const PackTileKey& tile);
    // Ready, idle packs not used for 30 days; the removed entries.
    QList<InstalledPack> removeUnused();
    // For tests: the waits between tries of a batch.
    void setRetryWait(std::function<QCoro::Task<void>(int millis)> wait) { retryWait_ = std::move(wait); }

Q_SIGNALS:
    void changed();

private:
    std::unique_ptr<PackBackend> storage_;
    PackTileFetcher fetcher_;
    Clock clock_;
    Log log_;
    QCoro::Task<bool> download(QString id, QString kind, std::int64_t bytesBefore, std::int64_t tilesBefore);
    void removeFiles(const QString& id);
    void touch(InstalledPack& pack);
    void markDamaged(const QString& id, const QString& kind);

    std::map<QString, InstalledPack> packs_;
    std::map<QString, std::shared_ptr<PackReader>> readers_;
    std::function<QCoro::Task<void>(int)> retryWait_;
    QSet<QString> cancelRequests_;
    QSet<QString> busy_;
    QDateTime lastSave_;
};

namespace OfflineMaps {

// The program's one pack manager (one per store), opened on the first call; every caller, also
// those that come while it opens, gets the same one and the registry is read once.
QCoro::Task<PackManager*> of(AppServices& services);
// The batch request of the signed-in server ("Not signed in" while signed out).
PackTileFetcher batchFetcher(AppServices& services);
PackTileFetcher batchFetcher(std::function<std::shared_ptr<ApiClient>()> clientOf);
// For tests: the folder the services' manager opens in place of the platform's
// application-support directory; set before the first call of of().
void setSupportDirForTest(AppServices& services, const QString& dir);

// GET "/api/maps/info" of the signed-in server; none while signed out. Throws on failure.
QCoro::Task<std::optional<JsonObject>> serverInfo(AppServices& services);
// Installs, one after another, every spec whose pack is neither ready nor downloading; the
// number of installs started.
QCoro::Task<int> ensure(PackManager& manager, QList<MapPackSpec> specs);
// The offline maps screen's text for a failed information request.
QString unreachableText(const QString& error);

} // namespace OfflineMaps
