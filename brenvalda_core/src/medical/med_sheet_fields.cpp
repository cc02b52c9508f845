/*
 * Builds the field table of the medical sheet and reads a stored sheet back into scores, body
 * marks and monitoring rows. The table and the readers share nothing but the field keys:
 * gcsTotal() and rtsTotal() look up the same key strings that the "scores" section declares, so
 * both ends must change together. Stored values may be text or numbers, and the readers accept
 * either or skip what does not fit. The functions that propose values, sexFields() and
 * medSection(), return the changes and leave the writing to the caller.
 */
#include "medical/med_sheet_fields.h"

#include "flight/medical_sheet.h"
#include "model/sample_data.h"

#include <QDate>

#include <cmath>

namespace {

// Keys are plain ASCII, while labels go through UTF-8 because many carry accents.
MedField medCheck(const char* key, const char* label)
{
    return {QString::fromLatin1(key), QString::fromUtf8(label), MedKind::check};
}
// Serves the kinds without choices; the empty braces stand for the choices member, which comes
// before unit in MedField and has to be filled by position.
MedField medText(const char* key, const char* label, MedKind kind = MedKind::text, const char* unit = "")
{
    return {QString::fromLatin1(key), QString::fromUtf8(label), kind, {}, QString::fromUtf8(unit)};
}
// Each pair is the stored value, then the label shown. The label can be reworded freely, but a
// changed value no longer matches sheets already stored.
MedField medChoice(const char* key, const char* label, std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    MedField f{QString::fromLatin1(key), QString::fromUtf8(label), MedKind::choice};
    for (const auto& [value, text] : pairs) f.choices.append({QString::fromUtf8(value), QString::fromUtf8(text)});
    return f;
}
// Choices whose stored value is their label.
MedField medWords(const char* key, const char* label, std::initializer_list<const char*> words)
{
    MedField f{QString::fromLatin1(key), QString::fromUtf8(label), MedKind::choice};
    // Rewording one of these changes the stored value as well, so sheets holding the old word
    // would no longer match a choice.
    for (const char* w : words) f.choices.append({QString::fromUtf8(w), QString::fromUtf8(w)});
    return f;
}
// Keys are the prefix plus the position counted from 1: prefix "a" with ten labels gives a1 to
// a10. Inserting or reordering labels therefore moves stored ticks to other labels; only appending
// keeps them, and then the free-text key that follows must move on too.
QList<MedField> medChecks(const char* prefix, std::initializer_list<const char*> labels)
{
    QList<MedField> out;
    int i = 1;
    for (const char* l : labels)
        out.append({QString::fromLatin1(prefix) + QString::number(i++), QString::fromUtf8(l), MedKind::check});
    return out;
}

// All fields of a sheet are kept in one record under their key alone, without the section id, so a
// key must be unique across the sections.
QList<MedSection> buildMedSections()
{
    QList<MedSection> s;
    s.append({"event", QString::fromUtf8("Evento"),
              {medText("data", "Data"), medText("numProgr", "Numero progr."),
               medChoice("criticita", "Criticità dell'evento",
                         {{"white", "Bianco"}, {"green", "Verde"}, {"yellow", "Giallo"}, {"red", "Rosso"}}),
               medText("luogo", "Luogo dell'evento"), medText("trasfDa", "Trasferimento da"), medText("trasfA", "A"),
               medChoice("turno", "Turno", {{"day", "Diurno"}, {"night", "Notturno"}}),
               medChoice("interv", "Intervento", {{"primary", "Inter. primario"}, {"secondary", "Inter. secondario"}}),
               medCheck("traspSangue", "Trasp. sangue"), medCheck("traspOrgani", "Trasp. organi")}});
    s.append({"crew", QString::fromUtf8("Equipaggio sanitario"), {medText("medico", "Medico"), medText("infermiere", "Infermiere")}});
    s.append({"patient", QString::fromUtf8("Generalità paziente"),
              {medText("nome", "Nome e cognome"), medChoice("sesso", "Sesso", {{"M", "M"}, {"F", "F"}}),
               medText("eta", "Età", MedKind::number), medText("peso", "Peso", MedKind::number, "kg"),
               medText("osservazioni", "Osservazioni cliniche", MedKind::multiline)}});
    QList<MedField> a = medChecks("a", {"Cardiocircolatorie", "Respiratorie", "Neurologiche", "Vascolari", "Neoplastiche",
                                        "Metaboliche", "Psichiatriche", "Neonatali", "Ostetriche", "Tossiche"});
    // Takes the number after the ten checks; an eleventh check above would produce the same key.
    a.append(medText("a11", "Altro"));
    s.append({"pathA", QString::fromUtf8("Patologie NON traumatiche (A)"), a});
    QList<MedField> b = medChecks("b", {"Trauma cranico", "Trauma toracico chiuso", "Trauma addominale chiuso",
                                        "Trauma spinale", "Frattura arti"});
    b.append(medText("b6", "Altro"));
    s.append({"pathB", QString::fromUtf8("Patologie traumatiche (B)"), b});
    QList<MedField> c = medChecks("c", {"Investimento", "Incidente stradale", "Estricazione complessa", "Annegamento",
                                        "Folgorazione", "Ustione 2° e 3°", "Caduta > 5 m", "Crollo",
                                        "Ferita arma da fuoco", "Ferita penetrante"});
    c.append(medText("c11", "Altro"));
    s.append({"eventC", QString::fromUtf8("Tipologia dell'evento (C)"), c});
    s.append({"exam", QString::fromUtf8("Esame obiettivo"),
              {medWords("sensorio", "Sensorio", {"Integro", "Obnubilato", "Agitato", "Assente"}),
               medWords("pupilla", "Pupilla", {"Isocoria", "Anisocoria", "D>S / S>D", "Midriasi"}),
               medWords("fotomotilita", "Fotomotilità", {"Normale", "Torpido", "Assente", "OD-OS-OO"}),
               medText("funMotoria", "Funzione motoria"), medText("sensibilita", "Sensibilità"),
               medWords("cute", "Cute", {"Normale", "Pallida", "Sudata", "Cianotica"}),
               medWords("vieAeree", "Vie aeree", {"Pervie", "Protesi", "Vomito", "Sangue"}),
               medWords("funRespir", "Funzione respiratoria", {"Eupnea", "Dispnea", "Tachipnea", "Apnea"}),
               medText("capo", "Capo"), medText("torace", "Torace"), medText("addome", "Addome"), medText("arti", "Arti")}});
    // Has no fields of its own: the marks are kept as a list under "bodyMarks" and read by
    // marks(), so medSection() yields nothing for this section.
    s.append({"bodymap", QString::fromUtf8("Sede delle lesioni"), {}, "bodymap"});
    // The choice values are digits because wholeOf() reads them as numbers and gcsTotal() adds
    // them up. The digits at the start of the labels are only for display.
    s.append({"scores", QString::fromUtf8("Revised Trauma Score e Glasgow Coma Scale"),
              {medText("rtsRate", "Freq. resp.", MedKind::number, "/min"),
               medText("rtsSystolic", "Pressione sistolica", MedKind::number, "mmHg"),
               medChoice("gcsEyes", "GCS apertura occhi",
                         {{"4", "4 · Spontanea"}, {"3", "3 · Alla voce"}, {"2", "2 · Al dolore"}, {"1", "1 · Assente"}}),
               medChoice("gcsVerbal", "GCS risposta verbale",
                         {{"5", "5 · Orientata"}, {"4", "4 · Confusa"}, {"3", "3 · Inappropriata"},
                          {"2", "2 · Incomprensibile"}, {"1", "1 · Assente"}}),
               medChoice("gcsMotor", "GCS risposta motoria",
                         {{"6", "6 · Obbedisce"}, {"5", "5 · Localizza"}, {"4", "4 · Retrae"}, {"3", "3 · Flessione"},
                          {"2", "2 · Estensione"}, {"1", "1 · Assente"}})},
              "scores"});
    QList<MedField> p;
    // These keys are spelled out rather than numbered, so entries can be reordered or inserted
    // without changing what stored ticks mean.
    for (const auto& [k, l] : std::initializer_list<std::pair<const char*, const char*>>{
             {"p_nessuno", "Nessuno"}, {"p_aspirazione", "Aspirazione"}, {"p_o2", "O2 terapia"},
             {"p_masc", "Masc. laring."}, {"p_iot", "IOT"}, {"p_irt", "IRT"}, {"p_ventMan", "Vent. man."},
             {"p_ventAut", "Vent. aut."}, {"p_venaPer", "Vena periferica"}, {"p_venaCent", "Vena centrale"},
             {"p_sondNg", "Sond. NG"}, {"p_catVescic", "Cat. vescic."}, {"p_collCerv", "Coll. cerv."},
             {"p_immobiliz", "Immobiliz."}, {"p_spinale", "Spinale"}, {"p_ked", "KED"}, {"p_emostasi", "Emostasi"},
             {"p_sutura", "Sutura"}, {"p_metallina", "Metallina"}, {"p_massaggio", "Massaggio card. esterno"},
             {"p_defibr", "Defibrillaz."}})
        p.append(medCheck(k, l));
    s.append({"actions", QString::fromUtf8("Provvedimenti presi sul posto e/o durante il trasporto"), p});
    // Also without fields; the rows are a list under "monitoring", with the keys of
    // monitoringColumns().
    s.append({"monitoring", QString::fromUtf8("Monitoraggio"), {}, "monitoring"});
    s.append({"therapy", QString::fromUtf8("Terapia farmacologica-infusionale"), {medText("terapia", "Terapia", MedKind::multiline)}});
    s.append({"epicrisis", QString::fromUtf8("Epicrisi"), {medText("epicrisi", "Epicrisi", MedKind::multiline)}});
    s.append({"complications", QString::fromUtf8("Complicanze"),
              {medCheck("k_nessuna", "Nessuna"), medCheck("k_respiratorie", "Respiratorie"),
               medCheck("k_cardio", "Cardiocircolatorie"), medCheck("k_coscienza", "Mod. livello di coscienza"),
               medCheck("k_atterraggio", "Atterraggio per terapia"), medCheck("k_decesso", "Decesso"),
               medText("k_decessoOra", "Decesso: ora", MedKind::time)}});
    s.append({"recovery", QString::fromUtf8("Recupero e consegna"),
              {medChoice("recupero", "Tipo di recupero", {{"onsite", "Sul posto"}, {"hoist", "Verricello"}, {"other", "Altro"}}),
               medText("ambulanza", "Ambulanza"), medText("oraArrivo", "Ora di arrivo", MedKind::time),
               medText("note", "Note", MedKind::multiline)}});
    return s;
}

// A JSON number is held as a double or as a signed or unsigned integer, so a coordinate written as
// 1 instead of 1.0 is found only by asking for all three. Text, booleans and null give nullopt.
std::optional<double> medNumberOf(const Json& v)
{
    if (v.is_double()) return v.as_double();
    if (v.is_int64()) return static_cast<double>(v.as_int64());
    if (v.is_uint64()) return static_cast<double>(v.as_uint64());
    return std::nullopt;
}

// Rounds to the nearest thousandth: 0.12345 becomes 123.45, then 123, then 0.123.
double medRound3(double v) { return std::round(v * 1000.0) / 1000.0; }

} // namespace

