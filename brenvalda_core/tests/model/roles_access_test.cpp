/*
 * Pins the stored keys, shown labels and access rules of users to concrete values, so that a
 * changed table or rule fails here. The enumeration tests read each key back through its parser,
 * then check chosen labels, fallbacks and the lists derived from roles, slots and groups. The
 * access tests go from roles to rights: AccessRules works on bare roles, PersonAccess on a whole
 * user record with its added and removed rights, and the page keys are then mapped to the right
 * that opens them. `person` builds the records both halves read.
 */
#include "model/access.h"
#include "model/kinds.h"
#include "model/roles.h"
#include "model/shift.h"
#include "model/sync_record.h"

#include <gtest/gtest.h>

namespace {

// `roles` is written even when empty, while the two override fields are set only when they hold
// something. A person without overrides therefore has no such field at all, and that absence must
// read as "nothing added, nothing removed".
SyncRecord person(JsonArray roles, JsonArray add = {}, JsonArray remove = {})
{
    SyncRecord p("u1", "user");
    p.setField("roles", FieldValue{std::move(roles), "s", std::nullopt});
    if (!add.empty()) p.setField("accessAdd", FieldValue{std::move(add), "s", std::nullopt});
    if (!remove.empty()) p.setField("accessRemove", FieldValue{std::move(remove), "s", std::nullopt});
    return p;
}

// Works for an enumeration that has an array of its values, a `key` function and a parser
// returning an optional. A value added to the array is covered without touching the test, but a
// value left out of the array is not seen here.
template <typename E, std::size_t N, typename Parse>
void expectKeysRoundTrip(const std::array<E, N>& values, Parse parse)
{
    QStringList keys;
    for (E v : values) {
        EXPECT_EQ(parse(key(v)), v) << key(v).toStdString();
        keys.append(key(v));
    }
    // Two values sharing a key would leave fewer than N entries after this, so the size check
    // catches a duplicate.
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), static_cast<qsizetype>(N));
    EXPECT_FALSE(parse(QStringLiteral("no such key")).has_value());
}

} // namespace

TEST(Enumerations, KeysReadBackAndAreUnique)
{
    expectKeysRoundTrip(allUserRoles, tryParseUserRole);
    expectKeysRoundTrip(allCrewRoles, tryParseCrewRole);
    expectKeysRoundTrip(allTeamSlots, tryParseTeamSlot);
    expectKeysRoundTrip(allPeopleGroups, tryParsePeopleGroup);
    expectKeysRoundTrip(allRosterCategories, tryParseRosterCategory);
    expectKeysRoundTrip(allShifts, tryParseShift);
    expectKeysRoundTrip(allNotificationKinds, tryParseNotificationKind);
    expectKeysRoundTrip(allSignatureModes, tryParseSignatureMode);
    expectKeysRoundTrip(allLandingSiteKinds, tryParseLandingSiteKind);
    expectKeysRoundTrip(allBuildingKinds, tryParseBuildingKind);
    expectKeysRoundTrip(allAccess, tryParseAccess);
}

