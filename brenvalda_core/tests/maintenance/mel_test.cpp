/*
 * Checks how open defects linked to MEL items are turned into a dispatch level for a machine on a
 * given day. A test stores MEL items and defects through MelFixture, then asks for the status,
 * which holds one check for each open defect and a level equal to the gravest of them. Defects on
 * the same item are counted together, so adding or closing one can change the outcome of another.
 * The last test covers labels, day counts, list order, role rights and ids.
 */
#include "maintenance/mel.h"
#include "model/person.h"
#include "support/entity_fixture.h"

#include <gtest/gtest.h>

namespace {

// A store that already holds one heater item of category B, with 2 installed and 1 required: one
// failure can be deferred for 3 days, a second one stops the machine.
struct MelFixture : EntityFixture {
    MelFixture()
    {
        put(MelItem::recordType, "melItem:heater",
            {{"itemNo", "21-1"}, {"title", "Cabin heater"}, {"category", "B"}, {"installed", 2}, {"required", 1}});
    }
    void item(const char* id, const JsonObject& fields) { put(MelItem::recordType, id, fields); }
    // Starts from an open defect on h1 and lets the given fields override that, so a case names
    // only what matters to it. Passing a status or machineId replaces the default.
    void defect(const char* id, const JsonObject& fields)
    {
        JsonObject all{{"machineId", "h1"}, {"status", "open"}};
        for (const auto& kv : fields) all[kv.key()] = kv.value();
        put(Defect::recordType, id, all);
    }
    MachineStatus status(const char* day) const { return MelLookups::melStatus(store, "h1", QString::fromLatin1(day)); }
};

// One row: a MEL item, the defects put against it, and what the machine's status must be on the
// given day.
struct MelCheckCase {
    const char* name;
    JsonObject item;
    QList<JsonObject> defects;
    const char* day;
    MelLevel level;
    const char* text;  // of the first check
};

} // namespace

TEST(MelRulesTest, WorkedExampleAcrossTheDeferral)
{
    MelFixture f;
    // One of two heaters is out, which leaves the one required, so only the interval counts.
    // Category B gives 3 days after the deferral: 5 March + 3 = 8 March.
    f.defect("defect:1", {{"melItemId", "melItem:heater"}, {"inoperative", 1}, {"deferredOn", "2024-03-05"}, {"reportedAt", "2024-03-05T09:00:00Z"}});
    const MachineStatus before = f.status("2024-03-07");
    ASSERT_EQ(before.checks.size(), 1);
    EXPECT_EQ(before.level(), MelLevel::deferred);
    EXPECT_EQ(before.checks[0].text, "MEL 21-1: category B, until 08/03/2024.");
    // The last day of the interval still counts as deferred; the day after is the first one
    // expired.
    EXPECT_EQ(f.status("2024-03-08").level(), MelLevel::deferred);
    const MachineStatus after = f.status("2024-03-09");
    EXPECT_EQ(after.level(), MelLevel::noGo);
    EXPECT_EQ(after.checks[0].text, "MEL 21-1: repair interval (category B) expired on 08/03/2024.");

    // Without an inoperative count a defect stands for one unit. Together with the first that
    // makes 2 of 2, leaving none where 1 is required, so both checks turn to no go although both
    // intervals are still running.
    f.defect("defect:2", {{"melItemId", "melItem:heater"}, {"deferredOn", "2024-03-06"}, {"reportedAt", "2024-03-06T09:00:00Z"}});
    const MachineStatus two = f.status("2024-03-07");
    ASSERT_EQ(two.checks.size(), 2);
    for (const DefectCheck& c : two.checks) {
        EXPECT_EQ(c.level, MelLevel::noGo);
        EXPECT_EQ(c.text, "MEL 21-1: 2 of 2 inoperative, 1 required.");
    }
    // Closing one leaves the other deferred.
    f.store.patch(Defect::recordType, "defect:2", Defect::close(Person(f.put("user", "tech", {{"formName", "T. Tech"}})), "", QDateTime::currentDateTimeUtc()));
    EXPECT_EQ(f.status("2024-03-07").level(), MelLevel::deferred);
    // An empty closing note is not written as a field.
    EXPECT_FALSE(f.store.get("defect:2")->has("closeNote"));
    EXPECT_EQ(f.store.get("defect:2")->str("closedByName"), "T. Tech");
}

