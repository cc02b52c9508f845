/*
 * Checks which notifications a user gets, in what order, and how many of them count as unread or
 * as warnings. Records are put into a fixture store and read through NotificationLookups with a
 * fixed "today", so the results do not depend on the day the tests run. The list, the warnings and
 * the unread count share one rule about past days: a notification whose dates are all over is left
 * out of each.
 */
#include "support/entity_fixture.h"
#include "model/notification.h"

#include <gtest/gtest.h>

namespace {

// Keeps the order of the list, which the tests for sorting rely on.
QStringList idsOf(const QList<AppNotification>& notifications)
{
    QStringList out;
    for (const AppNotification& n : notifications) out.append(n.id());
    return out;
}

// The day that decides what is past: 4 March is over, while 5 March itself still counts as
// current.
const NotificationLookups::Options onMarch5{.today = QDate(2024, 3, 5)};

} // namespace

// A notification is shown to its recipient unless it is deleted or all its dates are past. One
// date of today or later is enough to keep it, and with no dates, or an empty list, there is
// nothing to be past.
TEST(NotificationLookupsTest, WhichNotificationsAUserSees)
{
    struct Case {
        const char* id;
        JsonObject fields;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"plain", {{"userId", "u1"}, {"at", "2024-03-01T08:00:00.000Z"}}, true},
        {"other-user", {{"userId", "u2"}, {"at", "2024-03-01T08:00:00.000Z"}}, false},
        {"no-user", {{"at", "2024-03-01T08:00:00.000Z"}}, false},
        {"deleted", {{"userId", "u1"}, {"_deleted", true}}, false},
        {"all-past", {{"userId", "u1"}, {"dates", JsonArray{"2024-03-03", "2024-03-04"}}}, false},
        {"today", {{"userId", "u1"}, {"dates", JsonArray{"2024-03-04", "2024-03-05"}}}, true},
        {"future", {{"userId", "u1"}, {"dates", JsonArray{"2024-03-09"}}}, true},
        {"empty-dates", {{"userId", "u1"}, {"dates", JsonArray{}}}, true},
        // a date that does not read is not known to be past
        {"bad-date", {{"userId", "u1"}, {"dates", JsonArray{"2024-03-01", "soon"}}}, true},
    };
    EntityFixture f;
    // All cases share one store, so each is picked out from among the others. The id doubles as
    // the name of the case.
    for (const Case& c : cases) f.put("notification", c.id, c.fields);
    const QStringList shown = idsOf(NotificationLookups::notificationsOf(f.store, "u1", onMarch5));
    for (const Case& c : cases) EXPECT_EQ(shown.contains(QString::fromLatin1(c.id)), c.shown) << c.id;
    EXPECT_TRUE(NotificationLookups::notificationsOf(f.store, "", onMarch5).isEmpty())
        << "nobody signed in sees nothing, not the notifications without a recipient";
}

// The times are compared as instants, with or without milliseconds and in any offset. A
// notification without a time goes last.
TEST(NotificationLookupsTest, NewestFirstByTheInstantOfAt)
{
    EntityFixture f;
    f.put("notification", "n-old", {{"userId", "u1"}, {"at", "2024-03-01T08:00:00.000Z"}});
    f.put("notification", "n-none", {{"userId", "u1"}});
    f.put("notification", "n-new", {{"userId", "u1"}, {"at", "2024-03-04T08:00:00.000Z"}});
    // 09:30 in +02:00 is 07:30 UTC, before n-old although its text sorts after it
    f.put("notification", "n-offset", {{"userId", "u1"}, {"at", "2024-03-01T09:30:00.000+02:00"}});
    f.put("notification", "n-mid", {{"userId", "u1"}, {"at", "2024-03-02T08:00:00Z"}});
    EXPECT_EQ(idsOf(NotificationLookups::notificationsOf(f.store, "u1", onMarch5)),
              (QStringList{"n-new", "n-mid", "n-old", "n-offset", "n-none"}));
}

// Warnings are the unread notifications of kind "overwrite" or "impossible", newest first. The
// unread count takes every kind: here w-overwrite, w-impossible, blank-read and unknown-kind make
// 4.
TEST(NotificationLookupsTest, UnreadCountAndWarnings)
{
    EntityFixture f;
    f.put("notification", "w-overwrite", {{"userId", "u1"}, {"kind", "overwrite"}, {"at", "2024-03-01T08:00:00Z"}});
    f.put("notification", "w-impossible", {{"userId", "u1"}, {"kind", "impossible"}, {"at", "2024-03-02T08:00:00Z"}});
    f.put("notification", "w-read", {{"userId", "u1"}, {"kind", "overwrite"}, {"read", "2024-03-02T09:00:00Z"}});
    f.put("notification", "blank-read", {{"userId", "u1"}, {"kind", "roster"}, {"read", ""}});
    f.put("notification", "roster-read", {{"userId", "u1"}, {"kind", "roster"}, {"read", "2024-03-02T09:00:00Z"}});
    // Kinds are matched with their case, so the capital O keeps it out of the warnings, though it
    // still counts as unread.
    f.put("notification", "unknown-kind", {{"userId", "u1"}, {"kind", "Overwrite"}});
    f.put("notification", "w-past", {{"userId", "u1"}, {"kind", "impossible"}, {"dates", JsonArray{"2024-03-01"}}});
    f.put("notification", "w-other", {{"userId", "u2"}, {"kind", "impossible"}});

    EXPECT_EQ(idsOf(NotificationLookups::warningsOf(f.store, "u1", onMarch5)), (QStringList{"w-impossible", "w-overwrite"}))
        << "read ones, other kinds and those about past days are no warnings";
    EXPECT_EQ(NotificationLookups::unreadNotifications(f.store, "u1", onMarch5), 4)
        << "an empty \"read\" is unread; notifications about past days are not counted";
    EXPECT_EQ(NotificationLookups::unreadNotifications(f.store, "nobody", onMarch5), 0);

    // Setting "read" on the stored record is enough: the next calls drop it from the warnings and
    // lower the count from 4 to 3.
    f.store.patch("notification", "w-overwrite", FieldChanges::fromJson(JsonObject{{"read", "2024-03-05T07:00:00Z"}}));
    EXPECT_EQ(idsOf(NotificationLookups::warningsOf(f.store, "u1", onMarch5)), (QStringList{"w-impossible"}));
    EXPECT_EQ(NotificationLookups::unreadNotifications(f.store, "u1", onMarch5), 3);
}
