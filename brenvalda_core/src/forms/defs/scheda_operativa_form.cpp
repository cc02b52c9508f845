/*
 * Defines the mission sheet of a flight: its fields, their defaults and the conditions under which
 * some of them are shown. The defaults come from three sources: the mission message chosen by
 * missionOf, the legs of the flight, and the duty's crew, helicopter and hoist cycles. The static
 * lookups return empty results when the duty or flight they need is missing, and the field
 * functions turn those into JSON null, so the sheet can still be filled in by hand. Field keys tie
 * the parts together: the visibility conditions and the file name read values back through the
 * keys declared in sections().
 */
#include "forms/defs/scheda_operativa_form.h"

#include "comms/mission_of_duty.h"
#include "forms/defs/def_common.h"
#include "model/lookups.h"
#include "util/dates.h"

#include <algorithm>

using FormDefs::field;

const SchedaOperativaForm& SchedaOperativaForm::instance()
{
    // One shared, const instance, created on first use. Every answer is computed from the context
    // passed in, so nothing about a particular flight may be stored here.
    static const SchedaOperativaForm form;
    return form;
}

// Pairs of field key and printed label, in display order. sections() compares the keys "regolare"
// and "decolloBase" to tick them by default, so renaming either one here silently drops its tick.
const SchedaOperativaForm::KeyLabels& SchedaOperativaForm::datiRows()
{
    static const KeyLabels rows{{"regolare", "Regolare"},
                                {"decolloBase", "Decollo dalla base"},
                                {"decolloAltraBase", "Decollo da altra base"},
                                {"assegnazioniVolo", "Assegnazioni in volo"},
                                {"nonCompletata", "Non completata"},
                                {"pazDeceduto", "Paz. deceduto"},
                                {"pazGiaEvacuato", QString::fromUtf8("Paz. già evacuato")},
                                {"sbarcoIge", "Sbarco/imbarco I.G.E."},
                                {"pazAltroMezzo", "Paz. evacuato con altro mezzo"}};
    return rows;
}

// The "prob" prefix keeps these keys apart from the other tables: "Nessuno" appears both here and
// among the services, as probNessuno and collNessuno.
const SchedaOperativaForm::KeyLabels& SchedaOperativaForm::problemRows()
{
    static const KeyLabels rows{{"probNessuno", "Nessuno"},
                                {"probFolla", "Folla"},
                                {"probLocalizz", "Fornita localizz. imprecisa"},
                                {"probTerapia", "Interruz. volo per terapia"},
                                {"probRitardo", "Ritardo"},
                                {"probOstacoli", "Ostacoli al suolo"},
                                {"probTerreno", "Terreno impervio"},
                                {"probTarget", "Non reperimento target"},
                                {"probMeteo", "Meteo avverse"},
                                {"probAvaria", "Avaria"}};
    return rows;
}

const SchedaOperativaForm::KeyLabels& SchedaOperativaForm::serviceRows()
{
    static const KeyLabels rows{{"collNessuno", "Nessuno"},   {"collAmbulanza", "Ambulanza"}, {"collCnsas", "CNSAS"},
                                {"collVvff", "VVFF"},         {"collVvuu", "VVUU"},           {"collPolizia", "Polizia"},
                                {"collCarabinieri", "Carabinieri"}, {"collAnas", "ANAS"}};
    return rows;
}

// Picks the mission message that belongs to the flight by comparing its time with the flight's
// creation. With no duty, or no timed mission, the result is empty. With no flight, or a creation
// time that cannot be parsed, the last mission in the sorted list is taken.
std::optional<ChatMessage> SchedaOperativaForm::missionOf(const FormContext& ctx)
{
    if (!ctx.duty()) return std::nullopt;
    QList<std::pair<QDateTime, ChatMessage>> kept;
    // Messages without a time are left out, since they can be neither sorted nor compared. The
    // rest are held in UTC, so that they compare with the flight's creation time on one scale.
    for (const ChatMessage& m : MissionOfDuty::missionsTakenFor(ctx.lookup(), ctx.duty()->id()))
        if (const auto at = m.at()) kept.append({at->toUTC(), m});
    // By time; at one time the higher id first, as the company's list of missions has them.
    std::sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return a.second.id() > b.second.id();
    });
    if (kept.isEmpty()) return std::nullopt;
    std::optional<QDateTime> created;
    if (ctx.flight()) {
        // An unparsable text gives an invalid QDateTime, which leaves created empty and leads to
        // the same choice as having no flight.
        const QDateTime t = QDateTime::fromString(ctx.flight()->createdAt(), Qt::ISODateWithMs);
        if (t.isValid()) created = t.toUTC();
    }
    if (!created) return kept.last().second;
    // Allows 15 minutes after the flight's creation, so a mission sent shortly after the flight
    // was entered still counts. For a flight created at 10:00 with missions at 09:50, 10:10 and
    // 11:30, the limit is 10:15 and the 10:10 mission is taken.
    const QDateTime limit = created->addSecs(900);
    std::optional<ChatMessage> latest;
    // Relies on the ascending sort: each match overwrites the one before, which leaves the latest
    // mission within the limit.
    for (const auto& [at, m] : kept)
        if (at <= limit) latest = m;
    // When every mission is later than the limit, the earliest is the closest one and is used
    // instead.
    return latest ? latest : kept.first().second;
}

