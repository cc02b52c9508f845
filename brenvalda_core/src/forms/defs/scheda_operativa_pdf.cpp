/*
 * Lays out the mission sheet of one flight as a PDF of two sections: the filled-in sheet, then the
 * patient sheet photo or a line of text in its place. Signature images and photo are awaited
 * first, so the layout after them is plain, synchronous building of elements. Small helpers turn a
 * label and a value into a fill-in line or a tick box, and a flow helper packs these into rows by
 * estimated width. The elements gather in one vector in print order, which is boxed under the page
 * header and handed to the renderer.
 */
#include "forms/defs/def_common.h"
#include "forms/defs/scheda_operativa_form.h"
#include "util/dates.h"

using Pdf::El;

namespace {

// A label and a fill-in line with the value centred and bold.
El schedaLabelled(const QString& label, const QString& value, double width)
{
    // Aligned at the bottom, so the label sits level with the line and not with the middle of the
    // value.
    return Pdf::row({txt(label, {.size = 8}), Pdf::hgap(3), lineField(value, width, {.bold = true, .size = 8})},
                    Pdf::Cross::end);
}

// The label is upper-cased here, so callers pass it in normal case.
El schedaTick(bool on, const QString& label)
{
    return Pdf::row({checkBox(on, 8), Pdf::hgap(3), txt(label.toUpper(), {.size = 7.5})}, Pdf::Cross::center);
}

// The gap above belongs to the heading itself; callers add only the gap below it.
El schedaHeading(const QString& label)
{
    return Pdf::column({Pdf::vgap(5), txt(label.toUpper(), {.bold = true, .size = 8.5, .underline = true})});
}

// Items side by side, wrapping to a new row when the estimated width is used up.
El schedaFlow(const std::vector<std::pair<El, double>>& items, double width = 480)
{
    std::vector<El> rows;
    std::vector<El> current;
    // Width taken by the current row, counting the gap of 10 after each item. Nothing is measured:
    // the caller's estimates decide the breaks, so too small an estimate lets a row run over the
    // width.
    double used = 0;
    for (const auto& [el, w] : items) {
        // The check for an empty row lets an item wider than the whole width still get a row of
        // its own, and keeps an empty row from being stored ahead of it. In the 230 wide mission
        // kind block, the three ticks use 59.2, 68 and 46 with their gaps, 173.2 in all; the free
        // text of 80 would reach 253.2, so it starts a second row.
        if (!current.empty() && used + w > width) {
            rows.push_back(Pdf::row(std::move(current), Pdf::Cross::center));
            // The vector has just been moved from, which leaves its content unspecified; clearing
            // it makes it usable for the next row.
            current.clear();
            used = 0;
        }
        current.push_back(el);
        current.push_back(Pdf::hgap(10));
        used += w + 10;
    }
    // The last row is still open when the loop ends. With no items at all there is no row and the
    // column stays empty.
    if (!current.empty()) rows.push_back(Pdf::row(std::move(current), Pdf::Cross::center));
    std::vector<El> spaced;
    for (El& r : rows) {
        spaced.push_back(r);
        // The gap also follows the last row, so a flow already ends with a space of 3 before
        // whatever comes next.
        spaced.push_back(Pdf::vgap(3));
    }
    return Pdf::column(std::move(spaced));
}

// Estimate for schedaFlow: a fixed part that covers the box of 8 and the gap of 3, plus 4.4 for
// each character. "Primario" has 8 characters and gives 14 + 35.2 = 49.2. A change of box or font
// size in schedaTick needs a matching change here.
double schedaTickWidth(const QString& label) { return 14 + label.size() * 4.4; }

} // namespace

