/*
 * Checks the list of things a crew member has to do, first as plain items, then as a timeline of
 * due dates, and last as widgets that are clicked. Items are worked out afresh from the
 * repository, the signed-in person and the fixture's clock, so a test patches records, signs in or
 * moves the clock and then asks again. Hiding, ticking and reading write back to the same
 * repository, where the tests look for the result. With a screen open, events must be pumped after
 * a change before its widgets are searched. Most timeline tests need no repository: they pass
 * items and a moment directly.
 */
#include "for_you_fixture.h"
#include "support/screen_harness.h"

#include "model/lookups.h"
#include "personnel/paycheck.h"
#include "roster/roster_planner.h"
#include "ui/for_you/duty_tasks_card.h"
#include "ui/for_you/expiry_timeline.h"
#include "ui/for_you/for_you_items.h"
#include "ui/for_you/for_you_screen.h"
#include "ui/for_you/hidden_items.h"
#include "ui/ntc/notice_page.h"
#include "ui/widgets/dialogs.h"
#include "ui/shell/nav_table.h"
#include "ui/shell/shell_view.h"
#include "ui/theme/hud.h"
#include "util/dates.h"
#include "forms/form_catalog.h"
#include "model/roster.h"
#include "ui/widgets/scope_banner.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Section and title in one text let a single list comparison check the wording, the grouping and
// the order together.
QStringList titlesOf(const QList<ForYouItem>& items)
{
    QStringList out;
    for (const ForYouItem& i : items) out.append(i.section + " | " + i.title);
    return out;
}

// Returns a copy of the first match, or nothing. Several tests dereference the result at once, so
// a title that changed in the list must be changed there too.
std::optional<ForYouItem> itemTitled(const QList<ForYouItem>& items, const QString& title)
{
    for (const ForYouItem& i : items)
        if (i.title == title) return i;
    return std::nullopt;
}

// The order of the bases matters: they are destroyed in reverse, so the harness with its window
// goes before the fixture with the repository that the screen reads.
struct ForYouScreenFixture : ForYouFixture, UiTest::ScreenHarness {
    ForYouScreen* screen = nullptr;
    QStringList selected;

    // Alone in its window, with no page stack: a notice then opens in a window of its own.
    void open()
    {
        // The callback only notes the id of the section asked for. A test can then tell a row that
        // leads to a section from one that opens a page of its own.
        screen = new ForYouScreen(repo, &prefs, [this](const QString& id) { selected.append(id); }, clock());
        window = UiTest::windowWith(screen, 900, 1400);
    }
    // A right click on the widget and "Hide" in the menu it opens.
    void hideByMenu(QWidget* target)
    {
        // The event is built by hand because a simulated right click does not bring up a context
        // menu on every platform. The local point is (5, 5), and the global one is mapped from it.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &event);
        UiTest::pump();
        QMenu* menu = nullptr;
        // Nothing hands back the menu, so it is searched for among the visible top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(menu);
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), "Hide");
        menu->actions()[0]->trigger();
        // Triggering an action from code does not close the menu. Left open, it could be found by
        // the next call in place of the new one.
        menu->close();
        UiTest::pump();
    }
};

} // namespace

