#pragma once

#include "model/entity.h"
#include "model/geo_point.h"
#include "model/kinds.h"
#include "model/person.h"

#include <optional>

// A landing site (record type "landingSite").
class LandingSite : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("landingSite");

    // Degrees; nullopt when absent or no number.
    std::optional<double> lat() const { return record().real("lat"); }
    std::optional<double> lon() const { return record().real("lon"); }
    // Only when both are known.
    std::optional<GeoPoint> point() const;
    LandingSiteKind kind() const;
    // Metres: the field "radius", else 2500 for an airport, 400 for a base, 250 for others.
    double radius() const;
    // The trimmed "code", "" when absent.
    QString code() const { return trimmed("code"); }
    // The code when not empty, else the name.
    QString routeName() const;
    // name + " (" + code + ")" when the code is not empty and differs from the name.
    QString displayName() const;
    bool closed() const { return record().flag("closed"); }
    bool hospital() const { return record().flag("hospital"); }
};

namespace LandingSiteRules {

// Keeps the landing sites (all but the hospital mark and the Category A choices): the people
// managers.
bool canManage(const std::optional<Person>& viewer);

} // namespace LandingSiteRules
