#pragma once

#include "model/base.h"
#include "model/entity.h"
#include "model/lid_preset.h"
#include "model/roles.h"
#include "model/shift.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <QStringView>

// The kind of operation an activity belongs to; it decides which category settings apply.
enum class ActivityCategory { line, offshore, hems };

inline constexpr std::array allActivityCategories{ActivityCategory::line, ActivityCategory::offshore,
                                                  ActivityCategory::hems};

QString key(ActivityCategory category);
QString label(ActivityCategory category);
// The category whose key equals the text exactly (case counts); nullopt otherwise.
std::optional<ActivityCategory> tryParseActivityCategory(std::optional<QStringView> text);
inline std::optional<ActivityCategory> tryParseActivityCategory(const std::optional<QString>& text)
{
    return text ? tryParseActivityCategory(QStringView(*text)) : std::nullopt;
}
// The category a name suggests, ignoring case: "hems" first, then "offshore" or "hofo",
// then "line" or "passenger"; nullopt for none of these.
std::optional<ActivityCategory> guessActivityCategory(QStringView text);


// The start and end "HH:MM" of a shift, each nullopt when unset or no time.
struct ShiftTimes {
    std::optional<QString> start;
    std::optional<QString> end;
    bool operator==(const ShiftTimes&) const = default;
};

// A shift on one date as local date-times.
struct ShiftWindow {
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
};

// The times given to Activity::withShiftTime; an absent one keeps what is stored.
struct ShiftTimeChange {
    std::optional<QString> start;
    std::optional<QString> end;
};

// An activity of a base (record type "activity"), with the base named by its "baseId" when
// that record is of type "base".
class Activity : public Entity
{
public:
    Activity(const SyncRecord& record, std::optional<Base> base) : Entity(record), base_(std::move(base)) {}

    static inline const QString recordType = QStringLiteral("activity");

    const std::optional<Base>& base() const { return base_; }
    // The name, then a blank and the base's name when the activity has a base.
    QString displayName() const;
    // The field "operation", else the name, else "".
    QString operation() const;

    // The field "category" as a category key; else the category guessed from the name, a
    // blank and the operation.
    std::optional<ActivityCategory> category() const;

    // The crew roles named in "roles", in crew-role order; commander and copilot when that
    // gives none (also for a list of keys that name no crew role).
    QList<CrewRole> crewRoles() const;
    // The crew roles whose key stands in "requiredRoles" when that field holds a value; else
    // all crew roles.
    QList<CrewRole> requiredRoles() const;

    // The shifts of "shifts", each once, day before night; the day shift alone when none.
    QList<Shift> shifts() const;
    // The entry of "shiftTimes" under the shift's key, each time normalised.
    ShiftTimes shiftTimes(Shift shift) const;
    // The shift's local start and end on an ISO date; the end falls on the next day when it
    // is not after the start. Each part nullopt when unset, or both when the date does not read.
    ShiftWindow shiftWindow(const QString& isoDate, Shift shift) const;
    // "<start>-<end>" with "?" for a missing side; nullopt when both are unset.
    std::optional<QString> shiftWindowLabel(Shift shift) const;
    // The new value of the map field "shiftTimes" with the shift's entry changed (times
    // normalised; an entry left empty is removed). Writes nothing.
    JsonObject withShiftTime(Shift shift, const ShiftTimeChange& change) const;

    // "lidStart" cut to a whole number.
    std::optional<qint64> lidStart() const { return record().whole("lidStart"); }
    // The presets of "lidPresets" that have a LID.
    QList<LidPreset> lidPresets() const { return LidPreset::withLidOf(record()); }
    // Whether the list field "forms" holds the form type id ("requires" is a keyword).
    bool requiresForm(const QString& formTypeId) const;
    // The field "ocReport" when it is a boolean; else whether name and operation, in lower
    // case, contain "hems".
    bool ocReport() const;
    // False only when "hho" is false.
    bool hho() const;
    // The field "folder" when a non-empty text, else the name.
    QString folder() const { return textOrName("folder"); }
    // The field "filePrefix" when a non-empty text; else the slug of the name followed by "-"
    // and the base's code when the activity has a base.
    QString filePrefix() const;
    // The fuel plan value of a helicopter (a number); nullopt without a helicopter id.
    std::optional<double> fuel(const std::optional<QString>& helicopterId, const QString& key) const;
    static QString fuelKey(const QString& helicopterId, const QString& key);
    // The base-log check list, one item per line.
    QString brogliaccioItems() const { return text("brogliaccioItems"); }

private:
    std::optional<Base> base_;
};
