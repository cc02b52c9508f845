/*
 * Holds the registry of installed map packs, their JSON form, the storage of their files and the
 * fetcher that asks the server for batches of tiles. OfflineMaps::of() opens one manager per
 * store: it chooses a storage, loads packs.json from it and gives later callers the same manager.
 * Loading passes each entry through the packJson helpers, which throw on bad input, and save()
 * writes the whole list back. The folder storage checks a name with isSafePackName() before it
 * touches a file.
 */
#include "services/offline_maps/offline_maps.h"

#include "model/json_members.h"
#include "services/api_client.h"
#include "services/app_services.h"
#include "services/repo.h"
#include "services/session.h"
#include "services/store_state.h"

#include <QDebug>
#include <QDir>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

#include <qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// A pack file writes every member: an absent one, or one of the wrong kind, is a broken file.
const Json& packJsonMember(const JsonObject& map, const char* key)
{
    // The message names the key; load() logs it with the position of the entry.
    return JsonMembers::required(map, key, [](std::string_view k) { return std::runtime_error("missing \"" + std::string(k) + "\""); });
}

std::runtime_error packJsonNot(const char* key, const char* what)
{
    return std::runtime_error(std::string("\"") + key + "\" is not " + what);
}

double packJsonNumber(const JsonObject& map, const char* key)
{
    const Json& v = packJsonMember(map, key);
    if (!v.is_number()) throw packJsonNot(key, "a number");
    return v.to_number<double>();
}

QString packJsonText(const JsonObject& map, const char* key)
{
    const Json& v = packJsonMember(map, key);
    if (!v.is_string()) throw packJsonNot(key, "a text");
    return toQString(v.get_string());
}

// The reference points into the map given, so it is valid only as long as that map is.
const JsonArray& packJsonList(const JsonObject& map, const char* key)
{
    const Json& v = packJsonMember(map, key);
    if (!v.is_array()) throw packJsonNot(key, "a list");
    return v.get_array();
}

const JsonObject& packJsonMap(const JsonObject& map, const char* key)
{
    const Json& v = packJsonMember(map, key);
    if (!v.is_object()) throw packJsonNot(key, "a map");
    return v.get_object();
}

// Unlike packJsonInt(), this passes a number stored as a fraction on to the conversion, which may
// still refuse it.
std::int64_t packJsonWhole(const JsonObject& map, const char* key)
{
    (void)packJsonNumber(map, key); // refuses what is no number at all
    const std::optional<std::int64_t> whole = Numbers::whole<std::int64_t>(packJsonMember(map, key));
    if (!whole) throw packJsonNot(key, "a finite number");
    return *whole;
}

// Only a number stored as an integer passes: 15 is taken, while 15.0 is refused although its value
// is whole.
int packJsonInt(const JsonObject& map, const char* key)
{
    const Json& v = packJsonMember(map, key);
    const std::optional<int> whole = v.is_int64() || v.is_uint64() ? Numbers::whole<int>(v) : std::nullopt;
    if (!whole) throw packJsonNot(key, "a whole number");
    return *whole;
}

QDateTime packJsonTime(const JsonObject& map, const char* key)
{
    // A text without a zone is read as local time, which matches what packIsoLocal() writes for a
    // local time.
    const QDateTime t = QDateTime::fromString(packJsonText(map, key), Qt::ISODateWithMs);
    if (!t.isValid()) throw packJsonNot(key, "an ISO 8601 time");
    return t;
}

// A local time is written without an offset, a UTC time with a "Z".
QString packIsoLocal(const QDateTime& t) { return t.toString(Qt::ISODateWithMs); }

} // namespace

// These names are stored in packs.json and compared when it is read, so renaming one makes packs
// saved under the old name load as "area". The return after the switch serves only values outside
// the enumeration.
QString packKindName(PackKind kind)
{
    switch (kind) {
    case PackKind::italy: return QStringLiteral("italy");
    case PackKind::region: return QStringLiteral("region");
    case PackKind::corridor: return QStringLiteral("corridor");
    case PackKind::area: return QStringLiteral("area");
    }
    return QStringLiteral("area");
}

QString packStateName(PackState state)
{
    switch (state) {
    case PackState::downloading: return QStringLiteral("downloading");
    case PackState::paused: return QStringLiteral("paused");
    case PackState::ready: return QStringLiteral("ready");
    }
    return QStringLiteral("paused");
}

