// The nurse's day: on her seat of today's duty, the centre's mission with the patient it
// announced there to take over (its time of recovery and sex), the medical sheet prefilled
// from the duty and the mission, filled (the patient's weight, a mark on the body, a row of
// monitoring, the scores), left and found again under "Still to fill in", signed and printed
// (the PDF read back); then the patient's summary the crew sees, the doctor's device with the
// signed sheet and the pilot's with the patient only.
#include "journey_harness.h"

#include "flight/flight_log.h"
#include "flight/medical_sheet.h"
#include "medical/med_sheet_fields.h"
#include "ui/shared/pdf/pdf_viewer.h"
#include "util/dates.h"

#include <QLineEdit>
#include <QScrollArea>

using namespace Journey;

namespace {

// Plays a nurse's duty day through the program's own window, checking each step both in what the
// screen shows and in the records the device holds. The helpers look up the duty, its patients and
// the sheet afresh at each call, so a wait can poll them until a click has taken effect. The duty
// leads to its patients, and the first patient's mission gives the sheet's id, which the helpers
// for the sheet and its fields then share. That id must therefore be set before either of them is
// used. At the end, devices of the doctor and the pilot are linked to compare what each one is
// served.
class NurseJourney : public JourneyTest {
protected:
    // Today's duty with her in the nurse's seat.
    const SyncRecord* todaysDuty()
    {
        // The day comes from the test's clock, not the machine's, so the duty is looked for on the
        // date the journey plays on.
        const QString today = todayIso(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC));
        for (const SyncRecord* d : records(QStringLiteral("duty"))) {
            // The seat may be empty or lack a user, so contains() is asked before at(), which
            // would throw on a missing key.
            const JsonObject seat = d->map(QStringLiteral("crew.nurse"));
            if (d->str(QStringLiteral("date")) == today && seat.contains("userId") && seat.at("userId") == boost::json::value(person().userId))
                return d;
        }
        // Null is an expected answer while the duty is not started; the test polls this method
        // until it turns non-null.
        return nullptr;
    }
    // The duty's live patients, as the mission tab lists them.
    QList<const SyncRecord*> patients()
    {
        // Without a duty of hers the list stays empty, so a caller sees no patients rather than
        // those of another duty. Deleted summaries are left out, which keeps the counts of
        // patients honest.
        QList<const SyncRecord*> out;
        const SyncRecord* duty = todaysDuty();
        for (const SyncRecord* s : records(QStringLiteral("medicalSummary")))
            if (duty && !s->isDeleted() && s->str(QStringLiteral("dutyId")) == duty->id) out.append(s);
        return out;
    }
    // A summary without a patient number counts as patient 1. Null when the duty has no such
    // patient.
    const SyncRecord* summary()
    {
        for (const SyncRecord* s : patients())
            if (s->whole(QStringLiteral("patientNo")).value_or(1) == 1) return s;
        return nullptr;
    }
    // Looked up anew at each call, so it shows the latest state. It can be null before the sheet
    // exists, which is why the first wait on it tests the pointer before reading.
    const SyncRecord* sheet() { return repo().get(sheetId_); }
    // Builds the control's name from the field's key and the sheet's id: field("peso") gives
    // "med-peso-" followed by the id. Call it only once sheetId_ is set.
    QString field(const char* key) const { return QStringLiteral("med-%1-").arg(QLatin1String(key)) + sheetId_; }
    // Climbs from the control's parent to the nearest scroll area and stops there, so only the
    // innermost page moves. With no such control or no scroll area around it, only the pending
    // events are run.
    void scrollTo(const QString& name)
    {
        QWidget* w = find(name);
        for (QWidget* up = w ? w->parentWidget() : nullptr; up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                area->ensureWidgetVisible(w);
                break;
            }
        UiTest::pump();
    }
    // The PDF viewer the window shows, waited for.
    PdfViewScreen* shownPdf()
    {
        // The outcome of the wait is dropped on purpose: on a timeout the pointer is still null,
        // and the caller asserts on that with its own message.
        PdfViewScreen* pdf = nullptr;
        (void)waitFor([&] {
            for (PdfViewScreen* p : window()->findChildren<PdfViewScreen*>())
                if (p->isVisible()) pdf = p;
            return pdf != nullptr;
        });
        return pdf;
    }
    // An unknown username marks the test as failed but does not stop it; the caller goes on with a
    // blank user.
    DevServer::DemoUser demoUser(const char* username)
    {
        for (const DevServer::DemoUser& u : seededCompany().users)
            if (u.username == username) return u;
        ADD_FAILURE() << "no demo user " << username;
        return {};
    }

