/*
 * Reads the seasonal timetable from the settings, checks it member by member, and writes it back.
 * lineTimetable builds a resolver over the known trip types and passes it down through
 * LineTimetable::fromJson to each season, so routes stored as ids become full routes. A season is
 * rejected only for a bad start; other unusable members are skipped and keep their defaults. Times
 * and season starts are zero-padded text, which makes text order the same as time order.
 */
#include "line/line_timetable.h"

#include "line/line_types.h"
#include "line/price_text.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/record_lookup.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The day is not checked against the month, so 02-30 matches although 02-00 and 2-15 do not.
const QRegularExpression& monthDayPattern()
{
    static const QRegularExpression md(QStringLiteral("^(0[1-9]|1[0-2])-(0[1-9]|[12]\\d|3[01])$"));
    return md;
}

const QRegularExpression& hourMinutePattern()
{
    static const QRegularExpression hm(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d$"));
    return hm;
}

} // namespace

bool LineSeason::validStart(const QString& text) { return monthDayPattern().match(text).hasMatch(); }
bool LineSeason::validTime(const QString& text) { return hourMinutePattern().match(text).hasMatch(); }

std::optional<QString> LineSeason::parseTime(const QString& text)
{
    // The separator is optional and the last two digits are the minutes: 930, 9.30 and 9:30 all
    // become 09:30. 2460 fits this pattern but fails validTime after padding, and 14:5 does not
    // fit at all.
    static const QRegularExpression typed(QStringLiteral("^(\\d{1,2})[:.]?(\\d{2})$"));
    const auto m = typed.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QString out = m.captured(1).rightJustified(2, u'0') + u':' + m.captured(2);
    return validTime(out) ? std::optional(out) : std::nullopt;
}

// The order of reading matters in one place: the times must be complete before the routes, which
// are checked against them.
std::optional<LineSeason> LineSeason::fromJson(const Json& value, const LineRouteResolver& resolve)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    const auto start = JsonMembers::string(*map, "start");
    if (!start || !validStart(*start)) return std::nullopt;
    LineSeason s;
    s.start = *start;
    s.name = JsonMembers::string(*map, "name").value_or(QString());
    // Malformed and repeated times are dropped one by one; the rest are sorted, whatever order
    // they were stored in.
    if (const Json* t = map->if_contains("times"); t && t->is_array())
        for (const Json& item : t->as_array())
            if (const auto time = jsonText(item); time && validTime(*time) && !s.times.contains(*time)) s.times.append(*time);
    std::sort(s.times.begin(), s.times.end());
    QList<int> days;
    if (const Json* w = map->if_contains("weekdays"); w && w->is_array())
        for (const Json& item : w->as_array()) {
            const auto n = Numbers::fromJson(item);
            // A stored 3.0 is no weekday: only whole numbers count.
            if (!n || !n->isWhole()) continue;
            const int d = static_cast<int>(n->toInt());
            if (d >= 1 && d <= 7 && !days.contains(d)) days.append(d);
        }
    std::sort(days.begin(), days.end());
    // A list that is missing, empty or without a usable day leaves the default weekdays in place
    // instead of a season that never flies.
    if (!days.isEmpty()) s.weekdays = days;
    if (const Json* r = map->if_contains("route"))
        if (auto route = resolve(*r)) s.route = *route;
    if (const Json* r = map->if_contains("routes"); r && r->is_object())
        for (const auto& entry : r->as_object()) {
            const QString time = toQString(std::string_view(entry.key()));
            // A route for a time the season does not have is dropped, so each key of routes is
            // also in times.
            if (!s.times.contains(time)) continue;
            if (auto route = resolve(entry.value())) s.routes.insert(time, *route);
        }
    s.helicopterId = JsonMembers::string(*map, "helicopterId").value_or(QString());
    // A number outside 0 to 30 is ignored, not clamped: 31 leaves the default in place. A fraction
    // inside the range is accepted and turned into a whole number.
    if (const Json* m = map->if_contains("maxPax"))
        if (const auto n = Numbers::fromJson(*m); n && n->toDouble() >= 0 && n->toDouble() <= 30)
            s.maxPax = static_cast<int>(n->toInt());
    s.priceAdult = PriceText::storedCents(*map, "priceAdult");
    s.priceChild = PriceText::storedCents(*map, "priceChild");
    s.priceInfant = PriceText::storedCents(*map, "priceInfant");
    return s;
}

