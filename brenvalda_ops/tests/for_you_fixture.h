#pragma once

// A pilot rostered today with a critical and an expiring course, a course to do, an unread
// crew notice and an unread notification, and a duty whose activity gives her tasks.

#include "today_fixture.h"

struct ForYouFixture : TodayFixture {
    ForYouFixture() : TodayFixture(QDateTime(QDate(2024, 5, 1), QTime(9, 30)))
    {
        repo.patch("user", "u-anna",
                   {{"skill.crm", JsonObject{{"taken", "2023-05-10"}, {"expires", "2024-05-20"}}},
                    {"skill.sms", JsonObject{{"taken", "2024-01-01"}, {"expires", "2024-06-20"}}},
                    {"skill.mel", JsonObject{{"taken", "2024-01-01"}, {"expires", "2027-01-01"}}},
                    {"courseTask.nvis", JsonObject{{"assigned", "2024-04-01"}, {"due", "2024-08-01"}}},
                    {"courseTask.hho", JsonObject{{"assigned", "2024-04-01"}, {"due", "2024-12-01"}}}});
        repo.patch("notice", "ntc-1",
                   {{"title", "Hoist limits"}, {"validFrom", "2024-04-20"}, {"validUntil", "2024-05-30"}});
        repo.patch("notification", "n-1",
                   {{"userId", "u-anna"}, {"kind", "roster"}, {"title", "Roster changed"}, {"at", "2024-04-30T10:00:00.000Z"}});
        repo.patch("activity", "a-1", {{"dutyTask.all.before.t1", "Check the phone"}, {"dutyTask.commander.during.t2", "Fuel log"}});
    }
};
