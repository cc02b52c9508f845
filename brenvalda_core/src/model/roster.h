#pragma once

#include "model/activity.h"
#include "model/entity.h"
#include "model/field_changes.h"
#include "model/number.h"
#include "model/roles.h"
#include "model/shift.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A guest on a roster ("g." + guest id): someone without an account.
struct RosterGuest {
    QString id;
    QString name;
    std::optional<Number> weight;
    // "other" when absent.
    QString kind;

    // nullopt unless the value is a map with a text "name".
    static std::optional<RosterGuest> fromJson(const QString& id, const Json& value);
    // {"name", "weight" only when set, "kind"}.
    JsonObject toJson() const;
    // Whether a person id stands for a guest ("guest:" + guest id).
    static bool isGuestId(QStringView id);
    // A "user" record that shows the guest like a person, for display only: id "guest:" +
    // guest id, first name all words of the name but the last, last name the last word,
    // active, and the weight when set. Wrap it in a Person while the record lives.
    SyncRecord personRecord() const;

    bool operator==(const RosterGuest&) const = default;
};

// One team slot of a roster and the rostered person in it.
struct TeamMember {
    TeamSlot slot;
    QString personId;
    bool operator==(const TeamMember&) const = default;
};

// One rostered shift (record type "roster"), regular or extra.
class Roster : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("roster");

    QString activityId() const { return text("activityId"); }
    Shift shift() const { return parseShift(record().str("shift").value_or(QString())); }
    bool isExtra() const { return record().flag("extra"); }
    // The ids of the fields "p." + id that are true, in field order.
    QStringList people() const;
    bool includes(const QString& personId) const { return record().flag(personKey(personId)); }
    // "p." + person id: the key under which rosters and day records mark a person.
    static QString personKey(const QString& personId) { return QStringLiteral("p.") + personId; }
    // The "team." + slot key fields that name a slot, hold a text and whose person is on the
    // roster, in field order.
    QList<TeamMember> team() const;
    std::optional<TeamSlot> slotOf(const QString& personId) const;
    // The guests of the "g." fields that read as a guest, sorted by name.
    QList<RosterGuest> guests() const;
    std::optional<QString> helicopterId() const { return nonEmpty("helicopterId"); }
    QString start() const { return text("start"); }
    QString end() const { return text("end"); }
    // The trimmed "name"; "Extra duty" when blank.
    QString extraName() const;
    // A regular roster: its shift's label. An extra roster: extraName, followed by a blank and
    // start "–" end when either is set (a missing side stays empty).
    QString shiftLabel() const;
    // The user who carries the base's duty phone.
    std::optional<QString> phoneUserId() const { return nonEmpty("phoneUserId"); }
    // "lidStart" (text or number) as a whole number.
    std::optional<qint64> lidStart() const { return record().whole("lidStart"); }

    // baseId (the activity's base id, "" when none), activityId, date and shift: the first
    // fields of every write that may create a roster record.
    static FieldChanges keyFields(const Activity& activity, const QString& date, Shift shift);
    // The fields of a new extra roster; lidStart (the trimmed LID text) only when not blank.
    static FieldChanges extraFields(const Activity& activity, const QString& date, const QString& name,
                                    const QString& start, const QString& end, const QString& lidStart);
    // The painted-team key: the person ids sorted and joined by ",".
    static QString paintedTeamOf(QStringList personIds);
};