    // Set once the patient's mission is known, before the sheet is opened.
    QString sheetId_;
};

} // namespace

// ASSERT is used where later steps could not go on without the result, EXPECT where the journey
// can continue and report more.
TEST_P(NurseJourney, TheCentresPatientTakenOverHerSheetSignedAndPrinted)
{
    const DevServer::DemoUser carla = company("carla.nurse");
    const DevServer::DemoUser dora = demoUser("dora.doctor");
    dutyNotStartedYet(carla);
    openProgram(carla);
    // A fatal failure inside a helper only returns from that helper, so it has to be checked here
    // to end the test.
    ASSERT_FALSE(HasFatalFailure());

    // The roster put her on today's duty at North Valley, in the nurse's seat; the centre's
    // mission calls her crew and she reads it.
    go(QStringLiteral("today"));
    // Found by the start of its name, as the rest of the name is not fixed here.
    QWidget* start = findStartingWith(QStringLiteral("assigned-start-"));
    ASSERT_NE(start, nullptr) << "the roster's duty is not offered to start";
    click(start);
    ASSERT_TRUE(waitForMessage(QStringLiteral("started with the crew of the roster")));
    ASSERT_TRUE(waitFor([&] { return todaysDuty() != nullptr; })) << "no duty of hers today";
    QWidget* read = find(QStringLiteral("mission-alert-read"));
    ASSERT_NE(read, nullptr) << "the centre's mission does not call her";
    click(read);
    ASSERT_TRUE(waitFor([&] { return visible(QStringLiteral("mission-alert-read")) == nullptr; })) << "the mission alert stays";

    // On the mission tab the patient the centre announced is there for her to take over.
    go(QStringLiteral("mission"));
    ASSERT_NE(find(QStringLiteral("mission-objective")), nullptr);
    EXPECT_TRUE(waitForText(QStringLiteral("Sport or leisure accident"))) << "the centre's mission is not shown";
    openSection(QStringLiteral("mission-patients"));
    ASSERT_NE(find(QStringLiteral("patient-1")), nullptr) << "the patient the centre announced is not there";
    ASSERT_NE(summary(), nullptr);
    // The mission's id, kept for the whole test: the sheet's id, the "still to fill" entry and the
    // pilot's lookup of the summary are all built from it and patient number 1.
    const QString scope = summary()->str(QStringLiteral("missionId")).value_or(QString());
    EXPECT_TRUE(scope.startsWith(QStringLiteral("chatMessage:"))) << "the patient belongs to the centre's mission";
    EXPECT_EQ(patients().size(), 1) << "the centre announced one patient";
    EXPECT_EQ(visible(QStringLiteral("no-patient")), nullptr) << "\"No patient\" offered for a mission with a patient";
    sheetId_ = MedicalSheet::idFor(scope, 1);
    screenshot(QStringLiteral("nurse-mission-tab"));
    afterFirstStep();

    // The patient is aboard now, a woman: her standard weight for the loadsheet.
    click(QStringLiteral("patient-1-recovered-now"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("patient-1-recovered")).startsWith(QStringLiteral("Recovered ")); }));
    // Checked before the next line dereferences the time, which is missing until the patient is
    // taken aboard.
    ASSERT_TRUE(summary() && MedicalSummary(*summary()).recoveredAt());
    // Kept in local time, as the card shows it, and compared again after signing: filling the
    // sheet must not shift the time of recovery.
    const QString recovered = toLocal(*MedicalSummary(*summary()).recoveredAt()).toString(QStringLiteral("HH:mm"));
    EXPECT_EQ(text(QStringLiteral("patient-1-recovered")), QStringLiteral("Recovered ") + recovered);
    click(QStringLiteral("patient-1-sex-F"));
    // The standard weight follows from the sex just chosen. The same 78 must appear prefilled on
    // the sheet, until she types the weighed 64.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("patient-1-weight")) == QStringLiteral("78 kg · standard"); }))
        << text(QStringLiteral("patient-1-weight")).toStdString();
    EXPECT_EQ(visible(QStringLiteral("patient-2")), nullptr);

    // Her sheet of the patient: the duty, the mission and the patient already on it.
    click(QStringLiteral("patient-1-sheet"));
    ASSERT_NE(find(QStringLiteral("med-info")), nullptr);
    // Opening the sheet leads to its record, so this waits for it to be there with her name; the
    // prefilled values below are then read without a further wait.
    ASSERT_TRUE(waitFor([&] { return sheet() && sheet()->str(QStringLiteral("infermiere")) == carla.name.c_str(); }))
        << "the sheet does not name her as the nurse";
    const QString today = todayIso(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC));
    EXPECT_EQ(sheet()->str(QStringLiteral("medico")), dora.name.c_str()) << "the doctor of her duty";
    EXPECT_EQ(sheet()->str(QStringLiteral("data")), today);
    EXPECT_EQ(sheet()->str(QStringLiteral("turno")), QStringLiteral("day"));
    EXPECT_EQ(sheet()->str(QStringLiteral("luogo")), QStringLiteral("Castelrotto - Alpe di Siusi"));
    EXPECT_EQ(sheet()->str(QStringLiteral("trasfA")), QStringLiteral("Bolzano hospital"));
    const QString reference = sheet()->str(QStringLiteral("numProgr")).value_or(QString());
    EXPECT_FALSE(reference.isEmpty()) << "no progressive number of the centre";
    auto* yellow = find<QAbstractButton>(QStringLiteral("med-criticita-yellow"));
    ASSERT_NE(yellow, nullptr);
    EXPECT_TRUE(yellow->isChecked()) << "the centre's colour code";
    ASSERT_TRUE(waitFor([&] {
        auto* female = visible<QAbstractButton>(QStringLiteral("med-sesso-F"));
        return female && female->isChecked();
    })) << "the patient's sex is not on the sheet";
    // The "auto" mark tells a value taken over from the patient from one she entered. Once she
    // types a weight, the mark on that field must be gone.
    EXPECT_NE(visible(QStringLiteral("med-sesso-auto")), nullptr) << "the sex is not marked as the patient's";
    EXPECT_EQ(text(field("peso")), QStringLiteral("78"));
    screenshot(QStringLiteral("nurse-sheet-prefilled"));

    // What she finds and does: her weight as weighed, a fractured leg, the scores, a reading.
    type(field("nome"), QStringLiteral("Giulia Ferrari"));
    type(field("eta"), QStringLiteral("27"));
    type(field("peso"), QStringLiteral("64"));
    click(QStringLiteral("med-b5"));
    click(QStringLiteral("med-c2"));
    scrollTo(QStringLiteral("body-front"));
    QWidget* front = find(QStringLiteral("body-front"));
    ASSERT_NE(front, nullptr);
    // The click assumes a figure twice as high as wide, centred across the widget and starting at
    // its top. In a widget of 300 by 400, w is min(300, 200) = 200, so the click lands at x = 50 +
    // 78 = 128 and y = 300, on a leg. Change these proportions together with the drawing, or the
    // mark may miss the body.
    const int w = std::min(front->width(), front->height() / 2);
    QTest::mouseClick(front, Qt::LeftButton, {}, QPoint((front->width() - w) / 2 + int(0.39 * w), int(0.75 * 2 * w)));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("body-count")) == QStringLiteral("1 mark"); })) << text(QStringLiteral("body-count")).toStdString();
    // Eyes 4, verbal 5 and motor 6 add up to the total of 15 checked below.
    for (const char* chip : {"med-gcsEyes-4", "med-gcsVerbal-5", "med-gcsMotor-6"}) click(QString::fromLatin1(chip));
    type(field("rtsRate"), QStringLiteral("16"));
    type(field("rtsSystolic"), QStringLiteral("125"));
    // The total needs the GCS as well as the two typed values: GCS 15, rate 16 and systolic 125
    // each score the full 4 points, which makes 12.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("med-rts-total")) == QStringLiteral("RTS totale: 12"); }))
        << text(QStringLiteral("med-rts-total")).toStdString();
    EXPECT_EQ(text(QStringLiteral("med-gcs-total")), QStringLiteral("GCS totale: 15"));
    scrollTo(QStringLiteral("mon-add"));
    click(QStringLiteral("mon-add"));
    ASSERT_NE(find(QStringLiteral("mon-0-pa-1")), nullptr) << "no row of monitoring";
    type(QStringLiteral("mon-0-pa-1"), QStringLiteral("125/80"));
    type(QStringLiteral("mon-0-fc-1"), QStringLiteral("96"));
    type(QStringLiteral("mon-0-spo2-1"), QStringLiteral("97"));
    click(QStringLiteral("med-p_o2"));
    click(QStringLiteral("med-p_immobiliz"));
    click(QStringLiteral("med-recupero-onsite"));
    // Waits for the stored record, not the controls, before she leaves the page. The row count is
    // tested before rows[0] is read, since the list may still be empty while polling.
    ASSERT_TRUE(waitFor([&] {
        const SyncRecord* s = sheet();
        const QList<JsonObject> rows = s ? MedicalSheet(*s).monitoring() : QList<JsonObject>();
        return s && s->str(QStringLiteral("peso")) == QStringLiteral("64") && s->str(QStringLiteral("recupero")) == QStringLiteral("onsite") &&
               MedicalSheet(*s).marks().size() == 1 && rows.size() == 1 && rows[0].contains("spo2");
    })) << "the sheet does not hold what she entered";
    EXPECT_EQ(visible(field("peso") + QStringLiteral("-auto")), nullptr) << "a weighed weight is hers, not the patient card's";
    screenshot(QStringLiteral("nurse-sheet-filled"));

    // She leaves the sheet unsigned; the tab tells her it is still to fill.
    click(QStringLiteral("page-back"));
    // The weight reaches the patient's card without signing, and "· standard" drops off because it
    // is now a weighed one.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("patient-1-weight")) == QStringLiteral("64 kg"); }))
        << "the patient does not take the weighed weight: " << text(QStringLiteral("patient-1-weight")).toStdString();

    // The path below starts again from the mission tab, so it does not rely on the page that was
    // open before.
    midway();
    go(QStringLiteral("mission"));
    openSection(QStringLiteral("mission-still"));
    click(QStringLiteral("still-sheet-") + scope + QStringLiteral("-1"));
    ASSERT_NE(find(QStringLiteral("med-info")), nullptr);
    EXPECT_EQ(text(field("nome")), QStringLiteral("Giulia Ferrari")) << "the sheet kept what she wrote";
    EXPECT_EQ(text(QStringLiteral("mon-0-pa-1")), QStringLiteral("125/80"));

    // She signs it and prints it.
    click(QStringLiteral("med-sign"));
    ASSERT_TRUE(waitForText(QStringLiteral("Sign the medical sheet?")));
    click(QStringLiteral("dialog-action"));
    ASSERT_TRUE(waitFor([&] { return sheet() && MedicalSheet(*sheet()).isSigned(); })) << "the sheet is not signed";
    EXPECT_EQ(sheet()->str(QStringLiteral("signedBy")), carla.userId.c_str());
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("med-info-text")).startsWith(QStringLiteral("Signed on ")); }));
    EXPECT_EQ(visible(QStringLiteral("med-sign")), nullptr) << "a signed sheet is offered for signing again";
    auto* name = find<QLineEdit>(field("nome"));
    ASSERT_NE(name, nullptr);
    // A signed sheet must still show its fields, but read-only.
    EXPECT_TRUE(name->isReadOnly()) << "she can still change a signed sheet";
    click(QStringLiteral("med-pdf"));
    PdfViewScreen* pdf = shownPdf();
    ASSERT_NE(pdf, nullptr) << "no PDF of the sheet";
    EXPECT_EQ(pdf->fileName(), QStringLiteral("scheda-sanitaria_") + today + QStringLiteral("_p1.pdf"));
    const QString printed = pdfText(pdf->bytes());
    // The time of signing is taken from the record and formatted as the print shows it, so the
    // stamp is compared with the stored moment and not with the present time.
    const std::optional<QDateTime> signedAt = FlightTime::parse(toJson(MedicalSheet(*sheet()).signedAt().value_or(QString())));
    ASSERT_TRUE(signedAt) << "no time of signing";
    const QString signedStamp = toLocal(*signedAt).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    // Each text is checked on its own, so one run names everything the PDF lacks. They cover
    // prefilled values, typed ones, the computed totals and the signature; "Giallo" is the yellow
    // code in the sheet's Italian.
    for (const QString& words : {QStringLiteral("SCHEDA SANITARIA - ELISOCCORSO"), QStringLiteral("n. progr. ") + reference,
                                 QStringLiteral("Giulia Ferrari"), QStringLiteral("Castelrotto - Alpe di Siusi"), QStringLiteral("Bolzano hospital"),
                                 QStringLiteral("Giallo"), QStringLiteral("64 kg"), QStringLiteral("GCS totale: 15"), QStringLiteral("RTS totale: 12"),
                                 QStringLiteral("125/80"), QString::fromStdString(carla.name),
                                 QStringLiteral("Firmata elettronicamente il ") + signedStamp})
        EXPECT_TRUE(printed.contains(words)) << "the PDF lacks \"" << words.toStdString() << "\"";
    EXPECT_FALSE(printed.contains(QStringLiteral("NON FIRMATA"))) << "the printed sheet reads unsigned";
    screenshot(QStringLiteral("nurse-sheet-pdf"));
    // The first step back closes the PDF, the second the sheet.
    click(QStringLiteral("page-back"));
    click(QStringLiteral("page-back"));

    // The patient's summary the crew sees; nothing left to fill for the patient.
    openSection(QStringLiteral("mission-patients"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("patient-1-weight")) == QStringLiteral("64 kg"); }))
        << text(QStringLiteral("patient-1-weight")).toStdString();
    EXPECT_EQ(text(QStringLiteral("patient-1-recovered")), QStringLiteral("Recovered ") + recovered);
    auto* female = find<QAbstractButton>(QStringLiteral("patient-1-sex-F"));
    EXPECT_TRUE(female && female->isChecked());
    // The same entry she opened the unsigned sheet from must have gone with the signature.
    EXPECT_EQ(visible(QStringLiteral("still-sheet-") + scope + QStringLiteral("-1")), nullptr) << "the signed sheet is still to fill";
    ASSERT_NE(summary(), nullptr);
    // Read here for the crew's view, and used again below to compare the time of recovery on the
    // pilot's device.
    const MedicalSummary mine(*summary());
    EXPECT_EQ(mine.sex(), QStringLiteral("F"));
    EXPECT_EQ(mine.weightKg(), 64);
    EXPECT_EQ(mine.ageYears(), 27);
    // Typing the weight must also clear the standard mark, not just replace the number.
    EXPECT_FALSE(mine.weightIsStandard());
    EXPECT_EQ(patients().size(), 1) << "a patient too many";
    scrollTo(QStringLiteral("patient-1"));
    screenshot(QStringLiteral("nurse-summary"));

    beforeLastStep();
    // The other devices get their records from the server, so her changes have to arrive there
    // before those devices are linked.
    ASSERT_TRUE(settle()) << "the sheet did not reach the server";
    // The doctor of the duty finds the sheet signed by the nurse; the pilot, the patient's
    // sex, weight and time aboard, and no medical sheet.
    std::shared_ptr<ServiceTest::Device> doctor = linkedDevice(dora.userId);
    const SyncRecord* hers = doctor->repo.get(sheetId_);
    ASSERT_NE(hers, nullptr) << "the doctor of the duty is not served the sheet";
    EXPECT_TRUE(MedicalSheet(*hers).isSigned());
    EXPECT_EQ(hers->str(QStringLiteral("signedBy")), carla.userId.c_str());
    EXPECT_EQ(hers->str(QStringLiteral("nome")), QStringLiteral("Giulia Ferrari"));
    closeDevice(doctor);
    std::shared_ptr<ServiceTest::Device> pilot = linkedDevice(demoUser("anna.pilot").userId);
    // The summary's id comes from the same mission and patient number as the sheet's, so the
    // pilot's record is found without searching.
    const SyncRecord* pilotsPatient = pilot->repo.get(MedicalSummary::idFor(scope, 1));
    ASSERT_NE(pilotsPatient, nullptr) << "the pilot does not see the patient";
    EXPECT_EQ(MedicalSummary(*pilotsPatient).weightKg(), 64);
    EXPECT_EQ(MedicalSummary(*pilotsPatient).sex(), QStringLiteral("F"));
    EXPECT_EQ(MedicalSummary(*pilotsPatient).recoveredAt(), mine.recoveredAt());
    // Together with the summary found above, this shows the pilot's device was served the patient
    // and that only the sheet is held back.
    EXPECT_EQ(pilot->repo.get(sheetId_), nullptr) << "the pilot is served the medical sheet";
    closeDevice(pilot);
    finish();
}

// Runs the whole journey twice, once online and once offline, with the same expectations for both.
INSTANTIATE_TEST_SUITE_P(Journeys, NurseJourney, ::testing::Values(JourneyMode::online, JourneyMode::offline), modeName);
