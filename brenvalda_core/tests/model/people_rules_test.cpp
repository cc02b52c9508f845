/*
 * Checks who may act on people, logins, duties and roster wishes by calling the rule functions
 * directly, with no store behind them. Records made by personWith are wrapped in Person and passed
 * as the viewer, as the person acted on, or as both; an empty optional stands for nobody signed
 * in. The larger rule sets sit in tables whose row name is printed on a failure, and a failed
 * expectation does not stop the rows after it. Many rows differ from a neighbour in one thing,
 * such as a right added to a pilot, and so show what decides the answer.
 */
#include "duty/duty_rules.h"
#include "model/people_rules.h"
#include "roster/roster_notices.h"
#include "model/sync_record.h"

#include <gtest/gtest.h>

namespace {

// The roles become a JSON list of text, and extra rights go into "accessAdd" beside them. The type
// is "user" even for a station login such as "station-b1", so here the role, not the type, sets a
// station apart.
SyncRecord personWith(const char* id, std::initializer_list<const char*> roles, std::initializer_list<const char*> add = {})
{
    SyncRecord p(QString::fromLatin1(id), "user");
    JsonArray list;
    for (const char* role : roles) list.emplace_back(role);
    p.setField("roles", FieldValue{std::move(list), "s", std::nullopt});
    // Without extra rights the field stays absent instead of holding an empty list, so a plain
    // pilot is a record with roles alone.
    if (add.size() > 0) {
        JsonArray rights;
        for (const char* right : add) rights.emplace_back(right);
        p.setField("accessAdd", FieldValue{std::move(rights), "s", std::nullopt});
    }
    return p;
}

} // namespace

// The answer depends on the viewer and on the role given. The creator role is kept to creators,
// the station role is refused even to a creator, and managePeople lets a pilot give nurse while
// the plain pilot may not even give pilot.
TEST(PeopleRules, WhoMayGiveRolesAndRights)
{
    const SyncRecord creator = personWith("u-c", {"creator"});
    const SyncRecord office = personWith("u-o", {"secretary"});
    const SyncRecord pilot = personWith("u-p", {"pilot"});
    const SyncRecord pilotManager = personWith("u-pm", {"pilot"}, {"fn.managePeople"});
    // Typed as the optional the rules take, so a row without a viewer reads like the others in
    // both tables.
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

    // Holding a right and being allowed to pass it on are separate conditions. The office may give
    // seeAllLogbooks, which it holds, but not recordFuel, which it lacks. The pilot holds
    // pageLogbook and still may not give it, as a pilot does not administer people.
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
    // This pilot differs from the one above only by the added right, so the right alone must open
    // the administration.
    EXPECT_TRUE(PeopleRules::canAdminister(Person(personWith("u-pm", {"pilot"}, {"fn.managePeople"}))))
        << "a pilot given the people right, not being office";
    EXPECT_FALSE(PeopleRules::canAdminister(std::nullopt));

    // canSetActive weighs both sides: the office may switch a pilot on or off but not a creator,
    // for whom another creator is needed.
    EXPECT_TRUE(PeopleRules::canSetActive(Person(office), Person(pilot)));
    EXPECT_FALSE(PeopleRules::canSetActive(Person(office), Person(creator)));
    EXPECT_TRUE(PeopleRules::canSetActive(Person(otherCreator), Person(creator)));
    // The viewer and the person are the same record here. Against the line above only the identity
    // changes, so it is acting on oneself that is refused, not the role.
    EXPECT_FALSE(PeopleRules::canSetActive(Person(creator), Person(creator)));
    EXPECT_FALSE(PeopleRules::canSetActive(Person(pilot), Person(pilot)));

    // canRemove takes the id of the person, not a Person, so the refusal for one's own account
    // rests on comparing ids: "u-c" removes "u-p" but not "u-c". The office may switch accounts
    // off and still may not remove one.
    EXPECT_TRUE(PeopleRules::canRemove(Person(creator), "u-p"));
    EXPECT_FALSE(PeopleRules::canRemove(Person(creator), "u-c"));
    EXPECT_FALSE(PeopleRules::canRemove(Person(office), "u-p"));
}

