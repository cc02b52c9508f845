// The document lists of a duty: which documents its card lists and how far each is, what a
// person still has to do on them, and when "Sign and tick all" is offered and what it writes.
#include "duty/duty_crew.h"
#include "forms/duty_lists.h"
#include "model/lookups.h"
#include "operations/duty_actions.h"
#include "support/duty_fixture.h"
#include "support/loadsheet_fixture.h"

#include <gtest/gtest.h>

namespace {

QStringList dutyListsLabels(const QList<ExpectedDoc>& docs)
{
    QStringList out;
    for (const ExpectedDoc& d : docs) out.append(d.label);
    return out;
}

// Keeps the order of the list. A title ends in " - your signature" where a signature is owed, so
// comparing titles also tells a signing task from a document that is merely incomplete.
QStringList dutyListsTitles(const QList<DocTask>& tasks)
{
    QStringList out;
    for (const DocTask& t : tasks) out.append(t.title);
    return out;
}

// A day and a night shift; the day has a second duty and the first one an alpine rescuer.
struct DutyDocsFixture : LoadsheetFixture {
    DutyDocsFixture()
    {
        person("res", "Rino", "Sassi");
        person("cora", "Cora", "Neri", {{"roles", JsonArray{"creator"}}});
        // The activity asks for the refuelling form too, so its absence from the card is a
        // decision of the card's list; the tasks of the duty do show it.
        put("activity", "act", {{"shifts", JsonArray{"day", "night"}}, {"forms", JsonArray{"alpine_report", "refuelling", "loadsheet"}}});
        put("duty", "duty-1", {{"crew.alpine_rescuer", JsonObject{{"userId", "res"}}}});
        // Both duties of the day share date and shift and differ by seq, which shows in the label
        // as "duty 2". Neither this duty nor the night one gets a crew here, so res is a rescuer
        // on duty-1 alone.
        put("duty", "duty:act:2024-03-05:day#2", {{"activityId", "act"}, {"date", "2024-03-05"}, {"shift", "day"}, {"seq", 2}});
        put("duty", "duty:act:2024-03-05:night", {{"activityId", "act"}, {"date", "2024-03-05"}, {"shift", "night"}});
    }
    // Reads the store on each call and dereferences the result unchecked, so the id must be one
    // the fixture has put.
    Duty duty(const char* id) const { return *Lookups::duty(store, QString::fromLatin1(id)); }
    std::optional<Person> who(const char* id) const { return Lookups::person(store, QString::fromLatin1(id)); }
    QStringList listed(const char* dutyId, const char* viewer) const
    {
        return dutyListsLabels(DutyDocs::listed(store, duty(dutyId), *Lookups::activity(store, QStringLiteral("act")), who(viewer)));
    }
};

// A daily form of one checklist section and one signature section.
struct ChecksFixture : FormsFixture {
    TableForm form;
    ChecksFixture()
    {
        person("cap", "Anna", "Rossi");
        put("activity", "act", {{"name", "HEMS"}});
        put("duty", "duty-1", {{"activityId", "act"}, {"date", "2024-03-05"}, {"shift", "day"}});
        // Only doors and belts can be open checks. Each of the other fields in the first two
        // sections fails one condition: fuel is computed, hoist is invisible, remarks is text, and
        // extra sits in a section not marked as a checklist.
        form.build = [](const FormContext& ctx) {
            // The function yields false, so the check reads as unticked and only the computed flag
            // keeps it from counting as open.
            FieldDef computed = formField("fuel", FieldKind::check, true, [](const FormContext&) { return Json(false); });
            computed.computed = true;
            FieldDef hidden = formField("hoist", FieldKind::check);
            hidden.visibleIf = [](const FormContext&) { return false; };
            SectionDef checks{.id = "checks", .title = "Checks",
                              .fields = {formField("doors", FieldKind::check), formField("belts", FieldKind::check), computed, hidden,
                                         formField("remarks", FieldKind::text, false)}};
            checks.checklist = true;
            SectionDef notes{.id = "notes", .title = "Notes", .fields = {formField("extra", FieldKind::check)}};
            SectionDef sign{.id = "sign", .title = "Sign", .fields = {signatureField("cap_sig", QStringLiteral("cap"))}};
            Q_UNUSED(ctx);
            return QList<SectionDef>{checks, notes, sign};
        };
    }
    // A form id without a stored record is fine here: form-b and form-open are never put, and
    // their checks then count as unticked.
    FormContext ctx(const QString& formId)
    {
        return FormContext(store, *Lookups::duty(store, QStringLiteral("duty-1")), formId, now, form);
    }
    // Takes the signatures to ask for from the form itself, one for cap while the document is
    // unsigned, whereas reading() passes an empty list. Mixing the two helpers sets how many
    // signatures a task list holds.
    DocTask signing(const QString& formId)
    {
        const FormContext c = ctx(formId);
        return DocTask{c, formId, c.pendingSignaturesFor("cap"), 0};
    }
    DocTask reading(const QString& formId) { return DocTask{ctx(formId), formId, {}, 1}; }
};

} // namespace

