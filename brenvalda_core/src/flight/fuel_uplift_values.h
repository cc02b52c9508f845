#pragma once

// What the fuel screens show of an uplift: its time label, the values worked out from the
// others (mass, fuel on board before and after), the helicopter a new uplift is for and its
// first fields, and the texts of the loadsheet's fuel strip.

#include "flight/fuel_uplift.h"
#include "model/field_changes.h"

#include <QDateTime>
#include <QString>

#include <optional>

class Person;
class RecordLookup;

namespace FuelUpliftTexts {

// "today 07:05" on the local day of now, else "05/03/2024 07:05"; "" when "at" does not read.
QString fuelTime(const FuelUplift& uplift, const QDateTime& now);
// Whole kg, halves away from zero.
QString wholeKg(double kg);
// The plain text of a stored number: 400, 400.5.
QString plainNumber(double value);
// The registration of the uplift's helicopter; "?" when the record is missing.
QString registrationOf(const RecordLookup& lookup, const FuelUplift& uplift);
// Subtitle of a list row: on board, uplift, "values missing", "no photo", the recorder.
QString tileSubtitle(const RecordLookup& lookup, const FuelUplift& uplift);

} // namespace FuelUpliftTexts

// The values of the uplift screen, recomputed on every rebuild.
struct FuelUpliftValues {
    QDateTime time; // the uplift's time, or now when "at" does not read
    std::optional<qint64> earlierKg;
    QString earlierSource;
    std::optional<double> before;
    bool beforeAutomatic = false;
    std::optional<double> kg;
    std::optional<double> computedAfter;
    std::optional<double> after;
    bool afterAutomatic = false;

    static FuelUpliftValues of(const RecordLookup& lookup, const FuelUplift& uplift, const QDateTime& now);
    // The mass as shown: no decimals when whole, else one.
    static QString kgText(std::optional<double> kg);
};

namespace FuelUpliftRecord {

// Records uplifts: a person with the right recordFuel.
bool mayRecord(const std::optional<Person>& person);
// Corrects uplifts: who may record, and the office.
bool mayEdit(const std::optional<Person>& person);
// The helicopter of a new uplift: the duty's, else that of the person's newest uplift, else
// the first at the person's home base (or of all without one).
std::optional<QString> defaultHelicopter(const RecordLookup& lookup, const Person& person,
                                         const std::optional<QString>& dutyHelicopterId, const QDateTime& now);
// The first fields of a new uplift.
FieldChanges newFields(const RecordLookup& lookup, const Person& person, const std::optional<QString>& helicopterId,
                       const QDateTime& now);
// Choosing another helicopter: the id and its base now.
FieldChanges helicopterFields(const RecordLookup& lookup, const QString& helicopterId, const QDateTime& now);
// Sample values only where the field is empty.
FieldChanges sampleFields(const FuelUplift& uplift);
// Instants are always written the same way, so that their texts sort as their times.
QString atText(const QDateTime& time);
// The day or the time of day changed, the other kept, in local time with seconds zero.
QString withDay(const QDateTime& time, const QDate& day);
QString withTime(const QDateTime& time, const QTime& clock);

} // namespace FuelUpliftRecord

namespace Lookups {
// The newest uplift of the helicopter.
std::optional<FuelUplift> lastFuelUplift(const RecordLookup& lookup, const std::optional<QString>& helicopterId);
} // namespace Lookups

// The loadsheet's strip about where its F.O.B. comes from.
struct FuelSuggestion {
    QString text;
    bool taken = false;
    // The uplift whose photo leads the strip; none without a last uplift (no photo, no button).
    std::optional<FuelUplift> shown;
};

namespace FuelSuggestionText {
// taken: the uplift the F.O.B. was taken from; fobText: the loadsheet's F.O.B. as text.
FuelSuggestion of(const RecordLookup& lookup, const std::optional<QString>& helicopterId,
                  const std::optional<FuelUplift>& taken, const QString& fobText, const QDateTime& now);
// The loadsheet fields of a chosen value: "f.fob" and "f.fobSource".
FieldChanges choiceFields(double kg, const QString& upliftId);
} // namespace FuelSuggestionText
