/*
 * Checks how form ids are resolved to a duty, a flight and a form type, how the forms and
 * documents of a duty are listed, and how the printed texts are put together. Most tests build a
 * LoadsheetFixture of their own, write records into its store and call the functions on that
 * store, so no test sees another's records. The template test brings its own lookup, and the merge
 * test works on a bare MemoryLookup. Contexts are taken again after records change, so that the
 * printed lines follow the new signatures.
 */
#include "model/lookups.h"
#include "support/qt_printers.h"
#include "support/loadsheet_fixture.h"

#include "crew/crew_names.h"
#include "forms/doc_template.h"
#include "forms/form_print.h"

#include <gtest/gtest.h>

TEST(FormCatalogIds, DocumentIdsResolveByScope)
{
    LoadsheetFixture f;
    f.put("leg", "leg-x", {{"flightId", "flight-1"}, {"index", 2}});
    // The record is still put into the store and only carries the mark, so the lookup has to heed
    // "_deleted" for the id to fail.
    f.put("leg", "leg-gone", {{"flightId", "flight-1"}, {"_deleted", true}});
    struct Case {
        const char* id;
        bool resolves;
        // Read only for the ids that resolve; the others leave it empty.
        const char* dutyId;
    };
    const Case cases[] = {
        {"form:loadsheet:leg-1", true, "duty-1"},
        // Without "dutyId" the leg takes the duty of its flight record.
        {"form:loadsheet:leg-x", true, "duty-1"},
        {"form:loadsheet:leg-gone", false, ""},
        {"form:loadsheet:nope", false, ""},
        {"form:atl", false, ""},
        {"form::x", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto ctx = formContext(f.store, c.id);
        ASSERT_EQ(ctx.has_value(), c.resolves);
        // An id that must not resolve ends here, because the lines below dereference the context.
        if (!ctx) continue;
        EXPECT_EQ(ctx->duty()->id(), c.dutyId);
        EXPECT_EQ(ctx->flight()->id(), "flight-1");
        // Compares addresses: the context must refer to the one shared form object, not to an
        // equal copy.
        EXPECT_EQ(&ctx->formType(), &LoadsheetForm::instance());
    }
    // A flight record is the instance of the flight plan form.
    const auto flight = formContext(f.store, "flight-1");
    ASSERT_TRUE(flight);
    // The id "flight-1" names no form type, yet the context finds "ofp", and the same record
    // serves as its flight.
    EXPECT_EQ(flight->formType().id(), "ofp");
    EXPECT_EQ(flight->duty()->id(), "duty-1");
    EXPECT_EQ(flight->flight()->id(), "flight-1");
    const auto leg = formContext(f.store, "form:loadsheet:leg-1");
    // The lists are compared by position: the form's own id first, then duty, flight and leg.
    EXPECT_EQ(LoadsheetForm::instance().sourceRecordIds(*leg), (QStringList{"form:loadsheet:leg-1", "duty-1", "flight-1", "leg-1"}));
    EXPECT_EQ(FormCatalog::byId("loadsheet"), &LoadsheetForm::instance());
    // The lookup is case-sensitive and gives null for an id it doesn't know.
    EXPECT_FALSE(FormCatalog::byId("Loadsheet"));
    EXPECT_EQ(flightFormId(LoadsheetForm::instance(), "flight-1"), "form:loadsheet:flight-1");
    EXPECT_EQ(startDutyId("act", "2024-03-05", Shift::night), "duty:act:2024-03-05:night");
    // Without a date there is no id at all, rather than one with an empty part.
    EXPECT_FALSE(startDutyId("act", "", Shift::day));
}

TEST(FormCatalogIds, FormsOfADutyStopWhenTheCallerHasEnough)
{
    LoadsheetFixture f;
    const Duty duty = *Lookups::duty(f.store, QStringLiteral("duty-1"));
    EXPECT_EQ(formIdsForDuty(f.store, duty), (QStringList{"form:loadsheet:leg-1", "form:loadsheet:leg-2"}));
    int seen = 0;
    // The visitor's result says whether to go on. On the first call ++seen gives 1 and 1 < 1 is
    // false, so the visit ends after one of the two ids; a count of 2 would mean the result was
    // ignored.
    visitFormIdsForDuty(f.store, duty, [&](const QString&) { return ++seen < 1; });
    EXPECT_EQ(seen, 1);
    // An empty list of forms on the activity leaves the duty without forms. The duty was read
    // before this put, so the call has to take the activity from the store when it runs.
    f.put("activity", "act", {{"forms", JsonArray{}}});
    EXPECT_TRUE(formIdsForDuty(f.store, duty).isEmpty());
}

TEST(ExpectedDocs, LegDocumentsOfEveryDutyWithTheirLabels)
{
    LoadsheetFixture f;
    f.put("activity", "act", {{"shifts", JsonArray{"day", "night"}}});
    // The second duty of the same day and shift; its seq of 2 becomes "Day duty 2" in the label,
    // while the first duty's labels carry no number.
    f.put("duty", "duty:act:2024-03-05:day#2", {{"activityId", "act"}, {"date", "2024-03-05"}, {"shift", "day"}, {"seq", 2}});
    f.put("form", "flight-2", {{"formType", "ofp"}, {"dutyId", "duty:act:2024-03-05:day#2"}, {"createdAt", "2024-03-05T09:00:00Z"}});
    // Has no "to", which is why the expected label reads "TN-" with nothing after the dash.
    f.put("leg", "leg-3", {{"flightId", "flight-2"}, {"dutyId", "duty:act:2024-03-05:day#2"}, {"from", "TN"}});
    // A document's id is "doc:" followed by the id of the form it was made from; this is how the
    // first expected document is found to be generated.
    f.put("document", "doc:form:loadsheet:leg-1", {{"path", "/x.pdf"}});
    const Activity act = *Lookups::activity(f.store, QStringLiteral("act"));
    const QList<ExpectedDoc> docs = expectedDocs(f.store, act, "2024-03-05");
    QStringList labels;
    for (const ExpectedDoc& d : docs) labels.append(d.label);
    EXPECT_EQ(labels, (QStringList{"Loadsheet LID 1201 - Day", "Loadsheet BZ-TN - Day", "Loadsheet TN- - Day duty 2"}));
    // Stops the test before docs[2] is read from a list that is too short; the label check above
    // reports a difference but lets the test go on.
    ASSERT_GT(docs.size(), 2);
    EXPECT_TRUE(docs[0].generated());
    // Generated but not complete: the signatures are missing.
    EXPECT_FALSE(docs[0].complete());
    EXPECT_FALSE(docs[0].status->ready);
    EXPECT_EQ(docs[2].dutyId, "duty:act:2024-03-05:day#2");
    EXPECT_EQ(docs[2].shift, Shift::day);
}

TEST(DocTemplate, PlaceholdersAndTheSampleDefinition)
{
    const FormType& form = LoadsheetForm::instance();
    QStringList keys;
    for (const FieldDef& d : DocTemplate::filledFields(form)) keys.append(d.key);
    // Without a definition the template has no cabin fields; signatures and ticks are left out.
    EXPECT_EQ(keys, (QStringList{"date", "lid", "trip", "compiler", "pic", "picKg", "sicKg", "bagFront", "bagRear", "taxiFuel",
                                 "fob", "lmcKg", "lmcArm"}));
    const DocTemplate::Template t = DocTemplate::context(form);
    // Reached through t, which has to stay in scope for as long as ctx is read.
    const FormContext& ctx = *t.context;
    EXPECT_EQ(t.lookup->ofType("form").size(), 1);
    EXPECT_TRUE(t.lookup->ofType("leg").isEmpty());
    // An unfilled field shows its label in brackets, so the template prints where each value will
    // go.
    EXPECT_EQ(ctx.value("lid"), Json("[LID]"));
    EXPECT_EQ(ctx.helicopter()->registration(), "[Registration]");
    const auto def = LoadsheetForm::definition(ctx);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->configuration, "[Configuration]");
    EXPECT_EQ(def->stations().size(), 6);
    // The bracketed texts fill the fields for printing, but they must not make the form count as
    // ready.
    EXPECT_FALSE(form.status(ctx).ready);
}

