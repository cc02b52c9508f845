/*
 * Derives the check items, end date and signature duties of the brogliaccio form from stored
 * records and compares them with fixed values, up to the text of the finished PDF. BaseLogFixture
 * stores the log, and rostered() adds the roster days from which the end date is worked out. The
 * tests write records first and then call log() for a context, taking it again after a change.
 */
#include "util/dates.h"
#include "support/form_defs_fixture.h"

#include "forms/defs/brogliaccio_form.h"

#include <gtest/gtest.h>

namespace {

struct BaseLogFixture : FormDefsFixture {
    QString logId = QStringLiteral("log-1");
    explicit BaseLogFixture(const QString& shift = "day")
    {
        put("form", logId, {{"formType", "brogliaccio"}, {"activityId", "act"}, {"shift", toJson(shift)},
                            {"startDate", "2024-03-05"}});
        // A night log also gets a duty of the night shift, with its own helicopter and commander.
        // The id repeats the activity, date and shift held in the fields.
        if (shift == "night")
            put("duty", "duty:act:2024-03-05:night", {{"activityId", "act"}, {"date", "2024-03-05"}, {"shift", "night"},
                                                      {"helicopterId", "heli"},
                                                      {"crew.commander", JsonObject{{"userId", "cap"}}}});
    }
    // The optional is dereferenced unchecked, so the log record must exist and resolve before this
    // is called.
    FormContext log() { return *formContext(store, logId, now); }
    void rostered(const QString& day, const QString& shift = "day", bool anyone = true)
    {
        // Day and shift stand in both the id and the fields and must agree. Without anyone, the
        // record exists but names no person.
        JsonObject r{{"activityId", "act"}, {"date", toJson(day)}, {"shift", toJson(shift)}};
        if (anyone) r["p.cap"] = true;
        put("roster", "roster:act:" + day + ":" + shift, r);
    }
};

} // namespace

TEST(BrogliaccioForm, CheckItemsFromTheActivityList)
{
    BaseLogFixture f;
    // Five lines give four items: the blank one is dropped, and both kinds of line ending are
    // accepted.
    f.put("activity", "act", {{"brogliaccioItems", QString::fromUtf8("Fire extinguisher\r\n• Pin\r\n\r\n  * Gauge  \n-").toStdString()}});
    const QList<BrogliaccioForm::CheckItem> items = BrogliaccioForm::checkItems(f.log());
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].text, "Fire extinguisher");
    EXPECT_FALSE(items[0].sub);
    EXPECT_EQ(items[1].text, "Pin");
    EXPECT_TRUE(items[1].sub);
    EXPECT_EQ(items[2].text, "Gauge");
    EXPECT_TRUE(items[2].sub);
    // The key joins the item's position and the hash of its text without bullet and spaces. The
    // blank line takes no number, so Gauge is 2, not 3.
    EXPECT_EQ(items[2].key, "chk.2." + BrogliaccioForm::fnv1a("Gauge"));
    // A bullet alone: a sub-item with an empty text, keyed by the offset basis.
    EXPECT_EQ(items[3].key, "chk.3.811c9dc5");
    EXPECT_EQ(BrogliaccioForm::fnv1a("a"), "e40c292c");
    // The hash takes each UTF-16 unit whole, not only its low byte.
    EXPECT_EQ(BrogliaccioForm::fnv1a(QString::fromUtf8("Огнетушитель")), "328bba55");
    EXPECT_EQ(BrogliaccioForm::fnv1a(QString::fromUtf8("消火器")), "d91acef4");
    EXPECT_EQ(f.log().field(items[1].key)->label, "- Pin");

    // Ticked items count; rewording an item un-ticks it.
    f.input(f.logId, items[0].key, true);
    EXPECT_TRUE(f.log().checked(BrogliaccioForm::checkItems(f.log())[0].key));
    // The added "s" changes the hash and with it the key, so the tick stays under the old key.
    f.put("activity", "act", {{"brogliaccioItems", "Fire extinguishers\n- Pin"}});
    EXPECT_FALSE(f.log().checked(BrogliaccioForm::checkItems(f.log())[0].key));

    // Without a list the section is not there.
    f.put("activity", "act", {{"brogliaccioItems", "  \n \n"}});
    QStringList ids;
    for (const SectionDef& s : f.log().sections()) ids << s.id;
    EXPECT_EQ(ids, (QStringList{"header", "notes", "crew", "close"}));
}

