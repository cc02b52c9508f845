/*
 * Checks how manifest passengers and standard masses are read from stored JSON and written back,
 * who may plan line flights or see their passengers, and when a crew's mark takes a passenger off.
 * The reading tests parse literals directly, while those that need people, flights, duties or
 * settings put them into a LineFixture and ask through its store. Most cases are rows of a table,
 * and the row's own text is added to a failure so that it can be found. No state passes from one
 * test to the next.
 */
#include "line/booking.h"
#include "support/line_fixture.h"

#include <gtest/gtest.h>

namespace {

Json manifestJson(const char* text) { return JsonText::parse(std::string_view(text)); }

} // namespace

// The id is the one field a passenger needs. Without a text id, as with the number 7 or an array
// in place of the object, fromJson gives an empty optional and does not throw.
TEST(ManifestPaxReading, AnIdAloneGivesAnAdultWithEveryDefault)
{
    const auto p = ManifestPax::fromJson(manifestJson(R"({"id":"p1"})"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->category, PaxCategory::adult);
    EXPECT_EQ(p->name, "");
    EXPECT_EQ(p->massKg, Number(0));
    EXPECT_FALSE(p->seat);
    EXPECT_EQ(p->fromStop, 0);
    EXPECT_FALSE(p->toStop);
    // Comparing the whole text also fixes the key order. Seat and stops are left out while unset,
    // but name, mass and document count are written even at their defaults.
    EXPECT_EQ(JsonText::serialize(p->toJson()), R"({"id":"p1","name":"","category":"adult","massKg":0,"documents":0})");
    EXPECT_FALSE(ManifestPax::fromJson(manifestJson(R"({"id":7})")));
    EXPECT_FALSE(ManifestPax::fromJson(manifestJson(R"(["p1"])")));
}

// A present field of the wrong JSON kind throws instead of falling back on its default. Otherwise
// a mass stored as the text "80" would read as 0 kg without notice.
TEST(ManifestPaxReading, AValueOfTheWrongKindFailsTheWholeManifest)
{
    const char* wrong[] = {
        R"({"id":"p1","name":3})",         R"({"id":"p1","checkedIn":"true"})", R"({"id":"p1","massKg":"80"})",
        R"({"id":"p1","category":1})",     R"({"id":"p1","toStop":"2"})",       R"({"id":"p1","withAdultId":false})",
    };
    for (const char* text : wrong) {
        EXPECT_THROW(ManifestPax::fromJson(manifestJson(text)), RecordFormatError) << text;
        // A good entry stands before the bad one, so this shows that the passengers already read
        // are not returned either.
        const Json list = manifestJson((std::string(R"([{"id":"ok"},)") + text + "]").c_str());
        EXPECT_THROW(ManifestPax::listFromJson(list), RecordFormatError) << text;
    }
    // An entry without a text id is only left out.
    EXPECT_EQ(ManifestPax::listFromJson(manifestJson(R"([{"id":"a"},{"name":"no id"},{"id":"b"}])")).size(), 2);
}

TEST(ManifestPaxWriting, OnlySetValuesAreWrittenAndNumbersKeepTheirKind)
{
    const auto p = ManifestPax::fromJson(manifestJson(
        R"({"id":"p2","name":"Ada","category":"child","declaredKg":31.5,"massKg":41,"fromStop":0,"toStop":0,)"
        R"("checkedIn":true,"noShow":false,"gender":"M","docType":"CI","docNumber":"AB123","docExpiry":"2027-03-05"})"));
    ASSERT_TRUE(p);
    const JsonObject out = p->toJson();
    // A fromStop of 0 is the default and is not written. An unset toStop is different from 0, so 0
    // counts as a set value and has to survive.
    EXPECT_FALSE(out.contains("fromStop"));
    EXPECT_EQ(out.at("toStop"), Json(0));
    EXPECT_FALSE(out.contains("noShow"));
    EXPECT_EQ(out.at("checkedIn"), Json(true));
    // 31.5 stays a double and 41 an integer, so reading and writing a record does not change the
    // kind of its numbers.
    EXPECT_TRUE(out.at("declaredKg").is_double());
    EXPECT_TRUE(out.at("massKg").is_int64());
    EXPECT_EQ(ManifestPax::fromJson(out)->toJson(), out);
    EXPECT_EQ(p->categoryCode(), "CH/M");
    // The expiry is stored year first and shown day first.
    EXPECT_EQ(p->documentLabel(), "CI: AB123 · 05/03/2027");
}

// The code is the category's short form, with a slash and the gender only when one is given. The
// document line joins type, number and expiry and skips what is missing, so a type alone still
// ends in its colon.
TEST(ManifestPaxWriting, CategoryCodesAndDocumentLines)
{
    struct Case {
        const char* json;
        const char* code;
        const char* document;
    } cases[] = {
        {R"({"id":"a"})", "AD", ""},
        {R"({"id":"a","category":"infant","gender":"F","docExpiry":"2027-03-05"})", "INF/F", "05/03/2027"},
        {R"({"id":"a","docType":"CI"})", "AD", "CI:"},
        {R"({"id":"a","docNumber":"X9"})", "AD", "X9"},
    };
    for (const Case& c : cases) {
        const auto p = ManifestPax::fromJson(manifestJson(c.json));
        EXPECT_EQ(p->categoryCode(), c.code) << c.json;
        EXPECT_EQ(p->documentLabel(), c.document) << c.json;
    }
}

// Each mass is judged alone: 400 and the text "40" fall back to 96 and 35, and so does -1, but 0
// is a valid mass and stays. A table with confirmedBy but no confirmedAt is still a draft. A value
// that is no object gives the full defaults, which are not a draft.
TEST(PaxStandardMassesReading, EachMassFallsBackOnItsOwnAndATableWithoutConfirmationIsADraft)
{
    struct Case {
        const char* json;
        Number adult;
        Number child;
        bool draft;
    } cases[] = {
        {R"("none")", 96, 35, false},
        {R"({"adultKg":90})", 90, 35, true},
        {R"({"adultKg":400,"childKg":"40"})", 96, 35, true},
        {R"({"adultKg":0,"childKg":39.5,"confirmedBy":"u-1","confirmedAt":"2026-01-01T00:00:00Z"})", 0, 39.5, false},
        {R"({"adultKg":-1,"confirmedBy":"u-1"})", 96, 35, true},
    };
    for (const Case& c : cases) {
        const PaxStandardMasses m = PaxStandardMasses::fromJson(manifestJson(c.json));
        EXPECT_EQ(m.adultKg, c.adult) << c.json;
        EXPECT_EQ(m.childKg, c.child) << c.json;
        EXPECT_EQ(m.isDraft(), c.draft) << c.json;
        // No row names these two masses, so they must hold their defaults whatever happens to the
        // others.
        EXPECT_EQ(m.femaleKg, Number(78)) << c.json;
        EXPECT_EQ(m.allowanceKg, Number(10)) << c.json;
    }
    // With no table set by the test, the lookup gives default masses that carry a confirmation.
    LineFixture fx;
    EXPECT_EQ(JsonText::serialize(LineFlightLookups::paxStandardMasses(fx.store).toJson()),
              R"({"adultKg":96,"femaleKg":78,"childKg":35,"infantKg":0,"allowanceKg":10,"confirmedBy":"company","confirmedAt":"2026-10-21T22:56:03Z"})");
    // A stored table borrows the missing masses from the defaults but not their confirmation, and
    // the two empty confirmation keys are left out of the text.
    fx.setting("paxStandardMasses", manifestJson(R"({"infantKg":12})"));
    EXPECT_EQ(JsonText::serialize(LineFlightLookups::paxStandardMasses(fx.store).toJson()),
              R"({"adultKg":96,"femaleKg":78,"childKg":35,"infantKg":12,"allowanceKg":10})");
}

// Planning and seeing are separate rights: the desk sees passengers without planning, and a crew
// member sees only those of a flight whose day and helicopter match the crew member's own duty.
TEST(BookingRulesPassengers, OnlyPlannersTheDeskAndTheFlightsOwnCrewSeePassengers)
{
    LineFixture fx;
    fx.person("u-office", JsonArray{"secretary"});
    fx.person("u-desk", JsonArray{"other"}, {{"terminalStaff", true}});
    // The flag is given as text here. Only a true boolean makes someone terminal staff, so this
    // person gets neither right.
    fx.person("u-fake", JsonArray{"other"}, {{"terminalStaff", "true"}});
    fx.person("u-crew", JsonArray{"pilot"});
    fx.person("u-other", JsonArray{"pilot"});
    fx.person("u-soft", JsonArray{"softwareSpecialist"});
    fx.flight("lineFlight:1", {{"departAt", lineUtc(2026, 6, 1, 9, 0)}, {"helicopterId", "h1"}});
    fx.flight("lineFlight:noheli", {{"departAt", lineUtc(2026, 6, 1, 9, 0)}});
    fx.duty("duty:1", "act", "2026-06-01", "day", {{"helicopterId", "h1"}, {"crew.commander", seat("u-crew")}});
    // The other pilot is on a duty of the day, but with another helicopter.
    fx.duty("duty:2", "act", "2026-06-01", "day", {{"helicopterId", "h2"}, {"crew.commander", seat("u-other")}});
    // Same helicopter but the next day. The other pilot thus matches the flight once by day and
    // once by helicopter, never by both in one duty.
    fx.duty("duty:3", "act", "2026-06-02", "day", {{"helicopterId", "h1"}, {"crew.commander", seat("u-other")}});
    const LineFlight flight = fx.flightView("lineFlight:1");
    const LineFlight noHeli = fx.flightView("lineFlight:noheli");
    struct Case {
        const char* person;
        bool plans;
        bool sees;
    } cases[] = {
        {"u-office", true, true}, {"u-soft", true, true},   {"u-desk", false, true},
        {"u-fake", false, false}, {"u-crew", false, true}, {"u-other", false, false},
    };
    for (const Case& c : cases) {
        const Person p(*fx.store.get(c.person));
        EXPECT_EQ(BookingRules::canPlan(p), c.plans) << c.person;
        EXPECT_EQ(BookingRules::canSeePassengers(p, flight, fx.store), c.sees) << c.person;
    }
    // A flight without a helicopter cannot be matched to a duty, so even the commander on duty
    // that day is refused.
    EXPECT_FALSE(BookingRules::canSeePassengers(Person(*fx.store.get("u-crew")), noHeli, fx.store));
}

// An age in years gives the passenger's category: below 2 an infant, below 12 a child; the
// stored key is read exactly as written.
TEST(PaxCategoryOfAge, TheBoundariesBelongToTheOlderCategory)
{
    // A missing age counts as adult, while a negative one is simply below 2 and gives an infant.
    const std::pair<std::optional<double>, PaxCategory> ages[] = {
        {std::nullopt, PaxCategory::adult}, {-1, PaxCategory::infant}, {1.99, PaxCategory::infant}, {2, PaxCategory::child},
        {11.5, PaxCategory::child},         {11.99, PaxCategory::child}, {12, PaxCategory::adult},  {80, PaxCategory::adult},
    };
    for (const auto& [age, category] : ages)
        EXPECT_EQ(paxCategoryOfAgeYears(age), category) << (age ? std::to_string(*age) : std::string("no age"));
    // Another spelling, an empty text, a number or null is no error here: each reads as adult.
    const std::pair<Json, PaxCategory> keys[] = {
        {Json("child"), PaxCategory::child}, {Json("infant"), PaxCategory::infant}, {Json("Child"), PaxCategory::adult},
        {Json(""), PaxCategory::adult},      {Json(2), PaxCategory::adult},         {Json(), PaxCategory::adult},
    };
    for (const auto& [value, category] : keys) EXPECT_EQ(parsePaxCategory(value), category) << boost::json::serialize(value);
}

// The crew's mark takes a passenger off the flight only when its "off" is exactly true; stops
// changed alone do not, and whatever takes no one off changes nothing.
TEST(LinePaxAdjustOff, OnlyExactlyTrueTakesAPassengerOff)
{
    const std::pair<Json, bool> marks[] = {
        {Json(true), true}, {Json("true"), false}, {Json(1), false}, {Json(false), false}, {Json(), false},
    };
    for (const auto& [off, expected] : marks) {
        SCOPED_TRACE(boost::json::serialize(off));
        LineFixture f;
        // The field name is made of the flight's id and the passenger's id. The second passenger
        // only has a changed stop and must stay aboard in each row.
        f.put("duty", "d1", {{"lpax.f1.p1", JsonObject{{"off", off}}}, {"lpax.f1.p2", JsonObject{{"to", 1}}}});
        const std::optional<Duty> duty = f.dutyView("d1");
        EXPECT_EQ(LinePaxAdjust::isOff(duty, "f1", "p1"), expected);
        EXPECT_EQ(LinePaxAdjust::changed(duty, "f1", "p1"), expected) << "no stops of its own";
        EXPECT_FALSE(LinePaxAdjust::isOff(duty, "f1", "p2"));
        const QList<LoadPax> kept = LinePaxAdjust::applyAll({LoadPax{.key = "p1"}, LoadPax{.key = "p2"}}, duty, "f1");
        // This has to be an ASSERT, because back() on an empty list is not allowed.
        ASSERT_EQ(kept.size(), expected ? 1 : 2);
        EXPECT_EQ(kept.back().key, "p2");
    }
}
