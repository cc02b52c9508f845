#pragma once

// A rescue duty today with a pilot, a doctor and a nurse, a stranger pilot of another duty, an
// office clerk and a people manager, in a store on a temporary file with a clock the test sets.

#include "services/repo.h"
#include "store_test_support.h"
#include "ui/widgets/page_stack.h"
#include "ui_test_support.h"
#include "util/dates.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

struct MedicalFixture {
    MedicalFixture()
        : now(QDateTime(QDate(2024, 5, 1), QTime(10, 0), localZone())), dir(makeTestDir()),
          repo(RepoOptions{.path = dir->path() + "/brenvalda_ops.db", .wall = [this] { return now.toMSecsSinceEpoch(); }})
    {
        repo.patch("settings", "settings", {{"dayStartHour", 8}, {"nightStartHour", 20}});
        repo.patch("base", "b-1", {{"name", "North"}});
        repo.patch("activity", "a-1", {{"name", "HEMS"}, {"baseId", "b-1"}, {"active", true}, {"category", "hems"},
                                       {"shifts", JsonArray{"day"}}, {"roles", JsonArray{"commander", "doctor", "nurse"}}});
        person("u-pil", "Piero", "Alti", JsonArray{"pilot"});
        person("u-doc", "Dora", "Medici", JsonArray{"doctor"});
        person("u-nur", "Nino", "Cura", JsonArray{"nurse"});
        person("u-oth", "Otto", "Altro", JsonArray{"doctor"});
        person("u-sec", "Sara", "Uffici", JsonArray{"secretary"});
        person("u-hr", "Ugo", "Persone", JsonArray{"management"});
        repo.patch("duty", "d-1", {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"baseId", "b-1"},
                                   {"crew.commander", JsonObject{{"userId", "u-pil"}}},
                                   {"crew.doctor", JsonObject{{"userId", "u-doc"}}},
                                   {"crew.nurse", JsonObject{{"userId", "u-nur"}}}});
    }
    void person(const QString& id, const QString& first, const QString& last, const JsonArray& roles)
    {
        repo.patch("user", id, {{"firstName", toJson(first)}, {"lastName", toJson(last)}, {"roles", roles}, {"active", true}});
    }
    // A window with a page stack, so that pushed pages and dialogs have a home.
    PageStack* stackWith(QWidget* root)
    {
        window = UiTest::shownWindow(900, 1400);
        auto* stack = new PageStack(window.get());
        stack->resize(900, 1400);
        stack->setRoot(root);
        stack->show();
        UiTest::pump();
        return stack;
    }

    QDateTime now;
    std::unique_ptr<QTemporaryDir> dir;
    Repo repo;
    std::unique_ptr<QWidget> window;
};
