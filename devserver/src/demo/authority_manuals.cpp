// Requests to the aviation authority and the training organisation, and the operations manual.
// The office keeps the templates (made from the ready-made forms, as the template editor makes
// them) and opens the requests; the person a request is about fills and confirms it. The
// manual's files go through the server's own manual code, as the office uploads them, and the
// crews confirm the day's reading.

#include "demo/demo_areas.h"
#include "demo/demo_media.h"

#include "routes/manual_files.h"

#include "duty/generic_mission.h"
#include "model/duty.h"
#include "personnel/ato_forms.h"
#include "personnel/authority.h"
#include "personnel/authority_fill.h"
#include "personnel/enac_forms.h"
#include "skills/reading.h"
#include "skills/skills.h"
#include "skills/training.h"

#include <cstdio>
#include <iterator>
#include <vector>

namespace DevServer::Demo {

namespace AuthorityManualsArea {

// The moment goes to UTC before it is written, so the text ends in Z whatever zone the server runs
// in.
QString isoAt(const QDateTime& moment) { return moment.toUTC().toString(Qt::ISODateWithMs); }

// A one-page PDF with the title and the lines of the body in a standard font, as a word
// processor's export would be: the office uploads files made elsewhere.
std::string manualPdf(const QString& title, const QString& body)
{
    // Parentheses and the backslash have a meaning inside a PDF string, so each gets a backslash
    // in front: "(new)" becomes "\(new\)". Characters beyond ASCII come out as a question mark,
    // one for each UTF-16 unit.
    const auto escaped = [](const QString& text) {
        std::string out;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == '(' || u == ')' || u == '\\') out += '\\';
            out += u < 0x80 ? static_cast<char>(u) : '?';
        }
        return out;
    };
    // Text positions count from the bottom left of the page. The title's baseline is at 780, the
    // first body line is 34 lower at 746, and T* then steps down by the 15 set with TL, to 731 and
    // so on. Only a newline in the body starts a new line.
    std::string content = "BT /F1 18 Tf 56 780 Td (" + escaped(title) + ") Tj /F1 11 Tf 0 -34 Td 15 TL";
    for (const QString& line : body.split(u'\n')) content += " (" + escaped(line) + ") Tj T*";
    content += " ET";
    // The position in this array is the object's number less one, and the references in the texts
    // ("2 0 R", "5 0 R") rely on it. An object put in between means renumbering them. The length
    // counts the bytes of the content alone, without the newlines around it.
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        // Taken before the object is appended, so it is the byte position of its "1 0 obj" line.
        // The first is 9, the length of the header with its newline.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // The table also counts the free entry 0, so five objects give a size of 6, here and in the
    // trailer.
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        // An entry of the table is exactly 20 bytes, with the blank before the newline as part of
        // it; readers find entries by that width. The offset 9 becomes "0000000009 00000 n ". The
        // buffer has room for this and the terminating null.
        char entry[24];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
           "\n%EOF\n";
    return pdf;
}

// Both ids are made from a short key, so the steps below can name the same record again by its key
// without carrying the id along.
QString templateId(std::string_view key) { return QStringLiteral("authorityTemplate:") + demoId(key); }
QString requestId(std::string_view key) { return QStringLiteral("authorityDoc:") + demoId(key); }

