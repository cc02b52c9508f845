// The maintenance and MEL sections as technicians and crews use them: a defect reported on
// one device and assessed on another through the stand-in server, the expiries and their
// timeline on a hand-driven clock, daily checks and releases, and a screenshot per look.
#include "click_as_seen.h"
#include "devserver_support.h"
#include "maintenance/mx_rules.h"
#include "support/screen_harness.h"
#include "ui/maintenance/maintenance_screen.h"
#include "ui/maintenance/mel_badge.h"
#include "ui/maintenance/mx_camo_screen.h"
#include "ui/maintenance/mx_common.h"
#include "ui/maintenance/mx_expiries.h"
#include "ui/maintenance/mx_locations_screen.h"
#include "ui/maintenance/mx_parts_screen.h"
#include "ui/maintenance/mx_pill.h"
#include "ui/maintenance/mx_programmed_screen.h"
#include "ui/maintenance/mx_repaired_screen.h"
#include "ui/maintenance/mx_screen.h"
#include "ui/maintenance/mx_timeline.h"
#include "ui/maintenance/wrap_grid.h"
#include "ui/mel/mel_screen.h"
#include "ui/shared/people/skill_files.h"
#include "ui/skills/skill_tree_view.h"
#include "ui/skills/skills_screen.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/bottom_sheet.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/list_entry.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/scope_banner.h"
#include "ui_test_support.h"

#include "store/record_store.h"
#include "util/dates.h"

#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ServiceTest;

namespace {

// Sets fields of a user record on the server, as the office would have.
void mxServerFields(DevServerHarness& server, const std::string& id, const std::string& json)
{
    // The fields go straight into the server's store, past any device, so a device learns of them
    // only when it syncs.
    server.store(id, "user", JsonText::parse(std::string_view(json)).as_object());
}

// It adds nothing to DevServerTest; the empty class gives these tests a suite name of their own
// while keeping the server and the device() factory of the base.
class MxSharedDefectTest : public DevServerTest {};

// Opens the branches of the skill tree one after the other, each clicked where it is seen.
void mxOpenBranches(SkillTreeView* tree, std::initializer_list<const char*> ids)
{
    // Parents must come before their children in ids, since the item of a nested branch is null
    // until the branch above it is open. An ASSERT that fails here leaves this helper and not the
    // calling test, which is why both callers assert afterwards that the item they are after
    // exists.
    for (const char* id : ids) {
        ASSERT_NE(tree->item(id), nullptr) << id;
        UiTest::clickAsSeen(tree->item(id), QPoint(70, 27));
        // The next id may be a child of this one, so the loop waits until the tree counts the
        // branch as expanded before it looks for anything further.
        ASSERT_TRUE(UiTest::waitUntil([&] { return tree->expanded().contains(id); })) << "a click on " << id << " opens it";
    }
    UiTest::pump();
}

} // namespace

// Three devices with stores of their own take part, and nothing passes between them except through
// syncOnce. The order of syncs therefore carries the story: the device that changed something
// syncs first, the one that should see it afterwards, and pump then lets the open windows catch
// up.
TEST_F(MxSharedDefectTest, APilotReportsATechnicianAssessesAndBothSeeTheHelicoptersState)
{
    // A pilot who flies as technical crew may report; a technician assesses.
    server->addUser("pia", "pia-password");
    server->addUser("teo", "teo-password");
    // Records of users go by "u-" and the sign-in name. The roles are in place before the devices
    // sign in, and the rights checked further down rest on them.
    mxServerFields(*server, "u-pia", R"({"firstName":"Pia","lastName":"Neri","roles":["pilot","tcm"]})");
    mxServerFields(*server, "u-teo", R"({"firstName":"Teo","lastName":"Galli","roles":["technician"]})");
    auto tech = device();
    tech->signIn(server->address(), "teo", "teo-password");
    auto pilot = device();
    pilot->signIn(server->address(), "pia", "pia-password");

    // The fleet is the administrators'.
    server->addUser("cora", "cora-password");
    mxServerFields(*server, "u-cora", R"({"firstName":"Cora","lastName":"Neri","roles":["creator"]})");
    auto office = device();
    office->signIn(server->address(), "cora", "cora-password");
    office->repo.patch("heliType", "ht1", {{"name", Json("AW169")}});
    office->repo.patch("helicopter", "h1", {{"registration", Json("I-HELI")}, {"typeId", Json("ht1")}});
    // The office syncs first so that the type and the helicopter are on the server. The
    // technician's sync then sends the MEL item, and the pilot, syncing last, gets all three
    // records in one go; the dialog title "I-HELI (AW169)" below depends on that.
    office->syncOnce();
    tech->repo.patch(MelItem::recordType, "melItem:lights",
                     {{"itemNo", Json("33-40-1")}, {"title", Json("Landing light")}, {"category", Json("C")}, {"typeId", Json("ht1")}});
    tech->syncOnce();
    pilot->syncOnce();

    // Pia's name and roles were written on the server alone, so a record found here shows that
    // they reached her device. The lines below dereference it, hence the ASSERT.
    ASSERT_NE(pilot->repo.me(), nullptr);
    ASSERT_TRUE(MelRules::canReport(Person(*pilot->repo.me()))) << pilot->repo.me()->toJson();
    auto pilotWindow = UiTest::windowWith(new MaintenanceScreen(pilot->repo));
    auto techWindow = UiTest::windowWith(new MelScreen(tech->repo));
    // Without a defect the helicopter stands at ok; this is the starting point for the later steps
    // to notAssessed, deferred and back to ok.
    EXPECT_EQ(UiTest::findIn<MelBadge>(pilotWindow.get(), "mel-badge")->level(), MelLevel::ok);

    // Reported on the pilot's device.
    UiTest::clickIn(pilotWindow.get(), "report-defect:h1");
    QDialog* report = UiTest::openDialog(pilotWindow.get(), "report-defect-dialog");
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->windowTitle(), "Defect of I-HELI (AW169)");
    // The blanks around the text are typed on purpose: the stored description is compared without
    // them.
    QTest::keyClicks(UiTest::findIn(report, "defect-text"), "  Landing light inoperative ");
    QTest::keyClicks(UiTest::findIn(report, "defect-ata"), "33");
    UiTest::clickIn(report, QStringLiteral("dialog-action"));
    const QList<Defect> reported = MelLookups::defects(pilot->repo);
    ASSERT_EQ(reported.size(), 1);
    const QString defectId = reported[0].id();
    EXPECT_EQ(reported[0].description(), "Landing light inoperative");
    EXPECT_EQ(reported[0].reportedByName(), Person(*pilot->repo.me()).formName());
    // The time is the device's clock in UTC. Its day, 1 May, is the one from which the ten days of
    // category C are counted further down.
    EXPECT_EQ(reported[0].reportedAt(), "2024-05-01T07:30:00.000Z");
    // Crew report but do not assess.
    EXPECT_EQ(pilotWindow->findChild<QWidget*>("link-defect:" + defectId), nullptr);
    // The pilot's own window already shows the new state before any sync, because the level is
    // worked out from the records in the local store.
    EXPECT_EQ(UiTest::findIn<MelBadge>(pilotWindow.get(), "mel-badge")->level(), MelLevel::notAssessed);
    pilot->syncOnce();
    tech->syncOnce();
    UiTest::pump();

    // Assessed on the technician's device.
    EXPECT_EQ(MelScreen::badge(tech->repo), 1);
    EXPECT_EQ(UiTest::findIn<QLabel>(techWindow.get(), "defect-state")->text(), "Not assessed: Not yet compared with the MEL.");
    UiTest::clickIn(techWindow.get(), "link-defect:" + defectId);
    QDialog* assess = UiTest::openDialog(techWindow.get(), "assess-defect-dialog");
    ASSERT_NE(assess, nullptr);
    auto* pick = UiTest::findIn<QComboBox>(assess, "mel-item-pick");
    // Two entries for a single MEL item: the item sits at index 1, behind another entry, so the
    // technician has to pick it and does not get it by just confirming.
    ASSERT_EQ(pick->count(), 2);
    EXPECT_EQ(pick->itemText(1), "33-40-1 Landing light (C)");
    pick->setCurrentIndex(1);
    QTest::keyClicks(UiTest::findIn(assess, "defect-measure"), "Night flights suspended");
    UiTest::clickIn(assess, QStringLiteral("dialog-action"));
    tech->syncOnce();
    pilot->syncOnce();
    UiTest::pump();

    // Both follow: dispatch under the MEL until ten days after the report.
    for (Device* d : {tech.get(), pilot.get()}) {
        // The status is not a synced value: each device derives it from the defect and the MEL
        // item for the day passed in. Reported on 1 May and with ten days for category C, the
        // deferral runs until 11 May on both.
        const MachineStatus status = MelLookups::melStatus(d->repo, "h1", "2024-05-01");
        EXPECT_EQ(status.level(), MelLevel::deferred);
        ASSERT_EQ(status.checks.size(), 1);
        EXPECT_EQ(status.checks[0].text, "MEL 33-40-1: category C, until 11/05/2024.");
        EXPECT_EQ(MelScreen::badge(d->repo), 0);
    }
    EXPECT_EQ(UiTest::findIn<MelBadge>(pilotWindow.get(), "mel-badge")->level(), MelLevel::deferred);
    EXPECT_EQ(UiTest::findIn<QLabel>(pilotWindow.get(), "defect-state")->text(),
              "Dispatch with MEL: MEL 33-40-1: category C, until 11/05/2024.");
    // The server keeps an object per field, with the value itself under "v".
    EXPECT_EQ(server->record(defectId.toStdString())->fields.at("melItemId").at("v"), Json("melItem:lights"));

    // A forged assessment from the crew is refused by the server and changes nothing there.
    pilot->repo.patch(Defect::recordType, defectId, {{"melItemId", Json()}});
    pilot->syncOnce();
    EXPECT_EQ(server->record(defectId.toStdString())->fields.at("melItemId").at("v"), Json("melItem:lights"));

    // Rectified by the technician: the helicopter is serviceable on both.
    UiTest::clickIn(techWindow.get(), "close-defect:" + defectId);
    QDialog* close = UiTest::openDialog(techWindow.get(), "close-defect-dialog");
    ASSERT_NE(close, nullptr);
    QTest::keyClicks(UiTest::findIn(close, "defect-work"), "Lamp replaced");
    UiTest::clickIn(close, QStringLiteral("dialog-action"));
    // Same order as before: the technician's sync brings the rectification to the server, and the
    // pilot's sync after it fetches the change.
    tech->syncOnce();
    pilot->syncOnce();
    UiTest::pump();
    EXPECT_EQ(MelLookups::melStatus(tech->repo, "h1", "2024-05-01").level(), MelLevel::ok);
    EXPECT_EQ(UiTest::findIn<MelBadge>(pilotWindow.get(), "mel-badge")->level(), MelLevel::ok);
    // A closed defect does not merely change its text on the pilot's board; its tile is gone.
    EXPECT_EQ(pilotWindow->findChild<QWidget*>("defect-tile:" + defectId), nullptr);
}

