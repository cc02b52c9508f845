/*
 * Defines two Italian request forms, for an access card and for a private vehicle pass, and works
 * out what their fields contain. Each form is data: fields with ids and source keys, and text
 * lines that refer to the fields by id in braces. RequestContext carries the person, the ID card
 * number and the day, and RequestSource maps a source key to a function that reads a value from
 * that context. RequestFill joins form, context and typed values, with a typed value winning over
 * its source. Field ids, placeholders and source keys are matched as plain text, so they must be
 * changed together.
 */
#include "personnel/request_forms.h"

#include "util/dates.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// Last name first, as the forms ask for it. Blank parts are dropped after trimming, so a person
// with only one of the two names gets no stray space, and a context without a person gives an
// empty name.
QString requestFormsFormalName(const RequestContext& c)
{
    if (!c.person) return {};
    QStringList parts{c.person->lastName().trimmed(), c.person->firstName().trimmed()};
    parts.removeAll(QString());
    return parts.join(u' ').trimmed();
}

// Picks the model or the plate of the vehicle at the index. An index past the end gives an empty
// text, so a second car's fields stay blank for a person with one car: 1 >= 1. Only the upper end
// is tested, so the index must not be negative.
QString requestFormsVehicle(const QList<Vehicle>& list, qsizetype index, bool plate)
{
    if (index >= list.size()) return {};
    return plate ? list[index].plate : list[index].model;
}

// Takes the texts as UTF-8 literals to keep the field tables short. The source is a key of
// RequestSource::all(), or empty for a field that has no value to follow and waits for the user.
RequestField requestFormsField(const char* id, const char* label, const char* source, RequestFieldKind kind, int width)
{
    return {QString::fromUtf8(id), QString::fromUtf8(label), QString::fromUtf8(source), kind, width};
}

// The text may be left out for lines that consist of their style alone, such as gap and rule.
RequestLine requestFormsLine(RequestLineStyle style, const QString& text = {}) { return {text, style}; }

// The data protection paragraph shared by both forms, with the airport set into the middle of the
// sentence. It carries no list mark, because one form puts "a. " before it and the other prints it
// bare.
QString requestFormsConsent(const QString& airport)
{
    return QStringLiteral(
               "Ai sensi e per gli effetti dell'art. 13 del D.Lgs. 196/03, il sottoscritto dichiara di essere stato informato che i "
               "dati personali forniti con la presente richiesta saranno trattati, anche con strumenti informatici, esclusivamente "
               "per le finalità connesse al rilascio e alla gestione del titolo di accesso e per i controlli di sicurezza "
               "dell'installazione; che il conferimento dei dati è necessario e che il mancato conferimento comporta "
               "l'impossibilità di dare corso alla richiesta; che i dati potranno essere comunicati agli Enti dell'Amministrazione "
               "della Difesa competenti e alle Autorità di Pubblica Sicurezza; che titolare del trattamento è il Comando Aeroporto "
               "di ") +
           airport +
           QStringLiteral(", presso il quale può esercitare in ogni momento i diritti previsti dall'art. 7 del citato decreto; e "
                          "presta il proprio consenso al trattamento dei dati nei limiti sopra indicati.");
}

// The waiver shared by both forms. It ends without punctuation, since one form closes it with a
// full stop and the other, where it is an item in a list, with a semicolon.
QString requestFormsRelease(const QString& airport)
{
    return QStringLiteral("con la firma della presente il richiedente solleva l'Aeronautica Militare ed il Comando Aeroporto di ") + airport +
           QStringLiteral(" da ogni responsabilità per danni a veicoli e persone");
}

