/*
 * Checks how a request to an authority is worked out from stored records: field values,
 * requirements, attachments, what blocks sending, and texts drawn from a person's logbook.
 * AuthorityFillStore seeds a person, her opening figures, a helicopter and a training duty. A test
 * then writes one template and one request under fixed ids, and fill() reads both back, so tpl()
 * and doc() must have run before it. A later doc() writes to that same request, and the next
 * fill() sees the change. The last tests leave this fixture aside and read single sources or parse
 * times directly.
 */
#include "personnel/authority_fill.h"
#include "pdf/authority_pdf.h"
#include "support/pdf_logbook_fixture.h"
#include "support/roster_fixture.h"

#include "model/lookups.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

// A pilot with a CPL and a PPL, a medical, 12:30 of helicopter time and 7 flights brought from
// before, and a training duty with a checklist on which she is the trainee.
struct AuthorityFillStore : RosterFixture {
    AuthorityFillStore()
    {
        // medical1 has an expiry and medical2 has none, and of the two licences only the CPL
        // carries a file. The attachment test relies on this: b-cpl can come from no other skill.
        put("user", "u-mara",
            {{"firstName", "Mara"}, {"lastName", "Conti"}, {"roles", JsonArray{"pilot"}}, {"active", true},
             {"address.city", "Bolzano"}, {"address.province", "BZ"},
             {"skill.ppl", JsonObject{{"taken", "2015-01-10"}}},
             {"skill.cpl", JsonObject{{"taken", "2018-03-02"}, {"files", JsonArray{JsonObject{{"blob", "b-cpl"}, {"name", "cpl.pdf"}, {"pdf", true}}}}}},
             {"skill.medical2", JsonObject{{"taken", "2024-01-01"}}},
             {"skill.medical1", JsonObject{{"taken", "2024-01-01"}, {"expires", "2025-01-01"}}}});
        // The total is in minutes: 750 is 12 × 60 + 30. No flight lines are stored beside it, so
        // log.total and log.flights read just these opening figures.
        put("logOpening", "logOpening:u-mara", {{"helicopter.m.total", 750}, {"helicopter.flights", 7}});
        put("helicopter", "h-1", {{"registration", "I-BRNV"}, {"model", "AW169"}});
        // The role key ends in the person's id, which is how a duty leads to its trainee. It has
        // no flight times, so it leaves the 750 minutes and 7 flights unchanged.
        put("duty", "duty:t1",
            {{"date", "2024-03-04"}, {"helicopterId", "h-1"}, {"training.kind", "OPC"},
             {"training.role.u-mara", "trainee"}, {"training.checklists", JsonArray{"checklist:pc"}}});
    }

    // Extras are written after the defaults, so a key given by a test wins, as with pecTo or
    // subject. The id is fixed: a second call writes to the same template.
    const SyncRecord& tpl(const JsonObject& extra)
    {
        JsonObject fields{{"name", "Rinnovo"}, {"subject", "person"}, {"pecTo", "office@pec.example"}};
        for (const auto& e : extra) fields[e.key()] = e.value();
        return put("authorityTemplate", "authorityTemplate:1", fields);
    }
    // Works like tpl(). The default subject is the person herself; a test about a training passes
    // a duty id as subjectId instead.
    const SyncRecord& doc(const JsonObject& extra)
    {
        JsonObject fields{{"templateId", "authorityTemplate:1"}, {"subjectId", "u-mara"}, {"status", "draft"}};
        for (const auto& e : extra) fields[e.key()] = e.value();
        return put("authorityDoc", "authorityDoc:1", fields);
    }
    // Builds a new evaluation from the store at each call, so nothing is kept between two fills.
    // Both records are dereferenced unchecked and have to exist. The fixed day, 2024-06-01, keeps
    // the medical that expires on 2025-01-01 valid whenever the test runs.
    AuthorityEvaluation fill()
    {
        return AuthorityEvaluation(store, AuthorityDoc(*store.get("authorityDoc:1")),
                                   AuthorityTemplate(*store.get("authorityTemplate:1")), "2024-06-01");
    }
};

// The label is the id in capitals, so a field "x" shows up among the blockers as "X is missing".
// Fields are required unless the caller says otherwise.
JsonObject authorityFillField(const char* id, const char* source, bool required = true)
{
    return JsonObject{{"id", id}, {"label", QString::fromLatin1(id).toUpper().toStdString()}, {"source", source}, {"required", required}};
}

} // namespace