// The code travels from the office's device through the server to the technician's, whose two
// windows stay open throughout. They are looked at before and after the sync, so the test also
// shows that open screens follow records that arrive from elsewhere.
TEST_F(MxSharedDefectTest, TheOfficeEntersTheCaCodeInSkillsAndTheTechnicianThenSignsTheRelease)
{
    server->addUser("olga", "olga-password");
    server->addUser("teo", "teo-password");
    server->addUser("cora", "cora-password");
    mxServerFields(*server, "u-olga", R"({"firstName":"Olga","lastName":"Bianchi","roles":["secretary"]})");
    mxServerFields(*server, "u-teo", R"({"firstName":"Teo","lastName":"Galli","roles":["technician"]})");
    mxServerFields(*server, "u-cora", R"({"firstName":"Cora","lastName":"Neri","roles":["creator"]})");
    auto admin = device();
    admin->signIn(server->address(), "cora", "cora-password");
    admin->repo.patch("helicopter", "h1", {{"registration", Json("I-HELI")}, {"model", Json("AW169")}});
    // The helicopter has to be on the server before the other two devices sync, or the
    // technician's board would have no card and no release button for h1.
    admin->syncOnce();
    auto office = device();
    office->signIn(server->address(), "olga", "olga-password");
    auto tech = device();
    tech->signIn(server->address(), "teo", "teo-password");
    office->syncOnce();
    tech->syncOnce();

    // Without a code the technician's release cannot be signed, and his own CA node in Skills
    // tells him who adds it: a right to sign is not one's own to grant.
    auto techWindow = UiTest::windowWith(new MaintenanceScreen(tech->repo));
    // The release sheet does open without a code; what is held back is the signature, and the
    // sheet names the reason in the place of the code.
    UiTest::clickIn(techWindow.get(), "mx-release-h1");
    EXPECT_FALSE(UiTest::findIn<QPushButton>(techWindow.get(), "mx-release-sign")->isEnabled());
    EXPECT_EQ(UiTest::findIn<QLabel>(techWindow.get(), "mx-rel-ca-code")->text(), "Not entered in your Skills");
    // Closed without a result, so that the same button can open the sheet again once the code has
    // arrived.
    if (auto* sheet = techWindow->findChild<BottomSheet*>()) sheet->close({});
    auto techSkills = UiTest::shownWindow(1000, 800);
    auto* techStack = new PageStack(techSkills.get());
    // The stack is a bare child of a window that is already visible. Qt neither sizes nor shows
    // such a child by itself, so it is given the window's size and shown explicitly.
    techStack->resize(1000, 800);
    techStack->show();
    auto* own = new SkillsScreen(tech->repo);
    techStack->setRoot(own);
    UiTest::pump();
    ASSERT_NE(own->treeView(), nullptr);
    // The company certification is one of the company's courses: their branches open first.
    ASSERT_EQ(own->treeView()->item("ca"), nullptr);
    // The outer branch is named first, as "courses-brenvalda" can be found only after "addons" is
    // open.
    mxOpenBranches(own->treeView(), {"addons", "courses-brenvalda"});
    ASSERT_NE(own->treeView()->item("ca"), nullptr) << "the company certification stands on everybody's tree";
    UiTest::clickAsSeen(own->treeView()->item("ca"), QPoint(70, 27));
    UiTest::pump();
    ASSERT_NE(techSkills->findChild<QWidget*>("course-sheet"), nullptr) << "a click on the node opens it";
    // The sheet of a node not held says who may add it, and the button for the dates is absent
    // altogether rather than disabled. The office's view of the same node below does have that
    // button.
    EXPECT_EQ(UiTest::findIn<QLabel>(techSkills.get(), "course-not-held")->text(), "Not held yet. The office, management or a creator adds it.");
    EXPECT_EQ(techSkills->findChild<QPushButton*>("course-dates-button"), nullptr);

    // The office opens his CA node on the tree and enters the code with the authorisation.
    auto officeWindow = UiTest::shownWindow(1000, 800);
    auto* stack = new PageStack(officeWindow.get());
    stack->resize(1000, 800);
    stack->show();
    auto* skills = new SkillsScreen(office->repo);
    stack->setRoot(skills);
    UiTest::pump();
    // The screen is moved to the technician's tree first; the code entered below belongs to the
    // person chosen here and not to the office user who types it.
    skills->choosePerson("u-teo");
    UiTest::pump();
    mxOpenBranches(skills->treeView(), {"addons", "courses-brenvalda"});
    ASSERT_NE(skills->treeView()->item("ca"), nullptr);
    UiTest::clickAsSeen(skills->treeView()->item("ca"), QPoint(70, 27));
    UiTest::pump();
    UiTest::clickOn(UiTest::findIn<QPushButton>(officeWindow.get(), "course-dates-button"));
    // The dialog is a window of its own, so it is looked for among the application's top-level
    // widgets. The test for visibility passes over one that is still alive but closed.
    SkillDatesDialog* dates = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == "course-dates") dates = qobject_cast<SkillDatesDialog*>(top);
    ASSERT_NE(dates, nullptr);
    // Typed with blanks around it; the row in the sheet, the release and the server's record are
    // all compared with the trimmed code.
    QTest::keyClicks(UiTest::findIn(dates, "course-ca-code"), "  BRV.145.CS-042 ");
    UiTest::clickOn(dates->actionButton());
    UiTest::pump();
    EXPECT_EQ(UiTest::findIn<QLabel>(officeWindow.get(), "course-row-code-value")->text(), "BRV.145.CS-042");
    // The office has to sync before the technician: its sync puts the code on the server, his
    // fetches it.
    office->syncOnce();
    tech->syncOnce();
    UiTest::pump();

    // The technician's own sheet shows it, and the release is signed with it.
    EXPECT_EQ(UiTest::findIn<QLabel>(techSkills.get(), "course-row-code-value")->text(), "BRV.145.CS-042");
    UiTest::clickIn(techWindow.get(), "mx-release-h1");
    auto* sign = UiTest::findIn<QPushButton>(techWindow.get(), "mx-release-sign");
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(UiTest::findIn<QLabel>(techWindow.get(), "mx-rel-ca-code")->text(), "BRV.145.CS-042");
    ASSERT_TRUE(sign->isEnabled());
    UiTest::clickOn(sign);
    tech->syncOnce();
    // The id of a release is made of the helicopter and the local day. The start time is therefore
    // turned into local time before its date is taken; near midnight the UTC date could be another
    // one.
    const QString releaseId = MxRelease::idFor("h1", isoDate(toLocal(QDateTime::fromMSecsSinceEpoch(kStartMillis, Qt::UTC)).date()));
    const auto stored = server->record(releaseId.toStdString());
    ASSERT_TRUE(stored) << "the server took the release";
    EXPECT_EQ(stored->fields.at("caCode").at("v"), Json("BRV.145.CS-042"));
    // Finding the release on the server would not rule out another change left behind, so the
    // queue of the device is checked as well.
    EXPECT_EQ(tech->repo.pendingCount(), 0) << "nothing refused waits";
}

namespace {

// A store of its own on a clock the test moves, with a technician signed in.
struct MxWorkshop {
    // The order of the members matters: they are destroyed from last to first, so the repo lets go
    // of its database before the temporary folder that holds it is removed.
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    // The time is shared between the test and the repo, in milliseconds since the epoch. It stands
    // still until a test moves it, which lets the screens be compared with exact days and hours.
    std::shared_ptr<std::int64_t> now = std::make_shared<std::int64_t>(
        QDateTime::fromString("2024-05-10T08:00:00.000Z", Qt::ISODateWithMs).toMSecsSinceEpoch());
    std::unique_ptr<Repo> repo;

