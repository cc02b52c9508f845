/*
 * Checks what a Person reads out of a stored user record: names, roles and the rights they bring,
 * roster colour, personal data and photos. The tests share one path: EntityFixture puts a record
 * of plain JSON fields into its store, a Person is built on it, and its getters are compared with
 * literals. Many records hold blank, unknown or wrongly typed values, so the expectations also fix
 * the fallbacks. Each test makes its own fixture, so ids need to differ only within one test.
 */
#include "personnel/codice_fiscale.h"
#include "support/entity_fixture.h"
#include "model/lookups.h"
#include "model/sample_data.h"

#include <gtest/gtest.h>

// Name parts are trimmed before they are joined, so a blank first name leaves "Rossi" with no
// space in front. The user name counts only when both parts are blank, and "Unnamed" only when
// that is blank too.
TEST(PersonView, FullNameFallsBackToUserNameThenUnnamed)
{
    EntityFixture f;
    struct Case {
        JsonObject fields;
        const char* expected;
    } cases[] = {
        {{{"firstName", " Anna "}, {"lastName", "Rossi"}, {"username", "arossi"}}, "Anna Rossi"},
        {{{"firstName", "  "}, {"lastName", "Rossi"}}, "Rossi"},
        {{{"firstName", ""}, {"lastName", " "}, {"username", "arossi"}}, "arossi"},
        {{{"username", "  "}}, "Unnamed"},
        {{}, "Unnamed"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const Person p(f.put("user", QStringLiteral("u%1").arg(n++), c.fields));
        EXPECT_EQ(p.fullName(), QString::fromUtf8(c.expected));
    }
    // A form name of its own wins over the full name; a blank one counts as not set and gives the
    // full name, here "Anna".
    const Person formed(f.put("user", "formed", {{"firstName", "Anna"}, {"formName", "A. ROSSI"}}));
    EXPECT_EQ(formed.formName(), "A. ROSSI");
    const Person blankForm(f.put("user", "blankForm", {{"firstName", "Anna"}, {"formName", "  "}}));
    EXPECT_EQ(blankForm.formName(), "Anna");
}

TEST(PersonView, RolesSeatsAndRights)
{
    EntityFixture f;
    // The unknown "nope" and the number 7 are dropped without harm to the roles around them.
    // pilot_other opens both pilot seats and tcm its own, hence three seats from two roles.
    const Person pilot(f.put("user", "p", {{"roles", JsonArray{"pilot_other", "nope", 7, "tcm"}}}));
    EXPECT_EQ(pilot.roles(), (QList<UserRole>{UserRole::pilotOther, UserRole::tcm}));
    EXPECT_EQ(pilot.seats(true), (QList<CrewRole>{CrewRole::commander, CrewRole::copilot, CrewRole::tcm}));
    EXPECT_TRUE(pilot.isPilot());
    EXPECT_FALSE(pilot.isOfficeOnly());
    EXPECT_TRUE(pilot.seesCrewWork());
    EXPECT_FALSE(pilot.canManagePeople());

    // The flag passed to seats and seesCrewWork is the preference to act as all roles: with it a
    // creator has six seats, without it none. Without an argument seesCrewWork behaves as with
    // true, as the cases of the next test show.
    const Person creator(f.put("user", "c", {{"roles", JsonArray{"creator"}}}));
    EXPECT_EQ(creator.seats(true).size(), 6);
    EXPECT_TRUE(creator.seats(false).isEmpty()) << "with the preference off a creator sits nowhere";
    EXPECT_TRUE(creator.isOfficeOnly());
    EXPECT_TRUE(creator.seesCrewWork(true));
    EXPECT_FALSE(creator.seesCrewWork(false));
    EXPECT_TRUE(creator.isAdmin());
    EXPECT_TRUE(creator.isSecretary());
    EXPECT_TRUE(creator.canRemovePeople());

    // accessRemove takes away one right and leaves the others of the role: base management goes,
    // people management stays.
    const Person office(f.put("user", "o", {{"roles", JsonArray{"secretary"}}, {"accessRemove", JsonArray{"fn.manageBases"}}}));
    EXPECT_TRUE(office.canManagePeople());
    EXPECT_FALSE(office.canManageBases()) << "a removed right is gone";
    EXPECT_TRUE(office.canManage());
    EXPECT_FALSE(office.isAdmin());
    EXPECT_TRUE(office.inGroup(PeopleGroup::office));

    // With nobody signed in personal data stays hidden. The office sees a pilot's data and a pilot
    // sees their own, but a pilot does not see the office's.
    EXPECT_FALSE(office.personalVisibleTo(std::nullopt));
    EXPECT_TRUE(pilot.personalVisibleTo(office));
    EXPECT_TRUE(pilot.personalVisibleTo(pilot));
    EXPECT_FALSE(office.personalVisibleTo(pilot));
}

// Crew work needs a role of crew work: "other" and no role at all are not crew anywhere.
TEST(PersonView, CrewWorkNeedsARoleOfCrewWork)
{
    EntityFixture f;
    const struct {
        JsonArray roles;
        bool crew;
    } cases[] = {
        {{"pilot"}, true},
        {{"station"}, true},
        {{"technician"}, true},
        {{"other", "nurse"}, true},
        {{"other"}, false},
        {{}, false},
        {{"secretary"}, false},
        {{"secretary", "other"}, false},
        {{"creator", "other"}, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const Person p(f.put("user", QStringLiteral("crew%1").arg(n++), {{"roles", c.roles}}));
        EXPECT_EQ(p.seesCrewWork(), c.crew) << JsonText::serialize(Json(c.roles)).toStdString();
    }
    const Person creatorOther(f.put("user", "co", {{"roles", JsonArray{"creator", "other"}}}));
    EXPECT_FALSE(creatorOther.seesCrewWork(false)) << "a creator not acting as all roles does no crew work";
}

TEST(PersonView, ColourFromFieldOrIdHash)
{
    EntityFixture f;
    // The colour is a 32-bit ARGB value stored as a 64-bit number, since it is too large for a
    // signed int: 4283215696 is 0xFF4CAF50. Text such as "red" is no colour, so the next case
    // falls back to the hash of the id.
    EXPECT_EQ(Person(f.put("user", "x", {{"rosterColor", 4283215696LL}})).color(), 0xFF4CAF50u);
    // h = 7; "ab": (7*31+97) % 1000003 = 314, (314*31+98) % 1000003 = 9832; 9832 % 16 = 8.
    EXPECT_EQ(Person(f.put("user", "ab", {{"rosterColor", "red"}})).color(), 0xFFC0CA33u);
    // A longer id wraps the hash at 1000003 on the way (28571 at the end, 11 in the palette): every device picks the same.
    EXPECT_EQ(Person(f.put("user", "pilot-anna-rossi", {})).color(), 0xFFFB8C00u);
}

TEST(PersonView, PilotsSitInEitherPilotSeatAndRosterCategoriesReadOnce)
{
    EntityFixture f;
    const struct {
        const char* role;
        bool pilot;
    } cases[] = {{"pilot", true}, {"copilot", true}, {"pilot_other", true}, {"tcm", false}, {"doctor", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Person(f.put("user", c.role, {{"roles", JsonArray{c.role}}})).isPilot(), c.pilot) << c.role;

    // The stored order is kept, not sorted: the second "medical" is dropped and the first keeps
    // its place.
    const Person p(f.put("user", "cats", {{"rosterCategories", JsonArray{"medical", "nope", "flightCrew", "medical"}}}));
    EXPECT_EQ(p.rosterCategories(), (QList<RosterCategory>{RosterCategory::medical, RosterCategory::flightCrew}));
}

TEST(PersonView, PersonalDataAddressAndPhotos)
{
    EntityFixture f;
    const Person p(f.put("user", "u1",
                         {{"address.street", " Via Roma 1 "},
                          {"address.postcode", "70100"},
                          {"address.city", "Bari"},
                          {"address.province", "BA"},
                          {"address.country", "Italia"},
                          {"aka", " Ann, ,Annie "},
                          {"gender", "female"},
                          {"phonePublic", "true"},
                          {"privateEmailPublic", true},
                          {"weight", "82,5"},
                          {"signature", "blob-1"},
                          {"photo", "p2"},
                          {"photoOriginalFor", "p2"},
                          {"photoOriginal", "orig"},
                          {"taxCode", " RSSNNA80A41A662X "}}));
    // The parts are trimmed and joined with their separators; the record with only a city, further
    // down, shows that missing parts leave no stray comma or brackets.
    EXPECT_EQ(p.address(), "Via Roma 1, 70100 Bari (BA), Italia");
    EXPECT_EQ(p.aka(), (QStringList{"Ann", "Annie"}));
    EXPECT_EQ(p.gender(), "female");
    EXPECT_FALSE(p.phonePublic()) << "only the boolean true counts";
    EXPECT_TRUE(p.privateEmailPublic());
    // A decimal comma in text is read as a point, so "82,5" gives 82.5.
    EXPECT_EQ(p.weight(), 82.5);
    EXPECT_EQ(p.signatureId(), "blob-1");
    // The original is given only while photoOriginalFor names the current photo; here both are
    // "p2".
    EXPECT_EQ(p.photoOriginalId(), "orig");
    EXPECT_EQ(CodiceFiscale::taxCodeOf(p), "RSSNNA80A41A662X");
    EXPECT_EQ(p.personal("address.city"), "Bari");

    const Person bare(f.put("user", "u2", {{"address.city", "Bari"}, {"gender", "x"}, {"photo", "p3"}, {"photoOriginalFor", "p2"}, {"photoOriginal", "o"}}));
    EXPECT_EQ(bare.address(), "Bari");
    EXPECT_EQ(bare.gender(), std::nullopt);
    EXPECT_EQ(bare.photoOriginalId(), std::nullopt) << "the original belongs to an older photo";
    EXPECT_TRUE(bare.aka().isEmpty());

    // A crop writes the three fields together. If photoOriginalFor were left at the older id,
    // photoOriginalId would stop giving the original for the new photo.
    const FieldChanges cropped = Person::croppedPhoto("new", "src");
    EXPECT_EQ(*cropped.find(u"photo"), Json("new"));
    EXPECT_EQ(*cropped.find(u"photoOriginalFor"), Json("new"));
    EXPECT_EQ(*cropped.find(u"photoOriginal"), Json("src"));
}

TEST(PersonView, SamplePeopleAreMarkedByTheSampleFlag)
{
    EntityFixture f;
    // Only the boolean true marks a sample person; the text "true" does not.
    EXPECT_TRUE(SamplePeople::isSample(Person(f.put("user", "s", {{"sample", true}}))));
    EXPECT_FALSE(SamplePeople::isSample(Person(f.put("user", "t", {{"sample", "true"}}))));
    EXPECT_EQ(SampleData::label("Rossi"), "[Sample] Rossi");
}
