/*
 * Checks the operations sheet that goes with a flight. It draws on the flight's legs, on the duty
 * with its crew, and on a mission stored as a chat message. Finding the mission that belongs to
 * the flight is the delicate part, so the tests vary its time, its owner and its kind and ask
 * missionOf directly. Others add up leg times, hide fields that do not apply and read the printed
 * pages back. Writes have to come before the call to sheet whose result is checked.
 */
#include "support/form_defs_fixture.h"

#include "forms/defs/scheda_operativa_form.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct SchedaFixture : FormDefsFixture {
    // Made of the form type and the flight's id, so typed values and signatures written to it land
    // on the form that sheet opens.
    QString sheetId = QStringLiteral("form:scheda_operativa:flight-1");
    FormContext sheet() { return flightForm("scheda_operativa"); }
    // Stores a mission as a chat message. The kind and the time overwrite whatever more holds for
    // them, so a message of another kind has to be stored with put.
    void mission(const QString& id, const QString& at, JsonObject mission, JsonObject more = {})
    {
        mission["baseId"] = "b1";
        more["kind"] = "mission";
        more["at"] = toJson(at);
        // The fixture's duty owns the mission unless the caller names an owner, either in dutyId
        // or in takenBy.
        if (!more.contains("dutyId") && !more.contains("takenBy")) more["dutyId"] = toJson(dutyId);
        more["mission"] = mission;
        put("chatMessage", id, more);
    }
};

} // namespace

TEST(SchedaOperativaForm, TakesTheMissionTheCrewAndTheLegsOfTheFlight)
{
    SchedaFixture f;
    f.mission("m1", "2024-03-05T06:55:00Z",
              {{"type", "Soccorso primario"}, {"schedaNumber", " 12/2024 A "}, {"reference", "CO-881"},
               {"ocDoctor", "Dr. Leone"}, {"town", "Canazei"}, {"place", ""}, {"hospital", "S. Chiara"}});
    const FormContext ctx = f.sheet();
    EXPECT_EQ(ctx.text("nScheda"), "12/2024 A");
    EXPECT_EQ(ctx.text("nProgrCo"), "CO-881");
    EXPECT_EQ(ctx.text("medCo"), "Dr. Leone");
    EXPECT_EQ(ctx.text("oraAttivazione"), "07:55");
    EXPECT_EQ(ctx.text("tipo"), "Primario");
    // The place is empty, so the town stands in for it.
    EXPECT_EQ(ctx.text("luogo"), "Canazei");
    EXPECT_EQ(ctx.text("ospedale"), "S. Chiara");
    EXPECT_EQ(ctx.text("tipoAm"), "AW169");
    EXPECT_EQ(ctx.text("marche"), "I-BRVA");
    EXPECT_EQ(ctx.text("comandante"), "Anna Rossi");
    EXPECT_EQ(ctx.text("altroOp"), "Carlo Neri");
    EXPECT_EQ(ctx.text("tecnicoCnsas"), "Marco Fontana");
    EXPECT_TRUE(ctx.checked("persSanitario"));
    EXPECT_TRUE(ctx.checked("regolare"));
    EXPECT_EQ(ctx.text("leg1"), QString::fromUtf8("LIDT - Malga Fassa · Start 08:05 T/O 08:10 LDG 08:40 Stop 08:45 · 0:40"));
    // The times are shown as they were typed, yet 0910 is still read as 09:10, and from there to
    // 09:55 makes 0:45.
    EXPECT_EQ(ctx.text("leg2"), QString::fromUtf8("Malga Fassa - LIDT · Start 0910 T/O 9.15 LDG 09:50 Stop 09:55 · 0:45"));
    EXPECT_EQ(ctx.text("leg3"), "");
    // The 40 and 45 minutes of the two legs make 85.
    EXPECT_EQ(ctx.text("totMissione"), "1:25");
    // The slash and the spaces of the sheet number 12/2024 A are dropped from the name.
    EXPECT_EQ(ctx.formType().fileName(ctx, f.now), "hems-TN_2024-03-05_070500_SkOpBase_122024A.pdf");
    EXPECT_EQ(ctx.signerOf("firmaMedico"), "doc");
    // Two legs: the patient ticks of legs 3 and 4 are hidden, their lines are not.
    EXPECT_FALSE(ctx.field("paz3")->isVisible(ctx));
    EXPECT_TRUE(ctx.field("paz2")->isVisible(ctx));
    EXPECT_TRUE(ctx.field("leg3")->isVisible(ctx));
    const FormStatus st = ctx.formType().status(ctx);
    // This test signs nothing, so the missing signatures do not stand in the way of ready.
    EXPECT_TRUE(st.ready) << st.missing.join("|").toStdString();
    EXPECT_FALSE(st.complete);
    EXPECT_TRUE(st.optionalMissing.contains("Scheda paziente (photo): Photo of the patient sheet"));
}