// The addressee line, with the command's name in capitals and quotation marks.
QString requestFormsAddress(const RequestDeployment& d, bool tight)
{
    // Capitals come first because the pattern below matches only an upper-case initial. With tight
    // set, "a. base" becomes "A. BASE" and then "A.BASE"; the pattern is tied to the start, so
    // only the first initial closes up.
    QString name = d.command.toUpper();
    // The vehicle pass writes the initial of the name without the space after it.
    if (tight) name.replace(QRegularExpression(QStringLiteral("^([A-Z]\\.) ")), QStringLiteral("\\1"));
    return QStringLiteral("AL COMANDO AEROPORTO \"") + name + u'"';
}

// Builds the A1 card request. The deployment supplies the command for the address and the airport
// for the running text; the rest of the wording is fixed here.
RequestForm requestFormsA1(const RequestDeployment& d)
{
    using S = RequestLineStyle;
    using K = RequestFieldKind;
    RequestForm f;
    f.id = QStringLiteral("request_tessera_a1");
    f.title = QStringLiteral("Tessera Mod. A1");
    f.reference = QStringLiteral("ALLEGATO \"F\" · POP-PRL-004");
    f.description = QStringLiteral("Request for the A1 card (retired staff or guests of the Command) to enter and move inside the "
                                   "airport. Name and ID number follow your profile.");
    // In the mail texts only {name} is filled in by RequestFill; another placeholder written here
    // would stay in the mail as it stands.
    f.mailSubject = QStringLiteral("Richiesta tessera Mod. A1 - {name}");
    f.mailBody = QStringLiteral("Buongiorno,\n\nin allegato la richiesta di rilascio della tessera Mod. A1 (Allegato F) di {name}.\n"
                                "Si allegano foto formato tessera e copia del documento di identità.\n\nCordiali saluti\n{name}");
    // Each id here appears in braces in the lines below, so a renamed id must be renamed there
    // too. Sources are looked up by exact key, and a misspelt one leaves the field empty without
    // an error.
    f.fields = {requestFormsField("rank", "Rank / qualification", "", K::text, 18),
                requestFormsField("name", "Surname and first name", "person.formalName", K::text, 30),
                requestFormsField("reason", "Reason (quiescenza / ospite Comando)", "", K::text, 34),
                requestFormsField("cmdNumber", "Carta Multiservizi Difesa n.", "", K::text, 26),
                requestFormsField("cmdDate", "Carta Multiservizi issued on", "", K::date, 16),
                requestFormsField("idNumber", "Tessera di Riconoscimento n.", "idcard.number", K::text, 26),
                requestFormsField("idDate", "Tessera issued on", "", K::date, 16),
                requestFormsField("from", "Access from", "", K::date, 16),
                requestFormsField("to", "Access until", "", K::date, 16),
                requestFormsField("date", "Date", "today", K::date, 14)};
    // The lines stand in the order of the document. The airport and the address are put in now,
    // while the placeholders in braces remain as text. The underscores in the receipt line are
    // blanks of 12, 12 and 22 characters on paper, not fields, so no value belongs to them.
    f.lines = {
        requestFormsLine(S::right, QStringLiteral("ALLEGATO \"F\"")),
        requestFormsLine(S::right, QStringLiteral("POP-PRL-004")),
        requestFormsLine(S::rightBold, requestFormsAddress(d, false)),
        requestFormsLine(S::right, QStringLiteral("- Compagnia Protezione delle Forze -")),
        requestFormsLine(S::right, QStringLiteral("= SEDE =")),
        requestFormsLine(S::gap),
        requestFormsLine(S::title, QStringLiteral("RICHIESTA RILASCIO TESSERA MODELLO \"A1\"")),
        requestFormsLine(S::subtitle, QStringLiteral("(Personale in quiescenza o autorizzati Comando)")),
        requestFormsLine(S::gap),
        requestFormsLine(S::body, QStringLiteral("Il sottoscritto {rank} {name}")),
        requestFormsLine(S::gap),
        requestFormsLine(S::body, QStringLiteral("In qualità di {reason}")),
        requestFormsLine(S::small, QStringLiteral("(specificare il motivo della richiesta: quiescenza / ospite Comando)")),
        requestFormsLine(S::gap),
        requestFormsLine(S::body, QStringLiteral("in possesso del seguente documento di riconoscimento:")),
        requestFormsLine(S::indent, QStringLiteral("(Carta Multiservizi Difesa) n° {cmdNumber} rilasciata il {cmdDate}")),
        requestFormsLine(S::indent, QStringLiteral("(Tessera di Riconoscimento) n° {idNumber} rilasciato il {idDate}")),
        requestFormsLine(S::gap),
        requestFormsLine(S::subtitle, QStringLiteral("CHIEDE")),
        requestFormsLine(S::gap),
        requestFormsLine(S::body, QStringLiteral("il rilascio della tessera per l'accesso e la circolazione interna presso il sedime "
                                                 "Aeroportuale di ") + d.airport),
        requestFormsLine(S::indent, QStringLiteral("dal {from} al {to}")),
        requestFormsLine(S::gap),
        requestFormsLine(S::small, QStringLiteral("NOTA: Allegare foto formato tessera e copia documento di identità in corso di validità.")),
        requestFormsLine(S::gap),
        requestFormsLine(S::small, QStringLiteral("a. ") + requestFormsConsent(d.airport)),
        requestFormsLine(S::small, QStringLiteral("b. Esporre il relativo pass nei periodi di permanenza all'interno dell'installazione;")),
        requestFormsLine(S::small, QStringLiteral("c. ") + requestFormsRelease(d.airport) + u'.'),
        requestFormsLine(S::gap),
        requestFormsLine(S::body, d.airport + QStringLiteral(", lì {date}")),
        requestFormsLine(S::signature, QStringLiteral("Firma del Richiedente")),
        requestFormsLine(S::rule),
        requestFormsLine(S::receipt, QStringLiteral("Estremi della tessera rilasciata: Mod. A1 n° ") + QString(12, u'_') + QStringLiteral(" del ") +
                                         QString(12, u'_') + QString(8, u' ') + QStringLiteral("FIRMA PER RICEVUTA ") + QString(22, u'_')),
    };
    return f;
}

