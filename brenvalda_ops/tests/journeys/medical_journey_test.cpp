// The doctor's day: the centre's mission of the duty with the patient it announced, the
// patient's sex and time of recovery, the medical sheet filled (a wrong date and time told and
// corrected, the page staying where she works), signed and printed, the patient's summary the
// crew sees; then the nurse's device holds the signed sheet, the pilot's only the patient.
#include "journey_harness.h"

#include "medical/med_sheet_fields.h"
#include "flight/medical_sheet.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "util/dates.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

using namespace Journey;

namespace {

class MedicalJourney : public JourneyTest {
protected:
    // Today's duty with her in the doctor's seat.
    const SyncRecord* todaysDuty()
    {
        const QString today = todayIso(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC));
        for (const SyncRecord* d : records(QStringLiteral("duty"))) {
            const JsonObject seat = d->map(QStringLiteral("crew.doctor"));
            if (d->str(QStringLiteral("date")) == today && seat.contains("userId") && seat.at("userId") == boost::json::value(person().userId))
                return d;
        }
        return nullptr;
    }
    // The first patient of the duty, as the mission tab lists it.
    const SyncRecord* summary()
    {
        const SyncRecord* duty = todaysDuty();
        for (const SyncRecord* s : records(QStringLiteral("medicalSummary")))
            if (duty && !s->isDeleted() && s->str(QStringLiteral("dutyId")) == duty->id && s->whole(QStringLiteral("patientNo")).value_or(1) == 1)
                return s;
        return nullptr;
    }
    const SyncRecord* sheet()
    {
        const SyncRecord* s = summary();
        if (!s) return nullptr;
        return repo().get(MedicalSheet::idFor(s->str(QStringLiteral("missionId")).value_or(QString()), 1));
    }
    // The page that scrolls the control of that name.
    QScrollArea* pageOf(const QString& name)
    {
        QWidget* w = find(name);
        for (QWidget* up = w ? w->parentWidget() : nullptr; up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up)) return area;
        return nullptr;
    }
    // Scrolls the page so that the control of that name shows, as she would before looking.
    void scrollTo(const QString& name)
    {
        if (QScrollArea* area = pageOf(name)) area->ensureWidgetVisible(find(name));
        UiTest::pump();
    }
};

} // namespace

