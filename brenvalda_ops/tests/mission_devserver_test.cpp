// A mission end to end through the stand-in server: the operation centre picks its position
// on the map in the editor and saves it; the crew's second device receives it, takes it where
// the rules allow and drags its cargo onto a seat; a device whose person may not take it is
// offered nothing, and the take its changed program forges is refused by the server.
#include "devserver_support.h"
#include "model/lookups.h"
#include "ui/comms/chat_messages.h"
#include "ui/comms/mission_card.h"
#include "ui/widgets/map_view.h"
#include "ui/mission/cargo_card.h"
#include "ui/mission/cargo_panel.h"
#include "ui/mission/cargo_piece_row.h"
#include "ui/mission/mission_edit_page.h"
#include "ui/mission/mission_map_host.h"
#include "ui/mission/mission_screen.h"
#include "ui/mission/patient_purge.h"
#include "ui/widgets/dialogs.h"
#include "ui/shared/fleet/helicopter_top_view.h"
#include "ui/widgets/page_stack.h"
#include "support/screen_harness.h"
#include "ui/shared/fleet/top_view_seat.h"
#include "ui_test_support.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

// These tests run several simulated devices, each with its own repository, against one in-process
// server under a clock the fixture moves by hand. The fixture seeds a base, a region, an activity
// and a duty, signs people in, and reads fields straight from the server's records, so a check
// shows what the server accepted and not just what a device holds. A change made on one device
// reaches another only after the writer and then the reader have called syncOnce(), and the tests
// keep to that order. Widgets are driven through their object names.
class MissionDevServerTest : public DevServerTest {
protected:
    // The records hang together by id: the region lists base b-1, the activity belongs to it, and
    // the duty joins activity, base, helicopter and commander. Changing one of these ids alone
    // breaks that chain, and with it the crew's claim to the mission in the first test.
    void SetUp() override
    {
        advance(3LL * 3600 * 1000); // 10:30 UTC, inside the day shift
        store("settings", "settings", {{"dayStartHour", 8}, {"nightStartHour", 20}});
        store("b-1", "base", {{"name", "North"}});
        store("region:n", "region", {{"name", "North"}, {"baseIds", JsonArray{"b-1"}}});
        store("a-1", "activity", {{"name", "HEMS"}, {"baseId", "b-1"}, {"active", true}, {"shifts", JsonArray{"day"}},
                                  {"roles", JsonArray{"commander"}}});
        store("h-1", "helicopter", {{"registration", "I-BRVA"}, {"active", true}});
        // The commander is stored as u-pia before pia has signed in. That works because person()
        // builds user ids as "u-" plus the name, so person("pia") becomes the commander of this
        // duty.
        store("d-1", "duty", {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"baseId", "b-1"},
                              {"helicopterId", "h-1"}, {"crew.commander", JsonObject{{"userId", "u-pia"}}}});
        store("ls-1", "landingSite", {{"name", "Campo Sportivo Bra"}, {"lat", 44.7}, {"lon", 7.85}});
    }

    // Signs the device in, stores the user record under a predictable id, then syncs and waits up
    // to two seconds until the device knows both its own user and the duty. The caller's fields
    // are copied first, so firstName and active set here win over the same keys in the argument. A
    // timeout is reported with EXPECT, because ASSERT cannot be used in a function that returns a
    // value.
    std::shared_ptr<Device> person(const std::string& name, const JsonObject& fields)
    {
        auto d = signedInDevice(name);
        JsonObject all = fields;
        all["firstName"] = toJson(QString::fromStdString(name));
        all["active"] = true;
        store("u-" + name, "user", all);
        d->syncOnce();
        EXPECT_TRUE(spinUntil([&] { return d->repo.me() && d->repo.get(QStringLiteral("d-1")); }, 2000));
        return d;
    }
    // Gives the value kept under "v" in the server's entry for that field. A missing record and a
    // missing field both give a null value, so a caller that expects an object has to be sure the
    // field was written.
    Json serverField(const std::string& id, const char* key)
    {
        const auto rec = server->record(id);
        if (!rec) return {};
        const auto it = rec->fields.find(key);
        return it == rec->fields.end() ? Json() : it->value().as_object().at("v");
    }
    // Derived from the fixture's clock rather than the system time, so that screens and purges
    // follow advance().
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC); }

    // Filled through shownStack(). As a member it outlives the test body, and it is destroyed
    // before the members of the base class.
    std::vector<std::unique_ptr<QWidget>> windows;
};

} // namespace