    // By default the workshop is a technician with a valid CA code. Other roles are passed by
    // name, one per workshop, and false for caCode leaves the skill out, for the case in which a
    // release cannot be signed.
    explicit MxWorkshop(const char* roles = "technician", bool caCode = true)
    {
        // The lambda takes a copy of the shared pointer and not of the number, so the repo reads
        // the new time after advanceDays and the value stays alive as long as the repo asks for
        // it.
        repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath("mx.db"), .wall = [n = now] { return *n; }});
        FieldChanges me{{"firstName", Json("Teo")}, {"lastName", Json("Galli")}, {"roles", Json(JsonArray{roles})}};
        // Taken in January 2024 and expiring in January 2025, the code is in force on the clock's
        // 10 May 2024 and for months of advanceDays after it.
        if (caCode) me.set("skill.ca", Json(JsonObject{{"taken", "2024-01-01"}, {"expires", "2025-01-01"}, {"code", "CA-7"}}));
        repo->patch(Person::recordType, "u-teo", me);
        // The person's record is written before the user is set, so me() has a name and a role to
        // find from the start.
        repo->setUser(QStringLiteral("u-teo"));
        repo->patch("helicopter", "h1", {{"registration", Json("I-HELI")}, {"model", Json("AW169")}});
    }
    // Widened before the multiplication, since in 32 bits the product would overflow from 25 days
    // on: 25 × 86,400,000 is 2,160,000,000. Moving the clock changes no record, so a screen that
    // is already open has to be rebuilt by the test to show the new day.
    void advanceDays(int days) { *now += qint64(days) * 86'400'000; }
    // A recorded flight of h1 with the take-off at local noon of the day.
    void flight(const char* id, const char* day, int minutes)
    {
        // Noon keeps the flight well inside its local day: 300 minutes end at 17:00. The times are
        // stored in UTC, like those the app compares them with.
        const QDateTime takeoff(QDate::fromString(QString::fromLatin1(day), Qt::ISODate), QTime(12, 0), localZone());
        repo->patch("flightLog", id,
                    {{"helicopterId", Json("h1")},
                     {"t.takeoff", toJson(takeoff.toUTC().toString(Qt::ISODateWithMs))},
                     {"t.landing", toJson(takeoff.addSecs(minutes * 60).toUTC().toString(Qt::ISODateWithMs))}});
    }
};

} // namespace

// A helicopter's list starts folded only when it is long and quiet: five expiries or more,
// all ok.
TEST(MxExpiriesScreenTest, ALongListOfQuietExpiriesStartsFolded)
{
    // How many far-off expiries the helicopter has, whether one due soon joins them, and whether
    // the section should start open.
    struct Case {
        int ok;
        bool soon;
        bool open;
    };
    // The cases stand on both sides of the limit. Four quiet items are too few to fold and five
    // fold; four quiet ones with one due soon also make five, but the list stays open because not
    // all of them are ok.
    for (const Case c : {Case{4, false, true}, Case{5, false, false}, Case{4, true, true}}) {
        SCOPED_TRACE(testing::Message() << c.ok << " ok" << (c.soon ? " and one soon" : ""));
        // A fresh store for each case, so that the items of one do not count in the next.
        MxWorkshop w;
        for (int i = 0; i < c.ok; ++i)
            w.repo->patch(MxItem::recordType, QStringLiteral("mxItem:ok%1").arg(i),
                          {{"kind", Json("expiry")}, {"helicopterId", Json("h1")}, {"title", toJson(QStringLiteral("Item %1").arg(i))},
                           {"dueDate", Json("2030-01-01")}});
        if (c.soon)
            w.repo->patch(MxItem::recordType, "mxItem:soon", {{"kind", Json("expiry")}, {"helicopterId", Json("h1")},
                                                              {"title", Json("Fire bottle")}, {"dueDate", Json("2024-05-20")}});
        auto* screen = new MxExpiriesScreen(*w.repo);
        // The window is declared after the workshop and so destroyed before it, while the repo its
        // screen refers to still exists. The other tests keep the same order.
        auto window = UiTest::windowWith(screen);
        EXPECT_EQ(UiTest::findIn<CollapsibleSection>(window.get(), "mx-exp-h1")->isOpen(), c.open);
    }
}

TEST(MxExpiriesScreenTest, TheTimelineAndTheLevelsFollowTheClock)
{
    MxWorkshop w;
    // The reading is dated before the first flight, so what was flown since is added to it: 1000 h
    // and six flights of 300 minutes, which is 30 h, give the 1030 h shown below.
    w.repo->patch(MxHours::recordType, MxHours::idFor("h1"), {{"hours", Json(1000)}, {"date", Json("2024-04-20")}, {"helicopterId", Json("h1")}});
    // 30 hours in the last 30 days: one hour a day.
    for (int i = 0; i < 6; ++i) w.flight(QString("f%1").arg(i).toLatin1().constData(), QString("2024-05-0%1").arg(i + 1).toLatin1().constData(), 300);
    w.repo->patch(MxItem::recordType, "mxItem:date", {{"kind", Json("expiry")}, {"helicopterId", Json("h1")}, {"title", Json("Fire bottle")},
                                                      {"dueDate", Json("2024-05-20")}});
    w.repo->patch(MxItem::recordType, "mxItem:hours", {{"kind", Json("expiry")}, {"helicopterId", Json("h1")}, {"title", Json("Tail rotor")},
                                                       {"category", Json("component")}, {"dueHours", Json(1045)}});
    auto* screen = new MxExpiriesScreen(*w.repo);
    auto window = UiTest::windowWith(screen);

    // The pace is the 30 h spread over 30 days, one hour a day and so 7 h a week.
    EXPECT_EQ(UiTest::findIn<QLabel>(window.get(), "mx-usage")->text(), "Airframe 1030 h · 7 h/week lately");
    auto* section = UiTest::findIn<CollapsibleSection>(window.get(), "mx-exp-h1");
    EXPECT_TRUE(section->isOpen());
    // Ten days to the date: soon; 15 hours at one a day: the hour limit comes first, on 25 May.
    const auto subtitle = [&](const char* id) {
        // The row is looked up anew at each call, so the lambda can still be used after the screen
        // has been rebuilt.
        return UiTest::findIn<ListEntry>(window.get(), QString("mx-row-mxItem:") + id)->subtitleLabel()->text();
    };
    EXPECT_EQ(subtitle("date"), "Other · 20/05/2024 · 10 days");
    // From 1030 h to the limit of 1045 h there are 15 h left. At one hour a day that is 15 days
    // from 10 May, hence 25 May. The date is an estimate, which the text marks with "about".
    EXPECT_EQ(subtitle("hours"), "Component life · 1045 h · 15 h left · about 25/05/2024 at the recent pace");
    auto* timeline = UiTest::findIn<MxTimeline>(window.get(), "mx-timeline");
    EXPECT_EQ(timeline->layout().spanDays, 90);
    EXPECT_EQ(timeline->layout().spanHours, 50);
    // The two marks differ in the end of their names: the item with a fixed date has "-f", the one
    // whose day is worked out from the hours has "-p".
    EXPECT_NE(window->findChild<QWidget*>("mx-mark-mxItem:date-f"), nullptr);
    EXPECT_NE(window->findChild<QWidget*>("mx-mark-mxItem:hours-p"), nullptr);
    EXPECT_NE(window->findChild<QWidget*>("mx-axis-hours"), nullptr);
    EXPECT_EQ(MxExpiriesScreen::attention(*w.repo), 1);

    // Five days later the date is within a week: critical, and first in the list.
    w.advanceDays(5);
    // No record has changed, only the time, so nothing would tell the screen to lay itself out
    // again.
    screen->screen()->rebuild();
    UiTest::pump();
    EXPECT_EQ(subtitle("date"), "Other · 20/05/2024 · 5 days");
    // The section is fetched again instead of using the earlier pointer, because the rebuild may
    // have replaced the widget.
    EXPECT_EQ(UiTest::findIn<MxPill>(section = UiTest::findIn<CollapsibleSection>(window.get(), "mx-exp-h1"), "mx-pill")->text(), "Critical");
    EXPECT_EQ(MxExpiriesScreen::attention(*w.repo), 1);
    // The bottle comes first with 5 days left. Nothing has been flown in the meantime, so the tail
    // rotor keeps its 15 h, and at an hour a day that is some 15 days away.
    const QList<MxEntry> entries = MxExpiries::entries(*w.repo, "h1", MxPlan::usage(*w.repo, "h1", "2024-05-15"), {}, "2024-05-15");
    EXPECT_EQ(entries[0].item.id(), "mxItem:date");

    // Done: it leaves the list and is listed as repaired.
    UiTest::clickIn(window.get(), "mx-done-mxItem:date");
    EXPECT_EQ(window->findChild<QWidget*>("mx-row-mxItem:date"), nullptr);
    // The day of completion comes from the moved clock, 15 May, and not from the due date of 20
    // May.
    EXPECT_EQ(w.repo->get("mxItem:date")->str("doneOn"), "2024-05-15");
    auto repairedWindow = UiTest::windowWith(new MxRepairedScreen(*w.repo));
    EXPECT_EQ(UiTest::findIn<ListEntry>(repairedWindow.get(), "mx-repaired-row")->subtitleLabel()->text(),
              "15/05/2024 · I-HELI · expiry renewed by " + Person(*w.repo->me()).formName());

    // A new expiry through the dialog: hour fields that are not numbers are stored as null.
    UiTest::clickIn(window.get(), "mx-add-h1");
    QDialog* dialog = UiTest::openDialog(window.get(), "mx-item-dialog");
    ASSERT_NE(dialog, nullptr);
    // Without a title there is nothing to save; the button comes alive once one has been typed.
    EXPECT_FALSE(UiTest::findIn<QPushButton>(dialog, "mx-save")->isEnabled());
    QTest::keyClicks(UiTest::findIn(dialog, "mx-title"), " Battery ");
    // A decimal comma is read as a decimal point, so this is stored as 1100.5. A word in the field
    // next to it does not block saving.
    QTest::keyClicks(UiTest::findIn(dialog, "mx-due-hours"), "1100,5");
    QTest::keyClicks(UiTest::findIn(dialog, "mx-start-hours"), "soon");
    UiTest::clickIn(dialog, "mx-save");
    // The new record's id is not known to the test, so the item is found by its title, which also
    // shows that the blanks around it were dropped.
    QList<MxItem> battery;
    for (const MxItem& i : MaintenancePlanLookups::mxItems(*w.repo, false))
        if (i.title() == "Battery") battery.append(i);
    ASSERT_EQ(battery.size(), 1);
    EXPECT_EQ(battery[0].dueHours(), 1100.5);
    EXPECT_TRUE(battery[0].record()["startHours"].is_null());
    EXPECT_EQ(battery[0].kind(), "expiry");
    EXPECT_EQ(battery[0].source(), MxSource::technician);

    // Technicians edit but do not set the thresholds.
    EXPECT_FALSE(UiTest::findIn(window.get(), "mx-thresholds")->isVisible());
}