// Logins open accounts: the people managers and the administrators set them, a creator's and a
// software specialist's only a creator, a station's none here; a creator is signed out and
// given a sign-in code only by a creator; everyone signs their own other device in.
TEST(PeopleRules, LoginsAndSigningOut)
{
    // The Persons below pick their records by position, so a record put in the middle would shift
    // the meaning of each one after it. The array is not const because the last record is changed
    // first.
    SyncRecord records[] = {personWith("u-c", {"creator"}),   personWith("u-s", {"softwareSpecialist"}),
                                  personWith("u-o", {"secretary"}), personWith("u-pm", {"pilot"}, {"fn.managePeople"}),
                                  personWith("u-p", {"pilot"}),     personWith("station-b1", {"station"}),
                                  personWith("u-off", {"secretary"})};
    // Set before the Persons are made from the records, so that switchedOff is built from an
    // account that is already inactive. It is otherwise a secretary like office, and differences
    // between their rows come from "active".
    records[6].setField("active", FieldValue{Json(false), "s", std::nullopt});
    const Person creator(records[0]), specialist(records[1]), office(records[2]), manager(records[3]), pilot(records[4]),
        station(records[5]), switchedOff(records[6]);
    // The four flags are the answers of canChangeLogin, canSignOut, canSignIn and
    // canMailSignInLink, in that order. They do not move together: a manager may not set a
    // specialist's login but may do the other three, and a pilot gets only signIn for their own
    // account. An inactive account, as viewer or as person, costs signIn and mail and leaves login
    // and signOut as they were.
    struct Case {
        const char* name;
        std::optional<Person> viewer;
        // A reference to one of the Persons declared above, which must outlive the table; a
        // temporary Person here would be gone by the time the loop reads it.
        const Person& person;
        bool login, signOut, signIn, mail;
    } cases[] = {
        {"a manager, a pilot's login", manager, pilot, true, true, true, true},
        {"the office, a pilot's login", office, pilot, true, true, true, true},
        {"a manager, a specialist's login", manager, specialist, false, true, true, true},
        {"a manager, a creator's login", manager, creator, false, false, false, false},
        {"a specialist, a creator's login", specialist, creator, false, false, false, false},
        {"a creator, a specialist's login", creator, specialist, true, true, true, true},
        {"a creator, a station's login", creator, station, false, true, true, true},
        {"a pilot, their own login", pilot, pilot, false, false, true, false},
        {"a switched-off secretary, a pilot's login", switchedOff, pilot, true, true, false, false},
        {"the office, a switched-off account", office, switchedOff, true, true, false, false},
        {"nobody", std::nullopt, pilot, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PeopleRules::canChangeLogin(c.viewer, c.person), c.login) << c.name;
        EXPECT_EQ(PeopleRules::canSignOut(c.viewer, c.person), c.signOut) << c.name;
        EXPECT_EQ(PeopleRules::canSignIn(c.viewer, c.person), c.signIn) << c.name;
        EXPECT_EQ(PeopleRules::canMailSignInLink(c.viewer, c.person), c.mail) << c.name;
    }
    // These ask about the viewer alone, without a person. A specialist manages logins in general
    // and is still refused a creator's login in the table, so a true answer here does not replace
    // the check for the person.
    EXPECT_TRUE(PeopleRules::canManageLogins(specialist));
    EXPECT_FALSE(PeopleRules::canManageLogins(pilot));
    // Activating stations is narrower than managing logins: the specialist passes the check above
    // and fails this one.
    EXPECT_TRUE(PeopleRules::canActivateStations(creator));
    EXPECT_FALSE(PeopleRules::canActivateStations(specialist));
    // The manager is a pilot with managePeople and the office has its role, so either way in is
    // enough; the plain pilot has neither.
    EXPECT_TRUE(PeopleRules::canChangeOfficeFields(manager));
    EXPECT_TRUE(PeopleRules::canChangeOfficeFields(office));
    EXPECT_FALSE(PeopleRules::canChangeOfficeFields(pilot));
    EXPECT_FALSE(PeopleRules::canChangeOfficeFields(std::nullopt));
}

// Writing duties is open to crew and stations through their role, and to office-only people
// through a right. It says nothing about which duties they reach, which canPlanAll answers below.
TEST(DutyRules, CrewWorkAndRosterEditorsWriteDuties)
{
    EXPECT_TRUE(DutyRules::canWrite(Person(personWith("u-p", {"pilot"}))));
    EXPECT_TRUE(DutyRules::canWrite(Person(personWith("u-s", {"station"}))));
    // Office-only people: by the right to edit the roster, which coc does not hold.
    EXPECT_TRUE(DutyRules::canWrite(Person(personWith("u-m", {"management"}))));
    EXPECT_FALSE(DutyRules::canWrite(Person(personWith("u-coc", {"coc"}))));
}