QCoro::Task<QByteArray> SchedaOperativaForm::buildPdf(const FormContext& ctx, const PdfResources& resources,
                                                      LoadBlob loadBlob) const
{
    // These keys must match the ones given to signBox further down, which looks up each image by
    // the same string.
    const QStringList sigKeys{"firmaComandante", "firmaMedico"};
    const auto sigs = co_await signatureImages(ctx, loadBlob, sigKeys);
    std::optional<QImage> photo;
    if (const QString id = ctx.text("patientPhoto"); !id.isEmpty()) {
        // A photo that can't be loaded or decoded must not stop the sheet from being made: every
        // exception is swallowed and the second section then shows the placeholder text.
        try {
            photo = FormDefs::supportedImage(co_await loadBlob(id));
        } catch (...) {
            photo.reset();
        }
    }
    const QList<Leg> flightLegs = legs(ctx);
    const QString tipo = ctx.text("tipo");
    // May be empty; the code after the sheet number and the base name in the page header both test
    // for it and print nothing in that case.
    const auto base = ctx.base();

    // Pairs the tick with its estimated width, the form schedaFlow takes, so the label is written
    // once and both always agree on it.
    const auto tick = [&](const QString& key, const QString& label) {
        return std::pair<El, double>{schedaTick(ctx.checked(key), label), schedaTickWidth(label)};
    };

    // Top band, left column.
    std::vector<std::pair<El, double>> tipoTicks;
    // The stored value is compared with these exact strings, so at most one box is ticked, and an
    // empty or different value ticks none.
    for (const char* choice : {"Primario", "Secondario", "Altro"})
        tipoTicks.push_back({schedaTick(tipo == QLatin1String(choice), choice), schedaTickWidth(choice)});
    // The free text is printed only while "Altro" is the chosen kind; text left over from an
    // earlier choice stays off the sheet.
    if (tipo == QLatin1String("Altro")) tipoTicks.push_back({txt(ctx.text("tipoAltro"), {.size = 8}), 80});
    std::vector<std::pair<El, double>> persTicks{tick("persSanitario", "Sanitario"), tick("persCnsas", "CNSAS"),
                                                 tick("persAltro", "Altro")};
    // Same rule as for the mission kind, but this is a tick of its own and can be set together
    // with the other two.
    if (ctx.checked("persAltro")) persTicks.push_back({txt(ctx.text("persAltroText"), {.size = 8}), 80});
    El left = Pdf::column(
        {txt(QStringLiteral("SCHEDA OPERATIVA"), {.bold = true, .size = 12}), Pdf::vgap(4),
         Pdf::row({schedaLabelled("N.Scheda", ctx.text("nScheda"), 80),
                   txt(QStringLiteral(" /") + (base ? base->code() : QString()), {.bold = true, .size = 8})},
                  Pdf::Cross::end),
         Pdf::vgap(6), txt(QStringLiteral("TIPO INTERVENTO:"), {.align = Pdf::HAlign::center, .bold = true, .size = 8.5,
                                                               .underline = true}),
         Pdf::vgap(3), schedaFlow(tipoTicks, 230), Pdf::vgap(3),
         txt(QStringLiteral("PERSONALE INTERVENUTO:"), {.align = Pdf::HAlign::center, .bold = true, .size = 8.5,
                                                        .underline = true}),
         Pdf::vgap(3), schedaFlow(persTicks, 230)},
        Pdf::Cross::stretch);
    // The leading spacer takes the free room and pushes both fields to the right edge, so the
    // second field of each pair ends at the same place whatever the length of the labels.
    const auto pairRow = [&](const QString& l1, const QString& v1, const QString& l2, const QString& v2) {
        return Pdf::row({Pdf::spacer(), schedaLabelled(l1, v1, 70), Pdf::hgap(6), schedaLabelled(l2, v2, 70)},
                        Pdf::Cross::end);
    };
    El right = Pdf::column({pairRow("N.progr.C.O.", ctx.text("nProgrCo"), "MED.C.O.", ctx.text("medCo")), Pdf::vgap(5),
                            pairRow("Data", PrintValues::dateText(ctx, "date"), "Ora attivaz.", ctx.text("oraAttivazione")),
                            Pdf::vgap(5), pairRow("Rif. ATL N.", ctx.text("rifAtl"), "Pagina", ctx.text("pagina")),
                            Pdf::vgap(5), pairRow("Tipo A/M", ctx.text("tipoAm"), "Marche", ctx.text("marche")),
                            Pdf::vgap(5), pairRow("Com.te", ctx.text("comandante"), "Copil.", ctx.text("copilota"))},
                           Pdf::Cross::stretch);

    // The column shares are 45 to 55. The two flows in the left column wrap at 230 instead of the
    // default 480 because they have only that share of the page.
    std::vector<El> block{Pdf::row({Pdf::flexible(left, 45), Pdf::hgap(8), Pdf::flexible(right, 55)}), Pdf::vgap(6),
                          Pdf::row({schedaLabelled("Medico", ctx.text("medico"), 70), Pdf::spacer(),
                                    schedaLabelled("Infermiere", ctx.text("infermiere"), 70), Pdf::spacer(),
                                    schedaLabelled("T.E.CNSAS", ctx.text("tecnicoCnsas"), 70), Pdf::spacer(),
                                    schedaLabelled("Altro op.", ctx.text("altroOp"), 60)},
                                   Pdf::Cross::end),
                          Pdf::vgap(6),
                          Pdf::row({txt(QStringLiteral("ORARI MISSIONE:"), {.bold = true, .size = 8.5, .underline = true}),
                                    Pdf::hgap(12), schedaLabelled("LUOGO INTERVENTO:", ctx.text("luogo"), 250)},
                                   Pdf::Cross::end),
                          Pdf::vgap(4)};
    for (int n = 1; n <= 4; ++n) {
        const std::optional<Leg> leg = n <= flightLegs.size() ? std::optional<Leg>(flightLegs[n - 1]) : std::nullopt;
        // Gives the stored text unchanged, and an empty string both for a line without a leg and
        // for a leg without that value, so the line prints blank.
        const auto raw = [&](const char* key) { return leg ? leg->record().str(key).value_or(QString()) : QString(); };
        QString legTime;
        if (leg) {
            const auto off = leg->record().str("blockOff");
            const auto on = leg->record().str("blockOn");
            // The leg time is worked out from Start and Stop, not from take-off and landing. It
            // stays blank if either is missing or if no difference can be formed from the two
            // strings.
            if (off && on)
                if (const auto m = minutesBetween(QStringView(*off), QStringView(*on))) legTime = formatDuration(*m);
        }
        const auto small = [](const char* label) { return txt(label, {.size = 6.5}); };
        // The patient tick is keyed by the line number, "paz1" to "paz4", and not by the leg
        // record. It therefore stays with its line if the legs change order, and is printed even
        // where the line has no leg.
        block.push_back(Pdf::row({txt(QString::number(n) + QLatin1Char('.'), {.bold = true, .size = 8}), Pdf::hgap(3),
                                  lineField(leg ? leg->from() : QString(), 62, {.size = 7.5}),
                                  txt(QStringLiteral(" - "), {.size = 8}),
                                  lineField(leg ? leg->to() : QString(), 62, {.size = 7.5}), Pdf::hgap(4), small("Start"),
                                  lineField(raw("blockOff"), 34, {.size = 7.5}), Pdf::hgap(3), small("T/O"),
                                  lineField(raw("takeoff"), 34, {.size = 7.5}), Pdf::hgap(3), small("LDG"),
                                  lineField(raw("landing"), 34, {.size = 7.5}), Pdf::hgap(3), small("Stop"),
                                  lineField(raw("blockOn"), 34, {.size = 7.5}), Pdf::hgap(3), small("Tempo tratta"),
                                  lineField(legTime, 34, {.size = 7.5}), Pdf::hgap(6),
                                  checkBox(ctx.checked(QStringLiteral("paz%1").arg(n)), 8)},
                                 Pdf::Cross::end));
        block.push_back(Pdf::vgap(3));
    }
    block.push_back(txt(QStringLiteral("(ultima colonna: paz. a bordo)"), {.align = Pdf::HAlign::right, .size = 6}));
    block.push_back(Pdf::row({txt(QStringLiteral("OSPEDALE DI DESTINAZIONE"), {.size = 8}), Pdf::hgap(3),
                              Pdf::flexible(lineField(ctx.text("ospedale"), 200, {.bold = true, .size = 8})), Pdf::hgap(8),
                              schedaLabelled("TOT.MISSIONE", ctx.text("totMissione"), 50)},
                             Pdf::Cross::end));

    std::vector<std::pair<El, double>> dati;
    for (const auto& [key, label] : datiRows()) dati.push_back(tick(key, label));
    // Both cancellation ticks are always printed; the matching hours appear in the flow below only
    // when the tick is set.
    dati.push_back(tick("annullataBvn", "Annullata da BVN"));
    dati.push_back(tick("annullataCo", "Annullata da C.O."));
    block.push_back(schedaHeading(QStringLiteral("Dati missione")));
    block.push_back(Pdf::vgap(3));
    block.push_back(schedaFlow(dati));
    // With both hours shown the estimates are 100, 100 and 220, which with two gaps make 440 and
    // still fit one row of 480. The last line is added without a condition, so this flow is never
    // empty.
    std::vector<std::pair<El, double>> cancelled;
    if (ctx.checked("annullataBvn")) cancelled.push_back({schedaLabelled("BVN ore", ctx.text("oreBvn"), 50), 100});
    if (ctx.checked("annullataCo")) cancelled.push_back({schedaLabelled("C.O. ore", ctx.text("oreCo"), 50), 100});
    cancelled.push_back({schedaLabelled("ALTRO", ctx.text("datiAltro"), 180), 220});
    block.push_back(schedaFlow(cancelled));
    // The cycles and the boarding time are printed from their own fields, whether or not the tick
    // is set.
    block.push_back(Pdf::row({schedaTick(ctx.checked("hho"), "Operazione HHO"), Pdf::hgap(10),
                              schedaLabelled("CICLI TOTALI HHO", ctx.text("cicliHho"), 40), Pdf::hgap(10),
                              schedaLabelled("ORARIO IMBARCO PAZ. CON HHO", ctx.text("imbarcoHho"), 50)},
                             Pdf::Cross::end));
    std::vector<std::pair<El, double>> problems;
    for (const auto& [key, label] : problemRows()) problems.push_back(tick(key, label));
    // The estimate of 180 is the line of 140 plus 40 for the label and its gap. If the line gets
    // wider, the estimate has to grow with it.
    problems.push_back({schedaLabelled("ALTRO", ctx.text("probAltro"), 140), 180});
    block.push_back(schedaHeading(QStringLiteral("Problemi rilevati")));
    block.push_back(Pdf::vgap(3));
    block.push_back(schedaFlow(problems));
    std::vector<std::pair<El, double>> services;
    for (const auto& [key, label] : serviceRows()) services.push_back(tick(key, label));
    services.push_back({schedaLabelled("ALTRO", ctx.text("collAltro"), 140), 180});
    block.push_back(schedaHeading(QStringLiteral("Collaboratori presenti")));
    block.push_back(Pdf::vgap(3));
    block.push_back(schedaFlow(services));
    block.push_back(schedaHeading(QStringLiteral("Note")));
    // The element of width 0 and height 26 keeps the note area open when there is no text. Only
    // the bottom border is drawn, so the area looks like a ruled line.
    block.push_back(Pdf::box({.child = Pdf::row({Pdf::sized(0, 26), Pdf::flexible(txt(ctx.text("note"), {.size = 8}))}),
                              .padding = Pdf::Insets{0, 2, 0, 2}, .border = Qt::black, .borderWidth = 0.5, .left = false,
                              .top = false, .right = false, .bottom = true, .expand = true}));
    block.push_back(Pdf::vgap(4));
    block.push_back(Pdf::row({txt(QStringLiteral("ANNULLAMENTO MISSIONE:  MOTIVAZIONE:"), {.size = 8}), Pdf::hgap(3),
                              Pdf::flexible(lineField(ctx.text("annullamento"), 200, {.bold = true, .size = 8}))},
                             Pdf::Cross::end));
    block.push_back(Pdf::vgap(5));
    block.push_back(txt(QStringLiteral("FUORI SERVIZIO:"), {.bold = true, .size = 8.5, .underline = true}));
    block.push_back(Pdf::vgap(3));
    block.push_back(Pdf::row({schedaLabelled("MOTIVAZIONE:", ctx.text("fsMotivo"), 150), Pdf::hgap(6),
                              schedaLabelled("Inizio:", ctx.text("fsInizio"), 45), Pdf::hgap(6),
                              schedaLabelled("Fine:", ctx.text("fsFine"), 45), Pdf::hgap(6),
                              schedaLabelled("TOT:", ctx.text("fsTot"), 45)},
                             Pdf::Cross::end));

    // The image sits on the fill-in line as its child, between two spacers that centre it. Being
    // flexible, the two boxes share the page width.
    const auto signBox = [&](const QString& label, const QString& key) {
        return Pdf::flexible(Pdf::box({.child = Pdf::column({txt(label, {.italic = true, .size = 8}), Pdf::vgap(4),
                                                             Pdf::row({Pdf::spacer(), lineField({}, 150, {.child = signatureBox(
                                                                                                              sigs.value(key), 24,
                                                                                                              150)}),
                                                                       Pdf::spacer()})}),
                                       .padding = Pdf::Insets::all(5), .border = Qt::black, .borderWidth = 0.75,
                                       .expand = true}));
    };
    // The block is moved into the page here, so everything meant for the framed part has to be
    // added before this point. The spacer near the end pushes the generated note to the foot of
    // the page.
    std::vector<El> page1{
        Pdf::row({Pdf::box({.child = Pdf::image({.image = resources.logo, .alignment = Pdf::Alignment::centerLeft()}),
                            .width = 150, .height = 34, .fillChild = true}),
                  Pdf::spacer(),
                  Pdf::box({.child = Pdf::column({txt(QStringLiteral("Brenvalda srl"), {.align = Pdf::HAlign::center, .size = 8}),
                                                  txt(QStringLiteral("BASE ELISOCCORSO"), {.align = Pdf::HAlign::center,
                                                                                           .size = 8}),
                                                  txt(base ? base->name().toUpper() : QString(),
                                                      {.align = Pdf::HAlign::center, .bold = true, .italic = true, .size = 9})},
                                                 Pdf::Cross::stretch),
                            .width = 170, .padding = Pdf::Insets::all(3), .border = Qt::black, .borderWidth = 0.75})},
                 Pdf::Cross::center),
        txt(QStringLiteral("Rev. 0 del 05/10/2022"), {.size = 6}),
        Pdf::box({.child = Pdf::column(std::move(block), Pdf::Cross::stretch), .padding = Pdf::Insets::all(6),
                  .border = Qt::black, .borderWidth = 0.75, .expand = true}),
        Pdf::vgap(6),
        Pdf::row({signBox(QStringLiteral("Firma Com.te"), "firmaComandante"), Pdf::hgap(8),
                  signBox(QStringLiteral("Firma Medico"), "firmaMedico")}),
        Pdf::spacer(),
        generatedNote(generatedLine(ctx))};

    const Pdf::PageFormat format = FormDefs::a4Portrait(24, 24, 36);
    std::vector<Pdf::Section> sections;
    sections.push_back(FormDefs::singlePage(format, std::move(page1)));
    // The second section is added in both cases, so a sheet without a photo shows that the photo
    // is still due.
    if (photo)
        sections.push_back(FormDefs::imagePage(*photo, format));
    else
        sections.push_back(FormDefs::singlePage(format, {Pdf::spacer(),
                                                         txt(QStringLiteral("Scheda paziente: photo not added yet"),
                                                             {.align = Pdf::HAlign::center, .color = PdfPalette::noteText,
                                                              .size = 12}),
                                                         Pdf::spacer()}));
    co_return co_await renderFormSections(ctx, resources, std::move(sections));
}
