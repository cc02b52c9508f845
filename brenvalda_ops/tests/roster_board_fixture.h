/*
 * Builds a small company in a store of its own, in a temporary folder, and gives tests short ways
 * to add to it and read it back. The constructor writes the user first, then bases, activities, a
 * helicopter and staff, and last the month's shifts, which pick people from the staff lists.
 * shift() and peopleOn() find a roster by the same id, made of activity, day and shift, so what
 * one writes the other reads. Dates count from kFirst, so the results do not depend on the day the
 * tests run.
 */
#pragma once

// A company for the roster board's tests: two bases, a HEMS activity and a line activity, sixty
// people, and July 2026 with both shifts of the HEMS base staffed every day. Today is fixed.

#include "model/ids.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "util/dates.h"
#include "util/json.h"

#include <QDate>
#include <QStringList>

#include <memory>

namespace RosterBoardTest {

inline const QDate kToday(2026, 7, 10);
inline const QDate kFirst(2026, 7, 1);

// Local noon of today, so that the back limit is 2026-07-03.
inline QDateTime fixedNow() { return QDateTime(kToday, QTime(12, 0), localZone()); }

struct Company {
    // Declared before repo, so the store inside the folder is destroyed before the folder is
    // removed.
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    std::unique_ptr<Repo> repo;
    QStringList pilots, copilots, doctors, nurses, technicians;

    // With staff false the people and activities exist but no shift does, so a test places just
    // the shifts it needs.
    explicit Company(bool staff = true)
    {
        RepoOptions options;
        options.path = dir->filePath(QStringLiteral("board.db"));
        repo = std::make_unique<Repo>(options);
        person("boss", "Bea", "Boss", "secretary");
        repo->setUser(QStringLiteral("boss"));
        repo->patch("base", "b1", {{"name", Json("North")}, {"order", Json(1)}});
        repo->patch("base", "b2", {{"name", Json("South")}, {"order", Json(2)}});
        JsonArray hemsRoles{"commander", "copilot", "doctor", "nurse"};
        JsonArray shifts{"day", "night"};
        repo->patch("activity", "a1",
                    {{"baseId", Json("b1")}, {"name", Json("HEMS")}, {"category", Json("hems")}, {"roles", Json(hemsRoles)},
                     {"shifts", Json(shifts)}});
        repo->patch("activity", "a2", {{"baseId", Json("b2")}, {"name", Json("Line")}, {"category", Json("line")}});
        repo->patch("helicopter", "h1", {{"registration", Json("I-ABCD")}});
        // Ids are padded to two digits: prefix "pil" and i = 1 give the id pil01, first name
        // Namepil01 and last name PIL01.
        const auto add = [&](QStringList& list, const char* prefix, const char* role, int n) {
            for (int i = 1; i <= n; ++i) {
                const QString id = QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i, 2, 10, QChar(u'0'));
                person(id, QStringLiteral("Name%1").arg(id), QStringLiteral("%1%2").arg(QLatin1String(prefix).toString().toUpper()).arg(i, 2, 10, QChar(u'0')),
                       role);
                list.append(id);
            }
        };
        add(pilots, "pil", "pilot", 20);
        add(copilots, "cop", "copilot", 10);
        add(doctors, "doc", "doctor", 10);
        add(nurses, "nur", "nurse", 10);
        add(technicians, "tec", "technician", 10);
        if (staff)
            for (int d = 0; d < 31; ++d) {
                const QString day = isoDate(kFirst.addDays(d));
                // Four-day blocks, so runs of days show as bars.
                const int block = d / 4;
                // The 31 days give blocks 0 to 7, so the day captains are pil01 to pil08. Day 4 is
                // block 1 and has pil02.
                shift("a1", day, "day", {{"captain", pilots[block % 8]}, {"copilot", copilots[block % 5]}, {"medic", doctors[block % 5]}});
                // The offset of 8 gives the nights pil09 to pil16, so no captain has both shifts;
                // pil17 to pil20 stay free for tests.
                shift("a1", day, "night", {{"captain", pilots[8 + block % 8]}, {"nurse", nurses[block % 5]}});
            }
    }

    void person(const QString& id, const QString& first, const QString& last, const char* role, JsonObject extra = {})
    {
        // The extra fields go in first, so the names and the role set next win over the same keys
        // in extra.
        FieldChanges c = FieldChanges::fromJson(extra);
        c.set("firstName", first);
        c.set("lastName", last);
        c.set("roles", Json(JsonArray{Json(role)}));
        repo->patch("user", id, c);
    }

    // A shift with people in team slots.
    void shift(const QString& activity, const QString& day, const QString& shiftKey, const QList<std::pair<QString, QString>>& slots)
    {
        FieldChanges c{{"baseId", Json(activity == QLatin1String("a1") ? "b1" : "b2")},
                       {"activityId", toJson(activity)},
                       {"date", toJson(day)},
                       {"shift", toJson(shiftKey)}};
        for (const auto& [slot, id] : slots) {
            // A person is written twice: p.<id> says they are on the roster, team.<slot> says
            // where they sit.
            c.set(QStringLiteral("p.") + id, Json(true));
            c.set(QStringLiteral("team.") + slot, id);
        }
        repo->patch("roster", Ids::roster(activity, day, shiftKey), c);
    }

    // Gives ids in the order of the record's fields, and an empty list for a roster that is absent
    // or deleted.
    QStringList peopleOn(const QString& activity, const QString& day, const QString& shiftKey = QStringLiteral("day")) const
    {
        const SyncRecord* r = repo->get(Ids::roster(activity, day, shiftKey));
        QStringList out;
        if (!r || r->isDeleted()) return out;
        for (const auto& e : r->fields())
            if (e.key.startsWith(u"p.") && e.value.v.is_bool() && e.value.v.get_bool()) out.append(e.key.mid(2));
        return out;
    }
};

// Counts from zero: day(0) is 1 July, day(9) is today and day(15) is 16 July.
inline QString day(int d) { return isoDate(kFirst.addDays(d)); }

} // namespace RosterBoardTest
