// Building scans: photo sets, the build of their 3D model and their room plans. The real
// model builder is outside this server; here a build walks through its states on the clock
// (queued, processing, finishing, ready) and leaves a small stand-in model and two rooms.
// Builds run on a person's computer report their progress, results and end instead.
// Reading needs a sign-in; every change needs the base management right.

#include "http/http_error.h"
#include "http/http_routes.h"
#include "http/request_json.h"
#include "routes/building_scans.h"
#include "routes/route_caller.h"
#include "routes/server_routes.h"
#include "server.h"
#include "store/secrets.h"
#include "store/store_lookup.h"

#include "model/access.h"
#include "model/json_members.h"
#include "model/person.h"
#include "scan/building_scan.h"
#include "scan/room_plan.h"

#include <QDateTime>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <cmath>

namespace DevServer {

namespace {

// Photo numbers run from 0 to 399. The refusal messages spell out 400 by hand, so they have to
// change together with this value.
constexpr int kScanMaxPhotos = 400;
// The three phases add up to 30 seconds from start to ready for a server build. A build on a
// computer uses just the last one, after it has reported its end.
constexpr std::int64_t kScanQueuedMillis = 5'000;
constexpr std::int64_t kScanProcessingMillis = 20'000;
constexpr std::int64_t kScanFinishingMillis = 5'000;
// The LL keeps the product in 64 bits: 2,592,000,000 milliseconds would not fit a 32-bit int.
constexpr std::int64_t kScanRawKeepMillis = 30LL * 24 * 3600 * 1000;

// Runs at each registration of the routes and leaves existing tables as they are. The tables are
// tied to scans by scan_id alone, without foreign keys, so a new table of this kind also needs its
// line in the delete route.
void scanTables(LockedDb& db)
{
    db.exec(R"(
CREATE TABLE IF NOT EXISTS scans(id TEXT PRIMARY KEY, base_id TEXT NOT NULL, fields TEXT NOT NULL,
  phase_at INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS scans_by_base ON scans(base_id);
CREATE TABLE IF NOT EXISTS scan_photos(scan_id TEXT NOT NULL, idx INTEGER NOT NULL, data BLOB NOT NULL,
  PRIMARY KEY(scan_id, idx));
CREATE TABLE IF NOT EXISTS scan_rooms(scan_id TEXT PRIMARY KEY, plan TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS scan_models(scan_id TEXT PRIMARY KEY, data BLOB NOT NULL, etag TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS scan_work(scan_id TEXT NOT NULL, file TEXT NOT NULL, data BLOB NOT NULL,
  PRIMARY KEY(scan_id, file));
)");
}

// Writes the time in UTC with milliseconds, so 0 becomes "1970-01-01T00:00:00.000Z".
std::string scanIso(std::int64_t millis)
{
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

// A scan together with the server's own bookkeeping. phaseAt is the time in milliseconds at which
// the present phase began; it has its own column and stays out of the JSON that clients see.
struct StoredScan {
    BuildingScan scan;
    std::int64_t phaseAt = 0;
};

// Repeats the check that guarded() makes on most changing routes, because the BuildingScans
// functions can be called from elsewhere and the local-done and work routes are registered without
// guarded(). Those two depend on this call.
void requireScanRight(LockedDb& db, const std::string& userId)
{
    const StoreLookup lookup(db);
    requireRight(lookup, userId, [](const Person& me) { return me.canManageBases(); }, "Only base managers may change building scans");
}

// The right of the routes that change building scans, stated where they are registered.
RouteRight scanRoutesRight()
{
    return {[](const Person& me) { return me.canManageBases(); }, "Only base managers may change building scans"};
}

// Gives nothing both for an unknown id and for a row whose fields BuildingScan cannot read, so
// either case ends as "Scan not found" in requireScan. The scan comes back as stored, without the
// time that has passed since; requireScan adds that.
std::optional<StoredScan> loadScan(LockedDb& db, const std::string& id)
{
    auto stmt = db.prepare("SELECT fields, phase_at FROM scans WHERE id = ?");
    stmt.bind(1, id);
    if (!stmt.step()) return std::nullopt;
    std::optional<BuildingScan> scan = BuildingScan::fromJson(JsonText::parse(stmt.view(0)));
    if (!scan) return std::nullopt;
    return StoredScan{*scan, stmt.integer(1)};
}

// Inserts or updates the whole scan and stamps updatedAt on the caller's object too, so a reply
// built afterwards shows the stored time. The update leaves base_id alone. It also keeps the
// rowid, which the list route sorts by; INSERT OR REPLACE would give the row a new one and move
// the scan to the end of the list.
void saveScan(LockedDb& db, StoredScan& stored, std::int64_t now)
{
    stored.scan.updatedAt = QString::fromStdString(scanIso(now));
    db.prepare(R"(INSERT INTO scans(id, base_id, fields, phase_at) VALUES(?, ?, ?, ?)
ON CONFLICT(id) DO UPDATE SET fields = excluded.fields, phase_at = excluded.phase_at)")
        .bind(1, stored.scan.id.toStdString())
        .bind(2, stored.scan.baseId.toStdString())
        .bind(3, JsonText::serializeStd(stored.scan.toJson()))
        .bind(4, stored.phaseAt)
        .run();
}

// Counts rows instead of adding one per upload, so sending the same photo number twice still
// counts once.
std::int64_t photoCountOf(LockedDb& db, const std::string& id)
{
    auto stmt = db.prepare("SELECT COUNT(*) FROM scan_photos WHERE scan_id = ?");
    stmt.bind(1, id);
    stmt.step();
    return stmt.integer(0);
}

// A small valid binary glTF where the real builder would leave its model: the floor and walls of
// the stand-in's two rooms, with the 1.2 m opening between them, coloured per vertex.
struct StandInModel {
    std::string glb;
    std::int64_t triangles = 0;
};

// Builds the file in memory: eight quads become 32 vertices, 48 indices and 16 triangles. The scan
// id goes into the generator text, which makes the bytes, and so the ETag, differ from scan to
// scan.
StandInModel standInModel(const std::string& scanId)
{
    // Writes the low byte first whatever the machine's own byte order, as binary glTF requires.
    auto u32 = [](std::string& out, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    // Corners go round the edge of the quad, and for walls the two lower ones come first. Both the
    // shading and the triangle indices below rely on this order.
    struct Quad {
        float corners[4][3];
        unsigned char rgb[3];
    };
    const float h = 2.7f;
    const Quad quads[] = {
        {{{-2, 0, -1.5f}, {6, 0, -1.5f}, {6, 0, 1.5f}, {-2, 0, 1.5f}}, {150, 138, 118}},  // floor
        {{{-2, 0, -1.5f}, {6, 0, -1.5f}, {6, h, -1.5f}, {-2, h, -1.5f}}, {214, 212, 204}}, // outer walls
        {{{6, 0, -1.5f}, {6, 0, 1.5f}, {6, h, 1.5f}, {6, h, -1.5f}}, {196, 194, 186}},
        {{{6, 0, 1.5f}, {-2, 0, 1.5f}, {-2, h, 1.5f}, {6, h, 1.5f}}, {222, 220, 212}},
        {{{-2, 0, 1.5f}, {-2, 0, -1.5f}, {-2, h, -1.5f}, {-2, h, 1.5f}}, {188, 186, 178}},
        {{{2, 0, -1.5f}, {2, 0, -0.6f}, {2, h, -0.6f}, {2, h, -1.5f}}, {176, 172, 164}},    // the wall between, its opening
        {{{2, 0, 0.6f}, {2, 0, 1.5f}, {2, h, 1.5f}, {2, h, 0.6f}}, {176, 172, 164}},
        {{{2, 2.1f, -0.6f}, {2, 2.1f, 0.6f}, {2, h, 0.6f}, {2, h, -0.6f}}, {168, 164, 156}},
    };
    const std::uint32_t count = static_cast<std::uint32_t>(std::size(quads));
    std::string positions, colors, indices;
    for (std::uint32_t q = 0; q < count; ++q) {
        for (const float* corner : quads[q].corners)
            for (int k = 0; k < 3; ++k) {
                // Copies the float's bits into an integer of the same size; a cast would convert
                // the value instead, turning 2.7 into 2.
                std::uint32_t bits = 0;
                std::memcpy(&bits, &corner[k], 4);
                u32(positions, bits);
            }
        for (int v = 0; v < 4; ++v) {
            // A little darker towards the floor, as a room's light falls.
            const int shade = v < 2 ? 18 : 0;
            // The subtraction is done in int and held at 0, so a colour part below 18 would not
            // wrap round to a bright value. The darkest part in the table, 118, becomes 100.
            for (unsigned char c : quads[q].rgb) colors += static_cast<char>(std::max(0, c - shade));
            colors += static_cast<char>(255);
        }
        // Two triangles share the diagonal from corner 0 to corner 2. Each quad has its own four
        // vertices, so quad 1 uses 4, 5, 6 and 4, 6, 7.
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) u32(indices, 4 * q + i);
    }
    // The order must match the buffer views in the JSON: positions at 0, colours at 384, indices
    // at 512, 704 bytes in all. Each part is a multiple of four bytes long, so the offsets stay
    // aligned and this chunk needs no padding.
    const std::string bin = positions + colors + indices;
    const std::string vertices = std::to_string(4 * count);
    std::string json = R"({"asset":{"version":"2.0","generator":"devserver stand-in )" + scanId + R"("},"buffers":[{"byteLength":)" +
                       std::to_string(bin.size()) + R"(}],"bufferViews":[{"buffer":0,"byteLength":)" + std::to_string(positions.size()) +
                       R"(},{"buffer":0,"byteOffset":)" + std::to_string(positions.size()) + R"(,"byteLength":)" +
                       std::to_string(colors.size()) + R"(},{"buffer":0,"byteOffset":)" + std::to_string(positions.size() + colors.size()) +
                       R"(,"byteLength":)" + std::to_string(indices.size()) +
                       R"(}],"accessors":[{"bufferView":0,"componentType":5126,"count":)" + vertices +
                       R"(,"type":"VEC3"},{"bufferView":1,"componentType":5121,"normalized":true,"count":)" + vertices +
                       R"(,"type":"VEC4"},{"bufferView":2,"componentType":5125,"count":)" + std::to_string(6 * count) +
                       R"(,"type":"SCALAR"}],"meshes":[{"primitives":[{"attributes":{"POSITION":0,"COLOR_0":1},"indices":2}]}]})";
    while (json.size() % 4) json += ' ';
    std::string glb = "glTF";
    u32(glb, 2);
    // The total counts the 12-byte header and an 8-byte head for each of the two chunks. The JSON
    // must have been padded to a multiple of four before this point, because its length goes into
    // both this number and the next.
    u32(glb, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
    u32(glb, static_cast<std::uint32_t>(json.size()));
    glb += "JSON";
    glb += json;
    u32(glb, static_cast<std::uint32_t>(bin.size()));
    // The length is given because the chunk name ends in a zero byte; without it the string would
    // stop after three characters and shift all that follows.
    glb += std::string("BIN\0", 4);
    glb += bin;
    return {glb, 2 * count};
}

// The rooms the stand-in finds: two rooms joined by a 1.2 m opening, one room when the
// narrowest separating door is wider than it.
RoomPlanPtr standInRooms(double doorWidth, double minRoomArea)
{
    QList<ScanRoom> rooms;
    // A door of exactly 1.2 still gives two rooms of 4 by 3 m; from just above that they merge
    // into one of 8 by 3 m.
    if (doorWidth > 1.2) {
        rooms.append(ScanRoom{"r1", "Room 1", {{-2, -1.5}, {6, -1.5}, {6, 1.5}, {-2, 1.5}}, 0, 2.7});
    } else {
        rooms.append(ScanRoom{"r1", "Room 1", {{-2, -1.5}, {2, -1.5}, {2, 1.5}, {-2, 1.5}}, 0, 2.7});
        rooms.append(ScanRoom{"r2", "Room 2", {{2, -1.5}, {6, -1.5}, {6, 1.5}, {2, 1.5}}, 0, 2.7});
    }
    // The area filter comes after the split, so a minimum of 15 m² drops both 12 m² rooms and
    // leaves an empty plan, while with a wide door the single 24 m² room stays.
    QList<ScanRoom> kept;
    for (const ScanRoom& r : rooms)
        if (r.area() >= minRoomArea) kept.append(r);
    return RoomPlan::make(kept);
}

// Stores the model and the rooms and fills in the scan's fields, but does not save the scan:
// advanceScan does so once its loop ends. A caller that skips saveScan would leave the results
// stored under a scan that still reads as finishing.
void finishBuild(LockedDb& db, StoredScan& s)
{
    std::string model;
    std::int64_t triangles = 0;
    {
        auto work = db.prepare("SELECT data FROM scan_work WHERE scan_id = ? AND file LIKE '%.glb' ORDER BY file LIMIT 1");
        work.bind(1, s.scan.id.toStdString());
        if (work.step()) {
            model = work.blob(0);
        } else {
            StandInModel standIn = standInModel(s.scan.id.toStdString());
            model = std::move(standIn.glb);
            triangles = standIn.triangles;
        }
    }
    // Derived from the content, so rebuilding to the same bytes keeps a client's cached copy
    // valid. The quotes are part of the stored value, since the model route compares it with the
    // request header as a whole.
    const std::string etag = "\"" + Secrets::sha256Hex(model).substr(0, 32) + "\"";
    db.prepare("INSERT OR REPLACE INTO scan_models(scan_id, data, etag) VALUES(?, ?, ?)")
        .bind(1, s.scan.id.toStdString())
        .bindBlob(2, model.data(), model.size())
        .bind(3, etag)
        .run();
    // With a 0.9 m door and a 3 m² minimum, both 12 m² rooms are kept. The replace below also
    // overwrites rooms that somebody edited after an earlier build.
    const RoomPlanPtr rooms = standInRooms(0.9, 3.0);
    db.prepare("INSERT OR REPLACE INTO scan_rooms(scan_id, plan) VALUES(?, ?)")
        .bind(1, s.scan.id.toStdString())
        .bind(2, JsonText::serializeStd(rooms->toJson()))
        .run();
    s.scan.status = ScanStatus::ready;
    s.scan.stage.clear();
    s.scan.progress = 1;
    s.scan.roomCount = rooms->rooms().size();
    s.scan.modelBytes = static_cast<std::int64_t>(model.size());
    // Stays 0 for an uploaded model, whose triangles are not counted here.
    s.scan.triangles = triangles;
}

// Moves a build on by the time that passed since its phase began.
void advanceScan(LockedDb& db, StoredScan& s, std::int64_t now)
{
    bool moved = false;
    // No timer drives a build; it catches up when somebody loads the scan, through as many phases
    // as the time allows. Queued at 0 and first read at 32 s, it passes to processing (phase from
    // 5 s), finishing (from 25 s) and, with 7 s elapsed there, to ready.
    for (;;) {
        const std::int64_t elapsed = now - s.phaseAt;
        if (s.scan.status == ScanStatus::queued && elapsed >= kScanQueuedMillis) {
            s.scan.status = ScanStatus::processing;
            s.scan.stage = QStringLiteral("Matching the photos");
            // Adds the phase's length instead of setting the present time, so a late read does not
            // lengthen the build: the next phase counts from when this one was due to end.
            s.phaseAt += kScanQueuedMillis;
        } else if (s.scan.status == ScanStatus::processing && s.scan.builder == QLatin1String("server")) {
            if (elapsed >= kScanProcessingMillis) {
                s.scan.status = ScanStatus::finishing;
                s.scan.stage.clear();
                s.phaseAt += kScanProcessingMillis;
            } else {
                // Rounded down to whole hundredths, so 7,390 ms of 20,000 gives 0.36. Progress
                // thus changes once every 200 ms, and polling more often than that does not save
                // the scan each time.
                const double p = std::floor(100.0 * elapsed / kScanProcessingMillis) / 100.0;
                if (p != s.scan.progress) {
                    s.scan.progress = p;
                    s.scan.stage = p < 0.5 ? QStringLiteral("Matching the photos") : QStringLiteral("Building the mesh");
                    moved = true;
                }
                break;
            }
        } else if (s.scan.status == ScanStatus::finishing && elapsed >= kScanFinishingMillis) {
            // Afterwards the status is ready, which no branch handles, so the next pass leaves the
            // loop.
            finishBuild(db, s);
            s.phaseAt += kScanFinishingMillis;
        } else {
            break;
        }
        moved = true;
    }
    // One save covers all the phases passed, and reading a scan that has not moved writes nothing.
    if (moved) saveScan(db, s, now);
}

// The usual way to a scan for the routes: it loads, refuses an unknown id with 404 and brings the
// build up to date, so status checks made afterwards see the present state. It may write, even for
// a GET, so the caller must hold the database lock.
StoredScan requireScan(LockedDb& db, const std::string& id, std::int64_t now)
{
    std::optional<StoredScan> s = loadScan(db, id);
    if (!s) throw HttpError(404, "Scan not found");
    advanceScan(db, *s, now);
    return std::move(*s);
}

Reply scanReply(const StoredScan& s) { return Reply::json(s.scan.toJson()); }

// Reads the second path group. The length limit comes before std::stoi, so the number cannot
// overflow: "007" is 7, "400" is refused as too high and "0400" for its four characters.
int photoIndexOf(const Request& request)
{
    const std::string text = request.pathPart(2);
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw badRequest("Invalid photo number");
    const int n = std::stoi(text);
    if (n >= kScanMaxPhotos) throw badRequest("At most 400 photos per scan");
    return n;
}

// Refusing values that are not finite matters to the callers: NaN makes every comparison false, so
// it would slip through range tests such as door <= 0 || door > 10.
double requireNumber(const JsonObject& body, const char* key)
{
    const std::optional<double> d = JsonMembers::real(body, key);
    if (!d || !std::isfinite(*d)) throw badRequest(std::string("\"") + key + "\" must be a number");
    return *d;
}

// Keeps the photos and settings of a running build unchanged. It needs a scan from requireScan;
// with one straight from loadScan, a build whose time is already up would still refuse.
void refuseWhileBuilding(const StoredScan& s)
{
    if (isBuilding(s.scan.status)) throw HttpError(409, "A build of this scan is under way");
}

// A zip archive of stored entries (photos are JPEG already: compressing them gains nothing).
std::string storedZip(const std::vector<std::pair<std::string, std::string>>& files)
{
    // The local headers and data go into out while the directory entries gather in central, which
    // is appended at the end. No clock is read, so the same names and photos give the same archive
    // bytes.
    std::string out, central;
    auto u16 = [](std::string& s, std::uint32_t v) {
        s += static_cast<char>(v & 0xff);
        s += static_cast<char>((v >> 8) & 0xff);
    };
    auto u32 = [&](std::string& s, std::uint32_t v) {
        u16(s, v & 0xffff);
        u16(s, v >> 16);
    };
    for (const auto& [name, data] : files) {
        // As nothing is compressed, checksum and size come straight from the data, and the
        // compressed and uncompressed size fields hold the same value.
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        // Must be taken before this entry's header is written, since the directory points to where
        // that header begins. After "photo-0.jpg" with 1,000 bytes, the next entry starts at 30 +
        // 11 + 1000 = 1041.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const auto size = static_cast<std::uint32_t>(data.size());
        u32(out, 0x04034b50);
        u16(out, 20), u16(out, 0), u16(out, 0), u16(out, 0), u16(out, 0x21);
        u32(out, crc), u32(out, size), u32(out, size);
        u16(out, static_cast<std::uint32_t>(name.size())), u16(out, 0);
        out += name;
        out += data;
        u32(central, 0x02014b50);
        u16(central, 20), u16(central, 20), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0x21);
        u32(central, crc), u32(central, size), u32(central, size);
        u16(central, static_cast<std::uint32_t>(name.size()));
        u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0);
        u32(central, 0), u32(central, offset);
        central += name;
    }
    // Noted before the directory is appended, because the closing record has to say where it
    // starts. Without files, both the directory's offset and its size are 0 and the result is the
    // 22-byte closing record alone, which is a valid empty archive.
    const auto centralAt = static_cast<std::uint32_t>(out.size());
    out += central;
    u32(out, 0x06054b50);
    u16(out, 0), u16(out, 0);
    u16(out, static_cast<std::uint32_t>(files.size())), u16(out, static_cast<std::uint32_t>(files.size()));
    u32(out, static_cast<std::uint32_t>(central.size())), u32(out, centralAt);
    u16(out, 0);
    return out;
}

// Takes 1 to 100 ASCII letters, digits, dots, underscores and hyphens, without a dot in front:
// "mesh.glb" passes, ".glb" and ".." do not. The ranges are written out so that the locale has no
// say.
bool isWorkFileName(const std::string& name)
{
    return !name.empty() && name.size() <= 100 && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                      c == '_' || c == '-';
           });
}

// Checks the right first, then that the scan is in a computer's hands. Once a build is cancelled,
// failed or done, further reports get the 409, which tells that computer its work is no longer
// wanted. The scan returned is a copy; callers that change it have to save it.
StoredScan requireLocalBuild(Server& server, LockedDb& db, const std::string& userId, const std::string& scanId)
{
    requireScanRight(db, userId);
    StoredScan s = requireScan(db, scanId, server.clock().nowMillis());
    if (s.scan.builder != QLatin1String("local") || s.scan.status != ScanStatus::processing)
        throw HttpError(409, "This scan is not being built on a computer");
    return s;
}

} // namespace

BuildingScan BuildingScans::create(Server& server, LockedDb& db, const std::string& userId, const std::string& baseId,
                                   const std::string& name)
{
    requireScanRight(db, userId);
    const StoreLookup lookup(db);
    const SyncRecord* base = lookup.get(QString::fromStdString(baseId));
    // A missing record, a record of another type and a deleted base all get the same 404.
    if (!base || base->type != QLatin1String("base") || base->isDeleted()) throw HttpError(404, "Base not found");
    const std::int64_t now = server.clock().nowMillis();
    StoredScan s;
    // The id has to fit the path pattern in addScanRoutes, or the routes could not reach the scan.
    s.scan.id = QString::fromStdString("scan-" + Secrets::newToken().substr(0, 16));
    s.scan.baseId = QString::fromStdString(baseId);
    s.scan.name = QString::fromStdString(name);
    s.scan.status = ScanStatus::capturing;
    s.scan.createdBy = QString::fromStdString(userId);
    s.scan.createdAt = QString::fromStdString(scanIso(now));
    s.phaseAt = now;
    saveScan(db, s, now);
    server.log("scan created " + s.scan.id.toStdString() + " by=" + userId);
    return s.scan;
}

BuildingScan BuildingScans::addPhoto(Server& server, LockedDb& db, const std::string& userId, const std::string& scanId, int index,
                                     const std::string& jpeg)
{
    // The photo route has tested the number already; this repeats it for other callers of the
    // function.
    if (index < 0 || index >= kScanMaxPhotos) throw badRequest("At most 400 photos per scan");
    // The length is tested before the bytes are read. The casts are needed where char is signed:
    // there 0xff would compare as -1 and refuse every JPEG.
    if (jpeg.size() < 4 || static_cast<unsigned char>(jpeg[0]) != 0xff || static_cast<unsigned char>(jpeg[1]) != 0xd8)
        throw HttpError(415, "A photo must be a JPEG image");
    requireScanRight(db, userId);
    const std::int64_t now = server.clock().nowMillis();
    StoredScan s = requireScan(db, scanId, now);
    refuseWhileBuilding(s);
    // Sending a number again replaces that photo, so an upload can be repeated after a lost
    // answer.
    db.prepare("INSERT OR REPLACE INTO scan_photos(scan_id, idx, data) VALUES(?, ?, ?)")
        .bind(1, s.scan.id.toStdString())
        .bind(2, index)
        .bindBlob(3, jpeg.data(), jpeg.size())
        .run();
    s.scan.photoCount = photoCountOf(db, s.scan.id.toStdString());
    // The thirtieth photo turns capturing into uploaded. It is the number of photos that counts,
    // not the highest index. In other states, such as failed or ready, a new photo leaves the
    // status as it is.
    if (s.scan.status == ScanStatus::capturing || s.scan.status == ScanStatus::uploaded)
        s.scan.status = s.scan.photoCount >= 30 ? ScanStatus::uploaded : ScanStatus::capturing;
    saveScan(db, s, now);
    return s.scan;
}

BuildingScan BuildingScans::start(Server& server, LockedDb& db, const std::string& userId, const std::string& scanId,
                                  double ceilingHeight, bool flipUp, const std::string& builder)
{
    // Written as a negated range so that NaN is refused too. 0 is out, 100 is still allowed.
    if (!(ceilingHeight > 0 && ceilingHeight <= 100)) throw badRequest("The ceiling height must be above 0 m");
    if (builder != "local" && builder != "server") throw badRequest("\"builder\" must be \"local\" or \"server\"");
    requireScanRight(db, userId);
    const std::int64_t now = server.clock().nowMillis();
    StoredScan s = requireScan(db, scanId, now);
    refuseWhileBuilding(s);
    // The same 30 as in addPhoto; the two have to agree, or a scan shown as uploaded could not be
    // started. The status itself is not asked for beyond "not building", so failed and finished
    // scans can be built again.
    if (s.scan.photoCount < 30) throw HttpError(409, "At least 30 photos are needed");
    // Work files of an earlier build must go, or finishBuild could take an old .glb for the result
    // of this one.
    db.prepare("DELETE FROM scan_work WHERE scan_id = ?").bind(1, s.scan.id.toStdString()).run();
    s.scan.ceilingHeight = ceilingHeight;
    s.scan.flipUp = flipUp;
    s.scan.builder = QString::fromStdString(builder);
    s.scan.progress = 0;
    s.scan.message.clear();
    // A local build skips the queue, so the computer can report at once: requireLocalBuild accepts
    // nothing but processing.
    s.scan.status = builder == "local" ? ScanStatus::processing : ScanStatus::queued;
    s.scan.stage = builder == "local" ? QStringLiteral("Waiting for the computer") : QString();
    // Has to be set along with the status. With the old time left in place, the next read would
    // find all the phases overdue and finish the build at once.
    s.phaseAt = now;
    saveScan(db, s, now);
    server.log("scan started " + s.scan.id.toStdString() + " builder=" + builder);
    return s.scan;
}

// Hands the build back to the clock: the scan returned is still finishing, and the first load at
// least 5 s later stores the model and rooms. Work files have to be uploaded before this call,
// because afterwards they are refused with the 409.
BuildingScan BuildingScans::localDone(Server& server, LockedDb& db, const std::string& userId, const std::string& scanId)
{
    StoredScan s = requireLocalBuild(server, db, userId, scanId);
    const std::int64_t now = server.clock().nowMillis();
    s.scan.status = ScanStatus::finishing;
    s.scan.stage.clear();
    s.phaseAt = now;
    saveScan(db, s, now);
    return s.scan;
}

void addScanRoutes(Routes& routes, Server& server)
{
    {
        // The tables must exist before a handler can run. The block gives the lock back before the
        // routes are registered; each handler takes its own.
        auto db = server.database().lock();
        scanTables(db);
    }
    // Its one group makes pathPart(1) the scan id in each route built on it; a group added behind
    // it, for a photo number or file name, is pathPart(2).
    const std::string one = R"(/api/scans/([A-Za-z0-9_-]{1,64}))";

    routes.get(R"(/api/scans/?)", RouteAccess::signedIn, [&server](const Request& request) {
        const std::string baseId = request.query("baseId");
        if (baseId.empty()) throw badRequest("\"baseId\" is missing");
        auto db = server.database().lock();
        // The ids are gathered first and the query closed, because requireScan may write to the
        // same table while it brings a build up to date.
        std::vector<std::string> ids;
        {
            // The rowid grows with each insert, so the scans come in the order they were created.
            // An unknown base gives an empty list, not an error.
            auto stmt = db.prepare("SELECT id FROM scans WHERE base_id = ? ORDER BY rowid");
            stmt.bind(1, baseId);
            while (stmt.step()) ids.push_back(stmt.text(0));
        }
        JsonArray list;
        for (const std::string& id : ids) list.push_back(requireScan(db, id, server.clock().nowMillis()).scan.toJson());
        JsonObject answer;
        answer["scans"] = std::move(list);
        return Reply::json(answer);
    });

    // Starting a scan of a building: not one of the scan screens' calls, the base page's.
    routes.post(R"(/api/scans/?)", RouteAccess::signedIn,
                guarded(server, scanRoutesRight(), [&server](const Request& request) {
        const JsonObject body = request.jsonBody();
        const std::string baseId = RequestJson::requireText(body, "baseId", 100);
        // A scan may be created without a name, whereas the rename route insists on one.
        const std::string name = RequestJson::optionalText(body, "name", 200).value_or("");
        auto db = server.database().lock();
        return Reply::json(BuildingScans::create(server, db, request.signedIn().userId, baseId, name).toJson());
    }));

    routes.get(one, RouteAccess::signedIn, [&server](const Request& request) {
        auto db = server.database().lock();
        return scanReply(requireScan(db, request.pathPart(1), server.clock().nowMillis()));
    });

    routes.post(one, RouteAccess::signedIn,
                guarded(server, scanRoutesRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const JsonObject body = request.jsonBody();
        const std::string name = RequestJson::requireText(body, "name", 200);
        // Tested after trimming, so a name of blanks alone is refused; the trimmed form is what
        // gets stored.
        if (QString::fromStdString(name).trimmed().isEmpty()) throw badRequest("The name must not be empty");
        StoredScan s = requireScan(db, request.pathPart(1), server.clock().nowMillis());
        s.scan.name = QString::fromStdString(name).trimmed();
        saveScan(db, s, server.clock().nowMillis());
        return scanReply(s);
    }));