// Built once on the first call and kept until the program ends, so callers may hold the reference,
// and MedField pointers into the table stay valid as long as nobody changes it.
const QList<MedSection>& MedTable::sections()
{
    static const QList<MedSection> table = buildMedSections();
    return table;
}

const QList<std::pair<QString, QString>>& MedTable::monitoringColumns()
{
    static const QList<std::pair<QString, QString>> cols{{"t", "Orario"}, {"pa", "PA"},   {"fc", "FC"},  {"fr", "FR"},
                                                          {"spo2", "SpO2"}, {"gcs", "GCS"}, {"rts", "RTS"}};
    return cols;
}

std::optional<BodyMark> BodyMark::fromJson(const Json& value)
{
    if (!value.is_object()) return std::nullopt;
    const JsonObject& o = value.as_object();
    const Json* v = o.if_contains("v");
    const Json* x = o.if_contains("x");
    const Json* y = o.if_contains("y");
    // The type is checked before as_string() below, which throws on a value that is not a string.
    if (!v || !x || !y || !v->is_string()) return std::nullopt;
    const QString side = QString::fromUtf8(v->as_string().data(), static_cast<qsizetype>(v->as_string().size()));
    if (side != u"front" && side != u"back") return std::nullopt;
    const auto fx = medNumberOf(*x);
    const auto fy = medNumberOf(*y);
    if (!fx || !fy) return std::nullopt;
    // Positions are fractions of the figure, so one slightly outside is pulled to the edge instead
    // of dropping the mark: 1.02 becomes 1, -0.1 becomes 0.
    return BodyMark{side, std::clamp(*fx, 0.0, 1.0), std::clamp(*fy, 0.0, 1.0)};
}

