// "Close duty" on the Duty tab against the stand-in server: the captain closes the day, sees
// what goes and what stays, must tick the warning before the red button works, and the tab
// shows the closed duty once the closing is synchronised; someone not on the duty is refused
// by the server with its own words; cancelling sends nothing.
#include "alarm_test_support.h"
#include "devserver_support.h"
#include "model/lookups.h"
#include "services/ui_prefs.h"
#include "ui/documents/purge_day.h"
#include "ui/today/today_screen.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/message_bar.h"
#include "ui_test_support.h"
#include "util/dates.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace ServiceTest;

namespace {

class TodayCloseTest : public DevServerTest {
protected:
    void SetUp() override
    {
        pia = signedInDevice("pia");
        otto = signedInDevice("otto");
        AlarmTest::grantRoles(server->server(), "u-pia", {"pilot"}, clock.nowMillis());
        AlarmTest::grantRoles(server->server(), "u-otto", {"pilot"}, clock.nowMillis());
        // The day is the local date of the test clock, not the UTC one, since the duty's id is
        // built from it. A local date of 2024-05-01 gives "duty:act-1:2024-05-01:day".
        today = isoDate(toLocal(QDateTime::fromMSecsSinceEpoch(clock.nowMillis(), Qt::UTC)).date());
        dutyId = "duty:act-1:" + today + ":day";
        auto& s = server->server();
        const std::int64_t t = clock.nowMillis();
        AlarmTest::seedRecord(s, "base-1", "base", {{"name", "Base Nord"}}, t);
        AlarmTest::seedRecord(s, "act-1", "activity",
                              {{"name", "HEMS"}, {"baseId", "base-1"}, {"active", true}, {"shifts", JsonArray{"day"}},
                               {"roles", JsonArray{"commander", "copilot"}}, {"forms", JsonArray{"ofp"}}},
                              t);
        // Only u-pia sits in the crew. Otto holds the same pilot role but has no seat, so his
        // refusal in the second test comes from the missing seat and not from his role.
        AlarmTest::seedRecord(s, dutyId.toStdString(), "duty",
                              {{"activityId", "act-1"}, {"date", toJson(today)}, {"shift", "day"},
                               {"crew.commander", JsonObject{{"userId", "u-pia"}}}},
                              t);
        // This is the record the closing deletes. The OFP form and the leg seeded next belong to
        // the same duty but are kept, so one day covers both outcomes.
        AlarmTest::seedRecord(s, "form:prepost:" + dutyId.toStdString(), "form",
                              {{"formType", "prepost"}, {"dutyId", toJson(dutyId)}}, t);
        AlarmTest::seedRecord(s, "f-1", "form", {{"formType", "ofp"}, {"dutyId", toJson(dutyId)}, {"createdAt", "2024-05-01T07:00:00.000Z"}}, t);
        AlarmTest::seedRecord(s, "leg-1", "leg", {{"flightId", "f-1"}, {"dutyId", toJson(dutyId)}, {"index", 1}}, t);
        // Synchronising comes after all the seeding: the tests look up the activity and the duty
        // in the devices' own repositories, which are filled from the server.
        pia->syncOnce();
        otto->syncOnce();
        // The window has to be really shown, because waitFor accepts a widget only when
        // isVisible() holds, and that needs visible ancestors. The layout belongs to the window.
        window = UiTest::shownWindow(800, 900);
        layout = new QVBoxLayout(window.get());
    }

    template <typename T>
    T* waitFor(QWidget* root, const QString& name)
    {
        // The lookup is repeated on each poll because the dialogs appear some time after the click
        // that asks for them. The result is null if no widget of that type and name exists when
        // the waiting ends, so callers assert it before use.
        T* found = nullptr;
        UiTest::waitUntil([&] {
            found = root->findChild<T*>(name);
            return found && found->isVisible();
        });
        return found;
    }

