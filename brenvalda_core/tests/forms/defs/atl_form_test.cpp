#include "model/lookups.h"
#include "support/form_defs_fixture.h"

#include "forms/defs/atl_form.h"
#include "model/ids.h"

#include <gtest/gtest.h>

namespace {

struct AtlFixture : FormDefsFixture {
    QString atlId() const { return "form:atl:" + dutyId; }
    FormContext atl() { return daily("atl"); }
    void doneCheck(const QString& day = "2024-03-05", JsonObject more = {})
    {
        more["done"] = true;
        put("dailyCheck", "dailyCheck:heli:" + day, more);
    }
    // An earlier duty of the same helicopter with its technical log page typed in.
    QString earlierPage(const QString& date, const QString& shift, const JsonObject& inputs, JsonObject duty = {})
    {
        const QString id = "duty:act:" + date + ":" + shift;
        duty["activityId"] = "act";
        duty["date"] = toJson(date);
        duty["shift"] = toJson(shift);
        duty["helicopterId"] = "heli";
        put("duty", id, duty);
        JsonObject fields;
        for (const auto& [k, v] : inputs) fields["f." + std::string(k)] = v;
        put("form", "form:atl:" + id, fields);
        return id;
    }
};

} // namespace

TEST(AtlForm, TakesItsDefaultsFromTheDutyItsLegsAndItsHelicopter)
{
    AtlFixture f;
    const FormContext ctx = f.atl();
    EXPECT_EQ(ctx.text("registration"), "I-BRVA");
    EXPECT_EQ(ctx.text("acType"), "AW169");
    EXPECT_EQ(ctx.text("date"), "2024-03-05");
    EXPECT_EQ(ctx.text("base"), "HEMS Trento");
    EXPECT_EQ(ctx.text("pic"), "Anna Rossi");
    EXPECT_EQ(ctx.text("ar"), "Marco Fontana");
    EXPECT_EQ(ctx.signerOf("ar_sig"), "ar");
    EXPECT_EQ(ctx.signerOf("accept_sig"), "cap");
    EXPECT_EQ(ctx.text("lid"), "1201, 1202");
    EXPECT_TRUE(ctx.checked("vfr"));
    EXPECT_FALSE(ctx.checked("vfrN"));
    EXPECT_TRUE(ctx.checked("hems"));
    EXPECT_EQ(ctx.text("fuelLast"), "500");
    EXPECT_EQ(ctx.text("fuelTotal"), "500");
    // 30 and 35 minutes take-off to landing; block times do not count.
    EXPECT_EQ(ctx.text("afHrsDay"), "1:05");
    EXPECT_EQ(ctx.text("e1HrsDay"), "1:05");
    EXPECT_EQ(ctx.text("e2HrsDay"), "1:05");
    EXPECT_EQ(ctx.text("afLdgsDay"), "3");
    EXPECT_EQ(ctx.text("e1StartDay"), "2");
    EXPECT_EQ(ctx.text("company"), "Brenvalda S.r.l.");
    EXPECT_FALSE(ctx.text("part145").isEmpty());
    // The first page of the helicopter carries nothing over.
    for (const char* key : {"atlNumber", "page", "pageOf", "afHrsPrev", "afHrsTotal", "afLdgsTotal"})
        EXPECT_EQ(ctx.text(key), "") << key;
    EXPECT_EQ(f.atl().formType().fileName(f.atl(), f.now), "hems-TN_2024-03-05_070500_ATL.pdf");
}

TEST(AtlForm, SettingsRecordNamesTheCompanyAndItsApproval)
{
    AtlFixture f;
    f.put("settings", "settings", {{"companyName", "Elicompany SpA"}, {"part145Auth", "IT.145.0001"}});
    EXPECT_EQ(f.atl().text("company"), "Elicompany SpA");
    EXPECT_EQ(f.atl().text("part145"), "IT.145.0001");
}