TEST_P(MedicalJourney, TheSheetOfTheDaysPatientFilledSignedAndPrinted)
{
    const DevServer::DemoUser dora = company("dora.doctor");
    dutyNotStartedYet(dora);
    openProgram(dora);
    ASSERT_FALSE(HasFatalFailure());

    // The roster put her on today's duty at North Valley.
    go(QStringLiteral("today"));
    QWidget* start = findStartingWith(QStringLiteral("assigned-start-"));
    ASSERT_NE(start, nullptr) << "the roster's duty is not offered to start";
    click(start);
    ASSERT_TRUE(waitForMessage(QStringLiteral("started with the crew of the roster")));
    ASSERT_TRUE(waitFor([&] { return todaysDuty() != nullptr; })) << "no duty of hers today";

    // The centre's mission calls her: she reads it.
    QWidget* read = find(QStringLiteral("mission-alert-read"));
    ASSERT_NE(read, nullptr) << "the centre's mission does not call her";
    click(read);
    ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("mission-alert-read")) == nullptr; })) << "the mission alert stays";
    go(QStringLiteral("mission"));
    ASSERT_NE(find(QStringLiteral("mission-patients")), nullptr);
    screenshot(QStringLiteral("medical-mission-tab"));
    afterFirstStep();

    // The centre's patient is there; taken aboard, it gets its time of recovery and the sex,
    // for the loadsheet.
    openSection(QStringLiteral("mission-patients"));
    ASSERT_NE(find(QStringLiteral("patient-1")), nullptr) << "the patient the centre announced is not there";
    click(QStringLiteral("add-patient"));
    ASSERT_TRUE(waitFor([&] { return summary() && summary()->has(QStringLiteral("recoveredAt")); })) << "no patient aboard";
    EXPECT_EQ(visible(QStringLiteral("patient-2")), nullptr) << "boarding made a second patient of the centre's one";
    click(QStringLiteral("patient-1-sex-M"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("patient-1-weight")) == QStringLiteral("96 kg · standard"); }))
        << text(QStringLiteral("patient-1-weight")).toStdString();
    const QString scope = summary()->str(QStringLiteral("missionId")).value_or(QString());
    EXPECT_TRUE(scope.startsWith(QStringLiteral("chatMessage:"))) << "the patient belongs to the centre's mission";
    const QString sheetId = MedicalSheet::idFor(scope, 1);
    scrollTo(QStringLiteral("patient-1"));
    screenshot(QStringLiteral("medical-patient"));

    // Her sheet of the patient, prefilled from the duty and the mission.
    click(QStringLiteral("patient-1-sheet"));
    ASSERT_NE(find(QStringLiteral("med-info")), nullptr);
    ASSERT_TRUE(waitFor([&] { return sheet() && sheet()->str(QStringLiteral("medico")) == dora.name.c_str(); }))
        << "the sheet does not name her as the doctor";
    const QString today = todayIso(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC));
    EXPECT_EQ(sheet()->str(QStringLiteral("data")), today);
    EXPECT_FALSE(sheet()->str(QStringLiteral("numProgr")).value_or(QString()).isEmpty()) << "no progressive number of the centre";

    // A date and a time that do not exist are told at the field and change nothing.
    const auto field = [&](const char* key) { return QStringLiteral("med-%1-").arg(QLatin1String(key)) + sheetId; };
    type(field("data"), QStringLiteral("2026-02-31xyz"));
    ASSERT_TRUE(waitFor([&] { return visible(field("data") + QStringLiteral("-error")) != nullptr; })) << "no word on the impossible date";
    EXPECT_EQ(sheet()->str(QStringLiteral("data")), today);
    // Down the sheet, the page stays where she is when she leaves a field.
    scrollTo(field("oraArrivo"));
    QScrollArea* page = pageOf(field("oraArrivo"));
    ASSERT_NE(page, nullptr);
    const int place = page->verticalScrollBar()->value();
    EXPECT_GT(place, 0);
    type(field("oraArrivo"), QStringLiteral("25:99 xx"));
    ASSERT_NE(find(field("oraArrivo") + QStringLiteral("-error")), nullptr);
    EXPECT_FALSE(sheet()->has(QStringLiteral("oraArrivo")));
    screenshot(QStringLiteral("medical-sheet-wrong-date"));
    type(field("data"), today);
    type(field("oraArrivo"), toLocal(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC)).toString(QStringLiteral("HH:mm")));
    click(QStringLiteral("med-recupero-onsite"));
    ASSERT_TRUE(waitFor([&] { return sheet()->str(QStringLiteral("recupero")) == QStringLiteral("onsite"); })) << "the click went astray";
    EXPECT_EQ(page->verticalScrollBar()->value(), place) << "the sheet moved under her";
    ASSERT_TRUE(waitFor([&] { return visible(field("data") + QStringLiteral("-error")) == nullptr; }));

    // What she finds and does.
    type(field("nome"), QStringLiteral("Marco Pichler"));
    type(field("eta"), QStringLiteral("34"));
    type(field("peso"), QStringLiteral("82"));
    click(QStringLiteral("med-b5"));
    for (const char* chip : {"med-gcsEyes-4", "med-gcsVerbal-5", "med-gcsMotor-6"}) click(QString::fromLatin1(chip));
    click(QStringLiteral("med-p_immobiliz"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("med-gcs-total")) == QStringLiteral("GCS totale: 15"); }));
    ASSERT_TRUE(waitFor([&] { return sheet()->str(QStringLiteral("peso")) == QStringLiteral("82") && sheet()->flag(QStringLiteral("p_immobiliz")); }));
    screenshot(QStringLiteral("medical-sheet-filled"));

    midway();
    if (!visible(QStringLiteral("med-info"))) {
        go(QStringLiteral("mission"));
        openSection(QStringLiteral("mission-patients"));
        click(QStringLiteral("patient-1-sheet"));
        ASSERT_NE(find(QStringLiteral("med-info")), nullptr);
    }
    EXPECT_EQ(text(field("nome")), QStringLiteral("Marco Pichler")) << "the sheet kept what she wrote";

    // She signs it and prints it.
    click(QStringLiteral("med-sign"));
    ASSERT_TRUE(waitForText(QStringLiteral("Sign the medical sheet?")));
    click(QStringLiteral("dialog-action"));
    ASSERT_TRUE(waitFor([&] { return sheet() && MedicalSheet(*sheet()).isSigned(); })) << "the sheet is not signed";
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("med-info-text")).startsWith(QStringLiteral("Signed on ")); }));
    EXPECT_EQ(sheet()->str(QStringLiteral("signedBy")), dora.userId.c_str());
    click(QStringLiteral("med-pdf"));
    PdfViewScreen* pdf = nullptr;
    ASSERT_TRUE(waitFor([&] {
        for (PdfViewScreen* p : window()->findChildren<PdfViewScreen*>())
            if (p->isVisible()) pdf = p;
        return pdf != nullptr;
    })) << "no PDF of the sheet";
    EXPECT_TRUE(pdf->bytes().startsWith("%PDF"));
    EXPECT_EQ(pdf->fileName(), QStringLiteral("scheda-sanitaria_") + today + QStringLiteral("_p1.pdf"));
    screenshot(QStringLiteral("medical-sheet-pdf"));
    click(QStringLiteral("page-back"));
    click(QStringLiteral("page-back"));

    // The patient's summary takes the weight of her sheet; the sheet is no longer to fill.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("patient-1-weight")) == QStringLiteral("82 kg"); }))
        << text(QStringLiteral("patient-1-weight")).toStdString();
    EXPECT_TRUE(text(QStringLiteral("patient-1-recovered")).startsWith(QStringLiteral("Recovered ")));
    EXPECT_EQ(visible(QStringLiteral("still-sheet-") + scope + QStringLiteral("-1")), nullptr);
    EXPECT_EQ(summary()->real(QStringLiteral("ageYears")), 34);
    scrollTo(QStringLiteral("patient-1"));
    screenshot(QStringLiteral("medical-summary"));

    beforeLastStep();
    ASSERT_TRUE(settle()) << "the sheet did not reach the server";
    // The nurse of the duty finds the signed sheet and the patient on her device; the pilot,
    // the patient's sex and weight for the loadsheet, and no medical sheet.
    const auto demoUser = [&](const char* username) {
        for (const DevServer::DemoUser& u : seededCompany().users)
            if (u.username == username) return u;
        ADD_FAILURE() << "no demo user " << username;
        return DevServer::DemoUser{};
    };
    std::shared_ptr<ServiceTest::Device> nurse = linkedDevice(demoUser("carla.nurse").userId);
    const SyncRecord* herSheet = nurse->repo.get(sheetId);
    ASSERT_NE(herSheet, nullptr) << "the nurse of the duty is not served the sheet";
    EXPECT_TRUE(MedicalSheet(*herSheet).isSigned());
    EXPECT_EQ(herSheet->str(QStringLiteral("nome")), QStringLiteral("Marco Pichler"));
    closeDevice(nurse);
    std::shared_ptr<ServiceTest::Device> pilot = linkedDevice(demoUser("anna.pilot").userId);
    const SyncRecord* pilotsPatient = pilot->repo.get(MedicalSummary::idFor(scope, 1));
    ASSERT_NE(pilotsPatient, nullptr) << "the pilot does not see the patient";
    EXPECT_EQ(pilotsPatient->real(QStringLiteral("weightKg")), 82);
    EXPECT_EQ(pilot->repo.get(sheetId), nullptr) << "the pilot is served the medical sheet";
    closeDevice(pilot);
    finish();
}

INSTANTIATE_TEST_SUITE_P(Journeys, MedicalJourney, ::testing::Values(JourneyMode::online, JourneyMode::offline), modeName);