    std::shared_ptr<Device> pia, otto;
    QString today, dutyId;
    std::unique_ptr<QWidget> window;
    QVBoxLayout* layout = nullptr;
};

TEST_F(TodayCloseTest, TheCaptainClosesTheDayAndTheTabShowsItClosed)
{
    UiPrefs prefs(pia->repo);
    auto* screen = new TodayScreen(pia->repo, &prefs);
    screen->setServer(&pia->session, &pia->sync);
    layout->addWidget(screen);
    UiTest::pump();
    // The tab may have chosen no duty. The empty string then fails the comparison with a readable
    // message instead of dereferencing nothing.
    ASSERT_EQ(screen->choice().duty ? screen->choice().duty->id() : QString(), dutyId);

    auto* close = screen->findChild<QPushButton*>("close-duty");
    ASSERT_TRUE(close);
    close->click();
    auto* options = waitFor<AskDialog>(window.get(), "purge-options");
    ASSERT_TRUE(options);
    EXPECT_EQ(options->windowTitle(), "Close the duty of " + formDate(today));
    EXPECT_TRUE(options->findChild<QCheckBox*>("purge-keep")->isChecked()) << "closing keeps the PDFs at first";
    options->actionButton()->click();

    auto* confirm = waitFor<AskDialog>(window.get(), "purge-confirm");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->windowTitle(), "Close the duty of " + formDate(today) + "?");
    // The numbers follow from the seed: the prepost form is the "1 form" to be deleted, while f-1
    // and leg-1 are counted in the kept line as one flight with one leg.
    EXPECT_EQ(confirm->findChild<QLabel*>("purge-lines")->text(),
              "For " + Lookups::activity(pia->repo, "act-1")->displayName() + " this permanently deletes:\n• 1 form, checklists and signatures");
    EXPECT_TRUE(confirm->findChild<QLabel*>("purge-kept")->text().contains("1 flight(s) (OFP) with 1 leg(s)"));
    QPushButton* run = confirm->actionButton();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->text(), "Close duty");
    EXPECT_FALSE(run->isEnabled()) << "not before the warning is ticked";
    confirm->findChild<QCheckBox*>("purge-understood")->setChecked(true);
    EXPECT_TRUE(run->isEnabled());
    run->click();

    ASSERT_TRUE(UiTest::waitUntil([&] { return screen->findChild<QWidget*>("duty-closed") != nullptr; }, 10000))
        << "the closing reaches this device by the synchronisation that follows it";
    const auto duty = Lookups::duty(pia->repo, dutyId);
    ASSERT_TRUE(duty);
    EXPECT_TRUE(duty->isClosed());
    EXPECT_EQ(duty->closedBy(), "pia");
    // The device may either have dropped the record or still hold it marked as deleted, and both
    // count as gone.
    const SyncRecord* form = pia->repo.get("form:prepost:" + dutyId);
    EXPECT_TRUE(!form || form->isDeleted()) << "the day's form is gone from the device too";
    EXPECT_TRUE(Lookups::leg(pia->repo, "leg-1")) << "the legs stay for the logbooks";
    ASSERT_TRUE(MessageBar::of(screen));
    EXPECT_EQ(MessageBar::of(screen)->text(), "Duty of " + formDate(today) + " closed - its data was removed.");
    // On the other device too, with its next synchronisation.
    otto->syncOnce();
    EXPECT_TRUE(Lookups::duty(otto->repo, dutyId)->isClosed());
}

TEST_F(TodayCloseTest, SomeoneNotOnTheDutyIsRefusedByTheServerAndCancellingSendsNothing)
{
    auto* page = new QWidget;
    layout->addWidget(page);
    UiTest::pump();
    const Activity activity = *Lookups::activity(otto->repo, "act-1");
    // The call is tracked rather than waited for, because the test itself must answer the dialog
    // while the closing is still running.
    auto refused = track(purgeDay(page, PeopleServices{.repo = &otto->repo, .session = &otto->session, .sync = &otto->sync}, activity.id(), today, true));
    auto* options = waitFor<AskDialog>(window.get(), "purge-options");
    ASSERT_TRUE(options);
    options->actionButton()->click();
    // Otto answers only the options dialog. The refusal ends the call before any confirmation is
    // asked for, so waiting for "purge-confirm" here would find nothing.
    ASSERT_TRUE(UiTest::waitUntil([&] { return refused->done; }, 10000));
    EXPECT_FALSE(refused->get());
    ASSERT_TRUE(MessageBar::of(page));
    EXPECT_EQ(MessageBar::of(page)->text(), "only the office and the duty's crew may close it");
    EXPECT_TRUE(MessageBar::of(page)->isError());

    // The captain thinks again at the confirmation: nothing changes on the server.
    auto cancelled = track(purgeDay(page, PeopleServices{.repo = &pia->repo, .session = &pia->session, .sync = &pia->sync}, activity.id(), today, true));
    options = waitFor<AskDialog>(window.get(), "purge-options");
    ASSERT_TRUE(options);
    options->actionButton()->click();
    auto* confirm = waitFor<AskDialog>(window.get(), "purge-confirm");
    ASSERT_TRUE(confirm);
    confirm->cancelButton()->click();
    ASSERT_TRUE(UiTest::waitUntil([&] { return cancelled->done; }));
    EXPECT_FALSE(cancelled->get());
    // The record is read from the server itself and not from Pia's device, so a missing "closedAt"
    // shows that the cancelled closing never arrived there.
    const auto stored = server->record(dutyId.toStdString());
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->fields.contains("closedAt"));
}

} // namespace