TEST(MelRulesTest, OutcomesOfOneDefect)
{
    // Category C gives 10 days, so 1 March runs to 11 March inclusive, and a category that is
    // unknown or in lower case is read as C. limitDays replaces the category's days: 1 March + 5
    // is over by the 7th. Without deferredOn the interval starts at the report, and without either
    // it cannot expire. No relief wins over spare units, and counts are judged only when both
    // installed and required are given.
    const MelCheckCase cases[] = {
        {"no link", {}, {{}}, "2024-03-07", MelLevel::notAssessed, "Not yet compared with the MEL."},
        {"removed item", {{"_deleted", true}}, {{{"melItemId", "melItem:x"}}}, "2024-03-07", MelLevel::notAssessed,
         "The linked MEL item no longer exists."},
        {"category A never runs out", {{"category", "A"}, {"itemNo", "33-2"}}, {{{"melItemId", "melItem:x"}, {"deferredOn", "2000-01-01"}}},
         "2024-03-07", MelLevel::deferred, "MEL 33-2: category A, interval as stated in the remarks."},
        {"limitDays overrides C", {{"category", "C"}, {"limitDays", "5"}}, {{{"melItemId", "melItem:x"}, {"deferredOn", "2024-03-01"}}},
         "2024-03-07", MelLevel::noGo, "MEL: repair interval (category C) expired on 06/03/2024."},
        {"lower-case b reads as C", {{"category", "b"}}, {{{"melItemId", "melItem:x"}, {"deferredOn", "2024-03-01"}}}, "2024-03-07",
         MelLevel::deferred, "MEL: category C, until 11/03/2024."},
        {"unknown category", {{"category", "E"}}, {{{"melItemId", "melItem:x"}, {"deferredOn", "2024-03-01"}}}, "2024-03-11",
         MelLevel::deferred, "MEL: category C, until 11/03/2024."},
        {"no relief with spares", {{"noRelief", true}, {"installed", 3}, {"required", 1}, {"itemNo", "1"}}, {{{"melItemId", "melItem:x"}}},
         "2024-03-07", MelLevel::noGo, "MEL 1: no dispatch with this item inoperative."},
        {"counts unknown, only the interval decides", {{"category", "B"}, {"installed", 1}}, {{{"melItemId", "melItem:x"}, {"inoperative", 5}, {"deferredOn", "2024-03-06"}}},
         "2024-03-07", MelLevel::deferred, "MEL: category B, until 09/03/2024."},
        {"no start at all", {{"category", "B"}}, {{{"melItemId", "melItem:x"}}}, "2024-03-07", MelLevel::deferred,
         "MEL: category B, interval as stated in the remarks."},
        {"start from the report", {{"category", "B"}}, {{{"melItemId", "melItem:x"}, {"reportedAt", "2024-03-01T10:00:00"}}}, "2024-03-07",
         MelLevel::noGo, "MEL: repair interval (category B) expired on 04/03/2024."},
        {"inoperative 0 and absent count 1 each", {{"installed", 2}, {"required", 1}},
         {{{"melItemId", "melItem:x"}, {"inoperative", 0}}, {{"melItemId", "melItem:x"}}}, "2024-03-07", MelLevel::noGo,
         "MEL: 2 of 2 inoperative, 1 required."},
    };
    for (const MelCheckCase& c : cases) {
        MelFixture f;
        f.item("melItem:x", c.item);
        int n = 0;
        // Numbered ids keep several defects of one case apart. The temporary byte array lives
        // until the call ends, so the pointer passed stays valid.
        for (const JsonObject& d : c.defects) f.defect(QStringLiteral("defect:%1").arg(++n).toLatin1().constData(), d);
        const MachineStatus s = f.status(c.day);
        // Stops here when there is no check, because the lines below read the first one.
        ASSERT_FALSE(s.checks.isEmpty()) << c.name;
        EXPECT_EQ(s.level(), c.level) << c.name;
        EXPECT_EQ(s.checks[0].text, c.text) << c.name;
    }
}

