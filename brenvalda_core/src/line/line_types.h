#pragma once

// Line trip types (settings key "lineTypes"): the built-in routes as stored overrides and the
// added types, each handled as a LineRoute whose stops are the passengers' stops; the stop
// keys of route points and the points of stop keys; and the preset route a crew flies for a
// trip type.

#include "line/booking.h"
#include "line/website.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

class RecordLookup;

namespace LineTypes {

// The stored entries that are objects, by id.
QMap<QString, JsonObject> entries(const RecordLookup& lookup);
// {"lineTypes": the whole new value}; a null value of values removes that key, an emptied
// entry is dropped, no entry left gives null.
FieldChanges patch(const RecordLookup& lookup, const QString& id, const JsonObject& values);
FieldChanges remove(const RecordLookup& lookup, const QString& id);
FieldChanges restore(const RecordLookup& lookup, const QString& id);
// The id "type-" + now in ms and its patch. now defaults to the present time.
std::pair<QString, FieldChanges> add(const RecordLookup& lookup, const QString& name,
                                     std::optional<QDateTime> now = std::nullopt);
// The colours given to added types, in order.
const QList<quint32>& palette();

} // namespace LineTypes

namespace LineTypeLookups {

struct TypesOptions {
    bool removed = false;
};
QList<LineRoute> lineTypes(const RecordLookup& lookup, const TypesOptions& options = {});
std::optional<LineRoute> lineType(const RecordLookup& lookup, const Json& id);
inline std::optional<LineRoute> lineType(const RecordLookup& lookup, const QString& id) { return lineType(lookup, ::toJson(id)); }
std::optional<QString> linePaxPreset(const RecordLookup& lookup, const QString& id);

struct StopsOf {
    QStringList keys;
    QMap<QString, QString> names;
};
StopsOf lineStopsOf(const RecordLookup& lookup, const QList<TaskPoint>& points,
                    const std::optional<WebsiteSettings>& settings = std::nullopt);
QString lineStopKeyFor(const RecordLookup& lookup, const TaskPoint& point,
                       const std::optional<WebsiteSettings>& settings = std::nullopt);
std::optional<TaskPoint> lineStopPoint(const RecordLookup& lookup, const QString& key, const QString& name = {});
QString lineStopName(const RecordLookup& lookup, const QString& key);
QList<std::pair<QString, QString>> lineStopOptions(const RecordLookup& lookup);

} // namespace LineTypeLookups

namespace LinePlanner {

// "presetRoute:line-" + the route id with each capital made "-" and its small letter.
QString presetId(const LineRoute& route);
QString presetIdOf(const QString& routeId);
// The type's stored "preset" when it names a preset route id, else presetId.
QString presetForId(const RecordLookup& lookup, const QString& routeId);
inline QString presetFor(const RecordLookup& lookup, const LineRoute& route) { return presetForId(lookup, route.id); }

} // namespace LinePlanner
