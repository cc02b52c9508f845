// A technical log and a flight plan filled by keyboard and mouse as a pilot fills them, signed,
// and previewed: the PDF is a real document whose pages show what was typed and whose data
// payload gives back the same records.
#include "support/screen_harness.h"
#include "today_fixture.h"

#include "model/ids.h"
#include "model/lookups.h"
#include "model/form_record.h"
#include "pdf/embed.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "ui/forms/form_editor.h"
#include "ui/widgets/signature_canvas.h"
#include "ui/widgets/auto_field.h"

#include <QTemporaryFile>
#include <QCheckBox>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Each test builds its own fixture, so both start from the same day duty with u-anna as commander,
// helicopter h-1 linked and a signature image on her user record. A form has to be shown with
// open() before the helpers that look up fields and buttons by name can reach them.
struct PilotPdfFixture : TodayFixture, UiTest::ScreenHarness {
    QString dutyId;

    PilotPdfFixture()
    {
        repo.patch("helicopter", "h-1", {{"model", "AW169"}});
        const auto activity = Lookups::activity(repo, "a-1");
        // The id comes first because the seat and the helicopter below are both attached to the
        // duty it names.
        dutyId = actions().ensureDuty(*activity, "2024-05-01", Shift::day);
        actions().takeSeat(*Lookups::duty(repo, dutyId), CrewRole::commander, *Lookups::person(repo, "u-anna"));
        repo.patch("duty", dutyId, {{"helicopterId", "h-1"}});
        // The stored image comes from a fresh canvas with no stroke drawn on it. With it on the
        // user record, the tests only click the sign button and never draw.
        repo.patch("user", "u-anna", {{"signature", toJson(repo.addBlob(SignatureCanvas().png(), "image/png"))}});
        signIn("u-anna");
    }
    FormEditorScreen* open(const QString& formId) { return show(new FormEditorScreen(repo, formId), 1000, 1400); }
    // Only a section carrying the section-complete marker is toggled. Clicking without that check
    // would close a section that is already open and hide its fields from type().
    void openSection(const QString& title)
    {
        // Sections with nothing left to fill start closed.
        if (maybe(QStringLiteral("section-complete/") + title)) click(QStringLiteral("section-toggle/") + title);
    }
    void type(const QString& name, const QString& text) { UiTest::typeIntoField(find<AutoField>(name), text, name); }
    // The title bar's offline preview, as the pilot opens it.
    QByteArray preview()
    {
        auto* button = find<QToolButton>("form-preview");
        EXPECT_TRUE(button);
        // EXPECT records the failure but lets the function run on, and a gtest ASSERT can't be
        // used in a function that returns a value. The empty bytes returned here then stop the
        // caller at its "%PDF" check.
        if (!button) return {};
        QTest::mouseClick(button, Qt::LeftButton);
        PdfViewScreen* viewer = nullptr;
        // The condition also assigns viewer. The cast gives null while another screen is on top of
        // the stack, so the wait ends once the PDF screen is there, and viewer stays null if it
        // never comes.
        UiTest::waitUntil([&] { return (viewer = qobject_cast<PdfViewScreen*>(stack->top())) != nullptr; }, 20000);
        EXPECT_TRUE(viewer);
        return viewer ? viewer->bytes() : QByteArray();
    }
};

// Returns an empty string when the file can't be opened or the PDF doesn't load, so a caller's
// contains() check fails instead of crashing.
QString pilotPdfText(const QByteArray& pdf)
{
    QTemporaryFile file;
    if (!file.open()) return {};
    file.write(pdf);
    // Closing flushes the bytes to disk before the document reads them by name. The file itself
    // stays until the QTemporaryFile is destroyed, which happens after doc because doc is declared
    // later.
    file.close();
    QPdfDocument doc;
    if (doc.load(file.fileName()) != QPdfDocument::Error::None) return {};
    QString text;
    // The line break keeps the last word of one page from running into the first word of the next.
    for (int i = 0; i < doc.pageCount(); ++i) text += doc.getAllText(i).text() + u'\n';
    return text;
}

// The records the payload carries, by id.
QHash<QString, SyncRecord> pilotPdfRecords(const QByteArray& pdf)
{
    // Stays empty when the PDF carries no payload. If an id came twice, the later record would
    // replace the earlier one.
    QHash<QString, SyncRecord> out;
    if (const auto payload = PdfData::extract(pdf))
        for (const SyncRecord& r : payload->records) out.insert(r.id, r);
    return out;
}

} // namespace

