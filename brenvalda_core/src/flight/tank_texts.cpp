/*
 * Words tank levels, hints and capacity warnings for display, and turns form input into record
 * changes. The texts share liters() for amounts, so numbers look the same throughout. The
 * TankRecords functions check their required input first and return nothing when it fails, so a
 * caller never receives a half-filled change set.
 */
#include "flight/tank_texts.h"

#include "flight/fuel_uplift_values.h"
#include "util/dates.h"
#include "model/number.h"

#include <algorithm>
#include <cmath>

namespace TankTexts {

QString liters(double value)
{
    // Rounds before looking at the sign, so -0.4 shows as 0 without a minus.
    const qint64 whole = std::llround(value);
    const QString digits = QString::number(whole < 0 ? -whole : whole);
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        // A narrow no-break space goes in wherever a multiple of three digits remains, so 12346
        // splits after the 12 and never wraps. The check on i avoids a leading space for 346.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += QChar(0x202F);
        out += digits[i];
    }
    return whole < 0 ? u'-' + out : out;
}

QString when(const QDateTime& time, const QDateTime& now)
{
    const QDateTime local = toLocal(time);
    // Goes by calendar day, not age: a reading an hour old already shows its date once the day has
    // changed.
    if (isoDate(local) == todayIso(now)) return QStringLiteral("today ") + hhmm(local);
    return formDate(isoDate(local)) + u' ' + hhmm(local);
}

QString levelLine(const TankLevel& level)
{
    if (!level.liters) return QStringLiteral("No reading yet");
    const auto fraction = level.fraction();
    if (!fraction) return liters(*level.liters) + QStringLiteral(" L");
    return liters(*level.liters) + QStringLiteral(" / ") + liters(*level.tank.capacity()) + QStringLiteral(" L · ") +
           QString::number(std::llround(*fraction * 100)) + u'%';
}

QString estimateHint(const TankLevel& level, const QDateTime& now)
{
    const auto readAt = level.reading ? level.reading->time() : std::nullopt;
    return QStringLiteral("Last reading ") + (readAt ? when(*readAt, now) : QString()) + QStringLiteral(", then +") +
           liters(level.delivered) + QStringLiteral(" L delivered, -") + liters(level.drawn) +
           QStringLiteral(" L uplifted. The next reading corrects it.");
}

QString lowHint(const FuelTank& tank)
{
    return QStringLiteral("Low: below ") + FuelUpliftTexts::plainNumber(tank.lowPercent()) + QStringLiteral("% of the capacity");
}

// A reading replaces the level and is held against the whole capacity; a delivery adds to it and
// is held against the free room. With 1000 L capacity and 800 L inside, a reading of 900 passes,
// but a delivery of 300 exceeds the 200 L of room.
std::optional<QString> overCapacity(const TankLevel& level, TankLogKind kind, double added)
{
    const std::optional<double> capacity = level.tank.capacity();
    if (!capacity || *capacity <= 0) return std::nullopt;
    if (kind == TankLogKind::reading) {
        if (added <= *capacity) return std::nullopt;
        return QStringLiteral("The tank holds ") + liters(*capacity) + QStringLiteral(" L, less than the ") + liters(added) +
               QStringLiteral(" L read.");
    }
    if (!level.liters) return std::nullopt;
    // An estimate above the capacity leaves room 0, not a negative amount.
    const double room = std::max(0.0, *capacity - *level.liters);
    if (added <= room) return std::nullopt;
    return QStringLiteral("The tank holds ") + liters(*capacity) + QStringLiteral(" L and has about ") + liters(*level.liters) +
           QStringLiteral(" L in it: ") + liters(room) + QStringLiteral(" L fit, not ") + liters(added) + QStringLiteral(" L.");
}

} // namespace TankTexts

namespace TankRecords {

std::optional<FieldChanges> logFields(const QString& tankId, TankLogKind kind, const QString& litersText,
                                      const QString& note, const std::optional<QString>& recordedBy, const QDateTime& now)
{
    const auto liters = Numbers::parseReal(litersText);
    // Zero is accepted, since a tank can be read as empty.
    if (!liters || *liters < 0) return std::nullopt;
    FieldChanges c{{QStringLiteral("tankId"), toJson(tankId)},
                   {QStringLiteral("kind"), toJson(kind == TankLogKind::delivery ? QStringLiteral("delivery") : QStringLiteral("reading"))},
                   {QStringLiteral("liters"), Json(*liters)},
                   {QStringLiteral("at"), toJson(FuelUpliftRecord::atText(now))}};
    if (!note.trimmed().isEmpty()) c.set(QStringLiteral("note"), note.trimmed());
    // An unknown recorder is written as null, whereas a blank note leaves its key out.
    c.set(QStringLiteral("recordedBy"), recordedBy ? toJson(*recordedBy) : Json());
    return c;
}

std::optional<FieldChanges> tankFields(const TankInput& input, const std::optional<QString>& newOwnerId, int order)
{
    const QString name = input.name.trimmed();
    if (name.isEmpty()) return std::nullopt;
    // Blank or unreadable text becomes null and the field is still set, so an edit can clear an
    // earlier value.
    const auto number = [](const QString& text) {
        const auto n = Numbers::parseReal(text);
        return n ? Json(*n) : Json();
    };
    FieldChanges c{{QStringLiteral("name"), toJson(name)},
                   {QStringLiteral("capacity"), number(input.capacity)},
                   {QStringLiteral("fuelType"), input.fuelType.trimmed().isEmpty() ? Json() : toJson(input.fuelType.trimmed())},
                   {QStringLiteral("lowPercent"), number(input.lowPercent)}};
    // Without an owner id, base and order stay out of the changes and `order` is ignored, so
    // editing a tank does not move it.
    if (newOwnerId) {
        c.set(QStringLiteral("baseId"), *newOwnerId);
        c.set(QStringLiteral("order"), Json(order));
    }
    return c;
}

} // namespace TankRecords
