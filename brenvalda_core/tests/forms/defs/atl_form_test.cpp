#include "model/lookups.h"
#include "support/form_defs_fixture.h"

#include "forms/defs/atl_form.h"
#include "forms/defs/def_common.h"
#include "model/ids.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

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
        // No total from what is no number, written as one ("nan", "inf") or not.
        {"afLdgs", "nan", 4, ""},
        {"e1Start", "12", "-inf", ""},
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

namespace {

// The carried values as a page of the technical log defines them, step by step: typed on the
// page, else worked out from the helicopter's latest earlier page, found among all duties.
struct AtlByDefinition {
    const RecordLookup& store;

    std::optional<Duty> previous(const Duty& own) const
    {
        std::optional<Duty> chosen;
        for (const Duty& d : Lookups::duties(store, {.includeArchived = true})) {
            if (d.id() == own.id() || d.helicopterId() != own.helicopterId() || !AtlForm::isBefore(d, own)) continue;
            if (!chosen || AtlForm::isBefore(*chosen, d)) chosen = d;
        }
        return chosen;
    }

    static QString text(const Json& v) { return FormContext::valueText(v); }
    static Json textOrNull(const QString& t) { return t.isEmpty() ? Json(nullptr) : toJson(t); }

    Json day(const Duty& d, const QString& counter) const
    {
        const Json typed = formContext(store, "form:atl:" + d.id())->input(counter + "Day");
        if (!typed.is_null()) return typed;
        const QList<AtlLegRow> rows = AtlLegRow::ofDuty(store, d.id());
        if (rows.isEmpty()) return nullptr;
        if (AtlForm::isHours(counter)) return toJson(AtlForm::hm(AtlLegRow::totals(rows).first));
        qint64 n = 0;
        for (const AtlLegRow& r : rows) n += counter == "afLdgs" ? r.landings : 1;
        return Json(n);
    }

    Json total(const Duty& d, const QString& counter) const
    {
        const QString prev = text(value(d, counter + "Prev"));
        const QString today = text(day(d, counter));
        if (prev.isEmpty()) return nullptr;
        if (AtlForm::isHours(counter)) {
            const auto p = AtlForm::minutes(prev);
            const auto t = today.isEmpty() ? std::optional<int>(0) : AtlForm::minutes(today);
            return p && t ? toJson(AtlForm::hm(*p + *t)) : Json(nullptr);
        }
        bool okPrev = false;
        bool okDay = true;
        const double p = QString(prev).replace(',', '.').toDouble(&okPrev);
        const double t = today.isEmpty() ? 0 : QString(today).replace(',', '.').toDouble(&okDay);
        return okPrev && okDay ? Json(qint64(std::llround(p + t))) : Json(nullptr);
    }

    Json value(const Duty& d, const QString& key) const
    {
        if (key.endsWith("Total")) return total(d, key.chopped(5));
        const Json typed = formContext(store, "form:atl:" + d.id())->input(key);
        if (!typed.is_null()) return typed;
        const std::optional<Duty> prev = previous(d);
        if (!prev) return nullptr;
        if (key == "atlNumber") return textOrNull(text(value(*prev, key)));
        if (key == "pageOf") return FormDefs::numberOrNull(FormContext::valueNumber(value(*prev, key)));
        if (key == "page") {
            const auto p = FormContext::valueNumber(value(*prev, "page"));
            const auto q = FormContext::valueNumber(value(*prev, "pageOf"));
            if (!p || (q && *p + 1 > *q)) return nullptr;
            return Json(*p + 1);
        }
        return textOrNull(text(value(*prev, key.chopped(4) + "Total")));
    }
};

struct AtlChainFixture : AtlFixture {
    int legs = 0;

