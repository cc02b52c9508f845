// The rules behind the administration screens without a server: the role, roster and rights
// trees with what each change writes, the activity log's query and day headers, and the backup
// screen's formats and warning.
#include "model/backup_status.h"
#include "ui/backup/backup_body.h"
#include "util/dates.h"
#include "model/memory_lookup.h"
#include "model/person.h"
#include "ui/activity/activity_screen.h"
#include "ui/admin/rights_tree.h"
#include "ui/widgets/tick_branch.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// An empty add or remove list leaves its field out of the record altogether, so a person made with
// roles alone has neither accessAdd nor accessRemove.
SyncRecord adminRulesPerson(const QString& id, JsonArray roles, JsonArray add = {}, JsonArray remove = {})
{
    SyncRecord r(id, Person::recordType);
    r.setField(QStringLiteral("roles"), FieldValue{Json(std::move(roles)), QStringLiteral("00000lvmtqo00-00000-test")});
    if (!add.empty()) r.setField(QStringLiteral("accessAdd"), FieldValue{Json(std::move(add)), QStringLiteral("00000lvmtqo00-00000-test")});
    if (!remove.empty()) r.setField(QStringLiteral("accessRemove"), FieldValue{Json(std::move(remove)), QStringLiteral("00000lvmtqo00-00000-test")});
    return r;
}

// The writes of one change, in their order, as key and JSON text.
struct Writes {
    // A vector rather than a map, so that order and repeats count: a missing, extra or swapped
    // write makes the comparison fail.
    std::vector<std::pair<QString, std::string>> list;
    // The returned function holds this object's address, so the Writes must stay in place for as
    // long as the writer can be called.
    RightsTree::FieldWriter writer()
    {
        return [this](const QString& key, Json value) { list.emplace_back(key, JsonText::serializeStd(value)); };
    }
};

// Depth first, a node before its children, and the first match wins. The result points into the
// given list, so that list must outlive it. It is null when no node has the id, so a caller that
// dereferences it at once relies on the id being there.
const TickNode* adminRulesFind(const QList<TickNode>& nodes, const QString& id)
{
    for (const TickNode& n : nodes) {
        if (n.id == id) return &n;
        if (const TickNode* inner = adminRulesFind(n.children, id)) return inner;
    }
    return nullptr;
}

// Goes one level deep; the ids inside a group need a second call on that group's children.
QStringList adminRulesIds(const QList<TickNode>& nodes)
{
    QStringList out;
    for (const TickNode& n : nodes) out << n.id;
    return out;
}

TEST(AdminRightsTree, WhoSeesAndGivesWhichRoles)
{
    // In the calls below the viewer comes first and the person being edited second; swapping them
    // asks a different question.
    const SyncRecord office = adminRulesPerson("u-office", JsonArray{"secretary"});
    const SyncRecord creator = adminRulesPerson("u-cora", JsonArray{"creator"});
    const SyncRecord station = adminRulesPerson("u-st", JsonArray{"station", "softwareSpecialist"});
    const SyncRecord pilot = adminRulesPerson("u-pia", JsonArray{"pilot"});

    // A manager who is no creator: no "Rights" group unless the person holds one of its roles.
    const QList<TickNode> forPilot = RightsTree::roleNodes(Person(office), Person(pilot));
    EXPECT_EQ(adminRulesIds(forPilot), (QStringList{"Flight crew", "Medical", "Technical", "Company", "Other"}));
    EXPECT_EQ(adminRulesIds(adminRulesFind(forPilot, "Other")->children), (QStringList{"coc", "other"}))
        << "station is listed only for its holder";
    const QList<TickNode> forStation = RightsTree::roleNodes(Person(office), Person(station));
    // An assertion that ends the test, because the next line dereferences the group.
    ASSERT_TRUE(adminRulesFind(forStation, "Rights"));
    EXPECT_EQ(adminRulesIds(adminRulesFind(forStation, "Rights")->children), QStringList{"softwareSpecialist"});
    // Both roles are listed because the person holds them, but this viewer may not change them:
    // being visible and being enabled are separate answers.
    EXPECT_FALSE(adminRulesFind(forStation, "softwareSpecialist")->enabled);
    EXPECT_FALSE(adminRulesFind(forStation, "station")->enabled);
    // The node points into a temporary list, which lives just until the end of this expression, so
    // the flag has to be read right here.
    EXPECT_TRUE(adminRulesFind(RightsTree::roleNodes(Person(creator), Person(pilot)), "creator")->enabled);
    // The pilot holds one role, so one group is left at the top level.
    EXPECT_TRUE(RightsTree::roleNodes(std::nullopt, Person(pilot)).size() == 1) << "without a viewer only held roles show";

    // The roster tree lists every role of its groups.
    const QList<TickNode> roster = RightsTree::rosterNodes(Person(office), Person(pilot));
    // These groups go by keys such as "flightCrew", not by headings such as "Flight crew" in the
    // roles tree; the same keys are written to rosterCategories.
    EXPECT_EQ(adminRulesIds(roster), (QStringList{"flightCrew", "medical", "office", "maintenance"}));
    EXPECT_EQ(adminRulesIds(adminRulesFind(roster, "maintenance")->children), (QStringList{"technician", "fuel_technician", "tcm"}));
}