// Builds the vehicle pass request in the same way as the A1 form, with room for two cars and one
// motorcycle.
RequestForm requestFormsPassD(const RequestDeployment& d)
{
    using S = RequestLineStyle;
    using K = RequestFieldKind;
    // Kept in one place because three of the undertakings below quote the name of the pass.
    const QString pass = QStringLiteral("\"PASS PER VEICOLO PRIVATO\"");
    RequestForm f;
    f.id = QStringLiteral("request_pass_auto_d");
    f.title = QStringLiteral("Pass auto Mod. D");
    // The command appears here as the deployment spells it; only the address line puts it in
    // capitals.
    f.reference = QStringLiteral("ALLEGATO \"Q\" · ") + d.command;
    f.description = QStringLiteral("Request for the pass of a private vehicle to enter the base. Name and vehicles follow your profile.");
    f.mailSubject = QStringLiteral("Richiesta pass auto Mod. D - {name}");
    f.mailBody = QStringLiteral("Buongiorno,\n\nin allegato la richiesta di rilascio del pass per veicolo privato (Mod. D, Allegato Q) di "
                                "{name}.\n\nCordiali saluti\n{name}");
    // The vehicle fields come in pairs of model and plate that read the same vehicle, so both
    // halves of a pair must keep the same number in their source keys, as in car1.model and
    // car1.plate.
    f.fields = {requestFormsField("name", "Name", "person.formalName", K::text, 30),
                requestFormsField("unit", "In service at", "", K::text, 30),
                requestFormsField("since", "In service since", "", K::date, 16),
                requestFormsField("car1Model", "Car 1 model", "car1.model", K::text, 22),
                requestFormsField("car1Plate", "Car 1 plate", "car1.plate", K::text, 16),
                requestFormsField("car2Model", "Car 2 model", "car2.model", K::text, 22),
                requestFormsField("car2Plate", "Car 2 plate", "car2.plate", K::text, 16),
                requestFormsField("motoModel", "Motorcycle model", "moto.model", K::text, 22),
                requestFormsField("motoPlate", "Motorcycle plate", "moto.plate", K::text, 16),
                requestFormsField("date", "Date", "today", K::date, 14)};
    // All three vehicle lines are present whatever the person owns; a missing vehicle leaves its
    // values empty rather than removing its line.
    f.lines = {
        requestFormsLine(S::right, QStringLiteral("ALLEGATO \"Q\"")),
        requestFormsLine(S::rightBold, requestFormsAddress(d, true)),
        requestFormsLine(S::right, QStringLiteral("- Compagnia Protezione delle Forze")),
        requestFormsLine(S::right, QStringLiteral("= SEDE =")),
        requestFormsLine(S::gap),
        requestFormsLine(S::title, QStringLiteral("RICHIESTA RILASCIO PASS PER VEICOLO PRIVATO MOD. \"D\" PER IL PERSONALE IN SERVIZIO PRESSO IL "
                                                  "COMANDO AEROPORTO, ENTI COUBICATI DI FORZA ARMATA, OPERAZIONI STRADE SICURE O FAMILIARI E "
                                                  "PERSONALE AGGREGATO/MISSIONE, SPROVVISTO DI PASS AUTO DEL REPARTO DI APPARTENENZA")),
        requestFormsLine(S::gap),
        requestFormsLine(S::body, QStringLiteral("Il sottoscritto {name} in servizio presso {unit} dal {since} chiede che gli venga rilasciata "
                                                 "l'autorizzazione per l'ingresso in Base, con il seguente veicolo privato:")),
        requestFormsLine(S::gap),
        requestFormsLine(S::indent, QStringLiteral("Modello veicolo {car1Model}   Targa {car1Plate}   AUTO 1")),
        requestFormsLine(S::indent, QStringLiteral("Modello veicolo {car2Model}   Targa {car2Plate}   AUTO 2")),
        requestFormsLine(S::indent, QStringLiteral("Modello veicolo {motoModel}   Targa {motoPlate}   MOTO")),
        requestFormsLine(S::gap),
        requestFormsLine(S::body, QStringLiteral("Consapevole delle responsabilità e delle sanzioni penali stabilite dalla legge in caso di "
                                                 "falsità in atti e di dichiarazioni mendaci (art. 76 D.P.R. n° 445/2000), sotto la propria "
                                                 "responsabilità dichiara che sia il suddetto veicolo sia il sottoscritto, sono in regola con "
                                                 "le norme previste dal Codice della Strada.")),
        requestFormsLine(S::gap),
        requestFormsLine(S::small, requestFormsConsent(d.airport)),
        requestFormsLine(S::gap),
        requestFormsLine(S::body, QStringLiteral("Il sottoscritto inoltre si impegna a:")),
        requestFormsLine(S::small, QStringLiteral("- osservare le norme di circolazione vigenti all'interno dell'installazione e la relativa segnaletica;")),
        requestFormsLine(S::small, QStringLiteral("- tenere sempre bene esposto il relativo ") + pass +
                                       QStringLiteral(" (escluso il pass per motocicli) nei periodi di permanenza all'interno "
                                                      "dell'installazione A.M. ed a rimuoverlo al momento dell'uscita;")),
        requestFormsLine(S::small, QStringLiteral("- denunciare tempestivamente al Comando dell'Ente l'eventuale smarrimento/furto/ritrovamento del ") +
                                       pass + u';'),
        requestFormsLine(S::small, QStringLiteral("- riconsegnare il ") + pass +
                                       QStringLiteral(" in caso di congedo, trasferimento o in caso di cessione od alienazione del veicolo;")),
        requestFormsLine(S::small, QStringLiteral("- ") + requestFormsRelease(d.airport) + u';'),
        requestFormsLine(S::small, QStringLiteral("- mantenere il veicolo in regola per quanto concerne la tassa di proprietà, gli obblighi "
                                                  "assicurativi e di revisione;")),
        requestFormsLine(S::small, QStringLiteral("- far ispezionare il proprio veicolo, qualora richiesto, dal personale addetto alla vigilanza "
                                                  "e controllo sia in entrata sia in uscita ed all'interno dell'installazione;")),
        requestFormsLine(S::gap),
        requestFormsLine(S::body, d.airport + QStringLiteral(", {date}")),
        requestFormsLine(S::signature, QStringLiteral("FIRMA DEL RICHIEDENTE")),
        requestFormsLine(S::rule),
        requestFormsLine(S::receipt, QStringLiteral("Estremi della tessera rilasciata: Mod. D n° ") + QString(12, u'_') + QStringLiteral(" del ") +
                                         QString(12, u'_') + QString(8, u' ') + QStringLiteral("Per ricevuta ") + QString(22, u'_')),
    };
    return f;
}

} // namespace

