/*
 * Draws the ATL page as a single A4 landscape sheet. buildPdf first awaits the signature images,
 * then opens an evaluation scope on the form context, builds the page from top to bottom as nested
 * Pdf elements, and closes the scope before it awaits the rendering. The small atl helpers give
 * the grid its look: cells go into rows, rows into titled blocks, and blocks side by side into
 * spreads. Widths are relative flex shares, so a heading row and the rows below it line up as long
 * as their shares match. Missing values print as empty cells, which keeps the printed grid
 * complete on a page that is partly filled in.
 */
#include "forms/defs/atl_form.h"
#include "forms/defs/def_common.h"
#include "util/dates.h"

#include <cmath>
#include <optional>

using Pdf::El;

namespace {

const QColor atlBand(0x1F, 0x3A, 0x68);
const QColor atlLabelFill(0xE3, 0xE9, 0xF2);
const QColor atlLabelText(0x1F, 0x2A, 0x44);
const QColor atlNameFill(0xF4, 0xF7, 0xFB);
const QColor atlBorder(0x55, 0x5E, 0x6B);

// Options of one grid cell. The fields stand in alphabetical order, and callers name them in
// designated initializers, which C++ accepts only in declaration order; moving or inserting a
// field out of order breaks those calls. Here flex is the cell's share of the row width, while h
// is a fixed height and size a font size.
struct AtlCellOpts {
    bool bold = false;
    El child;
    QColor color = Qt::black;
    std::optional<QColor> fill;
    double flex = 1;
    double h = 15;
    double size = 7;
};

// Builds a bordered cell from either a child element or a text. A child wins: text, bold, color
// and size are then ignored, which is why signature and tick cells pass an empty text. Texts are
// held to two lines because the height is fixed; the default 15 less 1 of padding at top and
// bottom leaves 13 for the content.
El atlCell(const QString& text, const AtlCellOpts& o = {})
{
    El child = o.child ? o.child
                       : txt(text, {.align = Pdf::HAlign::center, .bold = o.bold, .color = o.color, .maxLines = 2,
                                    .size = o.size});
    return Pdf::flexible(Pdf::box({.child = child, .height = o.h, .padding = Pdf::Insets{1, 1, 1, 1}, .fill = o.fill,
                                   .border = atlBorder, .borderWidth = 0.35, .alignment = Pdf::Alignment::center(),
                                   .expand = true}),
                         o.flex);
}

// Label cells reuse atlCell with a smaller bold font and their own fill, so they share its border,
// padding and two-line limit. A label may therefore hold one line break, as the flight table's do.
El atlHcell(const QString& text, double flex = 1, double h = 15)
{
    return atlCell(text, {.bold = true, .color = atlLabelText, .fill = atlLabelFill, .flex = flex, .h = h, .size = 6.3});
}

// Cells start at the top edge and keep the height they were given; the row does not even them out,
// so callers pass the heights.
El atlRow(std::vector<El> children) { return Pdf::row(std::move(children), Pdf::Cross::start); }

// The title is put in capitals here and limited to one line, so any form value joined into a
// title, such as the kit, is printed in capitals too.
El atlBandEl(const QString& title)
{
    return Pdf::box({.child = txt(title.toUpper(), {.align = Pdf::HAlign::center, .bold = true, .color = Qt::white,
                                                    .maxLines = 1, .size = 7}),
                     .height = 14, .fill = atlBand, .alignment = Pdf::Alignment::center(), .expand = true});
}

// Stacks the band over its rows and stretches both to the block's width. The result is flexible,
// so flex only has a meaning next to the other blocks of the same row.
El atlBlock(const QString& band, std::vector<El> rows, double flex)
{
    std::vector<El> items{atlBandEl(band)};
    for (El& r : rows) items.push_back(std::move(r));
    return Pdf::flexible(Pdf::column(std::move(items), Pdf::Cross::stretch), flex);
}

El atlTick(bool on) { return checkBox(on, 8); }

// Rounds to whole kilograms with halves away from zero, so 412.5 gives "413 kg". No value gives an
// empty text, while a known zero still prints "0 kg"; the page thus tells unknown fuel from none.
QString atlKg(const std::optional<double>& kg)
{
    if (!kg) return {};
    return QString::number(qint64(std::round(*kg))) + QStringLiteral(" kg");
}

// A row of blocks 3 pt apart.
El atlSpread(std::vector<El> blocks)
{
    // The gap goes in front of every block except the first, so five blocks get four gaps and the
    // outer edges stay flush with the other parts of the page.
    std::vector<El> items;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0) items.push_back(Pdf::hgap(3));
        items.push_back(std::move(blocks[i]));
    }
    return Pdf::row(std::move(items), Pdf::Cross::start);
}