TEST(FormsPilotPdf, TheTechnicalLogFilledAndSignedReadsBackFromItsPdf)
{
    PilotPdfFixture f;
    const QString id = Ids::scopedForm("atl", f.dutyId);
    f.open(id);
    f.openSection("ATL page");
    f.type(id + "/atlNumber", "ATL-4711");
    f.openSection("Maintenance daily inspection");
    f.type(id + "/kit", "HEMS kit 2");
    f.openSection("Pilot pre-flight inspection and A/C acceptance");
    auto* partM = f.find<QCheckBox>(id + "/partM");
    ASSERT_TRUE(partM);
    // mouseClick aims at the centre by default, and a checkbox stretched wider than its label
    // doesn't react there. Eight pixels from the left at mid height lands on the box itself.
    QTest::mouseClick(partM, Qt::LeftButton, {}, QPoint(8, partM->height() / 2));
    UiTest::pump();
    f.click(id + "/pilot_sig/sign");
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.repo.get(id) && f.repo.get(id)->has("sig.pilot_sig"); }));
    // A copy taken after the signature has arrived, so that sig.pilot_sig is part of what the
    // payload is compared with.
    const SyncRecord stored = *f.repo.get(id);
    // Checked before the PDF is made: if the typing had not reached the record, the comparison
    // further down could match one absent value with another.
    ASSERT_EQ(stored.str("f.atlNumber"), "ATL-4711");
    ASSERT_TRUE(stored.flag("f.partM"));

    const QByteArray pdf = f.preview();
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_TRUE(pilotPdfText(pdf).contains("ATL-4711")) << "the typed page number is printed";
    const auto payload = PdfData::extract(pdf);
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->formId, id);
    EXPECT_EQ(payload->formType, "atl");
    const auto records = pilotPdfRecords(pdf);
    ASSERT_TRUE(records.contains(id));
    const SyncRecord back = records.value(id);
    for (const char* key : {"f.atlNumber", "f.kit", "f.partM", "sig.pilot_sig", "formType", "dutyId"})
        EXPECT_EQ(back[QString::fromLatin1(key)], stored[QString::fromLatin1(key)]) << key;
    const auto mark = SignatureMark::fromJson(back["sig.pilot_sig"]);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->userId, "u-anna");
    EXPECT_TRUE(records.contains(f.dutyId)) << "the duty the log draws on";
}

TEST(FormsPilotPdf, TheFlightPlanWithItsLegFilledAndSignedReadsBackFromItsPdf)
{
    PilotPdfFixture f;
    const QString flightId = f.actions().newFlight(*Lookups::duty(f.repo, f.dutyId));
    // first() needs a non-empty list, so this relies on newFlight giving the flight a leg at once.
    const QString leg = Lookups::legsOf(f.repo, flightId).first().id();
    // The flight's own id opens the form, whereas the technical log needs an id scoped to the
    // duty.
    f.open(flightId);
    // Leg fields are named by leg and key, for example "leg/<leg id>/takeoff", so they can't be
    // mixed up with fields of the flight itself.
    const auto name = [&](const char* key) { return "leg/" + leg + "/" + key; };
    f.type(name("lid"), "31");
    f.type(name("from"), "LIPB");
    f.type(name("to"), "Ospedale Nord");
    // Times are typed as four digits without a colon; 0955 is stored as "09:55", as checked below.
    f.type(name("blockOff"), "0955");
    f.type(name("takeoff"), "1000");
    f.type(name("landing"), "1040");
    f.type(name("blockOn"), "1045");
    f.type(name("fob"), "520");
    f.openSection("Remarks and signature");
    f.click(flightId + "/commander_sig/sign");
    ASSERT_TRUE(UiTest::waitUntil([&] { return f.repo.get(flightId) && f.repo.get(flightId)->has("sig.commander_sig"); }));
    const SyncRecord storedLeg = *f.repo.get(leg);
    ASSERT_EQ(storedLeg.str("blockOff"), "09:55");

    const QByteArray pdf = f.preview();
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString text = pilotPdfText(pdf);
    EXPECT_TRUE(text.contains("Ospedale Nord")) << "the leg's destination is printed";
    const auto records = pilotPdfRecords(pdf);
    ASSERT_TRUE(records.contains(flightId));
    ASSERT_TRUE(records.contains(leg)) << "the legs travel with the flight plan";
    const SyncRecord backLeg = records.value(leg);
    // These values sit on the leg record under plain keys, without the "f." prefix that the
    // technical log's inputs have.
    for (const char* key : {"lid", "from", "to", "blockOff", "takeoff", "landing", "blockOn", "fob"})
        EXPECT_EQ(backLeg[QString::fromLatin1(key)], storedLeg[QString::fromLatin1(key)]) << key;
    const auto mark = SignatureMark::fromJson(records.value(flightId)["sig.commander_sig"]);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->userId, "u-anna");
}