// Returns a pointer into this form's own list, or null for an unknown id. It is valid only while
// the form lives and its fields are not changed. If two fields shared an id, the first would win.
const RequestField* RequestForm::field(const QString& fieldId) const
{
    for (const RequestField& f : fields)
        if (f.id == fieldId) return &f;
    return nullptr;
}

// Prepares a context so that the sources can read it without further checks: the card number is
// trimmed and the day is filled in.
RequestContext RequestContext::make(std::optional<Person> person, const QString& idCardNumber, QString today)
{
    // A given day is kept as it is, which lets a caller fix the date. An empty one becomes the
    // current local date as ISO text, such as 2024-02-29; the source "today" gives it the form's
    // format later.
    if (today.isEmpty()) today = QDateTime::currentDateTime().date().toString(Qt::ISODate);
    return {std::move(person), idCardNumber.trimmed(), std::move(today)};
}

// Without a person the list is empty, so cars(), motos() and the vehicle sources need no test of
// their own.
QList<Vehicle> RequestContext::vehicles() const { return person ? PersonVehicles::vehicles(*person) : QList<Vehicle>{}; }

// Excludes the known two-wheelers instead of asking for a car, so a vehicle with an empty or
// unfamiliar type counts as a car. The order of the profile is kept, and it decides which one is
// car 1 and which is car 2.
QList<Vehicle> RequestContext::cars() const
{
    QList<Vehicle> out;
    for (const Vehicle& v : vehicles())
        if (v.type != u"Motorcycle" && v.type != u"Scooter" && v.type != u"Bicycle") out.append(v);
    return out;
}