TEST(SchedaOperativaForm, MissionOfTheFlightTable)
{
    struct Case {
        const char* createdAt; // null: no creation time
        const char* expected;
    };
    // The flight may be created shortly before its mission: 10:50 takes the one of 11:00, but
    // 10:30 stays with 10:00. A time before both takes the first, and a creation time that is
    // absent or unreadable takes the last.
    const Case cases[] = {{"2024-03-05T10:50:00Z", "m11"},
                          {"2024-03-05T10:30:00Z", "m10"},
                          {"2024-03-05T09:00:00Z", "m10"},
                          {nullptr, "m11"},
                          {"garbage", "m11"}};
    for (const Case& c : cases) {
        SchedaFixture f;
        f.mission("m10", "2024-03-05T10:00:00Z", {{"type", "A"}});
        f.mission("m11", "2024-03-05T11:00:00Z", {{"type", "B"}});
        // Taken by another duty, though its own field names this one; and one without a time.
        f.mission("m-other", "2024-03-05T10:40:00Z", {{"type", "C"}},
                  {{"dutyId", toJson(f.dutyId)}, {"takenBy", JsonObject{{"dutyId", "duty:x"}}}});
        f.mission("m-untimed", "soon", {{"type", "D"}});
        f.put("form", "flight-1", {{"createdAt", c.createdAt ? Json(c.createdAt) : Json(nullptr)}});
        // At 10:40 m-other lies between the two, so it would be a candidate if its takenBy did not
        // outrank its dutyId.
        const auto m = SchedaOperativaForm::missionOf(f.sheet());
        ASSERT_TRUE(m) << (c.createdAt ? c.createdAt : "none");
        EXPECT_EQ(m->id(), c.expected) << (c.createdAt ? c.createdAt : "none");
    }
    {
        // Two at one time, written in two zones: the lower id is the later one, as the company's
        // list has them. A deleted mission and a message of another kind, both later, are no
        // mission of it.
        SchedaFixture f;
        f.mission("m-a", "2024-03-05T11:00:00Z", {{"type", "A"}});
        // 12:00 at +01:00 is 11:00 UTC, the same instant as m-a. Compared as text it would look an
        // hour later, and the tie would not arise.
        f.mission("m-b", "2024-03-05T12:00:00+01:00", {{"type", "B"}});
        f.mission("m-gone", "2024-03-05T12:00:00Z", {{"type", "C"}}, {{"_deleted", true}});
        f.put("chatMessage", "m-chat", {{"kind", "chat"}, {"at", "2024-03-05T12:30:00Z"}, {"dutyId", toJson(f.dutyId)}});
        f.put("form", "flight-1", {{"createdAt", nullptr}});
        const auto m = SchedaOperativaForm::missionOf(f.sheet());
        ASSERT_TRUE(m);
        EXPECT_EQ(m->id(), "m-a");
        // Created long before either: the first of them.
        f.put("form", "flight-1", {{"createdAt", "2024-03-05T09:00:00Z"}});
        const auto first = SchedaOperativaForm::missionOf(f.sheet());
        ASSERT_TRUE(first);
        EXPECT_EQ(first->id(), "m-b");
    }
    SchedaFixture none;
    EXPECT_FALSE(SchedaOperativaForm::missionOf(none.sheet()));
    const FormContext ctx = none.sheet();
    // Even tipo is empty here, while a mission without a type gives Primario: the default needs a
    // mission to apply to.
    for (const char* key : {"nScheda", "nProgrCo", "medCo", "oraAttivazione", "luogo", "ospedale", "tipo"})
        EXPECT_EQ(ctx.text(key), "") << key;
    EXPECT_TRUE(ctx.formType().status(ctx).missing.contains("Mission and times: N. Scheda (from the operations centre)"));
}

TEST(SchedaOperativaForm, KindOfMissionTable)
{
    struct Case {
        JsonObject mission;
        const char* tipo;
    };
    // A known kind decides over the type, and an unknown one such as urgent is passed over. The
    // type is then matched without regard to case, with transfers counted as Secondario. A mission
    // with neither is Primario.
    const Case cases[] = {
        {{{"kind", "secondary"}, {"type", "Soccorso primario"}}, "Secondario"},
        {{{"kind", "other"}}, "Altro"},
        {{{"type", "Trasferimento interospedaliero"}}, "Secondario"},
        {{{"type", "TRANSFER"}}, "Secondario"},
        {{{"type", "soccorso primario"}}, "Primario"},
        {{}, "Primario"}, // a parsed mission always has a type
        {{{"kind", "urgent"}, {"type", "secondario"}}, "Secondario"},
    };
    for (const Case& c : cases) {
        SchedaFixture f;
        f.mission("m1", "2024-03-05T06:55:00Z", c.mission);
        EXPECT_EQ(f.sheet().text("tipo"), c.tipo) << JsonText::serializeStd(c.mission);
    }
}

