#pragma once

#include "duty/duty_start.h"
#include "model/duty.h"
#include "model/entity.h"
#include "model/form_record.h"
#include "model/geo_point.h"
#include "model/record_index.h"
#include "util/dates.h"
#include "util/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class LandingSite;
class Person;
class RecordLookup;

// One point of a tasking's route: a landing, or a point flown over.
struct TaskPoint {
    double lat = 0;
    double lon = 0;
    QString name;
    std::optional<QString> siteId;
    QString lid;
    bool via = false;

    // nullopt unless a map whose "lat" and "lon" are numbers; optional keys of another
    // kind read as absent.
    static std::optional<TaskPoint> fromJson(const Json& value);
    // The point at a landing site that has both coordinates.
    static TaskPoint site(const LandingSite& site);
    JsonObject toJson() const;
    QString routeName() const;
    GeoPoint point() const { return {lat, lon}; }
    TaskPoint withLid(const QString& newLid) const;
    // "N4530.0 E00906.0".
    static QString shortPosition(const GeoPoint& p);
    static QList<TaskPoint> landings(const QList<TaskPoint>& points);

    bool operator==(const TaskPoint&) const = default;
};

enum class TaskingStatus { active, done, cancelled };

QString key(TaskingStatus status);
// active for anything else, null included.
TaskingStatus parseTaskingStatus(const std::optional<QString>& value);

// A flight order to one helicopter (record type "tasking").
class Tasking : public Entity
{
public:
    using Entity::Entity;

    static inline const QString recordType = QStringLiteral("tasking");
    // Taskings by the key of their status as read (an unknown or missing one is active).
    static const RecordIndexSpec& byStatus();

    QString helicopterId() const { return text("helicopterId"); }
    QList<TaskPoint> points() const;
    TaskingStatus status() const { return parseTaskingStatus(record().str("status")); }
    std::optional<QDateTime> plannedAt() const;
    bool anyTime() const;
    std::optional<QDateTime> sentAt() const;
    QString sentBy() const { return text("sentBy"); }
    bool applied() const;
    QStringList legIds() const { return record().strings("legIds"); }
    std::optional<QString> dutyId() const { return record().str("dutyId"); }
    std::optional<QDateTime> aroSentAt() const;
    QString aroTo() const { return text("aroTo"); }

    // Local ISO day of plannedAt.
    std::optional<QString> plannedDay() const;
    bool isActive() const { return status() == TaskingStatus::active && !isDeleted(); }
    QString routeLabel() const;
    bool waitingAt(const QDateTime& moment) const;

    // The fields of a new tasking record, in stored order.
    static JsonObject fields(const QString& helicopterId, const QList<TaskPoint>& points, bool anyTime,
                             const std::optional<QDateTime>& plannedAt);
};

namespace TaskingLookups {

struct TaskingsOptions {
    bool activeOnly = false;
    std::optional<QString> helicopterId = std::nullopt;
};
// Not deleted, newest sent first; unsent last.
QList<Tasking> taskings(const RecordLookup& lookup, const TaskingsOptions& options = {});
std::optional<Tasking> activeTasking(const RecordLookup& lookup, const QString& helicopterId,
                                     const std::optional<QDateTime>& now = std::nullopt);
// Active taskings still waiting at now, by plannedAt.
QList<Tasking> plannedTaskings(const RecordLookup& lookup, const std::optional<QDateTime>& now = std::nullopt);

} // namespace TaskingLookups

namespace TaskingRules {

// May send taskings: the managePeople right, or an operation-centre member of region "all".
bool canTask(const Person& person);
// canTask, or a member of the crew of the duty running now on the tasking's helicopter.
bool canClose(const Person& person, const Tasking& tasking, const RecordLookup& lookup,
              const std::optional<QDateTime>& now = std::nullopt);
// canTask, or a member of the crew of a duty of the day (or of the night before) that flies the
// helicopter, finished or not: the crew plan their own flights and file their flight plans,
// also when the device hands them in after the duty.
bool canPlan(const Person& person, const QString& helicopterId, const RecordLookup& lookup,
             const std::optional<QDateTime>& now = std::nullopt);
std::optional<Duty> dutyOf(const QString& helicopterId, const RecordLookup& lookup,
                           const std::optional<QDateTime>& moment = std::nullopt);
QString newTaskingId();
// Fields of a new operational flight plan form of the duty.
JsonObject flightFields(const Duty& duty, const QDateTime& now);
// The duty's last flight while it has not ended; nullopt once its last leg is blocked on.
std::optional<FormRecord> openFlight(const Duty& duty, const RecordLookup& lookup);
// Where the duty's next flight starts.
QString startName(const Duty& duty, const RecordLookup& lookup);

struct LidPair {
    QString day;
    QString lid;
    bool operator==(const LidPair&) const = default;
};
// count (day, LID) pairs from the duty's LID counter, else after the numeric LID of the duty's
// last leg; count nulls when neither gives a number.
QList<std::optional<LidPair>> nextLids(const RecordLookup& lookup, const Duty& duty, int count, int dayStartHour,
                                       const QDateTime& now);
// One leg field map per landing of the points, each leg starting where the previous ended.
QList<JsonObject> legFields(const Duty& duty, int firstIndex, const QString& flightId, const QString& lidDay,
                            const QList<std::optional<LidPair>>& lids, const QList<TaskPoint>& points,
                            QString start);

struct AddedRoute {
    QString flightId;
    // In route order; the first is the reused empty leg when there was one.
    QStringList legIds;
};
// Writes the route's landings as legs of the duty's open flight, a new flight when there is
// none; an empty last leg is filled first. LIDs continue the duty's numbering.
AddedRoute addRoute(const RecordLookup& lookup, const PatchFunction& patch, const Duty& duty,
                    const QList<TaskPoint>& points, const QDateTime& now = localNow());

} // namespace TaskingRules