// Scooters share the motorcycle fields. A bicycle is in neither list, so it never reaches a form.
// For a person with several, the form takes the first.
QList<Vehicle> RequestContext::motos() const
{
    QList<Vehicle> out;
    for (const Vehicle& v : vehicles())
        if (v.type == u"Motorcycle" || v.type == u"Scooter") out.append(v);
    return out;
}

// The registry of keys that a field's source may name. Each entry has the key, the label that
// tells the user where the value comes from, and the function that reads it.
const QList<RequestSource>& RequestSource::all()
{
    // Built once on first use and constant afterwards, so byKey can hand out pointers to its
    // entries. The functions keep no person or date: they read from the context passed on each
    // call, and a changed profile shows in the next read.
    static const QList<RequestSource> sources = [] {
        const QString vehicles = QStringLiteral("your vehicles (profile)");
        return QList<RequestSource>{
            {QStringLiteral("person.formalName"), QStringLiteral("your profile"), requestFormsFormalName},
            {QStringLiteral("idcard.number"), QStringLiteral("your ID card (profile)"), [](const RequestContext& c) { return c.idCardNumber; }},
            {QStringLiteral("today"), QStringLiteral("today's date"), [](const RequestContext& c) { return formDate(c.today); }},
            {QStringLiteral("car1.model"), vehicles, [](const RequestContext& c) { return requestFormsVehicle(c.cars(), 0, false); }},
            {QStringLiteral("car1.plate"), vehicles, [](const RequestContext& c) { return requestFormsVehicle(c.cars(), 0, true); }},
            {QStringLiteral("car2.model"), vehicles, [](const RequestContext& c) { return requestFormsVehicle(c.cars(), 1, false); }},
            {QStringLiteral("car2.plate"), vehicles, [](const RequestContext& c) { return requestFormsVehicle(c.cars(), 1, true); }},
            {QStringLiteral("moto.model"), vehicles, [](const RequestContext& c) { return requestFormsVehicle(c.motos(), 0, false); }},
            {QStringLiteral("moto.plate"), vehicles, [](const RequestContext& c) { return requestFormsVehicle(c.motos(), 0, true); }},
        };
    }();
    return sources;
}

