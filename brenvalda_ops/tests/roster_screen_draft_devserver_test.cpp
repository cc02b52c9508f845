// The automatic roster through the stand-in server: a planner asks for August, the draft arrives
// by synchronisation, is accepted into roster shifts that reach the crew member's device; people
// without the right and ranges that are none are refused with the server's words.
#include "devserver_support.h"
#include "model/ids.h"
#include "model/lookups.h"
#include "roster/roster_planner.h"
#include "ui/base/roster_draft.h"
#include "ui/base/roster_overview.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/message_bar.h"
#include "support/screen_harness.h"
#include "ui_test_support.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ServiceTest;

namespace {

// Drives automatic roster planning end to end: a plan request goes to the server, the draft comes
// back into the planner's store by synchronisation, and accepting it writes roster records. Some
// tests call requestPlan directly, others click through planRoster or the board, and the results
// are read from each device's own store. Because of that, order matters throughout: what one
// device writes is seen by another only after the writer has synchronised and then the reader. The
// fixture shares one small setup, two bases with one activity each and two pilots, so the expected
// numbers of shifts follow from days times activities.
class RosterScreenDraftDevServer : public DevServerTest {
protected:
    void SetUp() override
    {
        // Planning hangs on fn.managePeople, which is added to this person alone. The two pilots
        // lack it, which is what lets pia stand for the refused person in the tests below.
        planner = person("piet", {{"roles", JsonArray{"secretary"}}, {"firstName", "Piet"},
                                  {"accessAdd", JsonArray{"fn.manageBases", "fn.managePeople"}}});
        pia = person("pia", {{"roles", JsonArray{"pilot"}}, {"firstName", "Pia"}, {"lastName", "Alpha"}});
        otto = person("otto", {{"roles", JsonArray{"pilot"}}, {"firstName", "Otto"}, {"lastName", "Beta"}});
        planner->repo.patch("base", "b1", {{"name", "North"}});
        planner->repo.patch("base", "b2", {{"name", "South"}});
        // One role per activity means one person per shift, so a plan holds days times activities:
        // two days at one base give 2 shifts, August at both bases gives 62.
        planner->repo.patch("activity", "a1", {{"baseId", "b1"}, {"name", "HEMS"}, {"roles", JsonArray{"commander"}}});
        planner->repo.patch("activity", "a2", {{"baseId", "b2"}, {"name", "Line"}, {"roles", JsonArray{"commander"}}});
        // Everybody may work every day.
        planner->repo.patch("settings", "settings", {{"rosterRules", JsonArray{}}});
        // The planner goes first: the bases, activities and rules exist only in the planner's
        // store until this call, and pia's synchronisation fetches what the server has by then.
        planner->syncOnce();
        pia->syncOnce();
    }

    std::shared_ptr<Device> person(const std::string& name, const JsonObject& values)
    {
        auto d = personDevice(name, values);
        return d;
    }
    // Bundles store, client and synchronisation of one and the same device, so that the draft
    // asked for through the client arrives in the store the caller reads afterwards.
    static RosterPlanServices servicesOf(Device& d)
    {
        // The lambda keeps this plain pointer and may run long after the call returns, so the
        // device must outlive the planning. The fixture's shared pointers see to that.
        Device* device = &d;
        return RosterPlanServices{&d.repo, d.session.client(), [device]() -> QCoro::Task<> { co_await device->sync.syncNow(); }};
    }

    std::shared_ptr<Device> planner, pia, otto;
};

} // namespace