TEST(MxExpiriesScreenTest, TheOfficeSetsTheThresholdsAndTheHoursDialogIgnoresWords)
{
    MxWorkshop w("secretary");
    auto window = UiTest::windowWith(new MxExpiriesScreen(*w.repo));
    EXPECT_EQ(window->findChild<ScopeBanner*>()->text(), "Technicians and CAMO add expiries; changes are saved for everybody");
    UiTest::clickIn(window.get(), "mx-thresholds");
    QDialog* dialog = UiTest::openDialog(window.get(), "mx-thresholds-dialog");
    ASSERT_NE(dialog, nullptr);
    // The dialog shows percentages while the thresholds are kept as fractions: 85 in the field is
    // 0.85 in the store.
    auto* soon = UiTest::findIn<QLineEdit>(dialog, "mx-warn-inspection-usedSoon");
    EXPECT_EQ(soon->text(), "80");
    soon->setText("90");
    // The critical limit is put below the soon limit of 90 to see how they are reconciled. Both
    // come back as 0.85, so "soon" never begins later than "critical" for the used share.
    UiTest::findIn<QLineEdit>(dialog, "mx-warn-inspection-usedCritical")->setText("85");
    UiTest::findIn<QLineEdit>(dialog, "mx-warn-other-daysSoon")->setText("3");
    UiTest::clickIn(dialog, "mx-thresholds-save");
    const MxThresholds t = MxRepo::mxThresholds(*w.repo);
    EXPECT_DOUBLE_EQ(t.of(MxCategory::inspection).usedSoon, 0.85);
    EXPECT_DOUBLE_EQ(t.of(MxCategory::inspection).usedCritical, 0.85);
    // The 3 typed above is not kept: the days come back as 7.
    EXPECT_EQ(t.of(MxCategory::other).daysSoon, 7);
    // Fields of two categories were edited, yet the thresholds read back cover all four.
    EXPECT_EQ(t.byCategory.size(), 4);

    UiTest::clickIn(window.get(), "mx-hours-h1");
    QDialog* hours = UiTest::openDialog(window.get(), "mx-hours-dialog");
    ASSERT_NE(hours, nullptr);
    QTest::keyClicks(UiTest::findIn(hours, "mx-hours-field"), "many");
    UiTest::clickIn(hours, QStringLiteral("dialog-action"));
    // A word instead of hours writes no record at all, unlike the item dialog, where a field that
    // is not a number is stored as null beside the others. An airframe reading has nothing else
    // worth keeping.
    EXPECT_EQ(w.repo->get(MxHours::idFor("h1")), nullptr);
    UiTest::clickIn(window.get(), "mx-hours-h1");
    hours = UiTest::openDialog(window.get(), "mx-hours-dialog");
    QTest::keyClicks(UiTest::findIn(hours, "mx-hours-field"), "1250,5");
    UiTest::clickIn(hours, QStringLiteral("dialog-action"));
    EXPECT_EQ(w.repo->get(MxHours::idFor("h1"))->real("hours"), 1250.5);
    // The reading is dated with the clock's day, which matters because flights after that day are
    // added on top of the hours.
    EXPECT_EQ(w.repo->get(MxHours::idFor("h1"))->str("date"), "2024-05-10");
}

TEST(MaintenanceScreenTest, DailyCheckConfirmWithdrawAndTheReleaseSignedWithTheCaCode)
{
    MxWorkshop w;
    auto* screen = new MaintenanceScreen(*w.repo);
    auto window = UiTest::windowWith(screen);
    // A technician is signed in and today's check of h1 is not confirmed, which is enough for the
    // dot.
    EXPECT_TRUE(MaintenanceScreen::attention(*w.repo));
    EXPECT_EQ(UiTest::findIn<QPushButton>(window.get(), "daily-day")->text(), "Daily checks · 10/05/2024 (today) · 0 of 1 confirmed");

    UiTest::clickIn(window.get(), "daily-confirm");
    QDialog* confirm = UiTest::openDialog(window.get(), "daily-confirm-dialog");
    ASSERT_NE(confirm, nullptr);
    QTest::keyClicks(UiTest::findIn(confirm, "daily-notes"), "Oil topped up");
    UiTest::clickIn(confirm, QStringLiteral("dialog-action"));
    EXPECT_FALSE(MaintenanceScreen::attention(*w.repo));
    // The clock stands at 08:00 UTC, which is 10:00 local time in May.
    EXPECT_EQ(UiTest::findIn<QLabel>(window.get(), "daily-status")->text(), "Daily check · " + Person(*w.repo->me()).formName() + " 10:00");
    UiTest::clickIn(window.get(), "daily-withdraw");
    UiTest::clickIn(UiTest::openDialog(window.get(), "ask-dialog"), QStringLiteral("dialog-action"));
    EXPECT_EQ(UiTest::findIn<QLabel>(window.get(), "daily-status")->text(), "Daily check not confirmed");
    // Withdrawing takes back the confirmation and keeps the record, so the notes written with it
    // survive. The id holds the helicopter and the day, which gives one check per helicopter and
    // day.
    EXPECT_EQ(w.repo->get("dailyCheck:h1:2024-05-10")->str("notes"), "Oil topped up");
    // Another day's check is that day's record; the dot only looks at today.
    UiTest::clickIn(window.get(), "daily-next");
    UiTest::clickIn(window.get(), "daily-confirm");
    UiTest::clickIn(UiTest::openDialog(window.get(), "daily-confirm-dialog"), QStringLiteral("dialog-action"));
    EXPECT_TRUE(MaintenanceLookups::dailyCheckDone(*w.repo, "h1", "2024-05-11"));
    // Tomorrow's check is confirmed and today's was withdrawn above, so the dot must be back
    // although the latest click was a confirmation.
    EXPECT_TRUE(MaintenanceScreen::attention(*w.repo));
    // Back to 10 May, the day under which the release is looked up below.
    UiTest::clickIn(window.get(), "daily-previous");

    // The release lists an open defect and is signed with the CA code at 10:00 local time.
    w.repo->patch(Defect::recordType, "defect:old", {{"machineId", Json("h1")}, {"description", Json("Seat belt frayed")},
                                                     {"status", Json("open")}, {"reportedAt", Json("2024-05-08T09:00:00.000Z")}});
    // The defect went straight into the store, so the window is given time to hear of it before
    // the release sheet is opened.
    UiTest::pump();
    UiTest::clickIn(window.get(), "mx-release-h1");
    auto* sign = UiTest::findIn<QPushButton>(window.get(), "mx-release-sign");
    ASSERT_NE(sign, nullptr);
    EXPECT_TRUE(sign->isEnabled());
    EXPECT_NE(window->findChild<QWidget*>("mx-rel-defect-defect:old"), nullptr);
    EXPECT_EQ(UiTest::findIn<QLabel>(window.get(), "mx-rel-ca-code")->text(), "CA-7");
    UiTest::clickOn(sign);
    UiTest::pump();
    const auto release = MaintenancePlanLookups::mxRelease(*w.repo, "h1", "2024-05-10");
    ASSERT_TRUE(release);
    EXPECT_EQ(release->time(), "10:00");
    EXPECT_EQ(release->caCode(), "CA-7");
    ASSERT_EQ(release->defects().size(), 1);
    // Signing does not settle the defect: the release carries it along, marked as unsolved.
    EXPECT_FALSE(release->defects()[0].solved);
    EXPECT_EQ(UiTest::findIn<QPushButton>(window.get(), "mx-release-h1")->text(), "Release signed 10:00");
}

