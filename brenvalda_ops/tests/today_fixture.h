#pragma once

// A company of one base and one activity (day and night shifts, captain and co-pilot, the
// flight plan and the loadsheet as documents), a helicopter, a pilot rostered today, a second
// pilot, an office clerk and a creator, in a store on a temporary file; the clock stands
// where the test puts it.

#include "operations/duty_actions.h"
#include "services/repo.h"
#include "services/ui_prefs.h"
#include "store_test_support.h"
#include "ui_test_support.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

struct TodayFixture {
    explicit TodayFixture(QDateTime start = QDateTime(QDate(2024, 5, 1), QTime(9, 30)))
        : now(std::move(start)), dir(makeTestDir()),
          repo(RepoOptions{.path = dir->path() + "/brenvalda_ops.db", .wall = [this] { return now.toMSecsSinceEpoch(); }}),
          prefs(repo)
    {
        repo.patch("settings", "settings", {{"dayStartHour", 8}, {"nightStartHour", 20}});
        repo.patch("base", "b-1", {{"name", "North"}});
        repo.patch("activity", "a-1",
                   {{"name", "HEMS"}, {"baseId", "b-1"}, {"active", true}, {"category", "hems"},
                    {"shifts", JsonArray{"day", "night"}}, {"roles", JsonArray{"commander", "copilot"}},
                    {"forms", JsonArray{"ofp", "loadsheet"}}});
        repo.patch("helicopter", "h-1", {{"registration", "I-ABCD"}, {"active", true}, {"baseId", "b-1"}});
        person("u-anna", "Anna", "Rossi", JsonArray{"pilot"});
        person("u-ben", "Ben", "Verdi", JsonArray{"pilot"});
        person("u-olga", "Olga", "Bianchi", JsonArray{"secretary"});
        person("u-cora", "Cora", "Neri", JsonArray{"creator"});
        repo.patch("roster", "roster:a-1:2024-05-01:day",
                   {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"p.u-anna", true}, {"helicopterId", "h-1"}});
    }

    void person(const QString& id, const QString& first, const QString& last, const JsonArray& roles)
    {
        repo.patch("user", id, {{"firstName", toJson(first)}, {"lastName", toJson(last)}, {"roles", roles}, {"active", true}});
    }
    void signIn(const QString& id) { repo.setUser(id); }
    DutyActions::Clock clock() { return [this] { return now; }; }
    DutyActions actions() { return DutyActions(repo, clock()); }

    QDateTime now;
    std::unique_ptr<QTemporaryDir> dir;
    Repo repo;
    UiPrefs prefs;
};
