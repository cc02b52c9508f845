#include "duty/duty_rules.h"
#include "model/people_rules.h"
#include "roster/roster_notices.h"
#include "model/sync_record.h"

#include <gtest/gtest.h>

namespace {

SyncRecord personWith(const char* id, std::initializer_list<const char*> roles, std::initializer_list<const char*> add = {})
{
    SyncRecord p(QString::fromLatin1(id), "user");
    JsonArray list;
    for (const char* role : roles) list.emplace_back(role);
    p.setField("roles", FieldValue{std::move(list), "s", std::nullopt});
    if (add.size() > 0) {
        JsonArray rights;
        for (const char* right : add) rights.emplace_back(right);
        p.setField("accessAdd", FieldValue{std::move(rights), "s", std::nullopt});
    }
    return p;
}

} // namespace

TEST(PeopleRules, WhoMayGiveRolesAndRights)
{
    const SyncRecord creator = personWith("u-c", {"creator"});
    const SyncRecord office = personWith("u-o", {"secretary"});
    const SyncRecord pilot = personWith("u-p", {"pilot"});
    const SyncRecord pilotManager = personWith("u-pm", {"pilot"}, {"fn.managePeople"});
    const std::optional<Person> none;
    struct Case {
        const char* name;
        std::optional<Person> viewer;
        UserRole role;
        bool may;
    } roles[] = {
        {"nobody signed in", none, UserRole::pilot, false},
        {"creator gives creator", Person(creator), UserRole::creator, true},
        {"creator gives software specialist", Person(creator), UserRole::softwareSpecialist, true},
        {"office gives creator", Person(office), UserRole::creator, false},
        {"office gives pilot", Person(office), UserRole::pilot, true},
        {"nobody gives station", Person(creator), UserRole::station, false},
        {"pilot gives pilot", Person(pilot), UserRole::pilot, false},
        {"pilot with managePeople gives nurse", Person(pilotManager), UserRole::nurse, true},
    };
    for (const Case& c : roles) EXPECT_EQ(PeopleRules::canGiveRole(c.viewer, c.role), c.may) << c.name;

    struct RightCase {
        const char* name;
        std::optional<Person> viewer;
        Access right;
        bool may;
    } rights[] = {
        {"creator gives removePeople", Person(creator), Access::removePeople, true},
        {"office gives removePeople", Person(office), Access::removePeople, false},
        {"office gives a right it holds", Person(office), Access::seeAllLogbooks, true},
        {"office gives a right it lacks", Person(office), Access::recordFuel, false},
        {"pilot gives a page it holds", Person(pilot), Access::pageLogbook, false},
        {"nobody signed in", none, Access::pageLogbook, false},
    };
    for (const RightCase& c : rights) EXPECT_EQ(PeopleRules::canGiveRight(c.viewer, c.right), c.may) << c.name;
}

TEST(PeopleRules, AccountsAndRemoval)
{
    const SyncRecord creator = personWith("u-c", {"creator"});
    const SyncRecord otherCreator = personWith("u-c2", {"creator"});
    const SyncRecord office = personWith("u-o", {"secretary"});
    const SyncRecord pilot = personWith("u-p", {"pilot"});
    EXPECT_TRUE(PeopleRules::canAdminister(Person(office)));
    EXPECT_FALSE(PeopleRules::canAdminister(Person(pilot)));
    EXPECT_TRUE(PeopleRules::canAdminister(Person(personWith("u-pm", {"pilot"}, {"fn.managePeople"}))))
        << "a pilot given the people right, not being office";
    EXPECT_FALSE(PeopleRules::canAdminister(std::nullopt));

    EXPECT_TRUE(PeopleRules::canSetActive(Person(office), Person(pilot)));
    EXPECT_FALSE(PeopleRules::canSetActive(Person(office), Person(creator)));
    EXPECT_TRUE(PeopleRules::canSetActive(Person(otherCreator), Person(creator)));
    EXPECT_FALSE(PeopleRules::canSetActive(Person(creator), Person(creator)));
    EXPECT_FALSE(PeopleRules::canSetActive(Person(pilot), Person(pilot)));

    EXPECT_TRUE(PeopleRules::canRemove(Person(creator), "u-p"));
    EXPECT_FALSE(PeopleRules::canRemove(Person(creator), "u-c"));
    EXPECT_FALSE(PeopleRules::canRemove(Person(office), "u-p"));
}