TEST_F(RosterScreenDraftDevServer, ADraftIsPlannedArrivesAndIsAcceptedIntoTheRoster)
{
    auto reply = finish(RosterDraftUi::requestPlan(planner->session.client(), "2026-08-01", "2026-08-02", QStringList{"b1"}));
    // Checked before the value is read, since a request that failed would throw here and leave no
    // result to describe.
    ASSERT_NO_THROW(reply->get());
    EXPECT_EQ(RosterDraftUi::plannedText(*reply->value), "2 shifts planned");
    // The reply only tells the result. The draft itself is looked up in the local store, where
    // this synchronisation brings it.
    planner->syncOnce();
    const std::optional<RosterDraft> draft = RosterDraft::current(planner->repo);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->from(), "2026-08-01");
    ASSERT_EQ(draft->entries().size(), 2);
    EXPECT_EQ(draft->entries().first().activityId, "a1") << "only the chosen base";
    // One pilot each day, shared fairly.
    QStringList who;
    for (const DraftEntry& e : draft->entries()) who << e.people;
    // The set drops duplicates: with pia on one day and otto on the other it holds 2 names, with
    // the same pilot on both days only 1.
    EXPECT_EQ(QSet<QString>(who.begin(), who.end()).size(), 2) << who.join(",").toStdString();

    // Copied before accepting, because the draft is gone afterwards and the check on pia's device
    // still needs to know who was proposed for which day.
    const QList<DraftEntry> proposed = draft->entries();
    EXPECT_EQ(RosterDrafts::acceptDraft(planner->repo, proposed), 2);
    EXPECT_FALSE(RosterDraft::current(planner->repo)) << "every proposal decided";
    planner->syncOnce();
    pia->syncOnce();
    // Which pilot gets which day is left open, so pia's day is worked out: the first proposal is
    // for 1 August, and if it is not hers, the second day must be, as the two days have different
    // pilots.
    const QString day = proposed.first().people.first() == "u-pia" ? "2026-08-01" : "2026-08-02";
    const auto roster = Lookups::roster(pia->repo, "a1", day, Shift::day);
    ASSERT_TRUE(roster) << "the accepted shift reached the crew member";
    EXPECT_TRUE(roster->includes("u-pia"));
    EXPECT_EQ(roster->phoneUserId(), "u-pia");

    // A second plan replaces the draft as a whole: the old period's proposals are gone.
    auto again = finish(RosterDraftUi::requestPlan(planner->session.client(), "2026-09-01", "2026-09-01", std::nullopt));
    ASSERT_NO_THROW(again->get());
    EXPECT_EQ(RosterDraftUi::plannedText(*again->value), "2 shifts planned") << "both bases without a choice";
    planner->syncOnce();
    for (const DraftEntry& e : RosterDraft::current(planner->repo)->entries()) EXPECT_EQ(e.date, "2026-09-01");
}

TEST_F(RosterScreenDraftDevServer, OnlyPeopleManagersMayPlanAndOnlyRealRanges)
{
    // The range is a good one, so the 403 can only come from the missing right.
    expectApiError(*finish(RosterDraftUi::requestPlan(pia->session.client(), "2026-08-01", "2026-08-02", std::nullopt)), 403,
                   "Only people managers may plan the roster");
    struct Case {
        const char* from;
        const char* to;
        const char* error;
    };
    // The second case also ends before it begins, yet the answer is about the day format, so the
    // days are checked before their order. The third covers 365 days, well over the 190 allowed.
    const Case cases[] = {
        {"2026-08-05", "2026-08-01", "\"to\" must not be before \"from\""},
        {"2026-13-01", "2026-08-01", "\"from\" must be a day (year-month-day)"},
        {"2026-01-01", "2026-12-31", "At most 190 days can be planned at once"},
    };
    for (const Case& c : cases)
        expectApiError(*finish(RosterDraftUi::requestPlan(planner->session.client(), c.from, c.to, std::nullopt)), 400, c.error);
    // Synchronised first, so that a draft the server had stored in spite of the refusals would
    // show up in the check that follows.
    planner->syncOnce();
    EXPECT_FALSE(planner->repo.get(RosterDraft::currentId)) << "a refused plan writes nothing";
}