TEST(DutyDocs, TheCardListsItsOwnAndItsShiftsSharedDocumentsButNeverTheRefuellingLog)
{
    DutyDocsFixture f;
    struct Case {
        const char* duty;
        const char* viewer;
        QStringList labels;
    };
    // The viewer's seat is looked for on the duty whose card is asked for: res sees both rescue
    // reports from duty-1, where the seat is, and none from the second duty, although the same two
    // reports are listed there for cora.
    const Case cases[] = {
        // The rescue report shows for the duty's rescuer and for creators only; the second
        // duty's daily report shares the shift.
        {"duty-1", "res", {"Loadsheet LID 1201 - Day", "Loadsheet BZ-TN - Day", "Alpine Rescue Report - Day", "Alpine Rescue Report - Day duty 2"}},
        {"duty-1", "cora", {"Loadsheet LID 1201 - Day", "Loadsheet BZ-TN - Day", "Alpine Rescue Report - Day", "Alpine Rescue Report - Day duty 2"}},
        {"duty-1", "cap", {"Loadsheet LID 1201 - Day", "Loadsheet BZ-TN - Day"}},
        {"duty-1", "nobody", {"Loadsheet LID 1201 - Day", "Loadsheet BZ-TN - Day"}},
        // The second duty of the day shares the day's daily documents, not the first duty's legs.
        {"duty:act:2024-03-05:day#2", "cora", {"Alpine Rescue Report - Day", "Alpine Rescue Report - Day duty 2"}},
        {"duty:act:2024-03-05:day#2", "res", {}},
        // The night shift has its own.
        {"duty:act:2024-03-05:night", "cora", {"Alpine Rescue Report - Night"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.duty) + " seen by " + c.viewer);
        EXPECT_EQ(f.listed(c.duty, c.viewer), c.labels);
    }
}