TEST(AdminRightsTree, RoleChangesWriteRolesAndOnlyTheRosterTreeWritesCategories)
{
    const SyncRecord office = adminRulesPerson("u-office", JsonArray{"secretary"});
    const SyncRecord pilot = adminRulesPerson("u-pia", JsonArray{"pilot", "technician"});
    const QList<TickNode> roster = RightsTree::rosterNodes(Person(office), Person(pilot));
    const TickNode* crew = adminRulesFind(roster, "flightCrew");
    QList<TickNode> changed;
    // "pilot" is held already and is skipped, which leaves the unticked leaves this viewer may
    // set.
    for (const TickNode& leaf : crew->leaves())
        if (leaf.enabled && !leaf.ticked) changed << leaf;
    Writes ticked;
    RightsTree::setRosterRoles(ticked.writer(), Person(pilot), changed, true);
    // "technician" was held before the change, yet it comes after the two new roles: the list is
    // written in a fixed order, not in the order of ticking. The categories follow from the
    // resulting roles, three of them in flightCrew and one in maintenance.
    EXPECT_EQ(ticked.list, (std::vector<std::pair<QString, std::string>>{
                               {"roles", R"(["pilot","copilot","pilot_other","technician"])"},
                               {"rosterCategories", R"(["flightCrew","maintenance"])"}}));

    Writes untick;
    // The first change went to its Writes and not into the record, so this one starts again from
    // pilot and technician. Taking technician away leaves no maintenance role, and that category
    // goes too.
    RightsTree::setRosterRoles(untick.writer(), Person(pilot), {*adminRulesFind(roster, "technician")}, false);
    EXPECT_EQ(untick.list.back(), (std::pair<QString, std::string>{"rosterCategories", R"(["flightCrew"])"}));
    Writes rolesTree;
    RightsTree::setRoles(rolesTree.writer(), Person(pilot), {*adminRulesFind(roster, "technician")}, false);
    // The whole list is compared, which also proves that setRoles wrote no rosterCategories.
    EXPECT_EQ(rolesTree.list, (std::vector<std::pair<QString, std::string>>{{"roles", R"(["pilot"])"}}));
}

