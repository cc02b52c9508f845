/*
 * Draws the flight plan on one A4 portrait page from the top down: header boxes, flight log,
 * enroute grid, alternate and weather block, then the fuel table beside remarks and signature.
 * buildPdf awaits the commander's signature image first, then takes the log rows and fuel parts
 * from the form's static helpers and appends finished rows to one body vector, whose order is the
 * print order. The small ofp helpers wrap text in cells of fixed width and height. No table engine
 * lines the columns up, so the hand-written widths of each table row must add up to 506.4.
 */
#include "forms/defs/def_common.h"
#include "forms/defs/ofp_form.h"

using Pdf::El;

namespace {

// Dark fill behind white text in the bars and block titles; the light shade mostly marks cells
// that are printed empty.
const QColor ofpDark(0x1F, 0x2F, 0x4F);
const QColor ofpShade(0xE5, 0xE7, 0xEB);

El ofpBox(El child, double w, double h, Pdf::Alignment align = Pdf::Alignment::center(),
          std::optional<QColor> fill = std::nullopt, Pdf::Insets pad = Pdf::Insets{2, 1, 2, 1})
{
    return cellBox(std::move(child), {.alignment = align, .border = Qt::black, .fill = fill, .height = h, .padding = pad,
                                      .width = w});
}

// The default height of 18.5 suits a single line of 7.5 point text; the two-line headings of the
// enroute grid pass 31 instead.
El ofpHead(const QString& label, double w, double h = 18.5)
{
    return ofpBox(txt(label, {.align = Pdf::HAlign::center, .bold = true, .size = 7.5}), w, h);
}

El ofpBar(const QString& title, const QString& subtitle = {}, double w = 506.4)
{
    // Title and subtitle are two runs of one text, so they are centred together and share the
    // single permitted line. The space belongs to the subtitle run, so a bar without a subtitle
    // stays exactly centred.
    std::vector<Pdf::TextRun> runs{{title, {.size = 9, .bold = true, .color = Qt::white}}};
    if (!subtitle.isEmpty()) runs.push_back({QStringLiteral(" ") + subtitle, {.size = 7, .color = Qt::white}});
    return Pdf::box({.child = Pdf::text(Pdf::TextSpec{.runs = runs, .align = Pdf::HAlign::center, .maxLines = 1}),
                     .width = w, .height = 18, .fill = ofpDark, .alignment = Pdf::Alignment::center()});
}

El ofpLabelValue(const QString& label, const QString& value, double w, double h = 30)
{
    // The label keeps its natural height at the top and the value box takes what is left of the
    // cell, so the value is centred below the label and not in the whole cell. Two lines of value
    // are allowed, which gives long names room to wrap.
    return Pdf::box({.child = Pdf::column({txt(label, {.size = 6}),
                                           Pdf::flexible(Pdf::box({.child = txt(value, {.align = Pdf::HAlign::center,
                                                                                        .bold = true, .maxLines = 2,
                                                                                        .size = 9}),
                                                                   .alignment = Pdf::Alignment::center(),
                                                                   .expand = true}))},
                                          Pdf::Cross::stretch),
                     .width = w, .height = h, .padding = Pdf::Insets{2, 1, 2, 1}, .border = Qt::black,
                     .borderWidth = 0.75, .fillChild = true});
}

// Cells are aligned at the top and not stretched: each brings its own height, so cells meant to
// form one row have to be given the same one.
El ofpRow(std::vector<El> cells) { return Pdf::row(std::move(cells), Pdf::Cross::start); }

} // namespace

