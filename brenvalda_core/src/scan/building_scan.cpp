/*
 * Converts a scan record between the server's JSON and BuildingScan, and gives each status its key
 * and display text from one table. fromJson insists on the two ids, then reads the other fields
 * through small helpers that put a default in place of a missing value. Numbers are stricter than
 * text: a wrong type there throws and ends the whole conversion. toJson writes every field under
 * the same name that fromJson reads, so a new field has to be added to both.
 */
#include "scan/building_scan.h"
#include "model/json_members.h"

#include <cmath>

namespace {

struct ScanStatusRow {
    ScanStatus status;
    const char* key;
    const char* label;
};

// The enum's number is the index into this table, so the rows must stay in the order of ScanStatus
// and a new status needs its row at the same place. ScanStatus::processing has the number 3 and
// therefore picks the fourth row.
constexpr ScanStatusRow kScanStatusRows[] = {
    {ScanStatus::capturing, "capturing", "Taking photos"},
    {ScanStatus::uploaded, "uploaded", "Photos uploaded"},
    {ScanStatus::queued, "queued", "Waiting to be processed"},
    {ScanStatus::processing, "processing", "Building the 3D model"},
    {ScanStatus::finishing, "finishing", "Finding the rooms"},
    {ScanStatus::ready, "ready", "Ready to check"},
    {ScanStatus::failed, "failed", "Failed"},
    {ScanStatus::confirmed, "confirmed", "Complete"},
};

const ScanStatusRow& scanStatusRow(ScanStatus s) { return kScanStatusRows[static_cast<int>(s)]; }

QString buildingScanText(const JsonObject& o, const char* name) { return JsonMembers::textOrJson(o, name).value_or(QString()); }

const Json* buildingScanNumber(const JsonObject& o, const char* name)
{
    // The field's name goes into the message, for example "photoCount" is not a number. fromJson
    // does not catch this error, so it reaches the caller.
    return JsonMembers::strictNumber(o, name, [](std::string_view key) { return ScanFormatError("\"" + std::string(key) + "\" is not a number"); });
}

std::int64_t buildingScanInt(const JsonObject& o, const char* name)
{
    const Json* v = buildingScanNumber(o, name);
    // Both a missing field and a number that has no whole 64-bit value end as 0.
    return v ? Numbers::whole<std::int64_t>(*v).value_or(0) : 0;
}

double buildingScanReal(const JsonObject& o, const char* name, double fallback)
{
    const Json* v = buildingScanNumber(o, name);
    return v ? v->to_number<double>() : fallback;
}

} // namespace

QString key(ScanStatus status) { return QString::fromLatin1(scanStatusRow(status).key); }
QString label(ScanStatus status) { return QString::fromLatin1(scanStatusRow(status).label); }

ScanStatus parseScanStatus(const Json& value)
{
    if (!value.is_string()) return ScanStatus::failed;
    const std::string_view text = value.as_string();
    for (const ScanStatusRow& row : kScanStatusRows)
        if (text == row.key) return row.status;
    // An unknown key gives failed instead of an error, so the rest of the record can still be
    // read.
    return ScanStatus::failed;
}

std::optional<BuildingScan> BuildingScan::fromJson(const Json& value)
{
    const JsonObject* o = value.if_object();
    if (!o) return std::nullopt;
    const std::optional<QString> id = JsonMembers::string(*o, "id");
    const std::optional<QString> baseId = JsonMembers::string(*o, "baseId");
    if (!id || !baseId) return std::nullopt;
    BuildingScan s;
    s.id = *id;
    s.baseId = *baseId;
    s.name = buildingScanText(*o, "name");
    s.status = parseScanStatus(JsonMembers::member(*o, "status"));
    s.photoCount = buildingScanInt(*o, "photoCount");
    s.stage = buildingScanText(*o, "stage");
    s.progress = buildingScanReal(*o, "progress", 0);
    s.message = buildingScanText(*o, "message");
    s.createdBy = buildingScanText(*o, "createdBy");
    s.createdAt = buildingScanText(*o, "createdAt");
    s.updatedAt = buildingScanText(*o, "updatedAt");
    // The same fallback as the member's default in the struct; the two should change together.
    s.ceilingHeight = buildingScanReal(*o, "ceilingHeight", 2.7);
    s.flipUp = JsonMembers::flag(*o, "flipUp");
    // Only the exact text "local" is kept. Anything else, a missing field included, becomes
    // "server", so builder holds one of these two values.
    s.builder = JsonMembers::string(*o, "builder") == QStringLiteral("local") ? QStringLiteral("local") : QStringLiteral("server");
    s.roomCount = buildingScanInt(*o, "roomCount");
    s.triangles = buildingScanInt(*o, "triangles");
    s.modelBytes = buildingScanInt(*o, "modelBytes");
    s.confirmedAt = buildingScanText(*o, "confirmedAt");
    s.rawDeleteAt = buildingScanText(*o, "rawDeleteAt");
    return s;
}

JsonObject BuildingScan::toJson() const
{
    JsonObject o;
    o["id"] = ::toJson(id);
    o["baseId"] = ::toJson(baseId);
    o["name"] = ::toJson(name);
    o["status"] = ::toJson(key(status));
    o["photoCount"] = photoCount;
    o["stage"] = ::toJson(stage);
    o["progress"] = progress;
    o["message"] = ::toJson(message);
    o["createdBy"] = ::toJson(createdBy);
    o["createdAt"] = ::toJson(createdAt);
    o["updatedAt"] = ::toJson(updatedAt);
    o["ceilingHeight"] = ceilingHeight;
    o["flipUp"] = flipUp;
    o["builder"] = ::toJson(builder);
    o["roomCount"] = roomCount;
    o["triangles"] = triangles;
    o["modelBytes"] = modelBytes;
    o["confirmedAt"] = ::toJson(confirmedAt);
    o["rawDeleteAt"] = ::toJson(rawDeleteAt);
    return o;
}