TEST(BrogliaccioForm, EndsOnTheLastRosteredDay)
{
    BaseLogFixture f;
    // The day is padded to two digits, so 5 gives 2024-03-05, the form the log's start date has.
    for (int d = 5; d <= 9; ++d) f.rostered(QString("2024-03-%1").arg(d, 2, 10, QChar('0')));
    // A roster with nobody on it ends the rotation too.
    f.rostered("2024-03-10", "day", false);
    EXPECT_EQ(BrogliaccioForm::rosterEnd(f.log()), "2024-03-09");
    EXPECT_EQ(f.log().text("endDate"), "2024-03-09");
    // A stored end date wins over the one taken from the roster.
    f.put("form", f.logId, {{"endDate", "2024-03-20"}});
    EXPECT_EQ(f.log().text("endDate"), "2024-03-20");

    BaseLogFixture night("night");
    for (int d = 5; d <= 9; ++d) night.rostered(QString("2024-03-%1").arg(d, 2, 10, QChar('0')), "night");
    // The last rostered night is 9 March, but that shift runs into the next morning, hence the
    // 10th.
    EXPECT_EQ(BrogliaccioForm::rosterEnd(night.log()), "2024-03-10");
    EXPECT_TRUE(night.log().formType().fileName(night.log(), night.now).endsWith("_FlightCrewChecklist_Night.pdf"));

    // 31 or more rostered days stop at the start plus 30.
    BaseLogFixture longer;
    // The forty days run to 13 April; 5 March plus 30 days is 4 April.
    for (int d = 0; d < 40; ++d) longer.rostered(isoDate(QDate(2024, 3, 5).addDays(d)));
    EXPECT_EQ(BrogliaccioForm::rosterEnd(longer.log()), "2024-04-04");

    // No roster on the start day: the end of the rotation's shift window.
    BaseLogFixture none;
    EXPECT_EQ(BrogliaccioForm::rosterEnd(none.log()), "2024-03-05");
}

TEST(BrogliaccioForm, PilotsSignAndTheCoPilotOnlyWhenChosen)
{
    BaseLogFixture f;
    FormContext ctx = f.log();
    EXPECT_EQ(ctx.text("aircraft"), "I-BRVA (AW169)");
    EXPECT_EQ(ctx.text("commander"), "cap");
    EXPECT_EQ(ctx.signerOf("commander_sig"), "cap");
    EXPECT_EQ(ctx.signerOf("copilot_sig"), "cop");
    EXPECT_TRUE(ctx.field("copilot_sig")->isRequired(ctx));
    FormStatus st = ctx.formType().status(ctx);
    // A missing co-pilot signature leaves the form ready and is listed under optionalMissing
    // instead.
    EXPECT_TRUE(st.ready) << st.missing.join("|").toStdString();
    EXPECT_TRUE(st.optionalMissing.contains("Closing: Co-pilot signature - signature of Luca Bruni"))
        << st.optionalMissing.join("|").toStdString();

    // Null empties the seat. The co-pilot signature then has no signer, and the commander's alone
    // completes the form.
    f.put("duty", f.dutyId, {{"crew.copilot", nullptr}});
    ctx = f.log();
    EXPECT_FALSE(ctx.field("copilot_sig")->isRequired(ctx));
    EXPECT_FALSE(ctx.signerOf("copilot_sig"));
    f.sign(f.logId, "commander_sig", "cap", "cap");
    EXPECT_TRUE(f.log().formType().status(f.log()).complete);

    f.put("activity", "act", {{"brogliaccioItems", "Torch\n- Batteries"}});
    f.input(f.logId, BrogliaccioForm::checkItems(f.log())[1].key, true);
    f.input(f.logId, "notes", "Torch battery low");
    const QByteArray bytes = FormDefsFixture::pdfOf(f.log());
    PdfFixture::checkReport(bytes, 1);
    const QString text = PdfFixture::flat(PdfFixture::textLayer(bytes));
    for (const char* expected :
         {"FLIGHT CREW CHECKLIST • DAY", "Perfomed check on:", "Torch", "Batteries", "Start date:", "05/03/2024",
          "End date:", "I-BRVA (AW169)", "Torch battery low", "Anna Rossi", "(sign.):", "Generated by Brenvalda Ops"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The label of a sub-item starts with a dash, as in "- Pin" above, but the printed line does
    // not.
    EXPECT_FALSE(text.contains("- Batteries"));
}
