/*
 * Builds the weather and NOTAM briefing of a duty as a PDF, along with its input fields, file name
 * and list of missing items. The data comes from the weather record the duty points to, found
 * through meteoOf, and the absence of that record is a normal case that still gives a complete
 * text section. buildPdf first awaits the stored images, then lays out the text pages, then adds
 * one page for each image it could use. Times pass through meteoParse, so the text pages and the
 * image captions read and print them the same way.
 */
#include "forms/defs/meteo_report_form.h"

#include "forms/defs/def_common.h"
#include "model/json_members.h"
#include "model/lookups.h"
#include "model/meteo.h"
#include "util/dates.h"

#include <QRegularExpression>

using FormDefs::field;
using Pdf::El;

const MeteoReportForm& MeteoReportForm::instance()
{
    static const MeteoReportForm form;
    return form;
}

std::optional<Meteo> MeteoReportForm::meteoOf(const FormContext& ctx)
{
    // A context without a duty, a duty without a weather record id and a failed lookup all end as
    // an empty optional, so callers have one case to test.
    if (!ctx.duty()) return std::nullopt;
    const auto id = ctx.duty()->meteoId();
    if (!id) return std::nullopt;
    return Lookups::meteo(ctx.lookup(), *id);
}

QStringList MeteoReportForm::stations(const FormContext& ctx)
{
    // Once a weather record exists its own station list is used, even if the base's ICAO codes
    // differ by now; the base is consulted only when there is no record.
    if (const auto m = meteoOf(ctx)) return m->stations();
    const auto base = ctx.base();
    return base ? base->icaos() : QStringList{};
}

namespace {

std::optional<QDateTime> meteoParse(const QString& text)
{
    if (text.isEmpty()) return std::nullopt;
    QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid()) t = QDateTime::fromString(text, Qt::ISODate);
    if (!t.isValid()) return std::nullopt;
    // A text without an offset is parsed as the computer's local time. The same date and clock
    // time are rebuilt in localZone(), so the result doesn't depend on the time zone set on the
    // machine. Texts with "Z" or an offset keep their own.
    if (t.timeSpec() == Qt::LocalTime) t = QDateTime(t.date(), t.time(), localZone());
    return t;
}

// Goes through an ISO text so that utc() stays the one place that sets the printed format. The
// toUTC() call matters: the text then ends in "Z" and is not read back as local time.
QString meteoZulu(const QDateTime& t) { return MeteoReportForm::utc(t.toUTC().toString(Qt::ISODate)); }

QString meteoLocal(const QDateTime& t)
{
    // Both the hour and the date are taken from the converted value, because near midnight the
    // local date can differ from the UTC date.
    const QDateTime l = toLocal(t);
    return hhmm(l) + QLatin1Char(' ') + formDate(isoDate(l));
}

QString meteoZuluLocal(const QDateTime& t) { return meteoZulu(t) + QStringLiteral("  (local ") + meteoLocal(t) + QLatin1Char(')'); }

// A report's text; any other value as the form shows it.
QString meteoText(const JsonObject& map, std::string_view key)
{
    if (std::optional<QString> report = Meteo::reportText(map, key)) return *report;
    return FormDefs::plainText(JsonMembers::member(map, key));
}

// Shared by the notice on the text pages and the caption on the image pages, so both name the
// source in the same words.
const QString meteoSwllCredit = QStringLiteral("Aeronautica Militare (www.meteoam.it, SIGWX bassa quota)");
const QString meteoRadarCredit = QStringLiteral("Radar-DPC (Dipartimento della Protezione Civile), CC BY-SA 4.0");

} // namespace

QString MeteoReportForm::utc(const QString& text)
{
    // "2024-01-05T10:30:00Z" gives "05/01/2024 1030Z" and "perm" gives "PERM". Text that is not a
    // date is returned unchanged rather than dropped, so the reader still sees what the record
    // holds.
    if (text.isEmpty()) return {};
    if (text.compare(QLatin1String("PERM"), Qt::CaseInsensitive) == 0) return QStringLiteral("PERM");
    const auto t = meteoParse(text);
    if (!t) return text;
    const QDateTime u = t->toUTC();
    return u.toString(QStringLiteral("dd/MM/yyyy HHmm")) + QLatin1Char('Z');
}