TEST_F(RosterScreenDraftDevServer, ThePlannerAsksWhichDaysAndBasesAndTellsTheResult)
{
    auto window = UiTest::shownWindow(900, 700);
    // 15 March: the picker opens on April, the whole month.
    EXPECT_EQ(RosterDraftUi::initialRange(QDate(2026, 3, 15)), std::make_pair(QDate(2026, 4, 1), QDate(2026, 4, 30)));
    // December has to carry over into January of the next year.
    EXPECT_EQ(RosterDraftUi::initialRange(QDate(2026, 12, 3)), std::make_pair(QDate(2027, 1, 1), QDate(2027, 1, 31)));

    // Started without waiting for its end, because the coroutine stands still at each dialog until
    // the test clicks there. With 15 July as today the picker offers all of August, which is
    // confirmed unchanged.
    auto planned = track(RosterDraftUi::planRoster(window.get(), servicesOf(*planner), QDate(2026, 7, 15)));
    UiTest::clickInShown("roster-range-picker", "range-confirm");
    QDialog* plan = nullptr;
    ASSERT_TRUE(plan = UiTest::waitForShown<QDialog>("roster-plan-dialog"));
    // Without a base "Plan" cannot be pressed.
    auto* north = plan->findChild<QPushButton*>("plan-base-b1");
    auto* south = plan->findChild<QPushButton*>("plan-base-b2");
    auto* go = plan->findChild<QPushButton*>("plan-go");
    // Both bases are chosen when the dialog opens, so the first two clicks take them away and the
    // later click on north brings back b1 alone. That gives 31 shifts, all of them for a1.
    QTest::mouseClick(north, Qt::LeftButton);
    QTest::mouseClick(south, Qt::LeftButton);
    EXPECT_FALSE(go->isEnabled());
    QTest::mouseClick(north, Qt::LeftButton);
    EXPECT_EQ(plan->findChild<QWidget*>("plan-waiting"), nullptr) << "no draft waits yet";
    QTest::mouseClick(go, Qt::LeftButton);
    // The request and the synchronisation both run inside planRoster, hence the long limit and no
    // syncOnce before the draft is read.
    ASSERT_TRUE(UiTest::waitUntil([&] { return planned->done; }, 20000));
    EXPECT_TRUE(planned->get());
    EXPECT_EQ(MessageBar::of(window.get())->text(), "31 shifts planned");
    const auto draft = RosterDraft::current(planner->repo);
    ASSERT_TRUE(draft) << "the draft came in with the synchronisation";
    EXPECT_EQ(draft->from(), "2026-08-01");
    EXPECT_EQ(draft->to(), "2026-08-31");
    for (const DraftEntry& e : draft->entries()) EXPECT_EQ(e.activityId, "a1");

    // Planning again warns of the waiting draft; a person without the right is told the server's words.
    auto second = track(RosterDraftUi::planRoster(window.get(), servicesOf(*planner), QDate(2026, 7, 15)));
    UiTest::clickInShown("roster-range-picker", "range-confirm");
    ASSERT_TRUE(plan = UiTest::waitForShown<QDialog>("roster-plan-dialog"));
    auto* waiting = plan->findChild<QLabel*>("plan-waiting");
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->text(), "This replaces the draft that is waiting for review (01/08/2026 to 31/08/2026).");
    // Cancelling ends planRoster with false, the same result as a refusal, so the message bar is
    // what tells the two apart for the user.
    QTest::mouseClick(plan->findChild<QPushButton*>("plan-cancel"), Qt::LeftButton);
    ASSERT_TRUE(UiTest::waitUntil([&] { return second->done; }));
    EXPECT_FALSE(second->get());

    // A person without the right gets the same picker and dialog. The refusal comes only once the
    // server has been asked.
    auto refused = track(RosterDraftUi::planRoster(window.get(), servicesOf(*pia), QDate(2026, 7, 15)));
    UiTest::clickInShown("roster-range-picker", "range-confirm");
    UiTest::clickInShown("roster-plan-dialog", "plan-go");
    ASSERT_TRUE(UiTest::waitUntil([&] { return refused->done; }, 20000));
    EXPECT_FALSE(refused->get());
    EXPECT_EQ(MessageBar::of(window.get())->text(), "Only people managers may plan the roster");
    EXPECT_TRUE(MessageBar::of(window.get())->isError());
    EXPECT_EQ(RosterDraft::current(planner->repo)->to(), "2026-08-31") << "the waiting draft stays";
}