// The merge is decided field by field, not record by record: for "k" the second record has the
// later stamp (2 over 1) and wins, for "j" the stored one does (5 over 3) and stays.
TEST(MemoryLookupPut, MergesARecordPutTwiceByStamp)
{
    SyncRecord a("r1", "x");
    a.setField("k", FieldValue{Json("old"), "0000000000001:00000:a", {}});
    a.setField("j", FieldValue{Json("keep"), "0000000000005:00000:a", {}});
    SyncRecord b("r1", "x");
    b.setField("k", FieldValue{Json("new"), "0000000000002:00000:a", {}});
    b.setField("j", FieldValue{Json("older"), "0000000000003:00000:a", {}});
    MemoryLookup lookup({a});
    const SyncRecord* stored = lookup.get("r1");
    lookup.put(b);
    // The merge is done in place, so a pointer taken before the put still leads to the record and
    // shows the merged values.
    EXPECT_EQ(lookup.get("r1"), stored);
    EXPECT_EQ((*stored)["k"], Json("new"));
    EXPECT_EQ((*stored)["j"], Json("keep"));
    // The second put must not list the record twice under its type.
    EXPECT_EQ(lookup.ofType("x").size(), 1);
}

TEST(FormPrint, GenerationLineWithOnBehalfNotes)
{
    LoadsheetFixture f;
    // With a "formName" the note prints that name; Olga Bianchi has none and prints with first and
    // last name.
    f.person("cap", "Anna", "Rossi", {{"formName", "Cpt. A. Rossi"}});
    f.person("op", "Olga", "Bianchi");
    f.put("form", LoadsheetFixture::sheetId(f.leg1), {{"f.compiler", "tcm"}});
    FormContext ctx = f.sheet(f.leg1);
    EXPECT_EQ(generatedLine(ctx), "Generated by Brenvalda Ops 05/03/2024 07:05 - Form OM-A 8.1.8 Ed. 2 Rev. 00");
    // 06:01Z and 06:02Z are 07:01 and 07:02 in Rome.
    f.sign(LoadsheetFixture::sheetId(f.leg1), "compiler_sig", "op", "tcm", "op", "2024-03-05T06:01:00.000Z");
    // After the field key come the author of the mark, the person it stands for and the one who
    // declares to sign on behalf. Author and declarer are the same here, so the note names Carlo
    // Neri as signing for the captain.
    f.sign(LoadsheetFixture::sheetId(f.leg1), "pic_sig", "tcm", "cap", "tcm", "2024-03-05T06:02:00.000Z");
    ctx = f.sheet(f.leg1);
    EXPECT_EQ(generatedLine(ctx), "Generated by Brenvalda Ops 05/03/2024 07:05 - Form OM-A 8.1.8 Ed. 2 Rev. 00 - Signed on behalf: "
                                  "Carlo Neri by Olga Bianchi 05/03 07:01; Cpt. A. Rossi by Carlo Neri 05/03 07:02");
    // A signer who is no person record prints as "?".
    f.put("form", LoadsheetFixture::sheetId(f.leg1), {{"f.compiler", "ghost"}});
    // Signed again for "ghost", because a mark counts only for the signer the field now names, and
    // the compiler has just been changed.
    f.sign(LoadsheetFixture::sheetId(f.leg1), "compiler_sig", "op", "ghost", "op", "2024-03-05T06:01:00.000Z");
    EXPECT_EQ(onBehalfNotes(f.sheet(f.leg1)).first(), "? by Olga Bianchi 05/03 07:01");
}

