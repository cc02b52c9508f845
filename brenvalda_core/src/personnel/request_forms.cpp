#include "personnel/request_forms.h"

#include "personnel/paycheck.h"
#include "util/dates.h"

namespace {

// The airport command that hosts the base, as the forms print it.
const QString requestFormsCommand = QStringLiteral("BOLZANO");
const QString requestFormsPlace = QStringLiteral("Bolzano");

const QString requestFormsConsent = QStringLiteral(
    "Ai sensi e per gli effetti dell'art. 13 del D.Lgs. 196/03, il sottoscritto dichiara di essere stato informato che i dati "
    "personali raccolti con la presente richiesta saranno trattati, anche con strumenti informatici, esclusivamente nell'ambito "
    "del procedimento per il quale la richiesta viene resa e per le finalità di sicurezza dell'installazione; che il conferimento "
    "dei dati è necessario per il rilascio di quanto richiesto e che il mancato conferimento comporta l'impossibilità di darvi "
    "corso; che i dati potranno essere comunicati agli organi di vigilanza e controllo dell'installazione e alle autorità "
    "competenti nei casi previsti dalla legge; che in ogni momento potrà esercitare i diritti di accesso, rettifica, "
    "aggiornamento, integrazione e cancellazione dei dati previsti dall'art. 7 del citato decreto rivolgendosi al titolare del "
    "trattamento, il Comando dell'Aeroporto. Con la firma della presente presta il proprio consenso al trattamento dei dati "
    "personali per le finalità sopra indicate.");

QString requestFormsRelease(const QString& lead)
{
    return lead + QStringLiteral("con la firma della presente il richiedente solleva l'Amministrazione della Forza Armata e il Comando "
                                 "Aeroporto di ") +
           requestFormsPlace + QStringLiteral(" da ogni responsabilità per danni che dovessero derivare a veicoli e persone.");
}

QString requestFormsQuoted(const QString& text) { return u'"' + text + u'"'; }

bool requestFormsIsMoto(const Vehicle& v) { return v.type == u"Motorcycle" || v.type == u"Scooter"; }
bool requestFormsIsCar(const Vehicle& v) { return !requestFormsIsMoto(v) && v.type != u"Bicycle"; }

// The n-th vehicle of the kind, by plate; none past the end.
std::optional<Vehicle> requestFormsVehicle(const RequestContext& c, bool car, int n)
{
    if (!c.person) return std::nullopt;
    int seen = 0;
    for (const Vehicle& v : PersonVehicles::vehicles(*c.person))
        if (car ? requestFormsIsCar(v) : requestFormsIsMoto(v))
            if (seen++ == n) return v;
    return std::nullopt;
}

RequestSource requestFormsVehicleSource(const char* key, bool car, int n, bool plate)
{
    return {QString::fromLatin1(key), QStringLiteral("your vehicles (profile)"), [car, n, plate](const RequestContext& c) {
                const auto v = requestFormsVehicle(c, car, n);
                return v ? (plate ? v->plate : v->model) : QString();
            }};
}

RequestForm requestFormsA1()
{
    using S = RequestLineStyle;
    RequestForm form{
        .id = QStringLiteral("request_tessera_a1"),
        .title = QStringLiteral("Tessera Mod. A1"),
        .reference = QStringLiteral("ALLEGATO \"F\" · POP-PRL-004"),
        .section = QStringLiteral("other"),
        .description = QStringLiteral("Request for the A1 card (retired staff or guests of the Command) to enter and move inside the "
                                      "airport. Name and ID number follow your profile."),
        .fields = {
            {QStringLiteral("rank"), QStringLiteral("Rank / qualification"), {}, RequestFieldKind::text, 18},
            {QStringLiteral("name"), QStringLiteral("Surname and first name"), QStringLiteral("person.formalName"), RequestFieldKind::text, 30},
            {QStringLiteral("reason"), QStringLiteral("Reason (quiescenza / ospite Comando)"), {}, RequestFieldKind::text, 34},
            {QStringLiteral("cmdNumber"), QStringLiteral("Carta Multiservizi Difesa n."), {}, RequestFieldKind::text, 26},
            {QStringLiteral("cmdDate"), QStringLiteral("Carta Multiservizi issued on"), {}, RequestFieldKind::date, 16},
            {QStringLiteral("idNumber"), QStringLiteral("Tessera di Riconoscimento n."), QStringLiteral("idcard.number"), RequestFieldKind::text, 26},
            {QStringLiteral("idDate"), QStringLiteral("Tessera issued on"), {}, RequestFieldKind::date, 16},
            {QStringLiteral("from"), QStringLiteral("Access from"), {}, RequestFieldKind::date, 16},
            {QStringLiteral("to"), QStringLiteral("Access until"), {}, RequestFieldKind::date, 16},
            {QStringLiteral("date"), QStringLiteral("Date"), QStringLiteral("today"), RequestFieldKind::date, 14},
        },
        .lines = {
            {QStringLiteral("ALLEGATO \"F\""), S::right},
            {QStringLiteral("POP-PRL-004"), S::right},
            {QStringLiteral("AL COMANDO AEROPORTO ") + requestFormsQuoted(requestFormsCommand), S::rightBold},
            {QStringLiteral("- Compagnia Protezione delle Forze -"), S::right},
            {QStringLiteral("= SEDE ="), S::right},
            {{}, S::gap},
            {QStringLiteral("RICHIESTA RILASCIO TESSERA MODELLO \"A1\""), S::title},
            {QStringLiteral("(Personale in quiescenza o autorizzati Comando)"), S::subtitle},
            {{}, S::gap},
            {QStringLiteral("Il sottoscritto {rank} {name}"), S::body},
            {{}, S::gap},
            {QStringLiteral("In qualità di {reason}"), S::body},
            {QStringLiteral("(specificare il motivo della richiesta: quiescenza / ospite Comando)"), S::small},
            {{}, S::gap},
            {QStringLiteral("in possesso del seguente documento di riconoscimento:"), S::body},
            {QStringLiteral("(Carta Multiservizi Difesa) n° {cmdNumber} rilasciata il {cmdDate}"), S::indent},
            {QStringLiteral("(Tessera di Riconoscimento) n° {idNumber} rilasciato il {idDate}"), S::indent},
            {{}, S::gap},
            {QStringLiteral("CHIEDE"), S::subtitle},
            {{}, S::gap},
            {QStringLiteral("il rilascio della tessera per l'accesso e la circolazione interna presso il sedime Aeroportuale di ") +
                 requestFormsPlace, S::body},
            {QStringLiteral("dal {from} al {to}"), S::indent},
            {{}, S::gap},
            {QStringLiteral("NOTA: Allegare foto formato tessera e copia documento di identità in corso di validità."), S::small},
            {{}, S::gap},
            {QStringLiteral("a. ") + requestFormsConsent, S::small},
            {QStringLiteral("b. Esporre il relativo pass nei periodi di permanenza all'interno dell'installazione;"), S::small},
            {requestFormsRelease(QStringLiteral("c. ")), S::small},
            {{}, S::gap},
            {requestFormsPlace + QStringLiteral(", lì {date}"), S::body},
            {QStringLiteral("Firma del Richiedente"), S::signature},
            {{}, S::rule},
            {QStringLiteral("Estremi della tessera rilasciata: Mod. A1 n° ____________ del ____________        FIRMA PER RICEVUTA "
                            "______________________"),
             S::receipt},
        },
        .mailSubject = QStringLiteral("Richiesta tessera Mod. A1 - {name}"),
        .mailBody = QStringLiteral("Buongiorno,\n\nin allegato la richiesta di rilascio della tessera Mod. A1 (Allegato F) di {name}.\n"
                                   "Si allegano foto formato tessera e copia del documento di identità.\n\nCordiali saluti\n{name}"),
    };
    return form;
}

RequestForm requestFormsPassD()
{
    using S = RequestLineStyle;
    const QString pass = requestFormsQuoted(QStringLiteral("PASS PER VEICOLO PRIVATO"));
    RequestForm form{
        .id = QStringLiteral("request_pass_auto_d"),
        .title = QStringLiteral("Pass auto Mod. D"),
        .reference = QStringLiteral("ALLEGATO \"Q\" · ") + requestFormsCommand,
        .section = QStringLiteral("other"),
        .description = QStringLiteral("Request for the pass of a private vehicle to enter the base. Name and vehicles follow your profile."),
        .fields = {
            {QStringLiteral("name"), QStringLiteral("Name"), QStringLiteral("person.formalName"), RequestFieldKind::text, 30},
            {QStringLiteral("unit"), QStringLiteral("In service at"), {}, RequestFieldKind::text, 30},
            {QStringLiteral("since"), QStringLiteral("In service since"), {}, RequestFieldKind::date, 16},
            {QStringLiteral("car1Model"), QStringLiteral("Car 1 model"), QStringLiteral("car1.model"), RequestFieldKind::text, 22},
            {QStringLiteral("car1Plate"), QStringLiteral("Car 1 plate"), QStringLiteral("car1.plate"), RequestFieldKind::text, 16},
            {QStringLiteral("car2Model"), QStringLiteral("Car 2 model"), QStringLiteral("car2.model"), RequestFieldKind::text, 22},
            {QStringLiteral("car2Plate"), QStringLiteral("Car 2 plate"), QStringLiteral("car2.plate"), RequestFieldKind::text, 16},
            {QStringLiteral("motoModel"), QStringLiteral("Motorcycle model"), QStringLiteral("moto.model"), RequestFieldKind::text, 22},
            {QStringLiteral("motoPlate"), QStringLiteral("Motorcycle plate"), QStringLiteral("moto.plate"), RequestFieldKind::text, 16},
            {QStringLiteral("date"), QStringLiteral("Date"), QStringLiteral("today"), RequestFieldKind::date, 14},
        },
        .lines = {
            {QStringLiteral("ALLEGATO \"Q\""), S::right},
            {QStringLiteral("AL COMANDO AEROPORTO") + requestFormsQuoted(requestFormsCommand), S::rightBold},
            {QStringLiteral("- Compagnia Protezione delle Forze"), S::right},
            {QStringLiteral("= SEDE ="), S::right},
            {{}, S::gap},
            {QStringLiteral("RICHIESTA RILASCIO PASS PER VEICOLO PRIVATO MOD. \"D\" PER IL PERSONALE IN SERVIZIO PRESSO IL COMANDO "
                            "AEROPORTO, ENTI COUBICATI DI FORZA ARMATA, OPERAZIONI STRADE SICURE O FAMILIARI E PERSONALE "
                            "AGGREGATO/MISSIONE, SPROVVISTO DI PASS AUTO DEL REPARTO DI APPARTENENZA"),
             S::title},
            {{}, S::gap},
            {QStringLiteral("Il sottoscritto {name} in servizio presso {unit} dal {since} chiede che gli venga rilasciata "
                            "l'autorizzazione per l'ingresso in Base, con il seguente veicolo privato:"),
             S::body},
            {{}, S::gap},
            {QStringLiteral("Modello veicolo {car1Model}   Targa {car1Plate}   AUTO 1"), S::indent},
            {QStringLiteral("Modello veicolo {car2Model}   Targa {car2Plate}   AUTO 2"), S::indent},
            {QStringLiteral("Modello veicolo {motoModel}   Targa {motoPlate}   MOTO"), S::indent},
            {{}, S::gap},
            {QStringLiteral("Consapevole delle responsabilità e delle sanzioni penali stabilite dalla legge in caso di falsità in atti "
                            "e di dichiarazioni mendaci (art. 76 D.P.R. n° 445/2000), sotto la propria responsabilità dichiara che "
                            "sia il suddetto veicolo sia il sottoscritto, sono in regola con le norme previste dal Codice della Strada."),
             S::body},
            {{}, S::gap},
            {requestFormsConsent, S::small},
            {{}, S::gap},
            {QStringLiteral("Il sottoscritto inoltre si impegna a:"), S::body},
            {QStringLiteral("- osservare le norme di circolazione vigenti all'interno dell'installazione e la relativa segnaletica;"), S::small},
            {QStringLiteral("- tenere sempre bene esposto il relativo ") + pass +
                 QStringLiteral(" (escluso il pass per motocicli) nei periodi di permanenza all'interno dell'installazione A.M. ed a "
                                "rimuoverlo al momento dell'uscita;"),
             S::small},
            {QStringLiteral("- denunciare tempestivamente al Comando dell'Ente l'eventuale smarrimento/furto/ritrovamento del ") + pass +
                 QStringLiteral(";"),
             S::small},
            {QStringLiteral("- riconsegnare il ") + pass +
                 QStringLiteral(" in caso di congedo, trasferimento o in caso di cessione od alienazione del veicolo;"),
             S::small},
            {requestFormsRelease(QStringLiteral("- ")), S::small},
            {QStringLiteral("- mantenere il veicolo in regola per quanto concerne la tassa di proprietà, gli obblighi assicurativi e di "
                            "revisione;"),
             S::small},
            {QStringLiteral("- far ispezionare il proprio veicolo, qualora richiesto, dal personale addetto alla vigilanza e controllo "
                            "sia in entrata sia in uscita ed all'interno dell'installazione;"),
             S::small},
            {{}, S::gap},
            {requestFormsPlace + QStringLiteral(", {date}"), S::body},
            {QStringLiteral("FIRMA DEL RICHIEDENTE"), S::signature},
            {{}, S::rule},
            {QStringLiteral("Estremi della tessera rilasciata: Mod. D n° ____________ del ____________        Per ricevuta "
                            "______________________"),
             S::receipt},
        },
        .mailSubject = QStringLiteral("Richiesta pass auto Mod. D - {name}"),
        .mailBody = QStringLiteral("Buongiorno,\n\nin allegato la richiesta di rilascio del pass per veicolo privato (Mod. D, Allegato Q) "
                                   "di {name}.\n\nCordiali saluti\n{name}"),
    };
    return form;
}

} // namespace

