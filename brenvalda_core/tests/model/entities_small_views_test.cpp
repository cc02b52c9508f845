/*
 * Checks the smaller views over stored records (bases, legs, landing sites, the hangar, forms,
 * notifications, settings) and the value types beside them, such as photo credits, lid presets and
 * linked values. Where a store is needed, EntityFixture writes loose JSON fields and a view or a
 * Lookups or HangarLookups call reads them back. The expectations fix how loose input is
 * normalised, what a missing or unreadable field falls back to, and the order in which lists come
 * out. Expected JSON is compared as text, so the order of its keys counts as well.
 */
#include "support/entity_fixture.h"
#include "model/hangar.h"
#include "model/landing_site.h"
#include "model/lookups.h"
#include "model/notification.h"
#include "model/sample_data.h"
#include "model/settings.h"

#include <gtest/gtest.h>

TEST(EntityBase, ActiveOrderAndTexts)
{
    EntityFixture f;
    struct Case {
        JsonObject fields;
        bool active;
        int order;
    } cases[] = {
        {{}, true, 0},
        {{{"active", false}}, false, 0},
        {{{"active", "false"}}, true, 0},
        {{{"active", true}, {"_deleted", true}}, false, 0},
        {{{"order", 3.9}}, true, 3},
        {{{"order", "-2,5"}}, true, -2},
        {{{"order", "first"}}, true, 0},
        {{{"order", 1e12}}, true, std::numeric_limits<int>::max()},
    };
    int n = 0;
    for (const Case& c : cases) {
        const Entity e(f.put("base", QStringLiteral("b%1").arg(n), c.fields));
        EXPECT_EQ(e.active(), c.active) << "case " << n;
        EXPECT_EQ(e.order(), c.order) << "case " << n;
        // The counter moves on only here, so the failure messages above name the same case as the
        // record id.
        ++n;
    }
    // A getter of text never fails on another type: a number gives its digits, a list its JSON,
    // and a missing field an empty string.
    const Entity e(f.put("base", "t", {{"name", 12}, {"notes", JsonArray{1}}}));
    EXPECT_EQ(e.name(), "12") << "other values through their text form";
    EXPECT_EQ(e.notes(), "[1]");
    EXPECT_EQ(e.city(), "");
}

TEST(BaseView, Getters)
{
    EntityFixture f;
    const Base b(f.put("base", "b1",
                       {{"name", "Bari Palese"},
                        {"phone", " 080 123 "},
                        {"icaos", JsonArray{" libd ", "", 4, "LIBP"}},
                        {"ocEmail", " oc@x.it "},
                        {"defaultOc", ""},
                        {"cityPhoto", "blob-9"},
                        {"cityPhotoSource", JsonObject{{"author", ""}, {"license", "CC BY-SA 4.0"}}},
                        {"cityPhotoLookup", JsonObject{}},
                        {"lidStart", "120,7"}}));
    EXPECT_EQ(b.phone(), "080 123");
    // Codes are trimmed and put in capitals; the empty text and the number 4 are dropped, so four
    // entries leave two.
    EXPECT_EQ(b.icaos(), (QStringList{"LIBD", "LIBP"}));
    EXPECT_EQ(b.ocEmail(), "oc@x.it");
    EXPECT_EQ(b.defaultOcId(), std::nullopt);
    EXPECT_EQ(b.cityPhotoId(), "blob-9");
    EXPECT_EQ(b.cityPhotoCredit()->line(), "Photo: unknown author, CC BY-SA 4.0, Wikimedia Commons");
    // An empty object counts as no lookup at all, the same as a missing field.
    EXPECT_EQ(b.cityPhotoLookup(), std::nullopt);
    // Without a stored code one is made from the name, in small letters with a hyphen for the
    // space. A stored code is used as written, so "BRI" below keeps its capitals. An empty folder
    // falls back to the name.
    EXPECT_EQ(b.code(), "bari-palese");
    EXPECT_EQ(b.folder(), "Bari Palese");
    EXPECT_EQ(b.lidStart(), 120);
    const Base coded(f.put("base", "b2", {{"name", "X"}, {"code", "BRI"}, {"folder", ""}}));
    EXPECT_EQ(coded.code(), "BRI");
    EXPECT_EQ(coded.folder(), "X");
}

