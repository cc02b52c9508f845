#pragma once

#include "util/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class Duty;
class Person;

// A crew alarm as the server sends it (alarm long poll, a duty's alarm list). Alarms are
// owned by the server and are not shared records.
struct CrewAlarm {
    // Ordered text map (person id → time), kept in the order the server sent it.
    using TimeMap = QList<std::pair<QString, QString>>;

    QString id;
    qint64 seq = 0;
    QString dutyId;
    QString activityId;
    QString baseId;
    QString text;
    QString byId;
    QString byName;
    QString at;
    QStringList recipients;
    TimeMap acks;
    TimeMap unreachable;
    std::optional<QString> cancelledAt;
    bool stealth = false;

    // nullopt unless a map with a non-empty text "id"; fields of the wrong kind read as absent.
    static std::optional<CrewAlarm> fromJson(const Json& value);
    JsonObject toJson() const;

    bool cancelled() const { return cancelledAt.has_value(); }
    // The recipients other than the sender.
    QStringList crew() const;
    // Crew members who have neither answered nor been marked unreachable.
    QStringList waiting() const;
    bool ackedBy(const QString& personId) const;

    bool operator==(const CrewAlarm&) const = default;
};

namespace CrewAlarmRules {

// The distinct users of the duty's six crew seats, without the sender when one is named.
QStringList recipients(const Duty& duty, const std::optional<QString>& senderId = std::nullopt);
// People managers, and the person in the duty's commander seat; no other crew member.
bool canSend(const Person& person, const Duty& duty);
// Stops a running alarm: its sender and the people managers.
bool canStop(const Person& person, const QString& senderId);
// Sees a duty's alarms and who listens for them: the duty's crew and the people managers.
bool canSee(const Person& person, const Duty& duty);

} // namespace CrewAlarmRules