bool isSafePackName(const QString& name)
{
    // The first character must be a letter or digit, which refuses the empty name and a leading
    // dot, and no separator is allowed. "region-7.v1" passes; "../x" and "a..b" do not. Names from
    // packs.json and from record ids go through here before they become part of a path.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return name.size() <= 200 && pattern.match(name).hasMatch() && !name.contains(QStringLiteral(".."));
}

GeoBox GeoBox::fromJson(const JsonObject& map)
{
    // The values fill the members by position, so their order has to stay south, west, north,
    // east.
    return {packJsonNumber(map, "s"), packJsonNumber(map, "w"), packJsonNumber(map, "n"), packJsonNumber(map, "e")};
}

JsonObject GeoBox::toJson() const { return JsonObject{{"s", south}, {"w", west}, {"n", north}, {"e", east}}; }

MapPackSpec MapPackSpec::fromJson(const JsonObject& map)
{
    MapPackSpec spec;
    spec.id = packJsonText(map, "id");
    // The id names files of the storage.
    if (!isSafePackName(spec.id)) throw std::runtime_error("pack id cannot name a file: " + spec.id.toStdString());
    spec.name = packJsonText(map, "name");
    spec.kind = PackKind::area;
    // The kind may be absent or unknown, and the pack is then an area. The other members are
    // required, and one damaged box or line point refuses the whole spec.
    if (const std::optional<QString> kind = JsonMembers::string(map, "kind"))
        for (PackKind k : {PackKind::italy, PackKind::region, PackKind::corridor, PackKind::area})
            if (packKindName(k) == *kind) spec.kind = k;
    for (const Json& box : packJsonList(map, "boxes")) {
        if (!box.is_object()) throw std::runtime_error("a box is not a map");
        spec.boxes << GeoBox::fromJson(box.as_object());
    }
    for (const Json& pair : packJsonList(map, "line")) {
        if (!pair.is_array() || pair.as_array().size() != 2) throw std::runtime_error("a line point is not a pair");
        // The pair is wrapped in a map so that packJsonNumber() can check both halves: [41.9,
        // 12.5] becomes latitude 41.9 and longitude 12.5.
        const JsonObject wrap{{"a", pair.as_array()[0]}, {"b", pair.as_array()[1]}};
        spec.line << std::pair{packJsonNumber(wrap, "a"), packJsonNumber(wrap, "b")};
    }
    spec.corridorKm = packJsonNumber(map, "corridorKm");
    spec.vz = packJsonInt(map, "vz");
    spec.tz = packJsonInt(map, "tz");
    return spec;
}

JsonObject MapPackSpec::toJson() const
{
    JsonArray boxList, lineList;
    for (const GeoBox& b : boxes) boxList.push_back(b.toJson());
    for (const auto& [lat, lon] : line) lineList.push_back(JsonArray{lat, lon});
    // The leading :: is needed because the member toJson() hides the free function of that name.
    return JsonObject{{"id", ::toJson(id)},
                      {"name", ::toJson(name)},
                      {"kind", ::toJson(packKindName(kind))},
                      {"boxes", std::move(boxList)},
                      {"line", std::move(lineList)},
                      {"corridorKm", corridorKm},
                      {"vz", vz},
                      {"tz", tz}};
}

InstalledPack InstalledPack::fromJson(const JsonObject& map)
{
    InstalledPack pack;
    pack.spec = MapPackSpec::fromJson(packJsonMap(map, "spec"));
    // Only "ready" is kept. A pack saved while downloading comes back as paused, since that
    // download ended with the run that saved it.
    pack.state = JsonMembers::string(map, "state") == QStringLiteral("ready") ? PackState::ready : PackState::paused;
    pack.bytes = packJsonWhole(map, "bytes");
    pack.tiles = packJsonWhole(map, "tiles");
    pack.installed = packJsonTime(map, "installed");
    pack.used = packJsonTime(map, "used");
    pack.error = JsonMembers::string(map, "error");
    return pack;
}

JsonObject InstalledPack::toJson() const
{
    // The member names and kinds must match what fromJson() requires, or the entry is refused at
    // the next load. No error is written as null.
    return JsonObject{{"spec", spec.toJson()},
                      {"state", ::toJson(packStateName(state))},
                      {"bytes", bytes},
                      {"tiles", tiles},
                      {"installed", ::toJson(packIsoLocal(installed))},
                      {"used", ::toJson(packIsoLocal(used))},
                      {"error", error ? Json(toJsonString(*error)) : Json()}};
}

