/*
 * Builders that turn short argument lists into the user, roster and dayStatus records the roster
 * rules read. Ids of shifts and day records come from the Ids functions, so a test names a date,
 * an activity or a person and not a record id. viewIds() reduces a list of views to ids for
 * comparing results.
 */
#pragma once

#include "support/entity_fixture.h"
#include "model/ids.h"
#include "model/person.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Small stores for the roster rules: people with roles, shifts, team rosters, day records.
struct RosterFixture : EntityFixture {
    const SyncRecord& person(const QString& id, const QString& first, const QString& last,
                             std::initializer_list<const char*> roles, JsonObject extra = {})
    {
        JsonArray list;
        for (const char* r : roles) list.emplace_back(r);
        JsonObject fields{{"firstName", toJson(first)}, {"lastName", toJson(last)}, {"roles", list}};
        // Extra members come last and win over those built above, "roles" included.
        for (const auto& m : extra) fields[m.key()] = m.value();
        return put("user", id, fields);
    }

    // A regular shift of an activity with the people marked.
    const SyncRecord& shift(const QString& activityId, const QString& date, const QString& shiftKey,
                            const QStringList& people, JsonObject extra = {})
    {
        JsonObject fields{{"activityId", toJson(activityId)}, {"date", toJson(date)}, {"shift", toJson(shiftKey)}};
        // A marked person is a field of its own: "u-1" becomes "p.u-1" with the value true. Extra
        // can still replace that mark, as it is applied afterwards.
        for (const QString& p : people) fields[(QStringLiteral("p.") + p).toStdString()] = true;
        for (const auto& m : extra) fields[m.key()] = m.value();
        return put("roster", Ids::roster(activityId, date, shiftKey), fields);
    }

    const SyncRecord& dayState(const QString& date, const QString& personId, const QString& stateKey)
    {
        // The id depends on the date alone, so the states of two people on one day go to the same
        // record, under different "p." fields.
        return put("dayStatus", Ids::dayStatus(date),
                   {{"date", toJson(date)}, {(QStringLiteral("p.") + personId).toStdString(), toJson(stateKey)}});
    }
};

template <typename View>
QStringList viewIds(const QList<View>& views)
{
    // Keeps order and duplicates, so a comparison also checks sorting.
    QStringList out;
    for (const View& v : views) out.append(v.id());
    return out;
}