TEST(ForYouItems, APilotGetsHerDutySkillsCoursesNoticeAndProfileInOrder)
{
    ForYouFixture f;
    EXPECT_TRUE(forYouItems(f.repo, {.prefs = &f.prefs, .now = f.now}).isEmpty()) << "nobody signed in";
    EXPECT_EQ(ForYouCounts::count(f.repo, {.prefs = &f.prefs, .now = f.now}), 0);
    f.signIn("u-anna");
    const QList<ForYouItem> items = forYouItems(f.repo, {.prefs = &f.prefs, .now = f.now});
    // The whole list is compared, so what is absent counts too: the MEL course, valid until 2027,
    // gives no item. Courses to do come by due date, NVIS in August before HHO in December.
    EXPECT_EQ(titlesOf(items), (QStringList{
                                   "Mission | Assigned duty: HEMS North · Day",
                                   "Messages | Read the notice: Hoist limits",
                                   "You | Course to do: NVIS",
                                   "You | Course to do: HHO",
                                   "You | CRM: critical",
                                   "You | SMS: expiring",
                                   "You | Add your signature (printed on the documents)",
                                   "You | Add your weight (for the loadsheets)",
                                   "You | Complete your profile for ENAC requests",
                               }));
    const ForYouItem crm = *itemTitled(items, "CRM: critical");
    EXPECT_TRUE(crm.urgent);
    EXPECT_EQ(crm.subtitle, "Valid until 20/05/2024");
    EXPECT_EQ(crm.due, "2024-05-20");
    EXPECT_EQ(crm.tab, "skills");
    // On 1 May the CRM course has 19 days left and is urgent; the SMS course has 50 and is only
    // expiring.
    EXPECT_FALSE(itemTitled(items, "SMS: expiring")->urgent);
    const ForYouItem profile = *itemTitled(items, "Complete your profile for ENAC requests");
    EXPECT_EQ(profile.subtitle, "Missing: tax code, date of birth, place of birth, home address, phone");
    // The badge counts the fields named in the subtitle: tax code, date of birth, place of birth,
    // home address and phone make five.
    EXPECT_EQ(profile.badge, "5 missing");

    // Nine items and one unread notification.
    EXPECT_EQ(ForYouCounts::count(f.repo, {.prefs = &f.prefs, .now = f.now}), 10);
    const ForYouItem notice = *itemTitled(items, "Read the notice: Hoist limits");
    HiddenItems::hide(f.repo, notice);
    // The hide mark is a field on the person's own record, named by tab and title, and its value
    // is the moment of hiding in UTC.
    EXPECT_EQ(f.repo.get("u-anna")->str("foryouHide.ntc|Read the notice: Hoist limits"), f.now.toUTC().toString(Qt::ISODateWithMs));
    // The person is looked up again after the write, so the keys come from the stored record.
    EXPECT_TRUE(HiddenItems::isHidden(HiddenItems::of(Lookups::person(f.repo, "u-anna")), notice));
    EXPECT_EQ(ForYouCounts::count(f.repo, {.prefs = &f.prefs, .now = f.now}), 9);
    HiddenItems::unhide(f.repo, notice);
    EXPECT_EQ(ForYouCounts::count(f.repo, {.prefs = &f.prefs, .now = f.now}), 10);

    // Once started the duty is no longer offered.
    f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, "u-anna"));
    EXPECT_FALSE(itemTitled(forYouItems(f.repo, {.prefs = &f.prefs, .now = f.now}), "Assigned duty: HEMS North · Day"));
}

TEST(ForYouItems, StartingAnAssignedDutyStampsTheMomentItIsPressed)
{
    ForYouFixture f;
    f.signIn("u-anna");
    const auto activity = Lookups::activity(f.repo, "a-1");
    // Yesterday's duty is there to be closed: starting today's must finish it, and the time of
    // that is what the test reads.
    const QString yesterday = f.actions().ensureDuty(*activity, "2024-04-30", Shift::day);
    const auto item = itemTitled(forYouItems(f.repo, {.prefs = &f.prefs, .now = f.now}), "Assigned duty: HEMS North · Day");
    ASSERT_TRUE(item && item->action);
    // The list stays on screen for two hours before the button is pressed.
    f.now = f.now.addSecs(2 * 3600);
    // The item was made at 09:30 and its action runs at 11:30. An action that kept the time of the
    // list would stamp 09:30 and fail the comparison below.
    item->action(nullptr);
    const auto earlier = Lookups::duty(f.repo, yesterday);
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->record().str("finishedBy"), "Next duty started");
    EXPECT_EQ(earlier->record().str("finishedAt"), f.now.toUTC().toString(Qt::ISODateWithMs));
}

