/*
 * Turns stored fare rules into checked values, writes them back, and picks the one that applies to
 * a segment on a day. The settings value goes through LinePrices::fromJson, which hands each item
 * to LinePriceRule::fromJson and drops the ones it rejects without losing the others. Stored order
 * is kept, because ruleFor uses it to settle ties. Days stay text throughout: year-month-day text
 * sorts like the calendar, so plain string comparison is enough.
 */
#include "line/line_prices.h"

#include "line/price_text.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/number.h"
#include "model/record_lookup.h"
#include "util/dates.h"

#include <chrono>

namespace {

// Only the first ten characters are checked, so a longer text with a valid day in front passes. A
// day such as 2025-02-30 fails.
bool isIsoDayText(const QString& text)
{
    // The leading year-month-day must name a real day.
    if (text.size() < 10) return false;
    return QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")).isValid();
}

} // namespace

std::optional<LinePriceRule> LinePriceRule::fromJson(const Json& value)
{
    const auto* map = value.if_object();
    if (!map) return std::nullopt;
    LinePriceRule r;
    const auto id = JsonMembers::nonEmpty(*map, "id");
    const auto from = JsonMembers::nonEmpty(*map, "from");
    const auto to = JsonMembers::nonEmpty(*map, "to");
    const auto start = JsonMembers::nonEmpty(*map, "start");
    const auto end = JsonMembers::nonEmpty(*map, "end");
    if (!id || !from || !to || *from == *to || !start || !end || !isIsoDayText(*start) || !isIsoDayText(*end))
        return std::nullopt;
    r.id = *id;
    r.from = *from;
    r.to = *to;
    r.start = *start;
    r.end = *end;
    // Days stored the wrong way round are swapped, so start <= end holds for every rule read here;
    // ruleFor would otherwise never match such a rule.
    if (r.start > r.end) std::swap(r.start, r.end);
    r.adult = PriceText::storedCents(*map, "adult");
    r.child = PriceText::storedCents(*map, "child");
    r.infant = PriceText::storedCents(*map, "infant");
    if (!r.adult && !r.child && !r.infant) return std::nullopt;
    return r;
}

JsonObject LinePriceRule::toJson() const
{
    JsonObject out{{"id", ::toJson(id)}, {"from", ::toJson(from)}, {"to", ::toJson(to)},
                   {"start", ::toJson(start)}, {"end", ::toJson(end)}};
    // A fare that is not set is left out rather than written as 0, which would read as a price.
    if (adult) out["adult"] = *adult;
    if (child) out["child"] = *child;
    if (infant) out["infant"] = *infant;
    return out;
}

LinePrices LinePrices::fromJson(const Json& value)
{
    const Json* list = &value;
    if (const auto* map = value.if_object()) {
        list = map->if_contains("rules");
        if (!list) return {};
    }
    LinePrices out;
    if (const auto* items = list->if_array())
        for (const Json& item : *items)
            if (auto r = LinePriceRule::fromJson(item)) out.rules.append(std::move(*r));
    return out;
}

JsonObject LinePrices::toJson() const
{
    JsonArray list;
    for (const LinePriceRule& r : rules) list.push_back(r.toJson());
    return JsonObject{{"rules", std::move(list)}};
}

std::optional<LinePriceRule> LinePrices::ruleFor(const QString& from, const QString& to, const QString& date) const
{
    std::optional<LinePriceRule> taken;
    for (const LinePriceRule& r : rules) {
        if (!r.coversSegment(from, to) || r.start > date || r.end < date) continue;
        // A later rule replaces the one taken, except that a run never replaces a one-day rule.
        // With July 1 to 31, then July 10 alone, then July 5 to 15, the second rule wins on July
        // 10 and the third on July 6.
        if (!taken || r.isOneDay() || !taken->isOneDay()) taken = r;
    }
    return taken;
}

QString LinePrices::newId(std::optional<QDateTime> now)
{
    // A given moment has only millisecond precision, so the same moment passed twice yields the
    // same id.
    const qint64 us = now ? now->toMSecsSinceEpoch() * 1000
                          : std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    return QStringLiteral("lp-") + QString::number(us, 36);
}

LinePrices LinePriceLookups::linePrices(const RecordLookup& lookup)
{
    const SyncRecord* settings = Lookups::settingsRecord(lookup);
    return settings ? LinePrices::fromJson((*settings)["linePrices"]) : LinePrices();
}