// Logins open accounts: the people managers and the administrators set them, a creator's and a
// software specialist's only a creator, a station's none here; a creator is signed out and
// given a sign-in code only by a creator; everyone signs their own other device in.
TEST(PeopleRules, LoginsAndSigningOut)
{
    const SyncRecord records[] = {personWith("u-c", {"creator"}),   personWith("u-s", {"softwareSpecialist"}),
                                  personWith("u-o", {"secretary"}), personWith("u-pm", {"pilot"}, {"fn.managePeople"}),
                                  personWith("u-p", {"pilot"}),     personWith("station-b1", {"station"})};
    const Person creator(records[0]), specialist(records[1]), office(records[2]), manager(records[3]), pilot(records[4]),
        station(records[5]);
    struct Case {
        const char* name;
        std::optional<Person> viewer;
        const Person& person;
        bool login, signOut, signIn;
    } cases[] = {
        {"a manager, a pilot's login", manager, pilot, true, true, true},
        {"the office, a pilot's login", office, pilot, true, true, true},
        {"a manager, a specialist's login", manager, specialist, false, true, true},
        {"a manager, a creator's login", manager, creator, false, false, false},
        {"a specialist, a creator's login", specialist, creator, false, false, false},
        {"a creator, a specialist's login", creator, specialist, true, true, true},
        {"a creator, a station's login", creator, station, false, true, true},
        {"a pilot, their own login", pilot, pilot, false, false, true},
        {"nobody", std::nullopt, pilot, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PeopleRules::canChangeLogin(c.viewer, c.person), c.login) << c.name;
        EXPECT_EQ(PeopleRules::canSignOut(c.viewer, c.person), c.signOut) << c.name;
        EXPECT_EQ(PeopleRules::canSignIn(c.viewer, c.person), c.signIn) << c.name;
    }
    EXPECT_TRUE(PeopleRules::canManageLogins(specialist));
    EXPECT_FALSE(PeopleRules::canManageLogins(pilot));
    EXPECT_TRUE(PeopleRules::canActivateStations(creator));
    EXPECT_FALSE(PeopleRules::canActivateStations(specialist));
    EXPECT_TRUE(PeopleRules::canChangeOfficeFields(manager));
    EXPECT_TRUE(PeopleRules::canChangeOfficeFields(office));
    EXPECT_FALSE(PeopleRules::canChangeOfficeFields(pilot));
    EXPECT_FALSE(PeopleRules::canChangeOfficeFields(std::nullopt));
}

TEST(DutyRules, CrewWorkAndRosterEditorsWriteDuties)
{
    EXPECT_TRUE(DutyRules::canWrite(Person(personWith("u-p", {"pilot"}))));
    EXPECT_TRUE(DutyRules::canWrite(Person(personWith("u-s", {"station"}))));
    // Office-only people: by the right to edit the roster, which coc does not hold.
    EXPECT_TRUE(DutyRules::canWrite(Person(personWith("u-m", {"management"}))));
    EXPECT_FALSE(DutyRules::canWrite(Person(personWith("u-coc", {"coc"}))));
}

TEST(PeopleRules, RosterWishesAndRosterNoticesFollowTheRosterRight)
{
    const SyncRecord pilot = personWith("u-p", {"pilot"});
    const SyncRecord planner = personWith("u-b", {"pilot"}, {"fn.manageBases"});
    const SyncRecord office = personWith("u-o", {"secretary"});
    const SyncRecord peopleOnly = personWith("u-m", {"pilot"}, {"fn.managePeople"});
    const std::optional<Person> none;
    struct Case {
        const char* name;
        std::optional<Person> viewer;
        const char* personId;
        bool may;
    } cases[] = {
        {"nobody signed in", none, "u-p", false},
        {"own", Person(pilot), "u-p", true},
        {"another's", Person(pilot), "u-x", false},
        {"the roster editor for another", Person(planner), "u-x", true},
        {"the office for another", Person(office), "u-x", true},
        {"a people manager without the roster right", Person(peopleOnly), "u-x", false},
    };
    for (const Case& c : cases) {
        const QString id = QString::fromLatin1(c.personId);
        EXPECT_EQ(PeopleRules::canSetRosterWishes(c.viewer, id), c.may) << c.name;
        EXPECT_EQ(RosterNotices::canSendRosterNotice(c.viewer, id), c.may) << c.name;
    }
    EXPECT_TRUE(PeopleRules::isRosterWish(u"pref.mustOff"));
    EXPECT_TRUE(PeopleRules::isRosterWish(u"pref.preferOff"));
    EXPECT_FALSE(PeopleRules::isRosterWish(u"pref.other"));
}