// Puts four questions to one ExpectedDoc, because they follow different rules. An unstarted
// document can have a complete chip and still not be filled, and one with a made PDF is filled
// while its chip stays pending.
TEST(DutyDocs, HowFarADocumentIsFilled)
{
    LoadsheetFixture f;
    // Only leg1's sheet gets a record. The loop plays the stored cases on leg1 and the unstored
    // one on leg2.
    f.put("form", LoadsheetFixture::sheetId(f.leg1), {{"formType", "loadsheet"}});
    // The time is UTC; on this winter date the local zone is one hour ahead, so 06:30 reads as
    // 07:30 in the subtitle.
    f.put("document", "doc-made", {{"path", "/x.pdf"}, {"generatedAt", "2024-03-05T06:30:00.000Z"}});
    f.put("document", "doc-none", {{"generatedAt", "2024-03-05T06:30:00.000Z"}});
    const FormStatus done{.ready = true, .complete = true};
    const FormStatus optionalOpen{.ready = true, .complete = true, .optionalMissing = {"Remarks"}};
    // With complete false but nothing in missing, the chip is still partial: pending needs a
    // required item in missing, as in the status below.
    const FormStatus onlyOptional{.ready = true, .complete = false, .optionalMissing = {"Remarks"}};
    // Two required items and an optional one are open, and the subtitle names just the first
    // required one, "Fuel on board".
    const FormStatus open{.missing = {"Fuel on board", "Signature"}, .optionalMissing = {"Remarks"}};
    struct Case {
        const char* name;
        bool stored;
        std::optional<FormStatus> status;
        const char* document;
        bool filled;
        std::optional<DocStatus> chip;
        QString subtitle;
    };
    const Case cases[] = {
        {"nothing stored yet", false, done, nullptr, false, DocStatus::complete, "Not started"},
        {"stored and complete", true, done, nullptr, true, DocStatus::complete, ""},
        {"complete with an optional gap", true, optionalOpen, nullptr, false, DocStatus::partial, "Remarks"},
        {"only optional items open", true, onlyOptional, nullptr, false, DocStatus::partial, "Remarks"},
        {"required items open", true, open, nullptr, false, DocStatus::pending, "Fuel on board"},
        {"without a status", true, std::nullopt, nullptr, false, std::nullopt, ""},
        // A made PDF counts as filled even with items open; its time reads in the company's zone.
        {"PDF made", true, done, "doc-made", true, DocStatus::complete, "PDF 05/03/2024 07:30"},
        {"PDF made, items open", true, open, "doc-made", true, DocStatus::pending, "Fuel on board"},
        {"document without a file", true, open, "doc-none", false, DocStatus::pending, "Fuel on board"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectedDoc doc;
        doc.form = &LoadsheetForm::instance();
        doc.status = c.status;
        if (c.stored) {
            doc.formId = LoadsheetFixture::sheetId(f.leg1);
            doc.context = f.sheet(f.leg1);
        } else {
            doc.formId = LoadsheetFixture::sheetId(f.leg2);
            doc.context = f.sheet(f.leg2);
        }
        // A null name leaves doc.document unset, meaning no PDF document. Otherwise the id must be
        // one of the two put above, since the lookup is dereferenced unchecked.
        if (c.document) doc.document = DocumentRec(*f.store.get(QString::fromLatin1(c.document)));
        EXPECT_EQ(DutyDocs::hasRecord(doc), c.stored);
        EXPECT_EQ(DutyDocs::filled(doc), c.filled);
        EXPECT_EQ(DutyDocs::status(doc), c.chip);
        EXPECT_EQ(DutyDocs::subtitle(doc), c.subtitle);
    }

    // Neither a form id nor a context is set, so there is no instance to describe, and the note
    // takes the place of "Not started".
    ExpectedDoc unstarted;
    unstarted.form = &LoadsheetForm::instance();
    unstarted.note = QStringLiteral("No duty started");
    EXPECT_EQ(DutyDocs::subtitle(unstarted), "No duty started") << "the reason there is no instance";
    // Has to follow the loop, whose stored cases need this record alive. The context below is
    // built after the deletion.
    f.put("form", LoadsheetFixture::sheetId(f.leg1), {{"_deleted", true}});
    ExpectedDoc deleted;
    deleted.form = &LoadsheetForm::instance();
    deleted.formId = LoadsheetFixture::sheetId(f.leg1);
    deleted.context = f.sheet(f.leg1);
    EXPECT_FALSE(DutyDocs::hasRecord(deleted)) << "a deleted record stands behind nothing";
}

// The two counts nest: whole covers only documents that also have a record. Two sheets with a
// complete status but a single record between them give withRecord 1 and whole 1, not 2.
TEST(DutyDocs, AGroupCountsTheDocumentsWithARecordAndTheWholeOnes)
{
    LoadsheetFixture f;
    f.put("form", LoadsheetFixture::sheetId(f.leg1), {{"formType", "loadsheet"}});
    const auto doc = [&](const QString& leg, FormStatus status) {
        ExpectedDoc d;
        d.form = &LoadsheetForm::instance();
        d.formId = LoadsheetFixture::sheetId(leg);
        d.context = f.sheet(leg);
        d.status = status;
        return d;
    };
    const FormStatus whole{.ready = true, .complete = true};
    const FormStatus gap{.ready = true, .complete = true, .optionalMissing = {"Remarks"}};
    const DutyDocs::Tally wholeOne = DutyDocs::tally({doc(f.leg1, whole), doc(f.leg2, whole)});
    EXPECT_EQ(wholeOne.withRecord, 1) << "the second leg's sheet has no record yet";
    EXPECT_EQ(wholeOne.whole, 1);
    const DutyDocs::Tally withGap = DutyDocs::tally({doc(f.leg1, gap)});
    EXPECT_EQ(withGap.withRecord, 1);
    EXPECT_EQ(withGap.whole, 0) << "an optional gap is not whole";
}

TEST(DutyDocs, OpenChecksAreTheVisibleTypedChecksOfChecklistSectionsOncePerDocument)
{
    ChecksFixture f;
    f.put("form", "form-a", {{"formType", "table"}, {"f.belts", true}});
    // Three tasks over two documents: the result holds one entry per form id, form-a before
    // form-b, and the indexes below depend on that order.
    const QList<OpenChecks> checks = openChecks({f.signing("form-a"), f.reading("form-a"), f.reading("form-b")});
    ASSERT_EQ(checks.size(), 2) << "form-a once, though two tasks name it";
    const auto keys = [](const OpenChecks& c) {
        QStringList out;
        for (const FieldDef& d : c.fields) out.append(d.key);
        return out;
    };
    // Ticked, computed, hidden, not a check, or outside a checklist section: left out.
    EXPECT_EQ(keys(checks[0]), QStringList{"doors"});
    EXPECT_EQ(keys(checks[1]), (QStringList{"doors", "belts"}));

    // This put merges with the earlier one, so belts is still ticked and doors was the last open
    // check. The document then drops out of the result instead of staying with an empty field
    // list.
    f.put("form", "form-a", {{"f.doors", true}});
    EXPECT_TRUE(openChecks({f.reading("form-a")}).isEmpty()) << "a document with every check ticked";
}

// Open checks alone are not enough, since at least one signature must be pending. With just one
// signature, an open check must come with it, on the same document or on another.
TEST(DutyDocs, SignAndTickAllIsOfferedForTwoSignaturesOrOneWithOpenChecks)
{
    ChecksFixture f;
    // form-done has every check ticked, form-open has two open.
    f.put("form", "form-done", {{"formType", "table"}, {"f.doors", true}, {"f.belts", true}});
    f.put("form", "form-done2", {{"formType", "table"}, {"f.doors", true}, {"f.belts", true}});
    struct Case {
        const char* name;
        QList<DocTask> tasks;
        std::optional<int> signs;
        int openItems;
    };
    // Where the checks are elsewhere, form-done supplies the one signature and form-open its doors
    // and belts, hence 1 and 2.
    const Case cases[] = {
        {"nothing to sign", {f.reading("form-open")}, std::nullopt, 0},
        {"one signature alone", {f.signing("form-done")}, std::nullopt, 0},
        {"one signature and open checks elsewhere", {f.signing("form-done"), f.reading("form-open")}, 1, 2},
        {"one signature on a document with open checks", {f.signing("form-open")}, 1, 2},
        {"two signatures", {f.signing("form-done"), f.signing("form-done2")}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto offer = DutyDocs::signTickAll(c.tasks);
        // Stops the test on a mismatch, so past the next line both the offer and the expected
        // count are present and can be dereferenced.
        ASSERT_EQ(offer.has_value(), c.signs.has_value());
        if (!offer) continue;
        EXPECT_EQ(offer->toSign.size(), *c.signs);
        EXPECT_EQ(offer->openItems(), c.openItems);
    }
}

TEST(DutyDocs, SignAndTickAllTicksTheOpenChecksOnTheirDuty)
{
    ChecksFixture f;
    const QDateTime at(QDate(2024, 3, 5), QTime(7, 30), QTimeZone("Europe/Rome"));
    DutyActions actions(f.store, [at] { return at; });
    const auto offer = DutyDocs::signTickAll({f.signing("form-open")});
    ASSERT_TRUE(offer);
    // Gets the offer's checks and not its toSign list, so ticking and signing stay separate steps.
    // form-open has no record until this call, which therefore has to create one.
    actions.tickOpen(offer->checks);
    const SyncRecord* r = f.store.get("form-open");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->str("formType"), "table") << "the new record is placed on its duty";
    EXPECT_EQ(r->str("dutyId"), "duty-1");
    EXPECT_EQ(r->field("f.doors")->v, Json(true));
    EXPECT_EQ(r->field("f.belts")->v, Json(true));
    // Looks for the field's absence, because a stored false would also mean that the operation had
    // written to it.
    EXPECT_FALSE(r->field("f.fuel")) << "a computed check is not ticked by hand";
    EXPECT_FALSE(r->field("f.extra")) << "a check outside the checklist stays";
    EXPECT_FALSE(r->field("sig.cap_sig")) << "signatures are left to the signing operation";
}

// Titles come from two sources: signatures the person owes and, for whoever leads the duty, the
// documents not complete. A document that falls under both is listed once, as the signature, as
// the loadsheets are for cap.
TEST(DutyTasksOfAPerson, SignaturesOwedAndForTheLeadTheDocumentsNotComplete)
{
    DutyDocsFixture f;
    struct Case {
        const char* who;
        // Decides the outcome for a creator without a seat: cora gets four titles with it and none
        // without it.
        bool creatorAllRoles;
        QStringList titles;
    };
    const Case cases[] = {
        // The commander signs the loadsheets and, as the lead, sees the documents not complete;
        // never the rescue report.
        {"cap", true, {"Loadsheet LID 1201 - your signature", "Loadsheet BZ-TN - your signature", "Refuelling record"}},
        // The copilot owes nothing and leads nothing.
        {"tcm", true, {}},
        // A creator leads while acting in all roles, and sees the rescue report.
        {"cora", true, {"Loadsheet LID 1201", "Loadsheet BZ-TN", "Refuelling record", "Alpine Rescue Report"}},
        {"cora", false, {}},
        // The rescuer owes the report's signature.
        {"res", true, {"Alpine Rescue Report - your signature"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.who) + (c.creatorAllRoles ? " acting in all roles" : ""));
        EXPECT_EQ(dutyListsTitles(dutyTasks(f.store, f.duty("duty-1"), f.who(c.who), c.creatorAllRoles)), c.titles);
    }
    EXPECT_TRUE(dutyTasks(f.store, f.duty("duty-1"), std::nullopt).isEmpty()) << "nobody signed in";
}

TEST(DutyCrew, EmptySeatsAndWhoMayTakeOne)
{
    DutyFixture f;
    f.put("activity", "a", {{"name", "HEMS"}, {"roles", JsonArray{"commander", "copilot", "doctor"}}});
    f.person("pilot", JsonArray{"pilot"});
    f.person("pilot2", JsonArray{"pilot"});
    f.person("doc", JsonArray{"doctor"});
    f.person("cora", JsonArray{"creator"});
    f.duty("d", "a", "2024-05-01", "day", {{"crew.commander", seat("pilot")}});
    const Duty duty = f.dutyView("d");
    EXPECT_EQ(DutyCrew::emptySeats(duty, *Lookups::activity(f.store, QStringLiteral("a"))),
              (QList<CrewRole>{CrewRole::copilot, CrewRole::doctor}));
    struct Case {
        const char* who;
        CrewRole role;
        bool creatorAllRoles;
        bool may;
    };
    // Whether a seat is occupied does not settle the matter; the person's role does. pilot2 may
    // take the commander's seat from pilot but not the empty copilot seat. A creator may take a
    // seat while acting in all roles and is refused otherwise.
    const Case cases[] = {
        {"pilot", CrewRole::commander, true, false}, // already theirs
        {"pilot2", CrewRole::commander, true, true},  // someone else's seat may be taken
        {"pilot2", CrewRole::copilot, true, false},   // a pilot's role seats a commander only
        {"doc", CrewRole::doctor, true, true},
        {"doc", CrewRole::commander, true, false},
        {"cora", CrewRole::commander, true, true},
        {"cora", CrewRole::doctor, false, false},
        {"nobody", CrewRole::copilot, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.who) + " as " + key(c.role).toStdString());
        EXPECT_EQ(DutyCrew::mayTake(duty, c.role, Lookups::person(f.store, QString::fromLatin1(c.who)), c.creatorAllRoles), c.may);
    }
}

