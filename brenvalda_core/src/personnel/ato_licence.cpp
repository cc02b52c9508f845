/*
 * Describes what each helicopter licence application needs and measures one person's package
 * against it. The AtoLicences functions hold the fixed tables, and AtoPackage combines them with
 * the person's record, skills and logbook. Logbook totals are taken once in the constructor, while
 * added files, skills and profile texts are read from the store again at each call, so a package
 * object sees new files but not new flights. A document counts as present through added() or
 * through skillMet(), and missingDocs() builds on both. addPatch() changes nothing itself: it
 * returns the new field value for the caller to apply.
 */
#include "personnel/ato_licence.h"

#include "model/lookups.h"
#include "personnel/codice_fiscale.h"
#include "skills/skills.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The defaults for skill and note mean that no held skill can cover the document and that there is
// no remark to show.
AtoDocSpec atoDoc(const char* id, const char* title, const char* description, AtoDocKind kind, bool required,
                  const char* skill = "", const char* note = "")
{
    // Filled by position, so the order here must follow the members of AtoDocSpec. The texts are
    // read as UTF-8 because the Italian titles contain accented letters.
    return {QString::fromUtf8(id), QString::fromUtf8(title), QString::fromUtf8(description), kind, required,
            QString::fromUtf8(skill), QString::fromUtf8(note)};
}

// All three licences use the id "form" for their application form. Their files stay apart because
// storeKey() puts the licence into the field name.
AtoDocSpec atoFormDoc(const char* title, const char* description)
{
    return atoDoc("form", title, description, AtoDocKind::form, true);
}

// These shared entries are copied into the lists when docs() first runs, so docs() must not be
// called from another file's static initialisation, where they might not be built yet.
const AtoDocSpec atoTheory = atoDoc("theory", "Attestazione del superamento degli esami teorici", "Proof of theory exams passed",
                                    AtoDocKind::upload, true);
const AtoDocSpec atoId = atoDoc("id", "Documento di identità in corso di validità", "Identity document, valid", AtoDocKind::upload, true);
const AtoDocSpec atoTax = atoDoc("tax", "Codice fiscale", "Tax code card", AtoDocKind::upload, true);
const AtoDocSpec atoFlights = atoDoc("flights", "Stralcio voli firmato dall'HT dell'ATO", "Flight extract signed by the ATO Head of Training",
                                     AtoDocKind::upload, true);
// The amount is plain text, written in both the title and the description; a change has to be made
// in both.
const AtoDocSpec atoFee = atoDoc("fee", "Pagamento di 283 euro a favore di ENAC (servizi online, bollo virtuale compreso)",
                                 "Payment of EUR 283 to ENAC", AtoDocKind::payment, true);
const AtoDocSpec atoMedical1 = atoDoc("medical", "Visita medica di prima classe in corso di validità", "Class 1 medical certificate, valid",
                                      AtoDocKind::upload, true, "medical");
// Used for PPL and CPL. The ATPL list has its own entry under the same id "logbook", with a
// different number of pages.
const AtoDocSpec atoLogbookPages = atoDoc("logbook",
                                          "Pagine del logbook con l'attività svolta, firmate in autocertificazione, con il frontespizio",
                                          "Signed logbook pages and cover", AtoDocKind::logbook, true);

// Lets a file name of an unexpected JSON type still show as something: null becomes an empty text,
// and a value jsonText() gives no text for is shown as its serialised JSON.
QString atoJsonText(const Json& v)
{
    if (const auto t = jsonText(v)) return *t;
    if (v.is_null()) return {};
    return toQString(JsonText::serializeStd(v));
}

} // namespace

double AtoExperienceState::share() const
{
    // Also keeps the division below from dividing by zero.
    if (requirement.byHand || requirement.minutes == 0) return 0;
    // The cast comes before the division, which would otherwise drop the fraction. 1350 of 2700
    // minutes gives 0.5, and 3000 of 2700 is cut to 1.
    return std::clamp(double(minutes) / requirement.minutes, 0.0, 1.0);
}