TEST_F(MissionDevServerTest, CreatedAtTheCentreTakenByTheCrewCargoPlaced)
{
    auto centre = person("olga", {{"roles", JsonArray{"coc"}}, {"cocRegion", "region:n"}});
    auto crew = person("pia", {{"roles", JsonArray{"pilot"}}});
    auto other = person("otto", {{"roles", JsonArray{"pilot"}}});

    // The centre sends the mission and changes it in the editor, its position picked on the map.
    const std::optional<QString> id = sendChatMessage(centre->repo, QStringLiteral("region:n"), ChatKind::mission,
                                                      FieldChanges{}.set("mission", Json(JsonObject{{"baseId", "b-1"}, {"type", "Road accident"}})));
    ASSERT_TRUE(id);
    auto* root = new QWidget;
    auto* rootLayout = new QVBoxLayout(root);
    // The button is built from the message as the centre's own repository holds it. It is null for
    // a person without the right to change the mission, so the check must come before it enters
    // the layout.
    QWidget* change = editMissionButton(centre->repo, *CommsLookups::chatMessage(centre->repo, id));
    ASSERT_NE(change, nullptr) << "the centre of the base's region may change it";
    rootLayout->addWidget(change);
    PageStack* stack = UiTest::shownStack(windows, root, 900, 1300);
    static_cast<QPushButton*>(change)->click();
    UiTest::pump();
    auto* editor = qobject_cast<MissionEditPage*>(stack->top());
    ASSERT_NE(editor, nullptr);
    editor->findChild<QAbstractButton*>(QStringLiteral("position-pick-map"))->click();
    UiTest::pump();
    QWidget* pick = MissionPlacePick::page(centre->repo);
    ASSERT_NE(pick, nullptr);
    auto* map = pick->findChild<MapView*>(QStringLiteral("mission-big-map"));
    // The projection is needed for the next two steps: moving the camera and turning coordinates
    // into a screen point both wait for a ready map.
    ASSERT_TRUE(UiTest::waitUntil([&] { return map->isReady(); }));
    map->moveTo({44.7, 7.85}, 13);
    // The tap lands about 70 m from the stored landing site (0.0005 degrees off in each
    // direction). The later checks expect the site's name and latitude 44.7, not the tapped
    // 44.7005, so the pick must take over the site's own position.
    UiTest::click(map, map->toScreen({44.7005, 7.8505}), 10'000);
    pick->findChild<QAbstractButton*>(QStringLiteral("mission-pick-use"))->click();
    UiTest::pump(10);
    ASSERT_EQ(stack->top(), editor);
    editor->findChild<QAbstractButton*>(QStringLiteral("mission-save-send"))->click();
    UiTest::pump();
    centre->syncOnce();
    const std::optional<CocMission> sent = CocMission::fromJson(serverField(id->toStdString(), "mission"));
    ASSERT_TRUE(sent && sent->position) << "the server holds the sheet with its position";
    EXPECT_EQ(sent->position->label, QStringLiteral("Campo Sportivo Bra"));
    EXPECT_EQ(sent->place, QStringLiteral("Campo Sportivo Bra"));
    EXPECT_NEAR(sent->position->lat, 44.7, 1e-9);

    // The crew's device receives it and takes it.
    crew->syncOnce();
    auto* tab = new MissionScreen(crew->repo, [this] { return now(); });
    PageStack* crewStack = UiTest::shownStack(windows, tab, 900, 1300);
    auto* take = tab->findChild<QPushButton*>(QStringLiteral("mission-accept"));
    ASSERT_NE(take, nullptr);
    ASSERT_TRUE(take->isEnabled());
    auto* card = tab->findChild<MissionCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->texts().join(QStringLiteral("\n")).contains(QStringLiteral("Road accident")));
    take->click();
    UiTest::pump(10);
    crew->syncOnce();
    EXPECT_EQ(serverField(id->toStdString(), "takenBy").as_object().at("userId"), Json("u-pia"));

    // Otto has no duty: nothing to take, and the take a changed program writes is refused.
    other->syncOnce();
    auto* otherTab = new MissionScreen(other->repo, [this] { return now(); });
    UiTest::shownStack(windows, otherTab, 900, 1300);
    EXPECT_EQ(otherTab->findChild<QWidget*>(QStringLiteral("mission-accept")), nullptr);
    // Writing to the repository directly skips the screen, which offered no button. Only the
    // server's check then stands between this patch and the stored takenBy.
    other->repo.patch(ChatMessage::recordType, *id, {{"takenBy", Json(JsonObject{{"userId", "u-otto"}})}});
    other->syncOnce();
    EXPECT_EQ(serverField(id->toStdString(), "takenBy").as_object().at("userId"), Json("u-pia")) << "the server checks the same rule";

    // The crew adds a piece and drags it onto a seat of the cabin; the centre sees where it went.
    MbDefinition cabin;
    cabin.pilotArm = 3400;
    MbStation seat;
    seat.id = QStringLiteral("s1");
    seat.label = QStringLiteral("1A");
    cabin.rows = {{"Row 1", 1000, {seat}}};
    cabin.baggageFrontArm = 5000;
    cabin.baggageRearArm = 5400;
    // The field name returns in the row's object name: "cargo." plus "bag" is looked up below as
    // "cargo-cargo.bag".
    crew->repo.patch("duty", "d-1", {{"cargo.bag", Json(CargoLine{.desc = QStringLiteral("Rescue bag"), .kg = 14}.toJson(now()))}});
    auto* cabinHost = new QWidget;
    auto* h = new QHBoxLayout(cabinHost);
    Repo* repo = &crew->repo;
    auto* top = new HelicopterTopView(cabin, {.place = [](const QString& key) { return TopViewPlace{key}; },
                                              .onCargoDrop = [repo](const QString& key, const QString& place) {
                                                  CargoCard::drop(*repo, QStringLiteral("d-1"), key, place);
                                              }});
    h->addWidget(top);
    h->addWidget(new CargoPanel(crew->repo, QStringLiteral("d-1"), cabin));
    crewStack->push(cabinHost);
    UiTest::pump();
    // A real drag would block in its own event loop waiting for the mouse. This runner sends the
    // seat an enter and then a drop with the drag's own data, so the normal drop handling runs. It
    // captures locals by reference and may run only while this test body is active.
    HelicopterTopView::dragRunner(crew->repo) = [&](QDrag* drag) {
        QWidget* target = static_cast<QWidget*>(top->seat(QStringLiteral("s1")));
        QDragEnterEvent enter(target->rect().center(), Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(target->rect().center(), Qt::MoveAction, drag->mimeData(), Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    };
    auto* row = cabinHost->findChild<CargoPieceRow*>(QStringLiteral("cargo-cargo.bag"));
    ASSERT_NE(row, nullptr);
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(10, 10));
    // The button stays pressed without a release, because the drag starts from a hold. The extra
    // 60 ms let the hold time run out before the events are checked.
    QTest::qWait(CargoPieceRow::holdMillis + 60);
    UiTest::pump(10);
    crew->syncOnce();
    EXPECT_EQ(serverField("d-1", "cargo.bag").as_object().at("place"), Json("s1"));
    centre->syncOnce();
    const QList<CargoLine> seen = DutyCargo::cargoItems(*Lookups::duty(centre->repo, QStringLiteral("d-1")));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].place, QStringLiteral("s1"));
}