// What Anna's revalidation is made of: her proficiency check flown as a training mission with
// Marco as examiner and a checklist, and her medical certificate and licence scanned into Skills.
QString proficiencyCheck(Context& demo)
{
    const Author office = demo.as("olga.office");
    const QString anna = demo.userId("anna.pilot");
    const QString marco = demo.userId("marco.pilot");
    // The reserved activity of training missions.
    office.put(QStringLiteral("activity"), activityId(GenericMission::training),
               {{"name", toJson(label(GenericMission::training))}, {"operation", "Training"}, {"order", 9}});
    demo.flush();
    // The smallest id wins, so the choice does not depend on the order in which the records come.
    // With no checklist it stays empty and the mission is written without that field.
    QString checklist;
    for (const SyncRecord* record : demo.records().ofType(QStringLiteral("checklist")))
        if (!record->isDeleted() && (checklist.isEmpty() || record->id < checklist)) checklist = record->id;
    const QString date = isoDate(demo.today.addDays(-14));
    // The leading colons are needed: the new variable already hides the function of the same name
    // within its own initialiser.
    const QString dutyId = ::dutyId(GenericMission::training, date, demoId("training:anna-pc").left(8));
    FieldChanges duty = dutyFields(GenericMission::training, date, marco, demo.now.addDays(-14));
    duty.set("helicopterId", toJson(demoId("heli-a")));
    // The role is a value under a key made from the person's id, so trainee and examiner are two
    // separate fields of one duty.
    duty.set(TrainingFlight::roleKey(anna), QStringLiteral("trainee"));
    duty.set(TrainingFlight::roleKey(marco), QStringLiteral("examiner"));
    duty.set("training.kind", QStringLiteral("Proficiency check"));
    if (!checklist.isEmpty()) duty.set("training.checklists", JsonArray{toJson(checklist)});
    office.put(Duty::recordType, dutyId, duty);

    const std::optional<Person> person = Lookups::person(demo.records(), anna);
    FieldChanges holdings;
    for (const char* node : {"medical1", "atpl"}) {
        // A person who is not found, or who does not hold the item, is passed over: a scan is only
        // attached to a holding that exists.
        const std::optional<SkillHolding> held = person ? SkillHolding::fromJson(person->record()[SkillHolding::key(QString::fromLatin1(node))]) : std::nullopt;
        if (!held) continue;
        // Working on a copy keeps the other values of the holding; only its list of files is
        // replaced.
        SkillHolding scanned = *held;
        const QString name = std::string_view(node) == "atpl" ? QStringLiteral("Licence ATPL(H).pdf") : QStringLiteral("Medical class 1.pdf");
        // Dropping the last four characters takes off ".pdf", so the page is titled "Licence
        // ATPL(H)"; manualPdf escapes its parentheses.
        const std::string pdf = manualPdf(name.chopped(4), QStringLiteral("Anna Berger\nScanned copy"));
        scanned.files = {SkillFile{Media::storeBlob(demo, office, QByteArray::fromStdString(pdf), QStringLiteral("application/pdf")), name, true}};
        for (const auto& [key, value] : SkillTree::holdingPatch(QString::fromLatin1(node), scanned)) holdings.set(key, value);
    }
    office.put(Person::recordType, anna, holdings);
    return dutyId;
}