TEST(AtlForm, IsReadyOnceTheDailyCheckIsDoneAndTheCommanderAccepted)
{
    AtlFixture f;
    FormStatus st = f.atl().formType().status(f.atl());
    EXPECT_FALSE(st.ready);
    EXPECT_TRUE(st.missing.contains("Maintenance daily inspection: Daily check (Maintenance tab)")) << st.missing.join("|").toStdString();

    // A withdrawn check still leaves the page incomplete.
    f.put("dailyCheck", "dailyCheck:heli:2024-03-05", {{"done", false}, {"doneByName", "Tecnico"}});
    EXPECT_EQ(f.atl().text("dailyCheck"), "");
    f.doneCheck("2024-03-05", {{"doneByName", "Paolo Tecnico"}, {"doneAt", "2024-03-05T06:05:00Z"}});
    EXPECT_EQ(f.atl().text("dailyCheck"), "Done by Paolo Tecnico at 07:05");
    st = f.atl().formType().status(f.atl());
    EXPECT_TRUE(st.ready) << st.missing.join("|").toStdString();
    EXPECT_FALSE(st.complete);
    EXPECT_TRUE(st.optionalMissing.contains("Pilot pre-flight inspection and A/C acceptance: Pre-flight inspection signature - signature of Anna Rossi"))
        << st.optionalMissing.join("|").toStdString();

    f.input(f.atlId(), "partM", true);
    f.sign(f.atlId(), "pilot_sig", "cap", "cap");
    f.sign(f.atlId(), "accept_sig", "cap", "cap");
    st = f.atl().formType().status(f.atl());
    EXPECT_TRUE(st.complete) << st.optionalMissing.join("|").toStdString();
}

TEST(AtlForm, WithoutCommanderTheAcceptanceHasNobodyAssigned)
{
    AtlFixture f;
    f.put("duty", f.dutyId, {{"crew.commander", nullptr}});
    const FormStatus st = f.atl().formType().status(f.atl());
    EXPECT_TRUE(st.optionalMissing.contains(
        "Pilot pre-flight inspection and A/C acceptance: Pilot-in-command A/C acceptance - nobody assigned"))
        << st.optionalMissing.join("|").toStdString();
}

TEST(AtlForm, DailyCheckLineTable)
{
    struct Case {
        JsonObject check;
        const char* line;
    };
    const Case cases[] = {
        {{{"done", true}}, "Done"},
        {{{"done", true}, {"doneAt", "2024-03-05T06:05:00Z"}}, "Done at 07:05"},
        {{{"done", true}, {"doneByName", "Ugo"}}, "Done by Ugo"},
        {{{"done", true}, {"doneAt", "not a time"}}, "Done"},
        {{{"done", "true"}}, ""},
        {{{"done", true}, {"_deleted", true}}, ""},
    };
    for (const Case& c : cases) {
        AtlFixture f;
        f.put("dailyCheck", "dailyCheck:heli:2024-03-05", c.check);
        EXPECT_EQ(f.atl().text("dailyCheck"), c.line) << JsonText::serializeStd(c.check);
    }
    // A form without a helicopter never finds one.
    AtlFixture f;
    f.doneCheck();
    f.put("duty", f.dutyId, {{"helicopterId", nullptr}});
    EXPECT_EQ(f.atl().text("dailyCheck"), "");
}