// The message handler belongs to the whole process, so the previous one is kept and put back, and
// the texts collected in between are sorted out afterwards.
TEST(MaintenanceScreenTest, TheBoardReflowsItsCardsWithoutAWarning)
{
    // What Qt reports while the board is laid out at one width after another.
    static QStringList said;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture anything and
    // needs a static list. A static outlives the test, hence the clearing in case it is run again
    // in the same process.
    said.clear();
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg) said << text;
    });
    {
        // The workshop and the window live in an inner block so that they are destroyed while the
        // handler is still in place. Messages from taking the board down are collected too.
        MxWorkshop w;
        // With h1 of the workshop these make four cards, enough for the number of columns to
        // depend on the width.
        for (const char* reg : {"I-HELB", "I-HELC", "I-HELD"})
            w.repo->patch("helicopter", QString("h-") + reg, {{"registration", Json(reg)}, {"model", Json("AW139")}});
        auto window = UiTest::windowWith(new MaintenanceScreen(*w.repo), 1200, 800);
        auto* grid = window->findChild<WrapGrid*>();
        ASSERT_NE(grid, nullptr);
        QList<int> columns;
        // The widths go down and then up again, so the cards are moved both into fewer columns and
        // back into more.
        for (const int width : {1200, 640, 360, 980}) {
            window->resize(width, 800);
            UiTest::pump();
            UiTest::pump();
            columns << grid->columns();
        }
        // This compares 1200 with 360 pixels. If the board never reflowed, the list of messages
        // would be empty without proving anything.
        EXPECT_GT(columns[0], columns[2]) << "narrower, fewer columns";
    }
    qInstallMessageHandler(before);
    // Messages about a method that could not be invoked count as a failure here; other warnings
    // are left aside.
    QStringList odd;
    for (const QString& text : said)
        if (text.contains("No such method") || text.contains("invokeMethod")) odd << text;
    EXPECT_TRUE(odd.isEmpty()) << odd.join('\n').toStdString();
}

TEST(MaintenanceScreenTest, TheHelicopterOfTheCurrentDutyLeadsTheDailyBoard)
{
    MxWorkshop w;
    // I-AAAA comes before I-HELI by label. If I-HELI leads the board below, the duty put it there
    // and not the sorting.
    w.repo->patch("helicopter", "h0", {{"registration", Json("I-AAAA")}, {"model", Json("H135")}});
    {
        auto window = UiTest::windowWith(new MaintenanceScreen(*w.repo));
        EXPECT_EQ(window->findChild<QLabel*>("daily-yours"), nullptr) << "no duty, nothing featured";
    }
    // Teo commands today's duty with I-HELI: its card comes first, apart from the grid.
    w.repo->patch("duty", "duty:a-1:2024-05-10:day", {{"date", Json("2024-05-10")}, {"shift", Json("day")}, {"helicopterId", Json("h1")},
                                                       {"crew.commander", Json(JsonObject{{"userId", "u-teo"}})}});
    auto window = UiTest::windowWith(new MaintenanceScreen(*w.repo));
    auto* yours = UiTest::findIn<QLabel>(window.get(), "daily-yours");
    ASSERT_NE(yours, nullptr);
    EXPECT_EQ(yours->text(), "Your helicopter");
    // The label is tied to its card through the parent, so it cannot pass by standing on another
    // helicopter's card.
    EXPECT_EQ(yours->parentWidget()->objectName(), "daily-h1");
    auto* grid = window->findChild<WrapGrid*>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->findChild<QWidget*>("daily-h1"), nullptr) << "the featured card is not in the grid";
    EXPECT_NE(grid->findChild<QWidget*>("daily-h0"), nullptr);
    // A finished duty features nothing.
    w.repo->patch("duty", "duty:a-1:2024-05-10:day", {{"finishedAt", Json("2024-05-10T07:00:00.000Z")}});
    auto later = UiTest::windowWith(new MaintenanceScreen(*w.repo));
    EXPECT_EQ(later->findChild<QLabel*>("daily-yours"), nullptr);
}

// The dot on the section is for technicians: a creator may confirm checks but is not called to
// them. The cards go by the helicopters' labels, whatever their case.
TEST(MaintenanceScreenTest, OnlyATechnicianRaisesTheDotAndTheCardsGoByLabel)
{
    for (const auto& [roles, dot] : {std::pair{"technician", true}, {"creator", false}, {"pilot", false}}) {
        // Every workshop has h1 with today's check missing, so the role is the one thing that can
        // make the answer differ.
        MxWorkshop w(roles);
        EXPECT_EQ(MaintenanceScreen::attention(*w.repo), dot) << roles;
    }
    // The ids and the letter case are chosen so that a plain comparison would show. By character
    // codes the order would be I-BRAVO, I-HELI, I-charlie, i-alfa; without regard to case it is
    // alfa, bravo, charlie, HELI, the last being h1 of the workshop.
    MxWorkshop w;
    for (const auto& [id, registration] : {std::pair{"h-b", "I-BRAVO"}, {"h-a", "i-alfa"}, {"h-c", "I-charlie"}})
        w.repo->patch("helicopter", id, {{"registration", Json(registration)}, {"model", Json("AW139")}});
    auto window = UiTest::windowWith(new MaintenanceScreen(*w.repo), 1200, 800);
    auto* grid = window->findChild<WrapGrid*>();
    ASSERT_NE(grid, nullptr);
    QStringList order;
    // Direct children only, as widgets inside a card may also have names that begin with "daily-".
    // The cards themselves are named after the helicopter's id.
    for (QWidget* card : grid->findChildren<QWidget*>(QRegularExpression("^daily-h"), Qt::FindDirectChildrenOnly)) order << card->objectName();
    EXPECT_EQ(order, (QStringList{"daily-h-a", "daily-h-b", "daily-h-c", "daily-h1"}));
}

TEST(MaintenanceScreenTest, WithoutACaCodeTheReleaseCannotBeSigned)
{
    MxWorkshop w("technician", false);
    auto window = UiTest::windowWith(new MaintenanceScreen(*w.repo));
    UiTest::clickIn(window.get(), "mx-release-h1");
    EXPECT_FALSE(UiTest::findIn<QPushButton>(window.get(), "mx-release-sign")->isEnabled());
    EXPECT_EQ(UiTest::findIn<QLabel>(window.get(), "mx-rel-ca-code")->text(), "Not entered in your Skills");
    // The hint is found by its text among all the labels of the window, since the test has no
    // object name to ask for.
    bool hint = false;
    for (QLabel* l : window->findChildren<QLabel*>()) hint |= l->text() == "Add your CA code in Skills first.";
    EXPECT_TRUE(hint);
}

TEST(MelScreenTest, TheEditorWritesAllTwelveFieldsAndTheSearchFilters)
{
    MxWorkshop w;
    w.repo->patch("heliType", "ht1", {{"name", Json("AW169")}});
    auto* screen = new MelScreen(*w.repo);
    auto window = UiTest::windowWith(screen);
    UiTest::clickIn(window.get(), "add-mel-item");
    QDialog* dialog = UiTest::openDialog(window.get(), "mel-item-dialog");
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(UiTest::findIn(dialog, "mel-ata"), "21");
    QTest::keyClicks(UiTest::findIn(dialog, "mel-number"), "21-50-1");
    QTest::keyClicks(UiTest::findIn(dialog, "mel-title"), " Cabin heater ");
    auto* type = UiTest::findIn<QComboBox>(dialog, "mel-type");
    // Chosen by the id stored with the entry, so the test does not depend on where the type stands
    // in the list.
    type->setCurrentIndex(type->findData("ht1"));
    QTest::keyClicks(UiTest::findIn(dialog, "mel-installed"), "2");
    // A count has to be a whole number. "2" above is stored as 2, while "2.5" is neither rounded
    // nor cut and ends up as null.
    QTest::keyClicks(UiTest::findIn(dialog, "mel-required"), "2.5");
    auto* category = UiTest::findIn<QComboBox>(dialog, "mel-category");
    EXPECT_EQ(category->itemText(0), "A (as stated in the remarks)");
    EXPECT_EQ(category->itemText(1), "B (3 days)");
    category->setCurrentIndex(1);
    UiTest::clickIn(dialog, QStringLiteral("dialog-action"));
    const QList<MelItem> items = MelLookups::melItems(*w.repo).values();
    ASSERT_EQ(items.size(), 1);
    const SyncRecord& r = items[0].record();
    EXPECT_EQ(r.str("title"), "Cabin heater");
    EXPECT_EQ(r.str("typeId"), "ht1");
    EXPECT_EQ(r.whole("installed"), 2);
    EXPECT_TRUE(r["required"].is_null());
    // The limit was never filled in; the empty field is stored as null and not as 0.
    EXPECT_TRUE(r["limitDays"].is_null());
    EXPECT_EQ(r.str("category"), "B");
    EXPECT_EQ(r["noRelief"], Json(false));
    // Fields left blank are written as well. With the seven checked above these five make up the
    // twelve, and has() tells a key that is present from one that is missing, which a look at the
    // value might not.
    for (const char* key : {"ata", "itemNo", "maintenanceProc", "operationsProc", "remarks"}) EXPECT_TRUE(r.has(key)) << key;

    // The tile is searched for at each call, because filtering the list can take it away and a
    // kept pointer would then dangle.
    const auto tile = [&] { return window->findChild<QWidget*>("mel-item:" + items[0].id()); };
    ASSERT_NE(tile(), nullptr);
    auto* search = UiTest::findIn<QLineEdit>(window.get(), "mel-search");
    // Capitals against the stored "Cabin heater": the search pays no heed to case.
    QTest::keyClicks(search, "HEATER");
    UiTest::pump();
    EXPECT_NE(tile(), nullptr);
    // The field is fetched again instead of reusing the earlier pointer, in case the filtering has
    // replaced it.
    QTest::keyClicks(UiTest::findIn<QLineEdit>(window.get(), "mel-search"), "x");
    UiTest::pump();
    EXPECT_EQ(tile(), nullptr);
    bool nothing = false;
    for (QLabel* l : window->findChildren<QLabel*>()) nothing |= l->text() == "Nothing matches.";
    EXPECT_TRUE(nothing);
}