TEST(PhotoValues, CreditLineAndLookupJson)
{
    const auto credit = PhotoCredit::fromJson(JsonObject{{"author", "M. Neri"}, {"site", "Flickr"}});
    EXPECT_EQ(credit->line(), "Photo: M. Neri, Flickr");
    EXPECT_EQ(PhotoCredit::fromJson(JsonObject{}), std::nullopt);
    const auto lookup = PhotoLookup::fromJson(JsonObject{{"registration", "I-ABCD"}, {"status", "manual"}});
    EXPECT_TRUE(lookup->isManual());
    // The keys come out in a fixed order, and a missing time is written as empty text instead of
    // being left out.
    EXPECT_EQ(JsonText::serializeStd(lookup->toJson()), R"({"registration":"I-ABCD","at":"","status":"manual"})");
}

TEST(LegView, TimesLandingsAndPassengers)
{
    EntityFixture f;
    // The four times are written in different ways, with a point, with no separator and with one
    // hour digit, and all of them count as readable.
    const Leg complete(f.put("leg", "l1",
                             {{"blockOff", "7.05"}, {"takeoff", "0710"}, {"landing", "7:40"}, {"blockOn", "07:45"},
                              {"fob", "450,5"}, {"paxA", 2}, {"landings", 3}, {"night", true}}));
    EXPECT_TRUE(complete.timesComplete());
    EXPECT_EQ(complete.fob(), 450.5);
    EXPECT_EQ(complete.fobEnd(), std::nullopt);
    EXPECT_EQ(complete.paxAdults(), 2);
    EXPECT_EQ(complete.paxChildren(), 0);
    EXPECT_EQ(complete.landings(), 3);
    EXPECT_TRUE(complete.night());
    // One unreadable time is enough to make the leg incomplete: 25:00 is not an hour of the day.
    // With no landings field a leg still counts one landing.
    const Leg open(f.put("leg", "l2", {{"blockOff", "07:05"}, {"takeoff", "07:10"}, {"landing", "25:00"}, {"blockOn", "07:45"}}));
    EXPECT_FALSE(open.timesComplete());
    EXPECT_EQ(open.landings(), 1);
}