TEST(Enumerations, TablesHoldTheStoredKeysAndShownLabels)
{
    EXPECT_EQ(allUserRoles.size(), 17u);
    EXPECT_EQ(key(UserRole::pilotOther), "pilot_other");
    EXPECT_EQ(key(UserRole::softwareSpecialist), "softwareSpecialist");
    EXPECT_EQ(label(UserRole::station), "Base / helicopter / terminal login");
    EXPECT_EQ(label(UserRole::pilot), "Captain");
    // The key of this role is "pilot_other", so its name in the code must not parse. Renaming an
    // enumerator is harmless to stored records, but changing its key is not.
    EXPECT_FALSE(tryParseUserRole(u"pilotOther").has_value()) << "roles are stored by key, not name";

    EXPECT_EQ(formLabel(CrewRole::alpineRescuer), "ALPIN RESCUER:");
    EXPECT_EQ(title(CrewRole::tcm), "Technician");
    EXPECT_EQ(ordinal(CrewRole::alpineRescuer), 5);
    EXPECT_EQ(pluralLabel(PeopleGroup::alpineRescuer), "Alpine Rescuemen");
    EXPECT_EQ(label(Access::seeAllLogbooks), "See everyone's logbook");
    EXPECT_EQ(kind(Access::pageCoc), AccessKind::page);
    EXPECT_EQ(kind(Access::removePeople), AccessKind::function);
    EXPECT_EQ(label(LandingSiteKind::confined), "Confined area");
    EXPECT_EQ(label(RosterCategory::flightCrew), "Flight Crew");

    EXPECT_EQ(parseShift(QStringLiteral("night")), Shift::night);
    // The parsers without "try" do not fail: an unknown or absent shift reads as day, and the
    // other kinds below fall back to `other`.
    EXPECT_EQ(parseShift(QStringLiteral("extra")), Shift::day);
    EXPECT_EQ(parseShift(std::nullopt), Shift::day);
    EXPECT_EQ(parseNotificationKind(u"whatever"), NotificationKind::other);
    EXPECT_EQ(parseLandingSiteKind(std::nullopt), LandingSiteKind::other);
    EXPECT_EQ(parseBuildingKind(u"hangar"), BuildingKind::hangar);
    // Keys are matched with their case, so "Hangar" is unknown and falls back while "hangar" is
    // found.
    EXPECT_EQ(parseBuildingKind(u"Hangar"), BuildingKind::other);
    EXPECT_TRUE(canHoldScan(BuildingKind::main));
    EXPECT_FALSE(canHoldScan(BuildingKind::apron));
}

TEST(Enumerations, SeatsSlotsAndGroups)
{
    EXPECT_EQ(seats(UserRole::pilotOther), (QList<CrewRole>{CrewRole::commander, CrewRole::copilot}));
    EXPECT_TRUE(seats(UserRole::technician).isEmpty());
    EXPECT_TRUE(isPrivileged(UserRole::softwareSpecialist));
    EXPECT_FALSE(isPrivileged(UserRole::management));

    // The slots come out in their own order, not that of the roles passed in: doctor before
    // commander still gives captain, then medic. `other` closes the list and is there even when no
    // crew role is given.
    EXPECT_EQ(teamSlotsOf({CrewRole::doctor, CrewRole::commander}),
              (QList<TeamSlot>{TeamSlot::captain, TeamSlot::medic, TeamSlot::other}));
    EXPECT_EQ(teamSlotsOf({}), QList<TeamSlot>{TeamSlot::other});
    EXPECT_EQ(crewRole(TeamSlot::technician), CrewRole::tcm);
    EXPECT_EQ(userRoles(TeamSlot::captain), (QList<UserRole>{UserRole::pilot, UserRole::pilotOther}));
    EXPECT_TRUE(userRoles(TeamSlot::other).isEmpty());

    EXPECT_EQ(userRoles(PeopleGroup::coc), QList<UserRole>{UserRole::coc});
    EXPECT_TRUE(inGroup({UserRole::nurse, UserRole::doctor}, PeopleGroup::medic));
    EXPECT_FALSE(inGroup({UserRole::creator}, PeopleGroup::pilots));

    // Neither the number 7 nor "pilotOther", which is a name and not a key, gives a role. What
    // remains keeps its order and its duplicates, so nurse appears twice around coc.
    const SyncRecord p = person({"nurse", "pilotOther", 7, "coc", "nurse"});
    EXPECT_EQ(userRolesOf(p), (QList<UserRole>{UserRole::nurse, UserRole::coc, UserRole::nurse}));
}

