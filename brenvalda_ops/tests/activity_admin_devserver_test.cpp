// The activity editor against the stand-in server: what a base manager configures on one device
// reaches a crew member's device; a pilot's device cannot change it.
#include "devserver_support.h"
#include "model/lookups.h"
#include "ui/admin/activity_editor.h"
#include "ui/widgets/auto_field.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/section_card.h"
#include "ui_test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace ServiceTest;

namespace {

class ActivityAdminDevServer : public DevServerTest {
protected:
    std::shared_ptr<Device> activityAdminDevice(const std::string& username, JsonArray roles)
    {
        return personDevice(username, {{"roles", std::move(roles)}}, false);
    }
};

TEST_F(ActivityAdminDevServer, EditsReachTheCrewsDeviceAndAPilotCannotMakeThem)
{
    auto office = activityAdminDevice("olga", JsonArray{"secretary"});
    auto pilot = activityAdminDevice("pia", JsonArray{"pilot"});
    office->repo.patch("base", "b-1", {{"name", "North"}});
    office->repo.patch("activity", "a-1", {{"name", "HEMS"}, {"baseId", "b-1"}, {"shifts", JsonArray{"day"}}});
    // This sends the base and the activity to the server first, so the pilot's device can only get
    // them from there.
    office->syncOnce();

    auto window = UiTest::shownWindow(900, 1400);
    auto* layout = new QVBoxLayout(window.get());
    auto* stack = new PageStack;
    stack->setRoot(new ActivityEditor(office->repo, "a-1"));
    layout->addWidget(stack);
    UiTest::pump();
    auto* times = stack->top()->findChild<SectionCard*>("activity-shift-times");
    ASSERT_TRUE(times);
    // The section starts closed, so its header is clicked before the field inside is looked up.
    QTest::mouseClick(times->header(), Qt::LeftButton);
    UiTest::pump();
    auto* start = stack->top()->findChild<AutoField*>("shift-day-start");
    ASSERT_TRUE(start);
    ASSERT_TRUE(start->isEnabled()) << "the office may edit";
    auto* edit = qobject_cast<QLineEdit*>(start->editor());
    edit->setFocus();
    // The text goes in as 7.30 and Return ends the edit; the pilot's device later reads 07:30, so
    // the normal form is what travels.
    QTest::keyClicks(edit, "7.30");
    QTest::keyClick(edit, Qt::Key_Return);
    UiTest::pump();
    // A duty task is one flat field of the activity, its key joined by dots from dutyTask, the
    // role, the phase and the task's id.
    office->repo.patch("activity", "a-1", {{"dutyTask.all.before.000000000001", "Brief the crew"}});
    office->syncOnce();

    pilot->syncOnce();
    const std::optional<Activity> seen = Lookups::activity(pilot->repo, "a-1");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->shiftTimes(Shift::day).start, "07:30");
    EXPECT_EQ(seen->record().str("dutyTask.all.before.000000000001"), "Brief the crew");

    // The pilot's own change is refused by the server and the office's value stays.
    pilot->repo.patch("activity", "a-1", {{"name", "Mine"}});
    // The order matters: the pilot's sync offers the change, and only a later sync of the office
    // could bring it back had the server taken it. The other way round, the name would still read
    // HEMS and prove nothing.
    pilot->syncOnce();
    office->syncOnce();
    EXPECT_EQ(Lookups::activity(office->repo, "a-1")->record().str("name"), "HEMS");
    // The editor was built on the office's repo, so the window goes while that device still
    // exists.
    window.reset();
}

} // namespace
