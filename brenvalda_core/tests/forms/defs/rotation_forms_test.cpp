/*
 * Covers three forms of the duty day: the start and end of a rotation, the checks before and after
 * the daily shift, and refuelling. Where nothing is typed, the forms fall back on the duty, the
 * roster, the activity's shift times, a signature's time or a fuel record, and the tests add or
 * remove these sources to see which one wins. Stored instants are in UTC while the forms show
 * local time, one hour ahead on the dates used here. Readiness is checked through status, and the
 * printed result through the PDF's text layer and images.
 */
#include "util/dates.h"
#include "support/form_defs_fixture.h"

#include "forms/defs/prepost_checklist_form.h"
#include "forms/defs/refuelling_form.h"
#include "forms/defs/start_end_duty_form.h"

#include <gtest/gtest.h>

namespace {

// Adds a rotation record to the common fixture. It names an activity, a shift and a start date but
// no duty, so the form has to find the duty through these three.
struct RotationFixture : FormDefsFixture {
    QString rotation = QStringLiteral("rot-1");
    RotationFixture()
    {
        put("form", rotation, {{"formType", "start_end_duty"}, {"activityId", "act"}, {"shift", "day"},
                               {"startDate", "2024-03-05"}});
    }
    // Builds a context anew on each call, so that it reflects the latest writes. The result is
    // dereferenced directly: the rotation record has to exist.
    FormContext rot() { return *formContext(store, rotation, now); }
};

} // namespace

TEST(StartEndDutyForm, ARotationStartsFromTheCommanderAndTheShiftWindow)
{
    RotationFixture f;
    const FormContext ctx = f.rot();
    EXPECT_EQ(ctx.duty()->id(), f.dutyId);
    EXPECT_EQ(ctx.text("base"), "HEMS Trento");
    // The captain field holds a person's id; the PDF prints the name that belongs to it.
    EXPECT_EQ(ctx.text("captain"), "cap");
    EXPECT_EQ(ctx.signerOf("start"), "cap");
    // No shift times and no settings: 08:00 to 20:00.
    EXPECT_EQ(ctx.text("startDate"), "2024-03-05");
    EXPECT_EQ(ctx.text("startTime"), "08:00");
    EXPECT_EQ(ctx.text("endDate"), "2024-03-05");
    EXPECT_EQ(ctx.text("endTime"), "20:00");
    EXPECT_EQ(ctx.formType().fileName(ctx, f.now), "hems-TN_2024-03-05_070500_StartEndofDuty.pdf");

    // The four start checks and the start signature are enough for ready. The end of the duty is
    // still open, and that only holds back complete.
    for (int i = 1; i <= 4; ++i) f.input(f.rotation, QString("start.%1").arg(i), true);
    f.sign(f.rotation, "start", "cap", "cap");
    FormStatus st = f.rot().formType().status(f.rot());
    EXPECT_TRUE(st.ready) << st.missing.join("|").toStdString();
    EXPECT_FALSE(st.complete);

    // A captain chosen by hand signs instead: the commander's signature stops counting.
    f.input(f.rotation, "captain", "cop");
    st = f.rot().formType().status(f.rot());
    EXPECT_TRUE(st.missing.contains("On-duty - shift start: Captain signature - signature of Luca Bruni"))
        << st.missing.join("|").toStdString();

    // Nobody chosen and no commander: both signatures have nobody assigned.
    f.input(f.rotation, "captain", nullptr);
    f.put("duty", f.dutyId, {{"crew.commander", nullptr}});
    st = f.rot().formType().status(f.rot());
    EXPECT_TRUE(st.missing.contains("On-duty - shift start: Captain signature - nobody assigned"));
    // The same gap lands in two different lists, because the start signature is required and the
    // end signature is optional.
    EXPECT_TRUE(st.optionalMissing.contains("Off-duty - shift end: Captain signature - nobody assigned"));
}