// A requirement checked by hand is never met here, because the logbook cannot prove it. A
// requirement of 0 minutes is met although its share() is 0, so the two answers are not
// interchangeable.
bool AtoExperienceState::met() const { return !requirement.byHand && minutes >= requirement.minutes; }

namespace AtoLicences {

// The keys are part of stored field names such as "ato.ppl" and are also the words forSkillName()
// looks for. Changing one would leave files already added under the old name unread.
QString key(AtoLicence licence)
{
    switch (licence) {
    case AtoLicence::ppl: return QStringLiteral("ppl");
    case AtoLicence::cpl: return QStringLiteral("cpl");
    case AtoLicence::atpl: return QStringLiteral("atpl");
    }
    // Reached only for a value outside the enum. Without a default case, compilers can warn when a
    // new licence is not handled above.
    return {};
}

QString title(AtoLicence licence)
{
    switch (licence) {
    case AtoLicence::ppl: return QStringLiteral("PPL(H)");
    case AtoLicence::cpl: return QStringLiteral("CPL(H)");
    case AtoLicence::atpl: return QStringLiteral("ATPL(H)");
    }
    return {};
}

QString fullName(AtoLicence licence)
{
    switch (licence) {
    case AtoLicence::ppl: return QStringLiteral("Private Pilot Licence - Helicopter");
    case AtoLicence::cpl: return QStringLiteral("Commercial Pilot Licence - Helicopter");
    case AtoLicence::atpl: return QStringLiteral("Airline Transport Pilot Licence - Helicopter");
    }
    return {};
}

std::optional<QString> formAsset(AtoLicence licence)
{
    if (licence == AtoLicence::ppl) return QStringLiteral(":/assets/ato/Domanda-rilascio-PPL-A-H_241017.pdf");
    return std::nullopt;
}

QString formPage(AtoLicence licence)
{
    switch (licence) {
    case AtoLicence::ppl: return QStringLiteral("https://www.enac.gov.it/modulistica/licenze/ppl-h");
    case AtoLicence::cpl: return QStringLiteral("https://www.enac.gov.it/modulistica/licenze/cpl-h");
    case AtoLicence::atpl: return QStringLiteral("https://www.enac.gov.it/modulistica/licenze/atpl-h");
    }
    return {};
}

QString docsPage(AtoLicence licence) { return formPage(licence) + QStringLiteral("#documenti"); }

QString pecAddress() { return QStringLiteral("protocollo@pec.enac.gov.it"); }

QString onlineServicesPage() { return QStringLiteral("https://servizionline.enac.gov.it"); }

// Whole words are compared because a plain search would find PPL inside "Supplement". "CPL(H)"
// splits into CPL and H and gives cpl. When a name holds several keys, the order of allAtoLicences
// decides, not the order in the name: "ATPL after PPL" gives ppl. A name without letters gives
// nothing.
std::optional<AtoLicence> forSkillName(const QString& name)
{
    static const QRegularExpression notLetters(QStringLiteral("[^A-Z]+"));
    const QStringList words = name.toUpper().split(notLetters, Qt::SkipEmptyParts);
    for (AtoLicence l : allAtoLicences)
        if (words.contains(key(l).toUpper())) return l;
    return std::nullopt;
}

// Each list is built once and lives until the program ends, so callers may keep the reference. The
// ids are the keys under which added files are stored: they must be unique within a list, and
// renaming one detaches the files already added for it.
const QList<AtoDocSpec>& docs(AtoLicence licence)
{
    // The medical entry is written out here because PPL asks for class 2, while the other two
    // lists share the class 1 entry. Both name the same skill.
    static const QList<AtoDocSpec> ppl{
        atoFormDoc("Domanda rilascio PPL", "Application form \"Domanda rilascio PPL\", signed"),
        atoDoc("declaration", "Dichiarazione di istruzione, esperienza e idoneità allo svolgimento dello Skill Test LAPL/PPL (A) o (H)",
               "Declaration of instruction, experience and suitability for the skill test", AtoDocKind::upload, true),
        atoDoc("student", "Attestato di allievo pilota", "Student pilot certificate", AtoDocKind::upload, false, "", "if held"),
        atoDoc("medical", "Visita medica di seconda classe in corso di validità", "Class 2 medical certificate, valid", AtoDocKind::upload,
               true, "medical"),
        atoTheory,
        atoDoc("report", "Verbale di esame con checklist per lo Skill Test PPL", "Skill test report with checklist", AtoDocKind::upload, true),
        atoId,
        atoTax,
        atoLogbookPages,
        atoFlights,
        atoDoc("examiner", "Documentazione del FE se non in possesso di licenza ENAC", "Flight examiner documents", AtoDocKind::upload, false,
               "", "only if the examiner has no ENAC licence"),
        atoDoc("ato", "Certificazione dell'ATO/DTO se l'attività è effettuata in altro Paese EASA", "ATO/DTO certificate", AtoDocKind::upload,
               false, "", "only if training was in another EASA state"),
        atoFee,
    };
    // The id "ppl" below names a document of the CPL application and has nothing to do with the
    // licence key of the same spelling.
    static const QList<AtoDocSpec> cpl{
        atoFormDoc("Domanda rilascio CPL (H)", "Application form \"Domanda rilascio CPL (H)\", signed"),
        atoDoc("declaration", "Dichiarazione di istruzione, esperienza e idoneità allo svolgimento dello Skill Test CPL/IR - CPL",
               "Declaration of instruction, experience and suitability for the skill test", AtoDocKind::upload, true),
        atoDoc("ppl", "Licenza PPL se posseduta o attestato di allievo pilota", "PPL or student pilot certificate", AtoDocKind::upload, true),
        atoMedical1,
        atoDoc("language", "Language Proficiency se non già presente sulla licenza PPL", "Language proficiency", AtoDocKind::upload, false, "",
               "if not already on the PPL"),
        atoTheory,
        atoDoc("report", "Verbale di esame con checklist per lo Skill Test CPL (e IR nel corso integrato)", "Skill test report with checklist",
               AtoDocKind::upload, true),
        atoId,
        atoTax,
        atoLogbookPages,
        atoFlights,
        atoDoc("examiner", "Documentazione del FE/IRE se non in possesso di licenza ENAC", "Examiner documents", AtoDocKind::upload, false, "",
               "only if the examiner has no ENAC licence"),
        atoDoc("ato", "Certificazione dell'ATO se l'attività è effettuata in altro Paese EASA", "ATO certificate", AtoDocKind::upload, false,
               "", "only if training was in another EASA state"),
        atoFee,
    };
    static const QList<AtoDocSpec> atpl{
        atoFormDoc("Domanda conseguimento licenza di pilota di linea di elicottero", "Application form for the ATPL(H), signed"),
        atoDoc("operator", "Dichiarazione dell'operatore (ore effettuate), firmata dal FOPH", "Operator's declaration of hours, signed by the FOPH",
               AtoDocKind::upload, true),
        atoDoc("cpl", "Licenza di pilota commerciale in corso di validità", "Commercial licence, valid", AtoDocKind::upload, true),
        atoMedical1,
        atoDoc("language", "Language Proficiency se non già presente sulla licenza CPL", "Language proficiency", AtoDocKind::upload, false, "",
               "if not already on the CPL"),
        atoTheory,
        atoDoc("mcc", "Corso MCC (non richiesto per i possessori di MPL)", "MCC course", AtoDocKind::upload, true),
        atoDoc("report", "Verbale di esame con checklist per lo Skill Test ATPL", "Skill test report with checklist", AtoDocKind::upload, true),
        atoId,
        atoTax,
        atoDoc("logbook", "Ultime 5 pagine del logbook firmate in autocertificazione e frontespizio", "Last 5 signed logbook pages and cover",
               AtoDocKind::logbook, true),
        atoDoc("sim", "Certificazione del simulatore", "Simulator certification", AtoDocKind::upload, true),
        atoDoc("tre", "Documentazione del TRE se non in possesso di licenza ENAC", "TRE documents", AtoDocKind::upload, false, "",
               "only if the examiner has no ENAC licence"),
        atoFee,
    };
    // The result is a reference, so there is no empty value to fall back on; atpl leaves the
    // switch and takes the final return.
    switch (licence) {
    case AtoLicence::ppl: return ppl;
    case AtoLicence::cpl: return cpl;
    case AtoLicence::atpl: break;
    }
    return atpl;
}

// Only PPL has a table. For CPL and ATPL the list is empty, so AtoPackage reports no missing
// experience for them; that means nothing is tracked here, not that the hours were checked.
const QList<AtoExperience>& experience(AtoLicence licence)
{
    // Amounts are in minutes although the unit shown is "h": 2700 is 45 h, 1500 is 25 h, 600 is 10
    // h and 300 is 5 h. The 300 after LogColumn::total is the simulator allowance of 5 h. The last
    // row counts one flight and has no logbook column, so its reached value stays 0.
    static const QList<AtoExperience> ppl{
        {QStringLiteral("total"), QStringLiteral("Flight instruction on helicopters (5 h may be simulator)"), 2700, LogColumn::total, 300, false,
         QStringLiteral("h")},
        {QStringLiteral("dual"), QStringLiteral("Dual instruction"), 1500, LogColumn::dual, 0, false, QStringLiteral("h")},
        {QStringLiteral("solo"), QStringLiteral("Supervised solo flight"), 600, LogColumn::pic, 0, false, QStringLiteral("h")},
        {QStringLiteral("xc"), QStringLiteral("Solo cross-country"), 300, LogColumn::xc, 0, false, QStringLiteral("h")},
        {QStringLiteral("xc185"),
         QStringLiteral("One solo cross-country of 185 km (100 NM) with full-stop landings at 2 other aerodromes"), 1, std::nullopt, 0,
         true, QStringLiteral("flight")},
    };
    static const QList<AtoExperience> none;
    return licence == AtoLicence::ppl ? ppl : none;
}

const QList<AtoFormSection>& formSections(AtoLicence licence)
{
    // Leaving out the key marks a field to be written by hand. A key given here must be one that
    // AtoPackage::profile() tests for, since an unknown key yields an empty text there without any
    // error.
    const auto f = [](const char* label, std::optional<QString> key = std::nullopt, bool optional = false) {
        return AtoFormField{QString::fromUtf8(label), std::move(key), optional};
    };
    // Labels and keys need not match: "Residence" is filled from "city", which profile() reads
    // from the address. The licence number is the one optional field, as a first applicant may
    // hold no licence yet.
    static const QList<AtoFormSection> ppl{
        {QStringLiteral("Recipient"),
         QStringLiteral("All'ENAC, Direzione Territoriale (where the licence is collected), Ufficio licenze aeronautiche"),
         {f("Direzione Territoriale")}},
        {QStringLiteral("Applicant"), QStringLiteral("Io sottoscritto/a: Codice Fiscale, nato a, residente a, via, CAP, tel, email"),
         {f("Name", QStringLiteral("name")), f("Codice Fiscale", QStringLiteral("taxCode")), f("Place of birth", QStringLiteral("birthPlace")),
          f("Residence", QStringLiteral("city")), f("Street", QStringLiteral("street")), f("Postcode", QStringLiteral("postcode")),
          f("Phone", QStringLiteral("phone")), f("E-mail", QStringLiteral("email"))}},
        {QStringLiteral("Existing licence"), QStringLiteral("Tipo e numero licenza (se applicabile)"),
         {f("Licence number", QStringLiteral("licence"), true)}},
        {QStringLiteral("Exams"), QStringLiteral("Esame teorico, skill test (date, radiotelefonia), English language proficiency level"),
         {f("Theory exam date"), f("Skill test date"), f("English proficiency level and date")}},
        {QStringLiteral("Request and signature"),
         QStringLiteral("Chiedo il rilascio della licenza PART FCL PPL(H); declarations; data e firma"), {f("Date and signature")}},
    };
    static const QList<AtoFormSection> none;
    return licence == AtoLicence::ppl ? ppl : none;
}

// PPL and CPL differ in the wording of the theory step alone. ATPL leaves the switch for the final
// list, which has the MCC course in place of the language step.
QStringList outsideSteps(AtoLicence licence)
{
    const QString test = QStringLiteral("Skill test passed (examiner's report and checklist)");
    switch (licence) {
    case AtoLicence::ppl: return {QStringLiteral("Theory exam passed"), test, QStringLiteral("English language proficiency")};
    case AtoLicence::cpl: return {QStringLiteral("Theory exams passed"), test, QStringLiteral("English language proficiency")};
    case AtoLicence::atpl: break;
    }
    return {QStringLiteral("Theory exams passed"), QStringLiteral("MCC course"), test};
}

} // namespace AtoLicences