TEST(MxPartsTest, ACamoPartIsRequestedThenMovedOnInThePartsOrder)
{
    // Two screens are open on the same store, so a request made in the CAMO window has to show up
    // in the parts window without further help.
    MxWorkshop w;
    w.repo->patch(MxPart::recordType, "mxPart:seal", {{"helicopterId", Json("h1")}, {"name", Json("Seal")}, {"source", Json("camo")},
                                                      {"status", Json("needed")}});
    auto camo = UiTest::windowWith(new MxCamoScreen(*w.repo));
    auto parts = UiTest::windowWith(new MxPartsScreen(*w.repo));
    // A part that CAMO merely needs does not count yet for those who order; the request below is
    // what brings it into their number.
    EXPECT_EQ(MxPartsScreen::attention(*w.repo), 0);
    UiTest::clickIn(camo.get(), "mx-camo-request-all");
    EXPECT_EQ(MxPartsScreen::attention(*w.repo), 1);
    // With its one part requested there is nothing left to ask for, and the button goes.
    EXPECT_EQ(camo->findChild<QWidget*>("mx-camo-request-all"), nullptr);
    UiTest::clickIn(parts.get(), "mx-part-next-mxPart:seal");
    // One press moves the part a single step, and the button then offers the following one, "Mark
    // arrived".
    EXPECT_EQ(w.repo->get("mxPart:seal")->str("status"), "ordered");
    EXPECT_EQ(UiTest::findIn<QPushButton>(parts.get(), "mx-part-next-mxPart:seal")->text(), "Mark arrived");

    // A part added by hand: quantity that is no number is stored as 1, and it starts to order.
    UiTest::clickIn(parts.get(), "mx-add-part");
    QDialog* dialog = UiTest::openDialog(parts.get(), "mx-part-dialog");
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(UiTest::findIn(dialog, "mx-part-name"), "Filter");
    auto* quantity = UiTest::findIn<QLineEdit>(dialog, "mx-part-quantity");
    quantity->setText("abc");
    UiTest::clickIn(dialog, "mx-part-save");
    QList<MxPart> filters;
    for (const MxPart& p : MaintenancePlanLookups::mxParts(*w.repo))
        if (p.name() == "Filter") filters.append(p);
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters[0].record().whole("quantity"), 1);
    EXPECT_EQ(filters[0].status(), MxPartStatus::toOrder);
    EXPECT_EQ(filters[0].source(), MxSource::technician);
}

// The shell asks for the maintenance counts at every rebuild; a count walks what it reads again
// only once a change concerns it, and never lags behind the store.
TEST(MxCountTest, ACountStandsThroughNoticesOfOtherRecordsAndFollowsItsOwn)
{
    MxWorkshop w;
    // Counts how often the parts are really read, which is what tells a remembered answer from a
    // new one, as both return the same number.
    int walks = 0;
    const auto count = [&] {
        return MxRepo::cachedCount(*w.repo, QStringLiteral("parts-test"), [&] {
            ++walks;
            return static_cast<int>(MaintenancePlanLookups::mxParts(*w.repo).size());
        });
    };
    const auto part = [&](const QString& id) { w.repo->patch(MxPart::recordType, id, {{"helicopterId", Json("h1")}, {"name", Json("Seal")}}); };
    const auto other = [&](const QString& id) { w.repo->patch("helicopter", id, {{"registration", Json(id.toUpper().toStdString())}}); };

    UiTest::pump(); // the workshop's sign-in told of
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(walks, 1);
    UiTest::pump();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(walks, 1);

    // Before its notice, any change is counted again at once.
    other(QStringLiteral("h2"));
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(walks, 2);
    // Notices of other records leave the count standing.
    UiTest::pump();
    // Now the notice is delivered before the count is asked for. It names a helicopter, so the two
    // walks so far remain two.
    other(QStringLiteral("h3"));
    UiTest::pump();
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(walks, 2);

    // A part told of, and one not yet told of, are both counted.
    part(QStringLiteral("mxPart:a"));
    UiTest::pump();
    EXPECT_EQ(count(), 1);
    // No pump between this patch and the count: waiting for the notice would give the old answer
    // of 1.
    part(QStringLiteral("mxPart:b"));
    EXPECT_EQ(count(), 2);
    UiTest::pump();
    EXPECT_EQ(count(), 2);
    // A new day counts again.
    const int before = walks;
    w.advanceDays(1);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(walks, before + 1);
}

// Besides saving the pictures it checks two things in each: that a warning colour can be seen, and
// that the page has the surface colour of its look.
TEST(MxScreenshots, EachLookOfTheDailyExpiriesAndMelScreensIsSaved)
{
    MxWorkshop w;
    w.repo->patch("helicopter", "h2", {{"registration", Json("I-ROTO")}, {"model", Json("AW139")}});
    w.repo->patch(MxHours::recordType, MxHours::idFor("h1"), {{"hours", Json(2000)}, {"date", Json("2024-05-01")}});
    // Two days from the clock's 10 May, which makes it critical and gives the expiries screen its
    // red. The unassessed defect of h2 below serves the same end on the MEL screen.
    w.repo->patch(MxItem::recordType, "mxItem:a", {{"helicopterId", Json("h1")}, {"title", Json("Fire bottle")}, {"dueDate", Json("2024-05-12")}});
    w.repo->patch(MxItem::recordType, "mxItem:b", {{"helicopterId", Json("h1")}, {"title", Json("Tail rotor")}, {"category", Json("component")},
                                                   {"dueHours", Json(2040)}, {"dueDate", Json("2024-09-01")}});
    w.repo->patch(Defect::recordType, "defect:1", {{"machineId", Json("h2")}, {"description", Json("Cabin heater inoperative")},
                                                   {"status", Json("open")}, {"reportedAt", Json("2024-05-10T06:00:00.000Z")}});
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        // The theme is applied before the screens are built, so that they are created in the
        // colours of this look.
        applyDisplayTheme(look);
        const QColor surface = buildDisplayTheme(look).scheme.surface;
        // All three are created anew for each look; every one of them is handed to a window in the
        // loop below.
        const struct { const char* name; QWidget* screen; } screens[] = {
            {"daily", new MaintenanceScreen(*w.repo)},
            {"expiries", new MxExpiriesScreen(*w.repo)},
            {"mel", new MelScreen(*w.repo)},
        };
        for (const auto& s : screens) {
            auto window = UiTest::windowWith(s.screen, 900, 800);
            const QImage shot = window->grab().toImage();
            // Checked in memory: the saved file is for review and may be rewritten by a parallel run.
            ASSERT_TRUE(shot.save(UiTest::screenshotDir() + "/mx-" + s.name + "-" + key(look) + ".png"));
            // The red of the critical expiry or the orange of the unassessed defect shows.
            int meaning = 0;
            // Every second pixel in both directions, a quarter of the picture, which is ample for
            // finding a coloured area and saves time.
            for (int y = 0; y < shot.height(); y += 2)
                for (int x = 0; x < shot.width(); x += 2) {
                    // By hue, as the NVIS look dims every colour.
                    const QColor c = shot.pixelColor(x, y).toHsv();
                    for (const QColor& m : {MxColours::critical(), MxColours::soon()}) {
                        // Hues lie on a circle of 360 degrees, so 358 and 2 are 4 apart and not
                        // 356; the smaller of both ways round is taken. Saturation and brightness
                        // are tested too, because the hue of greys and near-black pixels says
                        // nothing.
                        const int dh = std::abs(c.hsvHue() - m.toHsv().hsvHue());
                        if (c.hsvSaturation() > 150 && c.value() > 60 && std::min(dh, 360 - dh) < 6) ++meaning;
                    }
                }
            EXPECT_GT(meaning, 20) << s.name << " " << key(look).toStdString();
            const QColor corner = shot.pixelColor(4, shot.height() / 2); // the page margin
            // The grabbed picture of the NVIS look is dimmed while the scheme holds the colour
            // before dimming, so the expected lightness is scaled down before the two are
            // compared.
            const double scale = look == ResolvedDisplay::nvis ? 0.55 : 1.0;
            EXPECT_NEAR(corner.lightnessF(), surface.lightnessF() * scale, 0.08) << s.name << " " << key(look).toStdString();
        }
    }
    // The theme applies to the whole application and would otherwise stay at the last look of the
    // loop for whatever runs next.
    applyDisplayTheme(ResolvedDisplay::night);
}