// Because of the rounding, a mark read back can differ from the one written in the fourth decimal,
// and then the two do not compare equal.
JsonObject BodyMark::toJson() const
{
    return JsonObject{{"v", side.toStdString()}, {"x", medRound3(x)}, {"y", medRound3(y)}};
}

// Scope "m1" and patient 2 give "medical:m1:2". The same inputs give the same id, so a sheet can
// be looked up without a search.
QString MedicalSheet::idFor(const QString& scope, int patientNo)
{
    return QStringLiteral("medical:") + scope + u':' + QString::number(patientNo);
}

// Text is tried first, since choice values are stored as text: " 4 " reads as 4. Missing or empty
// text fails toInt() and falls through to the number, which is cut towards zero, so 4.9 counts as
// 4.
std::optional<int> MedicalSheet::wholeOf(const QString& key) const
{
    bool ok = false;
    const int n = text(key).trimmed().toInt(&ok);
    if (ok) return n;
    if (const auto r = record().real(key)) return static_cast<int>(std::trunc(*r));
    return std::nullopt;
}

// One missing part makes the total unknown; a partial sum would look like a much worse score. With
// the choices of the table the total runs from 3 (1 + 1 + 1) to 15 (4 + 5 + 6).
std::optional<int> MedicalSheet::gcsTotal() const
{
    const auto e = wholeOf("gcsEyes"), v = wholeOf("gcsVerbal"), m = wholeOf("gcsMotor");
    if (!e || !v || !m) return std::nullopt;
    return *e + *v + *m;
}