RequestContext RequestContext::make(std::optional<Person> person, const QString& idCardNumber, const QDateTime& now)
{
    return {.person = std::move(person), .idCardNumber = idCardNumber.trimmed(), .today = isoDate(toLocal(now))};
}

const QList<RequestSource>& RequestSource::all()
{
    static const QList<RequestSource> sources{
        {QStringLiteral("person.formalName"), QStringLiteral("your profile"),
         [](const RequestContext& c) {
             if (!c.person) return QString();
             QStringList parts;
             for (const QString& p : {c.person->record().str("lastName").value_or(QString()).trimmed(),
                                      c.person->record().str("firstName").value_or(QString()).trimmed()})
                 if (!p.isEmpty()) parts << p;
             return parts.join(u' ');
         }},
        {QStringLiteral("idcard.number"), QStringLiteral("your ID card (profile)"), [](const RequestContext& c) { return c.idCardNumber; }},
        {QStringLiteral("today"), QStringLiteral("today's date"), [](const RequestContext& c) { return formDate(c.today); }},
        requestFormsVehicleSource("car1.model", true, 0, false),
        requestFormsVehicleSource("car1.plate", true, 0, true),
        requestFormsVehicleSource("car2.model", true, 1, false),
        requestFormsVehicleSource("car2.plate", true, 1, true),
        requestFormsVehicleSource("moto.model", false, 0, false),
        requestFormsVehicleSource("moto.plate", false, 0, true),
    };
    return sources;
}