// This is a coroutine and takes ctx and resources by reference, which are not copied into its
// frame. The caller has to keep both alive until the task has finished, not merely until the call
// returns.
QCoro::Task<QByteArray> OfpForm::buildPdf(const FormContext& ctx, const PdfResources& resources, LoadBlob loadBlob) const
{
    const auto signature = co_await signatureImage(ctx, loadBlob, QStringLiteral("commander_sig"));
    const QList<QStringList> rows = logRows(ctx);
    QList<std::pair<QString, QString>> fuelRows;
    // The pair is turned round here: fuelParts gives key then label, while fuelRows holds label
    // then printed value.
    for (const auto& [key, label] : fuelParts()) fuelRows << std::pair{label, ctx.text(key)};
    // The total is read from its own field and not added up here, so the page shows what the form
    // holds even if that differs from the sum of the parts.
    fuelRows << std::pair{QStringLiteral("Total"), ctx.text("fuel.total")};

    std::vector<El> body;
    body.push_back(ofpRow({Pdf::box({.child = Pdf::image({.image = resources.logo, .alignment = Pdf::Alignment::centerLeft()}),
                                     .width = 122, .height = 29, .fillChild = true}),
                           Pdf::spacer(), txt(QStringLiteral("OMA 8.1.10"), {.bold = true, .size = 9})}));
    body.push_back(Pdf::vgap(3));
    // The revision is a literal here and is also spelled out in reference(), so both have to
    // change together.
    body.push_back(ofpRow({Pdf::hgap(96), txt(QStringLiteral("OPERATIONAL FLIGHT PLAN"), {.bold = true, .size = 15}),
                           Pdf::hgap(12), txt(QStringLiteral("Rev.01 - 06/2024"), {.size = 7})}));
    body.push_back(Pdf::vgap(6));
    // The five widths give 102.9 + 102.0 + 101.0 + 101.0 + 99.5 = 506.4, the width of the bars
    // below.
    body.push_back(ofpRow({ofpLabelValue("Date", PrintValues::dateText(ctx, "date"), 102.9),
                           ofpLabelValue("AC Type", ctx.text("acType"), 102.0),
                           ofpLabelValue("Reg. Marks", ctx.text("regMarks"), 101.0),
                           ofpLabelValue("LID #", ctx.text("lid"), 101.0),
                           ofpLabelValue("Operation", ctx.text("operation"), 99.5)}));
    // One line of the flight rules box: a ticked rule on the left and its altitude on the right.
    // Two of these lines, 15 high each, stand beside the 30 high crew boxes.
    const auto rule = [](const QString& a, bool on, const QString& b, const QString& value) {
        return Pdf::box({.child = ofpRow({txt(a, {.bold = true, .size = 7.5}), Pdf::hgap(4), checkBox(on, 8), Pdf::hgap(10),
                                          txt(b, {.bold = true, .size = 7.5}), Pdf::hgap(4), txt(value, {.size = 7.5})}),
                         .height = 15, .padding = Pdf::Insets{4, 3, 4, 0}, .expand = true});
    };
    body.push_back(ofpRow({ofpLabelValue("Commander", ctx.text("commander"), 153.7),
                           ofpLabelValue("Copilot/TCM", ctx.text("copilot"), 152.2),
                           Pdf::box({.child = Pdf::column({rule("VFR", ctx.checked("vfr"), "ALT", ctx.text("alt")),
                                                           Pdf::rule({.thickness = 0.75}),
                                                           rule("IFR", ctx.checked("ifr"), "MEA", ctx.text("mea"))},
                                                          Pdf::Cross::stretch),
                                     .width = 200.5, .height = 30, .border = Qt::black, .borderWidth = 0.75})}));
    body.push_back(ofpBar(QStringLiteral("FLIGHT LOG")));
    body.push_back(ofpRow({ofpHead("Fuel", 35), ofpHead("Route", 141.8), ofpHead("Time", 283.6), ofpHead("Pax", 46)}));
    // Used for the second heading row and for the data rows, and tied to the group headings above:
    // 2 x 70.9 = 141.8 for Route, 4 x 70.9 = 283.6 for Time and 15.2 + 15.5 + 15.3 = 46 for Pax. A
    // changed column needs its group changed too.
    const double widths[10] = {35, 70.9, 70.9, 70.9, 70.9, 70.9, 70.9, 15.2, 15.5, 15.3};
    const char* heads[10] = {"FOB", "From", "To", "Block-off", "Takeoff", "Landing", "Block-on", "A", "C", "I"};
    {
        std::vector<El> cells;
        for (int i = 0; i < 10; ++i) cells.push_back(ofpHead(QString::fromLatin1(heads[i]), widths[i]));
        body.push_back(ofpRow(std::move(cells)));
    }
    // Four rows take 4 x 20.3 = 81.2 of the page height, and each further leg takes another 20.3
    // from the free space above the closing note.
    for (const QStringList& r : rows) {
        std::vector<El> cells;
        // Columns 0 to 6 are centred and 7 to 9, the passenger counts, are left aligned. value(i)
        // returns an empty string past the end of the list, so a row with fewer than ten texts
        // still draws all its cells.
        for (int i = 0; i < 10; ++i)
            cells.push_back(ofpBox(txt(r.value(i), {.align = i >= 7 ? Pdf::HAlign::left : Pdf::HAlign::center, .size = 8}),
                                   widths[i], 20.3, i >= 7 ? Pdf::Alignment::centerLeft() : Pdf::Alignment::center()));
        body.push_back(ofpRow(std::move(cells)));
    }
    body.push_back(Pdf::vgap(2));
    body.push_back(ofpBar(QStringLiteral("FLIGHT PLAN"), QStringLiteral("(to be used only for enroute legs longer than 30 minutes)")));
    {
        // A group heading over its own sub-columns. The given w sizes only the upper cell, so the
        // part widths must add up to it, as in 45.6 + 45.9 = 91.5. Two levels of 15.5 make 31, the
        // height of the single headings in the same row.
        const auto sub = [](const QString& top, double w, std::vector<std::pair<QString, double>> parts) {
            std::vector<El> cells;
            for (const auto& [l, pw] : parts) cells.push_back(ofpHead(l, pw, 15.5));
            return Pdf::column({ofpHead(top, w, 15.5), ofpRow(std::move(cells))});
        };
        body.push_back(ofpRow({ofpHead("Checkpoint", 100.9, 31),
                               sub("Plan", 136.8, {{"TRK", 45.6}, {"DST", 45.6}, {"TAS", 45.6}}),
                               ofpHead("LEG\nTIME", 43, 31), ofpHead("TOT\nTIME", 43, 31),
                               sub("Estimated", 91.2, {{"ETA", 45.6}, {"FOB", 45.6}}),
                               sub("Actual", 91.5, {{"ATA", 45.6}, {"FOB", 45.9}})}));
    }
    const double planWidths[9] = {45.6, 45.6, 45.6, 43, 43, 45.6, 45.6, 45.6, 45.9};
    // Seven rows with no form values in them; only the last, i == 6, has a label. The nine plan
    // widths add up to 405.5 and the label column brings 100.9, which gives 506.4 again.
    for (int i = 0; i < 7; ++i) {
        std::vector<El> cells{ofpBox(txt(i == 6 ? QStringLiteral("Alternate") : QString(), {.bold = true, .size = 7.5}), 100.9,
                                     20.2)};
        for (double w : planWidths) cells.push_back(ofpBox(nullptr, w, 20.2, Pdf::Alignment::center(), ofpShade));
        body.push_back(ofpRow(std::move(cells)));
    }
    const double quarter[4] = {101.2, 101.2, 101.2, 101.9};
    // Builds the four cells to the right of a label, with content in the first and the other three
    // empty. The last is 101.9 wide instead of 101.2 so that the four reach 405.5, like the grid
    // above.
    const auto fourCells = [&](El first, double h, Pdf::Alignment align) {
        std::vector<El> cells;
        for (int i = 0; i < 4; ++i) cells.push_back(ofpBox(i == 0 ? first : nullptr, quarter[i], h, align));
        return cells;
    };
    {
        std::vector<El> cells{ofpBox(txt(QStringLiteral("LOCATION"), {.bold = true, .color = Qt::white, .size = 7.5}), 100.9,
                                     18.5, Pdf::Alignment::centerLeft(), ofpDark)};
        // The vector returned by fourCells is held by the loop for its whole run, so taking its
        // cells by reference is valid; they are then copied into the row.
        for (El& c : fourCells(txt(ctx.text("alternate"), {.size = 7.5}), 18.5, Pdf::Alignment::center())) cells.push_back(c);
        body.push_back(ofpRow(std::move(cells)));
    }
    {
        std::vector<El> cells{ofpBox(txt(QStringLiteral("MET data"), {.bold = true, .size = 7}), 100.9, 61,
                                     Pdf::Alignment::topLeft())};
        for (El& c : fourCells(txt(ctx.text("met"), {.size = 6.5}), 61, Pdf::Alignment::topLeft())) cells.push_back(c);
        body.push_back(ofpRow(std::move(cells)));
    }
    {
        std::vector<El> cells{ofpBox(txt(QStringLiteral("COM/NAV/\nClearance\n(IFR only)"), {.bold = true, .size = 7}), 100.9,
                                     61, Pdf::Alignment::centerLeft(), ofpShade)};
        for (El& c : fourCells(txt(ctx.text("comNav"), {.size = 6.5}), 61, Pdf::Alignment::topLeft())) cells.push_back(c);
        body.push_back(ofpRow(std::move(cells)));
    }
    std::vector<El> left{ofpRow({ofpBox(txt(QStringLiteral("FUEL PLAN Kg"), {.bold = true, .color = Qt::white, .size = 7.5}),
                                        100.9, 18.5, Pdf::Alignment::centerLeft(), ofpDark),
                                 ofpBox(nullptr, 50.6, 18.5), ofpBox(nullptr, 50.6, 18.5, Pdf::Alignment::center(), ofpShade)})};
    for (const auto& [label, value] : fuelRows) {
        // The total row is recognised by its label, so this text must match the one appended to
        // fuelRows above; otherwise its value loses the bold type.
        const bool total = label == QLatin1String("Total");
        left.push_back(ofpRow({ofpBox(txt(label, {.align = Pdf::HAlign::right, .bold = true, .size = 7.5}), 100.9, 19.5,
                                      Pdf::Alignment::centerRight()),
                               ofpBox(txt(value, {.align = Pdf::HAlign::center, .bold = total, .size = 8}), 50.6, 19.5),
                               ofpBox(nullptr, 50.6, 19.5, Pdf::Alignment::center(), ofpShade)}));
    }
    // Matches the fuel table on the left: one heading of 18.5 and 19.5 for each row. With eight
    // rows that is 8 x 19.5 + 18.5 = 174.5. Changing a height on the left without this line leaves
    // the two halves uneven.
    const double rightHeight = double(fuelRows.size()) * 19.5 + 18.5;
    // Three parts fill the right half. The note is 18.5 high, level with the fuel heading; the
    // signature strip is 39, level with the last two fuel rows; the remarks take the rest, in the
    // case of eight rows 174.5 - 18.5 - 39 = 117. The inner parts draw just the one edge that
    // separates them, since the outer box already has the frame. Its width of 304.3 completes the
    // 202.1 of the fuel table.
    El right = Pdf::box(
        {.child = Pdf::column({Pdf::box({.child = txt(ctx.text("loadsheetNote"), {.size = 6.5}), .height = 18.5,
                                         .padding = Pdf::Insets{3, 2, 3, 2}, .border = Qt::black, .borderWidth = 0.75,
                                         .left = false, .top = false, .right = false, .bottom = true,
                                         .alignment = Pdf::Alignment::centerLeft(), .expand = true}),
                               Pdf::flexible(Pdf::box({.child = Pdf::column({txt(QStringLiteral("Remarks:"), {.bold = true,
                                                                                                             .size = 7.5}),
                                                                             Pdf::vgap(3),
                                                                             txt(ctx.text("remarks"), {.size = 7})}),
                                                       .padding = Pdf::Insets{3, 2, 3, 2}, .expand = true})),
                               Pdf::box({.child = ofpRow({txt(QStringLiteral("Commander Signature"), {.bold = true,
                                                                                                      .size = 7.5}),
                                                          Pdf::hgap(30), signatureBox(signature, 32, 120)}),
                                         .height = 39, .padding = Pdf::Insets{3, 3, 3, 3}, .border = Qt::black,
                                         .borderWidth = 0.75, .left = false, .top = true, .right = false, .bottom = false,
                                         .alignment = Pdf::Alignment::centerLeft(), .expand = true})},
                              Pdf::Cross::stretch),
         .width = 304.3, .height = rightHeight, .border = Qt::black, .borderWidth = 0.75, .fillChild = true});
    body.push_back(ofpRow({Pdf::column(std::move(left)), right}));
    // Takes up the height that is left, which pushes the closing note to the bottom of the page.
    body.push_back(Pdf::spacer());
    body.push_back(generatedNote(generatedLine(ctx)));

    std::vector<Pdf::Section> sections;
    // A4 is about 595.3 points wide, so side margins of 44.3 leave about 506.7, just enough for
    // rows of 506.4. Wider margins would mean new widths throughout.
    sections.push_back(FormDefs::singlePage(Pdf::PageFormat::a4Portrait(Pdf::Insets{44.3, 15, 44.3, 30}), std::move(body)));
    co_return co_await renderFormSections(ctx, resources, std::move(sections));
}
