#pragma once

// Cargo carried on a duty (duty fields "cargo." + id, one piece each) and the equipment presets
// of an activity that a mission copies into its cargo. Only reads; the caller writes the
// changes on the duty.

#include "model/activity.h"
#include "model/duty.h"
#include "model/field_changes.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

enum class CargoHold { front, rear };
inline constexpr std::array allCargoHolds{CargoHold::front, CargoHold::rear};
QString key(CargoHold hold);
QString label(CargoHold hold);
// The hold with that key; front for anything else.
CargoHold parseCargoHold(std::optional<QStringView> key);

// One cargo piece of a duty.
struct CargoLine {
    // The whole duty field key ("cargo." + id); empty for a piece not stored yet.
    QString key;
    QString desc;
    double kg = 0;
    CargoHold hold = CargoHold::front;
    // A seat of the loadsheet the piece is put on instead of a hold.
    std::optional<QString> place;
    // When it was added, ISO 8601.
    std::optional<QString> at;

    // "desc", "kg", "hold", "place" when set, "at" (now in UTC when the piece has none).
    JsonObject toJson(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    // The same piece in another hold (its own when none is given) and on the given place (none
    // takes it out of the cabin).
    CargoLine movedTo(std::optional<CargoHold> hold = std::nullopt, std::optional<QString> place = std::nullopt) const;

    bool operator==(const CargoLine&) const = default;
};

namespace DutyCargo {

// The pieces with a numeric "kg", by time added (else the field's stamp), then by key.
QList<CargoLine> cargoItems(const Duty& duty);
// The total of the pieces in the hold that are on no place; none when there are none.
std::optional<double> cargoKg(const Duty& duty, CargoHold hold);

} // namespace DutyCargo

// Gear an activity always carries.
struct EquipmentPreset {
    QString name;
    double kg = 0;
    CargoHold hold = CargoHold::front;

    static EquipmentPreset fromJson(const JsonObject& map);
    JsonObject toJson() const;

    bool operator==(const EquipmentPreset&) const = default;
};

namespace ActivityEquipment {

// The maps of the activity's list "hemsEquipment".
QList<EquipmentPreset> presets(const Activity& activity);
// "cargo.preset-" + position for every preset with a name, each a piece of that gear.
FieldChanges cargoFields(const Activity& activity, const QDateTime& now = QDateTime::currentDateTimeUtc());

} // namespace ActivityEquipment
