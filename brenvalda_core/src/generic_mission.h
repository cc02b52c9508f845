#pragma once

// The generic mission kinds: flights that belong to no base roster. A duty of such a kind
// points to the activity reserved for it.

#include "model/duty.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

enum class GenericMission { freeFlight, training, ferryFlight, maintenanceFlight };

inline constexpr std::array allGenericMissions{GenericMission::freeFlight, GenericMission::training,
                                               GenericMission::ferryFlight, GenericMission::maintenanceFlight};

// The value's name ("ferryFlight"), which a duty's field "generic" stores.
QString key(GenericMission kind);
QString label(GenericMission kind);
// The reserved activity id ("act-ferry-flight").
QString activityId(GenericMission kind);
QString title(GenericMission kind);
QString banner(GenericMission kind);
QString slug(GenericMission kind);
std::optional<GenericMission> tryParseGenericMission(QStringView key);

namespace GenericMissions {

// The kind whose reserved activity id is the duty's "activityId".
std::optional<GenericMission> of(const Duty& duty);
std::optional<GenericMission> ofActivity(QStringView activityId);

} // namespace GenericMissions