QString MeteoReportForm::ascii(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Tab (9), line feed (10) and carriage return (13) are left out of the ranges and so
        // survive; formatTaf depends on the line breaks to recognise a report that is already laid
        // out. Characters above 31 pass through, non-ASCII ones included.
        if (u <= 8 || u == 11 || u == 12 || (u >= 14 && u <= 31)) continue;
        out += c;
    }
    return out;
}

QString MeteoReportForm::formatTaf(const QString& text)
{
    // A report that already has line breaks keeps its own layout and is not even trimmed.
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) return text;
    // The lookahead matches just the space before a change group, so the group itself stays in the
    // text when that space is replaced.
    static const QRegularExpression groups(QStringLiteral(" (?=(TEMPO|BECMG|PROB\\d{2}|FM\\d{6})\\b)"));
    static const QRegularExpression probTempo(QStringLiteral("(PROB\\d{2})\\n  TEMPO"));
    QString out = text.trimmed();
    // The order of the two replacements matters. "9999 PROB30 TEMPO 0512/0514" first becomes three
    // lines, with PROB30 and TEMPO apart; the second replacement joins them again, leaving "9999"
    // and an indented "PROB30 TEMPO 0512/0514".
    out.replace(groups, QStringLiteral("\n  "));
    out.replace(probTempo, QStringLiteral("\\1 TEMPO"));
    return out;
}

QString MeteoReportForm::fileName(const FormContext& ctx, const QDateTime& time) const
{
    // Without a base the name starts with "base", so it never begins with the underscore. Only the
    // night shift adds a suffix; a day shift has none.
    const auto base = ctx.base();
    return (base ? base->code() : QStringLiteral("base")) + QLatin1Char('_') + fileStamp(time) + QStringLiteral("_MeteoeAIS") +
           (ctx.shift() == Shift::night ? QStringLiteral("_Night") : QString()) + QStringLiteral(".pdf");
}

QStringList MeteoReportForm::extraMissing(const FormContext& ctx) const
{
    const auto base = ctx.base();
    if (!base || base->icaos().isEmpty())
        return {QStringLiteral("Base ") + (base ? base->name() : QString()) + QStringLiteral(" has no ICAO stations configured")};
    return {};
}

QStringList MeteoReportForm::sourceRecordIds(const FormContext& ctx) const
{
    // Adds the weather record to the ids the base class gives, since the PDF prints its contents
    // as well.
    QStringList ids = FormType::sourceRecordIds(ctx);
    if (ctx.duty())
        if (const auto id = ctx.duty()->meteoId()) ids << *id;
    return ids;
}

QList<SectionDef> MeteoReportForm::sections(const FormContext&) const
{
    // The one field here without a derived value. buildPdf reads it back by the key
    // "manualNotams", so the two must change together.
    FieldDef manual = field("manualNotams", "Additional NOTAM / AIS information", FieldKind::multiline);
    manual.hint = QStringLiteral("Paste NOTAMs or notes that should be part of the briefing");
    SectionDef section{.id = "meteo", .title = "Weather and NOTAM", .fields = {}, .editorKey = QStringLiteral("meteo_view")};
    section.fields = {field("stations", "Stations", FieldKind::info, false,
                            [](const FormContext& c) { return toJson(stations(c).join(QStringLiteral(", "))); }),
                      field("fetchedAt", "Fetched at", FieldKind::info, true,
                            [](const FormContext& c) -> Json {
                                const auto m = meteoOf(c);
                                return m ? FormDefs::textOrNull(m->fetchedAt()) : Json(nullptr);
                            }),
                      manual};
    return {section};
}

