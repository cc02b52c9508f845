/*
 * Follows the weather briefing from stored reports to its status, file name and PDF. The weather
 * is a record of its own, reached through the duty's meteoId, and without it the station list
 * comes from the base. The helpers for times and report texts are tested on plain strings. The PDF
 * test relies on page order: the text comes first, then the charts, the radar image and the
 * low-level chart, each on a page of its own.
 */
#include "support/form_defs_fixture.h"

#include "forms/defs/meteo_report_form.h"

#include <gtest/gtest.h>

namespace {

struct MeteoFixture : FormDefsFixture {
    // Stores the weather and links it to the duty. Call it before briefing(), which finds the
    // weather through that link.
    void weather(JsonObject fields)
    {
        put("meteo", "meteo-1", fields);
        put("duty", dutyId, {{"meteoId", "meteo-1"}});
    }
    FormContext briefing() { return daily("meteo"); }
};

} // namespace

TEST(MeteoReportForm, WithoutWeatherTheBaseStationsAreListedAndFetchIsMissing)
{
    MeteoFixture f;
    // One code is in lower case and the other has spaces around it; both come out trimmed and in
    // capitals.
    f.put("base", "b1", {{"icaos", JsonArray{"limc", " LIME "}}});
    const FormContext ctx = f.briefing();
    EXPECT_EQ(ctx.text("stations"), "LIMC, LIME");
    FormStatus st = ctx.formType().status(ctx);
    // The whole list is compared, so the fetch time must be the one thing missing.
    EXPECT_EQ(st.missing, QStringList{"Weather and NOTAM: Fetched at"});
    const QString text = PdfFixture::flat(PdfFixture::textLayer(FormDefsFixture::pdfOf(ctx)));
    for (const char* expected : {"METEO e AIS", "METAR LIMC: not available", "TAF LIMC: not available",
                                 "METAR LIME: not available", "NOTAM (0)", "Not retrieved yet.", "not yet",
                                 "Page 1 of 1"})
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();

    // A base without stations is reported as a sentence of its own, not as "section: field".
    f.put("base", "b1", {{"icaos", JsonArray{}}});
    st = f.briefing().formType().status(f.briefing());
    EXPECT_TRUE(st.missing.contains("Base Trento has no ICAO stations configured")) << st.missing.join("|").toStdString();
}

TEST(MeteoReportForm, ReportTextsHelpers)
{
    // An offset is taken off, so 10:30+01:00 gives 0930Z. A time without a zone counts as local:
    // 11:30 in July is two hours ahead and gives 0930Z too. Text that is no time comes back as it
    // is, apart from "perm", which is put in capitals.
    EXPECT_EQ(MeteoReportForm::utc("2024-03-05T09:30:00Z"), "05/03/2024 0930Z");
    EXPECT_EQ(MeteoReportForm::utc("2024-03-05T10:30:00+01:00"), "05/03/2024 0930Z");
    EXPECT_EQ(MeteoReportForm::utc("2024-07-05T11:30:00"), "05/07/2024 0930Z"); // local summer time
    EXPECT_EQ(MeteoReportForm::utc("perm"), "PERM");
    EXPECT_EQ(MeteoReportForm::utc(""), "");
    EXPECT_EQ(MeteoReportForm::utc("soon"), "soon");
    // Control characters are removed, but tabs and line breaks stay.
    EXPECT_EQ(MeteoReportForm::ascii(QString("METAR\x07 LIRF\tX\r\n") + QChar(0x1F)), "METAR LIRF\tX\r\n");
    // Each change group starts an indented line. TEMPO directly after PROB30 belongs to that group
    // and stays on its line, and the outer spaces are trimmed.
    EXPECT_EQ(MeteoReportForm::formatTaf(" TAF LIRF 051100Z 0512/0618 18010KT 9999 FEW030 PROB30 TEMPO 0514/0518 4000 TSRA "
                                         "BECMG 0520/0522 VRB03KT FM051800 20005KT "),
              "TAF LIRF 051100Z 0512/0618 18010KT 9999 FEW030\n  PROB30 TEMPO 0514/0518 4000 TSRA\n  BECMG 0520/0522 "
              "VRB03KT\n  FM051800 20005KT");
    // Text that already has line breaks is not laid out again.
    EXPECT_EQ(MeteoReportForm::formatTaf("TAF A\nTEMPO B"), "TAF A\nTEMPO B");
    // A word that only starts like a group is not one.
    EXPECT_EQ(MeteoReportForm::formatTaf("TAF X TEMPORARY FM12"), "TAF X TEMPORARY FM12");
}

TEST(MeteoReportForm, FileNameUsesTheBaseCode)
{
    MeteoFixture f;
    // The file name takes its date and time from this moment and not from the fixture's now.
    const QDateTime at(QDate(2024, 3, 5), QTime(7, 15, 2), QTimeZone("Europe/Rome"));
    f.put("duty", "duty:act:2024-03-05:night", {{"activityId", "act"}, {"date", "2024-03-05"}, {"shift", "night"}});
    f.put("base", "b1", {{"code", "north"}});
    const FormContext night = *formContext(f.store, "form:meteo:duty:act:2024-03-05:night", f.now);
    // The base code is used as stored, in lower case, and the night shift adds a suffix. Without a
    // base the name starts with "base".
    EXPECT_EQ(night.formType().fileName(night, at), "north_2024-03-05_071502_MeteoeAIS_Night.pdf");
    f.put("activity", "act", {{"baseId", nullptr}});
    EXPECT_EQ(f.briefing().formType().fileName(f.briefing(), at), "base_2024-03-05_071502_MeteoeAIS.pdf");
}