#include "duty/generic_mission.h"
#include "ui/maintenance/maintenance_flight_card.h"
#include "ui/maintenance/mx_flights_screen.h"
#include "ui/maintenance/mx_media.h"
#include "ui/widgets/page_stack.h"

TEST(MxFlightsTest, TheCardWritesTheReportAndOutcomeAndTheListAndDetailFollow)
{
    MxWorkshop w;
    // The duty is made with the repo's hand-driven time, not the computer's, so that it fits its
    // date of 10 May.
    const QDateTime now = MxRepo::now(*w.repo);
    FieldChanges duty = dutyFields(GenericMission::maintenanceFlight, "2024-05-10", QStringLiteral("u-teo"), now);
    duty.set("helicopterId", QStringLiteral("h1"));
    w.repo->patch("duty", "duty:mx1", duty);
    auto card = UiTest::windowWith(new MaintenanceFlightCard(*w.repo, "duty:mx1"));
    auto* report = UiTest::findIn<QPlainTextEdit>(card.get(), "mx-report-duty:mx1");
    QTest::keyClicks(report, "Vibration check");
    // The card has no button for saving; what has been typed is in the store at once.
    EXPECT_EQ(w.repo->get("duty:mx1")->str("mxf.report"), "Vibration check");
    UiTest::clickIn(card.get(), "mx-outcome-ok");
    EXPECT_EQ(w.repo->get("duty:mx1")->str("mxf.outcome"), "ok");

    auto stack = UiTest::shownWindow(900, 800);
    auto* pages = new PageStack(stack.get());
    pages->resize(900, 800);
    pages->setRoot(new MxFlightsScreen(*w.repo));
    pages->show();
    UiTest::pump();
    auto* row = UiTest::findIn<ListEntry>(pages, "mx-flight-duty:mx1");
    EXPECT_EQ(row->titleLabel()->text(), "10/05/2024 · I-HELI");
    EXPECT_EQ(row->subtitleLabel()->text(), "Serviceable");
    UiTest::clickOn(row);
    // The list is the first page and the detail the second. It stays open for the rest of the test
    // and has to follow the changes made through the card.
    ASSERT_EQ(pages->depth(), 2);
    EXPECT_EQ(UiTest::findIn<QLabel>(pages->top(), "mx-detail-report")->text(), "Vibration check");

    // A report of spaces is no report; the chosen outcome chosen again is none.
    report->selectAll();
    QTest::keyClicks(report, "   ");
    EXPECT_TRUE((*w.repo->get("duty:mx1"))["mxf.report"].is_null());
    // The old card is destroyed before a new one opens on the same duty. The pointer to its report
    // field is dead from here on and is not used again.
    card.reset();
    card = UiTest::windowWith(new MaintenanceFlightCard(*w.repo, "duty:mx1"));
    UiTest::clickIn(card.get(), "mx-outcome-ok");
    EXPECT_TRUE((*w.repo->get("duty:mx1"))["mxf.outcome"].is_null());
    UiTest::pump();
    EXPECT_EQ(UiTest::findIn<QLabel>(pages->top(), "mx-detail-report")->text(), "No report written.");
    w.repo->remove("duty", "duty:mx1");
    UiTest::pump();
    bool gone = false;
    // The detail page is still on the stack after the duty is gone. It must cope with a missing
    // record and say so.
    for (QLabel* l : pages->top()->findChildren<QLabel*>()) gone |= l->text() == "This flight was deleted.";
    EXPECT_TRUE(gone);
}