std::optional<int> MedicalSheet::rtsRespiratory(std::optional<double> rate)
{
    if (!rate) return std::nullopt;
    if (*rate <= 0) return 0;
    if (*rate <= 9) return 1;
    if (*rate <= 24) return 4;
    if (*rate <= 35) return 3;
    return 2;
}

// Here the points rise with the pressure: 49 gives 1, 69 gives 2, 89 gives 3 and anything above 89
// gives 4. Zero or less gives 0, which is a score, unlike a missing value.
std::optional<int> MedicalSheet::rtsSystolic(std::optional<double> p)
{
    if (!p) return std::nullopt;
    if (*p <= 0) return 0;
    if (*p <= 49) return 1;
    if (*p <= 69) return 2;
    if (*p <= 89) return 3;
    return 4;
}

// Adds three parts of 0 to 4 points, so the total lies between 0 and 12. Rate 20, systolic 80 and
// a coma total of 10 give 4 + 3 + 3 = 10.
std::optional<int> MedicalSheet::rtsTotal() const
{
    const auto r = rtsRespiratory(record().real("rtsRate"));
    const auto s = rtsSystolic(record().real("rtsSystolic"));
    const auto g = gcsTotal();
    if (!r || !s || !g) return std::nullopt;
    // The coma total is banded first: 13 and up gives 4, 9 to 12 gives 3, 6 to 8 gives 2, 4 or 5
    // gives 1, and 3 gives 0.
    const int gc = *g >= 13 ? 4 : *g >= 9 ? 3 : *g >= 6 ? 2 : *g >= 4 ? 1 : 0;
    return *r + *s + gc;
}