// This is a coroutine that keeps ctx and resources as references across its awaits, so the caller
// must keep both alive until the task has finished.
QCoro::Task<QByteArray> MeteoReportForm::buildPdf(const FormContext& ctx, const PdfResources& resources,
                                                  LoadBlob loadBlob) const
{
    const auto meteo = meteoOf(ctx);
    // An image that fails to load or decode is treated as absent, so one bad blob cannot stop the
    // briefing. The co_await has to be inside the try block, because that is where an error from
    // the fetch is thrown. The lambda captures by reference and must outlive its own coroutines,
    // which holds because each is awaited in this function.
    const auto load = [&](const QString& id) -> QCoro::Task<std::optional<QImage>> {
        try {
            co_return FormDefs::supportedImage(co_await loadBlob(id));
        } catch (...) {
            co_return std::nullopt;
        }
    };
    QList<QImage> charts;
    QList<std::pair<QImage, QDateTime>> swll;
    std::optional<QImage> radar;
    std::optional<QDateTime> radarTime;
    std::optional<QDateTime> radarFetched;
    std::optional<QDateTime> swllFetched;
    if (meteo) {
        for (const QString& id : meteo->charts())
            if (const auto img = co_await load(id)) charts << *img;
        // A chart is kept only with both an image and a readable validity time, because its page
        // prints that time in the caption. An entry with no blob id is skipped before anything is
        // loaded.
        for (const JsonObject& entry : meteo->swll()) {
            const QString blob = meteoText(entry, "blob");
            if (blob.isEmpty()) continue;
            const auto img = co_await load(blob);
            const auto valid = meteoParse(meteoText(entry, "validAt"));
            if (img && valid) swll << std::pair{*img, *valid};
        }
        swllFetched = meteoParse(meteo->swllFetchedAt());
        const JsonObject& r = meteo->radar();
        // The radar member may lack a blob or hold one that is not a string; radar then stays
        // empty, and the times below are still read independently.
        if (const auto it = r.find("blob"); it != r.end() && it->value().is_string())
            radar = co_await load(toQString(it->value().get_string()));
        radarTime = meteoParse(meteoText(r, "time"));
        radarFetched = meteoParse(meteoText(r, "fetchedAt"));
    }
    // Without a duty the form is printed as a day shift.
    const Shift shift = ctx.duty() ? ctx.duty()->shift() : Shift::day;
    const auto base = ctx.base();
    const QString baseName = base ? base->name() : QString();
    const QString mono = resources.theme().mono;

    const auto infoRow = [](const QString& label, const QString& value) {
        return Pdf::row({Pdf::box({.child = txt(label, {.bold = true, .size = 8.5}), .width = 95}),
                         Pdf::flexible(txt(value, {.size = 8.5}))});
    };
    const auto heading = [](const QString& t) {
        return Pdf::column({Pdf::vgap(8),
                            Pdf::box({.child = txt(t, {.bold = true, .color = Qt::white, .size = 10}),
                                      .padding = Pdf::Insets{4, 3, 4, 3}, .fill = QColor(0x0B, 0x2A, 0x5B), .expand = true}),
                            Pdf::vgap(4)},
                           Pdf::Cross::stretch);
    };
    const auto line = [](const QString& t) { return txt(t, {.size = 8.5}); };
    const auto monoText = [&](const QString& t, double size, bool bold = false) {
        return txt(t, {.bold = bold, .size = size, .family = mono});
    };

    const auto fetched = meteo ? meteoParse(meteo->fetchedAt()) : std::nullopt;
    const QStringList stationList = stations(ctx);
    const auto activity = ctx.activity();
    QString sources = QStringLiteral("METAR/TAF: aviationweather.gov");
    // The NOTAM source is added only when the record names one, so the row doesn't end in an empty
    // label.
    if (meteo && !meteo->notamSource().isEmpty()) sources += QStringLiteral("  -  NOTAM: ") + meteo->notamSource();
    std::vector<El> body{simpleHeader(resources, baseName, QStringLiteral("METEO e AIS")), Pdf::vgap(8),
                         infoRow("Base / activity", activity ? activity->displayName() : QString()),
                         infoRow("Duty", formDate(ctx.date()) + QStringLiteral(" - ") + label(shift) + QStringLiteral(" shift")),
                         infoRow("Stations", stationList.join(QStringLiteral(", "))),
                         infoRow("Retrieved", fetched ? meteoZuluLocal(*fetched) : QStringLiteral("not yet")),
                         infoRow("Sources", sources)};
    // The later notices that say "see the notes above" refer to this box, so it has to stay ahead
    // of them in the body.
    if (meteo && !meteo->errors().isEmpty()) {
        std::vector<El> lines;
        for (const QString& e : meteo->errors()) lines.push_back(txt(e, {.color = QColor(0xC6, 0x28, 0x28), .size = 7.5}));
        body.push_back(Pdf::vgap(6));
        body.push_back(Pdf::box({.child = Pdf::column(std::move(lines)), .padding = Pdf::Insets::all(4),
                                 .border = QColor(0xC6, 0x28, 0x28), .borderWidth = 0.75, .expand = true}));
    }
    body.push_back(heading(QStringLiteral("METAR / TAF")));
    // Every listed station gets both a METAR and a TAF line; a missing report is stated as "not
    // available" instead of leaving a gap that could be overlooked.
    for (const QString& code : stationList) {
        const QString metar = meteo ? meteoText(meteo->metars(), code.toStdString()) : QString();
        const QString taf = meteo ? meteoText(meteo->tafs(), code.toStdString()) : QString();
        body.push_back(monoText(code, 9, true));
        body.push_back(monoText(metar.isEmpty() ? QStringLiteral("METAR ") + code + QStringLiteral(": not available") : ascii(metar), 8));
        // ascii() runs first and keeps line breaks, so formatTaf can still tell a one-line report
        // from one already split.
        body.push_back(monoText(taf.isEmpty() ? QStringLiteral("TAF ") + code + QStringLiteral(": not available")
                                              : formatTaf(ascii(taf)),
                                8));
        body.push_back(Pdf::vgap(4));
    }
    // An empty list stands in for a missing record, so the heading shows 0; the line below it then
    // tells "none retrieved" apart from "not retrieved yet".
    const QList<JsonObject> notams = meteo ? meteo->notams() : QList<JsonObject>{};
    body.push_back(heading(QStringLiteral("NOTAM (%1)").arg(notams.size())));
    if (notams.isEmpty()) body.push_back(line(meteo ? QStringLiteral("No NOTAM retrieved.") : QStringLiteral("Not retrieved yet.")));
    for (const JsonObject& n : notams) {
        body.push_back(Pdf::box(
            {.child = Pdf::column({Pdf::row({monoText(meteoText(n, "location") + QStringLiteral("  ") + meteoText(n, "number"), 8, true),
                                             Pdf::spacer(),
                                             txt(utc(meteoText(n, "start")) + QStringLiteral("  -  ") + utc(meteoText(n, "end")),
                                                 {.size = 7})}),
                                   monoText(ascii(meteoText(n, "text")), 7.5)},
                                  Pdf::Cross::stretch),
             .padding = Pdf::Insets::all(3), .margin = Pdf::Insets{0, 0, 0, 3}, .border = QColor(0x9C, 0xA3, 0xAF),
             .borderWidth = 0.5, .expand = true}));
    }
    // No record, no retrieval time and no usable chart are three different situations with their
    // own wording. The number printed is that of the charts kept after loading, which is also the
    // number of SWLL pages added further down.
    body.push_back(heading(QStringLiteral("Low-level significant weather (SWLL)")));
    if (!meteo)
        body.push_back(line(QStringLiteral("Not retrieved yet.")));
    else if (!swllFetched)
        body.push_back(line(QStringLiteral("Not retrieved: see the notes above.")));
    else if (!swll.isEmpty())
        body.push_back(line(QString::number(swll.size()) +
                            QStringLiteral(" chart(s) valid from 2 hours before the duty starts until it ends, plus the chart "
                                           "around 2 hours after the start, on the following pages. Source: ") +
                            meteoSwllCredit + QLatin1Char('.')));
    else
        body.push_back(line(QStringLiteral("No SWLL chart is valid for this duty (from 2 hours before it starts until it ends) "
                                           "or published yet.")));
    // The test on radar and radarTime is the same one that decides whether the radar page is added
    // below. Keep the two alike, or the text would announce a page that isn't there.
    body.push_back(heading(QStringLiteral("Weather radar")));
    if (!meteo)
        body.push_back(line(QStringLiteral("Not retrieved yet.")));
    else if (!radar || !radarTime)
        body.push_back(line(QStringLiteral("No radar image was retrieved: see the notes above.")));
    else
        body.push_back(line(QStringLiteral("Radar image of ") + meteoZulu(*radarTime) +
                            QStringLiteral(" around the base on the following page. Source: ") + meteoRadarCredit +
                            QLatin1Char('.')));
    if (const QString manual = ctx.text("manualNotams"); !manual.isEmpty()) {
        body.push_back(heading(QStringLiteral("Additional NOTAM / AIS information")));
        body.push_back(monoText(ascii(manual), 8));
    }

    // One page format is shared by the text section and the image pages, so margins stay equal
    // throughout the document.
    const Pdf::PageFormat format = FormDefs::a4Portrait(28.9, 36, 44.6);
    Pdf::Section text;
    text.format = format;
    text.body = std::move(body);
    const QString generated = generatedLine(ctx);
    // The footer is a callback because the page number and page count are supplied for each page.
    // It captures the generated line by value and so needs nothing from this function's locals.
    text.footer = [generated](const Pdf::PageInfo& page) {
        return Pdf::row({Pdf::flexible(generatedNote(generated)),
                         txt(QStringLiteral("Page %1 of %2").arg(page.number).arg(page.count), {.size = 6})},
                        Pdf::Cross::end);
    };
    // Section order is page order: text, charts, radar, then SWLL. The notices above say
    // "following page", so the text section has to come first.
    std::vector<Pdf::Section> sections;
    sections.push_back(std::move(text));
    // These charts have no time or source of their own here, so each fills a page without a
    // caption.
    for (const QImage& chart : charts) sections.push_back(FormDefs::imagePage(chart, format));
    const auto imageEl = [](const QImage& img) {
        return Pdf::image({.image = img, .alignment = Pdf::Alignment::center(), .flex = 1});
    };
    // The image has flex 1 and takes the height left under the caption lines. The radar time must
    // exist because the caption dereferences it, while a missing retrieval time just leaves its
    // place blank.
    if (radar && radarTime)
        sections.push_back(FormDefs::singlePage(
            format,
            {txt(QStringLiteral("Weather radar - ") + baseName, {.bold = true, .size = 11}),
             txt(QStringLiteral("Radar image of ") + meteoZuluLocal(*radarTime), {.bold = true, .size = 9}),
             txt(QStringLiteral("Retrieved ") + (radarFetched ? meteoZuluLocal(*radarFetched) : QString()) +
                     QStringLiteral("  -  centred on the base (red cross)"),
                 {.size = 8}),
             txt(QStringLiteral("Source: ") + meteoRadarCredit, {.size = 8}),
             txt(QStringLiteral("For information only: radar data is processed in real time and not validated; coverage is "
                                "not uniform."),
                 {.size = 8}),
             txt(QStringLiteral("Light grey: covered by radar, no echoes. White: outside radar coverage. Colours: echo "
                                "intensity."),
                 {.size = 8}),
             Pdf::vgap(6), imageEl(*radar)}));
    for (const auto& [img, valid] : swll)
        sections.push_back(FormDefs::singlePage(
            format, {txt(QStringLiteral("SWLL - significant weather, low level"), {.bold = true, .size = 11}),
                     txt(QStringLiteral("Valid ") + meteoZuluLocal(valid), {.bold = true, .size = 9}),
                     txt(QStringLiteral("Retrieved ") + (swllFetched ? meteoZuluLocal(*swllFetched) : QString()) +
                             QStringLiteral("  -  Source: ") + meteoSwllCredit,
                         {.size = 8}),
                     Pdf::vgap(6), imageEl(img)}));
    co_return co_await renderFormSections(ctx, resources, std::move(sections));
}