TEST(MeteoReportForm, PdfPrintsReportsNotamsAndOneImagePagePerChart)
{
    MeteoFixture f;
    // Good and bad entries are mixed: LIPB has no reports, one notice is plain text, one chart is
    // a GIF, and two of the three low-level charts have an unreadable time or a blob that fails.
    f.weather({{"fetchedAt", "2024-03-05T05:40:00Z"},
               {"stations", JsonArray{"LIDT", "LIPB"}},
               {"metars", JsonObject{{"LIDT", "METAR LIDT 050540Z 00000KT CAVOK\x07 02/M03 Q1030"}}},
               {"tafs", JsonObject{{"LIDT", "TAF LIDT 050500Z 0506/0606 VRB03KT 9999 FEW040 BECMG 0512/0514 18008KT"}}},
               {"notams", JsonArray{JsonObject{{"location", "LIDT"}, {"number", "A0123/24"}, {"start", "2024-03-01T00:00:00Z"},
                                               {"end", "PERM"}, {"text", "RWY 18/36 CLSD"}},
                                    "not a notam"}},
               {"notamSource", "AIS Italia"},
               {"errors", JsonArray{"TAF LIPB timed out"}},
               {"charts", JsonArray{"chart-1", "gif", "chart-2"}},
               {"swll", JsonArray{JsonObject{{"blob", "chart-s1"}, {"validAt", "2024-03-05T06:00:00Z"}},
                                  JsonObject{{"blob", "chart-s2"}, {"validAt", "later"}},
                                  JsonObject{{"blob", "fail"}, {"validAt", "2024-03-05T09:00:00Z"}}}},
               {"radar", JsonObject{{"blob", "chart-radar"}, {"time", "2024-03-05T05:35:00Z"}, {"fetchedAt", "2024-03-05T05:36:00Z"}}}});
    f.input("form:meteo:" + f.dutyId, "manualNotams", "Crane 80 ft near the pad");
    const FormContext ctx = f.briefing();
    // The field keeps the stored ISO text; the conversion to the Z form happens in the PDF.
    EXPECT_EQ(ctx.text("fetchedAt"), "2024-03-05T05:40:00Z");
    // Missing reports for LIPB and the noted timeout do not keep the form from being ready.
    EXPECT_TRUE(ctx.formType().status(ctx).ready);
    // The sources are listed as form, duty and weather, in that order.
    EXPECT_EQ(MeteoReportForm::instance().sourceRecordIds(ctx), (QStringList{"form:meteo:" + f.dutyId, f.dutyId, "meteo-1"}));

    const QByteArray bytes = FormDefsFixture::pdfOf(ctx);
    PdfFixture::keep("meteo.pdf", bytes);
    // The text, two charts (the GIF left out), the radar page and one valid low-level chart;
    // the low-level fetch time is missing.
    const PdfFixture::Opened opened = PdfFixture::checkReport(bytes, 5);
    const QStringList pages = PdfFixture::pageTexts(bytes);
    ASSERT_EQ(pages.size(), 5);
    // The plain text notice is not counted, hence NOTAM (1). Local time in March is one hour
    // ahead, so 0540Z is shown as 06:40.
    const QString text = PdfFixture::flat(pages[0]);
    for (const char* expected :
         {"Base / activity", "HEMS Trento", "05/03/2024 - Day shift", "LIDT, LIPB", "05/03/2024 0540Z (local 06:40 05/03/2024)",
          "NOTAM: AIS Italia", "TAF LIPB timed out", "METAR LIDT 050540Z 00000KT CAVOK 02/M03 Q1030",
          "METAR LIPB: not available", "TAF LIPB: not available", "BECMG 0512/0514 18008KT", "NOTAM (1)", "A0123/24",
          "01/03/2024 0000Z - PERM", "RWY 18/36 CLSD", "Not retrieved: see the notes above.",
          "Radar image of 05/03/2024 0535Z around the base on the following page.", "Crane 80 ft near the pad",
          "Page 1 of 5"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // Index 3 is the radar page, after the text and the two charts; index 4 is the low-level
    // chart.
    EXPECT_TRUE(PdfFixture::flat(pages[3]).contains("Weather radar - Trento"));
    EXPECT_TRUE(PdfFixture::flat(pages[3]).contains("Retrieved 05/03/2024 0536Z"));
    EXPECT_TRUE(PdfFixture::flat(pages[4]).contains("Valid 05/03/2024 0600Z"));
    EXPECT_TRUE(PdfFixture::flat(pages[4]).contains(QString::fromUtf8("Retrieved - Source:"))) << pages[4].toStdString();
    EXPECT_EQ(opened.images[1], 1);
}