TEST(DutyCrew, TheHelicopterComesFromTheRosterElseTheBaseFleet)
{
    DutyFixture f;
    // The helicopters stand at different bases: for base b the fleet can offer h-1 alone, so a
    // suggestion of h-2 there must come from the roster.
    f.put("helicopter", "h-1", {{"registration", "I-AAAA"}, {"active", true}, {"baseId", "b"}});
    f.put("helicopter", "h-2", {{"registration", "I-BBBB"}, {"active", true}, {"baseId", "elsewhere"}});
    using Kind = DutyCrew::HelicopterOrigin::Kind;
    struct Case {
        const char* name;
        std::optional<QString> rosterHeli;
        std::optional<QString> baseId;
        std::optional<QString> dutyHeli;
        Kind kind;
        std::optional<QString> suggestion;
        bool fromRoster;
    };
    // No suggestion is made when the duty already has the helicopter that would be suggested. The
    // roster wins over the fleet: roster h-2 with base b suggests h-2, though h-1 is stationed
    // there. Kind::chosen also covers a duty with no helicopter at all.
    const Case cases[] = {
        {"the roster's", "h-1", "b", "h-1", Kind::roster, std::nullopt, false},
        {"another than the roster's", "h-1", "b", "h-2", Kind::chosen, "h-1", true},
        {"none while the roster has one", "h-2", "b", std::nullopt, Kind::chosen, "h-2", true},
        {"the base fleet's", std::nullopt, "b", "h-1", Kind::baseFleet, std::nullopt, false},
        {"none, the base has one", std::nullopt, "b", std::nullopt, Kind::chosen, "h-1", false},
        {"none and nothing to suggest", std::nullopt, "empty", std::nullopt, Kind::chosen, std::nullopt, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An activity of its own each: the fleet suggestion looks at the activity's other duties.
        const QString activity = "a" + QString::number(++n);
        f.put("activity", activity, {{"name", toJson(activity)}, {"baseId", toJson(c.baseId.value_or(QString()))}});
        f.roster(activity, "2024-05-01", "day", {}, c.rosterHeli ? JsonObject{{"helicopterId", toJson(*c.rosterHeli)}} : JsonObject{});
        // Built from the same activity, date and shift that the roster was given, so the duty and
        // its roster describe one shift.
        const QString dutyId = Ids::duty(activity, "2024-05-01", "day");
        f.duty(dutyId, activity, "2024-05-01", "day", c.dutyHeli ? JsonObject{{"helicopterId", toJson(*c.dutyHeli)}} : JsonObject{});
        const DutyCrew::HelicopterOrigin origin =
            DutyCrew::helicopterOrigin(f.store, f.dutyView(dutyId), *Lookups::activity(f.store, activity));
        EXPECT_EQ(origin.kind, c.kind);
        EXPECT_EQ(origin.suggestion, c.suggestion);
        // Tells the two sources of a suggestion apart, which the kind cannot: it is chosen for the
        // roster's h-2 and for the fleet's h-1 alike.
        EXPECT_EQ(origin.suggestionFromRoster, c.fromRoster);
    }
}
