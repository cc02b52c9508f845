/*
 * Describes the ENAC licence application forms as data and lays them out as printed lines. A table
 * holds the fixed texts of each form, fields() and attachments() say what it asks for, and
 * templateFrom() packs all of this into the JSON of an authority template. lines() works later, on
 * the values of a request, which it fetches by field id through a callback. Those ids tie the two
 * halves together: one renamed in fields() but not in lines() would print as an empty field.
 */
#include "personnel/enac_forms.h"

#include <QRegularExpression>

namespace {

// The key identifies the form in stored templates, and the subject is printed after "Oggetto: ".
// page and documents are only the last part of an address, completed by pageUrl() and
// documentsUrl().
struct EnacFormRow {
    const char* key;
    const char* title;
    const char* subject;
    const char* fileName;
    const char* page;
    const char* documents;
};

// enacRow() uses the enumerator's number as index, so the rows must stand in the order of
// EnacForm's values, and a new form needs its row at the matching place. A changed key would no
// longer be recognised by tryParse() in templates made before.
constexpr EnacFormRow enacFormRows[] = {
    {"revalidation", "Revalidation class e type rating", "REVALIDATION CLASS E TYPE RATING",
     "Domanda-Revalidation-abilitazione-class-e-type-rating_09032022-3_0.odt",
     "domanda-revalidation-abilitazione-class-type-rating/",
     "rinnovo-abilitazioni-per-classe-per-tipo-elenco-documenti-da-presentare/"},
    {"renewal", "Renewal class e type rating", "RENEWAL CLASS E TYPE RATING",
     "Domanda-renewal-abilitazione-class-e-type-rating_12032024_0.odt", "domanda-renewal-abilitazione-class-type-rating/",
     "ripristino-abilitazioni-per-classe-per-tipo-elenco-documenti-da-presentare/"},
    {"newRating", "Trascrizione nuova abilitazione", "TRASCRIZIONE NUOVA ABILITAZIONE",
     "DOMANDA_TRASCRIZIONE_NUOVA_ABILITAZIONE_13022024_0.odt", "modulo-domanda-trascrizione-nuova-abilitazione/",
     "modulo-domanda-trascrizione-nuova-abilitazione/"},
};

const EnacFormRow& enacRow(EnacForm f) { return enacFormRows[static_cast<int>(f)]; }

// Starts and ends with a slash, so the host is passed bare, without scheme or closing slash, and
// the row's parts begin without one.
const char* const enacFormsPath =
    "/sicurezza-aerea/certificazione-del-personale/personale-di-volo/piloti/modulistica/modulistica-piloti/";

// The parameters put section before required so that required can default to true, while the
// struct takes them the other way round. An empty source means that the value is not read from the
// records and has to be typed or come from the template's default.
AuthorityField enacField(const char* id, const char* label, const char* source, const char* section, bool required = true)
{
    return {QString::fromUtf8(id), QString::fromUtf8(label), QString::fromUtf8(source), required, QString::fromUtf8(section)};
}

// The note tells the user when an optional attachment is needed; it is empty for the required
// ones.
AuthorityAttachmentDef enacAttachment(const char* id, const char* label, AttachmentKind kind, bool required,
                                      const char* note = "")
{
    return {QString::fromUtf8(id), QString::fromUtf8(label), kind, QString(), required, QString::fromUtf8(note)};
}

QString enacBox(bool ticked) { return ticked ? QStringLiteral("[X]") : QStringLiteral("[  ]"); }

} // namespace