const RequestSource* RequestSource::byKey(const QString& key)
{
    for (const RequestSource& s : all())
        if (s.key == key) return &s;
    return nullptr;
}

namespace RequestForms {

QList<RequestForm> of() { return {requestFormsA1(), requestFormsPassD()}; }

RequestFill fill(const RequestContext& context, const QHash<QString, QString>& typed)
{
    RequestFill out;
    for (const RequestSource& s : RequestSource::all()) out.sources.insert(s.key, s.read(context));
    out.values = typed;
    return out;
}

QString value(const RequestForm& form, const RequestFill& fill, const QString& fieldId)
{
    const RequestField* field = form.field(fieldId);
    if (!field) return {};
    return fill.values.contains(fieldId) ? fill.values.value(fieldId) : fill.sourceValue(*field);
}

bool isLinked(const RequestFill& fill, const RequestField& field)
{
    return !field.source.isEmpty() && !fill.values.contains(field.id) && !fill.sourceValue(field).isEmpty();
}

bool canRelink(const RequestFill& fill, const RequestField& field) { return !field.source.isEmpty() && fill.values.contains(field.id); }

QString sourceName(const RequestField& field)
{
    const RequestSource* s = RequestSource::byKey(field.source);
    return s ? s->label : QString();
}

QString withName(const QString& text, const RequestFill& fill)
{
    QString out = text;
    return out.replace(QStringLiteral("{name}"), fill.who());
}

} // namespace RequestForms
