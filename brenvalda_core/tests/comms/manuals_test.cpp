/*
 * Checks the tree of manual points and the files stored for them. Fixed points come from the code,
 * while those under om-c are built from the activities in the store, so they come and go with
 * activities and bases. A file record is tied to its point by an id of "manual:" plus the point
 * id. The last test joins both halves: it walks the points in order and picks the files still to
 * be sent to the authority.
 */
#include "comms/manuals.h"
#include "model/lookups.h"
#include "support/duty_fixture.h"

#include <gtest/gtest.h>

namespace {

// Reduces points to their labels, keeping the order, so that one comparison covers both content
// and sorting.
QStringList manualsTestLabels(const QList<ManualPoint>& points)
{
    QStringList out;
    for (const ManualPoint& p : points) out << p.label;
    return out;
}

} // namespace

TEST(Manuals, FixedPointsByLowerCaseLabel)
{
    DutyFixture f;
    EXPECT_EQ(manualsTestLabels(Manuals::pointsOf("om-a", f.store)),
              (QStringList{"EFB", "FDM", "HEMS", "HHO", "HOFO", "LVO", "NCC", "NCO", "NVIS", "PBN", "SPO"}));
    EXPECT_EQ(manualsTestLabels(Manuals::pointsOf("om-b", f.store)),
              (QStringList{"AW109SP", "AW139", "AW169", "Equipment", "R44"}));
    EXPECT_EQ(Manuals::pointsOf("om-b", f.store).front(), (ManualPoint{"om-b.aw109sp", "AW109SP", QStringLiteral("om-b")}));
    // A part without points and a part that does not exist both give an empty list, so an empty
    // result does not tell the two apart.
    EXPECT_TRUE(Manuals::pointsOf("om-d", f.store).isEmpty());
    EXPECT_TRUE(Manuals::pointsOf("om-z", f.store).isEmpty());
    // A part is itself a point, with no parent. Its points name it as their parent, as
    // om-b.aw109sp does above.
    EXPECT_EQ(Manuals::point("om-b", f.store), (ManualPoint{"om-b", "OM-B", std::nullopt}));
    EXPECT_EQ(Manuals::point("om-b.aw139", f.store)->label, QStringLiteral("AW139"));
    EXPECT_FALSE(Manuals::point("om-b.nothing", f.store));
}

TEST(Manuals, ActivityPointsOnlyWithSafeIdsOfLiveActivities)
{
    DutyFixture f;
    f.put("base", "b1", {{"name", "North"}});
    f.put("base", "b2", {{"name", "south"}});
    struct Case {
        QString activityId;
        bool listed;
    };
    // Letters, digits, underscores, hyphens and single inner dots pass. A blank, a slash, a double
    // dot, a leading dot or an accented letter keeps the activity off the list. Length counts too:
    // 115 characters plus the five of "om-c." make a point id of 120, and one more is refused.
    const QList<Case> cases{
        {"hems-1", true},           {"_x", true},           {"-y", true},       {"a.b_c", true},
        {"with blank", false},      {"a/b", false},         {"a..b", false},    {".start", false},
        {QString(115, u'a'), true}, {QString(116, u'a'), false}, {"è", false},
    };
    int n = 0;
    // The counter gives each activity its own name, A0, A1 and so on, so the labels differ and a
    // missing point can only be due to its id.
    for (const Case& c : cases) f.put("activity", c.activityId, {{"baseId", "b1"}, {"name", toJson("A" + QString::number(n++))}});
    const QList<ManualPoint> points = Manuals::pointsOf("om-c", f.store);
    for (const Case& c : cases) {
        // Searches by id rather than by position, because the points come back sorted by label and
        // not in the order of the cases.
        const bool listed = std::any_of(points.begin(), points.end(),
                                        [&](const ManualPoint& p) { return p.id == "om-c." + c.activityId; });
        EXPECT_EQ(listed, c.listed) << c.activityId.toStdString();
    }

    // Labels equal apart from case fall back to the ids.
    DutyFixture g;
    g.put("base", "b1", {{"name", "North"}});
    g.put("base", "b2", {{"name", "north"}});
    // The label joins base name and activity name, giving "North HEMS" here and "north hems"
    // below. Without regard to case they tie, so aa must come before zz although it was put in
    // later.
    g.put("activity", "zz", {{"baseId", "b1"}, {"name", "HEMS"}});
    g.put("activity", "aa", {{"baseId", "b2"}, {"name", "hems"}});
    g.put("activity", "off", {{"baseId", "b2"}, {"name", "Off"}, {"active", false}});
    const QList<ManualPoint> sorted = Manuals::pointsOf("om-c", g.store);
    ASSERT_EQ(sorted.size(), 2);
    EXPECT_EQ(sorted[0], (ManualPoint{"om-c.aa", "north hems", QStringLiteral("om-c")}));
    EXPECT_EQ(sorted[1].id, QStringLiteral("om-c.zz"));
    EXPECT_EQ(Manuals::point("om-c.zz", g.store)->label, QStringLiteral("North HEMS"));
    EXPECT_FALSE(Manuals::point("om-c.off", g.store));
    // Switching off the base is enough to remove the point, even though the activity zz itself
    // stays active.
    g.store.patch("base", "b1", {{"active", false}});
    EXPECT_FALSE(Manuals::point("om-c.zz", g.store));
}

