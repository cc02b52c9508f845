#pragma once

#include "model/entity.h"
#include "model/record_index.h"
#include "model/number.h"
#include "model/roles.h"
#include "model/shift.h"

#include <QList>
#include <QString>

#include <optional>

// One seat entry of a duty: a crew seat ("crew." + role key) or additional crew.
struct CrewSlot {
    // The seated user's id; nullopt for someone typed by name only.
    std::optional<QString> userId;
    std::optional<QString> name;
    // The weight of the day in kg.
    std::optional<Number> weight;
    // Free text such as "pilot", "patient" or "Passenger".
    std::optional<QString> function;

    // nullopt when the value is no map or has neither a user id nor a non-blank name; a
    // weight given as text is parsed.
    static std::optional<CrewSlot> fromJson(const Json& value);
    // Only the set keys "userId", "name", "weight", "function", in this order.
    JsonObject toJson() const;
    CrewSlot copyWith(const std::optional<QString>& otherFunction) const;
    // No user id and no name that is not blank.
    bool isEmpty() const;

    bool operator==(const CrewSlot&) const = default;
};

// A crew seat of a duty and who sits in it.
struct CrewSeat {
    CrewRole role;
    CrewSlot slot;
    bool operator==(const CrewSeat&) const = default;
};

// An additional crew entry with the key it is stored under ("others[i]" or "other." + id).
struct OtherEntry {
    QString key;
    CrewSlot slot;
    bool operator==(const OtherEntry&) const = default;
};

// One duty (record type "duty"): a numbered shift of an activity with its crew.
class Duty : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("duty");
    // Duties by every user id named in a crew seat ("crew.*"), an additional crew entry
    // ("other.*") or the older list "others", as written and trimmed.
    static const RecordIndexSpec& byPerson();

    QString activityId() const { return text("activityId"); }
    Shift shift() const { return parseShift(record().str("shift").value_or(QString())); }
    std::optional<QString> helicopterId() const { return nonEmpty("helicopterId"); }
    // The cabin configuration chosen for the duty (field "heliConfig").
    std::optional<QString> heliConfigId() const { return nonEmpty("heliConfig"); }
    std::optional<QString> meteoId() const { return record().str("meteoId"); }
    // The number of the duty within its shift; 1 when absent.
    int seq() const;

    // Any value of "extraId", even empty, marks an extra duty.
    bool isExtra() const { return record().has("extraId"); }
    std::optional<QString> extraId() const { return record().str("extraId"); }
    QString extraName() const { return text("extraName"); }
    // An extra duty: its "extraName", or "Extra duty"; else the label of its shift.
    QString label() const;

    bool isFinished() const { return !text("finishedAt").isEmpty(); }
    bool isClosed() const { return !text("closedAt").isEmpty(); }
    bool isArchived() const { return !text("archivedFrom").isEmpty(); }
    QString finishedBy() const { return text("finishedBy"); }
    QString closedBy() const { return text("closedBy"); }

    // "crew." + the role's key.
    static QString slotKey(CrewRole role);
    std::optional<CrewSlot> slot(CrewRole role) const;
    // The filled crew seats in crew-role order.
    QList<CrewSeat> crew() const;
    // The first role in role order whose seat holds the user; additional crew do not count.
    std::optional<CrewRole> roleOf(const QString& userId) const;
    // The additional crew: first the items of the older list "others" that read as a slot
    // (keys "others[i]", i the position in the list), then the map fields "other." + id
    // without "link" that read as a slot, ordered by their "at" time (the field's stamp time
    // when "at" is absent), then by key.
    QList<OtherEntry> otherEntries() const;
    QList<CrewSlot> others() const;
    // In a crew seat or among the additional crew.
    bool includes(const QString& userId) const;
};