// The duty documents reach back three calendar days and no further; the unread missions are
// counted in the singular for one.
TEST(ForYouItems, TheDocumentsOfTheLastThreeDaysAndTheUnreadMissionsCount)
{
    // A null title stands for no item about missions at all.
    struct Case {
        const char* dutyDate;
        int missions;
        bool documents;
        const char* missionsTitle;
    };
    // Seen from 1 May, 28 April is three days back and still inside, while 27 April is four days
    // back and outside.
    const Case cases[] = {
        {"2024-04-28", 1, true, "1 mission not read yet"},
        {"2024-04-27", 2, false, "2 missions not read yet"},
        {"2024-04-28", 0, true, nullptr},
    };
    // Each case builds its own fixture, so the duties and messages of one case do not add to the
    // counts of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dutyDate);
        ForYouFixture f;
        f.signIn("u-anna");
        // A daily document the commander keeps: the technical log.
        f.repo.patch("activity", "a-1", {{"forms", JsonArray{"atl"}}});
        f.repo.patch("duty", "duty:old", {{"activityId", "a-1"}, {"date", c.dutyDate}, {"shift", "day"},
                                          {"crew.commander", JsonObject{{"userId", "u-anna"}}}});
        for (int i = 0; i < c.missions; ++i)
            f.repo.patch("chatMessage", QStringLiteral("m-%1").arg(i),
                         {{"kind", "mission"}, {"recipients", JsonArray{"u-anna"}}, {"at", "2024-05-01T09:00:00.000Z"}});
        const QList<ForYouItem> items = forYouItems(f.repo, {.prefs = &f.prefs, .now = f.now});
        const QString day = formDate(QString::fromLatin1(c.dutyDate));
        // The document is recognised by the duty's date in its subtitle, written the way forms
        // write dates. An item may have no subtitle, hence the empty fallback.
        const bool documents = std::any_of(items.begin(), items.end(),
                                           [&](const ForYouItem& i) { return i.section == "Mission" && i.subtitle.value_or(QString()).contains(day); });
        EXPECT_EQ(documents, c.documents) << titlesOf(items).join(", ").toStdString();
        const bool counted = c.missionsTitle && itemTitled(items, QString::fromLatin1(c.missionsTitle));
        EXPECT_EQ(counted, c.missionsTitle != nullptr) << titlesOf(items).join(", ").toStdString();
        // Without a title both sides of the comparison above are false whatever the list holds, so
        // here the titles themselves are searched.
        if (!c.missionsTitle) {
            for (const ForYouItem& i : items) EXPECT_FALSE(i.title.contains("not read yet")) << i.title.toStdString();
        }
    }
}

