/*
 * Checks two forms that belong to one duty, the passenger briefing and the alpine rescue report.
 * Names, weights and signers come from the duty's seats, while ticks, patients and corrected hoist
 * counts are inputs stored under an id made of the form type and the duty id. Each test sets up
 * the records first, then builds a context and compares its values, its status and the text of the
 * PDF. The alpine report also draws on flights, legs and hoist events, and has a rule on who may
 * fill it in.
 */
#include "support/form_defs_fixture.h"

#include "forms/defs/alpine_report_form.h"
#include "forms/defs/passenger_briefing_form.h"
#include "model/lookups.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(PassengerBriefingForm, CrewNamesWeightsAndSignaturesFromTheSeats)
{
    FormDefsFixture f;
    // The seats cover three cases: emptied with null, a typed name without a user, and a user with
    // a weight of their own. The third observer has no weight on purpose.
    f.put("duty", f.dutyId, {{"crew.copilot", nullptr}, {"crew.tcm", nullptr}, {"crew.nurse", nullptr},
                             {"crew.alpine_rescuer", JsonObject{{"name", "Guest Rescuer"}}},
                             {"crew.doctor", JsonObject{{"userId", "doc"}, {"weight", 91.5}}},
                             {"others", JsonArray{JsonObject{{"name", "Obs A"}, {"weight", 80}},
                                                  JsonObject{{"name", "Obs B"}, {"weight", 72.5}},
                                                  JsonObject{{"name", "Obs C"}}}}});
    const FormContext ctx = f.daily("passenger_briefing");
    EXPECT_EQ(ctx.text("name.commander"), "Anna Rossi");
    EXPECT_EQ(ctx.text("weight.commander"), "82");
    EXPECT_EQ(ctx.text("weight.doctor"), "91.5");
    EXPECT_EQ(ctx.text("name.others"), "Obs A, Obs B, Obs C");
    // Obs C is left out of the weights but not of the names, so the two lists can differ in length
    // and their positions need not match.
    EXPECT_EQ(ctx.text("weight.others"), "80, 72.5");
    // A seat with a typed name only: its weight is required, its signature has no signer.
    EXPECT_TRUE(ctx.field("weight.alpine_rescuer")->isRequired(ctx));
    EXPECT_FALSE(ctx.field("alpine_rescuer")->isRequired(ctx));
    EXPECT_FALSE(ctx.signerOf("alpine_rescuer"));
    EXPECT_FALSE(ctx.field("name.doctor")->isRequired(ctx));
    // The doctor's seat names a user who can sign, so this signature is required, unlike the
    // rescuer's above.
    EXPECT_TRUE(ctx.field("doctor")->isRequired(ctx));
    EXPECT_FALSE(ctx.field("weight.nurse")->isRequired(ctx));
    EXPECT_EQ(ctx.signerOf("doctor"), "doc");
    FormStatus st = ctx.formType().status(ctx);
    // Entries in missing read "section: field", so renaming either one breaks this text.
    EXPECT_TRUE(st.missing.contains("HHO checklist: Other HHO considerations")) << st.missing.join("|").toStdString();

    // Without hoist operations the HHO section goes.
    f.put("activity", "act", {{"hho", false}});
    st = f.daily("passenger_briefing").formType().status(f.daily("passenger_briefing"));
    EXPECT_FALSE(st.missing.contains("HHO checklist: Other HHO considerations"));
    EXPECT_TRUE(f.daily("passenger_briefing").formType().fileName(f.daily("passenger_briefing"), f.now).endsWith(
        "_PassengerBriefing.pdf"));
}

TEST(PassengerBriefingForm, PdfHasTheCrewTableAndTheProceduresPage)
{
    FormDefsFixture f;
    const QString id = "form:passenger_briefing:" + f.dutyId;
    f.input(id, "hems.1", true);
    f.input(id, "hems.2", "true");
    f.sign(id, "doctor", "doc", "doc");
    const QByteArray bytes = FormDefsFixture::pdfOf(f.daily("passenger_briefing"));
    PdfFixture::keep("briefing.pdf", bytes);
    const PdfFixture::Opened opened = PdfFixture::checkReport(bytes, 2);
    // The count is for the first page; a signature that failed to load would leave just the logo.
    EXPECT_EQ(opened.images[0], 2); // the logo and the doctor's signature
    const QStringList pages = PdfFixture::pageTexts(bytes);
    ASSERT_EQ(pages.size(), 2);
    const QString one = PdfFixture::flat(pages[0]);
    for (const char* expected :
         {"HEMS/HHO PASSENGER BRIEFING", "[AMC1 SPA HEMS.135(a)] [SPA.HHO.135]", "OM-A Form 14.10.1", "Pag. 1 of 2",
          "Revision: 02", "08-11-2024", "NAME AND SURNAME", "COMMANDER:", "Anna Rossi", "82", "Bruno Verdi", "90",
          "OTHERS:", "CHECKLIST:", "Familiarisation with the helicopter Type - variant and model", "HHO",
          "Other HHO considerations"})
        EXPECT_TRUE(one.contains(QString::fromUtf8(expected))) << expected << "\n" << one.toStdString();
    // The bracketed placeholder gives way once a signature is there; the next test covers the
    // unsigned case.
    EXPECT_FALSE(one.contains("[Doctor signature]"));
    const QString two = PdfFixture::flat(pages[1]);
    for (const char* expected : {"ADVANCED CHECKLIST BRIEFING", "NORMAL PROCEDURES", "EMERGENCY PROCEDURES", "Pag. 2 of 2",
                                 "Conduct and responsibility", "CRM and HR issues"})
        EXPECT_TRUE(two.contains(QString::fromUtf8(expected))) << expected << "\n" << two.toStdString();
}