TEST(AtlForm, CarriesBookPageAndCountersOverFromTheHelicoptersPreviousPage)
{
    AtlFixture f;
    f.earlierPage("2024-03-03", "day", {{"atlNumber", "43"}, {"page", 12}});
    f.earlierPage("2024-03-04", "day",
                  {{"atlNumber", "44"}, {"page", 49}, {"pageOf", 50}, {"afHrsPrev", "1234:30"}, {"afLdgsPrev", 1200}});
    const FormContext ctx = f.atl();
    EXPECT_EQ(ctx.text("atlNumber"), "44");
    EXPECT_EQ(ctx.text("page"), "50");
    EXPECT_EQ(ctx.text("pageOf"), "50");
    // The previous page had no legs: its totals are its previous values.
    EXPECT_EQ(ctx.text("afHrsPrev"), "1234:30");
    EXPECT_EQ(ctx.text("afHrsTotal"), "1235:35");
    EXPECT_EQ(ctx.text("afLdgsPrev"), "1200");
    EXPECT_EQ(ctx.text("afLdgsTotal"), "1203");
    // Not carried: nothing typed for the engines.
    EXPECT_EQ(ctx.text("e1HrsTotal"), "");

    // After the last page of the book there is no page number.
    f.input("form:atl:duty:act:2024-03-04:day", "page", 50);
    EXPECT_EQ(f.atl().text("page"), "");
    // The chain runs back until a typed value.
    f.input("form:atl:duty:act:2024-03-04:day", "atlNumber", nullptr);
    EXPECT_EQ(f.atl().text("atlNumber"), "43");
}

TEST(AtlForm, PreviousPageIsTheLatestEarlierDutyOfTheHelicopter)
{
    AtlFixture f;
    // The night page of the same date carries from the day page, not the reverse.
    const QString night = f.earlierPage("2024-03-05", "night", {{"atlNumber", "N"}});
    EXPECT_EQ(f.atl().text("atlNumber"), "");
    EXPECT_EQ(formContext(f.store, "form:atl:" + night, f.now)->text("atlNumber"), "N");
    f.input(f.atlId(), "atlNumber", "D");
    f.store.patch("form", "form:atl:" + night, FieldChanges::fromJson({{"f.atlNumber", nullptr}}));
    EXPECT_EQ(formContext(f.store, "form:atl:" + night, f.now)->text("atlNumber"), "D");

    // Archived duties count, deleted ones and other helicopters do not.
    AtlFixture g;
    g.earlierPage("2024-03-02", "day", {{"atlNumber", "old"}});
    g.earlierPage("2024-03-03", "day", {{"atlNumber", "archived"}}, {{"archivedFrom", "duty:x"}});
    EXPECT_EQ(g.atl().text("atlNumber"), "archived");
    g.earlierPage("2024-03-04", "day", {{"atlNumber", "deleted"}}, {{"_deleted", true}});
    g.put("duty", "duty:other:2024-03-04:night", {{"activityId", "act"}, {"date", "2024-03-04"}, {"shift", "night"},
                                                  {"helicopterId", "other-heli"}});
    g.put("form", "form:atl:duty:other:2024-03-04:night", {{"f.atlNumber", "other"}});
    EXPECT_EQ(g.atl().text("atlNumber"), "archived");
}

TEST(AtlForm, CounterTotalsTable)
{
    struct Case {
        const char* counter;
        Json prev;
        Json day;
        const char* total;
    };
    const Case cases[] = {
        {"afHrs", "1234:30", "1:35", "1236:05"},
        {"afHrs", "1234", "1:35", ""},
        {"afHrs", "10.45", "0:30", "11:15"},
        // The minutes are not limited below 60; the day comes from the legs (1:05).
        {"afHrs", "1:75", nullptr, "3:20"},
        {"afHrs", "", "1:00", ""},
        {"afLdgs", 1200, 4, "1204"},
        {"afLdgs", "1200,6", "", "1201"},
        {"e1Start", "x", 2, ""},
    };
    for (const Case& c : cases) {
        AtlFixture f;
        f.input(f.atlId(), QString(c.counter) + "Prev", c.prev);
        if (!c.day.is_null()) f.input(f.atlId(), QString(c.counter) + "Day", c.day);
        EXPECT_EQ(f.atl().text(QString(c.counter) + "Total"), c.total)
            << c.counter << " " << JsonText::serializeStd(c.prev);
    }
    // A duty without legs leaves the day counters empty; the total equals the previous value.
    AtlFixture f;
    f.put("form", "flight-1", {{"_deleted", true}});
    f.input(f.atlId(), "afLdgsPrev", 1200);
    EXPECT_EQ(f.atl().text("afLdgsDay"), "");
    EXPECT_EQ(f.atl().text("afLdgsTotal"), "1200");
    EXPECT_EQ(AtlForm::hm(125), "2:05");
    EXPECT_EQ(AtlForm::hm(6000), "100:00");
}