    routes.del(one, RouteAccess::signedIn,
                guarded(server, scanRoutesRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const std::string id = request.pathPart(1);
        // Called for its 404 alone; the scan it returns is not needed.
        requireScan(db, id, server.clock().nowMillis());
        // The scan and its photos, rooms, model and work files go in one transaction, so a failure
        // halfway does not commit a scan with part of its data gone.
        Transaction tx(db);
        for (const char* sql : {"DELETE FROM scans WHERE id = ?", "DELETE FROM scan_photos WHERE scan_id = ?",
                                "DELETE FROM scan_rooms WHERE scan_id = ?", "DELETE FROM scan_models WHERE scan_id = ?",
                                "DELETE FROM scan_work WHERE scan_id = ?"})
            db.prepare(sql).bind(1, id).run();
        tx.commit();
        server.log("scan deleted " + id + " by=" + request.signedIn().userId);
        return Reply::json(JsonObject{});
    }));

    routes.get(one + "/photos", RouteAccess::signedIn, [&server](const Request& request) {
        auto db = server.database().lock();
        const std::string id = request.pathPart(1);
        // Tells an unknown scan, which gets 404, from one without photos, which gets an empty
        // list.
        requireScan(db, id, server.clock().nowMillis());
        JsonArray photos;
        auto stmt = db.prepare("SELECT idx FROM scan_photos WHERE scan_id = ? ORDER BY idx");
        stmt.bind(1, id);
        while (stmt.step()) photos.push_back(stmt.integer(0));
        JsonObject answer;
        answer["photos"] = std::move(photos);
        return Reply::json(answer);
    });