TEST(MxFlightsTest, VideoNamesSizesAndTheTemporaryFileName)
{
    // The limit is 20 × 1024 × 1024 bytes and belongs to what is allowed; one byte more is too
    // much.
    EXPECT_TRUE(MxMedia::videoFits(20971520));
    EXPECT_FALSE(MxMedia::videoFits(20971521));
    EXPECT_EQ(MxMedia::videoContentType("CLIP.MOV"), "video/quicktime");
    EXPECT_EQ(MxMedia::videoContentType("clip.mp4"), "video/mp4");
    EXPECT_EQ(MxMedia::videoName("C:\\Videos\\hover.mov", "2024-05-10"), "hover.mov");
    // The path ends in its separator, so no file name remains, and one is made up from the day.
    EXPECT_EQ(MxMedia::videoName("C:\\Videos\\", "2024-05-10"), "Video 10/05/2024.mp4");
    // The first twelve characters of the id, a dash and the name, with the blank turned into an
    // underscore.
    EXPECT_EQ(MxMedia::videoTempName("abcdef0123456789", "my clip.mp4"), "abcdef012345-my_clip.mp4");
    // A synced record cannot steer the file out of the folder or make it a program.
    EXPECT_EQ(MxMedia::videoTempName("../../etc/pa", "x.mp4"), ".._.._etc_pa-x.mp4");
    // The last extension decides: ".mp4" in the middle does not help, and without a usable name
    // there is no file.
    EXPECT_EQ(MxMedia::videoTempName("abc", "run.mp4.exe"), std::nullopt);

    // A tile's name: broken anywhere, two lines at most, each within the tile.
    QFont font;
    // A fixed pixel size, and the same font for breaking and for measuring, so that the widths
    // compared below belong together.
    font.setPixelSize(11);
    const QFontMetrics fm(font);
    EXPECT_EQ(MxMedia::nameLines(font, "a.mp4", 98), QStringList{"a.mp4"});
    const QString phone = "VID_20261224_141502_hover_check_after_the_damper_change.mp4";
    const QStringList lines = MxMedia::nameLines(font, phone, 98);
    ASSERT_EQ(lines.size(), 2);
    // The first line is an untouched beginning of the name. What does not fit is cut from the end
    // of the second line, where an ellipsis takes its place.
    EXPECT_TRUE(phone.startsWith(lines[0]));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    for (const QString& line : lines) EXPECT_LE(fm.horizontalAdvance(line), 98) << line.toStdString();
    const QStringList two = MxMedia::nameLines(font, "VID_20261224_141502.mp4", 98);
    // This name fits in two lines. Joined again they give the whole name, so breaking it neither
    // loses a character nor puts in a hyphen.
    EXPECT_EQ(two.join(QString()), "VID_20261224_141502.mp4");

    MxWorkshop w;
    MxMedia media(*w.repo, {{"blob1", phone}}, false, {});
    auto* name = media.findChild<QLabel*>("mx-file-name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), lines.join('\n'));
    // The tile cuts the long name, so the tooltip is where all of it can be read.
    EXPECT_EQ(name->parentWidget()->toolTip(), phone);
}

#include "ui/shell/nav_table.h"
#include "ui/widgets/material_icon.h"

TEST(MxProgrammedTest, CardsShowTheirDayAndEditingKeepsTheKind)
{
    MxWorkshop w;
    w.repo->patch(MxSite::recordType, "mxSite:h", {{"name", Json("Hangar North")}, {"sample", Json(true)}});
    w.repo->patch(MxItem::recordType, "mxItem:late", {{"kind", Json("programmed")}, {"helicopterId", Json("h1")}, {"title", Json("Late")},
                                                      {"plannedDate", Json("2024-05-09")}, {"siteId", Json("mxSite:h")}});
    // No record exists for the helicopter "gone", so the card falls back on the bare id in its
    // title instead of leaving the item out.
    w.repo->patch(MxItem::recordType, "mxItem:undated", {{"kind", Json("programmed")}, {"helicopterId", Json("gone")}, {"title", Json("Someday")}});
    w.repo->patch(MxItem::recordType, "mxItem:today", {{"kind", Json("programmed")}, {"helicopterId", Json("h1")}, {"title", Json("Today")},
                                                       {"plannedDate", Json("2024-05-10")}, {"category", Json("directive")}});
    auto* screen = new MxProgrammedScreen(*w.repo);
    auto window = UiTest::windowWith(screen);
    const auto card = [&](const char* id) { return UiTest::findIn<ListEntry>(window.get(), QString("mx-prog-mxItem:") + id); };
    EXPECT_EQ(card("late")->subtitleLabel()->text(), "09/05/2024 · [Sample] Hangar North · Other");
    // Planned for 9 May and still not done on the 10th, the work is late and gets the critical
    // colour; work planned for the day itself gets the one for soon.
    EXPECT_EQ(card("late")->findChild<IconLabel*>()->colour(), MxColours::critical());
    EXPECT_EQ(card("today")->findChild<IconLabel*>()->colour(), MxColours::soon());
    EXPECT_EQ(card("undated")->titleLabel()->text(), "Someday · gone");
    EXPECT_EQ(card("undated")->subtitleLabel()->text(), "No date yet · Other");
    // Sorted by planned day, the undated last.
    QStringList order;
    for (ListEntry* e : window->findChildren<ListEntry*>())
        if (e->objectName().startsWith("mx-prog-")) order << e->objectName();
    EXPECT_EQ(order, (QStringList{"mx-prog-mxItem:late", "mx-prog-mxItem:today", "mx-prog-mxItem:undated"}));
    // Narrowed to h1, the list loses the undated item because it belongs to another helicopter,
    // not because it has no date.
    UiTest::clickIn(window.get(), "mx-heli-h1");
    EXPECT_EQ(window->findChild<QWidget*>("mx-prog-mxItem:undated"), nullptr);

    // Edited here, the item stays programmed and keeps its place.
    UiTest::clickOn(card("late"));
    QDialog* dialog = UiTest::openDialog(window.get(), "mx-item-dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Edit");
    EXPECT_EQ(UiTest::findIn<QComboBox>(dialog, "mx-site")->currentData().toString(), "mxSite:h");
    auto* title = UiTest::findIn<QLineEdit>(dialog, "mx-title");
    // Only the title is touched. The kind, the place and the day read back below were carried
    // through the dialog and must not be lost on saving.
    title->setText("Late work");
    UiTest::clickIn(dialog, "mx-save");
    const SyncRecord* late = w.repo->get("mxItem:late");
    EXPECT_EQ(late->str("kind"), "programmed");
    EXPECT_EQ(late->str("siteId"), "mxSite:h");
    EXPECT_EQ(late->str("plannedDate"), "2024-05-09");
    EXPECT_EQ(late->str("title"), "Late work");

    UiTest::clickIn(window.get(), "mx-done-mxItem:today");
    EXPECT_EQ(window->findChild<QWidget*>("mx-prog-mxItem:today"), nullptr);
}

TEST(MxLocationsTest, TheOfficeKeepsThePlacesAndTechniciansOnlyRead)
{
    // Two workshops with stores of their own, one per role, so the site added by the office is not
    // seen by the technician's.
    MxWorkshop office("secretary");
    auto window = UiTest::windowWith(new MxLocationsScreen(*office.repo));
    UiTest::clickIn(window.get(), "mx-add-site");
    QDialog* dialog = UiTest::openDialog(window.get(), "mx-site-dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(UiTest::findIn<QPushButton>(dialog, "mx-site-save")->isEnabled());
    QTest::keyClicks(UiTest::findIn(dialog, "mx-site-name"), "Hangar 2");
    UiTest::clickIn(dialog, "mx-site-major");
    // One capability per line: the empty line is dropped and the blanks around "Paint" are cut
    // off.
    UiTest::findIn<QPlainTextEdit>(dialog, "mx-site-capabilities")->setPlainText("Engine change\n\n  Paint  ");
    UiTest::clickIn(dialog, "mx-site-save");
    const QList<MxSite> sites = MaintenancePlanLookups::mxSites(*office.repo);
    ASSERT_EQ(sites.size(), 1);
    EXPECT_EQ(sites[0].level(), "major");
    EXPECT_EQ(sites[0].capabilities(), (QStringList{"Engine change", "Paint"}));
    EXPECT_EQ(UiTest::findIn<ListEntry>(window.get(), "mx-site-" + sites[0].id())->subtitleLabel()->text(), "Major maintenance\nEngine change\nPaint");

    MxWorkshop tech;
    // "big" is not a level the screen knows, and such a site is shown with the lesser one, "Minor
    // maintenance".
    tech.repo->patch(MxSite::recordType, "mxSite:1", {{"name", Json("Base")}, {"level", Json("big")}});
    auto readOnly = UiTest::windowWith(new MxLocationsScreen(*tech.repo));
    EXPECT_EQ(readOnly->findChild<ScopeBanner*>()->text(), "Read only");
    EXPECT_EQ(readOnly->findChild<QWidget*>("mx-add-site"), nullptr);
    EXPECT_EQ(UiTest::findIn<ListEntry>(readOnly.get(), "mx-site-mxSite:1")->subtitleLabel()->text(), "Minor maintenance");
    // The row is there to be read; a click on it must not bring up the dialog that the office
    // gets.
    UiTest::clickIn(readOnly.get(), "mx-site-mxSite:1");
    EXPECT_TRUE(readOnly->findChildren<QDialog*>().isEmpty());
}

TEST(MxShellTest, TheSectionsOpenTheScreensWithTheirMarks)
{
    MxWorkshop w;
    w.repo->patch(Defect::recordType, "defect:1", {{"machineId", Json("h1")}, {"description", Json("Light")}, {"status", Json("open")}});
    // Neither status nor source is given. Such a part still counts on the badge, unlike one that
    // CAMO has marked as needed.
    w.repo->patch(MxPart::recordType, "mxPart:1", {{"helicopterId", Json("h1")}, {"name", Json("Filter")}});
    const Shell::ShellContext context{.repo = w.repo.get(), .person = w.repo->me()};
    const QList<Shell::Section> sections = Shell::buildSections(Shell::navigationTable(), context);
    const auto section = [&](const char* id) {
        // The index is negative when the navigation has no such section. The failure is then
        // reported with its name, and an empty section is returned so that the list is not read
        // out of range.
        const int i = Shell::indexOf(sections, QString::fromLatin1(id));
        EXPECT_GE(i, 0) << id;
        return i >= 0 ? sections[i] : Shell::Section{};
    };
    EXPECT_EQ(section("mel").badge, 1);
    EXPECT_TRUE(section("maintenance").dot);
    EXPECT_EQ(section("mx-parts").badge, 1);
    for (const char* id : {"maintenance", "mx-expiries", "mx-programmed", "mx-parts", "mx-repaired", "mx-flights", "mx-camo", "mx-locations", "mel"}) {
        // Each call builds a page that belongs to the caller, so it is held by a unique_ptr and
        // destroyed before the next is opened.
        std::unique_ptr<QWidget> page(section(id).page());
        EXPECT_NE(page, nullptr) << id;
    }
}

TEST(MxTimelineTest, EditorsOpenAnItemFromItsMarkAndOthersCannot)
{
    MxWorkshop w;
    w.repo->patch(MxItem::recordType, "mxItem:a", {{"helicopterId", Json("h1")}, {"title", Json("Fire bottle")}, {"dueDate", Json("2024-06-01")}});
    auto window = UiTest::windowWith(new MxExpiriesScreen(*w.repo));
    auto* mark = UiTest::findIn<QWidget>(window.get(), "mx-mark-mxItem:a-f");
    // From 10 May to 1 June are 22 days: 21 to the end of May and one more.
    EXPECT_EQ(mark->toolTip(), "Fire bottle\nDate: 01/06/2024 (22 days)\nDue soon");
    UiTest::clickOn(mark);
    QDialog* dialog = UiTest::openDialog(window.get(), "mx-item-dialog");
    ASSERT_NE(dialog, nullptr);
    // Dismissed without saving, so the item stays as it was.
    dialog->reject();
    UiTest::pump();

    MxWorkshop pilot("pilot");
    pilot.repo->patch(MxItem::recordType, "mxItem:a", {{"helicopterId", Json("h1")}, {"title", Json("Fire bottle")}, {"dueDate", Json("2024-06-01")}});
    auto readOnly = UiTest::windowWith(new MxExpiriesScreen(*pilot.repo));
    EXPECT_EQ(readOnly->findChild<ScopeBanner*>()->text(), "Read only");
    EXPECT_EQ(readOnly->findChild<QWidget*>("mx-add-h1"), nullptr);
    // The mark is drawn for a pilot too, and clicking it is allowed; it simply opens no dialog.
    UiTest::clickIn(readOnly.get(), "mx-mark-mxItem:a-f");
    EXPECT_TRUE(readOnly->findChildren<QDialog*>().isEmpty());
}

TEST(MelScreenTest, ARemovedItemLeavesItsDefectsNotAssessed)
{
    MxWorkshop w;
    // No category is given, and the item is treated as C with its ten days: deferred on 9 May, the
    // defect may wait until 19 May.
    w.repo->patch(MelItem::recordType, "melItem:1", {{"itemNo", Json("1")}, {"title", Json("Heater")}});
    w.repo->patch(Defect::recordType, "defect:1", {{"machineId", Json("h1")}, {"description", Json("Cold")}, {"status", Json("open")},
                                                   {"melItemId", Json("melItem:1")}, {"deferredOn", Json("2024-05-09")}});
    auto window = UiTest::windowWith(new MelScreen(*w.repo));
    EXPECT_EQ(UiTest::findIn<QLabel>(window.get(), "defect-state")->text(), "Dispatch with MEL: MEL 1: category C, until 19/05/2024.");
    auto* tile = UiTest::findIn(window.get(), "mel-item:melItem:1");
    // The head of the tile is clicked first, to bring out the button for removing the item.
    UiTest::clickIn(tile, "mel-item-head");
    UiTest::clickIn(tile, "mel-remove");
    QDialog* ask = UiTest::openDialog(window.get(), "ask-dialog");
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), "Remove 1 Heater?");
    UiTest::clickIn(ask, QStringLiteral("dialog-action"));
    // Removal leaves the record in the store, marked as deleted, so get() still returns it.
    EXPECT_TRUE(w.repo->get("melItem:1")->isDeleted());
    // The defect keeps its link to the removed item. That link no longer counts as an assessment,
    // and the text gives a different reason than for a defect that was never compared with the
    // MEL.
    EXPECT_EQ(UiTest::findIn<QLabel>(window.get(), "defect-state")->text(), "Not assessed: The linked MEL item no longer exists.");
    EXPECT_EQ(MelScreen::badge(*w.repo), 1);
}