TEST(FormPrint, ValuesAndImages)
{
    LoadsheetFixture f;
    f.put("form", LoadsheetFixture::sheetId(f.leg1), {{"f.date", "2024-03-05T10:00"}, {"f.trip", "05/03/2024"}, {"f.pic", "cap"}});
    const FormContext ctx = f.sheet(f.leg1);
    EXPECT_EQ(PrintValues::dateText(ctx, "date"), "05/03/2024");
    // Text that is no ISO date passes through unchanged, while the ISO value above loses its time
    // and is turned round to day, month, year.
    EXPECT_EQ(PrintValues::dateText(ctx, "trip"), "05/03/2024");
    EXPECT_EQ(PrintValues::personName(ctx, "pic"), "Anna Rossi");
    // With no person record under the stored value, the value itself is printed.
    EXPECT_EQ(PrintValues::personName(ctx, "trip"), "05/03/2024");
    // Seven bytes of the eight-byte PNG signature are not enough; the full eight are accepted
    // below even with no image data after them.
    EXPECT_FALSE(isSupportedImage(QByteArray("\x89PNG\r\n\x1a", 7)));
    EXPECT_FALSE(isSupportedImage(QByteArray("GIF89a..........")));
    EXPECT_TRUE(isSupportedImage(QByteArray("\x89PNG\r\n\x1a\n", 8)));
    EXPECT_TRUE(isSupportedImage(QByteArray("\xFF\xD8\xFF\xE0....", 8)));
    EXPECT_EQ(crewSlotName(f.store, CrewSlot{.userId = "cap"}), "Anna Rossi");
    // The typed name is the fallback when the user id leads to no person.
    EXPECT_EQ(crewSlotName(f.store, CrewSlot{.userId = "gone", .name = "Typed"}), "Typed");
}