TEST(PassengerBriefingForm, TheBlankTemplatePrintsSignaturePlaceholders)
{
    FormDefsFixture f;
    f.put("duty", "template", {{"activityId", "act"}, {"date", "2026-01-01"}});
    // The context is put together by hand because daily() works on the fixture's own duty, whereas
    // this one hangs on the duty with the id "template", which has no crew.
    const FormContext ctx(f.store, Lookups::duty(f.store, "template"), "form:passenger_briefing:template", f.now,
                          PassengerBriefingForm::instance());
    const QString text = PdfFixture::flat(PdfFixture::textLayer(FormDefsFixture::pdfOf(ctx)));
    EXPECT_TRUE(text.contains("[Commander signature]")) << text.toStdString();
    EXPECT_TRUE(text.contains("[Others signature]"));
}

TEST(AlpineReportForm, HoistsPerFlightPatientsAndWhoMayFill)
{
    FormDefsFixture f;
    // The flight is tied to the duty by dutyId, and its legs are tied to it by flightId and
    // ordered by index. The legs A to B and B to C make the route A-B-C.
    f.put("form", "flight-2", {{"formType", "ofp"}, {"dutyId", toJson(f.dutyId)}, {"createdAt", "2024-03-05T12:00:00Z"}});
    f.put("leg", "leg-21", {{"flightId", "flight-2"}, {"index", 0}, {"from", "A"}, {"to", "B"}});
    f.put("leg", "leg-22", {{"flightId", "flight-2"}, {"index", 1}, {"from", "B"}, {"to", "C"}});
    // Each hoist event has a key of its own on the duty. Two name flight-2, while the third names
    // no flight and a person who is neither a seat nor a patient.
    f.put("duty", f.dutyId,
          {{"hoist.h1", JsonObject{{"at", "2024-03-05T12:10:00Z"}, {"dir", "down"}, {"who", "alpine_rescuer"},
                                   {"flight", "flight-2"}}},
           {"hoist.h2", JsonObject{{"at", "2024-03-05T12:15:00Z"}, {"dir", "up"}, {"who", "patient:0"}, {"flight", "flight-2"}}},
           {"hoist.h3", JsonObject{{"at", "2024-03-05T12:16:00Z"}, {"dir", "up"}, {"who", "other:Dog"}}}});
    const QString id = "form:alpine_report:" + f.dutyId;
    // The first patient has no age and the second has nothing but an age, so the table must cope
    // with gaps.
    f.input(id, "patients", JsonArray{JsonObject{{"sex", "Female"}, {"weight", 62}}, JsonObject{{"age", 40}}});
    const FormContext ctx = f.daily("alpine_report");
    EXPECT_EQ(ctx.text("name.alpine_rescuer"), "Marco Fontana");
    const auto counts = AlpineReportForm::hoists(ctx);
    // HoistCount holds the descents first and the ascents second: the rescuer's one "down" gives 1
    // and 0, the patient's one "up" gives 0 and 1.
    EXPECT_EQ(counts.value("flight-2").value("alpine_rescuer"), (HoistCount{1, 0}));
    EXPECT_EQ(counts.value("flight-2").value("patient:0"), (HoistCount{0, 1}));
    EXPECT_FALSE(counts.value("flight-1").contains("other:Dog"));
    const QList<HoistPerson> people = AlpineReportForm::hoistPeople(ctx);
    ASSERT_EQ(people.size(), 8);
    // Patients take the last two of the eight places. Their keys count from 0 and their labels
    // from 1, so patient:0 is shown as Patient 1.
    EXPECT_EQ(people[6], (HoistPerson{"patient:0", "Patient 1"}));
    EXPECT_EQ(people[7], (HoistPerson{"patient:1", "Patient 2"}));
    // The last argument is the flight's position counted from 0, so 1 is printed as Flight 2.
    EXPECT_EQ(AlpineReportForm::flightLabel(ctx, *Lookups::form(f.store, "flight-2"), 1), "Flight 2 A-B-C");
    EXPECT_EQ(ctx.signerOf("alpine_rescuer"), "ar");
    EXPECT_TRUE(ctx.formType().status(ctx).missing.contains("Report: Report"));

    const QByteArray bytes = FormDefsFixture::pdfOf(ctx);
    PdfFixture::keep("alpine.pdf", bytes);
    PdfFixture::checkReport(bytes, 1);
    const QString text = PdfFixture::flat(PdfFixture::textLayer(bytes));
    for (const char* expected :
         {"ALPINE RESCUE REPORT", "Crew in service", "Marco Fontana", "Flight 1 LIDT-Malga Fassa-LIDT", "No hoist.",
          "Flight 2 A-B-C", "Went down", "Alpine rescuer 1 0", "Patient 1 0 1", "Patients", "Uncontrolled when printed/downloaded."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // This text keeps the spacing between columns, so the patterns allow for several spaces
    // between the cells of a row.
    const QString layout = PdfFixture::textLayer(bytes, true);
    EXPECT_TRUE(layout.contains(QRegularExpression("\\b1 +Female +62 kg"))) << layout.toStdString();
    EXPECT_TRUE(layout.contains(QRegularExpression("\\b2 +40\\b"))) << layout.toStdString();

    f.put("user", "boss", {{"roles", JsonArray{"creator"}}});
    const Person creator = *Lookups::person(f.store, "boss");
    const auto duty = Lookups::duty(f.store, f.dutyId);
    // A creator may fill in the report whatever the duty, even with none at hand. Others need to
    // hold the alpine rescuer seat: the commander is refused, and so is the rescuer once the seat
    // is emptied.
    EXPECT_TRUE(AlpineReportRules::canFill(creator, duty));
    EXPECT_TRUE(AlpineReportRules::canFill(creator, std::nullopt));
    EXPECT_TRUE(AlpineReportRules::canFill(*Lookups::person(f.store, "ar"), duty));
    EXPECT_FALSE(AlpineReportRules::canFill(*Lookups::person(f.store, "cap"), duty));
    f.put("duty", f.dutyId, {{"crew.alpine_rescuer", nullptr}});
    EXPECT_FALSE(AlpineReportRules::canFill(*Lookups::person(f.store, "ar"), Lookups::duty(f.store, f.dutyId)));
}

TEST(AlpineReportForm, StoredCountsOfTheWrongShapeReadAsEmpty)
{
    struct Case {
        const char* name;
        Json hoists;
        // The counts expected for flight-1 alone; an empty map means that nothing usable was
        // stored.
        QHash<QString, HoistCount> flight1;
    };
    // A wrong type at any level reads as no counts. Within a person each number is judged by
    // itself: 2.7 becomes 2, and the text "3" becomes 0 while the 1 beside it is kept.
    const Case cases[] = {
        {"not a map", JsonArray{1, 2}, {}},
        {"flight not a map", JsonObject{{"flight-1", 3}}, {}},
        {"person not a map", JsonObject{{"flight-1", JsonObject{{"copilot", "two"}}}}, {}},
        {"fraction cut", JsonObject{{"flight-1", JsonObject{{"copilot", JsonObject{{"down", 2.7}}}}}}, {{"copilot", {2, 0}}}},
        {"text count", JsonObject{{"flight-1", JsonObject{{"doctor", JsonObject{{"down", "3"}, {"up", 1}}}}}},
         {{"doctor", {0, 1}}}},
    };
    for (const Case& c : cases) {
        FormDefsFixture f;
        // The counts are stored as an input of the form here, not as events on the duty.
        f.input("form:alpine_report:" + f.dutyId, "hoists", c.hoists);
        EXPECT_EQ(AlpineReportForm::hoists(f.daily("alpine_report")).value("flight-1"), c.flight1) << c.name;
        // The PDF is made whatever the shape.
        EXPECT_TRUE(FormDefsFixture::pdfOf(f.daily("alpine_report")).startsWith("%PDF-")) << c.name;
    }
    // A count for an empty seat belongs to no hoist person and is not printed.
    FormDefsFixture f;
    f.put("duty", f.dutyId, {{"crew.copilot", nullptr}});
    // The counts are well formed, so it is the empty seat that keeps them off the page, and the
    // flight reads as one without hoists.
    f.input("form:alpine_report:" + f.dutyId, "hoists",
            JsonObject{{"flight-1", JsonObject{{"copilot", JsonObject{{"down", 1}, {"up", 1}}}}}});
    const QString text = PdfFixture::flat(PdfFixture::textLayer(FormDefsFixture::pdfOf(f.daily("alpine_report"))));
    EXPECT_TRUE(text.contains("No hoist.")) << text.toStdString();
    // Without flights the hoists section is hidden.
    f.put("form", "flight-1", {{"_deleted", true}});
    const FormContext ctx = f.daily("alpine_report");
    // The hoists section is the third one, so its index changes if a section is added before it.
    EXPECT_FALSE(ctx.sections()[2].isVisible(ctx));
    EXPECT_TRUE(PdfFixture::flat(PdfFixture::textLayer(FormDefsFixture::pdfOf(ctx))).contains("No flight on this duty."));
}
