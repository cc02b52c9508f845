/*
 * Builds the reports listed in a table of cases, reads the placed words back from each PDF and
 * expects no heading faults on one given page. A row holds a builder to be called later, so a
 * document is made only when the loop reaches its row. The builders set up their own fixtures,
 * which leaves no store shared between rows. The finished bytes go first to PdfFixture::keep,
 * under a name made from the report, and then through placedWords to headingFaults.
 */
#include "forms/form_pdf.h"
#include "medical/medical_pdf.h"
#include "personnel/statino_modern_pdf.h"
#include "personnel/statino_pdf.h"

#include "support/authority_fixture.h"
#include "support/form_defs_fixture.h"
#include "support/loadsheet_fixture.h"
#include "support/pdf_fixture.h"
#include "support/statino_fixture.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers a blob request with no value whatever the argument, so the loadsheet has to print its
// headings without any blob.
QCoro::Task<std::optional<QByteArray>> headingsNoBlob(QString) { co_return std::nullopt; }

QByteArray headingsPaycheck(bool modern)
{
    StatinoTestMonth fx(3, 3);
    // The conditional needs one common function pointer type, and the call below passes one
    // argument list to either, so both build functions must keep the same signature.
    const auto build = modern ? &StatinoModernPdf::build : &StatinoPdf::build;
    return build(PdfFixture::resources(), fx.store, QStringLiteral("u-p"), QStringLiteral("2025-03"), fx.month,
                 statinoTestBlob(statinoTestImage("PNG")));
}

// Takes the names from label(), so only the order gi, fi, tri and the hh:mm suffix are fixed here.
// A reworded category label needs no change in this list.
QStringList headingsTrainingHours()
{
    QStringList out;
    for (TngCategory c : {TngCategory::gi, TngCategory::fi, TngCategory::tri})
        out << label(c) + QStringLiteral(" hh:mm");
    return out;
}

} // namespace

