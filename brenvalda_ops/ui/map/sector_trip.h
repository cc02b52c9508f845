#pragma once

// Sectors (one stored leg ending at a LID) and trips (an ordered set of sectors stored as one
// route): the one-line description of a sector, the trip builder, and deleting either with a
// word on what depends on it.

#include "duty/preset_route.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class RecordLookup;
class Repo;
class QWidget;

// "LID 501  ·  A → B  (1 reporting point)".
QString sectorLine(const PresetRoute& route);

namespace SectorTripText {
// The names of the trips whose sectors include the sector.
QStringList tripsUsing(const RecordLookup& lookup, const PresetRoute& sector);
// The deletion question's title and message.
QString deleteTitle(const PresetRoute& route);
QString deleteMessage(const QStringList& trips);
} // namespace SectorTripText

// The trip builder as a dialog; the trip's record id after "Save trip", none when cancelled.
QCoro::Task<std::optional<QString>> showTripBuilder(QWidget* context, Repo& repo, std::optional<PresetRoute> existing = std::nullopt);
// Asks, then deletes the sector or trip; trips that named a deleted sector keep their points.
QCoro::Task<> deleteSectorOrTrip(QWidget* context, Repo& repo, PresetRoute route);