TEST(StartEndDutyForm, RosterWindowTable)
{
    // One roster situation, with the start and end it must give as local date and time. An empty
    // end means that no end is known.
    struct Case {
        const char* name;
        const char* shift;
        JsonObject dutyFields;
        JsonObject extraRoster; // empty: no extra duty
        JsonObject settings;
        const char* start;
        const char* end;
    };
    // A day shift runs from dayStartHour to nightStartHour and a night shift from there to the
    // next morning; an hour may also be stored as text, like "19". The times of an extra duty
    // replace both. An end before the start belongs to the next day, so 22:00 to 06:00 ends on 6
    // March. An extra duty with only a start gets no end, not the default 20:00.
    const Case cases[] = {
        {"day default", "day", {}, {}, {}, "2024-03-05 08:00", "2024-03-05 20:00"},
        {"night default", "night", {}, {}, {}, "2024-03-05 20:00", "2024-03-06 08:00"},
        {"settings hours", "day", {}, {}, {{"dayStartHour", 7}, {"nightStartHour", "19"}}, "2024-03-05 07:00",
         "2024-03-05 19:00"},
        {"extra over midnight", "day", {}, {{"start", "22:00"}, {"end", "06:00"}}, {}, "2024-03-05 22:00",
         "2024-03-06 06:00"},
        {"extra same day", "day", {}, {{"start", "06:00"}, {"end", "14:00"}}, {}, "2024-03-05 06:00", "2024-03-05 14:00"},
        {"extra start only", "day", {}, {{"start", "06:00"}}, {}, "2024-03-05 06:00", ""},
    };
    for (const Case& c : cases) {
        RotationFixture f;
        const QString dutyId = QString("duty:act:2024-03-05:") + c.shift;
        f.put("form", f.rotation, {{"shift", c.shift}});
        // The day duty is part of the fixture, so only a night case has to store its own.
        if (QString(c.shift) == "night")
            f.put("duty", dutyId, {{"activityId", "act"}, {"date", "2024-03-05"}, {"shift", "night"}});
        if (!c.extraRoster.empty()) {
            JsonObject roster = c.extraRoster;
            roster["extra"] = true;
            f.put("roster", "extra-1", roster);
            f.put("duty", dutyId, {{"extraId", "extra-1"}});
        }
        if (!c.settings.empty()) f.put("settings", "settings", c.settings);
        const auto w = StartEndDutyForm::rosterWindow(f.rot());
        const auto show = [](const std::optional<QDateTime>& t) {
            return t ? isoDate(*t) + " " + hhmm(*t) : QString();
        };
        EXPECT_EQ(show(w.first), c.start) << c.name;
        EXPECT_EQ(show(w.second), c.end) << c.name;
        if (!w.second) {
            // Without an end the end time falls back to the time of the end signature.
            f.sign(f.rotation, "end", "cap", "cap", std::nullopt, "2024-03-05T13:30:00.000Z");
            // The signature was made at 13:30 UTC, which is 14:30 local time.
            EXPECT_EQ(f.rot().text("endTime"), "14:30") << c.name;
        }
    }
}