TEST(AdminRightsTree, RightsAreWrittenAsExceptionsToWhatTheRolesGive)
{
    const SyncRecord creator = adminRulesPerson("u-cora", JsonArray{"creator"});
    const SyncRecord office = adminRulesPerson("u-office", JsonArray{"secretary"});
    const SyncRecord pilot = adminRulesPerson("u-pia", JsonArray{"pilot"}, JsonArray{"fn.seeActivity"}, JsonArray{"page.fuel"});

    const QList<TickNode> nodes = RightsTree::accessNodes(Person(creator), Person(pilot));
    EXPECT_EQ(adminRulesIds(nodes), (QStringList{"pages", "functions"}));
    EXPECT_EQ(adminRulesFind(nodes, "fn.seeActivity")->note, QStringLiteral("added"));
    EXPECT_EQ(adminRulesFind(nodes, "page.fuel")->note, QStringLiteral("removed"));
    EXPECT_FALSE(adminRulesFind(nodes, "page.fuel")->ticked);
    // A right that comes from the role with no exception carries no note.
    EXPECT_FALSE(adminRulesFind(nodes, "page.people")->note.has_value());

    // One change to a single leaf, with the two lists expected afterwards. Ticking page.fuel,
    // which the role gives, just lifts its removal and adds nothing; unticking page.people, also
    // given by the role, needs a removal. For fn.seeActivity, which the role does not give,
    // unticking drops the addition, and fn.manageBases needs a new one.
    struct Case {
        const char* leaf;
        bool tick;
        const char* add;
        const char* remove;
    } cases[] = {
        {"page.fuel", true, R"(["fn.seeActivity"])", "[]"},
        {"page.people", false, R"(["fn.seeActivity"])", R"(["page.people","page.fuel"])"},
        {"fn.seeActivity", false, "[]", R"(["page.fuel"])"},
        {"fn.manageBases", true, R"(["fn.manageBases","fn.seeActivity"])", R"(["page.fuel"])"},
    };
    for (const Case& c : cases) {
        Writes w;
        RightsTree::setRights(w.writer(), Person(pilot), {*adminRulesFind(nodes, c.leaf)}, c.tick);
        // Both lists are written in each case, even when one is empty or unchanged. Their order is
        // fixed: page.people comes before page.fuel although page.fuel was removed earlier.
        EXPECT_EQ(w.list, (std::vector<std::pair<QString, std::string>>{{"accessAdd", c.add}, {"accessRemove", c.remove}})) << c.leaf;
    }

    // Who may give: a manager only what they hold, never "Remove people"; a creator everything.
    const QList<TickNode> byOffice = RightsTree::accessNodes(Person(office), Person(pilot));
    EXPECT_TRUE(adminRulesFind(byOffice, "fn.managePeople")->enabled);
    EXPECT_FALSE(adminRulesFind(byOffice, "fn.seeActivity")->enabled);
    EXPECT_FALSE(adminRulesFind(byOffice, "fn.removePeople")->enabled);
    EXPECT_TRUE(adminRulesFind(nodes, "fn.removePeople")->enabled);
    // The pilot role gives page.people, as the cases above show, but holding a right is not enough
    // to hand it on.
    EXPECT_FALSE(adminRulesFind(RightsTree::accessNodes(Person(pilot), Person(office)), "page.people")->enabled);
}