TEST(AuthorityFill, FieldValuesComeFromTheTypedTextTheDefaultOrTheSource)
{
    AuthorityFillStore f;
    // A key "d." plus the field id holds a default on the template; "v." plus the id holds the
    // text typed on the request.
    f.tpl({{"fields", JsonArray{authorityFillField("typed", ""), authorityFillField("name", "person.name"),
                                authorityFillField("blank", "person.name"), authorityFillField("city", "person.city"),
                                authorityFillField("gone", "person.shoeSize")}},
           {"d.typed", "from the template"}});
    f.doc({{"v.blank", "   "}, {"v.name", "M. Conti"}});
    // The evaluation is a temporary that ends with this statement, so the source pointers checked
    // below have to point at something that outlives it.
    const QList<FilledField> fields = f.fill().fields();
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields[0].value, "from the template");
    // A default from the template counts as typed too, though the request itself has no value for
    // this field.
    EXPECT_TRUE(fields[0].typed);
    EXPECT_EQ(fields[1].value, "M. Conti");
    EXPECT_TRUE(fields[1].typed);
    EXPECT_EQ(fields[2].value, "Mara Conti") << "a value typed as blanks counts as not typed";
    EXPECT_FALSE(fields[2].typed);
    ASSERT_NE(fields[2].source, nullptr);
    EXPECT_EQ(fields[2].source->group, "Person");
    EXPECT_EQ(fields[3].value, "Bolzano (BZ)");
    EXPECT_EQ(fields[4].value, "");
    EXPECT_EQ(fields[4].source, nullptr);
    EXPECT_TRUE(fields[4].missing()) << "an unknown source leaves a required field missing";
}

// A requirement either compares a source with a minimum or names a skill by its node. The detail
// text follows the kind: times as h:mm, counts as plain numbers, skills by their expiry.
TEST(AuthorityFill, RequirementsCompareFiguresAndSkills)
{
    AuthorityFillStore f;
    f.tpl({{"requires", JsonArray{JsonObject{{"id", "hours"}, {"label", "Hours"}, {"source", "log.total"}, {"min", 600}},
                                  JsonObject{{"id", "flights"}, {"label", "Flights"}, {"source", "log.flights"}, {"min", 10}},
                                  JsonObject{{"id", "atpl"}, {"label", "ATPL"}, {"node", "atpl"}},
                                  JsonObject{{"id", "med"}, {"label", "Medical"}, {"node", "medical1"}},
                                  JsonObject{{"id", "cpl"}, {"label", "CPL"}, {"node", "cpl"}}}}});
    // The request adds nothing of its own here, but fill() needs the record to exist.
    f.doc({});
    const QList<MetRequirement> r = f.fill().requirements();
    ASSERT_EQ(r.size(), 5);
    // 750 minutes against a minimum of 600 is met, and both are printed as times: 12:30 and 10:00.
    // The flights below compare 7 with 10 and fail.
    EXPECT_TRUE(r[0].met);
    EXPECT_EQ(r[0].detail, "12:30 of 10:00");
    EXPECT_FALSE(r[1].met);
    EXPECT_EQ(r[1].detail, "7 of 10");
    EXPECT_FALSE(r[2].met);
    EXPECT_EQ(r[2].detail, "not held");
    EXPECT_TRUE(r[3].met);
    EXPECT_EQ(r[3].detail, "valid until 01/01/2025");
    EXPECT_TRUE(r[4].met);
    EXPECT_EQ(r[4].detail, "held, no expiry");
}

TEST(AuthorityFill, AttachmentsAreServedByFilesOrByPagesTheProgramMakes)
{
    AuthorityFillStore f;
    // This field has no source, so its value can come only from typed text or a default. The
    // logbook attachment further down depends on it.
    f.tpl({{"fields", JsonArray{authorityFillField("abilitazione", "")}},
           {"attachments", JsonArray{JsonObject{{"id", "skill"}, {"label", "Certificate"}, {"kind", "skill"}},
                                     JsonObject{{"id", "lic"}, {"label", "Licence"}, {"kind", "licence"}},
                                     JsonObject{{"id", "report"}, {"label", "Report"}, {"kind", "trainingReport"}},
                                     JsonObject{{"id", "log"}, {"label", "Logbook"}, {"kind", "logbook"}},
                                     JsonObject{{"id", "pay"}, {"label", "Payment"}, {"kind", "upload"}, {"required", false}}}}});
    f.doc({{"v.abilitazione", "AW169"}});
    QList<FilledAttachment> a = f.fill().attachments();
    ASSERT_EQ(a.size(), 5);
    // The skill attachment names no node, so there is no skill to look for files in, and the note
    // tells the user where to choose one.
    EXPECT_FALSE(a[0].present());
    EXPECT_EQ(a[0].note, "Pick the Skills item in the template");
    ASSERT_EQ(a[1].files.size(), 1) << "the highest licence held, CPL, with its file";
    EXPECT_EQ(a[1].files[0].blob, "b-cpl");
    EXPECT_EQ(a[2].note, "Link the Training mission of the check");
    EXPECT_TRUE(a[3].covered) << "a rating typed in the request is enough for the logbook pages";
    // Two of the five are missing: the skill without a node and the report without a linked
    // training. The payment has no file either, but it is not required and so is not counted.
    EXPECT_EQ(f.fill().missingAttachments().size(), 2);

    // Linking the duty changes the report from a note into pages the program makes. No file is
    // stored for it, yet it counts as present.
    f.doc({{"v.abilitazione", "AW169"}, {"trainingId", "duty:t1"}});
    a = f.fill().attachments();
    EXPECT_TRUE(a[2].covered) << "the linked training duty has checklists";
    EXPECT_TRUE(a[2].present());
}