// Entries that are not objects are skipped, so a position in the result need not be the position
// in the stored list.
QList<JsonObject> MedicalSheet::monitoring() const
{
    QList<JsonObject> out;
    for (const Json& row : record().list("monitoring"))
        if (row.is_object()) out.append(row.as_object());
    return out;
}

// An unreadable mark drops out alone and the others keep their order; as with monitoring(),
// positions can shift against the stored list.
QList<BodyMark> MedicalSheet::marks() const
{
    QList<BodyMark> out;
    for (const Json& m : record().list("bodyMarks"))
        if (auto mark = BodyMark::fromJson(m)) out.append(*mark);
    return out;
}

FieldChanges MedicalSummaryFields::sexFields(const std::optional<MedicalSummary>& summary, const QString& sex)
{
    FieldChanges out;
    out.set("sex", sex);
    // A weight without the "weightAuto" flag counts as entered by hand, and so does an override.
    // Without a summary nothing was entered, and the standard weight is proposed.
    const bool byHand = summary && (summary->overrideKg() ||
                                    (summary->weightKg() && !summary->record().flag("weightAuto")));
    if (byHand) return out;
    if (const auto kg = MedicalSummary::standardKg(sex)) {
        out.set("weightKg", Json(*kg));
        out.set("weightAuto", Json(true));
    } else {
        // No standard weight exists for this sex, so the automatic one of the previous choice must
        // go, together with its flag.
        out.clear("weightKg");
        out.clear("weightAuto");
    }
    return out;
}

// Only collects key and value pairs; the sheet itself is not changed.
QList<std::pair<QString, Json>> SampleData::medSection(const MedSection& section, const MedicalSheet& sheet)
{
    QList<std::pair<QString, Json>> out;
    const SyncRecord& rec = sheet.record();
    for (const MedField& f : section.fields) {
        if (f.kind == MedKind::check) {
            // An unticked box and one never touched look alike here, so both receive the sample
            // tick.
            if (!rec.flag(f.key)) out.append({f.key, Json(SampleData::check)});
            continue;
        }
        // A value that is no text (a number kept by an older device) counts as filled.
        const bool empty = rec[f.key].is_null() || rec.str(f.key).value_or(QStringLiteral("x")).trimmed().isEmpty();
        if (!empty) continue;
        switch (f.kind) {
        case MedKind::choice: {
            QStringList values;
            for (const auto& choice : f.choices) values << choice.first;
            // Without a value to pick, the field is left out of the result.
            if (const std::optional<QString> first = SampleData::choice(values)) out.append({f.key, toJson(*first)});
            break;
        }
        case MedKind::multiline: out.append({f.key, toJson(SampleData::multiline(f.label))}); break;
        // Numbers are handed over as text, the form that wholeOf() tries first.
        case MedKind::number: out.append({f.key, toJson(QString::number(SampleData::number(f.key)))}); break;
        case MedKind::time: out.append({f.key, toJson(SampleData::time())}); break;
        case MedKind::text: out.append({f.key, toJson(SampleData::text(f.label))}); break;
        // Not reached, as checks were handled before the switch; the case keeps every MedKind
        // listed.
        case MedKind::check: break;
        }
    }
    return out;
}
