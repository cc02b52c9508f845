/*
 * Reads the website settings from the settings record, checking values as they are read, and uses
 * them to time a line flight's stops and to find the landing site of a stop. WebsiteSettings::of
 * takes the settings once, and the two LineRouteLookups functions work from that object. lineStops
 * runs a clock from the departure through leg and ground minutes, while lineStopSite goes from the
 * configured site down to a name match.
 */
#include "line/website.h"

#include "flight/flight_log.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/person.h"
#include "model/record_lookup.h"

WebsiteSettings WebsiteSettings::of(const RecordLookup& lookup)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    // Without a settings record the object is empty, so every getter takes the same path as for an
    // unset key.
    return WebsiteSettings(settings ? settings->map("website") : JsonObject());
}

const JsonObject& WebsiteSettings::map(const char* key) const { return JsonMembers::map(website, key); }

std::optional<int> WebsiteSettings::legMinutes(const QString& a, const QString& b) const
{
    const JsonObject& legs = map("legs");
    const Json* v = legs.if_contains(toStdView(legKey(a, b).toUtf8()));
    if (!v) v = legs.if_contains(toStdView(legKey(b, a).toUtf8()));
    const auto n = v ? Numbers::fromJson(*v) : std::nullopt;
    // The check applies to the one entry found: with A-B at 0 and B-A at 20, asking for A to B
    // gives nullopt, not 20.
    if (!n || n->toDouble() <= 0 || n->toDouble() >= 600) return std::nullopt;
    return static_cast<int>(n->toInt());
}

int WebsiteSettings::groundMinutes() const
{
    const auto n = Numbers::fromJson(JsonMembers::member(website, "groundMinutes"));
    // Zero is valid here, unlike for a leg: 0 stays 0, while 240 or a missing number gives 5.
    return n && n->toDouble() >= 0 && n->toDouble() < 240 ? static_cast<int>(n->toInt()) : 5;
}

std::optional<QString> WebsiteSettings::stopSite(const QString& key) const
{
    return JsonMembers::nonEmpty(map("stops"), toStdView(key.toUtf8()));
}

std::optional<QList<std::pair<QString, QString>>> WebsiteSettings::contacts() const
{
    const Json* v = website.if_contains("contacts");
    if (!v || !v->is_array()) return std::nullopt;
    QList<std::pair<QString, QString>> out;
    for (const Json& item : v->as_array()) {
        const auto* o = item.if_object();
        if (!o) continue;
        const QString label = JsonMembers::trimmed(*o, "label");
        // A contact needs a label; one with a label but an empty value is kept.
        if (label.isEmpty()) continue;
        out.append({label, JsonMembers::trimmed(*o, "value")});
    }
    if (out.isEmpty()) return std::nullopt;
    return out;
}

QList<std::pair<QString, QString>> WebsiteSettings::legsOf(const QList<LineRoute>& routes)
{
    QList<std::pair<QString, QString>> out;
    for (const LineRoute& r : routes)
        for (qsizetype i = 0; i + 1 < r.stops.size(); ++i) {
            const std::pair<QString, QString> leg{r.stops[i], r.stops[i + 1]};
            const std::pair<QString, QString> back{leg.second, leg.first};
            // Both directions count as one pair: stops A, B, C, B give A-B and B-C, and the way
            // back C-B is skipped.
            if (!out.contains(leg) && !out.contains(back)) out.append(leg);
        }
    return out;
}

bool WebsiteSettings::canEdit(const Person& person) { return BookingRules::canPlan(person); }

QList<LineStopTime> LineRouteLookups::lineStops(const RecordLookup& lookup, const LineFlight& flight)
{
    const WebsiteSettings settings = WebsiteSettings::of(lookup);
    const auto route = flight.route();
    QList<LineStopTime> out;
    if (!route) {
        // With no route there is nothing to chain, so the two ends carry the flight's own times
        // and either end may be missing.
        if (const auto from = flight.from()) out.append({QStringLiteral("from"), from->routeName(), std::nullopt, flight.departAt()});
        if (const auto to = flight.to()) out.append({QStringLiteral("to"), to->routeName(), flight.arriveAt(), std::nullopt});
        return out;
    }
    const int ground = settings.groundMinutes();
    // The running clock: departing 10:00 with legs of 20 and 15 minutes and 5 on the ground, the
    // second stop is 10:20 to 10:25 and the third arrives at 10:40.
    std::optional<QDateTime> t = flight.departAt();
    const qsizetype last = route->stops.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const QString& stop = route->stops[i];
        LineStopTime entry{stop, route->stopName(stop), std::nullopt, std::nullopt};
        if (i == 0) {
            entry.depart = t;
        } else {
            const auto minutes = settings.legMinutes(route->stops[i - 1], stop);
            entry.arrive = t && minutes ? std::optional(t->addSecs(qint64(*minutes) * 60)) : std::nullopt;
            // A leg without minutes empties the clock, so this stop and all later ones keep their
            // names but get no times.
            t = entry.arrive;
            if (i < last) {
                entry.depart = entry.arrive ? std::optional(entry.arrive->addSecs(qint64(ground) * 60)) : std::nullopt;
                t = entry.depart;
            }
        }
        out.append(entry);
    }
    return out;
}

std::optional<LandingSite> LineRouteLookups::lineStopSite(const RecordLookup& lookup, const QString& key,
                                                          const std::optional<WebsiteSettings>& given)
{
    const WebsiteSettings settings = given ? *given : WebsiteSettings::of(lookup);
    // The configured site comes first, even for a key that names a landing site itself.
    if (const auto site = LandingSiteLookups::landingSite(lookup, settings.stopSite(key))) return site;
    if (key.startsWith(u"landingSite:")) return LandingSiteLookups::landingSite(lookup, key);
    if (key.startsWith(u"pt:")) return std::nullopt;
    const LineStops::Row* row = LineStops::row(key);
    // A key that is no row's own may still be an alias, but only of a row with exactly one.
    if (!row)
        for (const LineStops::Row& r : LineStops::rows())
            if (r.aliases.size() == 1 && r.aliases.front() == key) row = &r;
    if (!row) return std::nullopt;
    // Compares addresses, so the row must point into the table that rows() returns.
    if (row == &LineStops::rows().front())
        if (auto home = LandingSiteLookups::landingSite(lookup, QStringLiteral("landingSite:base-") + LineStops::homeBaseId()))
            return home;
    const std::vector<LandingSite> sites = LandingSiteLookups::landingSites(lookup);
    // Alias order outranks site order: the first alias is tried on every site before the second.
    // Only the site name is lowercased, so an alias must be in lower case to match.
    for (const QString& alias : row->aliases)
        for (const LandingSite& site : sites)
            if (site.name().toLower().contains(alias)) return site;
    return std::nullopt;
}