// Counts a value as set only when it is the JSON boolean true. An absent value, a number or a text
// such as "true" gives false, and get_bool is reached only after the type test.
bool atlTrue(const FormContext& ctx, const QString& key)
{
    const Json v = ctx.value(key);
    return v.is_bool() && v.get_bool();
}

} // namespace

// This is a coroutine, and ctx and resources are references that it still uses after its awaits.
// The caller must keep both objects alive until the task has finished; loadBlob is taken by value
// and lives in the coroutine itself.
QCoro::Task<QByteArray> AtlForm::buildPdf(const FormContext& ctx, const PdfResources& resources, LoadBlob loadBlob) const
{
    // Every key handed to sig further down has to be in this list, because images are loaded only
    // here, before drawing starts. A new signature cell needs its key added in both places.
    const QStringList sigKeys{"preflight12_sig", "preflight23_sig", "preflight34_sig", "pilot_sig",
                              "accept_sig",      "deice_sig",       "pic_sig",         "sic_sig",
                              "tcm_sig",         "doctor_sig",      "nurse_sig",       "ar_sig"};
    const auto sigs = co_await signatureImages(ctx, loadBlob, sigKeys);

    // The daily inspection is signed with the stored signature of the person who did it, not with
    // a signature field of this form, so it is looked up apart from the keys above.
    const auto check = DailyCheckFields::of(ctx);
    std::optional<QByteArray> checkSig;
    if (check) {
        if (const auto who = ctx.person(check->doneBy()); who && who->signatureId()) {
            // A signature that can't be loaded must not stop the page. Any exception, like bytes
            // that are no supported image, leaves checkSig empty, and the signer's name is printed
            // in its place.
            try {
                const auto bytes = co_await loadBlob(*who->signatureId());
                if (isSupportedImage(bytes)) checkSig = bytes;
            } catch (...) {
                checkSig.reset();
            }
        }
    }
    // After the awaits: the page's values are worked out once while it is drawn.
    std::optional<FormContext::EvaluationScope> scope;
    // Held in an optional so that it can be ended by hand before the last co_await. The scope thus
    // never spans a suspension, during which other code could run.
    scope.emplace(ctx);
    // Without a duty the list is empty, and the flight table prints blank lines only.
    const QList<AtlLegRow> rows = ctx.duty() ? AtlLegRow::ofDuty(ctx.lookup(), ctx.duty()->id()) : QList<AtlLegRow>{};
    // Rows from AtlDefects::of come first, followed by the defects typed into this page's five
    // entries.
    QList<AtlDefectRow> defects = AtlDefects::of(ctx);
    for (int n = 1; n <= 5; ++n) {
        const QString report = ctx.text(QStringLiteral("def%1_report").arg(n));
        const QString measures = ctx.text(QStringLiteral("def%1_measures").arg(n));
        // An entry counts as soon as either text is filled. Skipped entries don't renumber the
        // rest: with only entries 1 and 3 filled, the rows are numbered 1 and 3. Dates and
        // signatures stay empty for these rows.
        if (report.isEmpty() && measures.isEmpty()) continue;
        defects.append(AtlDefectRow{.number = QString::number(n), .report = report, .measures = measures});
    }
    // The order must match the flight table's columns 17 to 22, from HEMS to HESLO, because the
    // ticks are assigned by position.
    const QStringList specials{"hems", "hho", "hofo", "nvis", "lvto", "heslo"};
    const auto fuelLast = ctx.number("fuelLast");
    // Takes width before height, while signatureBox takes height before width; the swap happens
    // here. It captures sigs by reference and is used only within this function.
    const auto sig = [&](const QString& key, double w, double h) { return signatureBox(sigs.value(key), h, w); };

    // Header.
    El logo = Pdf::box({.child = Pdf::image({.image = resources.logo}), .width = 120, .height = 44,
                        .padding = Pdf::Insets::all(2), .fillChild = true});
    El company = Pdf::box(
        {.child = Pdf::column({txt(OperatorInfo::companyName().toUpper(), {.bold = true, .size = 7}),
                               txt(OperatorInfo::street(), {.size = 6}),
                               txt(QStringLiteral("Tel ") + OperatorInfo::phone(), {.size = 6}),
                               txt(OperatorInfo::web() + QStringLiteral(" - ") + OperatorInfo::email(), {.size = 6})}),
         .width = 160, .height = 44, .alignment = Pdf::Alignment::centerLeft()});
    // The title takes the width left over by its fixed neighbours: 120 for the logo, 160 for the
    // company and 310 for the page's identification, together 590 pt.
    El title = Pdf::flexible(Pdf::box(
        {.child = Pdf::column({txt(QStringLiteral("AIRCRAFT TECHNICAL LOG"), {.align = Pdf::HAlign::center, .bold = true,
                                                                             .size = 14}),
                               txt(QStringLiteral("Form BRV_P1/02 e-ATL/ATL Ed.1 Rev.0"),
                                   {.align = Pdf::HAlign::center, .italic = true, .size = 6.5})},
                              Pdf::Cross::stretch),
         .height = 44, .alignment = Pdf::Alignment::center(), .expand = true}));
    // Both rows split the 310 pt into the same 13 shares, 3 for the date and 2 for each of the
    // other five, so the date column is about 71.5 pt wide and the others about 47.7 pt. Changing
    // a share in one row only would shift the values away from their labels.
    El idBlock = Pdf::box(
        {.child = Pdf::column({atlRow({atlHcell("DATE", 3), atlHcell("A/C TYPE", 2), atlHcell("REG. MARKS", 2),
                                       atlHcell(QString::fromUtf8("ATL N°"), 2), atlHcell("PAG", 2), atlHcell("OF", 2)}),
                               atlRow({atlCell(PrintValues::dateText(ctx, "date"), {.flex = 3, .h = 26, .size = 9}),
                                       atlCell(ctx.text("acType"), {.flex = 2, .h = 26, .size = 9}),
                                       atlCell(ctx.text("registration"), {.flex = 2, .h = 26, .size = 9}),
                                       atlCell(ctx.text("atlNumber"), {.flex = 2, .h = 26, .size = 9}),
                                       atlCell(ctx.text("page"), {.flex = 2, .h = 26, .size = 9}),
                                       atlCell(ctx.text("pageOf"), {.flex = 2, .h = 26, .size = 9})})},
                              Pdf::Cross::stretch),
         .width = 310});
    El header = Pdf::row({logo, company, title, idBlock}, Pdf::Cross::start);

    // Top row of blocks.
    const double vh = 32;
    // The value cells of this top row are 32 high and lose 1 at the top and bottom to padding, so
    // the 28 pt signatures fit. Heading and value rows use the same shares, 17 in all.
    El deice = atlBlock("DE-ICING",
                        {atlRow({atlHcell("HANDLER", 3), atlHcell("PIC ACCEPT. SIGN.", 3), atlHcell("DATE", 2),
                                 atlHcell("FLUID TYPE", 2), atlHcell("MIXTURE RATIO", 3), atlHcell("START", 2),
                                 atlHcell("STOP", 2)}),
                         atlRow({atlCell(ctx.text("deiceHandler"), {.flex = 3, .h = vh}),
                                 atlCell({}, {.child = sig("deice_sig", 70, 28), .flex = 3, .h = vh}),
                                 atlCell(PrintValues::dateText(ctx, "deiceDate"), {.flex = 2, .h = vh}),
                                 atlCell(ctx.text("deiceFluid"), {.flex = 2, .h = vh}),
                                 atlCell(ctx.text("deiceMix"), {.flex = 3, .h = vh}),
                                 atlCell(ctx.text("deiceStart"), {.flex = 2, .h = vh}),
                                 atlCell(ctx.text("deiceStop"), {.flex = 2, .h = vh})})},
                        46);
    // Stays empty when there is no daily check or it has no time. Otherwise the date and the time
    // stand on two lines, which is exactly what atlCell allows.
    QString checkDate;
    if (check)
        if (const auto t = check->doneTime()) checkDate = formDate(isoDate(*t)) + QLatin1Char('\n') + hhmm(*t);
    // The image is preferred; without one the name of whoever did the check is printed, and
    // without a check the cell is empty. signatureBox is called directly here, so the height of 26
    // comes before the width of 60.
    El checkSign = checkSig ? signatureBox(checkSig, 26, 60)
                            : txt(check ? check->doneByName() : QString(), {.align = Pdf::HAlign::center, .size = 6});
    El dailyBlock = atlBlock("MAINTENANCE DAILY INSPECTION",
                             {atlRow({atlHcell("COMPANY NAME", 4), atlHcell("A.C. NR.", 2), atlHcell("DATE", 3),
                                      atlHcell("SIGN. & STAMP", 3)}),
                              atlRow({atlCell(ctx.text("company"), {.flex = 4, .h = vh}),
                                      atlCell(ctx.text("acNumber"), {.flex = 2, .h = vh}),
                                      atlCell(checkDate, {.flex = 3, .h = vh}),
                                      atlCell({}, {.child = checkSign, .flex = 3, .h = vh - 2})})},
                             28);
    El pre = atlBlock(QStringLiteral("KIT: ") + ctx.text("kit") + QStringLiteral("   PRE-FLIGHT INSPECTIONS"),
                      {atlRow({atlHcell("FLIGHT 1-2"), atlHcell("FLIGHT 2-3"), atlHcell("FLIGHT 3-4")}),
                       atlRow({atlCell({}, {.child = sig("preflight12_sig", 70, 28), .h = vh}),
                               atlCell({}, {.child = sig("preflight23_sig", 70, 28), .h = vh}),
                               atlCell({}, {.child = sig("preflight34_sig", 70, 28), .h = vh})})},
                      26);
    El pilotBlock = atlBlock("PILOT PRE-FLIGHT",
                             {atlRow({atlHcell("PART-M M.A.201(d)"), atlHcell("SIGNATURE")}),
                              atlRow({atlCell({}, {.child = atlTick(ctx.checked("partM")), .h = vh}),
                                      atlCell({}, {.child = sig("pilot_sig", 70, 28), .h = vh})})},
                             18);
    El accept = atlBlock("PIC A/C ACCEPTANCE STATUS",
                         {atlRow({atlHcell("DATE", 2), atlHcell("SIGNATURE", 2)}),
                          atlRow({atlCell(PrintValues::dateText(ctx, "acceptDate"), {.flex = 2, .h = vh}),
                                  atlCell({}, {.child = sig("accept_sig", 70, 28), .flex = 2, .h = vh})})},
                         26);
    El top = atlSpread({deice, dailyBlock, pre, pilotBlock, accept});

    El certification = Pdf::row(
        {Pdf::flexible(txt(QStringLiteral("The CERTIFYING STAFF certifies that the work specified, except as otherwise "
                                          "specified, was carried out in accordance with Part-145 and in respect to that "
                                          "work the aircraft is considered ready for release to service."),
                           {.italic = true, .size = 5.5}),
                       70),
         Pdf::hgap(6),
         Pdf::flexible(txt(QStringLiteral("The PIC certifies to take note of A.T.L., of the actions taken, of not "
                                          "eliminated defects, of the refuelling status and of the next maintenance "
                                          "scheduled inspections."),
                           {.italic = true, .size = 5.5}),
                       62)});

    // Crew.
    QStringList others;
    // Doctor, nurse and A.R. share one cell. Empty names are left out before joining, so no stray
    // separators are printed.
    for (const char* k : {"doctor", "nurse", "ar"})
        if (const QString t = ctx.text(k); !t.isEmpty()) others << t;
    const auto nameCell = [&](const QString& t, double flex) { return atlCell(t, {.fill = atlNameFill, .flex = flex}); };
    El crew = Pdf::column(
        {atlBandEl("AIRCRAFT CREW"),
         atlRow({atlHcell("PILOT IN COMMAND", 2), nameCell(ctx.text("pic"), 4), atlHcell("SECOND IN COMMAND", 2),
                 nameCell(ctx.text("sic"), 4), atlHcell("TCM/TS", 1), nameCell(ctx.text("tcm"), 3),
                 atlHcell("OTHER PERSONNEL", 2), nameCell(others.join(QString::fromUtf8(" · ")), 6)}),
         [&] {
             // Built in a lambda that is called on the spot, because a loop can't stand inside the
             // column's initializer list. Each seat adds a label cell and a signature cell, so the
             // labels and keys in seats must stay paired.
             std::vector<El> cells{atlHcell("SIGNATURES", 2, 24)};
             const std::pair<const char*, const char*> seats[] = {{"PIC", "pic_sig"},       {"SIC", "sic_sig"},
                                                                  {"TCM/TS", "tcm_sig"},    {"DOCTOR", "doctor_sig"},
                                                                  {"NURSE", "nurse_sig"}, {"A.R.", "ar_sig"}};
             for (const auto& [label, key] : seats) {
                 cells.push_back(atlHcell(label, 1, 15));
                 cells.push_back(atlCell({}, {.child = sig(key, 70, 20), .flex = 2, .h = 24}));
             }
             return atlRow(std::move(cells));
         }()},
        Pdf::Cross::stretch);

    // Flight table.
    const double weights[27] = {4, 3, 2, 2, 2, 4, 4, 4, 4, 4, 3, 3, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 3, 3, 5};
    // The column index ties everything in this table together: labels, weights, and the texts and
    // ticks filled in below. Inserting a column means shifting all later indexes and changing each
    // 27. The weights add up to 88 shares.
    const char* labels[27] = {"PART M\nM.A.201(d)", "LID N.", "VFR", "VFR/N", "IFR", "LAST\nREM.", "DELTA\nREQ.",
                              "UPLIFTED", "TOTAL\nONBOARD", "DEP.\nLOC.", "BLOCK\nOFF", "TAKE-\nOFF", "ARRIVAL\nLOCATION",
                              "LDG", "BLOCK\nON", "STICK\nTIMES", "BLOCK\nTIMES", "HEMS", "HHO", "HOFO", "NVIS", "LVTO",
                              "HESLO", "ROT.", "LDG N.", "PAX N.", "PIC SIGN."};
    std::vector<El> flightItems{atlBandEl("OPERATIVE RECORDS")};
    {
        std::vector<El> cells;
        for (int i = 0; i < 27; ++i) cells.push_back(atlHcell(QString::fromUtf8(labels[i]), weights[i], 26));
        flightItems.push_back(atlRow(std::move(cells)));
    }
    // At least four lines are printed, blank ones included; a duty with six legs gets six lines,
    // which makes the table taller.
    const qsizetype lineCount = std::max<qsizetype>(rows.size(), 4);
    for (qsizetype i = 0; i < lineCount; ++i) {
        std::vector<QString> texts(27);
        // An unset tick means that the column holds text, while false means an empty check box. On
        // lines without a leg everything stays unset, so they print plain blank cells rather than
        // unticked boxes.
        std::vector<std::optional<bool>> ticks(27);
        if (i < rows.size()) {
            const AtlLegRow& r = rows[i];
            // The Part-M, flight rule and special operation ticks belong to the page, not to a
            // leg, so each flown line repeats the same values.
            ticks[0] = ctx.checked("partM");
            texts[1] = r.lid;
            ticks[2] = ctx.checked("vfr");
            ticks[3] = ctx.checked("vfrN");
            ticks[4] = ctx.checked("ifr");
            // Only the first leg may fall back to the page's fuelLast. A later leg without fuel on
            // board leaves both its remaining and total cells empty.
            std::optional<double> last = r.fob;
            if (i == 0 && !last) last = fuelLast;
            texts[5] = atlKg(last);
            // Requested and uplifted fuel are single values for the page, so they are shown on the
            // first line alone.
            if (i == 0) {
                texts[6] = atlKg(ctx.number("fuelRequested"));
                texts[7] = atlKg(ctx.number("fuelUplifted"));
            }
            // The uplift is added on the first line only, and a missing uplift counts as 0. With
            // no fuel on the first leg, a fuelLast of 400 and an uplift of 250, the line shows 400
            // kg, 250 kg and 650 kg; a second leg with 520 shows 520 kg in both columns. The sum
            // is rounded after adding, so it can differ by 1 from the printed parts: 400.4 and
            // 250.4 give 651.
            if (last) texts[8] = atlKg(*last + (i == 0 ? ctx.number("fuelUplifted").value_or(0) : 0));
            texts[9] = r.from;
            texts[10] = r.blockOff.value_or(QString());
            texts[11] = r.takeoff.value_or(QString());
            texts[12] = r.to;
            texts[13] = r.landing.value_or(QString());
            texts[14] = r.blockOn.value_or(QString());
            texts[15] = AtlLegRow::duration(r.flightMinutes);
            texts[16] = AtlLegRow::duration(r.blockMinutes);
            for (int s = 0; s < 6; ++s) ticks[17 + s] = ctx.checked(specials[s]);
            // Rotations are entered once for the page; repeating them on each line would read as a
            // count per leg.
            if (i == 0) texts[23] = ctx.text("rotations");
            // Landings and passengers are printed even when they are 0, so a flown line differs
            // from a blank one.
            texts[24] = QString::number(r.landings);
            texts[25] = QString::number(r.pax);
        }
        std::vector<El> cells;
        // A set tick wins over the text of the same column. All cells of a line share the height
        // 19, whichever kind they are.
        for (int c = 0; c < 27; ++c)
            cells.push_back(ticks[c] ? atlCell({}, {.child = atlTick(*ticks[c]), .flex = weights[c], .h = 19})
                                     : atlCell(texts[c], {.flex = weights[c], .h = 19}));
        flightItems.push_back(atlRow(std::move(cells)));
    }
    El flights = Pdf::column(std::move(flightItems), Pdf::Cross::stretch);

    // Notes, penalties, RVMS, security.
    El notesBlock = atlBlock("OPS. NOTES",
                             {Pdf::box({.child = txt(ctx.text("notes"), {.size = 6}), .height = 40,
                                        .padding = Pdf::Insets::all(2), .border = atlBorder, .borderWidth = 0.35,
                                        .expand = true})},
                             30);
    // The four boxes read the key with _1 to _4 appended, so "pen169" covers pen169_1 to pen169_4
    // under F1 to F4. Label and boxes use 9 and four times 2 shares, as the heading row does.
    const auto penaltyRow = [&](const QString& label, const QString& key) {
        std::vector<El> cells{atlCell(label, {.flex = 9, .h = 11, .size = 5.8})};
        for (int n = 1; n <= 4; ++n)
            cells.push_back(atlCell({}, {.child = atlTick(atlTrue(ctx, key + QLatin1Char('_') + QString::number(n))),
                                         .flex = 2, .h = 11}));
        return atlRow(std::move(cells));
    };
    El penaltiesBlock = atlBlock("PENALTIES",
                                 {atlRow({atlHcell("", 9), atlHcell("F1", 2), atlHcell("F2", 2), atlHcell("F3", 2),
                                          atlHcell("F4", 2)}),
                                  penaltyRow("AW169 TOM>4600 kg", "pen169"), penaltyRow("AW139 TOM>6400 kg", "pen139"),
                                  penaltyRow("AW139 START/STOP WIND>33kts", "penWind")},
                                 26);
    // Three equal bands stand over six equal cells, so each band covers one LH and RH pair. The
    // block is built without atlBlock because it has three titles instead of one.
    El rvmsBlock = Pdf::flexible(
        Pdf::column({atlRow({Pdf::flexible(atlBandEl("RVMS #1")), Pdf::flexible(atlBandEl("RVMS #2")),
                             Pdf::flexible(atlBandEl("RVMS #3"))}),
                     atlRow({atlHcell("LH"), atlHcell("RH"), atlHcell("LH"), atlHcell("RH"), atlHcell("LH"), atlHcell("RH")}),
                     atlRow({atlCell(ctx.text("rvms1lh"), {.h = 24}), atlCell(ctx.text("rvms1rh"), {.h = 24}),
                             atlCell(ctx.text("rvms2lh"), {.h = 24}), atlCell(ctx.text("rvms2rh"), {.h = 24}),
                             atlCell(ctx.text("rvms3lh"), {.h = 24}), atlCell(ctx.text("rvms3rh"), {.h = 24})})},
                    Pdf::Cross::stretch),
        34);
    El securityBlock = atlBlock("SECURITY CHECKS",
                                {atlRow({atlCell({}, {.child = atlTick(ctx.checked("security")), .h = 24}),
                                         atlCell(ctx.text("securityNote"), {.flex = 2, .h = 24})})},
                                14);
    El notesRow = atlSpread({notesBlock, penaltiesBlock, rvmsBlock, securityBlock});

    // Continuing airworthiness.
    std::vector<El> defectItems{atlBandEl("CONTINUING AIRWORTHINESS / MAINTENANCE RECORDS"),
                                atlRow({atlHcell("N.", 1), atlHcell("REPORT INCONVENIENCE", 9), atlHcell("DATE", 2),
                                        atlHcell("SIGNATURE", 2), atlHcell("MEASURES ADOPTED / NOTES", 12),
                                        atlHcell("DATE", 2), atlHcell("SIGN. & STAMP", 3)})};
    // The table is filled up with blank rows to five. More defects than that add rows, so none are
    // dropped, but the page grows by 13 pt for each.
    const qsizetype defectCount = std::max<qsizetype>(defects.size(), 5);
    for (qsizetype i = 0; i < defectCount; ++i) {
        const AtlDefectRow d = i < defects.size() ? defects[i] : AtlDefectRow{};
        defectItems.push_back(atlRow({atlCell(d.number, {.flex = 1, .h = 13}), atlCell(d.report, {.flex = 9, .h = 13}),
                                      atlCell(d.reportDate, {.flex = 2, .h = 13}),
                                      atlCell(d.reportSignature, {.flex = 2, .h = 13}),
                                      atlCell(d.measures, {.flex = 12, .h = 13}),
                                      atlCell(d.measuresDate, {.flex = 2, .h = 13}),
                                      atlCell(d.measuresSignature, {.flex = 3, .h = 13})}));
    }
    defectItems.push_back(atlRow({atlHcell("REMARKS", 2, 22), atlCell(ctx.text("remarks"), {.flex = 14, .h = 22}),
                                  atlHcell("COMPANY NAME", 3, 22), atlCell(ctx.text("company"), {.flex = 5, .h = 22}),
                                  atlHcell("PART-145 AUTH. N.", 3, 22), atlCell(ctx.text("part145"), {.flex = 3, .h = 22})}));
    El defectTable = Pdf::column(std::move(defectItems), Pdf::Cross::stretch);

    // Bottom row.
    std::vector<El> fluidItems{atlRow({atlHcell("N.", 1), atlHcell("FLUID TYPE", 3), atlHcell("DESTINATION", 4),
                                       atlHcell("QUANTITY", 2)})};
    // The line numbers are printed even when nothing is entered. Each line reads fl1_type,
    // fl1_dest and fl1_qty, and so on up to fl4.
    for (int n = 1; n <= 4; ++n)
        fluidItems.push_back(atlRow({atlCell(QString::number(n), {.flex = 1}),
                                     atlCell(ctx.text(QStringLiteral("fl%1_type").arg(n)), {.flex = 3}),
                                     atlCell(ctx.text(QStringLiteral("fl%1_dest").arg(n)), {.flex = 4}),
                                     atlCell(ctx.text(QStringLiteral("fl%1_qty").arg(n)), {.flex = 2})}));
    El fluidsBlock = atlBlock("UPLIFT FLUIDS", std::move(fluidItems), 26);

    // Builds one counter line by joining a counter name and the suffix, so "Prev" reads afHrsPrev,
    // e1HrsPrev and e1StartPrev. The suffix must match the field keys exactly.
    const auto hoursLine = [&](const QString& label, const QString& suffix) {
        const bool totalLine = suffix == QLatin1String("Total");
        std::vector<El> cells{atlHcell(label, 3), atlCell(ctx.text("afHrs" + suffix), {.flex = 3}),
                              atlCell(ctx.text("afLdgs" + suffix), {.flex = 3})};
        for (const char* e : {"e1", "e2"}) {
            const QString p = QString::fromLatin1(e);
            cells.push_back(atlCell(ctx.text(p + "Hrs" + suffix), {.flex = 3}));
            cells.push_back(atlCell(ctx.text(p + "Start" + suffix), {.flex = 3}));
            // IMP, N1 and N2 have a single value per engine, with no suffix in the key, and appear
            // on the total line. The other lines still add empty cells here, since leaving them
            // out would widen the remaining columns.
            cells.push_back(atlCell(totalLine ? ctx.text(p + "Imp") : QString(), {.flex = 2}));
            cells.push_back(atlCell(totalLine ? ctx.text(p + "N1") : QString(), {.flex = 2}));
            cells.push_back(atlCell(totalLine ? ctx.text(p + "N2") : QString(), {.flex = 2}));
        }
        return atlRow(std::move(cells));
    };
    // The band shares must equal the sums of the columns below: 9 for the airframe (3+3+3) and 12
    // for each engine (3+3+2+2+2). A column added or resized in one place has to be changed in the
    // bands, the headings and hoursLine alike.
    El hoursBlock = Pdf::flexible(
        Pdf::column({atlRow({Pdf::flexible(atlBandEl("AIRFRAME"), 9), Pdf::flexible(atlBandEl("ENG. #1"), 12),
                             Pdf::flexible(atlBandEl("ENG. #2"), 12)}),
                     atlRow({atlHcell("#", 3), atlHcell("HRS", 3), atlHcell("LDGS", 3), atlHcell("HRS", 3),
                             atlHcell("START", 3), atlHcell("IMP", 2), atlHcell("N1/CT", 2), atlHcell("N2/PT", 2),
                             atlHcell("HRS", 3), atlHcell("START", 3), atlHcell("IMP", 2), atlHcell("N1/CT", 2),
                             atlHcell("N2/PT", 2)}),
                     hoursLine("PREVIOUS", "Prev"), hoursLine("DAILY", "Day"), hoursLine("TOTAL", "Total")},
                    Pdf::Cross::stretch),
        48);
    std::vector<El> inspItems{atlRow({atlHcell("TYPE", 5), atlHcell("DUE AT", 3), atlHcell("DONE", 2)})};
    // Three inspections are always drawn. The done box needs a stored boolean true, so an
    // inspection that was never filled in shows an empty box.
    for (int n = 1; n <= 3; ++n)
        inspItems.push_back(
            atlRow({atlCell(ctx.text(QStringLiteral("ins%1_type").arg(n)), {.flex = 5, .h = 20}),
                    atlCell(ctx.text(QStringLiteral("ins%1_due").arg(n)), {.flex = 3, .h = 20}),
                    atlCell({}, {.child = atlTick(atlTrue(ctx, QStringLiteral("ins%1_done").arg(n))), .flex = 2, .h = 20})}));
    El inspBlock = atlBlock("NEXT SCHEDULED INSPECTIONS", std::move(inspItems), 26);
    El bottom = atlSpread({fluidsBlock, hoursBlock, inspBlock});

    const Pdf::PageFormat format = Pdf::PageFormat::a4Landscape(Pdf::Insets{18, 12, 18, 10});
    std::vector<Pdf::Section> sections;
    // The parts are listed in printing order with small fixed gaps. The generated note also reads
    // from ctx, so this has to run while the evaluation scope is still open.
    sections.push_back(FormDefs::singlePage(format, {header, Pdf::vgap(3), top, Pdf::vgap(2), certification, Pdf::vgap(3),
                                                     crew, Pdf::vgap(3), flights, Pdf::vgap(3), notesRow, Pdf::vgap(3),
                                                     defectTable, Pdf::vgap(3), bottom,
                                                     generatedNote(generatedLine(ctx))}));
    // The sections already hold their texts and ticks, so the scope can end here. It has to end
    // before the next co_await, or it would stay open while the coroutine is suspended in
    // rendering.
    scope.reset();
    co_return co_await renderFormSections(ctx, resources, std::move(sections));
}
