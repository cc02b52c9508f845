/*
 * Maps the kinds to their stored keys, labels and building properties, and keys back to kinds.
 * Each enum has one constant table: key, label and the property getters index it through
 * row(kind), and the tryParse functions search it by key. The parse functions add a fallback to
 * other on top of tryParse.
 */
#include "model/kinds.h"

#include "model/enum_table.h"

using EnumTable::byKey;
using EnumTable::row;

namespace {

struct KindsKeyRow {
    const char* key;
};
// The rows of each table stand in the order of its enumerators, and the getters rely on that. A
// new kind needs its row at the same place, and an entry in the matching array of all kinds.
constexpr KindsKeyRow notificationRows[] = {{"overwrite"}, {"impossible"}, {"roster"}, {"course"}, {"other"}};
constexpr KindsKeyRow signatureRows[] = {{"preset"}, {"alwaysDraw"}, {"drawForOthers"}, {"variation"}};

struct LabelRow {
    const char* key;
    const char* label;
};
constexpr LabelRow landingSiteRows[] = {
    {"base", "Base"},
    {"airport", "Airport"},
    {"hospital", "Hospital"},
    {"helipad", "Helipad"},
    {"confined", "Confined area"},
    {"field", "Field"},
    {"other", "Other"},
};

// The texts in these tables are read with fromLatin1, so a label with characters outside Latin-1
// would come out garbled.
struct BuildingRow {
    const char* key;
    const char* label;
    double height;
    bool markedArea;
};
constexpr BuildingRow buildingRows[] = {
    {"main", "Main building", 10.0, false},
    {"hangar", "Hangar", 12.0, false},
    {"crew", "Crew quarters", 7.0, false},
    {"storage", "Storage", 5.0, false},
    {"parking", "Parking", 0.3, true},
    {"apron", "Apron", 0.2, true},
    {"other", "Other", 4.0, false},
};

} // namespace

QString key(NotificationKind kind) { return QString::fromLatin1(notificationRows[row(kind)].key); }
std::optional<NotificationKind> tryParseNotificationKind(QStringView key)
{
    return byKey(key, allNotificationKinds, notificationRows);
}
// A missing text and an unknown key both end as other, so writing the result back through key()
// replaces an unknown key with "other".
NotificationKind parseNotificationKind(std::optional<QStringView> key)
{
    return (key ? tryParseNotificationKind(*key) : std::nullopt).value_or(NotificationKind::other);
}

QString key(SignatureMode mode) { return QString::fromLatin1(signatureRows[row(mode)].key); }
// This enum has no member to fall back on, so the caller decides what an unknown mode means.
std::optional<SignatureMode> tryParseSignatureMode(QStringView key)
{
    return byKey(key, allSignatureModes, signatureRows);
}

QString key(LandingSiteKind kind) { return QString::fromLatin1(landingSiteRows[row(kind)].key); }
QString label(LandingSiteKind kind) { return QString::fromLatin1(landingSiteRows[row(kind)].label); }
std::optional<LandingSiteKind> tryParseLandingSiteKind(QStringView key)
{
    return byKey(key, allLandingSiteKinds, landingSiteRows);
}
LandingSiteKind parseLandingSiteKind(std::optional<QStringView> text)
{
    return (text ? tryParseLandingSiteKind(*text) : std::nullopt).value_or(LandingSiteKind::other);
}

QString key(BuildingKind kind) { return QString::fromLatin1(buildingRows[row(kind)].key); }
QString label(BuildingKind kind) { return QString::fromLatin1(buildingRows[row(kind)].label); }
double heightMetres(BuildingKind kind) { return buildingRows[row(kind)].height; }
bool isMarkedArea(BuildingKind kind) { return buildingRows[row(kind)].markedArea; }
// Derived from the marked-area column, so a new building row settles both answers at once: parking
// is a marked area and holds no scan, hangar is none and can hold one.
bool canHoldScan(BuildingKind kind) { return !isMarkedArea(kind); }
std::optional<BuildingKind> tryParseBuildingKind(QStringView key)
{
    return byKey(key, allBuildingKinds, buildingRows);
}
// Unknown text becomes other, which is drawn 4 metres high and can hold a scan.
BuildingKind parseBuildingKind(std::optional<QStringView> key)
{
    return (key ? tryParseBuildingKind(*key) : std::nullopt).value_or(BuildingKind::other);
}