// AtoPackage::added() reads these three member names back, so both places must change together. A
// file without "blob" would be skipped there.
JsonObject AtoFile::toJson() const
{
    JsonObject o;
    o["blob"] = toJsonString(blob);
    o["name"] = toJsonString(name);
    o["pdf"] = pdf;
    return o;
}

// The store is kept by reference and must outlive the package. The person passed in is kept as a
// fallback for when the store has no record under this id.
AtoPackage::AtoPackage(const RecordLookup& store, const Person& person, AtoLicence licence, QString today)
    : store_(store), personId_(person.id()), fallback_(person), licence_(licence), today_(std::move(today))
{
    // Only helicopter flights are counted. The totals are fixed here, so after a logbook change a
    // new package is needed.
    const LogTotals totals = PersonLogbook(store, personId_).totals(LogCategory::helicopter);
    for (const AtoExperience& e : AtoLicences::experience(licence)) {
        qint64 reached = 0;
        if (e.column) {
            reached = totals[*e.column];
            // Simulator time is added up to the allowance. With 2500 min flown and 420 min
            // simulator, 300 count and 2800 is reached, enough for 2700; with 100 min simulator it
            // is 2600. The check for at least 1 also keeps the upper bound of clamp from falling
            // below the lower one, which would be undefined.
            if (e.simMinutes >= 1) reached += std::clamp<qint64>(totals[LogColumn::sim], 0, e.simMinutes);
        }
        // Rows without a column are added too, with 0 reached, so experience() still lists the
        // requirement checked by hand.
        experience_.append({e, reached});
    }
}