TEST(StartEndDutyForm, PdfPrintsTheChecksAndLeavesTheEndEmptyUntilFilled)
{
    RotationFixture f;
    f.input(f.rotation, "start.2", true);
    f.input(f.rotation, "startNotes", "Base register read");
    f.sign(f.rotation, "start", "cap", "cap");
    const QByteArray bytes = FormDefsFixture::pdfOf(f.rot());
    PdfFixture::keep("start_end_duty.pdf", bytes);
    const PdfFixture::Opened opened = PdfFixture::checkReport(bytes, 1);
    EXPECT_EQ(opened.images[0], 2); // logo and the start signature
    const QString text = PdfFixture::flat(PdfFixture::textLayer(bytes));
    for (const char* expected :
         {"OPERATIONS MANUAL", "IOP 10 - All.1", "Revision: 00", "Pag. 1 of 1", "Start/End of Duty", "Operative Base",
          "HEMS Trento", "ON-DUTY PILOT SHIFT START", "OFF-DUTY PILOT SHIFT END",
          "1. Examination of the Base register for any possible relevant communications", "Base register read",
          "05/03/2024", "08:00", "Anna Rossi", "Uncontrolled when printed/downloaded.", "Generated by Brenvalda Ops"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST(PrePostChecklistForm, TcmChecksAreRequiredOnlyWithATcmSeat)
{
    FormDefsFixture f;
    // A daily form's id is made of its type and the duty's id, so input and sign below write to
    // the same form that daily opens.
    const QString id = "form:prepost_checklist:" + f.dutyId;
    FormContext ctx = f.daily("prepost_checklist");
    EXPECT_EQ(ctx.text("base"), "HEMS Trento");
    // Neither roster nor shift times: no proposal until the commander signs.
    EXPECT_EQ(ctx.text("time"), "");
    EXPECT_EQ(ctx.signerOf("pre_tcm"), "tcm");
    FormStatus st = ctx.formType().status(ctx);
    EXPECT_TRUE(st.missing.contains("Pre-daily - TCM: TCM signature - signature of Carlo Neri"))
        << st.missing.join("|").toStdString();

    // An activity without a roles list has commander and copilot only.
    f.put("activity", "act", {{"roles", nullptr}});
    // Clearing the roles took the TCM seat away, so seven commander checks and one signature now
    // suffice, with no TCM tick or signature.
    for (int i = 1; i <= 7; ++i) f.input(id, QString("pre.cmd.%1").arg(i), true);
    f.sign(id, "pre_cmd", "cap", "cap");
    // With no planned start to go by, the time is that of the commander's signature.
    EXPECT_EQ(f.daily("prepost_checklist").text("time"), "07:01");
    st = f.daily("prepost_checklist").formType().status(f.daily("prepost_checklist"));
    EXPECT_TRUE(st.ready) << st.missing.join("|").toStdString();
    EXPECT_EQ(st.optionalMissing.size(), 4); // three closing ticks and the commander's closing signature
    for (int i = 1; i <= 3; ++i) f.input(id, QString("post.%1").arg(i), true);
    f.sign(id, "post_cmd", "cap", "cap");
    EXPECT_TRUE(f.daily("prepost_checklist").formType().status(f.daily("prepost_checklist")).complete);

    // A typed time wins; a roster's planned start comes before the shift window.
    f.put("roster", "roster:act:2024-03-05:day", {{"activityId", "act"}, {"date", "2024-03-05"}, {"shift", "day"}});
    f.put("activity", "act", {{"shiftTimes", JsonObject{{"day", JsonObject{{"start", "07:30"}, {"end", "19:30"}}}}}});
    // The shift time of 07:30 displaces the signature's 07:01, although the signature still
    // stands.
    EXPECT_EQ(f.daily("prepost_checklist").text("time"), "07:30");
    f.input(id, "time", "06:45");
    EXPECT_EQ(f.daily("prepost_checklist").text("time"), "06:45");
}

TEST(PrePostChecklistForm, PdfHasFourSignatureSlotsAndTheNightName)
{
    FormDefsFixture f;
    const QString id = "form:prepost_checklist:" + f.dutyId;
    f.input(id, "pre.cmd.3", true);
    const QByteArray bytes = FormDefsFixture::pdfOf(f.daily("prepost_checklist"));
    const PdfFixture::Opened opened = PdfFixture::checkReport(bytes, 1);
    EXPECT_EQ(opened.images[0], 1); // no signature yet: the logo alone
    const QString text = PdfFixture::flat(PdfFixture::textLayer(bytes));
    for (const char* expected :
         {"PRE-DAILY CHECKLIST - FLIGHT AND TECHNICAL CREW", "POST-DAILY CHECKLIST - FLIGHT AND TECHNICAL CREW",
          "Activities to be carried out", "Commander Check", "TCM Check", "Commander Signature", "TCM Signature",
          "Commander and TCM Signature", "Daily opening of the base", "Technical equipment, consumables",
          "This form must be completed by both day and night crew (in case of H24 service)", "IOP 10 - All.2"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    f.put("duty", "duty:act:2024-03-05:night", {{"activityId", "act"}, {"date", "2024-03-05"}, {"shift", "night"}});
    // No form record is stored for the night: the form is built from its id, which contains the
    // duty's id, so storing the duty is enough.
    const FormContext night = *formContext(f.store, "form:prepost_checklist:duty:act:2024-03-05:night", f.now);
    EXPECT_TRUE(night.formType().fileName(night, f.now).endsWith("_PrePostDailyChecklist_Night.pdf"));
}

TEST(RefuellingForm, FillsFromTheNewestUpliftOfTheLocalDay)
{
    FormDefsFixture f;
    // Both uplifts are of the same helicopter and the same day. The later one fills the form on
    // its own, so the 655 kg of the morning must not show up in it.
    f.put("fuel", "u-morning", {{"helicopterId", "heli"}, {"at", "2024-03-05T07:10:00Z"}, {"kg", 655}});
    f.put("fuel", "u-afternoon", {{"helicopterId", "heli"}, {"at", "2024-03-05T13:30:00Z"}, {"liters", 333.333},
                                  {"fobAfter", 900.0}, {"notes", "  Tank 2  "}, {"photo", "photo-1"}});
    FormContext ctx = f.daily("refuelling");
    EXPECT_EQ(RefuellingForm::upliftOf(ctx)->id(), "u-afternoon");
    EXPECT_EQ(ctx.text("timeStart"), "14:30");
    EXPECT_EQ(ctx.text("liters"), "333.33");
    EXPECT_EQ(ctx.text("density"), "0.8");
    // Worked out from the stored litres, not the rounded ones: 333.333 x 0.8 = 266.6664 gives
    // 266.67, while 333.33 x 0.8 = 266.664 would give 266.66. The density is a default, as the
    // uplift names none.
    EXPECT_EQ(ctx.text("kg"), "266.67");
    EXPECT_EQ(ctx.text("fobAfter"), "900");
    EXPECT_EQ(ctx.text("notes"), "Tank 2");
    EXPECT_EQ(ctx.text("registration"), "I-BRVA");
    EXPECT_EQ(ctx.text("customer"), "Anna Rossi");
    EXPECT_EQ(ctx.text("deliveredTo"), "Brenvalda S.r.l.");
    EXPECT_TRUE(ctx.formType().status(ctx).ready);
    // Only the uplift used is listed; the morning's is left out.
    EXPECT_EQ(RefuellingForm::instance().sourceRecordIds(ctx), (QStringList{"form:refuelling:" + f.dutyId, f.dutyId,
                                                                             "u-afternoon"}));

    const QByteArray bytes = FormDefsFixture::pdfOf(ctx);
    PdfFixture::checkReport(bytes, 2);
    const QString text = PdfFixture::flat(PdfFixture::textLayer(bytes));
    EXPECT_TRUE(text.contains("333.33 l")) << text.toStdString();
    EXPECT_TRUE(text.contains("0.8 kg/l"));
    EXPECT_TRUE(text.contains("REFUELLING RECORD"));
    EXPECT_FALSE(text.contains("No helicopter on the duty"));
    // An empty meter reading prints nothing, not even its unit.
    EXPECT_FALSE(text.contains("start l"));

    // A kg-only uplift on a day whose local date starts at 23:30 UTC of the day before.
    FormDefsFixture g;
    // 23:30 UTC on 4 March is 00:30 on 5 March in local time, so the uplift belongs to this duty's
    // day.
    g.put("fuel", "u-night", {{"helicopterId", "heli"}, {"at", "2024-03-04T23:30:00Z"}, {"kg", 655}, {"photo", "pdf"}});
    ctx = g.daily("refuelling");
    EXPECT_EQ(ctx.text("kg"), "655");
    // No litres are worked back from the kg, and without litres no density is filled in either.
    EXPECT_EQ(ctx.text("liters"), "");
    EXPECT_EQ(ctx.text("density"), "");
    EXPECT_FALSE(ctx.formType().status(ctx).ready);
    PdfFixture::checkReport(FormDefsFixture::pdfOf(ctx), 1); // the photo is no image: no second page

    // No helicopter: the registration is missing and the page says so.
    g.put("duty", g.dutyId, {{"helicopterId", nullptr}});
    const QString warned = PdfFixture::flat(PdfFixture::textLayer(FormDefsFixture::pdfOf(g.daily("refuelling"))));
    EXPECT_TRUE(warned.contains("No helicopter on the duty: the registration has to be typed."));
}
