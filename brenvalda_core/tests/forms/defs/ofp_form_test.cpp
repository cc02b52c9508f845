/*
 * Pins down the operational flight plan form: the values its fields resolve to, the gaps it
 * reports, its fuel plan and the PDF it prints. The tests write records with put, typed values
 * with input and signatures with sign, then ask flightForm for a new context, so a check runs on
 * the store as it stands at that point. The PDF tests render the context with pdfOf and read the
 * text layer, the images and the embedded records back from the bytes.
 */
#include "support/form_defs_fixture.h"

#include "forms/defs/ofp_form.h"
#include "pdf/embed.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(OfpForm, TheFlightRecordIsTheFormWithItsHeaderFromDutyAndHelicopter)
{
    FormDefsFixture f;
    const FormContext ctx = f.flightForm("ofp");
    EXPECT_EQ(ctx.formId(), "flight-1");
    EXPECT_EQ(ctx.text("date"), "2024-03-05");
    EXPECT_EQ(ctx.text("acType"), "AW169");
    EXPECT_EQ(ctx.text("regMarks"), "IBRVA");
    EXPECT_EQ(ctx.text("lid"), "1201/1202");
    EXPECT_EQ(ctx.text("operation"), "HEMS day");
    EXPECT_EQ(ctx.text("commander"), "Anna Rossi");
    EXPECT_EQ(ctx.text("copilot"), "Luca Bruni");
    EXPECT_TRUE(ctx.checked("vfr"));
    EXPECT_EQ(ctx.text("loadsheetNote"), "LOADSHEET: see the Loadsheet PDF of each LID in the day folder");
    EXPECT_EQ(ctx.signerOf("commander_sig"), "cap");
    // The LIDs 1201/1202 lose their slash here, since a slash in a file name would read as a
    // folder separator.
    EXPECT_EQ(ctx.formType().fileName(ctx, f.now), "hems-TN_2024-03-05_070500_OFP_12011202.pdf");
    // Reporting to the operations centre (a HEMS activity) adds its section last.
    const QList<SectionDef> sections = ctx.sections();
    // Asserted rather than expected, because last() must not be called on an empty list.
    ASSERT_EQ(sections.size(), 6);
    EXPECT_EQ(sections.last().id, "oc");
    EXPECT_EQ(OfpForm::instance().sourceRecordIds(ctx), (QStringList{"flight-1", f.dutyId, "leg-1", "leg-2"}));

    // Typed values of computed fields are ignored; ticking IFR turns the VFR default off.
    f.input("flight-1", "acType", "EC135");
    f.input("flight-1", "ifr", true);
    EXPECT_EQ(f.flightForm("ofp").text("acType"), "AW169");
    EXPECT_FALSE(f.flightForm("ofp").checked("vfr"));
    // A typed VFR tick beats the default, even though IFR is still ticked.
    f.input("flight-1", "vfr", true);
    EXPECT_TRUE(f.flightForm("ofp").checked("vfr"));
    // Without a copilot the technical crew member stands in.
    f.put("duty", f.dutyId, {{"crew.copilot", nullptr}});
    EXPECT_EQ(f.flightForm("ofp").text("copilot"), "Carlo Neri");
}