// Ten days after its creation a medical sheet leaves the doctor's device, outbox included;
// the server keeps it, sends it again to nobody but people managers, and the doctor's devices
// never get it back.
TEST_F(MissionDevServerTest, ArchivedSheetsLeaveTheDoctorsDeviceNotTheServer)
{
    auto doc = person("dora", {{"roles", JsonArray{"doctor"}}});
    auto hr = person("ugo", {{"roles", JsonArray{"management"}}});
    store("d-1", "duty", {{"crew.doctor", JsonObject{{"userId", "u-dora"}}}});
    doc->syncOnce();
    // The patch carries no createdAt. The check after the sync finds one on the server, and the
    // ten days are measured from there.
    doc->repo.patch("medicalSheet", "medical:d-1:1", {{"dutyId", "d-1"}, {"missionId", "d-1"}, {"patientNo", 1}, {"diagnosi", "Frattura"}});
    doc->syncOnce();
    ASSERT_TRUE(server->record("medical:d-1:1"));
    ASSERT_TRUE(serverField("medical:d-1:1", "createdAt").is_string()) << "the server starts the retention";
    hr->syncOnce();
    ASSERT_NE(hr->repo.get("medical:d-1:1"), nullptr);

    // Ten days are 864,000,000 ms, so this moves the clock by 863,940,000 ms. The later step of
    // 60,000 ms completes the period, which pins the limit from both sides.
    advance(10LL * 24 * 3600 * 1000 - 60'000);
    doc->syncOnce();
    EXPECT_EQ(PatientPurge::purgeArchivedPatientData(doc->repo, now()), 0) << "a minute short of ten days";
    doc->repo.patch("medicalSheet", "medical:d-1:1", {{"diagnosi", "Frattura esposta"}}); // not sent yet
    advance(60'000);
    EXPECT_EQ(PatientPurge::purgeArchivedPatientData(doc->repo, now()), 1);
    EXPECT_EQ(doc->repo.get("medical:d-1:1"), nullptr);
    EXPECT_FALSE(doc->repo.hasPending("medical:d-1:1"));
    doc->syncOnce();
    EXPECT_EQ(doc->repo.get("medical:d-1:1"), nullptr) << "nothing brings it back";
    // The edit to "Frattura esposta" was purged while still waiting to be sent, so the server's
    // value is the one from the first sync.
    EXPECT_EQ(serverField("medical:d-1:1", "diagnosi"), Json("Frattura")) << "the server keeps the sheet as it was";

    // A fresh device of the doctor is not sent the archived sheet; the people manager's keeps it.
    auto second = device();
    second->signIn(server->address(), QStringLiteral("dora"), QStringLiteral("dora-password"));
    second->syncOnce();
    // Waiting for the duty proves that this device has received data. Without it, the missing
    // sheet could simply mean that nothing had arrived yet.
    ASSERT_TRUE(spinUntil([&] { return second->repo.get(QStringLiteral("d-1")) != nullptr; }, 2000));
    EXPECT_EQ(second->repo.get("medical:d-1:1"), nullptr);
    EXPECT_EQ(PatientPurge::purgeArchivedPatientData(hr->repo, now()), 0);
    EXPECT_NE(hr->repo.get("medical:d-1:1"), nullptr);
}