TEST(AuthorityFill, BlockersAndSendingFollowTheStatusAndTheConfirmation)
{
    AuthorityFillStore f;
    f.tpl({});
    // A confirmation needs the time as well as the user id; with the id alone a request does not
    // count as confirmed.
    const JsonObject confirmed{{"userId", "u-mara"}, {"at", "2024-05-30T08:00:00Z"}};
    f.doc({{"confirmed", confirmed}});
    // The template has no fields or attachments and the address is filled in, so the draft status
    // is the one thing left in the way.
    EXPECT_EQ(f.fill().blockers(), QStringList{"The office has not marked it ready"});
    EXPECT_FALSE(f.fill().canSend());

    f.doc({{"confirmed", confirmed}, {"status", "ready"}});
    EXPECT_TRUE(f.fill().blockers().isEmpty());
    EXPECT_TRUE(f.fill().canSend());

    f.doc({{"confirmed", confirmed}, {"status", "ready"}, {"sentAt", "2024-06-01T09:00:00Z"}});
    EXPECT_FALSE(f.fill().canSend()) << "a request already sent is not sent again";

    // An address of blanks counts as none, and the new required field has neither text nor source,
    // which adds two blockers.
    f.tpl({{"pecTo", "  "}, {"fields", JsonArray{authorityFillField("x", "")}}});
    // The confirmation and the sending time are set to null explicitly, because the same request
    // held both a moment ago.
    f.doc({{"confirmed", nullptr}, {"status", "draft"}, {"sentAt", nullptr}});
    // The whole list is compared, so the order counts: missing fields, then the confirmation, the
    // office's mark and the template's address.
    EXPECT_EQ(f.fill().blockers(), (QStringList{"X is missing", "The person has not confirmed it yet",
                                                "The office has not marked it ready", "The template has no PEC address"}));
}

TEST(AuthorityFill, SubjectLabelAndLogbookTypeOfATrainingRequest)
{
    AuthorityFillStore f;
    // With this subject the request's subjectId names a duty, and the person has to be found
    // through the duty's roles.
    f.tpl({{"subject", "training"}});
    f.doc({{"subjectId", "duty:t1"}});
    const AuthorityEvaluation fill = f.fill();
    EXPECT_EQ(fill.subjectLabel(), "Training 04/03/2024 · I-BRNV · Mara Conti");
    ASSERT_TRUE(fill.person());
    EXPECT_EQ(fill.person()->id(), "u-mara") << "the first trainee is the person";
    // The type is the model of the helicopter on the duty; no field of the request gives it.
    EXPECT_EQ(fill.logbookType(), "AW169");
    const AuthorityFill pdf = fill.toPdf();
    EXPECT_EQ(pdf.subjectLabel, fill.subjectLabel());
    EXPECT_TRUE(pdf.trainingDuty.has_value());

    // A subject that is no longer in the store must still give a label, so a request can be listed
    // after its duty is gone.
    f.doc({{"subjectId", "duty:gone"}});
    EXPECT_EQ(f.fill().subjectLabel(), "Deleted training flight");
}

