#include "flight/hoist.h"
#include "medical/medical_sheet.h"
#include "medical_fixture.h"
#include "model/lookups.h"
#include "ui/mission/medical_sheet_screen.h"
#include "ui/mission/mission_screen.h"
#include "ui/shell/nav_table.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/weight_wheel.h"

#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

template <typename T = QWidget>
T* missionNamed(QWidget* root, const QString& name)
{
    return root->findChild<T*>(name);
}

void missionClick(QWidget* root, const QString& name)
{
    auto* button = missionNamed<QAbstractButton>(root, name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
    UiTest::pump();
}

struct MissionTab {
    explicit MissionTab(const char* user)
    {
        f.repo.setUser(QString::fromLatin1(user));
        screen = new MissionScreen(f.repo, [this] { return f.now; });
        stack = f.stackWith(screen);
    }
    QList<HoistCycle> cycles() { return HoistCycles::of(*Lookups::duty(f.repo, QStringLiteral("d-1"))); }
    MedicalFixture f;
    MissionScreen* screen;
    PageStack* stack;
};

} // namespace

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
    EXPECT_TRUE(sum->has("recoveredAt"));
    EXPECT_EQ(missionNamed(s, "no-patient"), nullptr);
    EXPECT_EQ(missionNamed<QPushButton>(s, "patient-1-recovered")->text(), "Recovered 10:00");

    missionClick(s, "patient-1-sex-F");
    EXPECT_EQ(missionNamed<QPushButton>(s, "patient-1-weight")->text(), "78 kg · standard");
    EXPECT_NE(missionNamed(s, "still-sheet-d-1-1"), nullptr) << "the unsigned sheet is still to fill";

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
    missionClick(s, "hoist-" + cycles[0].key + "-remove");
    cycles = t.cycles();
    ASSERT_EQ(cycles.size(), 1);
    EXPECT_FALSE(cycles[0].down);

    missionClick(s, "patient-1-sheet");
    ASSERT_EQ(t.stack->depth(), 2);
    auto* sheet = qobject_cast<MedicalSheetScreen*>(t.stack->top());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->sheetId(), "medical:d-1:1");
    UiTest::pump(10);
    EXPECT_EQ(t.f.repo.get("medical:d-1:1")->str("sesso"), "F") << "the sheet takes the patient's sex";
    t.f.repo.patch("medicalSheet", "medical:d-1:1", {{"signedAt", "2024-05-01T08:30:00.000Z"}, {"signedBy", "u-doc"}});
    t.stack->pop();
    UiTest::pump(10);
    EXPECT_EQ(missionNamed(s, "still-sheet-d-1-1"), nullptr) << "a signed sheet is done";
}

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

TEST(MissionTab, NoPatientAndRemoval)
{
    MissionTab t("u-nur");
    QWidget* s = t.screen;
    missionClick(s, "no-patient");
    EXPECT_TRUE(t.f.repo.get("d-1")->flag("noPatient.d-1"));
    EXPECT_NE(missionNamed(s, "no-patient-set"), nullptr);
    missionClick(s, "no-patient-undo");
    EXPECT_FALSE(t.f.repo.get("d-1")->has("noPatient.d-1"));

    missionClick(s, "add-patient");
    missionClick(s, "patient-1-sheet");
    UiTest::pump(5);
    ASSERT_NE(t.f.repo.get("medical:d-1:1"), nullptr);
    t.stack->pop();
    UiTest::pump(5);
    missionClick(s, "patient-1-remove");
    auto* dialog = t.f.window->findChild<AskDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->actionButton()->click();
    UiTest::pump(10);
    EXPECT_TRUE(t.f.repo.get("medsum:d-1:1")->isDeleted());
    EXPECT_TRUE(t.f.repo.get("medical:d-1:1")->isDeleted()) << "the unsigned sheet goes with the patient";
    missionClick(s, "add-patient");
    EXPECT_NE(t.f.repo.get("medsum:d-1:2"), nullptr) << "a removed number is not used again";
}

TEST(MissionTab, SheetsOwed)
{
    struct Case {
        bool said;
        std::optional<int> announced;
        int recorded;
        int owed;
    };
    for (const Case& c : {Case{false, std::nullopt, 0, 1}, Case{true, std::nullopt, 0, 0}, Case{false, 0, 0, 0},
                          Case{false, 2, 1, 2}, Case{true, 3, 4, 4}, Case{false, -1, 0, 1}})
        EXPECT_EQ(MedicalNeeds::due(c.said, c.announced, c.recorded), c.owed)
            << c.said << " " << c.announced.value_or(-9) << " " << c.recorded;
}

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
    EXPECT_EQ(edit->time(), QTime(10, 0));
    edit->setTime(QTime(9, 35));
    t.f.window->findChild<AskDialog*>()->actionButton()->click();
    UiTest::pump(10);
    EXPECT_EQ(MedicalSummary(*t.f.repo.get("medsum:d-1:1")).recoveredAt(), QDateTime(QDate(2024, 5, 1), QTime(9, 35)).toUTC());
    EXPECT_EQ(missionNamed<QPushButton>(s, "patient-1-recovered")->text(), "Recovered 09:35");
}