TEST(AtlForm, UpliftedFuelSumsTheHelicoptersUpliftsOfTheLocalDay)
{
    AtlFixture f;
    f.put("fuel", "u1", {{"helicopterId", "heli"}, {"at", "2024-03-05T07:30:00Z"}, {"kg", 300}});
    f.put("fuel", "u2", {{"helicopterId", "heli"}, {"at", "2024-03-05T12:00:00Z"}, {"liters", 250}});
    // The evening before in local time, and another helicopter.
    f.put("fuel", "u3", {{"helicopterId", "heli"}, {"at", "2024-03-04T22:30:00Z"}, {"kg", 999}});
    f.put("fuel", "u4", {{"helicopterId", "other"}, {"at", "2024-03-05T10:00:00Z"}, {"kg", 999}});
    f.put("fuel", "u5", {{"helicopterId", "heli"}, {"at", "later"}, {"kg", 999}});
    EXPECT_EQ(f.atl().text("fuelUplifted"), "500");
    EXPECT_EQ(f.atl().text("fuelTotal"), "1000");
    // A typed total is ignored: it is computed.
    f.input(f.atlId(), "fuelTotal", 1);
    f.input(f.atlId(), "fuelLast", "350,5");
    EXPECT_EQ(f.atl().text("fuelTotal"), "850.5");
}

TEST(AtlLegRow, RowsTable)
{
    struct Case {
        JsonObject leg;
        std::optional<QString> takeoff;
        std::optional<int> flight;
        int landings;
    };
    const Case cases[] = {
        {{{"takeoff", "23:50"}, {"landing", "00:20"}}, "23:50", 30, 1},
        {{{"takeoff", "25:10"}, {"landing", "00:20"}}, std::nullopt, std::nullopt, 1},
        {{{"takeoff", "7.5"}, {"landing", "07:35"}}, "07:05", 30, 1},
        {{{"takeoff", "0905"}, {"landing", "10:15"}, {"landings", 3}}, "09:05", 70, 3},
        {{{"takeoff", "09:05"}}, "09:05", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        FormDefsFixture f;
        JsonObject fields = c.leg;
        fields["flightId"] = "flight-x";
        f.put("leg", "leg-x", fields);
        const AtlLegRow row = AtlLegRow::of(*Lookups::leg(f.store, "leg-x"), f.store);
        EXPECT_EQ(row.takeoff, c.takeoff) << JsonText::serializeStd(c.leg);
        EXPECT_EQ(row.flightMinutes, c.flight) << JsonText::serializeStd(c.leg);
        EXPECT_EQ(row.landings, c.landings);
    }
    EXPECT_EQ(AtlLegRow::totals({}), std::make_pair(0, 0));
    EXPECT_EQ(AtlLegRow::duration(0), "0:00");
    EXPECT_EQ(AtlLegRow::duration(std::nullopt), "");
    EXPECT_TRUE(AtlDefects::of(FormDefsFixture().daily("atl")).isEmpty());

    FormDefsFixture f;
    const QList<AtlLegRow> rows = AtlLegRow::ofDuty(f.store, f.dutyId);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].pax, 2);
    EXPECT_EQ(rows[1].takeoff, "09:15");
    EXPECT_EQ(rows[1].blockOff, "09:10");
    EXPECT_EQ(rows[1].fob, 420.5);
    EXPECT_EQ(AtlLegRow::totals(rows), std::make_pair(65, 85));
}
