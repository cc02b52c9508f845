/*
 * Checks the generic missions, which are duties tied to a fixed activity instead of a base's
 * roster, and the pre-missions, which wait for a mission message. Generic missions are started by
 * patching the result of dutyFields() under an id from newDutyId(), then listed by day or kind. A
 * pre-mission stays open until it is closed, a linked message exists, or a later mission for its
 * base arrives, and the last test adds messages step by step to walk through those rules.
 */
#include "support/duty_fixture.h"
#include "duty/generic_mission.h"
#include "duty/pre_mission.h"

#include <gtest/gtest.h>

TEST(GenericMissionKinds, IdsFieldsAndLookup)
{
    DutyFixture f;
    EXPECT_EQ(activityId(GenericMission::ferryFlight), "act-ferry-flight");
    EXPECT_EQ(title(GenericMission::freeFlight), "Free Flight Mission");
    EXPECT_EQ(banner(GenericMission::maintenanceFlight), "MAINTENANCE FLIGHT");
    EXPECT_EQ(slug(GenericMission::training), "training");
    EXPECT_EQ(genericMissionOfActivity("act-training"), GenericMission::training);
    EXPECT_EQ(genericMissionOfActivity("a1"), std::nullopt);

    // The id is built from the activity id, the date and the slug with a varying end. Two missions
    // of one kind on one day must not share an id, or the second would overwrite the first.
    const QString id = newDutyId(GenericMission::ferryFlight, "2024-05-02");
    EXPECT_TRUE(id.startsWith("duty:act-ferry-flight:2024-05-02:ferryflight-")) << id.toStdString();
    EXPECT_NE(id, newDutyId(GenericMission::ferryFlight, "2024-05-02"));

    const QDateTime now(QDate(2024, 5, 2), QTime(9, 0), Qt::UTC);
    const FieldChanges fields = dutyFields(GenericMission::ferryFlight, "2024-05-02", QStringLiteral("u1"), now);
    QStringList keys;
    for (const auto& [k, v] : fields) keys.append(k);
    // The order of the keys is checked too, since FieldChanges is walked in sequence. Without a
    // user, createdBy is left out and not stored as null.
    EXPECT_EQ(keys, (QStringList{"activityId", "baseId", "date", "shift", "generic", "createdBy", "createdAt", "_deleted"}));
    EXPECT_EQ(*fields.find(u"generic"), Json("ferryFlight"));
    EXPECT_EQ(*fields.find(u"baseId"), Json(""));
    EXPECT_EQ(*fields.find(u"createdAt"), Json("2024-05-02T09:00:00.000Z"));
    EXPECT_FALSE(dutyFields(GenericMission::training, "2024-05-02", std::nullopt, now).contains(u"createdBy"));

    // The kind is known to the code, but its activity exists for the lookup only once a record
    // with the fixed id is in the store.
    EXPECT_FALSE(GenericMissionLookups::genericActivity(f.store, GenericMission::training)) << "not set up";
    f.put("activity", "act-training", {{"name", "Training"}});
    EXPECT_TRUE(GenericMissionLookups::genericActivity(f.store, GenericMission::training));
}

TEST(GenericMissionKinds, ListedNewestFirst)
{
    DutyFixture f;
    // Starts a mission with a chosen creation time and returns its id, which has a varying end and
    // cannot be written out in the expectations.
    const auto start = [&](GenericMission kind, const char* date, const char* at) {
        const QString id = newDutyId(kind, date);
        f.store.patch("duty", id, dutyFields(kind, date, std::nullopt, QDateTime::fromString(at, Qt::ISODate)));
        return id;
    };
    const QString ferry1 = start(GenericMission::ferryFlight, "2024-05-02", "2024-05-02T08:00:00Z");
    const QString ferry2 = start(GenericMission::ferryFlight, "2024-05-02", "2024-05-02T10:00:00Z");
    const QString training = start(GenericMission::training, "2024-05-02", "2024-05-02T09:00:00Z");
    const QString old = start(GenericMission::training, "2024-05-01", "2024-05-01T09:00:00Z");
    // Stored without the generic and createdAt fields, yet it is still recognised as a ferry
    // flight and listed.
    f.duty("duty:act-ferry-flight:2024-05-02:ferryflight-z", "act-ferry-flight", "2024-05-02", "day");
    f.duty("d-base", "a1", "2024-05-02", "day");

    QStringList ids;
    for (const Duty& d : GenericMissionLookups::genericMissions(f.store, {.isoDate = "2024-05-02", .type = std::nullopt}))
        ids.append(d.id());
    // The sort key of the record without createdAt is its id. As text "duty:..." is greater than
    // "2024-...", so it leads; the others follow at 10:00, 09:00 and 08:00.
    EXPECT_EQ(ids, (QStringList{"duty:act-ferry-flight:2024-05-02:ferryflight-z", ferry2, training, ferry1}))
        << "by createdAt, or the id without it, as text, newest first";
    // Without a date the filter spans both days and finds the two training missions of 1 and 2
    // May.
    EXPECT_EQ(GenericMissionLookups::genericMissions(f.store, {.isoDate = std::nullopt, .type = GenericMission::training}).size(), 2);
    EXPECT_EQ(genericMissionOf(f.dutyView(old)), GenericMission::training);
    EXPECT_EQ(genericMissionOf(f.dutyView("d-base")), std::nullopt);
}

