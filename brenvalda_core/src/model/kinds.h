#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

// Kinds of notification; the key is stored in the notification field "kind".
enum class NotificationKind { overwrite, impossible, roster, course, other };

// How signatures are given on forms (company setting "gsSignatureMode"); key = name.
enum class SignatureMode { preset, alwaysDraw, drawForOthers, variation };

// Kinds of landing site; key = name, stored in the field "kind".
enum class LandingSiteKind { base, airport, hospital, helipad, confined, field, other };

// Kinds of site building, stored in a building's "kind".
enum class BuildingKind { main, hangar, crew, storage, parking, apron, other };

inline constexpr std::array allNotificationKinds{
    NotificationKind::overwrite, NotificationKind::impossible, NotificationKind::roster,
    NotificationKind::course, NotificationKind::other,
};
inline constexpr std::array allSignatureModes{
    SignatureMode::preset, SignatureMode::alwaysDraw, SignatureMode::drawForOthers, SignatureMode::variation,
};
inline constexpr std::array allLandingSiteKinds{
    LandingSiteKind::base, LandingSiteKind::airport, LandingSiteKind::hospital, LandingSiteKind::helipad,
    LandingSiteKind::confined, LandingSiteKind::field, LandingSiteKind::other,
};
inline constexpr std::array allBuildingKinds{
    BuildingKind::main, BuildingKind::hangar, BuildingKind::crew, BuildingKind::storage,
    BuildingKind::parking, BuildingKind::apron, BuildingKind::other,
};

QString key(NotificationKind kind);
std::optional<NotificationKind> tryParseNotificationKind(QStringView key);
// other for anything that is no kind's key.
NotificationKind parseNotificationKind(std::optional<QStringView> key);

QString key(SignatureMode mode);
std::optional<SignatureMode> tryParseSignatureMode(QStringView key);

QString key(LandingSiteKind kind);
QString label(LandingSiteKind kind);
std::optional<LandingSiteKind> tryParseLandingSiteKind(QStringView key);
// The kind whose key equals the text, tried in declared order; other when none matches.
LandingSiteKind parseLandingSiteKind(std::optional<QStringView> text);

QString key(BuildingKind kind);
QString label(BuildingKind kind);
// Drawing height in metres for the 3D view.
double heightMetres(BuildingKind kind);
// A place only marked on the map (drawn with a lighter fill), with no rooms to scan.
bool isMarkedArea(BuildingKind kind);
// Whether a building of that kind can hold a 3D scan (every kind that is no marked area).
bool canHoldScan(BuildingKind kind);
std::optional<BuildingKind> tryParseBuildingKind(QStringView key);
BuildingKind parseBuildingKind(std::optional<QStringView> key);