TEST(ForYouItems, LastMonthsPayStatementStatementsToReviewAndTheRosterDraft)
{
    ForYouFixture f;
    // The id is made from person and month, so a second call for the same pair changes the same
    // record. Writing the deleted mark as false brings back a statement removed earlier.
    const auto paycheck = [&](const QString& user, const QString& month, const char* status) {
        f.repo.patch("paycheck", Paycheck::idFor(user, month),
                     {{"userId", toJson(user)}, {"month", toJson(month)}, {"status", status}, {"_deleted", false}});
    };
    // An urgent item gets " !" after its title, so the expected texts also say whether it is
    // urgent.
    const auto companyTitles = [&] {
        QStringList out;
        for (const ForYouItem& i : forYouItems(f.repo, {.prefs = &f.prefs, .now = f.now}))
            if (i.section == "Company") out.append(i.title + (i.urgent ? " !" : ""));
        return out;
    };
    f.signIn("u-anna");
    EXPECT_TRUE(companyTitles().isEmpty()) << "no statement for April";
    // An empty expected text means that no company item may appear. On 1 May 2024 the month asked
    // for is April, so a draft for March stays silent; on 10 January 2025 it is December 2024.
    const struct {
        const char* what;
        QDateTime now;
        const char* month;
        const char* status;
        QString expected;
    } cases[] = {
        {"a draft of the month before", f.now, "2024-04", "draft", "Send your paycheck for April 2024"},
        {"sent back", f.now, "2024-04", "denied", "Paycheck April 2024 was sent back: correct and send it !"},
        {"sent: nothing to do", f.now, "2024-04", "sent", QString()},
        {"an older month is not asked for", f.now, "2024-03", "draft", QString()},
        {"January asks for December of the year before", QDateTime(QDate(2025, 1, 10), QTime(9, 0)), "2024-12", "draft",
         "Send your paycheck for December 2024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.now = c.now;
        paycheck("u-anna", c.month, c.status);
        EXPECT_EQ(companyTitles(), c.expected.isEmpty() ? QStringList{} : QStringList{c.expected});
        // The statement is marked deleted before the next case. Otherwise it would still be there
        // when a later case looks at the same month.
        f.repo.patch("paycheck", Paycheck::idFor("u-anna", c.month), {{"_deleted", true}});
    }
    // The last case left the clock in January 2025. The review checks below use statements for
    // April 2024, so it goes back to May.
    f.now = QDateTime(QDate(2024, 5, 1), QTime(9, 30));

    // Reviewers count what was sent to them and see the planner's draft.
    paycheck("u-anna", "2024-04", "sent");
    f.signIn("u-olga");
    EXPECT_EQ(companyTitles(), QStringList{"1 paycheck to review"});
    // Anna's statement for April is already sent, so Ben's makes two and the title turns to the
    // plural.
    paycheck("u-ben", "2024-04", "sent");
    f.repo.patch("rosterDraft", RosterDraft::currentId, {{"from", "2024-06-01"}, {"to", "2024-06-30"},
                                                         {"e.a-1|2024-06-01|day", JsonObject{{"people", JsonArray{"u-anna"}}}}});
    EXPECT_EQ(companyTitles(), (QStringList{"2 paychecks to review", "The automatic roster waits for your review"}));
    f.signIn("u-anna");
    // Her own statement is sent, which leaves her nothing to do, and neither the review count nor
    // the draft is shown to her.
    EXPECT_TRUE(companyTitles().isEmpty()) << "a pilot reviews nothing";
}

TEST(ForYouItems, TheHideKeyIsTabAndTitleSoACountInTheTitleShowsItAgain)
{
    ForYouFixture f;
    const ForYouItem one{.section = "Messages", .icon = "forum", .title = "1 unread message", .tab = "comms"};
    HiddenItems::hide(f.repo, one);
    // Hiding needs a person to write to. The call is made before the sign-in, and Anna's record
    // must stay untouched.
    EXPECT_FALSE(f.repo.get("u-anna")->has("foryouHide.comms|1 unread message")) << "nobody signed in writes nothing";
    f.signIn("u-anna");
    HiddenItems::hide(f.repo, one);
    const QSet<QString> keys = HiddenItems::of(Lookups::person(f.repo, "u-anna"));
    EXPECT_TRUE(HiddenItems::isHidden(keys, one));
    // The count is part of the title and so of the key: hiding "1 unread message" does not cover
    // "2 unread messages", and the item comes back when the number changes.
    ForYouItem two = one;
    two.title = "2 unread messages";
    EXPECT_FALSE(HiddenItems::isHidden(keys, two));
    ForYouItem sameKey = one;
    sameKey.section = "You";
    EXPECT_TRUE(HiddenItems::isHidden(keys, sameKey)) << "same tab and title share the key";
    EXPECT_TRUE(HiddenItems::of(std::nullopt).isEmpty());
}

TEST(ExpiryTimeline, TheWindowTicksAndYearLineOnEveryDayOfAYear)
{
    // A fake clock walking through 2024 (a leap year) into 2025, day by day.
    const QList<ForYouItem> items = [] {
        QList<ForYouItem> out;
        // Four real dates and one text that is not a date. The title repeats the date, so a marker
        // can be recognised by it.
        for (const char* due : {"2024-03-15", "2024-07-01", "2024-11-30", "2025-02-28", "no date"})
            out.append({.section = "You", .icon = "school", .title = QString::fromLatin1(due), .tab = "skills",
                        .due = QString::fromLatin1(due)});
        return out;
    }();
    for (QDate day(2024, 1, 1); day <= QDate(2024, 12, 31); day = day.addDays(1)) {
        const ExpiryTimeline t = ExpiryTimeline::of(items, QDateTime(day, QTime(15, 0), localZone()));
        ASSERT_EQ(t.start, day);
        // The end is counted from the first of the month, four months on, plus the day of the
        // month less one. For 31 October 2023 that is 1 February 2024 plus 30 days, 2 March, where
        // adding four months to the date itself would stop at 29 February.
        const QDate monthLater = QDate(day.year(), day.month(), 1).addMonths(4);
        EXPECT_EQ(t.end, monthLater.addDays(day.day() - 1)) << day.toString(Qt::ISODate).toStdString();
        int dated = 0;
        for (const TimelineMarker& m : t.markers) {
            EXPECT_EQ(m.days, day.daysTo(m.date));
            EXPECT_LE(m.date, t.end);
            const double p = t.position(m.date);
            EXPECT_TRUE(p >= 0 && p <= 1);
            // Overdue items and those due today share the left edge; a negative number of days
            // does not push a marker off the axis.
            if (m.days <= 0) {
                EXPECT_EQ(p, 0);
            }
            ++dated;
        }
        // Each dated item is either a marker or counted as later. On 1 January 2024 the window
        // ends on 1 May, so 15 March is the one marker and the other three are later.
        EXPECT_EQ(dated + t.later, 4) << "the undated item is neither";
        for (const QDate& tick : t.monthTicks()) {
            EXPECT_EQ(tick.day(), 1);
            // Both edges are excluded: a window that starts or ends on the first of a month has no
            // tick there.
            EXPECT_GT(tick, t.start);
            EXPECT_LT(tick, t.end);
        }
        // The line needs 1 January strictly inside the window. From 1 September 2024 the window
        // ends exactly on 1 January 2025 and has none; from 2 September it ends a day later and
        // has one.
        const bool crossesYear = t.end.year() > t.start.year() && t.end > QDate(t.end.year(), 1, 1);
        EXPECT_EQ(t.newYear().has_value(), crossesYear) << day.toString(Qt::ISODate).toStdString();
    }

    struct Case {
        QDate made;
        QDate end;
        QList<QDate> ticks;
    } cases[] = {
        {QDate(2023, 10, 31), QDate(2024, 3, 2), {QDate(2023, 11, 1), QDate(2023, 12, 1), QDate(2024, 1, 1), QDate(2024, 2, 1), QDate(2024, 3, 1)}},
        {QDate(2024, 10, 31), QDate(2025, 3, 3), {QDate(2024, 11, 1), QDate(2024, 12, 1), QDate(2025, 1, 1), QDate(2025, 2, 1), QDate(2025, 3, 1)}},
        {QDate(2024, 11, 15), QDate(2025, 3, 15), {QDate(2024, 12, 1), QDate(2025, 1, 1), QDate(2025, 2, 1), QDate(2025, 3, 1)}},
        {QDate(2024, 1, 1), QDate(2024, 5, 1), {QDate(2024, 2, 1), QDate(2024, 3, 1), QDate(2024, 4, 1)}},
    };
    for (const Case& c : cases) {
        // No items are passed: the window and its ticks depend on the date alone.
        const ExpiryTimeline t = ExpiryTimeline::of({}, QDateTime(c.made, QTime(9, 0), localZone()));
        EXPECT_EQ(t.end, c.end) << c.made.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(t.monthTicks(), c.ticks) << c.made.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(ExpiryTimeline::of({}, QDateTime(QDate(2024, 11, 15), QTime(9, 0), localZone())).newYear(), QDate(2025, 1, 1));
    // Here 1 January is the start of the window itself, so there is no line to draw.
    EXPECT_FALSE(ExpiryTimeline::of({}, QDateTime(QDate(2024, 1, 1), QTime(9, 0), localZone())).newYear());
}

TEST(ExpiryTimeline, EdgesOfTheWindowDetailsColoursAndLanes)
{
    const QDateTime now(QDate(2024, 5, 1), QTime(9, 0), localZone());
    const auto item = [](const char* due, bool urgent = false) {
        return ForYouItem{.section = "You", .icon = "school", .title = QString::fromLatin1(due), .subtitle = "Valid until",
                          .tab = "skills", .urgent = urgent, .due = QString::fromLatin1(due)};
    };
    // The dates are given out of order on purpose of the checks below, which expect the markers
    // sorted. From 1 May the window runs to 1 September, so 2 September is the one left out.
    const ExpiryTimeline t = ExpiryTimeline::of(
        {item("2024-09-01"), item("2024-09-02"), item("2024-04-30"), item("2024-05-01"), item("2024-05-02"),
         item("2024-06-15"), item("2024-06-16"), item("2024-08-01", true)},
        now);
    EXPECT_EQ(t.later, 1) << "the day after the end";
    ASSERT_EQ(t.markers.size(), 7);
    EXPECT_EQ(t.markers.front().item.title, "2024-04-30");
    EXPECT_EQ(t.markers.back().item.title, "2024-09-01") << "the end day belongs to the window";
    EXPECT_EQ(t.markers[0].detail(), "2024-04-30\nValid until\n1 days overdue");
    EXPECT_EQ(t.markers[1].detail(), "2024-05-01\nValid until\nToday");
    EXPECT_EQ(t.markers[2].detail(), "2024-05-02\nValid until\nIn 1 days");
    const QColor red = QColor::fromRgba(0xFFFF5470);
    EXPECT_EQ(ExpiryTimelineView::colourOf(t.markers[0]), red);
    // The colour changes between 45 and 46 days: 15 June is still amber, 16 June is cyan.
    EXPECT_EQ(ExpiryTimelineView::colourOf(t.markers[3]), Hud::amber()) << "45 days";
    EXPECT_EQ(ExpiryTimelineView::colourOf(t.markers[4]), Hud::cyan()) << "46 days";
    // 1 August is 92 days away and would be cyan by distance, but urgency comes first.
    EXPECT_EQ(ExpiryTimelineView::colourOf(t.markers[5]), red) << "urgent";

    // Four on one day: lanes 0, 1, 2, and the fourth back on lane 3 mod 3.
    const ExpiryTimeline crowd = ExpiryTimeline::of({item("2024-06-01"), item("2024-06-01"), item("2024-06-01"), item("2024-06-01")}, now);
    QList<int> lanes;
    // Markers on the same day would cover each other, so they are spread over three lanes that are
    // used again in turn.
    for (const auto& p : ExpiryTimelineView::layout(crowd, 600)) lanes.append(p.lane);
    EXPECT_EQ(lanes, (QList<int>{0, 1, 2, 0}));

    // Only later items: an axis without markers whose subtitle still counts 0 coming.
    const ExpiryTimeline onlyLater = ExpiryTimeline::of({item("2025-01-01")}, now);
    // An item beyond the window gives no marker but still counts, so the card is shown.
    EXPECT_FALSE(onlyLater.isEmpty());
    std::unique_ptr<QWidget> card(expiryTimelineCard(onlyLater, {}));
    bool found = false;
    for (QLabel* l : card->findChildren<QLabel*>()) found |= l->text() == "0 coming · +1 later";
    EXPECT_TRUE(found);
}

TEST(ForYouScreen, ItemsLeadToTheirTabsAndHidingMovesThemToTheHiddenCard)
{
    ForYouScreenFixture f;
    // The screen opens before anybody signs in. The groups checked further down therefore appear
    // only if it follows the sign-in by itself.
    f.open();
    EXPECT_EQ(f.screen->objectName(), "foryou-screen");
    EXPECT_TRUE(f.screen->findChild<QLabel*>() != nullptr);
    bool empty = false;
    for (QLabel* l : f.screen->findChildren<QLabel*>()) empty |= l->text() == "Nothing to do for you right now.";
    EXPECT_TRUE(empty) << "nobody signed in";

    f.signIn("u-anna");
    UiTest::pump();
    ASSERT_TRUE(f.find("foryou-group-Mission"));
    ASSERT_TRUE(f.find("foryou-group-Messages"));
    ASSERT_TRUE(f.find("foryou-timeline"));
    ASSERT_TRUE(f.find("foryou-notifications"));
    EXPECT_FALSE(f.maybe("foryou-hidden"));
    // Dated items are markers, not rows.
    EXPECT_TRUE(f.find("timeline-skills-CRM: critical"));
    EXPECT_FALSE(f.maybe("foryou-skills-CRM: critical"));
    EXPECT_TRUE(f.find("timeline-courses-Course to do: NVIS"));

    QWidget* notice = f.find("foryou-ntc-Read the notice: Hoist limits");
    ASSERT_TRUE(notice);
    QTest::mouseClick(notice, Qt::LeftButton, {}, QPoint(10, 10));
    UiTest::pump();
    EXPECT_TRUE(f.selected.isEmpty()) << "a notice row opens its page, not the section";
    NoticePage* page = nullptr;
    // With no page stack the notice opens in its own window, so it is looked for among the
    // top-level widgets. It is closed again before the menu is used.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<NoticePage*>(w); p && p->isVisible()) page = p;
    ASSERT_TRUE(page);
    page->close();
    UiTest::pump();

    f.hideByMenu(notice);
    EXPECT_FALSE(f.maybe("foryou-ntc-Read the notice: Hoist limits"));
    ASSERT_TRUE(f.find("foryou-hidden"));
    EXPECT_TRUE(f.find("hidden-ntc|Read the notice: Hoist limits"));
    EXPECT_TRUE(f.repo.get("u-anna")->has("foryouHide.ntc|Read the notice: Hoist limits"));

    // A marker hides the same way and leaves the axis.
    f.hideByMenu(f.find("timeline-skills-CRM: critical"));
    EXPECT_FALSE(f.maybe("timeline-skills-CRM: critical"));
    EXPECT_TRUE(f.find("hidden-skills|CRM: critical"));

    auto* unhide = f.find<QPushButton>("unhide-ntc|Read the notice: Hoist limits");
    ASSERT_TRUE(unhide);
    unhide->click();
    UiTest::pump();
    EXPECT_TRUE(f.find("foryou-ntc-Read the notice: Hoist limits"));

    // Reading the notification marks it read, once.
    auto* read = f.find<QPushButton>("read-n-1");
    ASSERT_TRUE(read);
    read->click();
    UiTest::pump();
    // The stamp is the fixture's fixed moment, not the real time, so it can be compared exactly.
    // The button then disappears, and the notification cannot be marked a second time.
    EXPECT_EQ(f.repo.get("n-1")->str("read"), f.now.toUTC().toString(Qt::ISODateWithMs));
    EXPECT_FALSE(f.maybe("read-n-1"));
    f.screen->grab().save(UiTest::screenshotDir() + "/for_you.png");
}

TEST(ForYouScreen, ATaskTickedInTheCompactCardMovesToTheArchiveAndBack)
{
    ForYouScreenFixture f;
    f.signIn("u-anna");
    // The tasks are shown for a duty, so the assigned one is started before the screen opens. Task
    // t1 belongs to the whole crew in the fixture's activity.
    f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, "u-anna"));
    const QString duty = f.repo.get("roster:a-1:2024-05-01:day") ? Lookups::duties(f.repo).front().id() : QString();
    f.open();
    ASSERT_TRUE(f.find("duty-tasks-" + duty));
    auto* box = f.find<QCheckBox>("duty-task-" + duty + "-t1");
    ASSERT_TRUE(box);
    box->click();
    UiTest::pump();
    EXPECT_EQ(f.repo.get(duty)->field(QStringLiteral("taskDone.u-anna.t1"))->v, Json(true));
    // The ticked box is still in the widget tree but hidden, so visibility is checked rather than
    // presence.
    EXPECT_FALSE(f.find("duty-task-" + duty + "-t1")->isVisible()) << "in the closed archive";
    auto* archived = f.find<QPushButton>("duty-tasks-archived");
    ASSERT_TRUE(archived);
    EXPECT_EQ(archived->text(), "1 archived");
    archived->click();
    UiTest::pump();
    // The box is searched for again, because the card may have been rebuilt when the task moved.
    auto* back = f.find<QCheckBox>("duty-task-" + duty + "-t1");
    ASSERT_TRUE(back && back->isVisible() && back->isChecked());
    back->click();
    UiTest::pump();
    // Unticking leaves the field on the duty with a null value; it does not remove it. With no
    // ticked task left, the archive goes too.
    EXPECT_TRUE(f.repo.get(duty)->field(QStringLiteral("taskDone.u-anna.t1"))->v.is_null());
    EXPECT_FALSE(f.maybe("duty-tasks-archive"));
}