TEST_F(RosterScreenDraftDevServer, AServerOutOfReachIsToldAsSuch)
{
    auto window = UiTest::shownWindow(900, 700);
    // Stopped before planning starts: picker and dialog must still work from the local store, and
    // only the request itself fails. The long wait below leaves time for the connection to give
    // up.
    server->stop();
    auto planned = track(RosterDraftUi::planRoster(window.get(), servicesOf(*planner), QDate(2026, 7, 15)));
    UiTest::clickInShown("roster-range-picker", "range-confirm");
    UiTest::clickInShown("roster-plan-dialog", "plan-go");
    ASSERT_TRUE(UiTest::waitUntil([&] { return planned->done; }, 60000));
    EXPECT_FALSE(planned->get());
    EXPECT_EQ(MessageBar::of(window.get())->text(), "Planning needs a connection to the server");
    server->restart();
}

TEST_F(RosterScreenDraftDevServer, ThePlannerAsksOnTheBoardReviewsTheDraftAndAcceptsIt)
{
    UiTest::ScreenHarness ui;
    Device* device = planner.get();
    // A fixed clock keeps the offered month at August whatever day the test runs.
    const auto now = [] { return QDateTime(QDate(2026, 7, 15), QTime(12, 0)); };
    auto* board = ui.show(new RosterOverview(planner->repo, RosterOverview::Options{.now = now, .planServices = [device] { return servicesOf(*device); }}),
                          1280, 900);
    PageStack* stack = ui.stack;
    auto* autoRoster = ui.find<QToolButton>("roster-auto");
    ASSERT_NE(autoRoster, nullptr);
    ASSERT_TRUE(autoRoster->isVisible()) << "the planner is offered the automatic roster";
    ui.click(autoRoster);
    UiTest::clickInShown("roster-range-picker", "range-confirm", 20000);
    UiTest::clickInShown("roster-plan-dialog", "plan-go", 20000);
    // The review of the new draft opens on top of the board.
    RosterOverview* review = nullptr;
    // The board is a RosterOverview too, so the type alone does not show that the review has
    // opened. The page on top must also be another object than the board.
    ASSERT_TRUE(UiTest::waitUntil([&] { return (review = qobject_cast<RosterOverview*>(stack->top())) && review != board; }, 20000));
    UiTest::pump();
    ASSERT_TRUE(review->model().draft());
    EXPECT_EQ(review->model().draft()->entries().size(), 62) << "both bases, every day of August";
    auto* all = review->findChild<QPushButton*>("roster-review-all");
    ASSERT_NE(all, nullptr);
    ui.click(all);
    UiTest::clickInShown("roster-decide-dialog", "decide-accept", 20000);
    // Accepting everything leaves no open proposal, and then there is no current draft any more.
    // That is the sign that the records have been written.
    ASSERT_TRUE(UiTest::waitUntil([&] { return !RosterDraft::current(planner->repo); }));
    // Accepted as records: every day of August holds a pilot on both bases' shifts.
    for (const char* activity : {"a1", "a2"})
        for (int d = 1; d <= 31; ++d) {
            // The day is padded to two digits, 5 becoming "2026-08-05", to match the dates the
            // records are stored under.
            const auto roster = Lookups::roster(planner->repo, activity, QStringLiteral("2026-08-%1").arg(d, 2, 10, QChar(u'0')), Shift::day);
            ASSERT_TRUE(roster) << activity << " " << d;
            EXPECT_EQ(roster->people().size(), 1) << activity << " " << d;
        }
    planner->syncOnce();
    // Nothing may be left waiting to be sent, otherwise pia's synchronisation below would look for
    // records the server does not have yet.
    EXPECT_EQ(planner->repo.pendingCount(), 0) << planner->sync.errorText().toStdString();
    pia->syncOnce();
    EXPECT_TRUE(Lookups::roster(pia->repo, "a1", "2026-08-01", Shift::day)) << "the accepted roster reached the crew";
}