TEST(AuthoritySource, CatalogueReadsNothingWithoutAPerson)
{
    RosterFixture f;
    const AuthorityContext empty(f.store, std::nullopt, std::nullopt, "2024-06-01");
    // The size is fixed here, so adding or removing a source means changing this number too.
    EXPECT_EQ(AuthoritySource::all().size(), 57);
    EXPECT_EQ(AuthoritySource::byKey("person.shoeSize"), nullptr);
    for (const AuthoritySource& s : AuthoritySource::all()) {
        const QString value = s.read(empty);
        const bool figure = s.key.startsWith(u"log.") || s.key.startsWith(u"recent.");
        // These keys start like figures but give text, such as a list of types or a last flight.
        // With no person they read empty instead of "0:00" or "0".
        const bool list = s.key.contains(u"types") || s.key == u"log.lastFlight" || s.key == u"recent.passengers" ||
                          s.key == u"recent.night";
        const QStringList expected = s.key == u"doc.today"   ? QStringList{"01/06/2024"}
                                     : figure && !list       ? QStringList{"0:00", "0"}
                                                             : QStringList{""};
        EXPECT_TRUE(expected.contains(value)) << s.key.toStdString() << " reads " << value.toStdString();
    }
}

// What a person's records give the sources: the licence category from the lines flown, the
// first medical with an expiry, and the flight time per type grouped by the type's key.
TEST(AuthoritySource, CategoryMedicalAndTimePerTypeFollowThePersonsRecords)
{
    // The person is looked up again at each read, so records put just before are seen. The key
    // must exist in the catalogue, since the result of byKey is dereferenced at once.
    const auto read = [](PdfLogbookFixture& f, const char* key) {
        const AuthorityContext c(f.store, Lookups::person(f.store, f.personId), std::nullopt, "2024-06-01");
        return AuthoritySource::byKey(QString::fromLatin1(key))->read(c);
    };
    struct Lines {
        const char* what;
        QList<JsonObject> lines;
        const char* category;
    };
    const JsonObject aeroplane{{"category", "aeroplane"}, {"aircraftType", "C172"}};
    const JsonObject aeroplaneSim{{"category", "aeroplane"}, {"kind", "simulator"}, {"simType", "C172 FNPT"}};
    // The empty object adds no fields to the fixture's own flight, which counts as a helicopter
    // line. In the last case the simulator line does not count as flown, so the category stays H
    // although the line says aeroplane.
    const Lines categories[] = {
        {"only aeroplane lines", {aeroplane, aeroplane}, "A"},
        {"aeroplane and helicopter lines", {aeroplane, {}}, "H"},
        {"only simulator aeroplane lines", {aeroplaneSim}, "H"},
    };
    for (const Lines& c : categories) {
        // Each case gets its own store; lines left from the case before would change the category.
        PdfLogbookFixture f;
        f.pilot();
        for (const JsonObject& extra : c.lines) f.flight("2024-05-02", "10:00", "11:00", 60, extra);
        EXPECT_EQ(read(f, "licence.category"), c.category) << c.what;
    }

    // The first medical skill of the tree whose holding has an expiry: one without is passed over.
    for (const auto& [withoutExpiry, withExpiry, shown] :
         {std::tuple{"medical1", "medical2", "02/02/2025"}, {"medical2", "medical1", "02/02/2025"}}) {
        // Both orders are run, so that neither medical can pass just by its place in the tree.
        PdfLogbookFixture f;
        f.pilot();
        f.put("user", f.personId,
              {{"skill." + std::string(withoutExpiry), JsonObject{{"taken", "2024-01-01"}}},
               {"skill." + std::string(withExpiry), JsonObject{{"taken", "2024-01-01"}, {"expires", "2025-02-02"}}}});
        EXPECT_EQ(read(f, "medical.validUntil"), shown) << withoutExpiry << " without an expiry";
    }

    // One type written two ways is one group, named as first seen.
    PdfLogbookFixture f;
    f.pilot();
    // The blanks and the capitals are ignored when grouping: 60 + 90 = 150 minutes, or 2:30, under
    // the trimmed name AW169. The 45 minutes of the H145 stay apart.
    f.flight("2024-05-02", "10:00", "11:00", 60, {{"aircraftType", " AW169 "}});
    f.flight("2024-05-03", "10:00", "11:30", 90, {{"aircraftType", "aw169"}});
    f.flight("2024-05-04", "10:00", "10:45", 45, {{"aircraftType", "H145"}});
    EXPECT_EQ(read(f, "log.typesTotal"), "AW169=2:30, H145=0:45");
}

TEST(AuthorityValues, MinutesOfAReading)
{
    // Blanks around the colon are ignored, so " 1 : 05 " is 60 + 5 = 65. A part that is not a
    // number counts 0, which leaves 30 for "x:30". Text without exactly one colon gives 0, so "7"
    // is not read as seven minutes.
    const std::pair<const char*, qint64> cases[] = {{"12:30", 750}, {" 1 : 05 ", 65}, {"1:2:3", 0}, {"x:30", 30}, {"7", 0}};
    for (const auto& [text, minutes] : cases) EXPECT_EQ(AuthorityValues::minutes(text), minutes) << text;
}