TEST(AccessRules, EffectiveRightsFromRolesAndOverrides)
{
    // Having no roles is not the same as having no rights: it yields the 13 common pages.
    const AccessSet commonPages = AccessRules::fromRoles({});
    EXPECT_EQ(commonPages.size(), 13);
    EXPECT_TRUE(commonPages.contains(Access::pagePaychecks));
    EXPECT_FALSE(commonPages.contains(Access::pageWebsite));

    // A person whose one role is coc gets a single page in place of the common ones. Adding nurse
    // brings the common pages back, so rights cannot be worked out for each role apart and then
    // limited.
    EXPECT_EQ(AccessRules::fromRoles({UserRole::coc}), AccessSet{Access::pageCoc});
    EXPECT_TRUE(AccessRules::fromRoles({UserRole::coc, UserRole::nurse}).contains(Access::pagePeople));

    struct Case {
        const char* what;
        SyncRecord person;
        Access access;
        bool expected;
    };
    // The rows show the order of precedence. A creator's rights withstand removal, a software
    // specialist starts with every right but can lose one, and for others a right both added and
    // removed ends up removed. Unknown keys such as "no.such" or the role "boss" are passed over
    // without spoiling the rest.
    const std::vector<Case> cases = {
        {"creator keeps a removed right", person({"creator"}, {}, {"fn.removePeople"}), Access::removePeople, true},
        {"specialist loses a removed right", person({"softwareSpecialist"}, {}, {"fn.removePeople"}), Access::removePeople, false},
        {"specialist holds every right", person({"softwareSpecialist"}), Access::seeActivity, true},
        {"office manages people", person({"secretary"}), Access::managePeople, true},
        {"office may not remove people", person({"management"}), Access::removePeople, false},
        {"technician records fuel", person({"technician"}), Access::recordFuel, true},
        {"pilot does not record fuel", person({"pilot"}), Access::recordFuel, false},
        {"added right", person({"pilot"}, {"fn.recordFuel", "no.such"}), Access::recordFuel, true},
        {"removed page", person({"pilot"}, {}, {"page.roster"}), Access::pageRoster, false},
        {"remove wins over add", person({"pilot"}, {"fn.seeActivity"}, {"fn.seeActivity"}), Access::seeActivity, false},
        {"coc only sees the OC page", person({"coc"}), Access::pagePeople, false},
        {"no roles, common pages", person({}), Access::pageLogbook, true},
        {"unknown roles are ignored", person({"boss"}), Access::managePeople, false},
    };
    for (const Case& c : cases) EXPECT_EQ(PersonAccess::can(c.person, c.access), c.expected) << c.what;
}

TEST(AccessRules, PageKeysMapToTheirRights)
{
    EXPECT_EQ(PersonAccess::pageRight(u"stats"), Access::pageStats);
    EXPECT_EQ(PersonAccess::pageRight(u"sms"), Access::pageSafety);
    EXPECT_EQ(PersonAccess::pageRight(u"ntc"), Access::pageDocuments);
    EXPECT_EQ(PersonAccess::pageRight(u"voting"), Access::pageVoting);
    EXPECT_EQ(PersonAccess::pageRight(u"paychecks"), Access::pagePaychecks);
    EXPECT_EQ(PersonAccess::pageRight(u"backup"), Access::pageBackup);
    // This page is guarded by the `seeActivity` right instead of a page right of its own.
    EXPECT_EQ(PersonAccess::pageRight(u"activity"), Access::seeActivity);
    // No value means that the page needs no right, not that it is closed: the pilot below may open
    // "server", yet is refused "stats".
    for (const char16_t* free : {u"helicopters", u"admin", u"server", u"procedures", u"feedback"})
        EXPECT_FALSE(PersonAccess::pageRight(free).has_value());

    const SyncRecord pilot = person({"pilot"});
    EXPECT_TRUE(PersonAccess::canOpenPage(pilot, u"server"));
    EXPECT_FALSE(PersonAccess::canOpenPage(pilot, u"stats"));
    EXPECT_TRUE(PersonAccess::canOpenPage(person({"safety_office"}), u"stats"));
}
