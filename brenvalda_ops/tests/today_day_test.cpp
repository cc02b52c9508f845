// A pilot's whole day against the stand-in company server: sign in, start the assigned duty
// on the Duty tab, receive a tasking from the operation centre's device, record a leg, sign
// its loadsheet, close the tasking and finish the duty; both devices end with the same
// records, and the server refuses what the rules do not allow.
#include "devserver_support.h"
#include "duty/tasking.h"
#include "model/form_record.h"
#include "model/lookups.h"
#include "services/ui_prefs.h"
#include "ui/today/today_screen.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/todo_tile.h"
#include "ui_test_support.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

class TodayDayTest : public DevServerTest {
protected:
    void company()
    {
        for (const auto& [name, roles] : std::vector<std::pair<std::string, JsonArray>>{
                 {"anna", {"pilot"}}, {"ben", {"pilot"}}, {"oscar", {"secretary"}}, {"otto", {"safetyOffice"}}})
            server->addUser(name, name + "-password");
        store("u-anna", "user", {{"firstName", "Anna"}, {"lastName", "Rossi"}, {"roles", JsonArray{"pilot"}}, {"active", true}});
        store("u-ben", "user", {{"firstName", "Ben"}, {"lastName", "Verdi"}, {"roles", JsonArray{"pilot"}}, {"active", true}});
        store("u-oscar", "user",
             {{"firstName", "Oscar"}, {"lastName", "Conti"}, {"roles", JsonArray{"secretary"}}, {"active", true},
              {"accessAdd", JsonArray{"fn.managePeople"}}});
        store("u-otto", "user", {{"firstName", "Otto"}, {"lastName", "Gallo"}, {"roles", JsonArray{"safetyOffice"}}, {"active", true}});
        store("settings", "settings", {{"dayStartHour", 8}, {"nightStartHour", 20}});
        store("b-1", "base", {{"name", "North"}});
        store("a-1", "activity",
             {{"name", "HEMS"}, {"baseId", "b-1"}, {"active", true}, {"shifts", JsonArray{"day", "night"}},
              {"roles", JsonArray{"commander", "copilot"}}, {"forms", JsonArray{"ofp", "loadsheet"}}});
        store("h-1", "helicopter", {{"registration", "I-ABCD"}, {"active", true}, {"baseId", "b-1"}});
        store("roster:a-1:2024-05-01:day", "roster",
             {{"activityId", "a-1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"p.u-anna", true}, {"helicopterId", "h-1"}});
    }

    std::shared_ptr<Device> signedIn(const std::string& name)
    {
        auto d = device();
        d->signIn(server->address(), QString::fromStdString(name), QString::fromStdString(name + "-password"));
        d->syncOnce();
        return d;
    }

    // The refusal the server gave the device's last post for the record, "" when none.
    static QString refusalOf(const Device& d, const QString& id)
    {
        for (const RefusedPatch& r : d.repo.refusedPatches())
            if (r.record.id == id) return r.reason;
        return {};
    }
};

void todayDayClick(QWidget* root, const QString& name)
{
    auto* b = root->findChild<QPushButton*>(name);
    ASSERT_TRUE(b) << name.toStdString();
    b->click();
    UiTest::pump();
}

void todayDayConfirm(QWidget* root)
{
    AskDialog* dialog = nullptr;
    ASSERT_TRUE(UiTest::waitUntil([&] { return (dialog = root->findChild<AskDialog*>()) && dialog->isVisible(); }));
    dialog->actionButton()->click();
    UiTest::pump();
}

} // namespace

TEST_F(TodayDayTest, APilotsWholeDayReachesTheOperationCentreAndTheServerRefusesTheRest)
{
    company();
    advance(2 * 3600 * 1000); // 09:30, within the day shift
    auto pilot = signedIn("anna");
    auto oc = signedIn("oscar");

    // The pilot opens the Duty tab and starts the assigned duty.
    UiPrefs prefs(pilot->repo);
    auto window = UiTest::shownWindow(900, 1100);
    auto* layout = new QVBoxLayout(window.get());
    auto* tab = new TodayScreen(pilot->repo, &prefs);
    layout->addWidget(tab);
    UiTest::pump();
    ASSERT_TRUE(pilot->repo.get("roster:a-1:2024-05-01:day")) << "the company's records reached the device";
    ASSERT_TRUE(tab->choice().seesCrewWork);
    ASSERT_EQ(tab->choice().dutyDay, "2024-05-01");
    ASSERT_EQ(tab->choice().notStarted.size(), 1);
    todayDayClick(tab, "assigned-start-roster:a-1:2024-05-01:day");
    const QString dutyId = "duty:a-1:2024-05-01:day";
    ASSERT_TRUE(Lookups::duty(pilot->repo, dutyId));
    pilot->syncOnce();

    // The operation centre sees the duty and sends its helicopter a tasking.
    oc->syncOnce();
    const auto seen = Lookups::duty(oc->repo, dutyId);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->slot(CrewRole::commander)->userId, "u-anna");
    const QString taskingId = TaskingRules::newTaskingId();
    JsonObject tasking = Tasking::fields("h-1", {TaskPoint{.lat = 46.1, .lon = 11.1, .name = "Lake hut"}}, true, std::nullopt);
    tasking["sentBy"] = "u-oscar";
    tasking["sentAt"] = "2024-05-01T09:31:00.000Z";
    oc->repo.patch(Tasking::recordType, taskingId, FieldChanges::fromJson(tasking));
    oc->syncOnce();
    EXPECT_TRUE(oc->repo.refusedPatches().empty()) << refusalOf(*oc, taskingId).toStdString();

    pilot->syncOnce();
    UiTest::pump();
    ASSERT_TRUE(tab->findChild<QWidget*>("mission-tasking-" + taskingId)) << "the tasking reaches the flights card";

    // A leg is recorded and its loadsheet signed from the to-do card.
    todayDayClick(tab, "new-flight");
    const QList<Leg> legs = Lookups::legsOfDuty(pilot->repo, dutyId);
    ASSERT_EQ(legs.size(), 1);
    const QString legId = legs.first().id();
    pilot->repo.patch(Leg::recordType, legId,
                      {{"from", "North"}, {"to", "Lake hut"}, {"blockOff", "09:40"}, {"takeoff", "09:42"}, {"landing", "10:05"}, {"blockOn", "10:07"}});
    UiTest::pump();
    auto* sign = tab->findChild<TodoTile*>("todo-form:loadsheet:" + legId);
    ASSERT_TRUE(sign);
    pilot->repo.patch("user", "u-anna", {{"signature", "blob-sig-anna"}});
    QTest::mouseClick(sign, Qt::LeftButton);
    ASSERT_TRUE(UiTest::waitUntil([&] {
        const SyncRecord* sheet = pilot->repo.get("form:loadsheet:" + legId);
        return sheet && sheet->has("sig.pic_sig");
    })) << "the tile does not sign";

    // The tasking is flown: the pilot closes it, and finishes the duty.
    todayDayClick(tab, "mission-tasking-done-" + taskingId);
    // Sent before the finish: a post carries the duty's pending fields (here its automatic link
    // to the tasking) ahead of the tasking, and a finished duty's crew no longer closes it.
    pilot->syncOnce();
    todayDayClick(tab, "finish-duty");
    todayDayConfirm(window.get());
    ASSERT_TRUE(tab->findChild<QWidget*>("duty-finished"));
    pilot->syncOnce();
    EXPECT_TRUE(pilot->repo.refusedPatches().empty()) << pilot->repo.refusedPatches().front().reason.toStdString();
    EXPECT_EQ(pilot->repo.pendingCount(), 0);

    // Both devices hold the day.
    oc->syncOnce();
    for (Device* d : {pilot.get(), oc.get()}) {
        const auto duty = Lookups::duty(d->repo, dutyId);
        ASSERT_TRUE(duty);
        EXPECT_EQ(duty->finishedBy(), "Anna Rossi");
        EXPECT_EQ(duty->helicopterId(), "h-1");
        const auto leg = Lookups::leg(d->repo, legId);
        ASSERT_TRUE(leg);
        EXPECT_EQ(leg->takeoff(), "09:42");
        EXPECT_EQ(leg->dutyId(), dutyId);
        const auto flights = Lookups::flightsOf(d->repo, dutyId);
        ASSERT_EQ(flights.size(), 1);
        EXPECT_EQ(flights.first().id(), leg->flightId());
        const SyncRecord* sheet = d->repo.get("form:loadsheet:" + legId);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(SignatureMark::fromJson(sheet->field("sig.pic_sig")->v)->userId, "u-anna");
        EXPECT_EQ(sheet->field("sig.pic_sig")->b, "u-anna") << "signed under her own sign-in";
        EXPECT_EQ(Tasking(*d->repo.get(taskingId)).status(), TaskingStatus::done);
    }

    // What the rules do not allow is refused by the server and changes nothing there.
    auto ben = signedIn("ben");
    auto otto = signedIn("otto");
    const QString other = TaskingRules::newTaskingId();
    oc->repo.patch(Tasking::recordType, other, FieldChanges::fromJson(tasking));
    oc->syncOnce();
    ben->syncOnce();
    struct Refusal {
        const char* name;
        Device* device;
        QString type, id;
        FieldChanges changes;
        const char* reason;
    } refusals[] = {
        {"a pilot not on the duty closes its tasking", ben.get(), "tasking", other, {{"status", "done"}},
         "only the operations centre or the crew on duty may change this tasking"},
        {"a pilot signs for the commander", ben.get(), "form", "form:loadsheet:" + legId,
         {{"sig.compiler_sig", JsonObject{{"userId", "u-anna"}, {"at", "2024-05-01T10:10:00.000Z"}}}},
         "you may not sign or unsign \"sig.compiler_sig\" for another person"},
        {"a pilot marks the commander's signature for testing", ben.get(), "form", "form:loadsheet:" + legId,
         {{"sig.compiler_sig", JsonObject{{"userId", "u-anna"}, {"at", "2024-05-01T10:10:00.000Z"}, {"onBehalfBy", "u-ben"}, {"test", true}}}},
         "only a creator may sign \"sig.compiler_sig\" for testing, and only on a duty of sample people"},
        {"the safety office sends a tasking", otto.get(), "tasking", TaskingRules::newTaskingId(), {{"helicopterId", "h-1"}},
         "you may not send taskings"},
    };
    for (const Refusal& r : refusals) {
        const std::optional<DevServer::StoredRecord> before = server->record(r.id.toStdString());
        advance(1000);
        r.device->repo.patch(r.type, r.id, r.changes);
        r.device->syncOnce();
        EXPECT_EQ(refusalOf(*r.device, r.id), r.reason) << r.name;
        const std::optional<DevServer::StoredRecord> after = server->record(r.id.toStdString());
        EXPECT_EQ(after.has_value(), before.has_value()) << r.name;
        if (before && after) {
            EXPECT_EQ(after->seq, before->seq) << r.name << ": nothing changed on the server";
        }
        // The device shows again what the server holds, not the refused change.
        if (!after) continue;
        const SyncRecord* shown = r.device->repo.get(r.id);
        ASSERT_TRUE(shown) << r.name;
        for (const auto& [key, value] : r.changes) {
            const FieldValue* field = shown->field(key);
            const auto held = after->fields.find(key.toStdString());
            if (held == after->fields.end()) EXPECT_EQ(field, nullptr) << r.name << ": " << key.toStdString();
            else EXPECT_EQ(field ? field->v : Json(), held->value().at("v")) << r.name << ": " << key.toStdString();
        }
    }
}
