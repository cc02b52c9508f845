/*
 * Checks how a FormContext works out the values of a form from stored inputs, defaults, duty and
 * crew, how FormOverrides changes the built-in sections, and what FormWrites puts into a record.
 * The tests write records to the fixture's store and read them back through a context, which takes
 * its sections from the form's build function. That function can be replaced by a test, which is
 * how the number of builds is counted.
 */
#include "support/qt_printers.h"
#include "support/forms_fixture.h"

#include "forms/form_context.h"
#include "forms/form_overrides.h"
#include "forms/form_writes.h"
#include "model/lookups.h"

#include <gtest/gtest.h>

namespace {

// A form of four optional fields, one for each way to a value: "total" is computed, "start" reads
// a record key of its own, "name" has a default from the crew and "n" has only its input. The
// commander is given by user id and the copilot by typed name and weight, so both ways to a crew
// member are covered.
struct ContextFixture : FormsFixture {
    TableForm form;
    QString formId = QStringLiteral("form:table:duty-1");

    ContextFixture()
    {
        put("base", "b1", {{"name", "Trento"}});
        put("activity", "act", {{"name", "HEMS"}, {"baseId", "b1"}});
        put("duty", "duty-1", {{"activityId", "act"}, {"date", "2024-03-05"}, {"shift", "day"},
                               {"crew.commander", JsonObject{{"userId", "cap"}}},
                               {"crew.copilot", JsonObject{{"name", "Guest Pilot"}, {"weight", 77}}}});
        person("cap", "Anna", "Rossi", {{"formName", "A. Rossi"}, {"weight", 70}});
        form.build = [](const FormContext&) {
            FieldDef computed = formField("total", FieldKind::number, false, [](const FormContext&) { return Json(42); });
            computed.computed = true;
            FieldDef start = formField("start", FieldKind::date, false, &Derives::dutyDate);
            // The input is read from "startDate" at the top level of the record instead of
            // "f.start".
            start.explicitRecordKey = QStringLiteral("startDate");
            return QList<SectionDef>{{.id = "main", .title = "Main",
                                      .fields = {computed, start, formField("name", FieldKind::text, false, [](const FormContext& c) {
                                                     return Derives::crewName(c, CrewRole::commander);
                                                 }),
                                                 formField("n", FieldKind::number, false)}}};
        };
    }
    // Looks the duty up and makes a new context on each call, so it shows the records as they are
    // at that moment.
    FormContext ctx() { return FormContext(store, Lookups::duty(store, QStringLiteral("duty-1")), formId, now, form); }
};

} // namespace

TEST(FormContextValues, StoredInputStandsOverDefaultsButNeverOverComputed)
{
    ContextFixture f;
    // No input is stored yet, so the default applies: the commander's "formName", not first and
    // last name.
    EXPECT_EQ(f.ctx().value("name"), Json("A. Rossi"));
    EXPECT_FALSE(f.ctx().isOverridden("name"));
    // Stores an input for three kinds of field: the 7 for "total" must be ignored, the empty
    // "name" must count, and "startDate" must reach "start".
    f.put("form", f.formId, {{"f.total", 7}, {"f.name", ""}, {"startDate", "2024-03-01"}});
    const FormContext ctx = f.ctx();
    EXPECT_EQ(ctx.value("total"), Json(42));
    // A stored empty text is an input: it hides the default.
    EXPECT_EQ(ctx.value("name"), Json(""));
    EXPECT_TRUE(ctx.isOverridden("name"));
    // The default stays available beneath the input that hides it.
    EXPECT_EQ(ctx.autoValue("name"), Json("A. Rossi"));
    // An explicit record key reads the top-level field.
    EXPECT_EQ(ctx.value("start"), Json("2024-03-01"));
    EXPECT_EQ(ctx.input("unknown"), Json(nullptr));
}