// ---- storage

FolderPackBackend::FolderPackBackend(QString folder) : folder_(std::move(folder)) {}

QString FolderPackBackend::pathOf(const QString& name) const { return folder_ + u'/' + name; }

// Drops the handle that read() keeps for this name; the next read() opens the file again. Whatever
// changes or deletes a file calls this first, as an old handle could go on reading the replaced
// file, and on Windows an open one can block the rename or removal.
void FolderPackBackend::closeHandle(const QString& name) { open_.erase(name); }

std::optional<QByteArray> FolderPackBackend::readAll(const QString& name)
{
    if (!isSafePackName(name)) return std::nullopt;
    QFile file(pathOf(name));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    // A read that broke off gives nothing rather than the part that came through.
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

bool FolderPackBackend::writeAll(const QString& name, const QByteArray& bytes)
{
    if (!isSafePackName(name)) return false;
    closeHandle(name);
    // Written beside the target and then renamed over it, so a write that fails midway leaves the
    // earlier contents as they were. A leftover temporary file is emptied by the next write of the
    // same name.
    const QString temp = pathOf(name) + QStringLiteral(".tmp");
    {
        // The inner block closes the file before the rename below.
        QFile file(temp);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        if (file.write(bytes) != bytes.size() || !file.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(temp.toStdString(), pathOf(name).toStdString(), ec);
    return !ec;
}

bool FolderPackBackend::append(const QString& name, const QByteArray& bytes)
{
    if (!isSafePackName(name)) return false;
    closeHandle(name);
    QFile file(pathOf(name));
    // Opening this way creates a missing file, so the first append needs no writeAll(). When the
    // result is false, part of the bytes may already be in the file; a caller that noted the
    // length beforehand can cut it back with truncate().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    return file.write(bytes) == bytes.size() && file.flush();
}

std::optional<QByteArray> FolderPackBackend::read(const QString& name, qint64 offset, qint64 length)
{
    if (!isSafePackName(name) || offset < 0 || length < 0) return std::nullopt;
    // The handle stays in open_ after the call, so repeated reads of one file open it only once.
    auto found = open_.find(name);
    if (found == open_.end()) {
        auto file = std::make_unique<QFile>(pathOf(name));
        if (!file->open(QIODevice::ReadOnly)) return std::nullopt;
        found = open_.emplace(name, std::move(file)).first;
    }
    QFile& file = *found->second;
    if (!file.seek(offset)) return std::nullopt;
    QByteArray bytes = file.read(length);
    // The whole range or nothing: 20 bytes asked at offset 90 of a 100-byte file give none, not
    // the 10 that exist.
    if (bytes.size() != length) return std::nullopt;
    return bytes;
}

qint64 FolderPackBackend::length(const QString& name)
{
    if (!isSafePackName(name)) return 0;
    const QFileInfo info(pathOf(name));
    // 0 stands for a missing file as well as for an empty one.
    return info.exists() ? info.size() : 0;
}

void FolderPackBackend::remove(const QString& name)
{
    if (!isSafePackName(name)) return;
    closeHandle(name);
    QFile::remove(pathOf(name));
}

bool FolderPackBackend::truncate(const QString& name, qint64 length)
{
    if (!isSafePackName(name) || length < 0) return false;
    closeHandle(name);
    QFile file(pathOf(name));
    // Shortens only: resize() would otherwise lengthen the file to the size asked for.
    if (!file.exists() || file.size() < length) return false;
    return file.resize(length);
}

std::optional<QByteArray> MemoryPackBackend::readAll(const QString& name)
{
    ++readAllCalls_;
    const auto found = files_.constFind(name);
    if (found == files_.constEnd()) return std::nullopt;
    return *found;
}

bool MemoryPackBackend::writeAll(const QString& name, const QByteArray& bytes)
{
    // Refuses the same names as the folder storage, so files_ holds no name that the other would
    // reject.
    if (!isSafePackName(name)) return false;
    files_.insert(name, bytes);
    return true;
}

bool MemoryPackBackend::append(const QString& name, const QByteArray& bytes)
{
    if (!isSafePackName(name)) return false;
    // The index operator creates an empty entry for a new name, as appending creates a file in the
    // folder storage.
    files_[name].append(bytes);
    return true;
}

std::optional<QByteArray> MemoryPackBackend::read(const QString& name, qint64 offset, qint64 length)
{
    const auto found = files_.constFind(name);
    // Keeps the folder storage's rule: a range reaching past the end gives nothing, not a shorter
    // piece.
    if (found == files_.constEnd() || offset < 0 || length < 0 || offset + length > found->size()) return std::nullopt;
    return found->mid(offset, length);
}

qint64 MemoryPackBackend::length(const QString& name) { return files_.value(name).size(); }

void MemoryPackBackend::remove(const QString& name) { files_.remove(name); }

bool MemoryPackBackend::truncate(const QString& name, qint64 length)
{
    const auto found = files_.find(name);
    if (found == files_.end() || length < 0 || length > found->size()) return false;
    found->truncate(length);
    return true;
}

std::unique_ptr<PackBackend> openPackBackend(const QString& supportDir)
{
    // An empty directory means the platform's place for application data.
    const QString base = supportDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : supportDir;
    if (!base.isEmpty()) {
        const QString folder = base + QStringLiteral("/offline_maps");
        if (QDir().mkpath(folder) && QFileInfo(folder).isDir() && QFileInfo(folder).isWritable())
            return std::make_unique<FolderPackBackend>(folder);
    }
    // Without a writable folder the packs still work, but only in memory: they are gone when the
    // backend is destroyed.
    return std::make_unique<MemoryPackBackend>();
}

// ---- manager

PackManager::PackManager(std::unique_ptr<PackBackend> storage, PackTileFetcher fetcher, Clock clock, Log log, QObject* parent)
    : QObject(parent), storage_(std::move(storage)), fetcher_(std::move(fetcher)), clock_(std::move(clock)), log_(std::move(log)),
      lastSave_(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC))
{
    // Calling an empty std::function throws, so a clock or log that was not given is replaced
    // here, before load() or save() can use it.
    if (!clock_) clock_ = [] { return QDateTime::currentDateTime(); };
    if (!log_) log_ = [](const QString& line) { qDebug().noquote() << line; };
}

QList<InstalledPack> PackManager::packs() const
{
    QList<InstalledPack> out;
    for (const auto& [id, pack] : packs_) out << pack;
    // Oldest install first; packs with the same time keep the order of the map. The list holds
    // copies, so changing one does not change the registry.
    std::stable_sort(out.begin(), out.end(), [](const InstalledPack& a, const InstalledPack& b) { return a.installed < b.installed; });
    return out;
}

// The pointer leads into packs_: a put() with the same id overwrites what it shows, and removing
// the entry leaves it dangling.
const InstalledPack* PackManager::pack(const QString& id) const
{
    const auto found = packs_.find(id);
    return found == packs_.end() ? nullptr : &found->second;
}

void PackManager::put(const InstalledPack& pack)
{
    // Replaces an entry with the same id. Nothing is written to storage here; that takes a save().
    packs_[pack.spec.id] = pack;
    Q_EMIT changed();
}

void PackManager::load()
{
    const std::optional<QByteArray> bytes = storage_->readAll(QStringLiteral("packs.json"));
    // No registry yet, as on a first start: nothing is loaded and changed() is not emitted.
    if (!bytes) return;
    try {
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoder does its work only when its result becomes a QString, so this has to come
        // before hasError() is asked.
        const QString text = utf8(*bytes);
        if (utf8.hasError()) throw std::runtime_error("not UTF-8");
        const std::optional<Json> json = JsonText::tryParse(std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
        if (!json) throw std::runtime_error("not JSON");
        if (!json->is_array()) throw std::runtime_error("not a list");
        int index = 0;
        for (const Json& member : json->as_array()) {
            ++index;
            // One damaged entry costs only itself: the next save would otherwise drop every
            // pack after it and leave their files behind.
            try {
                if (!member.is_object()) throw std::runtime_error("not a map");
                InstalledPack pack = InstalledPack::fromJson(member.as_object());
                // Of two entries with one id the later wins. The spec's own id is the key, and
                // fromJson() has already checked that it can name a file.
                packs_[pack.spec.id] = std::move(pack);
            } catch (const std::exception& e) {
                log_(QStringLiteral("Offline maps registry unreadable: entry %1: %2").arg(index).arg(QString::fromUtf8(e.what())));
            }
        }
    } catch (const std::exception& e) {
        log_(QStringLiteral("Offline maps registry unreadable: ") + QString::fromUtf8(e.what()));
    }
    // Emitted once for the whole load, also when the registry or some of its entries could not be
    // read.
    Q_EMIT changed();
}

bool PackManager::save()
{
    // Set before the write, so a save that fails moves this time forward too.
    lastSave_ = clock_();
    JsonArray list;
    for (const InstalledPack& pack : packs()) list.push_back(pack.toJson());
    return storage_->writeAll(QStringLiteral("packs.json"), JsonText::serialize(Json(std::move(list))));
}

// ---- the program's manager

namespace {

// The store's manager, once asked for: every later caller waits for the same opening.
struct OfflineMapsOfStore {
    // Read only when of() opens the manager; setting it afterwards changes nothing for this store.
    QString supportDir;
    // Empty until the first of(), which fills it before opening the storage.
    std::optional<QFuture<PackManager*>> pending;
};

OfflineMapsOfStore& offlineMapsOf(AppServices& services) { return StoreState::of<OfflineMapsOfStore>(services.repo()); }

} // namespace

namespace OfflineMaps {

void setSupportDirForTest(AppServices& services, const QString& dir) { offlineMapsOf(services).supportDir = dir; }

PackTileFetcher batchFetcher(AppServices& services)
{
    // The manager and its fetcher outlive the services. The QPointer turns null when they are
    // destroyed, and a later batch then fails with "Not signed in" instead of using a dead object.
    QPointer<AppServices> owner(&services);
    return batchFetcher([owner]() -> std::shared_ptr<ApiClient> {
        return owner && owner->session().isSignedIn() ? owner->session().client() : nullptr;
    });
}

PackTileFetcher batchFetcher(std::function<std::shared_ptr<ApiClient>()> clientOf)
{
    return [clientOf](QString kind, QList<PackTileKey> tiles) -> QCoro::Task<QByteArray> {
        // Asked anew for each batch, so signing in or out counts from the next one. The capture
        // lives in the lambda object and not in the coroutine, so it is read before the first
        // wait. The local pointer then keeps the client alive until the answer is there.
        const std::shared_ptr<ApiClient> client = clientOf();
        if (!client) throw std::logic_error("Not signed in");
        JsonArray list;
        // Each tile goes out as zoom, column, row: zoom 11, column 1091, row 761 is sent as
        // [11,1091,761].
        for (const PackTileKey& t : tiles) list.push_back(JsonArray{t.z, t.x, t.y});
        const QByteArray method("POST");
        const QString path = QStringLiteral("/api/maps/%1/batch").arg(kind);
        const QByteArray body = JsonText::serialize(Json(JsonObject{{"tiles", std::move(list)}}));
        RequestOptions options;
        options.waitMillis = 120'000;
        const ApiResponse reply =
            co_await client->send(method, path, std::nullopt, body, QStringLiteral("application/json"), options);
        // An error status becomes an exception, so the body of an error answer is not returned as
        // tile data.
        if (reply.status >= 400) throw ApiException(reply.status, QStringLiteral("Offline map: server error %1").arg(reply.status));
        QByteArray answer = reply.body;
        co_return answer;
    };
}

QCoro::Task<PackManager*> of(AppServices& services)
{
    OfflineMapsOfStore& state = offlineMapsOf(services);
    // Only the first caller opens the manager. This block has no wait in it, so on one thread the
    // future is complete before another caller can look at it.
    if (!state.pending) {
        QPromise<PackManager*> promise;
        state.pending = promise.future();
        promise.start();
        PackTileFetcher fetcher = batchFetcher(services);
        // The manager lives for the whole run, not owned by the store: a download may still be
        // under way when the store goes.
        auto* manager = new PackManager(openPackBackend(state.supportDir), std::move(fetcher));
        manager->load();
        promise.addResult(manager);
        promise.finish();
    }
    // A copy of the future: state belongs to the store and is not touched after the wait.
    const QFuture<PackManager*> future = *state.pending;
    co_await future;
    PackManager* result = future.result();
    co_return result;
}

QCoro::Task<std::optional<JsonObject>> serverInfo(AppServices& services)
{
    const std::shared_ptr<ApiClient> client = services.session().isSignedIn() ? services.session().client() : nullptr;
    if (!client) co_return std::nullopt;
    // The local client pointer keeps the client alive during the wait, even if the session lets go
    // of it. A failed request reaches the caller as an exception; none is answered only while
    // signed out.
    JsonObject info = co_await client->getJson(QStringLiteral("/api/maps/info"));
    co_return std::optional<JsonObject>(std::move(info));
}

QString unreachableText(const QString& error) { return QStringLiteral("The server cannot be reached (") + error + u')'; }

} // namespace OfflineMaps