QList<std::pair<QString, QList<AtoFile>>> AtoPackage::added() const
{
    QList<std::pair<QString, QList<AtoFile>>> out;
    const std::optional<Person> p = Lookups::person(store_, personId_);
    // Unlike skillMet() and profile(), this does not use the fallback person: without a stored
    // record there are no files.
    if (!p) return out;
    const Json& value = p->record()[storeKey(licence_)];
    const JsonObject* map = value.if_object();
    if (!map) return out;
    for (const auto& entry : *map) {
        const JsonArray* list = entry.value().if_array();
        if (!list) continue;
        QList<AtoFile> files;
        for (const Json& item : *list) {
            const JsonObject* f = item.if_object();
            if (!f) continue;
            const auto blob = f->if_contains("blob") ? jsonText(f->at("blob")) : std::nullopt;
            // The blob is what identifies the file, so an entry without one is left out. A missing
            // name becomes an empty text, and a pdf member other than true counts as false.
            if (!blob) continue;
            const bool pdf = f->if_contains("pdf") && f->at("pdf").is_bool() && f->at("pdf").as_bool();
            files.append({*blob, f->if_contains("name") ? atoJsonText(f->at("name")) : QString(), pdf});
        }
        // A document whose list held no usable entry is still returned, with no files. present()
        // then treats it like a document nothing was added for.
        out.append({toQString(std::string_view(entry.key().data(), entry.key().size())), files});
    }
    return out;
}