TEST(MelRulesTest, MachineLevelIsTheGravestAndClosedDefectsDoNotCount)
{
    MelFixture f;
    EXPECT_EQ(f.status("2024-03-07").level(), MelLevel::ok);
    // Deferred until 9 March, so on its own this defect would leave the machine at deferred.
    f.defect("defect:a", {{"melItemId", "melItem:heater"}, {"deferredOn", "2024-03-06"}, {"reportedAt", "2024-03-06T08:00:00Z"}});
    f.defect("defect:b", {{"reportedAt", "2024-03-07T08:00:00Z"}});
    // An unassessed defect outranks a deferred one, since nobody has yet compared it with the MEL.
    EXPECT_EQ(f.status("2024-03-07").level(), MelLevel::notAssessed);
    // If the closed or the deleted defect were counted, two heaters would be out and the level
    // would be no go.
    f.defect("defect:c", {{"melItemId", "melItem:heater"}, {"status", "closed"}});
    f.defect("defect:d", {{"melItemId", "melItem:heater"}, {"_deleted", true}});
    EXPECT_EQ(f.status("2024-03-07").level(), MelLevel::notAssessed);
    // Overdue since January and also the second heater out; either is enough for no go, which
    // outranks not assessed.
    f.defect("defect:e", {{"melItemId", "melItem:heater"}, {"deferredOn", "2024-01-01"}, {"reportedAt", "2024-01-01T08:00:00Z"}});
    EXPECT_EQ(f.status("2024-03-07").level(), MelLevel::noGo);
    EXPECT_EQ(label(MelLevel::deferred), "Dispatch with MEL");
}

TEST(MelRulesTest, LabelsDaysLeftListsAndRights)
{
    MelFixture f;
    // The label takes the item number first, then the ATA chapter, then the title alone. All three
    // share a title, so the prefix is the only difference.
    f.item("melItem:s", {{"sample", true}, {"itemNo", "21-1"}, {"ata", "21"}, {"title", "Cabin heater"}});
    f.item("melItem:a", {{"ata", "21"}, {"title", "Cabin heater"}});
    f.item("melItem:t", {{"title", "Cabin heater"}});
    EXPECT_EQ(MelItem(*f.store.get("melItem:s")).label(), "[Sample] 21-1 Cabin heater");
    EXPECT_EQ(MelItem(*f.store.get("melItem:a")).label(), "ATA 21 Cabin heater");
    EXPECT_EQ(MelItem(*f.store.get("melItem:t")).label(), "Cabin heater");

    // Days are counted between calendar days: a time of 23:59 does not shorten the count, and a
    // year's end does not disturb it. A text that is no date gives 0.
    EXPECT_EQ(MelRules::daysLeft("2024-03-08", "2024-03-07"), 1);
    EXPECT_EQ(MelRules::daysLeft("2025-01-01", "2024-12-31"), 1);
    EXPECT_EQ(MelRules::daysLeft("2024-03-31", "2024-03-30T23:59"), 1);
    EXPECT_EQ(MelRules::daysLeft("soon", "2024-03-07"), 0);

    // The list of open defects covers both machines and puts the latest report first. For h1
    // without the open-only flag the closed defect is included, which makes 2.
    f.defect("defect:old", {{"reportedAt", "2024-01-01T00:00:00Z"}});
    f.defect("defect:new", {{"machineId", "h2"}, {"reportedAt", "2024-02-01T00:00:00Z"}});
    f.defect("defect:closed", {{"reportedAt", "2024-03-01T00:00:00Z"}, {"status", "closed"}});
    QStringList ids;
    for (const Defect& d : MelLookups::defects(f.store, std::nullopt, true)) ids.append(d.id());
    EXPECT_EQ(ids, (QStringList{"defect:new", "defect:old"}));
    EXPECT_EQ(MelLookups::defects(f.store, QStringLiteral("h1")).size(), 2);

    // Reporting and assessing are separate rights: the tcm role may report a defect but not decide
    // on it.
    struct Rights {
        const char* role;
        bool report;
        bool assess;
    } rights[] = {{"technician", true, true}, {"tcm", true, false}, {"creator", true, true}, {"pilot", false, false}};
    for (const Rights& r : rights) {
        const Person p(f.put("user", r.role, {{"roles", JsonArray{r.role}}}));
        EXPECT_EQ(MelRules::canReport(p), r.report) << r.role;
        EXPECT_EQ(MelRules::canAssess(p), r.assess) << r.role;
    }

    const QString one = newUid();
    const QString two = newUid();
    EXPECT_NE(one, two);
    // An id is made of digits and lower-case letters only.
    for (const QChar c : one) EXPECT_TRUE(c.isDigit() || (c >= u'a' && c <= u'z'));
}