JsonObject LineSeason::toJson() const
{
    JsonObject out;
    if (!name.isEmpty()) out["name"] = ::toJson(name);
    out["start"] = ::toJson(start);
    out["times"] = ::toJson(times);
    // A full week is written by leaving the member out. The days are sorted in a copy, since this
    // method must not change the season.
    if (weekdays.size() < 7) {
        QList<int> days = weekdays;
        std::sort(days.begin(), days.end());
        JsonArray list;
        for (int d : days) list.push_back(d);
        out["weekdays"] = std::move(list);
    }
    // Only the id is stored, so a later edit of the trip type shows up when the timetable is next
    // read through the resolver.
    out["route"] = ::toJson(route.id);
    if (!routes.isEmpty()) {
        JsonObject r;
        for (auto it = routes.cbegin(); it != routes.cend(); ++it) r[it.key().toStdString()] = ::toJson(it->id);
        out["routes"] = std::move(r);
    }
    if (!helicopterId.isEmpty()) out["helicopterId"] = ::toJson(helicopterId);
    out["maxPax"] = maxPax;
    if (priceAdult) out["priceAdult"] = *priceAdult;
    if (priceChild) out["priceChild"] = *priceChild;
    if (priceInfant) out["priceInfant"] = *priceInfant;
    return out;
}

LineTimetable LineTimetable::fromJson(const Json& value, const LineRouteResolver& resolve)
{
    const auto* map = value.if_object();
    if (!map) return {};
    LineTimetable t;
    if (const Json* s = map->if_contains("seasons"); s && s->is_array())
        for (const Json& item : s->as_array())
            if (auto season = LineSeason::fromJson(item, resolve)) t.seasons.append(std::move(*season));
    // Seasons end up in calendar order within the year, and those with the same start keep their
    // stored order.
    std::stable_sort(t.seasons.begin(), t.seasons.end(), [](const LineSeason& a, const LineSeason& b) { return a.start < b.start; });
    // Only the JSON value true switches the timetable on; the text "true" or the number 1 switches
    // it off. A missing member keeps the default.
    if (const Json* e = map->if_contains("enabled")) t.enabled = *e == Json(true);
    // As with the seats, a value outside 1 to 366 is ignored and the default stays.
    if (const Json* d = map->if_contains("daysAhead"))
        if (const auto n = Numbers::fromJson(*d); n && n->toDouble() >= 1 && n->toDouble() <= 366)
            t.daysAhead = static_cast<int>(n->toInt());
    return t;
}

JsonObject LineTimetable::toJson() const
{
    JsonArray list;
    for (const LineSeason& s : seasons) list.push_back(s.toJson());
    return JsonObject{{"enabled", enabled}, {"daysAhead", daysAhead}, {"seasons", std::move(list)}};
}

LineTimetable LineTimetableLookups::lineTimetable(const RecordLookup& lookup)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    if (!settings || !settings->has("lineTimetable")) return {};
    QMap<QString, LineRoute> types;
    for (const LineRoute& t : LineTypeLookups::lineTypes(lookup, {.removed = true})) types.insert(t.id, t);
    // The lambda holds types by reference, so it may be used only while this function runs.
    const LineRouteResolver resolve = [&types](const Json& value) -> std::optional<LineRoute> {
        // Accepts what LineRoute can parse as well as a plain id. Either way just the id is taken
        // and looked up among the types, so the type's current definition is used and an id not
        // found there gives none.
        const auto builtIn = LineRoute::tryParse(value);
        const auto id = builtIn ? std::optional(builtIn->id) : jsonText(value);
        if (!id) return std::nullopt;
        const auto it = types.constFind(*id);
        return it != types.cend() ? std::optional(*it) : std::nullopt;
    };
    return LineTimetable::fromJson((*settings)["lineTimetable"], resolve);
}