// Runs in stages that build on each other: templates, draft requests, the subjects' own entries,
// then the ready mark. The last stage reads the records back and throws a SeedError when a
// confirmed request is not complete, so a change to a template or to Anna's data can stop the
// seeding here.
void authority(Context& demo)
{
    const Author office = demo.as("olga.office");
    // The addresses the template editor falls back on when the deployment names none.
    const QString pec = QStringLiteral("licenze@pec.authority.example");
    const QString host = QStringLiteral("www.authority.example");
    // The office picked the Skills item of the medical certificate.
    JsonObject revalidation = EnacForms::templateFrom(EnacForm::revalidation, pec, host);
    // Edits the template in place, so it has to come before the put below. The node is the one
    // under which proficiencyCheck attaches the scanned certificate. An attachment without an id
    // would throw.
    for (Json& attachment : revalidation["attachments"].as_array())
        if (attachment.as_object().at("id") == "medical") attachment.as_object()["node"] = "medical1";
    office.put(AuthorityTemplate::recordType, templateId("tpl-revalidation"), FieldChanges::fromJson(revalidation));
    office.put(AuthorityTemplate::recordType, templateId("tpl-new-rating"),
               FieldChanges::fromJson(EnacForms::templateFrom(EnacForm::newRating, pec, host)));
    office.put(AuthorityTemplate::recordType, templateId("tpl-ato"), FieldChanges::fromJson(AtoForms::templateFrom(AtoForm::applicant)));

    // One table drives all the loops below. Just the confirmed row goes through to ready; the
    // other two requests stay drafts, so the demo shows both states.
    const struct {
        const char* key;
        const char* tpl;
        const char* subject;
        int daysAgo;
        // Filled in and confirmed by the subject; the office then marks it ready.
        bool confirmed;
    } requests[] = {
        {"req-anna-revalidation", "tpl-revalidation", "anna.pilot", 12, true},
        {"req-marco-revalidation", "tpl-revalidation", "marco.pilot", 3, false},
        {"req-paul-ato", "tpl-ato", "paul.copilot", 1, false},
    };
    for (const auto& r : requests)
        office.put(AuthorityDoc::recordType, requestId(r.key),
                   {{"templateId", toJson(templateId(r.tpl))},
                    {"subjectId", toJson(demo.userId(r.subject))},
                    {"status", "draft"},
                    {"createdAt", toJson(isoAt(demo.now.addDays(-r.daysAgo)))}});
    // The mission is created while this argument is evaluated, so it has been put before the
    // request refers to it. This second put to the same request names just the field it adds.
    office.put(AuthorityDoc::recordType, requestId("req-anna-revalidation"), {{"trainingId", toJson(proficiencyCheck(demo))}});
    demo.flush();
    for (const auto& r : requests) {
        const Author subject = demo.as(r.subject);
        FieldChanges fields{{AuthorityDoc::valueKey("direzione"), "Nord-Est"},
                            {AuthorityDoc::valueKey("aeroporto"), "Bolzano"}};
        if (r.confirmed) {
            fields.set(AuthorityDoc::valueKey("ristampa"), QStringLiteral("no"));
            // Confirmed two days after the request was opened: 12 days ago plus 2 gives 10 days
            // ago. The check was flown 14 days ago, so the three dates follow each other.
            fields.set("confirmed", JsonObject{{"userId", toJson(subject.userId())}, {"at", toJson(isoAt(demo.now.addDays(-r.daysAgo + 2)))}});
        }
        // The two values and the confirmation belong to the revalidation form, so Paul's training
        // request stays as the office opened it. The string view makes this a comparison of text;
        // two char pointers would compare addresses.
        if (std::string_view(r.tpl) != "tpl-ato") subject.put(AuthorityDoc::recordType, requestId(r.key), fields);
    }
    demo.flush();
    // The office marks ready only what is complete, as its screen allows.
    for (const auto& r : requests) {
        if (!r.confirmed) continue;
        // Read back from the records instead of reusing the values at hand, so the evaluation sees
        // what was really kept.
        const std::optional<AuthorityDoc> doc = AuthorityLookups::authorityDoc(demo.records(), requestId(r.key));
        const std::optional<AuthorityTemplate> tpl = AuthorityLookups::authorityTemplate(demo.records(), templateId(r.tpl));
        if (!doc || !tpl) throw SeedError("The request " + std::string(r.key) + " was not kept");
        const AuthorityEvaluation fill(demo.records(), *doc, *tpl, isoDate(demo.today));
        // The blockers go into the message, so a failed seeding says what the request still lacks.
        if (!fill.complete())
            throw SeedError("The request " + std::string(r.key) + " is not complete: " + fill.blockers().join(QStringLiteral("; ")).toStdString());
        office.put(AuthorityDoc::recordType, requestId(r.key), {{"status", "ready"}});
    }
}

// One file to upload. Several rows may share a point; they are uploaded in the order of the array,
// so the newer revision has to stand below the older one.
struct ManualDef {
    const char* point;
    const char* fileName;
    const char* revision;
    const char* title;
    const char* body;
};