TEST(OfpForm, CompletenessListsEachLegsMissingItems)
{
    FormDefsFixture f;
    // The index counts from 0, so 2 is reported as Leg 3. This leg has a departure and a takeoff
    // time only, so its route and its times are incomplete, and having no LID it is named without
    // one.
    f.put("leg", "leg-3", {{"flightId", "flight-1"}, {"index", 2}, {"from", "LIDT"}, {"takeoff", "10:00"}});
    // An emptied LID is no missing item: the exact list below names leg 3 alone.
    f.put("leg", "leg-2", {{"lid", ""}});
    // Fuel on board worked out from other records does not count: only a stored number does.
    const QStringList extra = OfpForm::instance().extraMissing(f.flightForm("ofp"));
    EXPECT_EQ(extra, (QStringList{"Leg 3: route", "Leg 3: block-off, takeoff, landing and block-on times",
                                  "Leg 3: fuel on board"}));
    // Text that is no number and an hour past 23 count as missing, just like empty fields. Leg 1
    // still has its LID, so its label carries it, and mid(0, 2) cuts off whatever follows the two
    // items of this leg.
    f.put("leg", "leg-1", {{"fob", "lots"}, {"blockOn", "25:00"}});
    EXPECT_EQ(OfpForm::instance().extraMissing(f.flightForm("ofp")).mid(0, 2),
              (QStringList{"Leg 1 (LID 1201): block-off, takeoff, landing and block-on times", "Leg 1 (LID 1201): fuel on board"}));

    FormDefsFixture g;
    g.put("form", "flight-2", {{"formType", "ofp"}, {"dutyId", toJson(g.dutyId)}, {"createdAt", "2024-03-05T12:00:00Z"}});
    const FormContext empty = g.flightForm("ofp", "flight-2");
    EXPECT_EQ(OfpForm::instance().extraMissing(empty), QStringList{"Flight log: add at least one leg"});
    EXPECT_EQ(empty.text("lid"), "");
    // Without a LID the last part of the name goes, together with its underscore.
    EXPECT_EQ(empty.formType().fileName(empty, g.now), "hems-TN_2024-03-05_070500_OFP.pdf");
    const FormStatus st = empty.formType().status(empty);
    EXPECT_FALSE(st.ready);
    EXPECT_TRUE(st.missing.contains("Remarks and signature: Commander signature - signature of Anna Rossi"))
        << st.missing.join("|").toStdString();
}

TEST(OfpForm, FuelPlanFromTheActivityElseTheBuiltInColumn)
{
    FormDefsFixture f;
    // Trento has no built-in column: no defaults, and the total is missing.
    EXPECT_EQ(f.flightForm("ofp").text("fuel.trip"), "");
    // No part has a figure, so the total stays empty instead of reading 0.
    EXPECT_EQ(f.flightForm("ofp").text("fuel.total"), "");
    EXPECT_TRUE(f.flightForm("ofp").formType().status(f.flightForm("ofp")).missing.contains("Fuel plan (kg): Total"));

    f.put("base", "b1", {{"icaos", JsonArray{"LIRN"}}});
    const FormContext ctx = f.flightForm("ofp");
    EXPECT_EQ(ctx.text("fuel.trip"), "300");
    EXPECT_EQ(ctx.text("fuel.extra"), "0");
    // The trip's 300, the extra 0 and the 60 of startTaxi checked below leave 190 for the
    // remaining parts.
    EXPECT_EQ(ctx.text("fuel.total"), "550");
    // The activity's own figure for the helicopter wins, part by part.
    f.put("activity", "act", {{"fuelPlan.heli.fuel.trip", 250}});
    EXPECT_EQ(f.flightForm("ofp").text("fuel.trip"), "250");
    EXPECT_EQ(f.flightForm("ofp").text("fuel.startTaxi"), "60");

    // Without operations-centre reports there is no built-in figure.
    f.put("activity", "act", {{"ocReport", false}});
    EXPECT_EQ(f.flightForm("ofp").text("fuel.startTaxi"), "");
    EXPECT_EQ(f.flightForm("ofp").sections().size(), 5);

    struct Case {
        Json a;
        Json b;
        const char* total;
    };
    // A decimal comma is read like a point (12.5 + 20 = 32.5), and an unreadable part is skipped
    // without spoiling the rest. With no readable number at all the total is empty, and true does
    // not pass for 1.
    const Case cases[] = {{"12,5", 20, "32.5"}, {"lots", 20, "20"}, {"lots", "", ""}, {true, nullptr, ""}};
    for (const Case& c : cases) {
        FormDefsFixture g;
        // The parts are blanked first, so the total can come only from the two set next.
        for (const auto& part : OfpForm::fuelParts()) g.input("flight-1", part.first, nullptr);
        g.input("flight-1", "fuel.trip", c.a);
        g.input("flight-1", "fuel.extra", c.b);
        EXPECT_EQ(g.flightForm("ofp").text("fuel.total"), c.total) << JsonText::serializeStd(c.a);
    }
}