// Empty in two cases: no message was found, or the message found yields no mission data.
std::optional<CocMission> SchedaOperativaForm::mission(const FormContext& ctx)
{
    const auto message = missionOf(ctx);
    return message ? message->mission() : std::nullopt;
}

// Leg numbers on the sheet follow the order of this list, because legLine and the patient boxes
// address the legs by position.
QList<Leg> SchedaOperativaForm::legs(const FormContext& ctx)
{
    if (!ctx.flight()) return {};
    return Lookups::legsOf(ctx.lookup(), ctx.flight()->id());
}

namespace {

// Minutes from block off to block on, or none while either time is missing, so a leg still under
// way adds nothing to the total.
std::optional<int> schedaBlockMinutes(const Leg& leg)
{
    const auto off = leg.record().str("blockOff");
    const auto on = leg.record().str("blockOn");
    if (!off || !on) return std::nullopt;
    return minutesBetween(QStringView(*off), QStringView(*on));
}

// The pointer to member lets one helper serve several text fields of the mission. A missing
// mission gives null, and so does a text that is blank after trimming.
Json schedaMissionText(const FormContext& ctx, QString CocMission::*member)
{
    const auto m = SchedaOperativaForm::mission(ctx);
    return m ? FormDefs::trimmedOrNull((*m).*member) : Json(nullptr);
}

FieldDef schedaVisibleIf(FieldDef f, ContextFlag flag)
{
    f.visibleIf = std::move(flag);
    return f;
}

// Marks a field whose value is derived from other records, such as the helicopter or the legs.
FieldDef schedaComputed(FieldDef f)
{
    f.computed = true;
    return f;
}

} // namespace

std::optional<int> SchedaOperativaForm::totalMinutes(const FormContext& ctx)
{
    // Starts empty instead of at zero, so "no leg has both times" stays distinct from a total of 0
    // minutes. Legs of 12 minutes, unfinished, and 20 minutes give 32.
    std::optional<int> sum;
    for (const Leg& leg : legs(ctx))
        if (const auto m = schedaBlockMinutes(leg)) sum = sum.value_or(0) + *m;
    return sum;
}

// Needs the duty as well as the flight, as the cycles are looked up with both.
QList<HoistCycle> SchedaOperativaForm::hoistCycles(const FormContext& ctx)
{
    if (!ctx.duty() || !ctx.flight()) return {};
    return HoistOfFlight::ofFlight(ctx.lookup(), *ctx.duty(), ctx.flight()->id());
}

// The index counts from zero. An index outside the list gives none, which is how the fields for
// legs not flown stay empty.
std::optional<QString> SchedaOperativaForm::legLine(const FormContext& ctx, int index)
{
    const QList<Leg> all = legs(ctx);
    if (index < 0 || index >= all.size()) return std::nullopt;
    const Leg& leg = all[index];
    // A missing time prints as "-", so a leg under way still gets a full line with the times known
    // so far.
    const auto t = [&](const char* key) {
        const auto v = leg.record().str(key);
        return v ? *v : QStringLiteral("-");
    };
    QString line = leg.from() + QStringLiteral(" - ") + leg.to() + QString::fromUtf8(" · Start ") + t("blockOff") +
                   QStringLiteral(" T/O ") + t("takeoff") + QStringLiteral(" LDG ") + t("landing") +
                   QStringLiteral(" Stop ") + t("blockOn");
    // The duration needs both block times: Start 10:02 and Stop 10:23 add 21 minutes, while a leg
    // without a stop time ends after the "-".
    if (const auto m = schedaBlockMinutes(leg)) line += QString::fromUtf8(" · ") + formatDuration(*m);
    return line;
}