TEST(SchedaOperativaForm, HoistCyclesAndLongFlights)
{
    SchedaFixture f;
    // Each of the two entries, one down and one up, counts as a cycle, and their presence ticks
    // hho without any typed value.
    f.put("duty", f.dutyId, {{"hoist.a", JsonObject{{"at", "2024-03-05T08:20:00Z"}, {"dir", "down"}, {"who", "alpine_rescuer"}}},
                             {"hoist.b", JsonObject{{"at", "2024-03-05T08:25:00Z"}, {"dir", "up"}, {"who", "alpine_rescuer"}}}});
    // Legs 3 to 6 each run over midnight: 23:50 to 00:20 has to count as 30 minutes, not as a
    // negative time.
    for (int i = 2; i < 6; ++i)
        f.put("leg", QString("leg-%1").arg(i + 1),
              {{"flightId", "flight-1"}, {"index", i}, {"blockOff", "23:50"}, {"blockOn", "00:20"}});
    FormContext ctx = f.sheet();
    EXPECT_TRUE(ctx.checked("hho"));
    EXPECT_EQ(ctx.text("cicliHho"), "2");
    // Six legs: four lines, but the total counts all six (85 + 4 x 30 minutes).
    EXPECT_EQ(ctx.text("totMissione"), "3:25");
    EXPECT_FALSE(ctx.field("leg5"));
    // The form record, the duty, the flight record and all six legs.
    EXPECT_EQ(SchedaOperativaForm::instance().sourceRecordIds(ctx).size(), 3 + 6);
    // Unticking by hand beats the hoist entries, which are still on the duty, and hides the fields
    // that depend on the tick.
    f.input(f.sheetId, "hho", false);
    ctx = f.sheet();
    EXPECT_FALSE(ctx.field("cicliHho")->isVisible(ctx));
    EXPECT_FALSE(ctx.field("imbarcoHho")->isVisible(ctx));
}

TEST(SchedaOperativaPdf, PrintsTheSheetAndThePatientSheetPhoto)
{
    SchedaFixture f;
    f.mission("m1", "2024-03-05T06:55:00Z", {{"type", "Soccorso"}, {"schedaNumber", "77"}});
    f.input(f.sheetId, "tipo", "Altro");
    f.input(f.sheetId, "tipoAltro", "Esercitazione");
    f.input(f.sheetId, "pazGiaEvacuato", true);
    f.input(f.sheetId, "oreBvn", "10:10");
    f.input(f.sheetId, "patientPhoto", "photo-sheet");
    f.sign(f.sheetId, "firmaComandante", "cap", "cap");
    const QByteArray bytes = FormDefsFixture::pdfOf(f.sheet());
    PdfFixture::keep("scheda.pdf", bytes);
    const PdfFixture::Opened opened = PdfFixture::checkReport(bytes, 2);
    EXPECT_EQ(opened.images[1], 1);
    const QStringList pages = PdfFixture::pageTexts(bytes);
    ASSERT_EQ(pages.size(), 2);
    const QString text = PdfFixture::flat(pages[0]);
    for (const char* expected :
         {"SCHEDA OPERATIVA", "BASE ELISOCCORSO", "TRENTO", "Rev. 0 del 05/10/2022", "/TN", "77", "05/03/2024", "07:55",
          "PAZ. GIÀ EVACUATO", "LIDT", "Malga Fassa", "0910", "0:40", "0:45", "1:25",
          "(ultima colonna: paz. a bordo)", "ANNULLAMENTO MISSIONE: MOTIVAZIONE:", "FUORI SERVIZIO:", "Firma Com.te",
          "Firma Medico", "Generated by Brenvalda Ops"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected)))
            << expected << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains("Esercitazione"));
    // The cancellation time is printed only when the cancellation is ticked.
    EXPECT_FALSE(text.contains("BVN ore"));
    EXPECT_FALSE(pages[1].contains("photo not added yet"));

    // A patient sheet that is a PDF is no photo: the placeholder stands on page 2.
    f.input(f.sheetId, "patientPhoto", "pdf");
    const QStringList again = PdfFixture::pageTexts(FormDefsFixture::pdfOf(f.sheet()));
    ASSERT_EQ(again.size(), 2);
    EXPECT_TRUE(again[1].contains("Scheda paziente: photo not added yet"));
}

// The sheet always prints four leg rows: a flight without legs gets them numbered and empty,
// and no mission time.
TEST(SchedaOperativaPdf, AFlightWithoutLegsPrintsFourEmptyLegRows)
{
    SchedaFixture f;
    f.mission("m1", "2024-03-05T06:55:00Z", {{"type", "Soccorso"}, {"schedaNumber", "77"}});
    // Removal is a marker on the record, and the sheet must treat marked legs as if they were not
    // there.
    for (const char* leg : {"leg-1", "leg-2"}) f.put("leg", leg, {{"_deleted", true}});
    const QStringList pages = PdfFixture::pageTexts(FormDefsFixture::pdfOf(f.sheet()));
    ASSERT_FALSE(pages.isEmpty());
    const QString text = PdfFixture::flat(pages[0]);
    // The label stands once in each leg row, so counting it counts the rows.
    EXPECT_EQ(text.count(QStringLiteral("Tempo tratta")), 4) << text.toStdString();
    for (const char* n : {"1.", "2.", "3.", "4."}) EXPECT_TRUE(text.contains(QString::fromLatin1(n))) << n;
    EXPECT_FALSE(text.contains(QStringLiteral("1:25"))) << "no mission time";
}
