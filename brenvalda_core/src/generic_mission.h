#pragma once

#include "model/duty.h"

#include <QString>

#include <array>
#include <optional>

// The duty kinds that belong to no base roster. A generic duty is an ordinary duty record
// whose activity is the one reserved for its kind.
enum class GenericMission { freeFlight, training, ferryFlight, maintenanceFlight };

inline constexpr std::array allGenericMissions{GenericMission::freeFlight, GenericMission::training,
                                               GenericMission::ferryFlight, GenericMission::maintenanceFlight};

// The value's name, stored in the duty field "generic": "freeFlight", "ferryFlight" …
QString name(GenericMission kind);
// The reserved activity id: "act-free-flight" …
QString activityId(GenericMission kind);
QString label(GenericMission kind);
QString title(GenericMission kind);
QString banner(GenericMission kind);
QString slug(GenericMission kind);

// The kind whose reserved activity is the duty's activity.
std::optional<GenericMission> genericMissionOf(const Duty& duty);
std::optional<GenericMission> genericMissionOfActivity(const QString& activityId);
