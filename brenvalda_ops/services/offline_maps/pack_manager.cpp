// What a pack covers as a tile list, and the manager's downloads, lookups and removals.
#include "services/offline_maps/offline_maps.h"
#include "services/offline_maps/pack_file.h"

#include "model/geodesy.h"

#include <QtEndian>

#include <qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace {

constexpr double packManagerPi = 3.14159265358979323846;
const char* const packManagerKinds[] = {"vector", "terrain"};

// Tile rows count from north to south, so the north-west corner gives the smallest x and y and the
// south-east corner the largest. The set drops tiles that overlapping boxes share.
void packManagerAddBox(std::set<std::tuple<int, int, int>>& out, int z, double south, double west, double north, double east)
{
    if (west > east) return;
    const auto [x0, y0] = tileOf(z, north, west);
    const auto [x1, y1] = tileOf(z, south, east);
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) out.insert({z, x, y});
}

QString packManagerBase(const QString& id, const QString& kind) { return id + u'.' + kind; }

} // namespace

// At zoom 1 the point 0, 0 gives (1, 1): x = floor(180 / 360 * 2) and y = floor((1 - 0) / 2 * 2).
// Longitude 180 would give x = 2, one past the edge, and is clamped to 1.
std::pair<int, int> tileOf(int z, double latitude, double longitude)
{
    const double n = std::ldexp(1.0, z);
    const int last = static_cast<int>(n) - 1;
    const double lat = std::clamp(latitude, -85.0511, 85.0511);
    const int x = std::clamp(static_cast<int>(std::floor((longitude + 180.0) / 360.0 * n)), 0, last);
    const double phi = lat * packManagerPi / 180.0;
    const int y = std::clamp(static_cast<int>(std::floor((1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / packManagerPi) / 2.0 * n)), 0, last);
    return {x, y};
}

// The lower bound also keeps the step in corridorPoints() at 1 km or more, so a width of 0 does
// not lead to a division by zero there.
double MapPackSpec::clampedCorridorKm() const { return std::clamp(corridorKm, 2.0, 200.0); }

std::vector<std::pair<double, double>> MapPackSpec::corridorPoints() const
{
    std::vector<std::pair<double, double>> dense;
    const double step = clampedCorridorKm() / 2;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto [lat, lon] = line[i];
        dense.push_back({lat, lon});
        if (i + 1 == line.size()) continue;
        const auto [nlat, nlon] = line[i + 1];
        double d = std::round(Geodesy::distanceMetres({lat, lon}, {nlat, nlon}) / 1000.0);
        if (!std::isfinite(d)) d = 0;
        if (d <= 0) continue;
        // A 10 km corridor has a step of 5; for a 12 km stretch, parts = floor(2.4) = 2 and points
        // go in at t = 5/12 and 10/12. The stretch's end comes from the next round of the outer
        // loop, and a point at t = 1 merely repeats it.
        const int parts = static_cast<int>(std::floor(d / step));
        for (int j = 1; j <= parts; ++j) {
            const double t = j * step / d;
            dense.push_back({lat + (nlat - lat) * t, lon + (nlon - lon) * t});
        }
    }
    return dense;
}

QList<PackTileKey> MapPackSpec::tiles(const QString& kind) const
{
    const int top = kind == QLatin1String("terrain") ? tz : vz;
    // The corridor's points do not depend on the zoom.
    const std::vector<std::pair<double, double>> dense = corridorPoints();
    const double k = clampedCorridorKm();
    std::set<std::tuple<int, int, int>> found;
    for (int z = 0; z <= top; ++z) {
        for (const GeoBox& box : boxes) packManagerAddBox(found, z, box.south, box.west, box.north, box.east);
        for (const auto& [lat, lon] : dense) {
            // A degree of latitude is about 111 km, and a degree of longitude shrinks with the
            // cosine. At latitude 60 with k = 10 the box reaches 0.09 degrees north and south but
            // 0.18 east and west. The floor of 0.1 keeps boxes near the poles from growing without
            // limit.
            const double c = std::clamp(std::abs(std::cos(lat * packManagerPi / 180.0)), 0.1, 1.0);
            packManagerAddBox(found, z, lat - k / 111, lon - k / (111 * c), lat + k / 111, lon + k / (111 * c));
        }
    }
    QList<PackTileKey> out;
    out.reserve(static_cast<qsizetype>(found.size()));
    for (const auto& [z, x, y] : found) out << PackTileKey{z, x, y};
    return out;
}

