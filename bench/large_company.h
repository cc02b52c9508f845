#pragma once

// A company of realistic size over years, for the benchmarks whose cost must stay flat as the
// years of data grow: 200 people of every crew role, 6 bases with 8 activities (3 with a
// night shift, 2 line services), 20 helicopters, and for every day of the years and two months
// ahead the rosters of every shift, the day states, and for the days gone a duty per shift
// with its crew, a flight log with two legs for half of them. About 65 000 records at 5 years.
//
// It stands in for the devserver's large demo company: the benchmarks take their records
// only through records() (or fill()), so that reading the demo's records instead changes
// that one place. Dates are relative to the day given, as the demo's are to the day it runs.

#include "model/ids.h"
#include "model/memory_lookup.h"
#include "model/sync_record.h"
#include "sync/hlc.h"
#include "util/dates.h"
#include "util/json.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace LargeCompany {

struct Options {
    QDate today = QDate::currentDate();
    // Days of records before today (five years) and of rosters after it.
    int daysBefore = 5 * 365 + 1;
    int daysAfter = 60;
};

// The first person of the office, who manages the bases and the roster.
inline QString managerId() { return QStringLiteral("person-185"); }

struct Activity {
    QString id;
    QString baseId;
    bool night;
    bool line;
};

inline QString baseId(int b) { return QStringLiteral("base-%1").arg(b); }
inline QString personId(int p) { return QStringLiteral("person-%1").arg(p, 3, 10, QChar(u'0')); }
inline QString heliId(int h) { return QStringLiteral("heli-%1").arg(h, 2, 10, QChar(u'0')); }

inline std::vector<Activity> activities()
{
    std::vector<Activity> out;
    for (int b = 0; b < 6; ++b) out.push_back({QStringLiteral("act-hems-%1").arg(b), baseId(b), b < 3, false});
    for (int b = 0; b < 2; ++b) out.push_back({QStringLiteral("act-line-%1").arg(b), baseId(b), false, true});
    return out;
}

// The crew roles by share of the 200 people: user role, roster category, team slot, duty seat.
struct Role {
    const char* role;
    const char* category;
    const char* slot;
    const char* seat;
    int people;
};
inline const Role kRoles[] = {
    {"pilot", "flightCrew", "captain", "commander", 50},   {"copilot", "flightCrew", "copilot", "copilot", 20},
    {"tcm", "flightCrew", "technician", "tcm", 25},        {"doctor", "medical", "medic", "doctor", 30},
    {"nurse", "medical", "nurse", "nurse", 30},            {"alpine_rescuer", "flightCrew", "alpine_rescuer", "alpine_rescuer", 10},
    {"technician", "maintenance", nullptr, nullptr, 20},   {"secretary", "office", nullptr, nullptr, 15},
};

class Builder {
public:
    explicit Builder(const Options& options) : options_(options)
    {
        // Stamped a day before today by a seeding device, so that a device's own changes come
        // later.
        const qint64 wall = QDateTime(options.today.addDays(-1), QTime(6, 0), Qt::UTC).toMSecsSinceEpoch();
        stamp_ = Hlc{wall, 0, QStringLiteral("seed")}.pack();
    }

    std::vector<SyncRecord> build()
    {
        put("settings", Ids::settings, {{"companyName", toJson(QStringLiteral("Large company"))}, {"dayStartHour", 8}});
        for (int b = 0; b < 6; ++b)
            put("base", baseId(b), {{"name", toJson(QStringLiteral("Base %1").arg(b))}, {"order", b}, {"active", true}});
        int order = 0;
        for (const Activity& a : activities()) {
            JsonArray shifts{"day"};
            if (a.night) shifts.emplace_back("night");
            put("activity", a.id,
                {{"baseId", toJson(a.baseId)},
                 {"name", a.line ? Json("Line") : Json("HEMS")},
                 {"category", a.line ? Json("line") : Json("hems")},
                 {"roles", a.line ? Json(JsonArray{"commander", "copilot"}) : Json(JsonArray{"commander", "tcm", "doctor", "nurse"})},
                 {"shifts", shifts},
                 {"order", order++}});
        }
        for (int h = 0; h < 20; ++h)
            put("helicopter", heliId(h),
                {{"registration", toJson(QStringLiteral("I-L%1").arg(h, 3, 10, QChar(u'0')))}, {"baseId", toJson(baseId(h % 6))},
                 {"active", true}, {"order", h}});
        int p = 0;
        for (const Role& role : kRoles)
            for (int i = 0; i < role.people; ++i, ++p) {
                const QString id = personId(p);
                put("user", id,
                    {{"firstName", toJson(QStringLiteral("First%1").arg(p))},
                     {"lastName", toJson(QStringLiteral("Last%1").arg(p, 3, 10, QChar(u'0')))},
                     {"username", toJson(QStringLiteral("user%1").arg(p))},
                     {"roles", JsonArray{role.role}},
                     {"rosterCategories", JsonArray{role.category}},
                     {"homeBaseId", toJson(baseId(i % 6))},
                     {"active", true}});
                if (role.slot) pools_[role.slot].append(id);
            }
        const QDate first = options_.today.addDays(-options_.daysBefore);
        const QDate last = options_.today.addDays(options_.daysAfter);
        int n = 0;
        for (QDate day = first; day <= last; day = day.addDays(1), ++n) dayOf(day, n);
        return std::move(records_);
    }