TEST(ForYouScreen, TheShellOpensItAsTheForYouSectionWithItsBadge)
{
    ForYouFixture f;
    f.signIn("u-anna");
    auto window = UiTest::shownWindow(1000, 800);
    auto* layout = new QVBoxLayout(window.get());
    auto* shell = new Shell::ShellView(f.repo, {}, window.get());
    layout->addWidget(shell);
    UiTest::pump();
    shell->select(QStringLiteral("foryou"));
    UiTest::pump();
    ASSERT_NE(shell->page(), nullptr);
    auto* screen = shell->page()->findChild<ForYouScreen*>();
    // A search for children does not look at the page itself, so the case where the page is the
    // screen needs its own cast.
    if (!screen) screen = qobject_cast<ForYouScreen*>(shell->page());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->findChild<QWidget*>("foryou-ntc-Read the notice: Hoist limits"));
    // The sections are built again at each call, with the person read anew. That is how the checks
    // after the patch see the new label and badge. A section not found comes back empty and fails
    // on its label.
    const auto section = [&]() -> Shell::Section {
        const Shell::ShellContext context{.repo = &f.repo, .person = f.repo.get("u-anna")};
        for (const Shell::Section& s : Shell::buildSections(Shell::navigationTable(), context))
            if (s.id == "foryou") return s;
        return {};
    };
    EXPECT_EQ(section().label, "For you");
    EXPECT_EQ(section().badge, 10);
    // An unread warning renames the section.
    f.repo.patch("notification", "n-w", {{"userId", "u-anna"}, {"kind", "overwrite"}, {"title", "Your leg was changed"},
                                         {"at", "2024-05-01T07:00:00.000Z"}});
    EXPECT_EQ(section().label, "Warning");
    // Nine items and two unread notifications: the warning changes the label and also counts in
    // the badge.
    EXPECT_EQ(section().badge, 11);
}

