#pragma once

#include "duty/duty_start.h"
#include "support/entity_fixture.h"
#include "model/ids.h"
#include "util/dates.h"

#include <QDateTime>
#include <QList>
#include <QString>

// A local time of the company's zone.
inline QDateTime localTime(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), localZone());
}

// A store with the people, activities, duties and rosters of the duty rules.
struct DutyFixture : EntityFixture {
    QList<QString> patchedIds;

    // Records what it writes, so tests can tell whether a rule wrote at all.
    PatchFunction patcher()
    {
        return [this](const QString& type, const QString& id, const FieldChanges& changes) {
            patchedIds.append(id);
            store.patch(type, id, changes);
        };
    }

    const SyncRecord& person(const QString& id, JsonArray roles, JsonObject more = {})
    {
        more["roles"] = std::move(roles);
        more["lastName"] = toJson(id);
        return put("user", id, more);
    }

    // A roster of the activity's shift with the people marked as rostered and their team
    // slots.
    const SyncRecord& roster(const QString& activityId, const QString& date, const QString& shift,
                             const QStringList& people, JsonObject more = {})
    {
        more["activityId"] = toJson(activityId);
        more["date"] = toJson(date);
        more["shift"] = toJson(shift);
        for (const QString& p : people) more[toStdView(("p." + p).toUtf8())] = true;
        return put("roster", Ids::roster(activityId, date, shift), more);
    }

    const SyncRecord& duty(const QString& id, const QString& activityId, const QString& date, const QString& shift,
                           JsonObject more = {})
    {
        more["activityId"] = toJson(activityId);
        more["date"] = toJson(date);
        more["shift"] = toJson(shift);
        return put("duty", id, more);
    }

    Duty dutyView(const QString& id) const { return Duty(*store.get(id)); }
};

inline JsonObject seat(const char* userId) { return JsonObject{{"userId", userId}}; }
