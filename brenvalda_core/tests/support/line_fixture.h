#pragma once

#include "line/booking.h"
#include "line/line_plan.h"
#include "model/ids.h"
#include "support/duty_fixture.h"
#include "util/dates.h"

#include <QDateTime>
#include <QList>
#include <QString>

// UTC ISO text of a local time of the company's zone.
inline Json lineUtc(int year, int month, int day, int hour, int minute = 0)
{
    return toJson(QDateTime(QDate(year, month, day), QTime(hour, minute), localZone()).toUTC().toString(Qt::ISODateWithMs));
}

// A store with the line's landing sites, helicopters, flights and the settings record.
struct LineFixture : DutyFixture {
    // The built-in stops on the map: each served by a landing site of its name.
    void stopSites()
    {
        site("landingSite:base-base-north", "Valdora base", 46.5000, 11.3000);
        site("landingSite:pralto", "Pralto village", 46.6000, 11.4000);
        site("landingSite:fenice", "Fenice square", 46.7000, 11.5000);
        site("landingSite:lago", "Rifugio del lago", 46.8000, 11.6000);
    }

    const SyncRecord& site(const QString& id, const QString& name, double lat, double lon)
    {
        return put("landingSite", id, {{"name", toJson(name)}, {"lat", lat}, {"lon", lon}});
    }

    // A cabin configuration of that many seats and a stretcher.
    static JsonObject cabin(const char* id, const char* name, int seats)
    {
        JsonArray stations;
        for (int i = 0; i < seats; ++i)
            stations.push_back(JsonObject{{"id", toJson(QStringLiteral("s%1").arg(i + 1))}, {"kind", "seat"}});
        stations.push_back(JsonObject{{"id", "st"}, {"kind", "stretcher"}});
        const JsonObject mb{{"emptyMass", 3100}, {"rows", JsonArray{JsonObject{{"label", "Cabin"}, {"arm", 4200},
                                                                              {"stations", std::move(stations)}}}}};
        return JsonObject{{"id", id}, {"name", name}, {"mb", mb}};
    }

    // A helicopter whose one cabin configuration has that many seats.
    const SyncRecord& helicopter(const QString& id, const QString& registration, int seats)
    {
        return put("helicopter", id, {{"registration", toJson(registration)}, {"configs", JsonArray{cabin("cabin", "Cabin", seats)}}});
    }

    const SyncRecord& flight(const QString& id, JsonObject fields) { return put(LineFlight::recordType, id, fields); }

    LineFlight flightView(const QString& id) const { return LineFlight(*store.get(id)); }

    void setting(const char* key, Json value)
    {
        store.patch(QStringLiteral("settings"), QStringLiteral("settings"), FieldChanges{{QString::fromLatin1(key), value}});
    }

    // A line activity of the north base.
    const SyncRecord& lineActivity(const QString& id = QStringLiteral("act-line"))
    {
        put("base", "base-north", {{"name", "North"}, {"active", true}});
        return put("activity", id, {{"name", "Line"}, {"operation", "line"}, {"baseId", "base-north"}, {"active", true}});
    }

    // Applies planner writes the way the screens do.
    void apply(const QList<RecordWrite>& writes)
    {
        for (const RecordWrite& w : writes) store.patch(w.type, w.id, w.values);
    }
};
