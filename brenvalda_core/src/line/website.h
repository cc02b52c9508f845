#pragma once

// The passengers' website settings (settings key "website") and, from their leg minutes,
// ground minutes and stop sites, the timed stops of a line flight.

#include "line/booking.h"
#include "model/landing_site.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class RecordLookup;
class Person;

// One stop of a line flight with its UTC times.
struct LineStopTime {
    // The stop key; "from" or "to" for a flight without a route.
    QString stop;
    QString name;
    std::optional<QDateTime> arrive;
    std::optional<QDateTime> depart;
};

class WebsiteSettings
{
public:
    explicit WebsiteSettings(JsonObject website = {}) : website(std::move(website)) {}

    JsonObject website;

    static WebsiteSettings of(const RecordLookup& lookup);
    static QString legKey(const QString& from, const QString& to) { return from + u'-' + to; }
    // Minutes of a-b, else (only when a-b is absent) of b-a; 1 to 599.
    std::optional<int> legMinutes(const QString& a, const QString& b) const;
    // 0 to 239; 5 otherwise.
    int groundMinutes() const;
    std::optional<QString> stopSite(const QString& key) const;
    // The contact lines with a label; nullopt when there are none.
    std::optional<QList<std::pair<QString, QString>>> contacts() const;
    // The distinct stop pairs of the routes in first-seen order and direction.
    static QList<std::pair<QString, QString>> legsOf(const QList<LineRoute>& routes);
    static bool canEdit(const Person& person);

private:
    const JsonObject& map(const char* key) const;
};

namespace LineRouteLookups {

QList<LineStopTime> lineStops(const RecordLookup& lookup, const LineFlight& flight);
std::optional<LandingSite> lineStopSite(const RecordLookup& lookup, const QString& key,
                                        const std::optional<WebsiteSettings>& settings = std::nullopt);

} // namespace LineRouteLookups