TEST(FormContextValues, NumbersAndTexts)
{
    struct Case {
        Json stored;
        std::optional<double> number;
        QString text;
    };
    // Text input keeps its form in text(), while number() accepts a decimal comma and blanks
    // around it. Numbers print with at most two decimals: 12.0 is whole and gives "12", but 12.999
    // is rounded to 13.00 and loses one trailing zero, giving "13.0". A boolean has a text and no
    // number.
    const Case cases[] = {
        {"12,5", 12.5, "12,5"}, {" 7 ", 7, " 7 "}, {"abc", std::nullopt, "abc"}, {12.0, 12, "12"},
        {12.5, 12.5, "12.5"},   {3.14159, 3.14159, "3.14"}, {12.999, 12.999, "13.0"}, {0.1, 0.1, "0.1"},
        {true, std::nullopt, "true"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, so no stored "n" is left over from the one before.
        ContextFixture f;
        f.put("form", f.formId, {{"f.n", c.stored}});
        SCOPED_TRACE(JsonText::serializeStd(c.stored));
        EXPECT_EQ(f.ctx().number("n"), c.number);
        EXPECT_EQ(f.ctx().text("n"), c.text);
    }
    EXPECT_EQ(FormContext::fmtNum(12.25), "12.25");
}

TEST(FormContextResolution, ShiftDateActivityAndCrew)
{
    ContextFixture f;
    // Both values differ from the duty's. The record's shift wins, but the date stays that of the
    // duty, 2024-03-05.
    f.put("form", f.formId, {{"startDate", "2024-03-04"}, {"shift", "night"}});
    const FormContext ctx = f.ctx();
    EXPECT_EQ(ctx.shift(), Shift::night);
    EXPECT_EQ(ctx.date(), "2024-03-05");
    // The display name joins the activity's name with that of its base.
    EXPECT_EQ(ctx.activity()->displayName(), "HEMS Trento");
    EXPECT_EQ(ctx.base()->name(), "Trento");
    EXPECT_EQ(ctx.crewWeight(CrewRole::commander), 70);
    // Comes from the duty itself, as the copilot has no user id; the commander's 70 is read from
    // the person record.
    EXPECT_EQ(ctx.crewWeight(CrewRole::copilot), 77);
    EXPECT_EQ(ctx.crewName(CrewRole::copilot), "Guest Pilot");
    EXPECT_FALSE(ctx.crewWeight(CrewRole::tcm));

    // A period form without duty finds its activity through its record.
    f.put("form", "period-1", {{"formType", "table"}, {"activityId", "act"}, {"startDate", "2024-03-01"}});
    const FormContext period(f.store, std::nullopt, "period-1", f.now, f.form);
    EXPECT_EQ(period.activity()->id(), "act");
    EXPECT_EQ(period.date(), "2024-03-01");
    // Neither a duty nor the record gives a shift here, so it falls back to day.
    EXPECT_EQ(period.shift(), Shift::day);
}

TEST(FormOverridesApply, OrderLabelsTitlesAndBadShapes)
{
    FormsFixture f;
    // The first check below compares data pointers. QList shares its data until one copy is
    // changed, so equal pointers show that apply gave back this very list without touching it.
    const QList<SectionDef> sections{
        {.id = "start", .title = "Start",
         .fields = {formField("a", FieldKind::text), formField("startTime", FieldKind::time), formField("b", FieldKind::text),
                    formField("base", FieldKind::text)}},
        {.id = "end", .title = "End", .fields = {formField("c", FieldKind::text), formField("d", FieldKind::text)}},
    };
    // No record, a deleted one, or one with only "rev": the same list.
    EXPECT_EQ(FormOverrides::of(f.store, "x").apply(sections).constData(), sections.constData());
    f.put("formTemplate", "formTemplate:x", {{"rev", 3}});
    EXPECT_TRUE(FormOverrides::of(f.store, "x").isEmpty());
    // Mixes usable entries with ones to be skipped: an unknown and a repeated field key, an order
    // that is no array, an unknown section, a blank label, a label and a hidden key that are
    // numbers. A bad entry must not spoil the good ones beside it.
    f.put("formTemplate", "formTemplate:x",
          {{"order", JsonObject{{"start", JsonArray{"startTime", "x", "startTime"}}, {"end", "d"}, {"nope", JsonArray{"a"}}}},
           {"labels", JsonObject{{"base", "  Base  "}, {"a", "   "}, {"b", 5}}},
           {"sectionTitles", JsonObject{{"end", "Finish"}}},
           {"hidden", JsonArray{"c", 7}}});
    const QList<SectionDef> out = FormOverrides::of(f.store, "x").apply(sections);
    QStringList keys, labels;
    ASSERT_GT(out.size(), 1);
    for (const FieldDef& d : out[0].fields) {
        keys.append(d.key);
        labels.append(d.label);
    }
    // Named fields come first and once each; the ones not named follow in their built-in order.
    EXPECT_EQ(keys, (QStringList{"startTime", "a", "b", "base"}));
    // "Base" lost its outer blanks. The blank label for "a" and the number for "b" are ignored, so
    // both keep the built-in label.
    EXPECT_EQ(labels, (QStringList{"STARTTIME", "A", "B", "Base"}));
    EXPECT_EQ(out[1].title, "Finish");
    EXPECT_EQ(out[1].fields[0].key, "c");
    const TableForm table;
    const FormContext ctx(f.store, std::nullopt, "form:x:1", f.now, table);
    // A hidden field stays in the list and merely stops being visible, so code that walks the
    // fields has to ask isVisible.
    EXPECT_FALSE(out[1].fields[0].isVisible(ctx));
    EXPECT_TRUE(out[1].fields[1].isVisible(ctx));

    f.put("formTemplate", "formTemplate:x", {{"_deleted", true}});
    EXPECT_TRUE(FormOverrides::of(f.store, "x").isEmpty());
}

TEST(FormContextEvaluation, SectionsAreKeptOnlyWhileAnEvaluationRuns)
{
    ContextFixture f;
    int builds = 0;
    f.form.build = [&](const FormContext&) {
        ++builds;
        return QList<SectionDef>{{.id = "main", .title = "Main",
                                  .fields = {formField("a", FieldKind::text), formField("b", FieldKind::text),
                                             formField("c", FieldKind::text)}}};
    };
    FormContext ctx = f.ctx();
    EXPECT_EQ(f.form.status(ctx).missing.size(), 3);
    // One status call reads three fields from a single build, because it runs as an evaluation of
    // its own.
    EXPECT_EQ(builds, 1);
    // Outside an evaluation every read follows the records.
    f.put("form", f.formId, {{"f.a", "x"}});
    // The context was made before this input was stored and still sees it.
    EXPECT_EQ(ctx.value("a"), Json("x"));
    EXPECT_EQ(f.form.status(ctx).missing, (QStringList{"Main: B", "Main: C"}));
    // One build for the first status, one for the value read and one for the second status.
    EXPECT_EQ(builds, 3);
    {
        const FormContext::EvaluationScope outer(ctx);
        // A nested scope must join the outer one: the two reads below cost one build together, the
        // fourth.
        const FormContext::EvaluationScope inner(ctx);
        ctx.value("a");
        ctx.value("b");
        // A copy starts afresh.
        const FormContext copy = ctx;
        copy.value("c");
    }
    // The fifth build is the copy's, which doesn't take over the sections kept by the context it
    // was made from.
    EXPECT_EQ(builds, 5);
    ctx.value("a");
    // With both scopes closed the kept sections are gone, so a single read builds again.
    EXPECT_EQ(builds, 6);
}

TEST(FormWrites, ANewRecordIsPlacedOnItsDutyAndSignaturesAndTicksGoUnderTheirKeys)
{
    ContextFixture f;
    FieldDef sign = formField("captain", FieldKind::signature, true);
    FieldDef check = formField("doors", FieldKind::check, true);
    // 08:30:15 in Rome is 07:30:15 UTC on this winter date, which is the time expected in the
    // stored mark.
    const QDateTime at(QDate(2024, 3, 5), QTime(8, 30, 15), QTimeZone("Europe/Rome"));

    const FieldChanges signedNew = FormWrites::signatures(f.ctx(), {sign}, "cap", at);
    EXPECT_EQ(*signedNew.find(u"formType"), Json("table"));
    EXPECT_EQ(*signedNew.find(u"dutyId"), Json("duty-1"));
    EXPECT_FALSE(signedNew.find(u"flightId")) << "a form is not its own flight";
    // Compares the serialized text, which also fixes the order of the keys, the milliseconds and
    // the absence of an on-behalf entry.
    EXPECT_EQ(JsonText::serialize(signedNew.find(u"sig.captain")->as_object()),
              R"({"userId":"cap","at":"2024-03-05T07:30:15.000Z"})");

    const FieldChanges ticked = FormWrites::ticks(f.ctx(), {check});
    EXPECT_EQ(*ticked.find(u"f.doors"), Json(true));

    // Once the record has its type it is placed already: only the marks are written.
    f.put("form", f.formId, {{"formType", "table"}, {"dutyId", "duty-1"}});
    const FieldChanges again = FormWrites::signatures(f.ctx(), {sign}, "cap", at);
    // Just the signature: type and duty must not be written a second time.
    EXPECT_EQ(again.size(), 1u);
    EXPECT_TRUE(again.find(u"sig.captain"));
    EXPECT_TRUE(FormWrites::scope(f.ctx()).empty());
}