// Every duty is open to those who manage bases or people; the operation centre and the crew
// reach only the duties of their region or their seat.
TEST(DutyRules, WhoPlansEveryDuty)
{
    // The table keeps the records themselves, and the loop makes a Person from each. Pilot and
    // station login may write duties and still get false here, while either of two added rights
    // turns the pilot's answer to true.
    struct Case {
        const char* name;
        SyncRecord person;
        bool all;
    } cases[] = {
        {"secretary", personWith("u-o", {"secretary"}), true},
        {"pilot given manageBases", personWith("u-pb", {"pilot"}, {"fn.manageBases"}), true},
        {"pilot given managePeople", personWith("u-pm", {"pilot"}, {"fn.managePeople"}), true},
        {"pilot", personWith("u-p", {"pilot"}), false},
        {"operation centre", personWith("u-coc", {"coc"}), false},
        {"station login", personWith("station-b1", {"station"}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(DutyRules::canPlanAll(Person(c.person)), c.all) << c.name;
}

// Both functions are held to one expected value per row, so a change to one of them alone fails
// here.
TEST(PeopleRules, RosterWishesAndRosterNoticesFollowTheRosterRight)
{
    const SyncRecord pilot = personWith("u-p", {"pilot"});
    // manageBases is what gives this pilot the roster right; peopleOnly has managePeople in its
    // place and is refused, which keeps the two rights apart.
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
    // The "pref." prefix alone does not make a field a roster wish: two names are accepted and
    // "pref.other" is not.
    EXPECT_TRUE(PeopleRules::isRosterWish(u"pref.mustOff"));
    EXPECT_TRUE(PeopleRules::isRosterWish(u"pref.preferOff"));
    EXPECT_FALSE(PeopleRules::isRosterWish(u"pref.other"));
}

// Unlisted phones and private e-mails: the person and the office (the secretaries, the safety
// office, the administrators), whatever rights others hold.
TEST(PeopleRules, WhoSeesUnlistedContacts)
{
    // Record 4 holds managePeople and record 5 the management role. Both open other doors in these
    // rules and must not open this one.
    const SyncRecord records[] = {personWith("u-p", {"pilot"}), personWith("u-o", {"secretary"}),
                                  personWith("u-so", {"safety_office"}), personWith("u-s", {"softwareSpecialist"}),
                                  personWith("u-pm", {"pilot"}, {"fn.managePeople"}), personWith("u-m", {"management"})};
    // The person whose contacts are asked for in each row, and also the viewer of the first row,
    // where being the same person is what grants the view.
    const Person pilot(records[0]);
    struct Case {
        const char* name;
        std::optional<Person> viewer;
        bool sees;
    } cases[] = {
        {"the person", pilot, true},
        {"secretary", Person(records[1]), true},
        {"safety office", Person(records[2]), true},
        {"software specialist", Person(records[3]), true},
        {"pilot given managePeople", Person(records[4]), false},
        {"management", Person(records[5]), false},
        {"nobody", std::nullopt, false},
    };
    for (const Case& c : cases) EXPECT_EQ(PeopleRules::canSeeUnlistedContacts(c.viewer, pilot), c.sees) << c.name;
}

// Adding people and the plain fields of someone else's record follow the administration page:
// the office roles or managePeople; one's own record is always one's own.
TEST(PeopleRules, WhoAddsPeopleAndChangesAnothersRecord)
{
    // A specialist whose managePeople is taken away by "accessRemove". The row expects true for
    // both answers all the same, so the role must be enough without the right. The field has to be
    // set before the array below, which takes a copy.
    SyncRecord specialistWithout = personWith("u-s", {"softwareSpecialist"});
    specialistWithout.setField("accessRemove", FieldValue{JsonArray{"fn.managePeople"}, "s", std::nullopt});
    const SyncRecord records[] = {personWith("u-o", {"secretary"}), personWith("u-pm", {"pilot"}, {"fn.managePeople"}),
                                  personWith("u-m", {"management"}), personWith("u-p", {"pilot"}), specialistWithout};
    struct Case {
        const char* name;
        std::optional<Person> viewer;
        bool add, others;
    } cases[] = {
        {"secretary", Person(records[0]), true, true},
        {"pilot given managePeople", Person(records[1]), true, true},
        {"management", Person(records[2]), true, true},
        {"pilot", Person(records[3]), false, false},
        {"software specialist without managePeople", Person(records[4]), true, true},
        {"nobody", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PeopleRules::canAddPeople(c.viewer), c.add) << c.name;
        // No viewer in the table has the id "u-other", so this asks about someone else's record in
        // each row.
        EXPECT_EQ(PeopleRules::canChangeRecord(c.viewer, QStringLiteral("u-other")), c.others) << c.name;
        if (c.viewer) {
            // The plain pilot is refused the record of another above and must pass here. Without a
            // viewer there is no id to ask with, hence the condition.
            EXPECT_TRUE(PeopleRules::canChangeRecord(c.viewer, c.viewer->id())) << c.name;
        }
    }
}