// An unknown id and a document without files both give an empty list. Each call reads and parses
// the whole field again.
QList<AtoFile> AtoPackage::addedFor(const QString& docId) const
{
    for (const auto& [id, files] : added())
        if (id == docId) return files;
    return {};
}

bool AtoPackage::skillMet(const AtoDocSpec& doc) const
{
    // Needed because every name contains the empty text: without it, any valid skill would cover a
    // document that names no skill.
    if (doc.skill.isEmpty()) return false;
    const std::optional<Person> p = Lookups::person(store_, personId_);
    const Person& person = p ? *p : fallback_;
    const SkillTree tree = SkillLookups::skillTree(store_);
    for (const SkillNode& node : tree.nodes()) {
        // Only the node's name is lowered, so AtoDocSpec::skill must be written in lower case.
        // "medical" matches a node called "Class 1 Medical".
        if (!node.name.toLower().contains(doc.skill)) continue;
        const SkillStatus s = tree.status(person, node.id, today_);
        // A skill near its end still counts as held on today_. Any other status does not end the
        // search, as a later node with a matching name may be valid.
        if (s == SkillStatus::valid || s == SkillStatus::expiring || s == SkillStatus::critical) return true;
    }
    return false;
}

// Files are checked first, so the skill tree is built only when none were added.
bool AtoPackage::present(const AtoDocSpec& doc) const { return !addedFor(doc.id).isEmpty() || skillMet(doc); }