TEST(ForYouScreen, TheMissionsGroupSignsEveryWaitingDocumentAtOnce)
{
    ForYouScreenFixture f;
    f.repo.patch("activity", "a-1", {{"forms", JsonArray{"loadsheet"}}});
    // The signature is on the person's record before anything is signed, as the button puts it on
    // the documents.
    f.repo.patch("user", "u-anna", {{"signature", "blob-anna"}});
    f.signIn("u-anna");
    const QString dutyId = f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")),
                                                     *Lookups::person(f.repo, QStringLiteral("u-anna")));
    const QString first = f.actions().addFlightLeg(*Lookups::duty(f.repo, dutyId));
    f.open();
    ASSERT_TRUE(f.find("foryou-group-Mission"));
    EXPECT_FALSE(f.maybe("sign-tick-all")) << "one document alone is signed from its tile";

    // The second leg is added while the screen is open, so the button has to appear through a
    // refresh. Two loadsheets then wait, where one alone had no such button.
    const QString second = f.actions().addFlightLeg(*Lookups::duty(f.repo, dutyId));
    UiTest::pump();
    auto* button = f.find("foryou-group-Mission")->findChild<QPushButton*>("sign-tick-all");
    ASSERT_TRUE(button);
    button->click();
    AskDialog* dialog = nullptr;
    // The dialog may be a window of its own or a child of the test window, and may not be there at
    // once, so both places are searched until it turns up.
    ASSERT_TRUE(UiTest::waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<AskDialog*>(w); d && d->isVisible()) dialog = d;
        if (!dialog) dialog = f.window->findChild<AskDialog*>();
        return dialog != nullptr;
    }));
    dialog->actionButton()->click();
    UiTest::pump();
    for (const QString& leg : {first, second}) {
        const auto ctx = formContext(f.repo, "form:loadsheet:" + leg);
        ASSERT_TRUE(ctx);
        // Nothing left to sign on either leg shows that one confirmation covered both documents.
        EXPECT_TRUE(ctx->pendingSignaturesFor("u-anna").isEmpty()) << leg.toStdString();
    }
    EXPECT_FALSE(f.maybe("sign-tick-all"));
}

// The duty's commander is told of a document not complete, with the count of its missing values
// from the first one on.
TEST(ForYouItems, ADocumentMissingOneValueSaysSo)
{
    ForYouFixture f;
    f.signIn("u-anna");
    f.repo.patch("activity", "a-1", {{"forms", JsonArray{"refuelling"}}});
    f.actions().startAssigned(Roster(*f.repo.get("roster:a-1:2024-05-01:day")), *Lookups::person(f.repo, "u-anna"));
    const auto refuelling = itemTitled(forYouItems(f.repo, {.prefs = &f.prefs, .now = f.now}), "Refuelling record");
    // Both the item and its task are optional, and both are dereferenced below, so a missing one
    // must stop the test here.
    ASSERT_TRUE(refuelling);
    ASSERT_TRUE(refuelling->task);
    EXPECT_EQ(refuelling->task->missing, 1);
    // The badge is made from the same count that the task carries, and it appears already at one.
    EXPECT_EQ(refuelling->badge, "1 missing");
    EXPECT_EQ(refuelling->actionLabel, "Open");
}
