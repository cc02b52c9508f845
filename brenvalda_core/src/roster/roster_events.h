#pragma once

#include "model/entity.h"
#include "model/field_changes.h"
#include "model/person.h"
#include "model/record_lookup.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// The kind of a roster event is a text: "meeting", "course:" + course id, "label:" + label id,
// "sim:" + simulator id ("any" for any simulator) or "aircraft:" + aircraft id.
namespace RosterEventKind {

QString aircraft(const QString& id);
QString simulator(const QString& id);
QString label(const QString& id);
// The text after the prefix when the kind starts with it.
std::optional<QString> courseId(const QString& kind);
std::optional<QString> aircraftId(const QString& kind);
std::optional<QString> simulatorId(const QString& kind);
std::optional<QString> labelId(const QString& kind);
// A simulator or aircraft day.
bool isHangar(const QString& kind);

} // namespace RosterEventKind

// A dated roster event (record type "rosterEvent", one per kind and day) with the people
// named on it ("p." + id) and groups of people chosen by selectors ("groups").
class RosterEvent : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("rosterEvent");

    // "rosterEvent:" + kind + ":" + date.
    static QString id(const QString& kind, const QString& date);
    // {"kind", "date"}: part of every write of an event.
    static FieldChanges keyFields(const QString& kind, const QString& date);

    using Entity::id;
    QString kind() const { return text("kind"); }
    QString note() const { return text("note"); }
    // The people marked true, deleted record or not.
    QStringList people() const;
    // The non-empty texts of the list "groups".
    QStringList groups() const;
    bool includes(const QString& personId) const;
};

// A company label for free events (record type "rosterLabel"); a removed label stays so
// that old events keep their name and colour.
class RosterLabel : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("rosterLabel");
    static inline const quint32 defaultColor = 0xff6d4c41;

    // "rosterLabel:" + label id.
    static QString recordId(const QString& labelId);

    // The trimmed name; "Label" when blank.
    QString name() const;
    // ARGB; defaultColor when missing or no number.
    quint32 color() const;
    bool removed() const { return record().flag("removed"); }
};

// The attendees of many events in one go: the people list, each person's categories and
// the company skill tree are read once.
class EventAttendees
{
public:
    explicit EventAttendees(const RecordLookup& lookup);
    ~EventAttendees();
    EventAttendees(const EventAttendees&) = delete;
    EventAttendees& operator=(const EventAttendees&) = delete;

    // See RosterEventLookups::attendeesWith and attendeesOf.
    QList<Person> with(const QStringList& selectors, const QStringList& personIds, const QString& date);
    QList<Person> of(const RosterEvent& event);

private:
    struct Cache;
    const RecordLookup& lookup_;
    std::unique_ptr<Cache> cache_;
};

namespace RosterEventLookups {

// The live event of the kind on the day.
std::optional<RosterEvent> rosterEvent(const RecordLookup& lookup, const QString& kind, const QString& date);
// The live events whose "date" lies from `from` to `to` (text order, both included).
QList<RosterEvent> rosterEventsBetween(const RecordLookup& lookup, const QString& from, const QString& to);
std::optional<RosterLabel> rosterLabel(const RecordLookup& lookup, const QString& labelId);
// The labels neither deleted nor removed, by name in lower case.
QList<RosterLabel> rosterLabels(const RecordLookup& lookup);

QString eventName(const RecordLookup& lookup, const QString& kind);
quint32 eventColor(const RecordLookup& lookup, const QString& kind);
// "Everybody", a category's label, a base's name, a role's label or a skill's name.
QString eventGroupName(const RecordLookup& lookup, const QString& selector);

// Whether a group selector ("all", "cat:", "base:", "role:", "skill:") takes the person on
// the day. Inactive people and operation-centre members match none.
bool inEventGroup(const RecordLookup& lookup, const Person& person, const QString& selector, const QString& date);
// The people the selectors take, and the named people with a user record (inactive ones
// too), each once, by full name.
QList<Person> attendeesWith(const RecordLookup& lookup, const QStringList& selectors, const QStringList& personIds,
                            const QString& date);
QList<Person> attendeesOf(const RecordLookup& lookup, const RosterEvent& event);
bool attends(const RecordLookup& lookup, const RosterEvent& event, const QString& personId);

} // namespace RosterEventLookups
