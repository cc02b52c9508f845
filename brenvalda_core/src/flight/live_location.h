#pragma once

// The position a person shares from their own device: one "liveLocation" record per person.

#include "flight/flight_log.h"

class RecordLookup;

class LiveLocation : public Entity
{
public:
    static inline const QString recordType = QStringLiteral("liveLocation");
    // Sharing lasts this long unless stopped earlier.
    static constexpr qint64 shareHours = 12;

    using Entity::Entity;

    static QString idOf(const QString& userId) { return QStringLiteral("liveLocation:") + userId; }

    // The id after "liveLocation:"; "" for any other id.
    QString userId() const;
    std::optional<GeoPoint> point() const;
    std::optional<double> accuracy() const;
    std::optional<QDateTime> at() const;
    bool sharing() const { return record().flag("sharing"); }
    std::optional<QDateTime> since() const;
    std::optional<QDateTime> until() const;
    // Shared, not deleted, and `time` before the end of sharing.
    bool onAt(const QDateTime& time) const;
};

namespace LiveLocationLookups {

std::optional<LiveLocation> liveLocation(const RecordLookup& lookup, const QString& userId);
// Every shared position at that time that has a point.
std::vector<LiveLocation> sharedLocations(const RecordLookup& lookup, const QDateTime& time);

} // namespace LiveLocationLookups