// Every report with headings in table cells prints each heading whole (no word broken over
// two lines) and no line of a cell runs into its neighbour, read back from the text layer.
TEST(PdfHeadings, EveryReportPrintsItsTableHeadingsWhole)
{
    struct Case {
        const char* report;
        std::function<QByteArray()> build;
        // Counted from 0: the paycheck's training table, on the third page, is 2.
        int page;
        QStringList headings;
    };
    const QStringList statementDays{"GM", "SERVIZIO", "TIPOLOGIA DEL SERVIZIO", "DIARIA", "NOTE"};
    // QString reads a narrow literal as UTF-8, so the € sign matches only while this source is
    // stored in that encoding.
    const QStringList statementCosts{"DATA", "MOTIVAZIONE", "IMPORTO (€)", "KM", "NOTE"};
    const QStringList statementTraining =
        QStringList{"DATA", "TIPOLOGIA TRAINING", "APPLICANT"} + headingsTrainingHours();
    const auto authority = [] {
        AuthorityTestStore fx;
        return AuthorityPackagePdf::build(fx.fill(), {}, PdfFixture::resources(), authorityTestPng(Qt::black),
                                          authorityBuildTime);
    };
    // With atoForm set and the attachments cleared, the headings are looked for on the first page,
    // while the training report of the unchanged fill is read from page 2.
    const auto applicantForm = [] {
        AuthorityTestStore fx;
        AuthorityFill fill = fx.fill();
        fill.atoForm = true;
        fill.attachments.clear();
        return AuthorityPackagePdf::build(fill, {}, PdfFixture::resources(), authorityTestPng(Qt::black),
                                          authorityBuildTime);
    };
    const auto loadsheet = [] {
        LoadsheetFixture fx;
        fx.put("form", LoadsheetFixture::sheetId(fx.leg1), {{"formType", "loadsheet"}});
        const FormContext ctx = fx.sheet(fx.leg1);
        // Awaited here, while fx and ctx still exist. Handing the unfinished task to the caller
        // could leave it working on destroyed locals.
        return awaitTask(ctx.formType().buildPdf(ctx, PdfFixture::resources(), &headingsNoBlob));
    };
    const auto technicalLog = [] {
        FormDefsFixture f;
        return FormDefsFixture::pdfOf(f.daily("atl"));
    };
    const auto medical = [] {
        EntityFixture f;
        const MedicalSheet sheet(f.put("medicalSheet", "medical:chatMessage:m1:1",
                                       {{"patientNo", 1}, {"data", "2024-05-01"},
                                        {"monitoring", JsonArray{JsonObject{{"t", "10:15"}, {"spo2", "97"}}}}}));
        return MedicalSheetPdf::build(sheet, PdfFixture::resources(), std::nullopt, std::nullopt,
                                      QDateTime(QDate(2024, 5, 1), QTime(8, 0), QTimeZone::utc()));
    };
    // The plain statement spreads its tables over pages 0, 1 and 2, so it is built three times,
    // once for each row. The modern one has expenses and training together on page 1, so their two
    // heading lists are joined in one row.
    const Case cases[] = {
        {"paycheck attendance", [] { return headingsPaycheck(false); }, 0, statementDays},
        {"paycheck expenses", [] { return headingsPaycheck(false); }, 1, statementCosts},
        {"paycheck training", [] { return headingsPaycheck(false); }, 2, statementTraining + QStringList{"TOTALE ORE MENSILI"}},
        {"statement attendance", [] { return headingsPaycheck(true); }, 0, statementDays},
        {"statement expenses and training", [] { return headingsPaycheck(true); }, 1, statementCosts + statementTraining},
        {"applicant form", applicantForm, 0,
         {"Licence held", "PIC (hours)", "Tot", "Medical certificate", "Class", "Valid until", "Flight time on types held",
          "Last 12 months"}},
        {"training report", authority, 2, {"Item", "Result", "By, when (UTC)"}},
        {"loadsheet", loadsheet, 0,
         {"description", "mom kgmm", "True mass", "TOT PAX", "The Compiler", "The Pilot in Command/Commander"}},
        {"technical log", technicalLog, 0,
         {"DATE", "A/C TYPE", "REG. MARKS", "PAG", "OF", "HANDLER", "PIC ACCEPT. SIGN.", "FLUID TYPE", "MIXTURE RATIO",
          "COMPANY NAME", "A.C. NR.", "SIGN. & STAMP", "FLIGHT 1-2", "PART-M M.A.201(d)", "SIGNATURE",
          "PILOT IN COMMAND", "SECOND IN COMMAND", "OTHER PERSONNEL", "SIGNATURES", "LID N.", "VFR/N", "IFR", "LAST REM.",
          "DELTA REQ.", "UPLIFTED", "TOTAL ONBOARD", "DEP. LOC.", "BLOCK OFF", "ARRIVAL LOCATION", "BLOCK ON",
          "STICK TIMES", "BLOCK TIMES", "HEMS", "HHO", "HOFO", "NVIS", "LVTO", "HESLO", "ROT.", "LDG N.", "PAX N.",
          "PIC SIGN.", "REPORT INCONVENIENCE", "MEASURES ADOPTED / NOTES", "REMARKS", "PART-145 AUTH. N.",
          "DESTINATION", "QUANTITY"}},
        {"medical sheet", medical, 1, {"Orario", "PA", "FC", "FR", "SpO2", "GCS", "RTS"}},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = c.build();
        // Kept before the check, so the PDF is there to look at when a heading fails. Spaces
        // become hyphens: "paycheck attendance" gives headings-paycheck-attendance.pdf.
        PdfFixture::keep(QStringLiteral("headings-%1.pdf").arg(QString::fromLatin1(c.report).replace(u' ', u'-')), bytes);
        // An empty list is a pass. EXPECT lets the remaining reports run after a failure, and the
        // message names the report with one fault to a line.
        const QStringList faults = PdfFixture::headingFaults(PdfFixture::placedWords(bytes), c.page, c.headings);
        EXPECT_TRUE(faults.isEmpty()) << c.report << ":\n" << qPrintable(faults.join(QChar('\n')));
    }
}