// Two revisions of the general part, so its history shows an earlier version.
const ManualDef manuals[] = {
    {"om-a", "OM-A_rev3.pdf", "Rev. 3", "Operations manual part A: general",
     "1. Organisation and responsibilities\n2. Operational control and supervision\n3. Flight time and duty limitations\n"
     "4. Operating procedures\n5. Dangerous goods\n6. Security"},
    {"om-a", "OM-A_rev4.pdf", "Rev. 4", "Operations manual part A: general",
     "1. Organisation and responsibilities\n2. Operational control and supervision\n3. Flight time and duty limitations\n"
     "   3.4 Stand-down after three night missions (new)\n4. Operating procedures\n5. Dangerous goods\n6. Security"},
    {"om-a.hems", "OM-A_HEMS.pdf", "Rev. 2", "HEMS operations",
     "Crew composition, HEMS operating sites, minima by day and by night, the medical passenger, and the briefing of ground "
     "staff at hospital helipads."},
    {"om-a.hho", "OM-A_HHO.pdf", "Rev. 1", "Helicopter hoist operations",
     "Hoist crew, communication during the cycle, tag line use at rock faces, cable inspection after every rescue with contact."},
    {"om-b.aw169", "OM-B_AW169.pdf", "Rev. 5", "AW169 type operating procedures",
     "Normal, abnormal and emergency procedures; mass and balance; performance class 1 procedures for the type."},
    {"om-b.aw139", "OM-B_AW139.pdf", "Rev. 7", "AW139 type operating procedures",
     "Normal, abnormal and emergency procedures; mass and balance; performance class 1 procedures for the type."},
};

void manualFiles(Context& demo)
{
    const Author office = demo.as("olga.office");
    const std::string officeId = office.userId().toStdString();
    // The manual functions take the open database and the acting user's id, not an Author, so the
    // whole sequence runs inside one callback with the locked database.
    demo.withDatabase([&](LockedDb& db) {
        for (const ManualDef& m : manuals)
            ManualFiles::upload(demo.server, db, officeId, QString::fromLatin1(m.point),
                                manualPdf(QString::fromUtf8(m.title), QString::fromUtf8(m.body)), QString::fromLatin1(m.fileName),
                                QString::fromLatin1(m.revision));
        // The HEMS chapter is approved by the authority; the new AW169 revision waits to be sent.
        ManualFiles::changeSettings(demo.server, db, officeId, QStringLiteral("om-a.hems"), JsonObject{{"needsApproval", true}});
        // The point is first set to need approval, then the approval is recorded. The AW169 part
        // gets just the first step.
        ManualFiles::recordApproval(demo.server, db, officeId, QStringLiteral("om-a.hems"),
                                    JsonObject{{"status", "approved"}, {"note", "Approved by the authority's letter of last month."}});
        ManualFiles::changeSettings(demo.server, db, officeId, QStringLiteral("om-b.aw169"), JsonObject{{"needsApproval", true}});
    });
}

// The day's reading, confirmed by the crews on the last days: the excerpts that ship with
// the program.
void readings(Context& demo)
{
    const QList<ReadingExcerpt>& excerpts = ReadingExcerpt::shipped();
    // Also keeps the remainder below from dividing by zero.
    if (excerpts.isEmpty()) throw SeedError("The program's reading excerpts could not be read");
    // Counts on across the readers instead of starting again for each. With five excerpts the
    // first reader gets numbers 0 to 3 and the second 4, 0, 1 and 2.
    int pick = 0;
    for (const char* username : {"anna.pilot", "marco.pilot", "paul.copilot", "tom.tcm", "dora.doctor", "hans.rescuer"}) {
        const Author reader = demo.as(username);
        // Starts at yesterday, so today's reading is still open for everyone in the demo.
        for (int daysAgo = 1; daysAgo <= 4; ++daysAgo) {
            const QString date = demo.today.addDays(-daysAgo).toString(Qt::ISODate);
            const ReadingExcerpt& excerpt = excerpts.at(pick++ % excerpts.size());
            reader.put(ReadingConfirm::recordType, ReadingConfirm::idFor(reader.userId(), date, excerpt.id),
                       ReadingConfirm::fields(excerpt, date));
        }
    }
}

} // namespace AuthorityManualsArea

// Runs the three parts in turn. A SeedError from one of them passes through to the caller, and the
// parts after it do not run.
void authorityAndManuals(Context& demo)
{
    AuthorityManualsArea::authority(demo);
    AuthorityManualsArea::manualFiles(demo);
    AuthorityManualsArea::readings(demo);
}

} // namespace DevServer::Demo
