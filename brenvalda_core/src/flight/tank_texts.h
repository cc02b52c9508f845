#pragma once

// The words and numbers of a base tank's row: litres in groups of three, when it was last
// read, its level line and the note on an estimated level; and the records its dialogs write.

#include "flight/fuel_tanks.h"
#include "model/field_changes.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace TankTexts {

// Whole litres, the digits in groups of three split by a narrow no-break space, "-" below 0.
QString liters(double value);
// "today 07:05" on the local day of now, else "05/03/2024 07:05".
QString when(const QDateTime& time, const QDateTime& now);
// "No reading yet", "2 000 L" or "2 000 / 10 000 L · 20%".
QString levelLine(const TankLevel& level);
// "Last reading …, then +… L delivered, -… L uplifted. The next reading corrects it."
QString estimateHint(const TankLevel& level, const QDateTime& now);
QString lowHint(const FuelTank& tank);
// What the person is asked before a reading or delivery that puts more in the tank than its
// capacity: none when it fits, the tank has no capacity or a delivery meets no known level.
std::optional<QString> overCapacity(const TankLevel& level, TankLogKind kind, double liters);

} // namespace TankTexts

namespace TankRecords {

// A reading or delivery as typed: none for text that is no number or a number below 0.
std::optional<FieldChanges> logFields(const QString& tankId, TankLogKind kind, const QString& litersText,
                                      const QString& note, const std::optional<QString>& recordedBy, const QDateTime& now);
struct TankInput {
    QString name;
    QString capacity;
    QString fuelType;
    QString lowPercent;
};
// The tank's fields as typed; none for an empty name. A new tank also gets its owner and order.
std::optional<FieldChanges> tankFields(const TankInput& input, const std::optional<QString>& newOwnerId, int order);

} // namespace TankRecords