    routes.get(one + R"(/photos/([0-9]+))", RouteAccess::signedIn, [&server](const Request& request) {
        const int n = photoIndexOf(request);
        auto db = server.database().lock();
        // Reads the photo without loading the scan, so an unknown scan and a missing photo give
        // the same 404, and asking for pictures does not move a build on.
        auto stmt = db.prepare("SELECT data FROM scan_photos WHERE scan_id = ? AND idx = ?");
        stmt.bind(1, request.pathPart(1)).bind(2, n);
        if (!stmt.step()) throw HttpError(404, "Photo not found");
        return Reply::bytes(stmt.blob(0), "image/jpeg");
    });

    routes.put(
        one + R"(/photos/([0-9]+))", RouteAccess::signedIn,
        guarded(server, scanRoutesRight(), [&server](const Request& request) {
            const int n = photoIndexOf(request);
            auto db = server.database().lock();
            return Reply::json(BuildingScans::addPhoto(server, db, request.signedIn().userId, request.pathPart(1), n, request.body()).toJson());
        }),
        BodyKind::blob);

    // The browser cannot send headers: the sign-in token comes in "t".
    routes.get(one + R"(/photos\.zip)", RouteAccess::open, [&server](const Request& request) {
        // The route is registered as open, so this is where the sign-in is checked; it has to stay
        // ahead of everything that reads the scan.
        const std::optional<Caller> caller = server.accounts().authenticate(request.query("t"));
        if (!caller) throw HttpError(401, "Not signed in");
        auto db = server.database().lock();
        const std::string id = request.pathPart(1);
        requireScan(db, id, server.clock().nowMillis());
        std::vector<std::pair<std::string, std::string>> files;
        auto stmt = db.prepare("SELECT idx, data FROM scan_photos WHERE scan_id = ? ORDER BY idx");
        stmt.bind(1, id);
        while (stmt.step()) files.emplace_back("photo-" + std::to_string(stmt.integer(0)) + ".jpg", stmt.blob(1));
        Reply reply = Reply::bytes(storedZip(files), "application/zip");
        // The id matched the path pattern, so it holds no quote or line break that could end the
        // file name early.
        reply.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + id + "-photos.zip\"");
        return reply;
    });

    routes.get(one + "/model", RouteAccess::signedIn, [&server](const Request& request) {
        auto db = server.database().lock();
        const std::string id = request.pathPart(1);
        requireScan(db, id, server.clock().nowMillis());
        auto stmt = db.prepare("SELECT data, etag FROM scan_models WHERE scan_id = ?");
        stmt.bind(1, id);
        if (!stmt.step()) throw HttpError(404, "This scan has no 3D model yet");
        const std::string etag = stmt.text(1);
        // A client that already has this version gets 304 without the data. The ETag is added to
        // both kinds of reply. During a rebuild the previous model is still served, as its row is
        // replaced at the end.
        Reply reply = request.header("if-none-match") == etag ? Reply{304, {}, "application/octet-stream"}
                                                              : Reply::bytes(stmt.blob(0), "model/gltf-binary");
        reply.headers.emplace_back("ETag", etag);
        return reply;
    });

    routes.get(one + "/rooms", RouteAccess::signedIn, [&server](const Request& request) {
        auto db = server.database().lock();
        const std::string id = request.pathPart(1);
        requireScan(db, id, server.clock().nowMillis());
        auto stmt = db.prepare("SELECT plan FROM scan_rooms WHERE scan_id = ?");
        stmt.bind(1, id);
        // An existing scan without stored rooms answers with an empty plan, so clients need no
        // special case before the first build is done.
        if (!stmt.step()) return Reply::json(RoomPlan::empty()->toJson());
        return Reply::json(JsonText::parse(stmt.view(0)).as_object());
    });

    routes.put(one + "/rooms", RouteAccess::signedIn,
                guarded(server, scanRoutesRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const JsonObject body = request.jsonBody();
        const Json* rooms = body.if_contains("rooms");
        if (!rooms || !rooms->is_array()) throw badRequest("\"rooms\" must be a list of rooms");
        RoomPlanPtr plan;
        try {
            plan = RoomPlan::fromJson(body);
        } catch (const RoomPlanFormatError& e) {
            throw badRequest(e.what());
        }
        // Compares what was read with what was sent: if three rooms arrive and the plan holds two,
        // the whole request is refused instead of storing a plan with a room missing.
        if (plan->rooms().size() != static_cast<qsizetype>(rooms->as_array().size()))
            throw badRequest("Every room needs a text id and at least 3 corners");
        const std::int64_t now = server.clock().nowMillis();
        StoredScan s = requireScan(db, request.pathPart(1), now);
        if (!isDone(s.scan.status)) throw HttpError(409, "This scan has no rooms to change yet");
        db.prepare("INSERT OR REPLACE INTO scan_rooms(scan_id, plan) VALUES(?, ?)")
            .bind(1, s.scan.id.toStdString())
            .bind(2, JsonText::serializeStd(plan->toJson()))
            .run();
        // The count is a copy kept in the scan's fields, so it has to change together with the
        // plan.
        s.scan.roomCount = plan->rooms().size();
        saveScan(db, s, now);
        return Reply::json(JsonObject{});
    }));

    routes.post(one + "/detect-rooms", RouteAccess::signedIn,
                guarded(server, scanRoutesRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const JsonObject body = request.jsonBody();
        const double door = requireNumber(body, "doorWidth");
        const double area = requireNumber(body, "minRoomArea");
        if (door <= 0 || door > 10 || area < 0 || area > 1000) throw badRequest("Door width or room area out of range");
        const StoredScan s = requireScan(db, request.pathPart(1), server.clock().nowMillis());
        if (!isDone(s.scan.status)) throw HttpError(409, "This scan has no 3D model yet");
        // Only a proposal: nothing is stored here, and the scan's plan stays as it was until rooms
        // are sent to the rooms route.
        return Reply::json(standInRooms(door, area)->toJson());
    }));

    routes.post(one + "/start", RouteAccess::signedIn,
                guarded(server, scanRoutesRight(), [&server](const Request& request) {
        const JsonObject body = request.jsonBody();
        const double ceiling = requireNumber(body, "ceilingHeight");
        const bool flipUp = RequestJson::requireFlag(body, "flipUp");
        const std::string builder = RequestJson::requireText(body, "builder", 10);
        auto db = server.database().lock();
        return Reply::json(
            BuildingScans::start(server, db, request.signedIn().userId, request.pathPart(1), ceiling, flipUp, builder).toJson());
    }));

    routes.post(one + "/cancel", RouteAccess::signedIn,
                guarded(server, scanRoutesRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const std::int64_t now = server.clock().nowMillis();
        StoredScan s = requireScan(db, request.pathPart(1), now);
        // requireScan has just brought the build up to date, so a cancel that comes after the last
        // phase is over finds a finished scan and gets the 409.
        if (!isBuilding(s.scan.status)) throw HttpError(409, "No build of this scan is under way");
        // Uploaded fits without a new count: starting took at least 30 photos, and adding or
        // discarding them is refused during a build.
        s.scan.status = ScanStatus::uploaded;
        s.scan.stage.clear();
        s.scan.progress = 0;
        s.scan.message = QStringLiteral("The build was stopped.");
        saveScan(db, s, now);
        return scanReply(s);
    }));

    routes.post(one + "/discard-photos", RouteAccess::signedIn,
                guarded(server, scanRoutesRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const std::int64_t now = server.clock().nowMillis();
        StoredScan s = requireScan(db, request.pathPart(1), now);
        if (!isDone(s.scan.status)) throw HttpError(409, "Photos are deleted only once the model is done");
        db.prepare("DELETE FROM scan_photos WHERE scan_id = ?").bind(1, s.scan.id.toStdString()).run();
        s.scan.photoCount = 0;
        // With no photos left there is nothing to delete later, so the planned time goes too.
        s.scan.rawDeleteAt.clear();
        saveScan(db, s, now);
        return scanReply(s);
    }));

    routes.post(one + "/confirm", RouteAccess::signedIn,
                guarded(server, scanRoutesRight(), [&server](const Request& request) {
        auto db = server.database().lock();
        const std::int64_t now = server.clock().nowMillis();
        StoredScan s = requireScan(db, request.pathPart(1), now);
        // A second confirmation is refused, which keeps the first confirmedAt and the deletion
        // time counted from it.
        if (s.scan.status != ScanStatus::ready) throw HttpError(409, "Only a scan ready to check can be confirmed");
        s.scan.status = ScanStatus::confirmed;
        s.scan.confirmedAt = QString::fromStdString(scanIso(now));
        if (s.scan.photoCount > 0) s.scan.rawDeleteAt = QString::fromStdString(scanIso(now + kScanRawKeepMillis));
        saveScan(db, s, now);
        return scanReply(s);
    }));

    // Takes the lock for itself and gives it back on return, so handlers call it before taking
    // their own. They capture it by value because this variable is gone once addScanRoutes
    // returns, while the handlers live on.
    auto localBuild = [&server](const Request& request) {
        auto db = server.database().lock();
        return requireLocalBuild(server, db, request.signedIn().userId, request.pathPart(1));
    };

    routes.post(one + "/local-progress", RouteAccess::signedIn,
                guarded(server, scanRoutesRight(), [&server, localBuild](const Request& request) {
        const JsonObject body = request.jsonBody();
        const std::string stage = RequestJson::requireText(body, "stage", 200);
        const double progress = requireNumber(body, "progress");
        // Both ends are allowed, and a value lower than the last one is accepted as well. Reaching
        // 1 does not end the build; that takes local-done.
        if (progress < 0 || progress > 1) throw badRequest("\"progress\" must lie from 0 to 1");
        StoredScan s = localBuild(request);
        auto db = server.database().lock();
        s.scan.stage = QString::fromStdString(stage);
        s.scan.progress = progress;
        saveScan(db, s, server.clock().nowMillis());
        return Reply::json(JsonObject{});
    }));

    // Registered without guarded(): the right is checked inside localDone, by requireLocalBuild.
    routes.post(one + "/local-done", RouteAccess::signedIn, [&server](const Request& request) {
        auto db = server.database().lock();
        return Reply::json(BuildingScans::localDone(server, db, request.signedIn().userId, request.pathPart(1)).toJson());
    });

    routes.post(one + "/local-failed", RouteAccess::signedIn,
                guarded(server, scanRoutesRight(), [&server, localBuild](const Request& request) {
        const JsonObject body = request.jsonBody();
        const std::string message = RequestJson::optionalText(body, "message", 2000).value_or("");
        StoredScan s = localBuild(request);
        auto db = server.database().lock();
        // Failed ends the build, so it can be started again. The last progress and stage stay as
        // reported, and a missing message is stored as an empty text.
        s.scan.status = ScanStatus::failed;
        s.scan.message = QString::fromStdString(message);
        saveScan(db, s, server.clock().nowMillis());
        return Reply::json(JsonObject{});
    }));

    routes.put(
        one + R"(/work/([^/]+))", RouteAccess::signedIn,
        [&server, localBuild](const Request& request) {
            const std::string file = request.pathPart(2);
            if (!isWorkFileName(file)) throw badRequest("Invalid file name");
            // Checks the right as well as the state, as this route has no guarded() around it.
            StoredScan s = localBuild(request);
            auto db = server.database().lock();
            const std::string& bytes = request.body();
            // The same file name replaces the earlier upload, so sending a file again is harmless.
            // The scan itself is not saved, which leaves its updatedAt unchanged.
            db.prepare("INSERT OR REPLACE INTO scan_work(scan_id, file, data) VALUES(?, ?, ?)")
                .bind(1, s.scan.id.toStdString())
                .bind(2, file)
                .bindBlob(3, bytes.data(), bytes.size())
                .run();
            return Reply::json(JsonObject{});
        },
        BodyKind::blob);
}

} // namespace DevServer
