#pragma once

// The line timetable (settings key "lineTimetable"): seasons with their departures, weekdays,
// trip types and the defaults of the flights they make.

#include "line/booking.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class RecordLookup;

using LineRouteResolver = std::function<std::optional<LineRoute>(const Json&)>;

struct LineSeason {
    QString name;
    // "MM-DD".
    QString start;
    // "HH:MM", ascending, no repeats.
    QStringList times;
    // 1 Monday … 7 Sunday; never empty.
    QList<int> weekdays{1, 2, 3, 4, 5, 6, 7};
    LineRoute route = *LineRoute::tryParse(QStringLiteral("short"));
    // A different trip type for particular departures.
    QMap<QString, LineRoute> routes;
    QString helicopterId;
    int maxPax = 0;
    std::optional<int> priceAdult;
    std::optional<int> priceChild;
    std::optional<int> priceInfant;

    static std::optional<LineSeason> fromJson(const Json& value, const LineRouteResolver& resolve);
    JsonObject toJson() const;
    static bool validStart(const QString& text);
    static bool validTime(const QString& text);
    // A departure as typed ("8:30", "0830", "8.30") as "HH:MM".
    static std::optional<QString> parseTime(const QString& text);
};

struct LineTimetable {
    bool enabled = false;
    int daysAhead = 60;
    // By start.
    QList<LineSeason> seasons;

    static LineTimetable fromJson(const Json& value, const LineRouteResolver& resolve);
    JsonObject toJson() const;
};

namespace LineTimetableLookups {

LineTimetable lineTimetable(const RecordLookup& lookup);

} // namespace LineTimetableLookups
