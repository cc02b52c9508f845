/*
 * Drives the mission screen through its real widgets and checks each step twice where it can, in
 * the stored records and in the text or presence of the widgets that follow from them. Tests start
 * from a small struct that puts a user into a MedicalFixture, builds the screen over its repo and
 * lets the screen read the fixture's clock through a lambda. Records patched behind the screen's
 * back stand for news arriving from elsewhere, and the event loop is pumped before the result is
 * read. Widgets are found by object name, so those names, built from record ids, patient numbers
 * and cycle keys, are part of what is tested.
 */
#include "flight/hoist.h"
#include "forms/form_catalog.h"
#include "forms/form_type.h"
#include "flight/medical_sheet.h"
#include "medical_fixture.h"
#include "model/lookups.h"
#include "ui/mission/medical_sheet_screen.h"
#include "ui/mission/mission_screen.h"
#include "ui/shell/nav_table.h"
#include "services/ui_prefs.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/todo_badge.h"
#include "ui/widgets/weight_wheel.h"
#include "util/dates.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Yields nullptr both when no descendant has the name and when the one that has it is not a T,
// which is why a hidden feature can be tested by comparing with nullptr. The root itself must
// exist, since the search is a call on it.
template <typename T = QWidget>
T* missionNamed(QWidget* root, const QString& name)
{
    return root->findChild<T*>(name);
}

// A failed ASSERT leaves only this helper, so the calling test goes on after a missing button.
// Looking for QAbstractButton lets one helper press push buttons and tool buttons alike. The pump
// afterwards gives queued work a chance to run before the caller looks at the result.
void missionClick(QWidget* root, const QString& name)
{
    auto* button = missionNamed<QAbstractButton>(root, name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
    UiTest::pump();
}

// The screen's clock lambda captures this, so an instance has to stay where it was built. The
// fixture is a member and therefore complete before the constructor body uses its repo.
struct MissionTab {
    explicit MissionTab(const char* user)
    {
        // The user is set before the screen exists, so that its first build is already the one for
        // this role.
        f.repo.setUser(QString::fromLatin1(user));
        // Reads f.now at every call and not once, so a test can move the time after the screen is
        // built.
        screen = new MissionScreen(f.repo, [this] { return f.now; });
        stack = f.stackWith(screen);
    }
    // Parses the duty record anew at each call, so a list held by a test is a snapshot and must be
    // fetched again after a change. The duty d-1 has to exist, since the lookup result is
    // dereferenced unchecked.
    QList<HoistCycle> cycles() { return HoistCycles::of(*Lookups::duty(f.repo, QStringLiteral("d-1"))); }
    MedicalFixture f;
    MissionScreen* screen;
    PageStack* stack;
};

} // namespace

// Finds the section by id and not by position, so reordering the table does not break the test.
// The factory is checked before it is called, because calling an empty one would fail. Only the
// repo is given in the context, so the page has to be buildable from that alone.
TEST(MissionTab, ReachedFromNavigation)
{
    MedicalFixture f;
    const auto& table = Shell::navigationTable();
    const auto it = std::find_if(table.begin(), table.end(), [](const Shell::SectionSpec& s) { return s.id == u"mission"; });
    ASSERT_NE(it, table.end());
    ASSERT_TRUE(it->page);
    std::unique_ptr<QWidget> page(it->page(Shell::ShellContext{.repo = &f.repo}));
    EXPECT_NE(qobject_cast<MissionScreen*>(page.get()), nullptr);
}