    // A duty of the helicopter with one flight whose legs took off and landed at the times.
    QString dutyOn(const QString& date, const QString& shift, std::initializer_list<std::pair<const char*, const char*>> flown,
                   JsonObject more = {}, const QString& suffix = {})
    {
        const QString id = "duty:act:" + date + ":" + shift + suffix;
        more["activityId"] = "act";
        more["date"] = toJson(date);
        more["shift"] = toJson(shift);
        if (!more.contains("helicopterId")) more["helicopterId"] = "heli";
        put("duty", id, more);
        const QString flight = "flight:" + id;
        put("form", flight, {{"formType", "ofp"}, {"dutyId", toJson(id)}, {"createdAt", toJson(date + "T07:00:00Z")}});
        int index = 0;
        for (const auto& [takeoff, landing] : flown)
            put("leg", "chain-leg-" + QString::number(++legs),
                {{"flightId", toJson(flight)}, {"dutyId", toJson(id)}, {"index", index++}, {"takeoff", takeoff}, {"landing", landing},
                 {"landings", 1 + legs % 3}});
        return id;
    }
    void typed(const QString& dutyId, const JsonObject& inputs)
    {
        for (const auto& [k, v] : inputs) input("form:atl:" + dutyId, QString::fromUtf8(k.data(), qsizetype(k.size())), v);
    }
};

QStringList atlCarriedKeys()
{
    QStringList keys{"atlNumber", "page", "pageOf"};
    for (const QString& counter : AtlForm::counterKeys()) keys << counter + "Prev" << counter + "Total";
    return keys;
}

// Every page of the helicopter, in and out of one evaluation, shows what the definition gives.
void expectPagesByDefinition(const AtlChainFixture& f, const QStringList& dutyIds, const char* when)
{
    const AtlByDefinition definition{f.store};
    for (const QString& id : dutyIds) {
        const Duty duty = *Lookups::duty(f.store, id);
        const FormContext page = *formContext(f.store, "form:atl:" + id, f.now);
        for (const bool scoped : {false, true}) {
            std::optional<FormContext::EvaluationScope> scope;
            if (scoped) scope.emplace(page);
            for (const QString& key : atlCarriedKeys())
                EXPECT_EQ(page.text(key), AtlByDefinition::text(definition.value(duty, key)))
                    << when << ": " << id.toStdString() << " " << key.toStdString() << (scoped ? " (one evaluation)" : "");
        }
    }
}

} // namespace

TEST(AtlForm, CarriedTotalsAgreeWithTheDefinitionOverTheHelicoptersPages)
{
    AtlChainFixture f;
    QStringList pages;
    // The book and the counters typed on the first page; the pages after it carry them on.
    pages << f.dutyOn("2024-02-25", "day", {{"08:00", "09:10"}, {"10:00", "10:25"}});
    f.typed(pages.back(), {{"atlNumber", "40"}, {"page", 48}, {"pageOf", 50}, {"afHrsPrev", "1000:00"}, {"afLdgsPrev", 900},
                           {"e1HrsPrev", "980:30"}, {"e1StartPrev", 700}, {"e2HrsPrev", "975:00"}, {"e2StartPrev", 690}});
    // A page never opened: no form record, its day from its legs.
    pages << f.dutyOn("2024-02-26", "day", {{"09:00", "09:40"}});
    // No duty on the 27th. A day and a night on the 28th, the day's hours typed over.
    pages << f.dutyOn("2024-02-28", "day", {{"08:00", "08:30"}});
    f.typed(pages.back(), {{"afHrsDay", "2:00"}});
    pages << f.dutyOn("2024-02-28", "night", {{"20:00", "20:50"}, {"21:10", "21:55"}});
    // An archived duty is a page; two duties of one day and shift are one page, the first by id.
    pages << f.dutyOn("2024-02-29", "day", {{"11:00", "11:15"}}, {{"archivedFrom", "duty:x"}});
    pages << f.dutyOn("2024-03-01", "day", {{"07:30", "08:45"}}, {}, "-a");
    pages << f.dutyOn("2024-03-01", "day", {{"13:00", "13:05"}}, {}, "-b");
    // Neither a deleted duty nor another helicopter's is a page.
    f.typed(f.dutyOn("2024-03-02", "day", {{"08:00", "12:00"}}, {{"helicopterId", "other"}}), {{"afHrsPrev", "1:00"}});
    f.dutyOn("2024-03-03", "day", {{"08:00", "12:00"}}, {{"_deleted", true}});
    // One counter typed again half way.
    pages << f.dutyOn("2024-03-04", "day", {{"09:00", "09:20"}});
    f.typed(pages.back(), {{"e1StartPrev", 705}});
    pages << f.dutyId;
    expectPagesByDefinition(f, pages, "as written");

    // 1000:00 and 1:35, 0:40, 2:00 typed, 1:35, 0:15, 1:15 (the first duty of the 1st) and
    // 0:20, then the page's own 1:05; past the last page of the book there is no page number.
    EXPECT_EQ(formContext(f.store, "form:atl:" + f.dutyId, f.now)->text("afHrsPrev"), "1007:40");
    EXPECT_EQ(formContext(f.store, "form:atl:" + f.dutyId, f.now)->text("afHrsTotal"), "1008:45");
    EXPECT_EQ(formContext(f.store, "form:atl:" + f.dutyId, f.now)->text("page"), "");

    // Earlier pages edited: a leg flown longer on the page never opened, a book of more pages
    // typed there too, airframe hours typed on the night of the 28th: every later page follows.
    f.put("leg", "chain-leg-3", {{"landing", "10:40"}});
    f.typed(pages[1], {{"pageOf", 80}});
    f.typed(pages[3], {{"afHrsPrev", "1200:00"}});
    expectPagesByDefinition(f, pages, "after the edits");
    EXPECT_EQ(formContext(f.store, "form:atl:" + f.dutyId, f.now)->text("afHrsTotal"), "1204:30");
    EXPECT_EQ(formContext(f.store, "form:atl:" + f.dutyId, f.now)->text("page"), "55");
}