TEST(PreMissionOpen, DropsOutWhenItsMissionArrives)
{
    DutyFixture f;
    // The base sits inside the nested mission object, not on the message itself.
    const auto mission = [&](const char* id, const char* at, const char* base) {
        f.put("chatMessage", id, {{"kind", "mission"}, {"at", at}, {"mission", JsonObject{{"baseId", base}}}});
    };
    f.put("preMission", "preMission:1", {{"baseId", "B"}, {"place", "Monte"}, {"createdAt", "2024-05-02T10:00:00Z"}});
    f.put("preMission", "preMission:2", {{"baseId", "C"}, {"createdAt", "2024-05-02T11:00:00Z"}});
    // The text is no date, so this one has no creation time: it sorts last and cannot be answered
    // by time.
    f.put("preMission", "preMission:3", {{"baseId", "B"}, {"createdAt", "whenever"}});
    f.put("preMission", "preMission:closed", {{"baseId", "B"}, {"closedAt", "2024-05-02T10:30:00Z"}});
    // The id lacks the "preMission:" prefix, so the record is not listed although its type is
    // right.
    f.put("preMission", "other:4", {{"baseId", "B"}});
    const auto open = [&](std::optional<QString> base = std::nullopt) {
        QStringList ids;
        for (const PreMission& p : PreMissionLookups::preMissions(f.store, base)) ids.append(p.id());
        return ids;
    };
    EXPECT_EQ(open(), (QStringList{"preMission:2", "preMission:1", "preMission:3"})) << "no creation time comes last";
    EXPECT_EQ(open(QStringLiteral("B")), (QStringList{"preMission:1", "preMission:3"}));

    mission("m-early", "2024-05-02T09:59:00Z", "B");
    mission("m-other-base", "2024-05-02T10:05:00Z", "C");
    // A mission of exactly the creation time does not answer; it has to be later.
    mission("m-same-time", "2024-05-02T10:00:00Z", "B");
    // The base is a number, not text, so the message cannot be matched, though 10:01 would be late
    // enough.
    f.put("chatMessage", "m-no-sheet", {{"kind", "mission"}, {"at", "2024-05-02T10:01:00Z"}, {"mission", JsonObject{{"baseId", 7}}}});
    EXPECT_EQ(open(QStringLiteral("B")), (QStringList{"preMission:1", "preMission:3"})) << "too early, other base or no sheet";
    EXPECT_EQ(open(QStringLiteral("C")), QStringList{"preMission:2"}) << "made at 11:00: the 10:05 mission is older";
    // Moves the creation from 11:00 to 10:04. The 10:05 mission for base C, already stored, is now
    // later and answers it without any write to the message.
    f.store.patch("preMission", "preMission:2", {{"createdAt", "2024-05-02T10:04:00Z"}});
    EXPECT_EQ(open(QStringLiteral("C")), QStringList{});

    mission("m-late", "2024-05-02T10:07:00Z", "B");
    mission("m-answer", "2024-05-02T10:05:00Z", "B");
    EXPECT_EQ(open(QStringLiteral("B")), QStringList{"preMission:3"});
    // Both new missions come after 10:00. The earliest one, 10:05, is the answer, even though the
    // 10:07 message was stored first.
    EXPECT_EQ(PreMissionLookups::preMission(f.store, QStringLiteral("preMission:1"))->arrivedMission(f.store)->id(), "m-answer");

    // A link to a deleted message does not answer the pre-alert: time and base still do.
    f.put("chatMessage", "m-deleted", {{"kind", "mission"}, {"_deleted", true}});
    f.store.patch("preMission", "preMission:3", {{"missionId", "m-deleted"}});
    EXPECT_EQ(open(QStringLiteral("B")), QStringList{"preMission:3"}) << "no creation time: only a link answers";
    // A link to an existing message settles it by itself; neither the unreadable creation time nor
    // the early time of the message matters.
    f.store.patch("preMission", "preMission:3", {{"missionId", "m-early"}});
    EXPECT_EQ(open(QStringLiteral("B")), QStringList{});

    // An answered pre-mission can still be read by its id. It left the open list through its
    // mission, so isClosed() stays false.
    const auto pre = PreMissionLookups::preMission(f.store, QStringLiteral("preMission:1"));
    EXPECT_EQ(pre->place(), "Monte");
    EXPECT_EQ(pre->createdAt(), QDateTime(QDate(2024, 5, 2), QTime(10, 0), Qt::UTC));
    EXPECT_FALSE(pre->isClosed());
    EXPECT_FALSE(PreMissionLookups::preMission(f.store, QString()));
    EXPECT_FALSE(PreMissionLookups::preMission(f.store, QStringLiteral("m-late"))) << "another record type";
}