namespace EnacForms {

QString key(EnacForm f) { return QString::fromLatin1(enacRow(f).key); }

// The key must match exactly, case included. Empty or unknown text gives nullopt, so a template
// without a form can be passed through here.
std::optional<EnacForm> tryParse(const QString& text)
{
    for (const EnacForm f : allEnacForms)
        if (text == key(f)) return f;
    return std::nullopt;
}

QString title(EnacForm f) { return QString::fromUtf8(enacRow(f).title); }
QString subject(EnacForm f) { return QString::fromUtf8(enacRow(f).subject); }
QString fileName(EnacForm f) { return QString::fromUtf8(enacRow(f).fileName); }
QString pageUrl(EnacForm f, const QString& host)
{
    return QStringLiteral("https://") + host + QLatin1StringView(enacFormsPath) + QLatin1StringView(enacRow(f).page);
}
// For newRating the row has the same ending for page and documents, so both addresses are equal.
QString documentsUrl(EnacForm f, const QString& host)
{
    return QStringLiteral("https://") + host + QLatin1StringView(enacFormsPath) + QLatin1StringView(enacRow(f).documents);
}

QList<AuthorityField> fields(EnacForm f)
{
    // These fifteen fields are common to the three forms. Fields of one section stand together,
    // and the form's own ones follow under "Richiesta".
    QList<AuthorityField> out{
        enacField("direzione", "Direzione Territoriale", "", "Destinatario"),
        enacField("aeroporto", "Aeroporto", "", "Destinatario"),
        enacField("nome", "Il sottoscritto", "person.name", "Richiedente"),
        enacField("luogoNascita", "nato a", "person.birthPlace", "Richiedente"),
        enacField("dataNascita", "il", "person.birthDate", "Richiedente"),
        enacField("residenza", "residente a", "person.city", "Richiedente"),
        enacField("via", "Via, n.", "person.street", "Richiedente"),
        enacField("cap", "CAP", "person.postcode", "Richiedente"),
        enacField("codiceFiscale", "Codice Fiscale", "person.taxCode", "Richiedente"),
        enacField("tel", "Tel.", "person.phone", "Richiedente"),
        enacField("email", "E-mail", "person.email", "Richiedente"),
        enacField("licenza", "Titolare della licenza", "licence.kind", "Licenza"),
        enacField("categoria", "Categoria (A / H)", "licence.category", "Licenza"),
        enacField("numeroLicenza", "Licenza n.", "person.licence", "Licenza"),
        enacField("rilasciata", "rilasciata in data", "licence.issued", "Licenza"),
    };
    // A new rating rests on a skill test, the other two forms on a proficiency check. Both use the
    // id "dataCheck", so lines() can ask for the date without knowing the form, and only the label
    // differs.
    if (f == EnacForm::newRating) {
        out << enacField("classRating", "Class rating", "", "Richiesta", false)
            << enacField("abilitazione", "Type rating", "training.type", "Richiesta")
            << enacField("dataCheck", "Skill Test effettuato in data", "training.date", "Richiesta")
            << enacField("ato", "presso ATO", "", "Richiesta");
    } else {
        out << enacField("abilitazione", "Abilitazione", "training.type", "Richiesta")
            << enacField("dataCheck", "Proficiency Check effettuato in data", "training.date", "Richiesta");
        // Only a renewal names the training organisation here and chooses between a database
        // update and a transcription; a revalidation has neither field.
        if (f == EnacForm::renewal)
            out << enacField("ato", "presso Organizzazione di Addestramento (ATO)", "", "Richiesta")
                << enacField("trascrizione", "Trascrizione per il ripristino (sì / no)", "", "Richiesta", false);
        // Optional, since lines() takes an empty answer as no reprint.
        out << enacField("ristampa", "Ristampa della licenza (sì / no)", "", "Richiesta", false);
    }
    out << enacField("data", "Data", "doc.today", "Firma");
    return out;
}

// The kind decides where the pages come from, so it matters more than the label: for
// trainingReport and logbook the program can make them itself, while an upload has to be supplied
// as a file. An optional attachment carries its condition as a note, because nothing here
// evaluates that condition.
QList<AuthorityAttachmentDef> attachments(EnacForm f)
{
    using K = AttachmentKind;
    const char* const sim = "Copia della certificazione del simulatore";
    const char* const examiner =
        "Documentazione dell'esaminatore (licenza, certificato medico, certificazione esaminatore, e-mail)";
    const char* const examinerNote = "solo se l'esaminatore non è titolare di licenza ENAC";
    // For revalidation and renewal the payment is optional, as it is due only with a reprint.
    // newRating has its own text and always requires it.
    const char* const payment = "Copia del pagamento di € 32,00 a ENAC";
    const char* const reprint = "solo se è richiesta la ristampa della licenza";
    switch (f) {
    case EnacForm::revalidation:
        return {enacAttachment("medical", "Copia del certificato medico in corso di validità", K::skill, true),
                enacAttachment("licence", "Copia della licenza", K::licence, true),
                enacAttachment("report", "Copia del verbale di esame con la checklist di Revalidation", K::trainingReport, true),
                enacAttachment("sim", sim, K::upload, false, "ove previsto"),
                enacAttachment("examiner", examiner, K::upload, false, examinerNote),
                enacAttachment("payment", payment, K::upload, false, reprint)};
    // Differs from revalidation by the training organisation's papers, which are required and must
    // be uploaded.
    case EnacForm::renewal:
        return {enacAttachment("ato", "Documentazione rilasciata da ATO o DTO", K::upload, true),
                enacAttachment("licence", "Copia della licenza", K::licence, true),
                enacAttachment("medical", "Copia del certificato medico in corso di validità", K::skill, true),
                enacAttachment("report", "Copia del verbale di esame con la checklist di Renewal", K::trainingReport, true),
                enacAttachment("sim", sim, K::upload, false, "ove previsto"),
                enacAttachment("examiner", examiner, K::upload, false, examinerNote),
                enacAttachment("payment", payment, K::upload, false, reprint)};
    // Here "ato" is served by the training report, whereas in a renewal the same id is an upload.
    // Code that handles attachments must therefore go by the kind, not by the id.
    case EnacForm::newRating:
        return {enacAttachment("ato", "Documentazione rilasciata dall'ATO ed Esaminatore", K::trainingReport, true),
                enacAttachment("logbook", "Copia pagine del libretto di volo riferite all'abilitazione richiesta", K::logbook, true),
                enacAttachment("medical", "Copia certificato medico in corso di validità", K::skill, true),
                enacAttachment("licence", "Copia Licenza", K::licence, true),
                enacAttachment("identity", "Copie documento d'identità", K::skill, true),
                enacAttachment("mcc", "Copie certificazione corso MCC e attestato superamento esami teorici ATPL", K::upload,
                               false, "se applicabile"),
                enacAttachment("picSelf", "Autocertificazione attività di volo da pilota responsabile", K::upload, false,
                               "se prevista"),
                enacAttachment("payment", "Copia del pagamento di € 32,00 effettuato su Servizi OnLine ENAC (N07-4, N07-9)",
                               K::upload, true)};
    }
    // The switch has no default label, so a compiler that checks enum switches can point out a
    // form left without a list. This return serves only a value outside the enum.
    return {};
}

// The callback must answer every id, with an empty string for those it does not know: "ristampa"
// is asked for even with newRating, whose fields() has no such field. It is used only during the
// call, and the same id may be requested more than once.
QList<EnacLine> lines(EnacForm f, const std::function<QString(const QString&)>& value)
{
    // The whole trimmed text has to match: "Si", "X" and "1" mean yes, while "si, grazie" and an
    // empty value mean no.
    static const QRegularExpression yesPattern(QStringLiteral("^(s[iì]|yes|x|1|true)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString placeholder(8, QChar(u'…'));
    // A blank value prints as eight ellipsis characters, so the gap stays visible on the page.
    // "classRating" is optional and gets a dash instead, which reads as not applicable.
    const auto v = [&](const char* id) {
        const QString text = value(QString::fromLatin1(id)).trimmed();
        if (!text.isEmpty()) return text;
        return qstrcmp(id, "classRating") == 0 ? QStringLiteral("-") : placeholder;
    };
    // A printed label before a value that already begins with it ("Via Roma 12", a typed
    // "Direzione Territoriale Nord-Est") is not printed twice.
    const auto after = [&](const QString& label, const char* id) {
        // The label's closing blank takes part in the comparison: "via Roma 12" is kept as typed,
        // while "Viareggio 3" becomes "Via Viareggio 3". An empty value gives the label followed
        // by the ellipses.
        const QString text = v(id);
        return text.startsWith(label, Qt::CaseInsensitive) ? text : label + text;
    };
    const auto yes = [&](const char* id) { return yesPattern.match(value(QString::fromLatin1(id)).trimmed()).hasMatch(); };
    const auto line = [](const QString& text, bool bold = false, double space = 0) { return EnacLine{text, bold, space}; };
    const auto u = [](const char* s) { return QString::fromUtf8(s); };

    // Trimmed and in upper case, because the boxes below compare the whole text: "cpl " ticks CPL,
    // while "CPL(H)" ticks none.
    const QString held = value(QStringLiteral("licenza")).trimmed().toUpper();
    const QString category = value(QStringLiteral("categoria")).trimmed().toUpper();
    // The forms offer different licences: BPL appears only on the new rating, LAPL only on the
    // other two.
    const QStringList kinds = f == EnacForm::newRating ? QStringList{"PPL", "BPL", "CPL", "ATPL"}
                                                        : QStringList{"LAPL", "PPL", "CPL", "ATPL"};
    QStringList licenceBoxes;
    for (const QString& k : kinds) licenceBoxes.append(enacBox(held == k) + u' ' + k);
    const QString categoryBoxes =
        QStringLiteral("   ") + enacBox(category == u"A") + QStringLiteral(" A  ") + enacBox(category == u"H") + QStringLiteral(" H");

    QList<EnacLine> out;
    out << line(u("Bollo assolto in modo virtuale (aut. Dir. Reg. Entrate Lazio N.135047 del 30/11/1998)"));
    // The stamp duty line before this applies to the other two forms only when a reprint is asked
    // for, so they qualify it.
    if (f != EnacForm::newRating) out << line(u("(solo per ristampa)"));
    out << line(u("All’ENTE NAZIONALE per l’AVIAZIONE CIVILE"), true, 14)
        << line(after(u("Direzione Territoriale "), "direzione")) << line(u("Ufficio Licenze Aeronautiche"))
        << line(after(u("Aeroporto "), "aeroporto")) << line(u("Oggetto: ") + subject(f), true, 14)
        << line(u("Il sottoscritto ") + v("nome") + u(" nato a ") + v("luogoNascita"), false, 10)
        << line(u("il ") + v("dataNascita") + u(" residente a ") + v("residenza"))
        << line(after(u("Via "), "via") + u(" CAP ") + v("cap")) << line(u("Codice Fiscale ") + v("codiceFiscale"))
        << line(u("Tel. ") + v("tel") + u(" E-mail ") + v("email"))
        << line(u("titolare della licenza: ") + licenceBoxes.join(QStringLiteral("  ")) + categoryBoxes)
        << line(u("n. ") + v("numeroLicenza") + u(", rilasciata in data ") + v("rilasciata"))
        << line(f == EnacForm::newRating ? u("chiede") : u("chiede:"), true, 10);
    // Prepared before the switch because renewal and revalidation both print it; newRating leaves
    // this line and the next one out.
    const QString reprint = u("Ristampa della licenza: ") + (yes("ristampa") ? u("richiesta") : u("non richiesta"));
    const QString noPayment = u("Nessun pagamento è dovuto se non è richiesta la ristampa della licenza.");
    switch (f) {
    case EnacForm::newRating:
        out << line(u("la trascrizione dell’abilitazione: Class rating ") + v("classRating") + u("   Type rating ") +
                    v("abilitazione"))
            << line(u("con Skill Test effettuato in data ") + v("dataCheck") + u(" presso ATO ") + v("ato"));
        break;
    case EnacForm::renewal:
        // One answer drives both boxes, so exactly one is ticked. An empty "trascrizione" counts
        // as no and ticks the database update.
        out << line(enacBox(!yes("trascrizione")) + u(" L’aggiornamento del database della propria licenza"))
            << line(enacBox(yes("trascrizione")) + u(" La trascrizione per il ripristino del Class/Type Rating"))
            << line(u("per l’abilitazione: ") + v("abilitazione"))
            << line(u("con Proficiency Check effettuato in data ") + v("dataCheck") +
                    u(" presso Organizzazione di Addestramento (ATO) ") + v("ato"))
            << line(u("allegando la documentazione indicata sul sito.")) << line(reprint) << line(noPayment);
        break;
    case EnacForm::revalidation:
        // A revalidation offers a single choice, so its box is printed ticked and depends on no
        // field.
        out << line(u("[X] L’aggiornamento del database della propria licenza per l’abilitazione: ") + v("abilitazione"))
            << line(u("con Proficiency Check effettuato in data ") + v("dataCheck"))
            << line(u("allegando la documentazione indicata sul sito.")) << line(reprint) << line(noPayment);
        break;
    }
    out << line(u("(SI PREGA DI INVIARE TUTTA LA DOCUMENTAZIONE RICHIESTA IN UN UNICO FILE PDF)"), true, 10);
    return out;
}

// The host only shapes the addresses in the notes, and pecTo is stored as given. Field values are
// not part of the template; they belong to a request and reach lines() through its callback.
JsonObject templateFrom(EnacForm f, const QString& pecTo, const QString& host)
{
    JsonObject o;
    o["name"] = toJson(QStringLiteral("ENAC · ") + title(f));
    // Says that the request is about a person. It is not the form's subject() text, which lines()
    // adds when it prints.
    o["subject"] = "person";
    o["recipient"] = "ENTE NAZIONALE per l'AVIAZIONE CIVILE · Ufficio Licenze Aeronautiche";
    o["pecTo"] = toJson(pecTo);
    // The link back from a template to its form: tryParse() turns this key into the enumerator
    // again.
    o["enacForm"] = toJson(key(f));
    o["withChecklists"] = true;
    o["fields"] = AuthorityTemplate::fieldsJson(fields(f));
    JsonArray a;
    for (const auto& att : attachments(f)) a.push_back(att.toJson());
    o["attachments"] = a;
    // Plain text for the reader, naming the form's file and the two pages it was taken from.
    o["notes"] = toJson(QStringLiteral("From ENAC Modulistica Piloti: form ") + fileName(f) + QStringLiteral(" (") +
                        pageUrl(f, host) + QStringLiteral("); documents to attach: ") + documentsUrl(f, host) +
                        QStringLiteral("."));
    return o;
}

} // namespace EnacForms
