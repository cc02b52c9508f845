/*
 * Works out a landing site's derived values from its record on each call, filling gaps with
 * fallbacks, and decides who may manage the sites.
 */
#include "model/landing_site.h"

std::optional<GeoPoint> LandingSite::point() const
{
    const auto la = lat();
    const auto lo = lon();
    if (!la || !lo) return std::nullopt;
    return GeoPoint{*la, *lo};
}

LandingSiteKind LandingSite::kind() const
{
    const auto k = record().str("kind");
    return parseLandingSiteKind(k ? std::optional<QStringView>(*k) : std::nullopt);
}

double LandingSite::radius() const
{
    // A stored radius wins whatever its size; the kind counts only when the field gives no number.
    if (const auto r = record().real("radius")) return *r;
    switch (kind()) {
    case LandingSiteKind::airport:
        return 2500;
    case LandingSiteKind::base:
        return 400;
    default:
        return 250;
    }
}

QString LandingSite::routeName() const
{
    const QString c = code();
    return c.isEmpty() ? name() : c;
}

QString LandingSite::displayName() const
{
    const QString c = code();
    const QString n = name();
    // A code equal to the name is shown once, as "ABC" and not "ABC (ABC)".
    if (c.isEmpty() || c == n) return n;
    return n + QStringLiteral(" (") + c + u')';
}

bool LandingSiteRules::canManage(const std::optional<Person>& viewer) { return viewer && viewer->canManagePeople(); }