// Follows one patient from the first tap to a signed sheet. No centre mission is involved, so the
// duty's own id serves as the mission id: the summary is medsum:d-1:1 and carries d-1 both as
// missionId and as dutyId.
TEST(MissionTab, DoctorRunsRescue)
{
    MissionTab t("u-doc");
    QWidget* s = t.screen;
    ASSERT_EQ(t.screen->dutyId(), "d-1");
    EXPECT_NE(missionNamed(s, "no-patient"), nullptr);
    missionClick(s, "add-patient");
    const SyncRecord* sum = t.f.repo.get("medsum:d-1:1");
    ASSERT_NE(sum, nullptr);
    EXPECT_EQ(sum->str("missionId"), "d-1");
    EXPECT_EQ(sum->str("dutyId"), "d-1");
    // Adding a patient by hand stamps the recovery time at once, unlike the patients announced by
    // the centre, who start without one.
    EXPECT_TRUE(sum->has("recoveredAt"));
    EXPECT_EQ(missionNamed(s, "no-patient"), nullptr);
    EXPECT_EQ(missionNamed<QPushButton>(s, "patient-1-recovered")->text(), "Recovered 10:00");

    missionClick(s, "patient-1-sex-F");
    EXPECT_EQ(missionNamed<QPushButton>(s, "patient-1-weight")->text(), "78 kg · standard");
    // The name is made of the mission id and the patient number, here d-1 and 1.
    EXPECT_NE(missionNamed(s, "still-sheet-d-1-1"), nullptr) << "the unsigned sheet is still to fill";
    if (QWidget* line = missionNamed(s, "still-sheet-d-1-1")) {
        auto* title = line->findChild<QLabel*>(QStringLiteral("still-sheet-title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("<b>Medical sheet · Patient 1</b>"));
        EXPECT_NE(line->findChild<IconLabel*>(), nullptr) << "the line leads on with its chevron";
    }

    missionClick(s, "add-hoist-descent");
    missionClick(s, "add-hoist-ascent");
    QList<HoistCycle> cycles = t.cycles();
    ASSERT_EQ(cycles.size(), 2);
    EXPECT_TRUE(cycles[0].down);
    EXPECT_EQ(cycles[0].ord, 1);
    EXPECT_FALSE(cycles[1].down);
    EXPECT_EQ(cycles[1].ord, 2);
    auto* hoist = missionNamed(s, "mission-hoist");
    EXPECT_NE(hoist->findChild<QLabel*>(), nullptr);
    const QImage shot = s->grab().toImage();
    shot.save(UiTest::screenshotDir() + "/mission_tab_doctor.png");
    EXPECT_FALSE(shot.isNull());
    // The key is copied out of the snapshot taken before the click. Only the descent goes; the
    // ascent, second in the list until now, becomes its only entry.
    missionClick(s, "hoist-" + cycles[0].key + "-remove");
    cycles = t.cycles();
    ASSERT_EQ(cycles.size(), 1);
    EXPECT_FALSE(cycles[0].down);

    missionClick(s, "patient-1-sheet");
    ASSERT_EQ(t.stack->depth(), 2);
    auto* sheet = qobject_cast<MedicalSheetScreen*>(t.stack->top());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->sheetId(), "medical:d-1:1");
    // The sheet writes its own record after opening, so the loop has to run before that record is
    // read; without it the lookup could still come back empty.
    UiTest::pump(10);
    EXPECT_EQ(t.f.repo.get("medical:d-1:1")->str("sesso"), "F") << "the sheet takes the patient's sex";
    // The signature is written straight into the record, without the sheet's own signing steps,
    // because only the effect on the mission screen matters here: the owed line goes away once the
    // sheet is signed.
    t.f.repo.patch("medicalSheet", "medical:d-1:1", {{"signedAt", "2024-05-01T08:30:00.000Z"}, {"signedBy", "u-doc"}});
    t.stack->pop();
    UiTest::pump(10);
    EXPECT_EQ(missionNamed(s, "still-sheet-d-1-1"), nullptr) << "a signed sheet is done";
}

// The role hides the sheet button and the line for the owed sheet, but adding a patient, choosing
// the sex and recording hoist cycles all stay open to the pilot. With M the standard weight is 96
// kg, against 78 kg for F in the doctor's test.
TEST(MissionTab, PilotSeesNoMedicalData)
{
    MissionTab t("u-pil");
    QWidget* s = t.screen;
    missionClick(s, "add-patient");
    ASSERT_NE(missionNamed(s, "patient-1"), nullptr);
    EXPECT_EQ(missionNamed(s, "patient-1-sheet"), nullptr) << "no medical sheet for the pilot";
    EXPECT_EQ(missionNamed(s, "still-sheet-d-1-1"), nullptr);
    missionClick(s, "patient-1-sex-M");
    EXPECT_EQ(missionNamed<QPushButton>(s, "patient-1-weight")->text(), "96 kg · standard") << "the weight is for everybody";
    missionClick(s, "add-hoist-descent");
    EXPECT_EQ(t.cycles().size(), 1);
    const QImage shot = s->grab().toImage();
    shot.save(UiTest::screenshotDir() + "/mission_tab_pilot.png");
    EXPECT_FALSE(shot.isNull());
}

// Covers the two ways to end up without a patient: saying so for the whole mission, and removing
// one that was added.
TEST(MissionTab, NoPatientAndRemoval)
{
    MissionTab t("u-nur");
    QWidget* s = t.screen;
    missionClick(s, "no-patient");
    // The statement is kept on the duty under a key that ends in the mission id, so it holds for
    // one mission and not for the whole duty. Undo removes the key instead of storing false, hence
    // the has check below.
    EXPECT_TRUE(t.f.repo.get("d-1")->flag("noPatient.d-1"));
    EXPECT_NE(missionNamed(s, "no-patient-set"), nullptr);
    missionClick(s, "no-patient-undo");
    EXPECT_FALSE(t.f.repo.get("d-1")->has("noPatient.d-1"));

    missionClick(s, "add-patient");
    // Opening the sheet is what creates medical:d-1:1. It is left unsigned on purpose, so that the
    // removal below has a sheet to take along.
    missionClick(s, "patient-1-sheet");
    UiTest::pump(5);
    ASSERT_NE(t.f.repo.get("medical:d-1:1"), nullptr);
    t.stack->pop();
    UiTest::pump(5);
    missionClick(s, "patient-1-remove");
    // Removal asks first. The dialog is searched from the window because it need not be a
    // descendant of the screen.
    auto* dialog = t.f.window->findChild<AskDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->actionButton()->click();
    UiTest::pump(10);
    // A removed record can still be fetched by its id and is only marked as deleted. Patient 1
    // therefore stays known, and the next one added gets number 2.
    EXPECT_TRUE(t.f.repo.get("medsum:d-1:1")->isDeleted());
    EXPECT_TRUE(t.f.repo.get("medical:d-1:1")->isDeleted()) << "the unsigned sheet goes with the patient";
    missionClick(s, "add-patient");
    EXPECT_NE(t.f.repo.get("medsum:d-1:2"), nullptr) << "a removed number is not used again";
}

// The same open screen is used first as a nurse and then as a creator, so the test also shows that
// the demo button appears when the user changes, without building a new screen.
TEST(MissionTab, DemoPatientsForCreatorsAlternateWomanAndMan)
{
    MissionTab t("u-nur");
    QWidget* s = t.screen;
    // The search is limited to this section because the hoist section has a demo button with the
    // same object name.
    auto* none = missionNamed(s, "mission-patients");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->findChild<QPushButton*>(QStringLiteral("generate-test-data")), nullptr) << "a nurse gets no demo button";
    missionClick(s, "no-patient");
    auto* mark = missionNamed(s, "no-patient-set");
    ASSERT_NE(mark, nullptr);
    auto* tick = mark->findChild<IconLabel*>();
    ASSERT_NE(tick, nullptr) << "the line carries its check";
    EXPECT_EQ(tick->iconName(), QStringLiteral("check_circle"));
    missionClick(s, "no-patient-undo");

    t.f.person("u-cre", "Cora", "Crea", JsonArray{"creator"});
    // The creator takes the nurse's seat on d-1 before becoming the current user, so the duty on
    // screen is one of their own.
    t.f.repo.patch("duty", "d-1", {{"crew.nurse", JsonObject{{"userId", "u-cre"}}}});
    t.f.repo.setUser(QStringLiteral("u-cre"));
    UiTest::pump(10);
    // The button is looked up again in each round, since a click changes the patients and may
    // replace the widgets of the section. Each click adds one patient.
    for (int k = 0; k < 2; ++k) {
        auto* demo = missionNamed(s, "mission-patients")->findChild<QPushButton*>(QStringLiteral("generate-test-data"));
        ASSERT_NE(demo, nullptr);
        demo->click();
        UiTest::pump(10);
    }
    // One row for each click, in order: the first gives a woman of 68 kg, the second a man of 84
    // kg. The weight sits in overrideKg while weightAuto is set as well, and the recovery lies 720
    // seconds, so 12 minutes, before the fixture's clock.
    const struct {
        const char* id;
        const char* sex;
        int kg;
    } expected[] = {{"medsum:d-1:1", "F", 68}, {"medsum:d-1:2", "M", 84}};
    for (const auto& e : expected) {
        const SyncRecord* sum = t.f.repo.get(QString::fromLatin1(e.id));
        ASSERT_NE(sum, nullptr) << e.id;
        EXPECT_EQ(sum->str("missionId"), "d-1");
        EXPECT_EQ(sum->str("sex"), QString::fromLatin1(e.sex)) << e.id;
        EXPECT_EQ(sum->number("overrideKg"), Number(e.kg)) << e.id;
        EXPECT_TRUE(sum->flag("weightAuto")) << e.id;
        EXPECT_EQ(MedicalSummary(*sum).recoveredAt(), t.f.now.toUTC().addSecs(-720)) << e.id;
    }
    auto* badge = missionNamed<QLabel>(s, "patient-2-badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->text(), QStringLiteral("2"));
}

namespace {

// A mission of the duty's base sent ten minutes ago announcing that many patients.
void announcingMission(MedicalFixture& f, const QString& id, int patients, FieldChanges extra)
{
    // The message goes to the chat of base b-1 and is dated 600 seconds before the fixture's
    // clock. The patient count sits inside the mission object, while the fields that tie the
    // mission to a duty are left to the caller.
    FieldChanges c{{"chatId", "base:b-1"}, {"kind", "mission"}, {"from", "u-oc"},
                   {"at", toJson(f.now.toUTC().addSecs(-600).toString(Qt::ISODateWithMs))},
                   {"mission", JsonObject{{"baseId", "b-1"}, {"type", "Cardiac"}, {"patients", patients}}}};
    // Applied after the common fields; the tests use it to say who took the mission (takenBy) or
    // which duty it is meant for (dutyId).
    for (const auto& [k, v] : extra) c.set(k, v);
    f.repo.patch("chatMessage", id, c);
    UiTest::pump(10);
}

// A missing subtitle comes back as a readable text, so a failed comparison shows what happened.
// The patients section itself must be on screen, as the label is searched from it.
QString patientsSubtitle(QWidget* screen)
{
    auto* label = missionNamed<QLabel>(missionNamed(screen, "mission-patients"), "section-subtitle");
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

// A mission taken by duty d-1 moves the screen's scope from the duty to the chat message, and the
// summaries are then keyed by the message id. With two patients announced, numbers 1 and 2 exist
// before the crew presses anything.
TEST(MissionTab, ThePatientsTheCentreAnnouncedAreThereToTakeOver)
{
    MissionTab t("u-nur");
    QWidget* s = t.screen;
    const QString m = QStringLiteral("chatMessage:m-1");
    announcingMission(t.f, m, 2, {{"takenBy", JsonObject{{"userId", "u-pil"}, {"dutyId", "d-1"}}}});
    ASSERT_EQ(t.screen->scope(), m);
    for (int n : {1, 2}) {
        const SyncRecord* sum = t.f.repo.get(MedicalSummary::idFor(m, n));
        ASSERT_NE(sum, nullptr) << "patient " << n << " of the centre is not there";
        EXPECT_EQ(sum->str("missionId"), m);
        EXPECT_EQ(sum->str("dutyId"), "d-1");
        EXPECT_EQ(sum->whole("patientNo"), n);
        // These fields have to stay empty until the crew fills them in; a preset recovery time
        // would claim a rescue that nobody has recorded.
        EXPECT_FALSE(sum->has("recoveredAt") || sum->has("sex") || sum->has("weightKg")) << "only what the centre said";
        EXPECT_NE(missionNamed(s, QStringLiteral("patient-%1").arg(n)), nullptr);
    }
    EXPECT_EQ(patientsSubtitle(s), "2 patients");
    EXPECT_EQ(missionNamed(s, "no-patient"), nullptr);
    EXPECT_NE(missionNamed(s, "still-sheet-" + m + "-2"), nullptr) << "each announced patient owes a sheet";

    // The crew finds one patient only: the other is removed and stays so.
    missionClick(s, "patient-2-remove");
    auto* dialog = t.f.window->findChild<AskDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->actionButton()->click();
    UiTest::pump(10);
    // The deleted summary keeps its id taken, so filling up to the announced count must neither
    // revive number 2 nor, as checked below, create a number 3 in its place.
    EXPECT_TRUE(t.f.repo.get(MedicalSummary::idFor(m, 2))->isDeleted()) << "the removed patient came back";
    EXPECT_EQ(missionNamed(s, "patient-2"), nullptr);
    // One patient is left of two announced, so the subtitle names both numbers. While they agreed
    // it was just "2 patients".
    EXPECT_EQ(patientsSubtitle(s), "1 patient · the centre announced 2");
    EXPECT_EQ(t.f.repo.get(MedicalSummary::idFor(m, 3)), nullptr);
}

// Each block builds its own fixture, so nothing of the first mission is left for the second.
TEST(MissionTab, NoAnnouncedPatientsOfAnotherDutysMissionOrAfterNoPatient)
{
    {
        // Waiting at the base, but the centre meant it for another duty.
        MissionTab t("u-nur");
        announcingMission(t.f, "chatMessage:m-2", 3, {{"dutyId", "d-2"}});
        // The message still becomes the scope although it names duty d-2. Showing a mission and
        // creating its patients are separate decisions, and only the second depends on the duty.
        ASSERT_EQ(t.screen->scope(), "chatMessage:m-2");
        EXPECT_EQ(t.f.repo.get(MedicalSummary::idFor("chatMessage:m-2", 1)), nullptr);
        EXPECT_EQ(missionNamed(t.screen, "patient-1"), nullptr);
    }
    {
        // The crew said the mission had no patient before the announcement reached the device.
        MissionTab t("u-nur");
        t.f.repo.patch("duty", "d-1", {{MedicalNeeds::noPatientKey("chatMessage:m-3"), Json(true)}});
        announcingMission(t.f, "chatMessage:m-3", 1, {{"takenBy", JsonObject{{"userId", "u-pil"}, {"dutyId", "d-1"}}}});
        EXPECT_EQ(t.f.repo.get(MedicalSummary::idFor("chatMessage:m-3", 1)), nullptr);
        EXPECT_NE(missionNamed(t.screen, "no-patient-set"), nullptr);
    }
}

// The number of sheets owed depends on the crew's "no patient", the count announced by the centre
// and the patients recorded.
TEST(MissionTab, SheetsOwed)
{
    struct Case {
        bool said;
        std::optional<int> announced;
        int recorded;
        int owed;
    };
    // With nothing known, one sheet is owed. "No patient" or an announced 0 brings that to none.
    // Otherwise the larger count wins: 2 announced with 1 recorded owes 2. Recorded patients
    // outweigh the crew's statement, so 4 recorded owe 4 even after it, and a negative
    // announcement counts as none given.
    for (const Case& c : {Case{false, std::nullopt, 0, 1}, Case{true, std::nullopt, 0, 0}, Case{false, 0, 0, 0},
                          Case{false, 2, 1, 2}, Case{true, 3, 4, 4}, Case{false, -1, 0, 1}})
        EXPECT_EQ(MedicalNeeds::due(c.said, c.announced, c.recorded), c.owed)
            << c.said << " " << c.announced.value_or(-9) << " " << c.recorded;
}

// A value entered by hand sits beside the standard weight and does not replace it. After choosing
// M, 96 kg is standard; picking 84 stores overrideKg and drops the word "standard", while the hint
// still names 96. Reset removes the field, and the 96 comes back.
TEST(MissionTab, PatientWeightAndRecoveryTimeByHand)
{
    MissionTab t("u-pil");
    QWidget* s = t.screen;
    missionClick(s, "add-patient");
    missionClick(s, "patient-1-sex-M");
    missionClick(s, "patient-1-weight");
    auto* ask = t.f.window->findChild<AskDialog*>();
    ASSERT_NE(ask, nullptr);
    auto* wheel = ask->findChild<WeightWheel*>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->value(), 96) << "starts at the weight shown";
    wheel->setValue(84);
    ask->actionButton()->click();
    UiTest::pump(10);
    EXPECT_EQ(t.f.repo.get("medsum:d-1:1")->real("overrideKg"), 84.0);
    EXPECT_EQ(missionNamed<QPushButton>(s, "patient-1-weight")->text(), "84 kg");
    EXPECT_EQ(missionNamed<QLabel>(s, "patient-1-weight-typed")->text(), "Weight typed by the crew (the medic wrote 96 kg)");
    missionClick(s, "patient-1-weight-reset");
    EXPECT_FALSE(t.f.repo.get("medsum:d-1:1")->has("overrideKg"));
    EXPECT_EQ(missionNamed<QPushButton>(s, "patient-1-weight")->text(), "96 kg · standard");

    missionClick(s, "patient-1-recovered");
    auto* edit = t.f.window->findChild<QTimeEdit*>(QStringLiteral("ask-time-edit"));
    ASSERT_NE(edit, nullptr);
    // The picker opens at the stored time, shown as local time.
    EXPECT_EQ(edit->time(), QTime(10, 0));
    edit->setTime(QTime(9, 35));
    t.f.window->findChild<AskDialog*>()->actionButton()->click();
    UiTest::pump(10);
    // Only the time of day is picked. The date stays 1 May 2024, and 09:35 is read in the local
    // zone before being stored as UTC, so the expected value is built the same way.
    EXPECT_EQ(MedicalSummary(*t.f.repo.get("medsum:d-1:1")).recoveredAt(), QDateTime(QDate(2024, 5, 1), QTime(9, 35), localZone()).toUTC());
    EXPECT_EQ(missionNamed<QPushButton>(s, "patient-1-recovered")->text(), "Recovered 09:35");
}

namespace {

// The rescue duty with a recorded flight on a leg of its flight plan and two patients whose
// numbers do not start at 1.
struct HoistTab {
    HoistTab()
    {
        // Everything the screen reads is in place before it is built: the leg joins the recorded
        // flight fl-1 to the flight plan ofp-7, and the preferences name fl-1 as the recorded one.
        f.repo.setUser(QStringLiteral("u-nur"));
        f.repo.patch("flightLog", "fl-1", {{"startedAt", "2024-05-01T08:00:00.000Z"}});
        f.repo.patch("form", "ofp-7", {{"formType", "ofp"}, {"dutyId", "d-1"}, {"createdAt", "2024-05-01T06:00:00Z"}});
        f.repo.patch("leg", "l-1", {{"dutyId", "d-1"}, {"flightLogId", "fl-1"}, {"flightId", "ofp-7"}, {"index", 0}});
        // Numbers 2 and 3 differ from the positions 0 and 1, so a mix-up between number and
        // position shows up in the tests.
        for (int n : {2, 3})
            f.repo.patch("medicalSummary", QStringLiteral("medsum:d-1:%1").arg(n),
                         {{"missionId", "d-1"}, {"dutyId", "d-1"}, {"patientNo", n}});
        prefs.linkFlight(QStringLiteral("fl-1"));
        screen = new MissionScreen(f.repo, [this] { return f.now; }, nullptr, &prefs);
        f.stackWith(screen);
    }
    QList<HoistCycle> cycles() { return HoistCycles::of(*Lookups::duty(f.repo, QStringLiteral("d-1"))); }
    BottomSheet* sheet() { return f.window->findChild<BottomSheet*>(); }
    // Finds the button anew at each call, so the text is the current one even if the row was
    // rebuilt. The row of the given cycle must be on screen.
    QString who(const HoistCycle& c) { return missionNamed<QPushButton>(screen, "hoist-" + c.key + "-who")->text(); }
    // Opens the who sheet of the first cycle.
    void askWho()
    {
        // There must be at least one cycle, as the first is taken without a check.
        missionClick(screen, "hoist-" + cycles()[0].key + "-who");
        ASSERT_NE(sheet(), nullptr);
    }
    // Must stay ahead of prefs, which is built from this fixture's repo; members are initialised
    // in the order they are declared.
    MedicalFixture f;
    UiPrefs prefs{f.repo};
    MissionScreen* screen = nullptr;
};

} // namespace

// A cycle gets its flight by following a chain: the linked flight log fl-1, the leg that names it,
// and that leg's flightId ofp-7. A break at either link leaves the cycle without a flight, yet it
// is still recorded and numbered.
TEST(MissionHoist, NewCyclesTakeTheFlightPlanFlightOfTheRecordedFlight)
{
    HoistTab t;
    missionClick(t.screen, "add-hoist-descent");
    ASSERT_EQ(t.cycles().size(), 1);
    EXPECT_EQ(t.cycles()[0].flight, "ofp-7");
    EXPECT_EQ(t.cycles()[0].ord, 1);

    // A leg without its flight-plan flight, and then no recorded flight at all: no flight.
    t.f.repo.patch("leg", "l-1", {{"flightId", Json()}});
    // The leg still belongs to the recorded flight here, but its flightId is now null, so the
    // fallback must not be the flight log's own id.
    missionClick(t.screen, "add-hoist-ascent");
    t.prefs.linkFlight(std::nullopt);
    UiTest::pump();
    missionClick(t.screen, "add-hoist-descent");
    const QList<HoistCycle> cycles = t.cycles();
    ASSERT_EQ(cycles.size(), 3);
    EXPECT_EQ(cycles[1].flight, std::nullopt);
    EXPECT_EQ(cycles[2].flight, std::nullopt);
    EXPECT_EQ(cycles[2].ord, 3);
}

// Uses times around midnight, where a wrong date would show. Whole cycles are compared, so a
// change to the direction, the order, the flight or the person would fail as well.
TEST(MissionHoist, TheTimeChipAndSetToNowChangeOnlyTheTime)
{
    HoistTab t;
    t.f.now = QDateTime(QDate(2024, 5, 1), QTime(23, 50), localZone());
    missionClick(t.screen, "add-hoist-descent");
    missionClick(t.screen, "add-hoist-ascent");
    const HoistCycle first = t.cycles()[0];
    missionClick(t.screen, "hoist-" + first.key + "-time");
    auto* edit = t.f.window->findChild<QTimeEdit*>(QStringLiteral("ask-time-edit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->time(), QTime(23, 50)) << "starts at the cycle's time";
    // Picking 00:05 for a cycle at 23:50 keeps 1 May, so the cycle moves back by 23 hours 45
    // minutes and not on to the next day. It also stays first in the list although its time has
    // changed.
    edit->setTime(QTime(0, 5));
    t.f.window->findChild<AskDialog*>()->actionButton()->click();
    UiTest::pump(10);
    QList<HoistCycle> cycles = t.cycles();
    ASSERT_EQ(cycles.size(), 2);
    HoistCycle expected = first;
    expected.at = QDateTime(QDate(2024, 5, 1), QTime(0, 5), localZone()).toUTC();
    EXPECT_EQ(cycles[0], expected) << "same date, same order, every other field kept";
    EXPECT_EQ(missionNamed<QPushButton>(t.screen, "hoist-" + first.key + "-time")->text(), "00:05");

    // A cancelled picker writes nothing.
    missionClick(t.screen, "hoist-" + first.key + "-time");
    t.f.window->findChild<AskDialog*>()->cancelButton()->click();
    UiTest::pump(10);
    EXPECT_EQ(t.cycles()[0], expected);

    // Now the clock is past midnight. Unlike the picker, "Set to now" takes the whole instant, so
    // the date changes to 2 May too.
    t.f.now = QDateTime(QDate(2024, 5, 2), QTime(0, 20), localZone());
    missionClick(t.screen, "hoist-" + first.key + "-now");
    expected.at = t.f.now.toUTC();
    EXPECT_EQ(t.cycles()[0], expected);
    EXPECT_EQ(missionNamed<QPushButton>(t.screen, "hoist-" + first.key + "-now")->text(), "Set to now");
}

// Checks what the sheet offers, then what each choice stores and shows.
TEST(MissionHoist, WhoIsHoisted)
{
    HoistTab t;
    missionClick(t.screen, "add-hoist-descent");
    const HoistCycle first = t.cycles()[0];
    EXPECT_EQ(t.who(first), "Who is hoisted?");

    t.askWho();
    // Name and text are joined in the order of the sheet's children, so one comparison covers the
    // options, their labels and their order. The patients are numbered 2 and 3 in their records
    // but offered as positions 0 and 1, labelled "Patient 1" and "Patient 2".
    QStringList offered;
    for (auto* b : t.sheet()->findChildren<QPushButton*>()) offered << b->objectName() + "=" + b->text();
    EXPECT_EQ(offered, QStringList({"hoist-who-commander=Commander: Piero Alti", "hoist-who-doctor=Doctor: Dora Medici",
                                    "hoist-who-nurse=Nurse: Nino Cura", "hoist-who-patient:0=Patient 1",
                                    "hoist-who-patient:1=Patient 2", "hoist-who-other=Somebody else"}))
        << "filled seats in seat order, then patients by position";
    t.sheet()->dismiss();
    UiTest::pump(8);
    EXPECT_EQ(t.cycles()[0], first) << "a dismissed sheet writes nothing";

    struct Case {
        const char* option;
        const char* typed; // for "Somebody else"; nullptr cancels the name
        std::optional<QString> stored;
        const char* shown;
    };
    // The cases run one after another on the same cycle, so their order matters. The third stores
    // the typed name without its outer spaces; the blank name and the cancelled dialog after it
    // write nothing, which is why both still expect the hiker.
    for (const Case& c : {Case{"hoist-who-patient:1", "", "patient:1", "Patient 2"},
                          Case{"hoist-who-doctor", "", "doctor", "Doctor: Dora Medici"},
                          Case{"hoist-who-other", "  Hiker from the gully  ", "other:Hiker from the gully", "Hiker from the gully"},
                          Case{"hoist-who-other", "   ", "other:Hiker from the gully", "Hiker from the gully"},
                          Case{"hoist-who-other", nullptr, "other:Hiker from the gully", "Hiker from the gully"}}) {
        t.askWho();
        auto* option = t.sheet()->findChild<QPushButton*>(QString::fromLatin1(c.option));
        ASSERT_NE(option, nullptr) << c.option;
        option->click();
        UiTest::pump(8);
        // Only this option asks for a name; a crew seat or a patient is stored by the click alone.
        if (QString::fromLatin1(c.option) == "hoist-who-other") {
            auto* ask = t.f.window->findChild<AskDialog*>();
            ASSERT_NE(ask, nullptr);
            EXPECT_EQ(ask->windowTitle(), "Who is hoisted?");
            auto* field = ask->findChild<QLineEdit*>(QStringLiteral("ask-text-field"));
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->placeholderText(), "Name or description");
            if (c.typed) {
                field->setText(QString::fromLatin1(c.typed));
                ask->actionButton()->click();
            } else {
                ask->cancelButton()->click();
            }
            UiTest::pump(8);
        }
        // Starts from the cycle as it was first recorded and changes only who, so any other
        // altered field makes the comparison fail.
        HoistCycle expected = first;
        expected.who = c.stored;
        EXPECT_EQ(t.cycles()[0], expected) << c.option << " " << (c.typed ? c.typed : "(cancelled)");
        EXPECT_EQ(t.who(t.cycles()[0]), c.shown);
    }
}

// The text up to the first ": " is dropped, and only that, so "Flight: Fuel: on board" keeps
// "Fuel: on board". An item without it stays whole. The length is judged after the cut: 38
// characters fit, while 39 are shortened to 36 and an ellipsis, 37 in all.
TEST(MissionStill, ChipTexts)
{
    const QString thirtyEight(38, u'x');
    const QString thirtyNine(39, u'y');
    struct Case {
        QString item;
        QString chip;
    };
    for (const Case& c : {Case{"Crew: Captain - nobody assigned", "Captain - nobody assigned"},
                          Case{"Signature of the commander", "Signature of the commander"},
                          Case{"Flight: Fuel: on board", "Fuel: on board"},
                          Case{"Notes: " + thirtyEight, thirtyEight},
                          Case{"Notes: " + thirtyNine, QString(36, u'y') + QStringLiteral("…")}})
        EXPECT_EQ(MissionStill::shortItem(c.item), c.chip) << c.item.toStdString();
}

// The activity asks for two forms, but the pilot is shown only the one that is theirs to fill,
// until the alpine rescuer's seat is given to them as well.
TEST(MissionStill, FormsStillMissingInputsAreListedAndOpen)
{
    MissionTab t("u-pil");
    t.f.repo.patch("activity", "a-1", {{"forms", JsonArray{"meteo", "alpine_report"}}});
    UiTest::pump(10);
    QWidget* s = t.screen;
    const QString meteo = QStringLiteral("form:meteo:d-1");
    const std::optional<FormContext> ctx = formContext(t.f.repo, meteo);
    ASSERT_TRUE(ctx);
    // The expected count comes from the form's own status and not from a fixed number, so the test
    // holds when the weather form gains or loses inputs.
    const FormStatus status = ctx->formType().status(*ctx);
    const qsizetype items = status.missing.size() + status.optionalMissing.size();
    ASSERT_GT(items, 0) << "a new weather report lacks its inputs";
    auto* block = missionNamed(s, "still-" + meteo);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(missionNamed<TodoBadge>(s, "still-" + meteo + "-count")->text(), QString::number(items));
    QStringList chips;
    for (auto* chip : block->findChildren<QLabel*>(QStringLiteral("still-chip"))) chips << chip->text();
    // At most five items get a chip, and one more chip sums up the rest: 7 items would give 6
    // chips, the last reading "+2 more". Required inputs come before optional ones.
    ASSERT_EQ(chips.size(), std::min<qsizetype>(items, 5) + (items > 5 ? 1 : 0));
    EXPECT_EQ(chips[0], MissionStill::shortItem((status.missing + status.optionalMissing)[0]));
    if (items > 5) {
        EXPECT_EQ(chips.last(), QStringLiteral("+%1 more").arg(items - 5));
    }
    EXPECT_EQ(missionNamed(s, "still-form:alpine_report:d-1"), nullptr) << "only the duty's alpine rescuer sees the report";
    auto* section = missionNamed<CollapsibleSection>(s, "mission-still");
    ASSERT_NE(section, nullptr);

    // The alpine rescuer's seat makes the report theirs to fill.
    t.f.repo.patch("duty", "d-1", {{"crew.alpine_rescuer", JsonObject{{"userId", "u-pil"}}}});
    UiTest::pump(10);
    EXPECT_NE(missionNamed(s, "still-form:alpine_report:d-1"), nullptr);

    // Fetched again because the crew change may have rebuilt the section. It has to be open before
    // the click, or the block inside would not be visible.
    section = missionNamed<CollapsibleSection>(s, "mission-still");
    if (!section->isOpen()) QTest::mouseClick(section->header(), Qt::LeftButton);
    UiTest::pump(10);
    ASSERT_TRUE(missionNamed(s, "still-" + meteo)->isVisible());
    QTest::mouseClick(missionNamed(s, "still-" + meteo), Qt::LeftButton);
    UiTest::pump(10);
    EXPECT_EQ(t.stack->depth(), 2) << "the block opens the form";
}

// One click adds a descent and an ascent, and a second click adds two more behind them without
// touching the order numbers already given.
TEST(MissionHoist, DemoCyclesForCreators)
{
    HoistTab t;
    EXPECT_EQ(missionNamed(t.screen, "mission-hoist")->findChild<QPushButton*>(QStringLiteral("generate-test-data")), nullptr)
        << "a nurse gets no demo button";
    // The creator gets no seat on d-1 in this test; the duty is linked through the preferences
    // instead.
    t.prefs.linkDuty(QStringLiteral("d-1"));
    t.f.repo.setUser(QStringLiteral("u-cre"));
    t.f.person("u-cre", "Cora", "Crea", JsonArray{"creator"});
    UiTest::pump(10);
    auto* demo = missionNamed(t.screen, "mission-hoist")->findChild<QPushButton*>(QStringLiteral("generate-test-data"));
    ASSERT_NE(demo, nullptr);
    demo->click();
    UiTest::pump(10);
    QList<HoistCycle> cycles = t.cycles();
    ASSERT_EQ(cycles.size(), 2);
    EXPECT_TRUE(cycles[0].down);
    // The descent lies 360 seconds, so 6 minutes, before the clock and the ascent 2 minutes, which
    // leaves 4 minutes between them.
    EXPECT_EQ(cycles[0].at, t.f.now.toUTC().addSecs(-360));
    EXPECT_FALSE(cycles[1].down);
    EXPECT_EQ(cycles[1].at, t.f.now.toUTC().addSecs(-120));
    EXPECT_EQ(cycles[0].who, "patient:0") << "the first patient when there is one";
    EXPECT_EQ(cycles[1].ord, 2);

    // Without patients and with an empty crew: somebody made up.
    for (int n : {2, 3}) t.f.repo.patch("medicalSummary", QStringLiteral("medsum:d-1:%1").arg(n), {{"_deleted", true}});
    // Empties the three seats that the choice of persons showed as filled. With both patients
    // deleted as well, nobody real is left to be hoisted, so a made-up name is stored in the form
    // used for somebody else.
    t.f.repo.patch("duty", "d-1", {{"crew.commander", Json()}, {"crew.doctor", Json()}, {"crew.nurse", Json()}});
    UiTest::pump(10);
    missionNamed(t.screen, "mission-hoist")->findChild<QPushButton*>(QStringLiteral("generate-test-data"))->click();
    UiTest::pump(10);
    cycles = t.cycles();
    ASSERT_EQ(cycles.size(), 4);
    EXPECT_EQ(cycles[2].who, "other:Test person");
    EXPECT_EQ(cycles[3].ord, 4);
}

// Rows A, B, C become C, A, B. The keys move with their cycles while the order numbers are given
// out again from 1, so the moved row's label goes from 3 to 1 and keeps its direction.
TEST(MissionHoist, DraggingTheThirdRowToTheTopRenumbersAll)
{
    HoistTab t;
    for (const char* b : {"add-hoist-descent", "add-hoist-ascent", "add-hoist-descent"}) {
        missionClick(t.screen, b);
        // Sets the cycles a minute apart, so the three have different times.
        t.f.now = t.f.now.addSecs(60);
    }
    const QList<HoistCycle> before = t.cycles();
    ASSERT_EQ(before.size(), 3);
    auto* handle = missionNamed(t.screen, "hoist-" + before[2].key + "-handle");
    auto* top = missionNamed(t.screen, "hoist-" + before[0].key);
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(top, nullptr);
    QTest::mousePress(handle, Qt::LeftButton);
    // Aims at the middle of the first row, 2 pixels below its upper edge, so that the drop falls
    // before that row. The point is turned into the handle's coordinates, because the release is
    // delivered to the handle, where the press began, and not to the row under the pointer.
    const QPoint local = handle->mapFromGlobal(top->mapToGlobal(QPoint(top->width() / 2, 2)));
    // Left is named as the button that changed, and no button as still held, which is how Qt
    // describes a release. No move is sent in between, so the new place must follow from the
    // release position alone.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(handle->mapToGlobal(local)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &release);
    UiTest::pump(10);
    const QList<HoistCycle> after = t.cycles();
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(QStringList({after[0].key, after[1].key, after[2].key}), QStringList({before[2].key, before[0].key, before[1].key}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i].ord, i + 1);
    EXPECT_EQ(missionNamed<QLabel>(t.screen, "hoist-" + before[2].key + "-dir")->text(), "<b>1. Descent</b>");
}