QString SchedaOperativaForm::fileName(const FormContext& ctx, const QDateTime& time) const
{
    QString n;
    // Keeps only ASCII letters, digits and hyphens, since the typed number may hold slashes or
    // spaces that do not belong in a file name. "12/345 a" becomes "12345a" and the name part
    // "SkOpBase_12345a"; if nothing is left, the underscore goes too.
    for (const QChar c : ctx.text("nScheda"))
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') n += c;
    return standardName(ctx, time, n.isEmpty() ? QStringLiteral("SkOpBase") : QStringLiteral("SkOpBase_") + n);
}

QStringList SchedaOperativaForm::sourceRecordIds(const FormContext& ctx) const
{
    QStringList ids = FormType::sourceRecordIds(ctx);
    // The legs supply the times, the route and the total, so their ids join those from the base
    // class.
    for (const Leg& leg : legs(ctx)) ids << leg.id();
    return ids;
}

QList<SectionDef> SchedaOperativaForm::sections(const FormContext&) const
{
    SectionDef header{.id = "header", .title = "Mission and times", .fields = {}};
    header.fields = {
        field("nScheda", "N. Scheda (from the operations centre)", FieldKind::text, true,
              [](const FormContext& c) { return schedaMissionText(c, &CocMission::schedaNumber); }),
        field("nProgrCo", "N. progr. C.O. (from the operations centre)", FieldKind::text, false,
              [](const FormContext& c) { return schedaMissionText(c, &CocMission::reference); }),
        field("medCo", "MED. C.O.", FieldKind::text, false,
              [](const FormContext& c) { return schedaMissionText(c, &CocMission::ocDoctor); }),
        field("date", "Data", FieldKind::date, true, &Derives::dutyDate),
        field("oraAttivazione", "Ora attivazione", FieldKind::time, false,
              [](const FormContext& c) -> Json {
                  // Uses the time of the message itself, not a field of the mission inside it, and
                  // converts it to local time before taking the clock reading.
                  const auto m = missionOf(c);
                  const auto at = m ? m->at() : std::nullopt;
                  return at ? toJson(hhmm(toLocal(*at))) : Json(nullptr);
              }),
    };

    SectionDef aircraft{.id = "aircraft", .title = "Aircraft and logbook reference", .fields = {}};
    aircraft.fields = {
        field("rifAtl", "Rif. ATL N.", FieldKind::text),
        field("pagina", "Pagina", FieldKind::text),
        schedaComputed(field("tipoAm", "Tipo A/M", FieldKind::info, false,
                             [](const FormContext& c) {
                                 // Model and registration come straight from the helicopter and
                                 // are shown as information, in contrast to the refuelling record,
                                 // where both are text fields.
                                 const auto h = c.helicopter();
                                 return h ? toJson(h->model()) : Json(nullptr);
                             })),
        schedaComputed(field("marche", "Marche", FieldKind::info, false,
                             [](const FormContext& c) {
                                 const auto h = c.helicopter();
                                 return h ? toJson(h->registration()) : Json(nullptr);
                             })),
    };

    SectionDef crew{.id = "crew", .title = "Crew", .fields = {}};
    // Each row holds the field key, the label and the crew role that supplies the name. The
    // "altroOp" row is filled with the duty's TCM.
    const std::pair<const char*, std::pair<const char*, CrewRole>> crewRows[] = {
        {"comandante", {"Com.te", CrewRole::commander}},   {"copilota", {"Copil.", CrewRole::copilot}},
        {"medico", {"Medico", CrewRole::doctor}},          {"infermiere", {"Infermiere", CrewRole::nurse}},
        {"tecnicoCnsas", {"T.E. CNSAS", CrewRole::alpineRescuer}}, {"altroOp", {"Altro op.", CrewRole::tcm}}};
    for (const auto& [key, lr] : crewRows) {
        // Copied so that the default function captures the role by value; it is called after the
        // loop has ended and crewRows is gone.
        const CrewRole role = lr.second;
        crew.fields << field(key, lr.first, FieldKind::text, false,
                             [role](const FormContext& c) { return Derives::crewName(c, role); });
    }

    SectionDef tipo{.id = "tipo", .title = "Tipo intervento e personale", .fields = {}};
    // The mission's kind decides when it is one of the three known words. Otherwise the free text
    // of its type is searched: "Trasferimento urgente" gives Secondario, any other non-empty text
    // Primario, and an empty one no default. The returned words must match the choices set below,
    // and "Altro" is also what makes the tipoAltro field appear.
    FieldDef tipoField = field("tipo", "Tipo intervento", FieldKind::choice, false, [](const FormContext& c) -> Json {
        const auto m = mission(c);
        if (!m) return nullptr;
        if (m->kind == QLatin1String("primary")) return toJson(QStringLiteral("Primario"));
        if (m->kind == QLatin1String("secondary")) return toJson(QStringLiteral("Secondario"));
        if (m->kind == QLatin1String("other")) return toJson(QStringLiteral("Altro"));
        const QString type = m->type.toLower();
        if (type.isEmpty()) return nullptr;
        // The type is already in lower case here. The stem "secondar" covers both the Italian and
        // the English word, whatever the ending.
        if (type.contains(QLatin1String("transfer")) || type.contains(QLatin1String("trasferimento")) ||
            type.contains(QLatin1String("secondar")))
            return toJson(QStringLiteral("Secondario"));
        return toJson(QStringLiteral("Primario"));
    });
    tipoField.choices = {"Primario", "Secondario", "Altro"};
    tipo.fields = {
        tipoField,
        schedaVisibleIf(field("tipoAltro", "Altro (tipo)", FieldKind::text),
                        [](const FormContext& c) { return c.text("tipo") == QLatin1String("Altro"); }),
        field("persSanitario", "Personale: sanitario", FieldKind::check, false,
              [](const FormContext& c) -> Json {
                  // A doctor or a nurse is enough. Without either the default is null, not false,
                  // so the box has no preset answer instead of a stated "no".
                  return c.crew(CrewRole::doctor) || c.crew(CrewRole::nurse) ? Json(true) : Json(nullptr);
              }),
        field("persCnsas", "Personale: CNSAS", FieldKind::check, false,
              [](const FormContext& c) -> Json { return c.crew(CrewRole::alpineRescuer) ? Json(true) : Json(nullptr); }),
        field("persAltro", "Personale: altro", FieldKind::check),
        schedaVisibleIf(field("persAltroText", "Personale: altro (chi)", FieldKind::text),
                        [](const FormContext& c) { return c.checked("persAltro"); }),
    };

    SectionDef orari{.id = "orari", .title = "Orari missione", .fields = {},
                     .note = QStringLiteral("Times and route come from the legs of the OFP.")};
    // The sheet has room for four legs. Further legs get no line here, yet totalMinutes still
    // counts them in the mission total.
    for (int n = 1; n <= 4; ++n) {
        orari.fields << schedaComputed(field(QStringLiteral("leg%1").arg(n), QStringLiteral("Tratta %1").arg(n),
                                             FieldKind::info, false, [n](const FormContext& c) {
                                                 // Labels count from 1 and legLine from 0, so the
                                                 // field leg2 shows index 1. The number is captured
                                                 // by value because it changes with each turn of the
                                                 // loop.
                                                 const auto l = legLine(c, n - 1);
                                                 return l ? toJson(*l) : Json(nullptr);
                                             }));
        // The patient box appears only for a leg that exists: with two legs, paz1 and paz2 are
        // shown and the other two stay hidden.
        orari.fields << schedaVisibleIf(field(QStringLiteral("paz%1").arg(n), QStringLiteral("Paz. a bordo, tratta %1").arg(n),
                                              FieldKind::check),
                                        [n](const FormContext& c) { return legs(c).size() >= n; });
    }
    orari.fields << field("luogo", "Luogo intervento", FieldKind::text, false,
                          [](const FormContext& c) -> Json {
                              const auto m = mission(c);
                              if (!m) return nullptr;
                              // Empty parts are left out before joining, so a mission with only a
                              // town shows the town alone, without a dangling dash.
                              QStringList parts;
                              if (!m->town.isEmpty()) parts << m->town;
                              if (!m->place.isEmpty()) parts << m->place;
                              return FormDefs::trimmedOrNull(parts.join(QStringLiteral(" - ")));
                          })
                 << field("ospedale", "Ospedale di destinazione", FieldKind::text, false,
                          [](const FormContext& c) { return schedaMissionText(c, &CocMission::hospital); })
                 << schedaComputed(field("totMissione", "Tot. missione", FieldKind::info, false, [](const FormContext& c) {
                        const auto t = totalMinutes(c);
                        return t ? toJson(formatDuration(*t)) : Json(nullptr);
                    }));

    SectionDef dati{.id = "dati", .title = "Dati missione", .fields = {}};
    for (const auto& [key, label] : datiRows()) {
        // These two describe the usual mission and start ticked, so a crew member has to untick
        // them when they do not apply. The other rows get an empty function and therefore no
        // default.
        const bool onByDefault = key == QLatin1String("regolare") || key == QLatin1String("decolloBase");
        dati.fields << field(key, label, FieldKind::check, false,
                             onByDefault ? ContextValue([](const FormContext&) { return Json(true); }) : ContextValue());
    }
    // Builds the condition for fields that depend on a tick box. It stores the bare pointer, not a
    // copy of the text, so pass string literals, which outlive the function.
    const auto ticked = [](const char* key) { return ContextFlag([key](const FormContext& c) { return c.checked(key); }); };
    dati.fields << field("annullataBvn", "Annullata da BVN", FieldKind::check)
                << schedaVisibleIf(field("oreBvn", "Annullata da BVN: ore", FieldKind::time), ticked("annullataBvn"))
                << field("annullataCo", "Annullata da C.O.", FieldKind::check)
                << schedaVisibleIf(field("oreCo", "Annullata da C.O.: ore", FieldKind::time), ticked("annullataCo"))
                << field("datiAltro", "Altro", FieldKind::text)
                << field("hho", "Operazione HHO", FieldKind::check, false,
                         [](const FormContext& c) { return hoistCycles(c).isEmpty() ? Json(nullptr) : Json(true); })
                << schedaVisibleIf(field("cicliHho", "Cicli totali HHO", FieldKind::number, false,
                                         [](const FormContext& c) -> Json {
                                             // The count is offered only when there are cycles.
                                             // The same lookup presets the HHO box, so both
                                             // defaults appear together; unticking the box hides
                                             // the count and the boarding time.
                                             const auto n = hoistCycles(c).size();
                                             return n == 0 ? Json(nullptr) : Json(qint64(n));
                                         }),
                                   ticked("hho"))
                << schedaVisibleIf(field("imbarcoHho", "Orario imbarco paz. con HHO", FieldKind::time), ticked("hho"));

    SectionDef problemi{.id = "problemi", .title = "Problemi rilevati", .fields = {}};
    // No box here starts ticked, not even "Nessuno": stating that there were no problems is left
    // to the person filling in the sheet.
    for (const auto& [key, label] : problemRows()) problemi.fields << field(key, label, FieldKind::check);
    problemi.fields << field("probAltro", "Altro", FieldKind::text);

    SectionDef collab{.id = "collab", .title = "Collaboratori presenti", .fields = {}};
    for (const auto& [key, label] : serviceRows()) collab.fields << field(key, label, FieldKind::check);
    collab.fields << field("collAltro", "Altro", FieldKind::text);

    SectionDef note{.id = "note", .title = "Note, annullamento, fuori servizio", .fields = {}};
    note.fields = {field("note", "Note", FieldKind::multiline),
                   field("annullamento", "Annullamento missione: motivazione", FieldKind::text),
                   field("fsMotivo", "Fuori servizio: motivazione", FieldKind::text),
                   field("fsInizio", "Inizio fuori servizio", FieldKind::time),
                   field("fsFine", "Fine fuori servizio", FieldKind::time),
                   field("fsTot", "Fuori servizio: tot.", FieldKind::text)};

    // Unlike the nine sections before it, this one and the signatures are marked optional. It also
    // names an editor key of its own, which has to stay in step with the code that looks it up.
    SectionDef paziente{.id = "paziente", .title = "Scheda paziente (photo)", .fields = {}, .optional = true,
                        .editorKey = QStringLiteral("scheda_photo")};
    paziente.fields = {field("patientPhoto", "Photo of the patient sheet", FieldKind::text, true)};

    SectionDef firme{.id = "firme", .title = "Firme", .fields = {}, .optional = true};
    // The signers are taken from the same crew roles as the commander and doctor rows of the crew
    // section.
    firme.fields = {FormDefs::signature("firmaComandante", "Firma Com.te", true, FormDefs::crewSigner(CrewRole::commander)),
                    FormDefs::signature("firmaMedico", "Firma Medico", true, FormDefs::crewSigner(CrewRole::doctor))};

    // A section built above becomes part of the form only through this list, which also sets the
    // order.
    return {header, aircraft, crew, tipo, orari, dati, problemi, collab, note, paziente, firme};
}
