/*
 * Reads a duty's cargo fields into typed pieces, turns pieces back into JSON, and builds the field
 * changes that put an activity's standard gear on a duty. All reading goes through one pass that
 * skips unusable fields and sorts the rest; the hold total is summed from that same list, so both
 * agree on what counts as a piece. Pieces and presets share the mass format and the hold keys, so
 * they are written alike.
 */
#include "flight/cargo_items.h"

#include "flight/flight_log.h"
#include "model/hlc.h"

#include <algorithm>
#include <cmath>

namespace {

// Whole masses stay whole numbers in the record.
Json massJson(double kg)
{
    // 80.0 is written as 80 and 80.5 stays as it is. The size limit keeps the cast within qint64;
    // infinity equals its own floor, so only this limit holds it back.
    if (std::floor(kg) == kg && std::abs(kg) < 1e15) return Json(static_cast<qint64>(kg));
    return Json(kg);
}

} // namespace

QString key(CargoHold hold) { return hold == CargoHold::rear ? QStringLiteral("rear") : QStringLiteral("front"); }
QString label(CargoHold hold) { return hold == CargoHold::rear ? QStringLiteral("Rear hold") : QStringLiteral("Front hold"); }

CargoHold parseCargoHold(std::optional<QStringView> key)
{
    return key && *key == u"rear" ? CargoHold::rear : CargoHold::front;
}

JsonObject CargoLine::toJson(const QDateTime& now) const
{
    JsonObject out;
    out["desc"] = toJsonString(desc);
    out["kg"] = massJson(kg);
    out["hold"] = toJsonString(::key(hold));
    if (place) out["place"] = toJsonString(*place);
    // A piece that already has a time keeps it, so writing it again after a move does not change
    // its position in cargoItems.
    out["at"] = toJsonString(at ? *at : FlightTime::isoUtc(now));
    return out;
}

CargoLine CargoLine::movedTo(std::optional<CargoHold> newHold, std::optional<QString> newPlace) const
{
    // The copy carries the key and the time along, so the moved piece can be written back to the
    // field it came from.
    CargoLine out = *this;
    out.hold = newHold.value_or(hold);
    out.place = std::move(newPlace);
    return out;
}

QList<CargoLine> DutyCargo::cargoItems(const Duty& duty)
{
    struct Keyed {
        QString time;
        CargoLine line;
    };
    std::vector<Keyed> keyed;
    for (const auto& entry : duty.record().fields()) {
        if (!entry.key.startsWith(u"cargo.")) continue;
        const auto* map = entry.value.v.if_object();
        const Json* kg = map ? map->if_contains("kg") : nullptr;
        // A value that is no map, or whose mass is missing or stored as text, is no piece and so
        // adds nothing to cargoKg either.
        if (!kg || !kg->is_number()) continue;
        CargoLine line;
        line.key = entry.key;
        const Json* desc = map->if_contains("desc");
        line.desc = desc ? jsonText(*desc).value_or(QString()) : QString();
        line.kg = kg->to_number<double>();
        const Json* hold = map->if_contains("hold");
        line.hold = parseCargoHold(hold ? jsonText(*hold) : std::nullopt);
        // An empty place reads as none, so the piece still counts in its hold.
        if (const Json* place = map->if_contains("place"))
            if (auto text = jsonText(*place); text && !text->isEmpty()) line.place = std::move(text);
        if (const Json* at = map->if_contains("at")) line.at = textOf(*at);
        // Without "at", when the field was written.
        QString time = line.at.value_or(QString());
        // When the stamp cannot be read either, the time stays empty and the piece sorts before
        // the dated ones.
        if (!line.at)
            if (const auto stamp = Hlc::tryParse(entry.value.t))
                time = FlightTime::isoUtc(QDateTime::fromMSecsSinceEpoch(stamp->atMillis, Qt::UTC));
        keyed.push_back({time, std::move(line)});
    }
    // Times are compared as text, which follows real time as long as they share one ISO format and
    // zone. The key settles ties.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.time != b.time ? a.time < b.time : a.line.key < b.line.key;
    });
    QList<CargoLine> out;
    for (Keyed& k : keyed) out.append(std::move(k.line));
    return out;
}

std::optional<double> DutyCargo::cargoKg(const Duty& duty, CargoHold hold)
{
    // Stays unset until a piece matches, so an empty hold differs from one whose pieces weigh 0
    // kg.
    std::optional<double> total;
    for (const CargoLine& line : cargoItems(duty))
        if (line.hold == hold && !line.place) total = total.value_or(0) + line.kg;
    return total;
}

EquipmentPreset EquipmentPreset::fromJson(const JsonObject& map)
{
    EquipmentPreset out;
    // Trimming turns a name of blanks into an empty one, which cargoFields skips.
    if (const Json* name = map.if_contains("name")) out.name = textOf(*name).value_or(QString()).trimmed();
    if (const Json* kg = map.if_contains("kg"); kg && kg->is_number()) out.kg = kg->to_number<double>();
    const Json* hold = map.if_contains("hold");
    out.hold = parseCargoHold(hold ? jsonText(*hold) : std::nullopt);
    return out;
}

JsonObject EquipmentPreset::toJson() const
{
    return JsonObject{{"name", toJsonString(name)}, {"kg", massJson(kg)}, {"hold", toJsonString(key(hold))}};
}

QList<EquipmentPreset> ActivityEquipment::presets(const Activity& activity)
{
    QList<EquipmentPreset> out;
    for (const Json& item : activity.record().list("hemsEquipment"))
        if (const auto* map = item.if_object()) out.append(EquipmentPreset::fromJson(*map));
    return out;
}

FieldChanges ActivityEquipment::cargoFields(const Activity& activity, const QDateTime& now)
{
    FieldChanges out;
    const QList<EquipmentPreset> all = presets(activity);
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all[i].name.isEmpty()) continue;
        CargoLine piece;
        piece.desc = all[i].name;
        piece.kg = all[i].kg;
        piece.hold = all[i].hold;
        // The number is the position in presets, unnamed ones counted: names "A", "" and "B" give
        // cargo.preset-0 and cargo.preset-2. The same list gives the same keys again, so a second
        // run addresses the same fields instead of new ones.
        out.set(QStringLiteral("cargo.preset-%1").arg(i), piece.toJson(now));
    }
    return out;
}