// The radius comes from the kind unless the record holds its own, which may be text. The display
// name adds the code in brackets only when it differs from the name, and the route name prefers
// the code, so "Bari" with LIBD shows as "Bari (LIBD)" but routes as "LIBD".
TEST(LandingSiteView, RadiusNamesAndPoint)
{
    EntityFixture f;
    struct Case {
        JsonObject fields;
        double radius;
        const char* display;
        const char* route;
    } cases[] = {
        {{{"name", "Bari"}, {"code", " LIBD "}, {"kind", "airport"}}, 2500, "Bari (LIBD)", "LIBD"},
        {{{"name", "Base"}, {"kind", "base"}}, 400, "Base", "Base"},
        {{{"name", "Field"}, {"code", "Field"}, {"kind", "weird"}, {"radius", "120"}}, 120, "Field", "Field"},
        {{{"kind", "hospital"}}, 250, "", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const LandingSite s(f.put("landingSite", QStringLiteral("s%1").arg(n++), c.fields));
        EXPECT_EQ(s.radius(), c.radius);
        EXPECT_EQ(s.displayName(), QString::fromLatin1(c.display));
        EXPECT_EQ(s.routeName(), QString::fromLatin1(c.route));
    }
    EXPECT_EQ(LandingSite(f.put("landingSite", "k", {{"kind", "weird"}})).kind(), LandingSiteKind::other);
    // A point needs both coordinates; a latitude alone gives none, not a point on longitude zero.
    EXPECT_EQ(LandingSite(f.put("landingSite", "p1", {{"lat", "41,1"}, {"lon", 16.7}})).point(), (GeoPoint{41.1, 16.7}));
    EXPECT_EQ(LandingSite(f.put("landingSite", "p2", {{"lat", 41.1}})).point(), std::nullopt);
}

TEST(HangarViews, AircraftSimulatorsAndTheirLists)
{
    EntityFixture f;
    // The ids do not follow the registrations: a0 would be first by id but is last by
    // registration. Asking for inactive aircraft adds a0 only, since a deleted record stays out of
    // the list and out of the lookup by id.
    f.put("aircraft", "a2", {{"registration", "I-B"}, {"model", "P68"}});
    f.put("aircraft", "a1", {{"registration", "I-A"}});
    f.put("aircraft", "a0", {{"registration", "i-c"}, {"active", false}});
    f.put("aircraft", "a-del", {{"registration", "I-0"}, {"_deleted", true}});
    QStringList ids;
    for (const Aircraft& a : HangarLookups::aircraftList(f.store)) ids.append(a.id());
    EXPECT_EQ(ids, (QStringList{"a1", "a2"}));
    ids.clear();
    for (const Aircraft& a : HangarLookups::aircraftList(f.store, {.includeInactive = true})) ids.append(a.id());
    EXPECT_EQ(ids, (QStringList{"a1", "a2", "a0"})) << "plain comparison: capitals first";
    EXPECT_EQ(HangarLookups::aircraft(f.store, QStringLiteral("a2"))->label(), "I-B (P68)");
    EXPECT_EQ(HangarLookups::aircraft(f.store, QStringLiteral("a-del")), std::nullopt);

    // s1 has an airport code but no position of its own, s2 has both, and s3 has half a position
    // and a code that is not known.
    f.put("simulator", "s1", {{"model", "AW169"}, {"city", " Sesto "}, {"country", "Italy"}, {"icao", " libf "}});
    f.put("simulator", "s2", {{"name", "AW139 FFS"}, {"icao", "LIBF"}, {"lat", "45,7"}, {"lon", 8.6}});
    f.put("simulator", "s3", {{"lat", 1}, {"icao", "ZZZZ"}});
    const auto s1 = HangarLookups::simulator(f.store, QStringLiteral("s1"));
    EXPECT_EQ(s1->label(), "AW169 simulator");
    EXPECT_EQ(s1->place(), "Sesto, Italy");
    // The code is trimmed and put in capitals before the airport is looked up, so " libf " finds
    // LIBF. There is no typed position to give up here, so relinking has nothing to offer.
    const Linked<GeoPoint> link1 = s1->positionLink();
    EXPECT_EQ(link1.linked, (GeoPoint{41.4329, 15.535}));
    EXPECT_EQ(link1.source, "LIBF");
    EXPECT_FALSE(link1.canRelink());
    EXPECT_EQ(s1->position(), (GeoPoint{41.4329, 15.535}));
    const auto s2 = HangarLookups::simulator(f.store, QStringLiteral("s2"));
    EXPECT_TRUE(s2->positionLink().canRelink());
    // A typed position wins over the one linked through the code, which stays available for
    // relinking.
    EXPECT_EQ(s2->position(), (GeoPoint{45.7, 8.6}));
    const auto s3 = HangarLookups::simulator(f.store, QStringLiteral("s3"));
    EXPECT_EQ(s3->label(), "Simulator");
    EXPECT_EQ(s3->position(), std::nullopt);
    EXPECT_EQ(s3->positionLink().source, "");
    ids.clear();
    for (const Simulator& s : HangarLookups::simulators(f.store)) ids.append(s.id());
    // The list follows the labels: "AW139 FFS", "AW169 simulator", "Simulator".
    EXPECT_EQ(ids, (QStringList{"s2", "s1", "s3"}));
}

TEST(LinkedValue, DescribeAndRelink)
{
    // Each value holds the linked value, then the typed one, then the name of the source.
    // Relinking is offered only when both values are there and differ: a typed LIBD over a linked
    // LIBD still reads as typed in, but there is nothing to change.
    struct Case {
        Linked<QString> value;
        const char* text;
        bool relink;
    } cases[] = {
        {{"LIBD", std::nullopt, "the duty"}, "Linked: the duty", false},
        {{"LIBD", std::nullopt, ""}, "Linked", false},
        {{std::nullopt, "LIBP", "the duty"}, "Typed in", false},
        {{"LIBD", "LIBP", "the duty"}, "Typed in · the duty says LIBD", true},
        {{"LIBD", "LIBP", ""}, "Typed in · linked value LIBD", true},
        {{"LIBD", "LIBD", ""}, "Typed in · linked value LIBD", false},
        {{std::nullopt, std::nullopt, "x"}, "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(c.value), QString::fromUtf8(c.text));
        EXPECT_EQ(c.value.canRelink(), c.relink) << c.text;
    }
}

TEST(LidPresetValue, ReadWriteAndGlobalList)
{
    EntityFixture f;
    f.put("settings", "settings",
          {{"lidPresets", JsonArray{JsonObject{{"lid", " 101 "}, {"from", " LIBD"}, {"to", "LIBP "}},
                                    JsonObject{{"lid", " "}, {"to", "X"}}, "junk", JsonObject{{"lid", "7"}, {"note", " n "}}}}});
    // The global list trims the texts and leaves out the preset with a blank lid and the entry
    // that is no object, so four entries give two. listOf, below, drops only the latter and gives
    // three.
    const QList<LidPreset> presets = Lookups::globalLidPresets(f.store);
    ASSERT_EQ(presets.size(), 2);
    EXPECT_EQ(presets[0], (LidPreset{"101", "LIBD", "LIBP", ""}));
    EXPECT_EQ(presets[0].route(), "LIBD - LIBP");
    EXPECT_EQ(presets[1].route(), "");
    // Empty fields are not written, so a preset without a route stores no from or to.
    EXPECT_EQ(JsonText::serializeStd(presets[1].toJson()), R"({"lid":"7","note":"n"})");
    EXPECT_EQ(LidPreset::listOf(*f.store.get("settings")).size(), 3);
    EntityFixture empty;
    EXPECT_TRUE(Lookups::globalLidPresets(empty.store).isEmpty());
}

TEST(FormRecordView, InputsSignaturesAndPeriodForms)
{
    EntityFixture f;
    // One record holds a whole form: inputs lie under "f." and signatures under "sig.", and the
    // view adds the prefix to the name it is asked for.
    const FormRecord form(f.put("form", "f1",
                                {{"formType", "techlog"},
                                 {"f.fuel", 450},
                                 {"sig.captain", JsonObject{{"userId", "u1"}, {"onBehalfBy", "u1"}, {"blob", ""}}},
                                 {"sig.tech", JsonObject{{"userId", "u2"}, {"at", "2024-03-05T10:00Z"}, {"onBehalfBy", "u3"}, {"blob", "b"}}},
                                 {"sig.bad", JsonObject{{"userId", ""}}},
                                 {"draft", true}}));
    EXPECT_EQ(form.input("fuel"), Json(450));
    EXPECT_TRUE(form.input("none").is_null());
    const auto captain = form.signature("captain");
    ASSERT_TRUE(captain);
    EXPECT_FALSE(captain->isOnBehalf()) << "signing for oneself is no signing on behalf";
    EXPECT_EQ(captain->blob, std::nullopt);
    EXPECT_EQ(JsonText::serializeStd(form.signature("tech")->toJson()),
              R"({"userId":"u2","at":"2024-03-05T10:00Z","onBehalfBy":"u3","blob":"b"})");
    // A signature without a signer is no signature, even though its field is there.
    EXPECT_EQ(form.signature("bad"), std::nullopt);
    EXPECT_TRUE(form.isDraft());

    // A null start or end leaves the field out, while an empty text stores it empty.
    const auto period = [&](const char* id, const char* start, const char* end, const char* shift) {
        JsonObject fields{{"formType", "weekly"}, {"activityId", "a1"}, {"shift", shift}};
        if (start) fields["startDate"] = start;
        if (end) fields["endDate"] = end;
        f.put("form", QString::fromLatin1(id), fields);
    };
    period("p1", "2024-03-01", "2024-03-07", "day");
    period("p2", "2024-03-08", "", "day");
    period("p3", "2024-03-08", "2024-03-14", "night");
    period("p4", nullptr, nullptr, "day");
    period("p5", "2024-02-20", "2024-02-29", "extra");
    // p3 is left out as a night form and p4 because it has no start date. The other three match,
    // p5 through its shift "extra".
    QStringList ids;
    for (const FormRecord& r : Lookups::periodForms(f.store, "a1", "weekly", Shift::day)) ids.append(r.id());
    EXPECT_EQ(ids, (QStringList{"p2", "p1", "p5"})) << "newest start first; \"extra\" reads as day";
    // The 5th lies between the first and last day of p1, and p2 starts only on the 8th. In June p1
    // is long over, while p2 has no end and still covers the day.
    EXPECT_EQ(Lookups::periodFormCovering(f.store, "a1", "weekly", "2024-03-05", Shift::day)->id(), "p1");
    EXPECT_EQ(Lookups::periodFormCovering(f.store, "a1", "weekly", "2024-06-05", Shift::day)->id(), "p2") << "open end";
    // p1 covers this date but is a day form, and the night form p3 starts a week later.
    EXPECT_EQ(Lookups::periodFormCovering(f.store, "a1", "weekly", "2024-03-01", Shift::night), std::nullopt);
}

TEST(NotificationView, NewFieldsAndReading)
{
    const QDateTime now(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
    const FieldChanges fields = AppNotification::fields(
        {.userId = "u1", .kind = NotificationKind::roster, .title = "Roster changed", .body = "", .link = "roster",
         .recordId = std::nullopt, .by = "u2", .byName = "", .dates = {"2024-03-06"}},
        now);
    // The empty body, the missing record id and the empty byName write no field. The time comes
    // from the argument, not from the clock, which is what lets the test expect an exact value.
    QStringList keys;
    for (const auto& [k, v] : fields) keys.append(k);
    EXPECT_EQ(keys, (QStringList{"userId", "kind", "title", "link", "by", "dates", "at"}));
    EXPECT_EQ(*fields.find(u"at"), Json("2024-03-05T10:00:00.000Z"));
    EXPECT_TRUE(AppNotification::newIdFor().startsWith("notification:"));

    EntityFixture f;
    f.store.patch("notification", "n1", fields);
    const AppNotification n(*f.store.get("n1"));
    EXPECT_EQ(n.kind(), NotificationKind::roster);
    EXPECT_FALSE(n.read());
    EXPECT_EQ(n.at(), now);
    EXPECT_EQ(n.tab(), "roster");
}

TEST(GlobalSettingsTest, SignatureSettings)
{
    EntityFixture f;
    EXPECT_FALSE(GlobalSettings::signAllGesture(f.store));
    // With no settings record the mode is preset. An unknown value gives the same, and the names
    // are matched by case, so "DrawForOthers" at the end is not drawForOthers.
    EXPECT_EQ(GlobalSettings::signatureMode(f.store), SignatureMode::preset);
    f.put("settings", "settings", {{"gsSignAllGesture", true}, {"gsSignatureMode", "drawForOthers"}});
    EXPECT_TRUE(GlobalSettings::signAllGesture(f.store));
    EXPECT_EQ(GlobalSettings::signatureMode(f.store), SignatureMode::drawForOthers);
    f.put("settings", "settings", {{"gsSignatureMode", "DrawForOthers"}});
    EXPECT_EQ(GlobalSettings::signatureMode(f.store), SignatureMode::preset);
}

TEST(SampleDataValues, ByFieldKind)
{
    EXPECT_EQ(SampleData::text("Remarks"), "[Sample] Remarks");
    EXPECT_EQ(SampleData::multiline("Notes"), "[Sample] Notes: demo text for a demonstration, not a real record.");
    EXPECT_EQ(SampleData::date(QDate(2024, 3, 5)), "2024-03-05");
    EXPECT_EQ(SampleData::time(), "10:30");
    EXPECT_EQ(SampleData::choice({"A", "B"}), "A");
    EXPECT_EQ(SampleData::choice({}), std::nullopt);
    // The number depends on the field name alone as far as a caller can tell: asking twice for
    // "fuel" gives the same value, from 1 to 99.
    const int n = SampleData::number("fuel");
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 99);
    EXPECT_EQ(SampleData::number("fuel"), n);
}

// A team already painted in the roster keeps its colour. Otherwise the first free palette colour
// is taken: for u9 the first one is in use by r2, and the second is free because r3 is deleted.
TEST(TeamColour, PaintedTeamsShareAndSpreadColours)
{
    EntityFixture f;
    EXPECT_EQ(Lookups::teamColorFor(f.store, "u1,u2"), 0xFF1E88E5u);
    f.put("roster", "r0", {{"paintedTeam", "u7"}});
    f.put("roster", "r1", {{"paintedTeam", "u1,u2"}, {"teamColor", 0xFFD81B60LL}});
    f.put("roster", "r2", {{"paintedTeam", "u3"}, {"teamColor", 0xFF1E88E5LL}});
    f.put("roster", "r3", {{"paintedTeam", "u4"}, {"teamColor", 0xFF43A047LL}, {"_deleted", true}});
    EXPECT_EQ(Lookups::teamColorFor(f.store, "u1,u2"), 0xFFD81B60u);
    EXPECT_EQ(Lookups::teamColorFor(f.store, "u9"), 0xFF43A047u) << "the first colour no live roster uses";
}

TEST(RosterFields, KeyAndExtraFields)
{
    EntityFixture f;
    const auto a = Activity(f.put("activity", "a1", {{"baseId", "b1"}}), std::nullopt);
    QStringList keys;
    for (const auto& [k, v] : Roster::keyFields(a, "2024-03-05", Shift::night)) keys.append(k + u'=' + toQString(JsonText::serializeStd(v)));
    EXPECT_EQ(keys, (QStringList{R"(baseId="b1")", R"(activityId="a1")", R"(date="2024-03-05")", R"(shift="night")"}));
    // An extra duty is marked twice, by its shift and by a flag. A blank lid writes no lidStart,
    // and " 12 " is stored trimmed, as text.
    const FieldChanges extra = Roster::extraFields(a, "2024-03-05", "", "", "", "  ");
    EXPECT_FALSE(extra.contains(u"lidStart"));
    EXPECT_EQ(*extra.find(u"shift"), Json("extra"));
    EXPECT_EQ(*extra.find(u"extra"), Json(true));
    EXPECT_EQ(*Roster::extraFields(a, "d", "n", "s", "e", " 12 ").find(u"lidStart"), Json("12"));
}

TEST(TeamColour, LeastUsedWhenThePaletteIsTaken)
{
    EntityFixture f;
    const quint32 palette[] = {0xFF1E88E5, 0xFF43A047, 0xFFF4511E, 0xFF8E24AA, 0xFF00ACC1,
                               0xFFFDD835, 0xFFD81B60, 0xFF6D4C41, 0xFF3949AB, 0xFF7CB342};
    // Eight colours are used twice and two only once, so no palette colour is free. Of the two the
    // third in the palette wins over the ninth. The rosters belong to team "t", so "new" has no
    // colour to take over.
    int n = 0;
    for (quint32 c : palette)
        for (int k = 0; k < (c == 0xFFF4511E || c == 0xFF3949AB ? 1 : 2); ++k)
            f.put("roster", QStringLiteral("r%1").arg(n++), {{"paintedTeam", "t"}, {"teamColor", static_cast<qint64>(c)}});
    EXPECT_EQ(Lookups::teamColorFor(f.store, "new"), 0xFFF4511Eu) << "the earlier of the two least used";
}