TEST(OfpPdf, PrintsTheFlightLogOfTheLegs)
{
    FormDefsFixture f;
    f.input("flight-1", "finalFob", 120);
    f.input("flight-1", "fuel.trip", 12.5);
    f.input("flight-1", "remarks", "Wind at the site");
    f.sign("flight-1", "commander_sig", "cap", "cap");
    f.put("leg", "leg-2", {{"fob", 250.25}, {"blockOn", "7:60"}, {"paxA", 2}, {"paxC", 0}, {"paxI", 1}});
    const QByteArray bytes = FormDefsFixture::pdfOf(f.flightForm("ofp"));
    PdfFixture::keep("ofp.pdf", bytes);
    const PdfFixture::Opened opened = PdfFixture::checkReport(bytes, 1);
    EXPECT_NEAR(opened.sizes[0].first, 595.28, 0.5);
    EXPECT_EQ(opened.images[0], 2); // the logo and the commander's signature
    const QString text = PdfFixture::flat(PdfFixture::textLayer(bytes));
    for (const char* expected :
         {"OPERATIONAL FLIGHT PLAN", "OMA 8.1.10", "Rev.01 - 06/2024", "05/03/2024", "AW169", "IBRVA", "1201/1202",
          "HEMS day", "Anna Rossi", "Luca Bruni", "FLIGHT LOG", "500", "250.25", "LIDT", "Malga Fassa", "08:05", "08:10",
          "08:40", "08:45", "09:10", "09:15", "09:50", "120", "12.5", "Wind at the site",
          "LOADSHEET: see the Loadsheet PDF of each LID in the day folder", "Commander Signature",
          "(to be used only for enroute legs longer than 30 minutes)", "Generated by Brenvalda Ops"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // A block-on of 7:60 is no time and prints nothing.
    EXPECT_FALSE(text.contains("7:60"));

    // In the text layer's layout each log row is one line: FOB, route, times and passengers.
    const QString layout = PdfFixture::textLayer(bytes, true);
    EXPECT_TRUE(layout.contains(QRegularExpression("500 +LIDT +Malga Fassa +08:05 +08:10 +08:40 +08:45 +2")))
        << layout.toStdString();
    // The paxC of 0 and the unreadable block-on print as blanks, so the 2 and the 1 come straight
    // after the landing time.
    EXPECT_TRUE(layout.contains(QRegularExpression("250.25 +Malga Fassa +LIDT +09:10 +09:15 +09:50 +2 +1\\n")))
        << layout.toStdString();
    EXPECT_TRUE(layout.contains(QRegularExpression("\\n *120 *\\n"))) << layout.toStdString();

    const auto payload = PdfData::extract(bytes);
    ASSERT_TRUE(payload);
    QStringList ids;
    for (const SyncRecord& r : payload->records) ids << r.id;
    // The PDF carries the records it was made from, in the order sourceRecordIds gives them.
    EXPECT_EQ(ids, (QStringList{"flight-1", f.dutyId, "leg-1", "leg-2"}));
}

TEST(OfpPdf, AFlightWithoutLegsOrSignaturePrintsEmptyRows)
{
    FormDefsFixture f;
    f.put("form", "flight-2", {{"formType", "ofp"}, {"dutyId", toJson(f.dutyId)}});
    const QByteArray bytes = FormDefsFixture::pdfOf(f.flightForm("ofp", "flight-2"));
    const PdfFixture::Opened opened = PdfFixture::checkReport(bytes, 1);
    // Only the logo: an unsigned box draws no image.
    EXPECT_EQ(opened.images[0], 1);
    const QString text = PdfFixture::flat(PdfFixture::textLayer(bytes));
    // The legs with LIDT belong to flight-1 and must not turn up on flight-2, whose table still
    // prints its headings.
    EXPECT_FALSE(text.contains("LIDT"));
    EXPECT_TRUE(text.contains("Block-on"));
}
