// The documents tab's logic: which documents count, the days of an activity, what can be made
// by hand, the purge of a day on the server and what a PDF chosen from disk may change.

#include "model/lookups.h"
#include "support/loadsheet_fixture.h"

#include "forms/day_documents.h"
#include "forms/day_purge.h"
#include "forms/document_rights.h"
#include "forms/pdf_import_plan.h"
#include "model/person.h"

#include <gtest/gtest.h>

namespace {

// Builds one entry of a day's list. A complete one is marked ready as well but carries no stored
// document; done below adds that.
ExpectedDoc documentsDoc(std::optional<QString> formId, std::optional<QString> note, bool complete = false)
{
    ExpectedDoc d;
    d.formId = std::move(formId);
    d.note = std::move(note);
    if (complete) d.status = FormStatus{.ready = true, .complete = true};
    return d;
}

} // namespace

TEST(DocumentsCounts, PlaceholdersOfShiftsWithoutADutyDoNotCount)
{
    EntityFixture f;
    const SyncRecord& stored = f.put("document", "doc:f1", {{"path", "a/b/x.pdf"}});
    const auto done = [&] {
        ExpectedDoc d = documentsDoc(QStringLiteral("f1"), std::nullopt, true);
        d.document = DocumentRec(stored);
        return d;
    };
    // These two differ only in their note, and neither has a form. The tally still leaves out the
    // shift without a duty and counts the period form that has not been started.
    const ExpectedDoc noDuty = documentsDoc(std::nullopt, QStringLiteral("No night duty recorded"));
    const ExpectedDoc notStarted = documentsDoc(std::nullopt, QStringLiteral("Not started yet for this rotation"));
    const ExpectedDoc waiting = documentsDoc(QStringLiteral("f2"), std::nullopt, true);
    struct Case {
        const char* name;
        QList<ExpectedDoc> docs;
        int done, counted;
        bool allDone;
    } cases[] = {
        {"only shifts with no duty", {noDuty, noDuty}, 0, 0, false},
        {"a period form not started", {notStarted}, 0, 1, false},
        {"every linked one complete but a period not started", {done(), done(), notStarted}, 2, 3, false},
        // Complete data counts as done only once its PDF is stored.
        {"complete data without its PDF", {waiting}, 0, 1, false},
        {"all complete", {done(), noDuty}, 1, 1, true},
        {"a placeholder without a note", {documentsDoc(std::nullopt, std::nullopt)}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Having nothing to count is not the same as being finished: two placeholders give 0 of 0
        // and allDone false, whereas 1 of 1 is done even with a placeholder beside it.
        const DayDocuments::Tally t = DayDocuments::tally(c.docs);
        EXPECT_EQ(t.done, c.done);
        EXPECT_EQ(t.counted, c.counted);
        EXPECT_EQ(t.allDone(), c.allDone);
    }
}

TEST(DocumentsDays, DutiesAndDocumentDatesNewestFirstEachOnce)
{
    EntityFixture f;
    f.put("activity", "act", {{"name", "HEMS"}});
    // One duty a day from 1 January. 2024 is a leap year, so the hundredth falls on 9 April (31 +
    // 29 + 31 = 91 days up to the end of March).
    for (int day = 1; day <= 100; ++day) {
        const QString date = QDate(2024, 1, 1).addDays(day - 1).toString(Qt::ISODate);
        f.put("duty", "d" + QString::number(day), {{"activityId", "act"}, {"date", toJson(date)}, {"shift", "day"}});
    }
    // This date and the deleted duty's are later than those of the activity, so if either slipped
    // in, it would come first in the list.
    f.put("duty", "other", {{"activityId", "other"}, {"date", "2025-01-01"}});
    f.put("duty", "gone", {{"activityId", "act"}, {"date", "2025-02-01"}, {"_deleted", true}});
    // A document can name a day without any duty, and a day already listed.
    f.put("document", "doc:p", {{"activityId", "act"}, {"dates", JsonArray{"2024-12-24", "2024-01-05"}}});
    f.put("document", "doc:q", {{"activityId", "other"}, {"dates", JsonArray{"2030-01-01"}}});
    const QStringList days = DayDocuments::activityDays(f.store, "act");
    // 100 duty days and 24 December, which only the document names; its 5 January is there
    // already. Asserted, since the list is read by index below.
    ASSERT_EQ(days.size(), 101);
    EXPECT_EQ(days.first(), "2024-12-24");
    EXPECT_EQ(days[1], "2024-04-09");
    EXPECT_EQ(days.last(), "2024-01-01");
    EXPECT_EQ(days.count("2024-01-05"), 1);
}

TEST(DocumentsDays, TitlesCarryTheWeekdayOnlyForIsoDates)
{
    EXPECT_EQ(DayDocuments::dayTitle("2024-03-04"), "Mon 04/03/2024");
    EXPECT_EQ(DayDocuments::dayTitle("2024-03-10"), "Sun 10/03/2024");
    // No weekday is made up for text that is no ISO date.
    EXPECT_FALSE(DayDocuments::dayTitle("someday").startsWith("Mon"));
    EXPECT_FALSE(DayDocuments::dayTitle("").contains(' '));
}

TEST(DocumentsHandMade, OnlyDocumentsWithoutAPdfThatCanBeMadeNow)
{
    LoadsheetFixture f;
    // Two shifts are configured but only the day shift has a duty, so a night form among the
    // choices would show that the duties were ignored.
    f.put("activity", "act", {{"forms", JsonArray{"atl", "start_end_duty", "loadsheet"}}, {"shifts", JsonArray{"day", "night"}}});
    const Activity act = *Lookups::activity(f.store, QStringLiteral("act"));
    const auto labels = [&] {
        QStringList out;
        for (const ExpectedDoc& d : DayDocuments::handMadeChoices(f.store, act, "2024-03-05")) out << d.label;
        return out;
    };
    const QStringList all = labels();
    // The daily form of the day shift (not yet a record), the period form not started, the
    // two loadsheets; nothing of the night shift, which has no duty.
    EXPECT_EQ(all.size(), 4) << all.join(", ").toStdString();
    for (const QString& label : all) EXPECT_FALSE(label.contains("Night")) << label.toStdString();
    // The document's id is the form's id behind doc:. With its PDF stored, this loadsheet is no
    // longer offered and 4 choices become 3.
    f.put("document", "doc:form:loadsheet:leg-1", {{"path", "x/leg1.pdf"}});
    EXPECT_EQ(labels().size(), 3);
    // Deleting the duty takes the other loadsheet and the period form away too, though neither the
    // flight nor its legs are touched.
    f.put("duty", "duty-1", {{"_deleted", true}});
    EXPECT_TRUE(labels().isEmpty()) << "no duty left: nothing to make by hand";
}

TEST(DocumentsPurge, RequestsReadStrictlyAndAnswersLeniently)
{
    // A request without a readable date is refused as a whole, so no day is guessed.
    EXPECT_FALSE(PurgeRequest::fromJson(JsonObject{{"date", "tomorrow"}}));
    EXPECT_FALSE(PurgeRequest::fromJson(JsonObject{}));
    const auto sloppy = PurgeRequest::fromJson(JsonObject{{"date", "2024-03-05"}, {"dryRun", "no"}});
    ASSERT_TRUE(sloppy);
    EXPECT_TRUE(sloppy->dryRun) << "an unreadable flag never deletes";
    // No activity named means all activities, and toJson writes that as an explicit null.
    EXPECT_FALSE(sloppy->activityId);
    const PurgeRequest all{.date = "2024-03-05", .activityId = std::nullopt, .dryRun = false};
    EXPECT_TRUE(all.toJson().at("activityId").is_null());

    // Each bad value costs only itself: 7.9 is cut to 7, the text many becomes 0, and the 3 among
    // the file names is left out.
    const PurgeSummary s = PurgeSummary::fromJson(JsonObject{{"total", 7.9}, {"duties", 1}, {"forms", 2}, {"flights", 1}, {"legs", 2},
                                                             {"files", JsonArray{"a.pdf", 3, "b.pdf"}}, {"fuel", "many"}});
    EXPECT_EQ(s.total, 7);
    EXPECT_EQ(s.fuel, 0);
    // A count no whole number of the summary holds is none.
    EXPECT_EQ(PurgeSummary::fromJson(JsonObject{{"meteo", 4283215696.0}, {"legs", -1e300}}).meteo, 0);
    // Counts of zero get no line, and the wording follows the number: 1 duty but 2 forms. The
    // flight's line takes in its legs instead of giving them one of their own.
    EXPECT_EQ(s.lines(), (QStringList{"1 duty with crew and weights", "2 forms, checklists and signatures",
                                      "1 flight (OFP) with 2 legs and their loadsheets - their flight times leave the logbooks",
                                      "2 PDF files in the day folder"}));
    EXPECT_EQ(PurgeSummary::fromJson(JsonObject{{"files", JsonArray{"a.pdf"}}}).lines(), (QStringList{"1 PDF file in the day folder"}));
    // What is kept is no part of lines, which tells only what goes.
    EXPECT_TRUE(PurgeSummary::fromJson(JsonObject{{"kept", JsonArray{"x"}}}).lines().isEmpty());
}

TEST(DocumentsPurge, PlanRemovesTheDayAndClosingKeepsCrewFlightsAndLegs)
{
    LoadsheetFixture f;
    // The two forms hang on the day in different ways, this one through a leg and the next through
    // the duty, and the plan has to follow both.
    f.put("form", "form:loadsheet:leg-1", {{"legId", "leg-1"}, {"formType", "loadsheet"}});
    f.put("form", "form:atl:duty-1", {{"dutyId", "duty-1"}, {"formType", "atl"}});
    f.put("meteo", "meteo-1", {{"fetchedAt", "2024-03-05T06:00:00Z"}});
    // The meteo record names neither activity nor duty; the duty's meteoId leads to it.
    f.put("duty", "duty-1", {{"meteoId", "meteo-1"}});
    f.put("document", "doc:form:atl:duty-1", {{"activityId", "act"}, {"dates", JsonArray{"2024-03-05"}}, {"path", "TN/HEMS/2024-03-05/atl.pdf"}, {"fileName", "atl.pdf"}});
    f.put("fuel", "fuel-1", {{"helicopterId", "heli"}, {"at", "2024-03-05T08:00:00Z"}, {"liters", 300}});
    f.put("fuel", "fuel-2", {{"helicopterId", "heli"}, {"at", "2024-03-06T08:00:00Z"}, {"liters", 300}});
    // Same day, other activity: it is taken only when the request names no activity.
    f.put("duty", "duty-other", {{"activityId", "elsewhere"}, {"date", "2024-03-05"}});

    PurgeRequest del{.date = "2024-03-05", .activityId = QStringLiteral("act"), .includeFuel = true};
    PurgePlan plan = DayPurge::plan(f.store, del);
    EXPECT_EQ(plan.summary.duties, 1);
    EXPECT_EQ(plan.summary.flights, 1);
    EXPECT_EQ(plan.summary.legs, 2);
    EXPECT_EQ(plan.summary.forms, 2);
    EXPECT_EQ(plan.summary.meteo, 1);
    EXPECT_EQ(plan.summary.fuel, 1);
    EXPECT_EQ(plan.summary.files, QStringList{"atl.pdf"});
    // 1 duty, 1 flight, 2 legs, 2 forms, 1 meteo, 1 fuel and the document record make 9, the same
    // nine ids that are looked up next.
    EXPECT_EQ(plan.summary.total, 9);
    for (const char* id : {"duty-1", "flight-1", "leg-1", "leg-2", "form:loadsheet:leg-1", "form:atl:duty-1", "meteo-1", "fuel-1", "doc:form:atl:duty-1"})
        EXPECT_TRUE(plan.recordIds.contains(id)) << id;
    EXPECT_FALSE(plan.recordIds.contains("duty-other"));
    EXPECT_FALSE(plan.recordIds.contains("fuel-2"));

    del.activityId.reset();
    EXPECT_TRUE(DayPurge::plan(f.store, del).recordIds.contains("duty-other")) << "all activities";

    // Closing is asked for with includeFuel set, so the checks below show that close outweighs it.
    const PurgeRequest close{.date = "2024-03-05", .activityId = QStringLiteral("act"), .includeFuel = true, .keepDocuments = true, .close = true};
    plan = DayPurge::plan(f.store, close);
    EXPECT_EQ(plan.summary.duties, 0);
    EXPECT_EQ(plan.summary.flights, 0);
    EXPECT_EQ(plan.summary.fuel, 0) << "closing never takes the fuel";
    EXPECT_TRUE(plan.summary.files.isEmpty());
    // kept names the duty's data, the flights with their legs and the PDFs; the fuel, though
    // spared as well, is not mentioned.
    EXPECT_EQ(plan.summary.kept, (QStringList{"The crew and weights of the duty",
                                             "1 flight(s) (OFP) with 2 leg(s): their flight times stay in the logbooks",
                                             "The saved PDF documents"}));
    for (const char* id : {"duty-1", "flight-1", "leg-1", "fuel-1", "doc:form:atl:duty-1"}) EXPECT_FALSE(plan.recordIds.contains(id)) << id;
    // The daily form goes even on closing: its saved PDF is what remains of it.
    EXPECT_TRUE(plan.recordIds.contains("form:atl:duty-1"));
}

TEST(DocumentsPurge, OnlyTheOfficeDeletesAndTheCrewMayOnlyClose)
{
    LoadsheetFixture f;
    f.person("olga", "Olga", "Bianchi", {{"roles", JsonArray{"secretary"}}});
    f.person("otto", "Otto", "Gialli", {{"roles", JsonArray{"pilot"}}});
    // The three stand for the cases that matter: an office role, a crew member of the day's duty
    // and a pilot who is not on it.
    const Person office(*f.store.get("olga"));
    const Person crew(*f.store.get("cap"));
    const Person other(*f.store.get("otto"));
    const PurgeRequest del{.date = "2024-03-05", .activityId = QStringLiteral("act")};
    PurgeRequest close = del;
    close.close = true;
    PurgeRequest all = del;
    all.activityId.reset();
    EXPECT_TRUE(DayPurge::mayPurge(f.store, office, del));
    EXPECT_TRUE(DayPurge::mayPurge(f.store, office, all));
    EXPECT_FALSE(DayPurge::mayPurge(f.store, crew, del));
    EXPECT_FALSE(DayPurge::mayPurge(f.store, crew, all));
    EXPECT_TRUE(DayPurge::mayPurge(f.store, crew, close));
    EXPECT_FALSE(DayPurge::mayPurge(f.store, other, close)) << "not on the day's duty";
}

// The day folders' office, which makes documents by hand and keeps the files added to a day.
TEST(DocumentsRights, TheOfficeIsTheSecretariesAndTheAdministrators)
{
    EntityFixture f;
    // The management is not part of the office, although it may open the documentation editor in
    // the next test.
    const std::pair<const char*, bool> roles[] = {{"secretary", true}, {"safety_office", true},        {"creator", true},
                                                  {"softwareSpecialist", true}, {"management", false}, {"pilot", false}};
    for (const auto& [role, office] : roles) {
        const Person person(f.put("user", QStringLiteral("u-") + QLatin1String(role), {{"roles", JsonArray{role}}}));
        EXPECT_EQ(DocumentRights::isOffice(person), office) << role;
        EXPECT_EQ(DocumentRights::canOpenAddedByHand(person), office) << role;
    }
    EXPECT_FALSE(DocumentRights::isOffice(std::nullopt));
}

// The documentation editor follows managePeople (the management holds it, a pilot may be given
// it) and is always a creator's.
TEST(DocumentsRights, TheDocumentationEditorIsThePeopleManagers)
{
    EntityFixture f;
    const auto person = [&f](const char* id, const char* role, JsonObject more = {}) {
        more["roles"] = JsonArray{role};
        return Person(f.put("user", QString::fromLatin1(id), more));
    };
    EXPECT_TRUE(DocumentRights::canOpenDocumentationEditor(person("u-m", "management")));
    // accessRemove takes the right from other roles, as the softwareSpecialist below shows, but
    // not from a creator.
    EXPECT_TRUE(DocumentRights::canOpenDocumentationEditor(person("u-c", "creator", {{"accessRemove", JsonArray{"fn.managePeople"}}})));
    EXPECT_TRUE(DocumentRights::canOpenDocumentationEditor(person("u-pm", "pilot", {{"accessAdd", JsonArray{"fn.managePeople"}}})));
    EXPECT_FALSE(DocumentRights::canOpenDocumentationEditor(person("u-p", "pilot")));
    EXPECT_FALSE(DocumentRights::canOpenDocumentationEditor(
        person("u-s", "softwareSpecialist", {{"accessRemove", JsonArray{"fn.managePeople"}}})));
    EXPECT_FALSE(DocumentRights::canOpenDocumentationEditor(std::nullopt));
}

TEST(DocumentsImport, OnlyFormRecordsAndNewerFieldsWithoutSignatures)
{
    FormsFixture f;
    f.put("form", "form:atl:d1", {{"f.remarks", "mine"}, {"f.kept", "mine"}});
    const auto stampOf = [&](const QString& id, const char* key) { return f.store.get(id)->field(QString::fromLatin1(key))->t; };
    // Each field carries its own stamp, so one record can hold some fields newer and others older
    // than the local ones.
    const auto record = [](const QString& type, const QString& id, QList<std::tuple<QString, Json, QString>> fields) {
        SyncRecord r(id, type);
        for (const auto& [key, value, stamp] : fields) r.setField(key, FieldValue{value, stamp, QStringLiteral("u-someone")});
        return r;
    };
    // The stamps are compared as text, so a run of zeros sorts before the one the fixture wrote
    // and a run of z after it. The assertion below checks the lower side before the test relies on
    // it.
    const QString older = QStringLiteral("00000000000-00000-aaaa");
    const QString newer = QStringLiteral("zzzzzzzzzzz-00000-zzzz");
    ASSERT_LT(older, stampOf("form:atl:d1", "f.kept"));
    // Of the first record only f.remarks may pass: f.kept is older than the local value, and the
    // signature and the deletion mark are refused although they are newer. The user and the
    // settings drop out whole, newer stamps or not, so a PDF cannot change roles or shift hours.
    const QList<SyncRecord> records{
        record("form", "form:atl:d1", {{"f.remarks", toJson(QStringLiteral("from pdf")), newer}, {"f.kept", toJson(QStringLiteral("old")), older},
                                       {"sig.commander", Json(JsonObject{{"userId", "u-x"}}), newer}, {"_deleted", Json(true), newer}}),
        record("user", "u-admin", {{"roles", Json(JsonArray{"admin"}), newer}}),
        record("settings", "settings", {{"dayStartHour", Json(3), newer}}),
        record("leg", "leg-new", {{"from", toJson(QStringLiteral("TN")), older}}),
        // A record whose local copy has another type stays as it is.
        record("duty", "form:atl:d1", {{"date", toJson(QStringLiteral("2024-01-01")), newer}}),
    };
    const std::vector<ImportPatch> patches = PdfImportPlan::patches(f.store, records);
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_EQ(patches[0].id, "form:atl:d1");
    ASSERT_EQ(patches[0].changes.size(), 1u);
    EXPECT_EQ(*patches[0].changes.find(u"f.remarks"), toJson(QStringLiteral("from pdf")));
    // The leg's stamp is the older one, but with no local copy there is nothing to compare it
    // with.
    EXPECT_EQ(patches[1].type, "leg");
    EXPECT_TRUE(patches[1].changes.contains(u"from")) << "a record the device lacks comes whole";
}