// Null for a key that is not in the list; both callers turn that into an empty text.
const RequestSource* RequestSource::byKey(const QString& key)
{
    for (const RequestSource& s : all())
        if (s.key == key) return &s;
    return nullptr;
}

// The value a field shows: the typed text if there is one, else the value of its source.
QString RequestFill::value(const QString& fieldId) const
{
    const RequestField* field = form.field(fieldId);
    // An id that the form does not have gives an empty text, even if a value is stored under it.
    if (!field) return {};
    // The test is whether an entry exists, not whether it has text. A field the user has cleared
    // holds an empty entry and stays empty, rather than falling back to the profile.
    if (const auto typed = values.constFind(fieldId); typed != values.constEnd()) return *typed;
    return sourceValue(*field);
}

// Ignores typed values, so it tells what the field would show without them. No source, an unknown
// key and a source with nothing to give all end in an empty text.
QString RequestFill::sourceValue(const RequestField& field) const
{
    if (field.source.isEmpty()) return {};
    const RequestSource* source = RequestSource::byKey(field.source);
    return source ? source->read(context) : QString();
}

// The label is returned even when the source has no value at present, such as the second car of a
// person with one.
QString RequestFill::sourceName(const RequestField& field) const
{
    const RequestSource* source = field.source.isEmpty() ? nullptr : RequestSource::byKey(field.source);
    return source ? source->label : QString();
}

// True while the field really shows its source. A typed entry breaks the link even if it equals
// the source's value, and an empty source value does not count as linked.
bool RequestFill::isLinked(const RequestField& field) const
{
    return !field.source.isEmpty() && !values.contains(field.id) && !sourceValue(field).isEmpty();
}

// Holds when a typed entry covers a source; removing that entry from values makes value() follow
// the source again. The source may still be empty, so this does not promise a value.
bool RequestFill::canRelink(const RequestField& field) const { return !field.source.isEmpty() && values.contains(field.id); }

// Reads the name from the profile, not from the form's name field, so a name typed into that field
// does not change the mail texts.
QString RequestFill::who() const { return requestFormsFormalName(context); }

// Works on a copy because replace changes the string in place, and the form must keep its
// placeholder for the next call.
QString RequestFill::mailSubject() const { return QString(form.mailSubject).replace(QStringLiteral("{name}"), who()); }

// Replaces every occurrence: both bodies use the name twice, in the request and under the closing
// line. Without a person the name is empty and the placeholder simply disappears.
QString RequestFill::mailBody() const { return QString(form.mailBody).replace(QStringLiteral("{name}"), who()); }

namespace RequestForms {

// Builds both forms anew on each call, the card first. The caller owns the result, so a pointer
// from field() must not outlive the list or copy it was taken from.
QList<RequestForm> of(const RequestDeployment& deployment) { return {requestFormsA1(deployment), requestFormsPassD(deployment)}; }

} // namespace RequestForms