    const QHash<QString, QStringList>& pools() const { return pools_; }

private:
    void put(const char* type, const QString& id, std::initializer_list<std::pair<const char*, Json>> fields)
    {
        SyncRecord record(id, QString::fromLatin1(type));
        for (const auto& [key, value] : fields) record.setField(QString::fromLatin1(key), FieldValue{value, stamp_, kAuthor});
        records_.push_back(std::move(record));
    }
    void set(SyncRecord& record, const QString& key, Json value) { record.setField(key, FieldValue{std::move(value), stamp_, kAuthor}); }

    // The people of a slot in four-day blocks, each activity its own part of the pool.
    QString pick(const char* slot, int activity, int shift, int day) const
    {
        const QStringList& pool = pools_.value(QString::fromLatin1(slot));
        return pool[(activity * 5 + shift * 3 + day / 4) % pool.size()];
    }

    void dayOf(const QDate& day, int n)
    {
        const QString date = isoDate(day);
        const bool past = day < options_.today;
        const std::vector<Activity> acts = activities();
        for (int a = 0; a < int(acts.size()); ++a) {
            const Activity& act = acts[std::size_t(a)];
            for (int s = 0; s < (act.night ? 2 : 1); ++s) {
                const QString shift = s ? QStringLiteral("night") : QStringLiteral("day");
                const QString heli = heliId((a * 2 + s) % 20);
                SyncRecord roster(Ids::roster(act.id, date, shift), QStringLiteral("roster"));
                set(roster, QStringLiteral("baseId"), toJson(act.baseId));
                set(roster, QStringLiteral("activityId"), toJson(act.id));
                set(roster, QStringLiteral("date"), toJson(date));
                set(roster, QStringLiteral("shift"), toJson(shift));
                set(roster, QStringLiteral("helicopterId"), toJson(heli));
                const QList<std::pair<const char*, const char*>> team =
                    act.line ? QList<std::pair<const char*, const char*>>{{"captain", "commander"}, {"copilot", "copilot"}}
                             : QList<std::pair<const char*, const char*>>{
                                   {"captain", "commander"}, {"technician", "tcm"}, {"medic", "doctor"}, {"nurse", "nurse"}};
                SyncRecord duty(Ids::duty(act.id, date, shift), QStringLiteral("duty"));
                for (const auto& [slot, seat] : team) {
                    const QString who = pick(slot, a, s, n);
                    set(roster, QStringLiteral("p.") + who, Json(true));
                    set(roster, QStringLiteral("team.") + QLatin1String(slot), toJson(who));
                    set(duty, QStringLiteral("crew.") + QLatin1String(seat), JsonObject{{"userId", toJson(who)}});
                }
                records_.push_back(std::move(roster));
                if (!past) continue;
                set(duty, QStringLiteral("activityId"), toJson(act.id));
                set(duty, QStringLiteral("baseId"), toJson(act.baseId));
                set(duty, QStringLiteral("date"), toJson(date));
                set(duty, QStringLiteral("shift"), toJson(shift));
                set(duty, QStringLiteral("helicopterId"), toJson(heli));
                set(duty, QStringLiteral("startedAt"), toJson(date + QStringLiteral("T07:00:00.000Z")));
                // The last two days' duties are still open, with their documents to do.
                if (day < options_.today.addDays(-2)) set(duty, QStringLiteral("finishedAt"), toJson(date + QStringLiteral("T19:00:00.000Z")));
                if (day < options_.today.addDays(-7)) set(duty, QStringLiteral("closedAt"), toJson(date + QStringLiteral("T20:00:00.000Z")));
                const QString dutyId = duty.id;
                records_.push_back(std::move(duty));
                if ((n + a) % 2) continue;
                const QString form = QStringLiteral("ofp-") + dutyId;
                put("form", form,
                    {{"formType", "ofp"}, {"dutyId", toJson(dutyId)}, {"activityId", toJson(act.id)}, {"helicopterId", toJson(heli)},
                     {"createdAt", toJson(date + QStringLiteral("T08:00:00.000Z"))}});
                for (int l = 0; l < 2; ++l)
                    put("leg", form + QStringLiteral("-leg") + QString::number(l),
                        {{"flightId", toJson(form)}, {"dutyId", toJson(dutyId)}, {"index", l},
                         {"blockOff", l ? "13:00" : "09:00"}, {"takeoff", l ? "13:05" : "09:05"},
                         {"landing", l ? "13:50" : "09:40"}, {"blockOn", l ? "13:55" : "09:45"},
                         {"from", toJson(QStringLiteral("BASE%1").arg(a))}, {"to", toJson(QStringLiteral("SITE%1").arg((n + l) % 40))}});
            }
        }
        // A few people off or on standby each day.
        SyncRecord status(Ids::dayStatus(date), QStringLiteral("dayStatus"));
        set(status, QStringLiteral("date"), toJson(date));
        for (int k = 0; k < 4; ++k) set(status, QStringLiteral("p.") + personId((n * 7 + k * 31) % 200), k % 2 ? Json("standby") : Json("off"));
        records_.push_back(std::move(status));
    }

    static inline const QString kAuthor = QStringLiteral("user-admin");
    Options options_;
    QString stamp_;
    QHash<QString, QStringList> pools_;
    std::vector<SyncRecord> records_;
};

inline std::vector<SyncRecord> records(const Options& options = {}) { return Builder(options).build(); }

inline void fill(MemoryLookup& store, const Options& options = {})
{
    for (const SyncRecord& record : records(options)) store.put(record);
}

} // namespace LargeCompany