TEST(ManualFile, DefaultsApprovalAndHistory)
{
    DutyFixture f;
    // An empty record still yields a ManualFile with defaults, but manualFile returns nothing for
    // it because no file name is stored.
    f.put("manual", "manual:om-a.hems", {});
    const ManualFile empty = *ManualLookups::manualInfo(f.store, "om-a.hems");
    EXPECT_EQ(empty.fileName(), QStringLiteral("manual.pdf"));
    EXPECT_FALSE(empty.hasFile());
    EXPECT_EQ(empty.version(), 1);
    EXPECT_EQ(empty.size(), 0);
    EXPECT_EQ(empty.approval(), ManualApproval::notNeeded);
    EXPECT_FALSE(ManualLookups::manualFile(f.store, "om-a.hems"));

    // Values of the wrong kind are mixed in on purpose: a blank revision reads as none, the text
    // "2048" as a number, and version 3.7 is cut to 3, not rounded to 4.
    f.store.patch("manual", "manual:om-a.hems",
                  {{"fileName", "hems.pdf"}, {"revision", "  "}, {"size", "2048"}, {"version", 3.7},
                   {"approval", "sent"},
                   {"history", JsonArray{JsonObject{{"version", 1}, {"fileName", ""}, {"approval", "odd"}},
                                         JsonObject{{"fileName", "x.pdf"}}, JsonObject{{"version", "2"}},
                                         JsonObject{{"version", 3}, {"fileName", "hems.pdf"}, {"revision", "R3"}}}}});
    const ManualFile file = *ManualLookups::manualFile(f.store, "om-a.hems");
    EXPECT_FALSE(file.revision());
    EXPECT_EQ(file.size(), 2048);
    EXPECT_EQ(file.version(), 3);
    // Approval counts only once it is needed.
    EXPECT_EQ(file.approval(), ManualApproval::notNeeded);
    const QList<ManualVersion> history = file.history();
    // Two of the four entries have no numeric version, one lacking it and one holding the text
    // "2", and are dropped. The rest come newest first. In version 1 the empty file name becomes
    // the default and the unknown approval reads as none.
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].version, 3);
    EXPECT_EQ(history[0].revision, QStringLiteral("R3"));
    EXPECT_EQ(history[1], (ManualVersion{1, "manual.pdf", std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    // Absent values are left out of the JSON instead of being written as null.
    EXPECT_EQ(history[0].toJson(), (JsonObject{{"version", 3}, {"fileName", "hems.pdf"}, {"revision", "R3"}}));

    // A record marked deleted is ignored, and so is one of another type whose id happens to start
    // with "manual:".
    f.put("manual", "manual:gone", {{"fileName", "g.pdf"}, {"_deleted", true}});
    f.put("form", "manual:form", {{"fileName", "g.pdf"}});
    EXPECT_FALSE(ManualLookups::manualInfo(f.store, "gone"));
    EXPECT_FALSE(ManualLookups::manualInfo(f.store, "form"));
}

TEST(ManualLookups, ToSendListsFilesAwaitingTheAuthorityInPartOrder)
{
    DutyFixture f;
    // A needed approval with no state stored counts as still to send, and so does the unknown
    // state in the next record.
    f.put("manual", "manual:om-b.r44", {{"fileName", "r44.pdf"}, {"needsApproval", true}});
    f.put("manual", "manual:om-b", {{"fileName", "b.pdf"}, {"needsApproval", true}, {"approval", "unknown"}});
    f.put("manual", "manual:om-a.efb", {{"fileName", "efb.pdf"}, {"needsApproval", true}, {"approval", "toSend"}});
    f.put("manual", "manual:om-a.hems", {{"fileName", "h.pdf"}, {"needsApproval", true}, {"approval", "sent"}});
    f.put("manual", "manual:om-a.fdm", {{"fileName", "f.pdf"}, {"needsApproval", false}});
    f.put("manual", "manual:om-a.lvo", {{"fileName", ""}, {"needsApproval", true}});
    // The text "true" is not the boolean true, so this file does not count as needing approval.
    f.put("manual", "manual:om-a.ncc", {{"fileName", "n.pdf"}, {"needsApproval", "true"}});
    QStringList ids;
    for (const auto& [point, file] : ManualLookups::manualsToSend(f.store)) ids << point.id;
    // The part om-b stands before its own point om-b.r44, and everything under om-a precedes both,
    // whatever the order of the puts.
    EXPECT_EQ(ids, (QStringList{"om-a.efb", "om-b", "om-b.r44"}));
    EXPECT_EQ(ManualLookups::manualFile(f.store, "om-b")->approval(), ManualApproval::toSend);

    f.person("boss", {"management"});
    f.person("pilot", {"pilot"});
    // Ties the right to manage manuals to the right to manage people, by comparing the two instead
    // of expecting a fixed value.
    EXPECT_EQ(ManualsOfPerson::canManageManuals(*Lookups::person(f.store, "boss")),
              Lookups::person(f.store, "boss")->canManagePeople());
    EXPECT_FALSE(ManualsOfPerson::canManageManuals(*Lookups::person(f.store, "pilot")));
}