QList<AtoDocSpec> AtoPackage::missingDocs() const
{
    QList<AtoDocSpec> out;
    // Optional documents are never reported, even when nothing was added for them. The result
    // keeps the order of docs().
    for (const AtoDocSpec& d : AtoLicences::docs(licence_))
        if (d.required && !present(d)) out.append(d);
    return out;
}

// Requirements checked by hand are left out, so an empty result does not confirm the 185 km
// flight. With 2700 min in total but 1400 min dual, the dual row is returned with its 1400.
QList<AtoExperienceState> AtoPackage::missingExperience() const
{
    QList<AtoExperienceState> out;
    for (const AtoExperienceState& s : experience_)
        if (!s.requirement.byHand && s.minutes < s.requirement.minutes) out.append(s);
    return out;
}

// The keys are those given in AtoLicences::formSections(). The stored person is preferred, so
// edits made after the package was built show up.
QString AtoPackage::profile(const QString& key) const
{
    const std::optional<Person> found = Lookups::person(store_, personId_);
    const Person& p = found ? *found : fallback_;
    if (key == QLatin1String("name")) return p.fullName();
    if (key == QLatin1String("taxCode")) {
        return CodiceFiscale::taxCodeOf(p);
    }
    if (key == QLatin1String("birthPlace")) return p.personal("birthPlace");
    if (key == QLatin1String("city")) return p.personal("address.city");
    if (key == QLatin1String("street")) return p.personal("address.street");
    if (key == QLatin1String("postcode")) return p.personal("address.postcode");
    // Phone and e-mail are fields of the record itself, while birth place and address come through
    // personal().
    if (key == QLatin1String("phone")) return p.record().str("phone").value_or(QString());
    if (key == QLatin1String("email")) return p.record().str("email").value_or(QString());
    if (key == QLatin1String("licence")) {
        // The licence number is taken from the logbook's opening entry; without one the form field
        // stays empty.
        const std::optional<LogOpening> opening = PersonLogbook(store_, personId_).opening();
        return opening ? opening->licence() : QString();
    }
    return {};
}

// The patch holds the complete field, so the existing files are copied into it along with the new
// one. With {"id": [a]} stored, adding b to "id" gives {"id": [a, b]}, and adding it to "tax"
// gives {"id": [a], "tax": [b]}. Apply one patch before building the next: two built from the same
// state would each lack the other's file.
FieldChanges AtoPackage::addPatch(const QString& docId, const AtoFile& file) const
{
    JsonObject map;
    bool seen = false;
    for (const auto& [id, files] : added()) {
        JsonArray list;
        for (const AtoFile& f : files) list.push_back(f.toJson());
        if (id == docId) {
            list.push_back(file.toJson());
            seen = true;
        }
        // The new file has to be appended before this point, since the list is moved away here.
        map[toJsonString(id)] = std::move(list);
    }
    // The first file of a document has no entry to extend, so it starts a list of its own.
    if (!seen) map[toJsonString(docId)] = JsonArray{file.toJson()};
    return {{storeKey(licence_), Json(std::move(map))}};
}