TEST(AdminActivityRules, TheQueryKeepsItsOrderAndLeavesOutWhatDoesNotApply)
{
    EXPECT_EQ(activityQuery({}, std::nullopt), (ApiQuery{{"limit", "200"}}));
    const ActivityFilters all{.userId = QStringLiteral("u-1"), .types = {ActivityType::action, ActivityType::signIn},
                              .days = std::pair{QDate(2024, 3, 1), QDate(2024, 3, 15)}, .search = QStringLiteral("  rotor ")};
    // The types are joined by a comma into one value, the days become ISO dates and the search
    // text loses its outer spaces.
    EXPECT_EQ(activityQuery(all, 42), (ApiQuery{{"userId", "u-1"}, {"kind", "action,sign-in"}, {"from", "2024-03-01"},
                                                {"to", "2024-03-15"}, {"q", "rotor"}, {"before", "42"}, {"limit", "200"}}));
    // Nothing is left of the blanks after trimming, so no "q" is sent.
    EXPECT_EQ(activityQuery({.search = QStringLiteral("   ")}, std::nullopt), (ApiQuery{{"limit", "200"}}));
    EXPECT_EQ(activityTypeOf(QStringLiteral("sign-in-failed")), ActivityType::signInFailed);
    // An unknown name falls back to action instead of failing, so an entry still gets a type.
    EXPECT_EQ(activityTypeOf(QStringLiteral("whatever")), ActivityType::action);

    const QDate today(2024, 3, 7);
    // The times are built in the local zone because the headers go by local calendar days; in
    // another zone a time near midnight could land on the neighbouring day.
    const QTimeZone zone = localZone();
    EXPECT_EQ(activityDayHeader(std::nullopt, today), QStringLiteral("Unknown day"));
    EXPECT_EQ(activityDayHeader(QDateTime(today, QTime(0, 1), zone), today), QStringLiteral("Today"));
    // Two minutes before the time tested above, yet another header: the calendar day decides, not
    // the hours passed.
    EXPECT_EQ(activityDayHeader(QDateTime(QDate(2024, 3, 6), QTime(23, 59), zone), today), QStringLiteral("Yesterday"));
    EXPECT_EQ(activityDayHeader(QDateTime(QDate(2024, 3, 5), QTime(7, 0), zone), today), QStringLiteral("Tuesday 5/3/2024"));
}

TEST(AdminBackupRules, SizesTimesAndTheWarning)
{
    EXPECT_EQ(backupSize(1'500'000'000), QStringLiteral("1.5 GB"));
    // Units are powers of ten, and the unit is chosen before rounding: 999.999 KB is still below a
    // megabyte and rounds to 1000 KB.
    EXPECT_EQ(backupSize(999'999), QStringLiteral("1000 KB"));
    // GB keeps one decimal, while MB is rounded to a whole number: 2.4 becomes 2.
    EXPECT_EQ(backupSize(2'400'000), QStringLiteral("2 MB"));
    EXPECT_EQ(backupSize(0), QStringLiteral("0 KB"));
    EXPECT_EQ(backupTime(QDateTime(QDate(2024, 3, 5), QTime(7, 5), localZone())), QStringLiteral("05.03.2024 07:05"));

    const QDateTime saved = QDateTime::fromString(QStringLiteral("2024-05-01T07:30:00.000Z"), Qt::ISODateWithMs);
    // With nullopt the warnDays field is absent and the default applies. A zero is still written,
    // because the test is for a value being present, not for it being non-zero.
    auto status = [&](std::optional<qint64> warnDays) {
        SyncRecord r(BackupStatus::recordId, BackupStatus::recordType);
        r.setField(QStringLiteral("savedAt"), FieldValue{toJson(QStringLiteral("2024-05-01T07:30:00.000Z")), QStringLiteral("00000lvmtqo00-00000-test")});
        if (warnDays) r.setField(QStringLiteral("warnDays"), FieldValue{Json(*warnDays), QStringLiteral("00000lvmtqo00-00000-test")});
        return r;
    };
    const SyncRecord two = status(std::nullopt);
    EXPECT_FALSE(BackupStatus::overdueFor(BackupStatus(two), saved.addDays(2))) << "exactly warnDays days is not overdue";
    EXPECT_TRUE(BackupStatus::overdueFor(BackupStatus(two), saved.addDays(2).addSecs(1)));
    // With no status at all the backup counts as overdue.
    EXPECT_TRUE(BackupStatus::overdueFor(std::nullopt, saved));
    const SyncRecord zero = status(0);
    const SyncRecord ninety = status(90);
    // Values outside 1 to 60 are pulled to the nearer end: 0 becomes 1 and 90 becomes 60.
    EXPECT_EQ(BackupStatus(zero).warnDays(), 1);
    EXPECT_EQ(BackupStatus(ninety).warnDays(), 60);
}

} // namespace