// ---- manager

std::int64_t PackManager::totalBytes() const
{
    std::int64_t sum = 0;
    for (const auto& [id, pack] : packs_) sum += pack.bytes;
    return sum;
}

// Leaves a mark that download() looks at before each batch; a request for an idle pack is dropped,
// and install() clears an old mark at its start.
void PackManager::cancel(const QString& id)
{
    if (busy_.contains(id)) cancelRequests_.insert(id);
}

void PackManager::removeFiles(const QString& id)
{
    for (const char* kind : packManagerKinds) {
        const QString base = packManagerBase(id, QString::fromLatin1(kind));
        readers_.erase(base);
        storage_->remove(PackWriter::dataName(base));
        storage_->remove(PackWriter::indexName(base));
    }
}

// Erasing the entry is what a suspended download notices: it checks packs_ after its waits and
// gives up without writing, so the removed files do not come back.
void PackManager::uninstall(const QString& id)
{
    cancel(id);
    packs_.erase(id);
    removeFiles(id);
    save();
    Q_EMIT changed();
}

QCoro::Task<bool> PackManager::install(MapPackSpec spec)
{
    const QString id = spec.id;
    if (busy_.contains(id)) co_return false;
    // No co_await lies between the check above and this line, so a second call on the same thread
    // cannot slip in between.
    busy_.insert(id);
    cancelRequests_.remove(id);
    const auto existing = packs_.find(id);
    // An unchanged spec keeps its entry and files, so the download goes on where it stopped.
    if (existing == packs_.end() || !(existing->second.spec.toJson() == spec.toJson())) {
        // A changed spec, or files of an earlier pack of this id, start from nothing.
        packs_.erase(id);
        removeFiles(id);
        InstalledPack fresh;
        fresh.spec = spec;
        fresh.installed = clock_();
        fresh.used = fresh.installed;
        packs_[id] = fresh;
    }
    packs_[id].state = PackState::downloading;
    packs_[id].error.reset();
    Q_EMIT changed();

    std::optional<QString> failure;
    bool stopped = false;
    try {
        std::int64_t bytesBefore = 0;
        std::int64_t tilesBefore = 0;
        for (const char* kindName : packManagerKinds) {
            const QString kind = QString::fromLatin1(kindName);
            const bool done = co_await download(id, kind, bytesBefore, tilesBefore);
            // Tested before done, because an uninstalled pack also makes download() return false
            // and must not count as stopped.
            if (!packs_.contains(id)) break; // uninstalled meanwhile
            if (!done) {
                stopped = true;
                break;
            }
            const QString base = packManagerBase(id, kind);
            std::optional<PackReader> reader = PackReader::open(*storage_, base);
            if (!reader) throw std::runtime_error("Cannot read the offline map file " + PackWriter::indexName(base).toStdString());
            // Assigned, not emplaced: tile() may have cached a null reader for this base, which
            // would go on hiding the new files.
            readers_[base] = std::make_shared<PackReader>(std::move(*reader));
            // Terrain progress is added to the finished vector totals: after 500 bytes and 40
            // tiles, a terrain report of 100 and 5 shows 600 and 45.
            bytesBefore = packs_[id].bytes;
            tilesBefore = packs_[id].tiles;
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    busy_.remove(id);
    const auto entry = packs_.find(id);
    if (entry == packs_.end()) co_return false;
    InstalledPack& pack = entry->second;
    if (failure || stopped) {
        pack.state = PackState::paused;
        // download() may already have put a more exact reason into the entry's error, which
        // "Stopped" must not replace.
        if (failure)
            pack.error = *failure;
        else if (!pack.error)
            pack.error = QStringLiteral("Stopped");
        save();
        Q_EMIT changed();
        co_return false;
    }
    pack.state = PackState::ready;
    pack.used = clock_();
    save();
    Q_EMIT changed();
    co_return true;
}

// Completes one kind and returns true, or returns false when stopped, cut off from the server or
// uninstalled; short answers and failed writes are thrown for install() to record. An index that
// opens ends the work at once, with only the totals reported.
QCoro::Task<bool> PackManager::download(QString id, QString kind, std::int64_t bytesBefore, std::int64_t tilesBefore)
{
    const QString base = packManagerBase(id, kind);
    const auto report = [this, id, bytesBefore, tilesBefore](std::int64_t bytes, std::int64_t tiles) {
        const auto found = packs_.find(id);
        if (found == packs_.end()) return;
        found->second.bytes = bytesBefore + bytes;
        found->second.tiles = tilesBefore + tiles;
        Q_EMIT changed();
    };
    const auto setError = [this, id](const QString& text) {
        if (const auto found = packs_.find(id); found != packs_.end()) found->second.error = text;
    };

    PackReader::Opened why = PackReader::Opened::missing;
    if (std::optional<PackReader> reader = PackReader::open(*storage_, base, &why)) {
        report(storage_->length(PackWriter::dataName(base)), reader->count());
        co_return true;
    }
    if (why == PackReader::Opened::damaged) {
        // The data file is walked again on resume and a new index written at the end.
        log_(QStringLiteral("Offline map index damaged, rebuilding: ") + PackWriter::indexName(base));
        storage_->remove(PackWriter::indexName(base));
    }

    const MapPackSpec spec = packs_.at(id).spec;
    PackWriter writer = PackWriter::resume(*storage_, base);
    QList<PackTileKey> todo;
    // Tiles recorded as absent are among the writer's keys too, so they are not requested again.
    for (const PackTileKey& t : spec.tiles(kind))
        if (!writer.keys().contains(packTileKey(t))) todo << t;
    report(writer.byteCount(), writer.count());

    const qsizetype batchSize = kind == QLatin1String("terrain") ? 100 : 200;
    for (qsizetype start = 0; start < todo.size(); start += batchSize) {
        if (cancelRequests_.contains(id)) {
            writer.flush();
            setError(QStringLiteral("Stopped"));
            co_return false;
        }
        const QList<PackTileKey> batch = todo.mid(start, batchSize);
        QByteArray reply;
        bool got = false;
        QString lastFailure;
        for (int attempt = 0; attempt < 3 && !got; ++attempt) {
            // The wait stands at the head of the next try because co_await is not allowed inside a
            // catch handler. Three tries thus have waits of 2 and then 4 seconds between them.
            if (attempt > 0) {
                const int millis = attempt == 1 ? 2000 : 4000;
                if (retryWait_)
                    co_await retryWait_(millis);
                else
                    co_await QCoro::sleepFor(std::chrono::milliseconds(millis));
                if (!packs_.contains(id)) co_return false;
            }
            try {
                if (!fetcher_) throw std::runtime_error("Not signed in");
                reply = co_await fetcher_(kind, batch);
                got = true;
            } catch (const std::exception& e) {
                lastFailure = QString::fromUtf8(e.what());
            }
        }
        // Uninstalled while waiting: nothing may be written back.
        if (!packs_.contains(id)) co_return false;
        if (!got) {
            writer.flush();
            setError(QStringLiteral("No connection to the server (") + lastFailure + u')');
            co_return false;
        }
        // The answer holds, in batch order, a 4-byte big-endian length and that many bytes for
        // each tile; 0xFFFFFFFF marks an absent tile and has no bytes after it. Lengths 3 and
        // 0xFFFFFFFF take 4 + 3 + 4 = 11 bytes.
        qsizetype position = 0;
        for (const PackTileKey& t : batch) {
            if (reply.size() - position < 4) throw std::runtime_error("Short answer from the server");
            const quint32 length = qFromBigEndian<quint32>(reply.constData() + position);
            position += 4;
            bool written = true;
            if (length == 0xFFFFFFFFu) {
                written = writer.add(t, std::nullopt);
            } else {
                if (static_cast<quint64>(reply.size() - position) < length) throw std::runtime_error("Short answer from the server");
                written = writer.add(t, reply.mid(position, static_cast<qsizetype>(length)));
                position += static_cast<qsizetype>(length);
            }
            if (!written) throw std::runtime_error("Cannot write the offline map file " + PackWriter::dataName(base).toStdString());
        }
        report(writer.byteCount(), writer.count());
    }
    // The index may appear only now, with the last batch added, because a later open() takes it as
    // proof that the kind is complete.
    if (!writer.finish()) throw std::runtime_error("Cannot write the offline map file " + PackWriter::indexName(base).toStdString());
    co_return true;
}

void PackManager::markDamaged(const QString& id, const QString& kind)
{
    const QString base = packManagerBase(id, kind);
    log_(QStringLiteral("Offline map files damaged: ") + base);
    readers_.erase(base);
    // Without its index the kind counts as not downloaded; the next install walks the data
    // file, keeps its whole records and fetches the rest.
    storage_->remove(PackWriter::indexName(base));
    const auto found = packs_.find(id);
    if (found == packs_.end()) return;
    found->second.state = PackState::paused;
    found->second.error = QStringLiteral("Damaged offline map files: download again to repair");
    save();
    Q_EMIT changed();
}

// Spares the registry a write for each tile read: used moves once it is an hour old, and a save
// needs more than 600 seconds since the last. A pack used at 10:00 keeps that time at 10:59 and
// changes at 11:00.
void PackManager::touch(InstalledPack& pack)
{
    const QDateTime now = clock_();
    if (pack.used.secsTo(now) >= 3600) pack.used = now;
    if (lastSave_.secsTo(now) > 600) save();
}

std::optional<QByteArray> PackManager::tile(const QString& kind, const PackTileKey& tile)
{
    std::vector<InstalledPack*> ready;
    for (auto& [id, pack] : packs_)
        if (pack.state == PackState::ready) ready.push_back(&pack);
    // Packs with equal tile counts stay in id order, the order of packs_. The pointers survive the
    // sort because std::map does not move its entries.
    std::stable_sort(ready.begin(), ready.end(), [](const InstalledPack* a, const InstalledPack* b) { return a->tiles < b->tiles; });
    const std::int64_t key = packTileKey(tile);
    for (InstalledPack* pack : ready) {
        const QString id = pack->spec.id;
        const QString base = packManagerBase(id, kind);
        auto found = readers_.find(base);
        if (found == readers_.end()) {
            PackReader::Opened why = PackReader::Opened::missing;
            std::optional<PackReader> reader = PackReader::open(*storage_, base, &why);
            if (why == PackReader::Opened::damaged) {
                markDamaged(id, kind);
                continue;
            }
            // A missing index is cached as a null reader, so later lookups skip this pack without
            // going to the storage again.
            found = readers_.emplace(base, reader ? std::make_shared<PackReader>(std::move(*reader)) : nullptr).first;
        }
        // find() tells "not in this pack", which moves on to the next one, from a get() that fails
        // for a listed tile, which counts as damage.
        if (!found->second || found->second->find(key) < 0) continue;
        std::optional<QByteArray> bytes = found->second->get(key);
        if (!bytes) {
            markDamaged(id, kind);
            return std::nullopt;
        }
        touch(*pack);
        return bytes;
    }
    return std::nullopt;
}

QList<InstalledPack> PackManager::removeUnused()
{
    // 30 days are 2,592,000 seconds; a pack last used exactly at the cutoff stays.
    const QDateTime cutoff = clock_().addSecs(-2'592'000);
    QList<InstalledPack> removed;
    for (const InstalledPack& pack : packs())
        if (pack.state == PackState::ready && !busy_.contains(pack.spec.id) && pack.used < cutoff) removed << pack;
    for (const InstalledPack& pack : removed) {
        packs_.erase(pack.spec.id);
        removeFiles(pack.spec.id);
    }
    if (!removed.isEmpty()) {
        save();
        Q_EMIT changed();
    }
    return removed;
}

namespace OfflineMaps {

// Installs run in sequence, since each is awaited. A failed install still counts as started, and
// an id listed twice is skipped the second time if its first install succeeded. The coroutine
// holds its own copy of specs, but the manager is a reference and must outlive it.
QCoro::Task<int> ensure(PackManager& manager, QList<MapPackSpec> specs)
{
    int started = 0;
    for (const MapPackSpec& spec : specs) {
        const InstalledPack* pack = manager.pack(spec.id);
        if ((pack && pack->state == PackState::ready) || manager.isBusy(spec.id)) continue;
        ++started;
        co_await manager.install(spec);
    }
    co_return started;
}

} // namespace OfflineMaps
