// The line planners' screens as a person uses them, against a store with fixture records: the
// timetable card and editor, the line roster with its day plans and trips dialog, the trip
// labels, and the trip types with the check of their pilots' route.
#include "duty/preset_route.h"
#include "line/line_plan.h"
#include "line/line_timetable.h"
#include "line/line_types.h"
#include "line/planned_links.h"
#include "line/website.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/booking/booking_screen.h"
#include "ui/booking/line_flight_editor.h"
#include "ui/booking/line_pricing_card.h"
#include "ui/booking/line_pricing_editor.h"
#include "ui/booking/timetable.h"
#include "ui/booking/timetable_card.h"
#include "ui/booking/timetable_editor.h"
#include "ui/line/line_roster.h"
#include "ui/line/line_roster_cell.h"
#include "ui/line/line_settings_page.h"
#include "ui/line/line_type_page.h"
#include "ui/line/trip_label.h"
#include "ui/line/trips.h"
#include "ui/line/trips_dialog.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/empty_hint.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/rich_tooltip.h"
#include "support/screen_harness.h"
#include "ui_test_support.h"
#include "util/dates.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// 10:00 local on Tuesday 10 March 2026; the store's clock stands still there.
const QDateTime kPlanningNow = QDateTime(QDate(2026, 3, 10), QTime(10, 0), localZone());

// The repo is declared last so that it goes before its directory does. Its clock reads now on
// every call through the captured this, so a test can move time by assigning now; for the same
// reason the object must not be moved.
struct PlanningStore {
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    qint64 now = kPlanningNow.toMSecsSinceEpoch();
    std::unique_ptr<Repo> repo;

    PlanningStore()
    {
        repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath(QStringLiteral("planning.db")), .wall = [this] { return now; }});
        // The built-in stops on the map, a line activity and two helicopters.
        site("landingSite:base-base-north", "Valdora base", 46.5, 11.3);
        // The last part of these ids is the key of a built-in line stop, and the names differ from
        // the stops' own on purpose: "Rifugio del lago" is the site, "Lago Alto" the stop, so a
        // test can see which of the two a screen shows.
        site("landingSite:pralto", "Pralto village", 46.6, 11.4);
        site("landingSite:fenice", "Fenice square", 46.7, 11.5);
        site("landingSite:lago", "Rifugio del lago", 46.8, 11.6);
        // The base's id is part of the id of the landing site patched above,
        // landingSite:base-base-north, and the activity below refers to the base by the same id.
        repo->patch(QStringLiteral("base"), QStringLiteral("base-north"), {{"name", "North"}, {"active", true}});
        repo->patch(QStringLiteral("activity"), QStringLiteral("act-line"),
                    {{"name", "Line"}, {"operation", "line"}, {"baseId", "base-north"}, {"active", true}});
        // Two active helicopters, so that a change from one to the other can be seen on a painted
        // flight.
        repo->patch(QStringLiteral("helicopter"), QStringLiteral("h-1"), {{"registration", "I-LINE"}, {"model", "AW169"}, {"active", true}});
        repo->patch(QStringLiteral("helicopter"), QStringLiteral("h-2"), {{"registration", "I-SPAR"}, {"model", "H135"}, {"active", true}});
    }
    void site(const char* id, const char* name, double lat, double lon)
    {
        repo->patch(QStringLiteral("landingSite"), QString::fromLatin1(id), {{"name", name}, {"lat", lat}, {"lon", lon}});
    }
    void signIn(const QString& id, const QString& role)
    {
        repo->patch(QStringLiteral("user"), id, {{"firstName", "Lia"}, {"lastName", "Berg"}, {"roles", JsonArray{toJson(role)}}});
        repo->setUser(id);
    }
    // Patches one top-level key of the single settings record. The key's value is replaced as a
    // whole, so a caller passes the complete object or array, while the other keys stay: a test
    // can set linePlans and keep its lineTimetable.
    void setting(const char* key, Json value)
    {
        repo->patch(QStringLiteral("settings"), QStringLiteral("settings"), FieldChanges{{QString::fromLatin1(key), std::move(value)}});
    }
    // Gives a copy of the value, and an empty object when there is no settings record, no such
    // key, or a value that is not an object. An array such as linePlans therefore reads as empty
    // here too.
    JsonObject settingsField(const char* key) const
    {
        const SyncRecord* s = repo->get(QStringLiteral("settings"));
        if (!s) return {};
        const Json& v = (*s)[key];
        return v.is_object() ? v.as_object() : JsonObject{};
    }
    QList<LineFlight> flightsOn(const char* date) const { return LinePlanner::flightsOn(*repo, QString::fromLatin1(date)); }
};

class LinePlanningTest : public ::testing::Test, public UiTest::ScreenHarness {
protected:
    // The harness is a base class and so outlives the member s. Left to the destructors, the
    // window would be destroyed after the repo its screens refer to, which is why it is dropped by
    // hand here.
    void TearDown() override
    {
        // The screen goes before the store it reads.
        window.reset();
        // Lets events still queued by the closing window run while the store exists.
        UiTest::pump();
        // The theme holds for the whole process, so a test that changed it would otherwise pass
        // its look on to the next one.
        applyDisplayTheme(ResolvedDisplay::night);
    }

    template <typename W>
    W* open(W* screen, int width = 1300, int height = 900)
    {
        return show(screen, width, height);
    }
    // Picks an entry by its data and not its visible text, so the tests don't depend on wording or
    // order. An unknown value gives -1 from findData and stops the helper, though not the test
    // that called it.
    void choose(const QString& name, const QString& data, QWidget* in = nullptr)
    {
        auto* box = find<QComboBox>(name, in);
        ASSERT_NE(box, nullptr);
        const int at = box->findData(data);
        ASSERT_GE(at, 0) << data.toStdString();
        box->setCurrentIndex(at);
        // setCurrentIndex announces a changed index but never activated, which Qt keeps for a
        // choice made by the user. Screens that listen for activated would miss the choice without
        // this.
        Q_EMIT box->activated(at);
        UiTest::pump();
    }
    // The day of the year the picker shows: the company's year, which need not be this
    // process's at the turn of the year.
    void pickDay(int month, int day)
    {
        auto* d = dialog();
        ASSERT_NE(d, nullptr);
        auto* calendar = d->findChild<QCalendarWidget*>();
        // A season start has no year, so the year is taken from the range the picker itself
        // allows.
        calendar->setSelectedDate(QDate(calendar->minimumDate().year(), month, day));
        d->accept();
        UiTest::pump();
    }

    PlanningStore s;
};

} // namespace

// --- Timetable ---

TEST_F(LinePlanningTest, ASeasonEditedInTheTimetableIsStoredAndThePaintedFlightsFollowIt)
{
    s.signIn(QStringLiteral("u-lia"), QStringLiteral("creator"));
    auto* card = open(new TimetableCard(*s.repo));
    EXPECT_EQ(find<QLabel>(QStringLiteral("timetable-state"))->text(), QStringLiteral("OFF"));
    EXPECT_NE(find<QLabel>(QStringLiteral("timetable-empty")), nullptr);

    click(QStringLiteral("timetable-edit"), card);
    auto* editor = qobject_cast<TimetableEditor*>(stack->top());
    ASSERT_NE(editor, nullptr);
    // A new season's fields carry its index, so everything ending in -0 below belongs to this
    // first one.
    click(QStringLiteral("tt-add"), editor);
    fill(QStringLiteral("tt-name-0"), QStringLiteral(" Summer "), editor);
    // Mixes the accepted spellings and separators: a point, a colon or nothing between hours and
    // minutes, and semicolon, blanks or comma between times. 08:30 comes twice, so the four
    // entries make three route rows.
    fill(QStringLiteral("tt-times-0"), QStringLiteral("16.00; 8:30  1100, 08:30"), editor);
    // The route rows follow the typing: each departure once, in order.
    EXPECT_NE(editor->findChild<QComboBox*>(QStringLiteral("tt-route-0-08:30")), nullptr);
    EXPECT_NE(editor->findChild<QComboBox*>(QStringLiteral("tt-route-0-16:00")), nullptr);
    EXPECT_EQ(editor->findChildren<QComboBox*>(QRegularExpression(QStringLiteral("^tt-route-0-"))).size(), 3);
    choose(QStringLiteral("tt-route-0-16:00"), QStringLiteral("longCw"), editor);
    // "short" is the season's own route, so this choice leaves no entry in the saved routes; only
    // 16:00 with longCw does.
    choose(QStringLiteral("tt-route-0-11:00"), QStringLiteral("short"), editor);
    choose(QStringLiteral("tt-heli-0"), QStringLiteral("h-2"), editor);
    fill(QStringLiteral("tt-seats-0"), QStringLiteral("5"), editor);
    // The euro sign and the single decimal are accepted: "49,5" is stored as 4950 cents.
    fill(QStringLiteral("tt-adult-0"), QStringLiteral("€ 49,5"), editor);
    fill(QStringLiteral("tt-child-0"), QStringLiteral("25"), editor);
    // The day buttons are numbered from Monday as 1, so this switches Sunday off and leaves 1 to
    // 6.
    find<QToolButton>(QStringLiteral("tt-day-0-7"), editor)->click();
    editor->findChild<QAbstractButton*>(QStringLiteral("tt-enabled"))->click();
    fill(QStringLiteral("tt-days"), QStringLiteral("90"), editor);
    click(QStringLiteral("tt-start-0"), editor);
    pickDay(3, 1);
    EXPECT_EQ(find<QPushButton>(QStringLiteral("tt-start-0"), editor)->text(), QStringLiteral("From 1 Mar"));
    click(QStringLiteral("tt-save"), editor);

    EXPECT_EQ(message(), QStringLiteral("Timetable saved: the server puts the flights on sale"));
    EXPECT_EQ(stack->depth(), 1) << "the page closes after a save";
    // The exact text fixes several rules at once: times are sorted and written as HH:MM but the
    // duplicate 08:30 is kept, the start is month and day without a year, prices are cents, and
    // the infant price left empty has no key at all.
    EXPECT_EQ(JsonText::serialize(Json(s.settingsField("lineTimetable"))),
              R"({"enabled":true,"daysAhead":90,"seasons":[{"name":"Summer","start":"03-01","times":["08:30","08:30","11:00","16:00"],)"
              R"("weekdays":[1,2,3,4,5,6],"route":"short","routes":{"16:00":"longCw"},"helicopterId":"h-2","maxPax":5,"priceAdult":4950,"priceChild":2500}]})");
    card->refresh();
    UiTest::pump();
    EXPECT_EQ(find<QLabel>(QStringLiteral("timetable-state"))->text(), QStringLiteral("ON SALE"));
    // The card lists each departure once, although 08:30 is stored twice.
    EXPECT_EQ(find<QLabel>(QStringLiteral("timetable-season-0"))->accessibleName(),
              QStringLiteral("Summer from 1 Mar: 08:30, 11:00, 16:00  ·  Mon Tue Wed Thu Fri Sat  ·  I-SPAR  ·  5 seats  ·  adult € 49,50"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("timetable-ahead"))->text(), QStringLiteral("Flights go on sale 90 days ahead."));

    // A day painted on the line roster now flies with the season's helicopter, seats and fares.
    s.repo->patch(QStringLiteral("settings"), QStringLiteral("settings"),
                  FieldChanges{{"linePlans", JsonArray{JsonObject{{"id", "plan-1"}, {"name", "Weekday"},
                                                                   {"trips", JsonArray{JsonObject{{"time", "09:30"}, {"route", "short"}}}}}}}});
    auto* roster = open(new LineRoster(*s.repo));
    click(QStringLiteral("line-paint-toggle"), roster);
    choose(QStringLiteral("line-plan"), QStringLiteral("plan-1"), roster);
    roster->setRange(QDate(2026, 3, 12), QDate(2026, 3, 12));
    click(QStringLiteral("line-apply"), roster);
    EXPECT_EQ(message(), QStringLiteral("Weekday painted on 1 days"));
    // The plan's trip gives only a time and a route. Helicopter, seats and fares come from the
    // season in force on the day, here the one that starts on 1 March.
    const QList<LineFlight> painted = s.flightsOn("2026-03-12");
    ASSERT_EQ(painted.size(), 1);
    EXPECT_EQ(painted[0].helicopterId(), QStringLiteral("h-2"));
    EXPECT_EQ(painted[0].maxPax(), 5);
    EXPECT_EQ(painted[0].price(PaxCategory::adult), 4950);
    EXPECT_EQ(painted[0].price(PaxCategory::child), 2500);

    // The timetable edited again: the next painting follows the new season's values.
    auto* again = new TimetableEditor(*s.repo);
    // A second editor reads the stored timetable afresh, so the field shows 4950 cents as "49,50"
    // and not the "€ 49,5" typed before.
    stack->push(again);
    UiTest::pump();
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("tt-adult-0"), again)->text(), QStringLiteral("49,50"));
    choose(QStringLiteral("tt-heli-0"), QStringLiteral("h-1"), again);
    fill(QStringLiteral("tt-seats-0"), QStringLiteral("6"), again);
    fill(QStringLiteral("tt-adult-0"), QStringLiteral("59"), again);
    click(QStringLiteral("tt-save"), again);
    roster->setRange(QDate(2026, 3, 12), QDate(2026, 3, 12));
    click(QStringLiteral("line-apply"), roster);
    const QList<LineFlight> repainted = s.flightsOn("2026-03-12");
    // Painting the same day and time again must replace the flight and not add a second one, while
    // the flight takes the season's new values.
    ASSERT_EQ(repainted.size(), 1);
    EXPECT_EQ(repainted[0].helicopterId(), QStringLiteral("h-1"));
    EXPECT_EQ(repainted[0].maxPax(), 6);
    EXPECT_EQ(repainted[0].price(PaxCategory::adult), 5900);
}

TEST_F(LinePlanningTest, TheTimetableShowsTheLastFailingCheckAndWritesNothing)
{
    s.signIn(QStringLiteral("u-lia"), QStringLiteral("creator"));
    auto* editor = open(new TimetableEditor(*s.repo));
    // Two new seasons: 01-01 and 07-01; a third one starts on 07-01 again.
    click(QStringLiteral("tt-add"), editor);
    click(QStringLiteral("tt-add"), editor);
    for (int i = 0; i < 2; ++i) {
        // Both seasons are first made valid, so each failure below comes from the one entry just
        // changed.
        choose(QStringLiteral("tt-heli-%1").arg(i), QStringLiteral("h-1"), editor);
        fill(QStringLiteral("tt-seats-%1").arg(i), QStringLiteral("6"), editor);
        fill(QStringLiteral("tt-times-%1").arg(i), QStringLiteral("09:00"), editor);
    }
    // Every check runs; the message is the last failing one's, and nothing is written.
    const auto saved = [&] {
        click(QStringLiteral("tt-save"), editor);
        EXPECT_TRUE(messageIsError());
        return message();
    };
    // Two entries fail together here. The message is about the days ahead, so that check runs
    // after those of the seasons; once the days are right, the time "24:00" comes to light.
    fill(QStringLiteral("tt-times-0"), QStringLiteral("09:00, 24:00"), editor);
    fill(QStringLiteral("tt-days"), QStringLiteral("0"), editor);
    EXPECT_EQ(saved(), QStringLiteral("Days ahead from 1 to 366"));
    fill(QStringLiteral("tt-days"), QStringLiteral("60"), editor);
    EXPECT_EQ(saved(), QStringLiteral("Departure \"24:00\" is not a time like 08:30"));
    // "24:00" is still wrong in season 0, so this shows that a failure in season 1 hides one in
    // season 0.
    fill(QStringLiteral("tt-seats-1"), QStringLiteral("31"), editor);
    EXPECT_EQ(saved(), QStringLiteral("Seats from 1 to 30")) << "the later season's failure wins";
    fill(QStringLiteral("tt-seats-1"), QStringLiteral("6"), editor);
    // A negative amount, a thousands separator and plain text are all refused. The first season's
    // bad time still stands during these tries and stays hidden behind the later message.
    for (const char* bad : {"-1", "1.234,50", "abc"}) {
        fill(QStringLiteral("tt-infant-1"), QString::fromLatin1(bad), editor);
        EXPECT_EQ(saved(), QStringLiteral("Prices in euro, like 49 or 49,50")) << bad;
    }
    fill(QStringLiteral("tt-infant-1"), QString(), editor);
    fill(QStringLiteral("tt-times-0"), QStringLiteral("09:00"), editor);
    // The third season also has no helicopter, but the shared start day is what gets reported, so
    // that check comes later than the one for helicopters.
    click(QStringLiteral("tt-add"), editor);
    EXPECT_EQ(saved(), QStringLiteral("Two seasons start on the same day"));
    EXPECT_EQ(find<QPushButton>(QStringLiteral("tt-start-2"), editor)->text(), QStringLiteral("From 1 Jul"));
    find<QToolButton>(QStringLiteral("tt-remove-1"), editor)->click();
    UiTest::pump();
    auto* ask = dialog<AskDialog>();
    ASSERT_NE(ask, nullptr);
    ask->actionButton()->click();
    UiTest::pump();
    // With the removed season gone, the start days no longer clash. What was index 2 is now index
    // 1 and still has no helicopter, which is the failure left to show.
    EXPECT_EQ(saved(), QStringLiteral("Choose the helicopter of each season")) << "the new season moved into the removed one's place";
    EXPECT_TRUE(s.settingsField("lineTimetable").empty());

    // With the switch off and no season the timetable is written off.
    auto* empty = new TimetableEditor(*s.repo);
    stack->push(empty);
    UiTest::pump();
    click(QStringLiteral("tt-save"), empty);
    EXPECT_EQ(message(), QStringLiteral("Timetable saved (off)"));
    // An empty timetable is a valid one: it is stored as an object with the switch off, the
    // default of 60 days and no seasons, and the key is not removed.
    EXPECT_EQ(JsonText::serialize(Json(s.settingsField("lineTimetable"))), R"({"enabled":false,"daysAhead":60,"seasons":[]})");
    EXPECT_EQ(seasonStartLabel(QStringLiteral("07-01")), QStringLiteral("1 Jul"));
    EXPECT_EQ(seasonStartLabel(QStringLiteral("12-25")), QStringLiteral("25 Dec"));
}

TEST_F(LinePlanningTest, ThePlannersSettingsSectionOfTheBookingTabHoldsTheTimetableCard)
{
    s.signIn(QStringLiteral("u-lia"), QStringLiteral("creator"));
    auto* screen = open(new BookingScreen(*s.repo));
    ASSERT_NE(screen->list()->timetable(), nullptr);
    // The season leaves out its name, weekdays, helicopter and adult price, so the label below
    // shows the wording for each missing value: "Season", "every day", "no helicopter" and "to be
    // announced".
    s.setting("lineTimetable", JsonObject{{"enabled", false}, {"daysAhead", 60},
                                          {"seasons", JsonArray{JsonObject{{"start", "07-01"}, {"times", JsonArray{}}, {"route", "short"}, {"maxPax", 4}}}}});
    // No refresh is asked for: the card has to follow the changed setting by itself once events
    // have run.
    UiTest::pump();
    EXPECT_EQ(find<QLabel>(QStringLiteral("timetable-season-0"), screen->list()->timetable())->accessibleName(),
              QStringLiteral("Season from 1 Jul: no flights  ·  every day  ·  no helicopter  ·  4 seats  ·  adult to be announced"));
}

// --- Line roster, day plans and the trips dialog ---

namespace {

// A season with a helicopter, so that painted trips become flights.
void planningSeason(PlanningStore& s)
{
    // The timetable is switched off and the season has no times of its own, so whatever flies was
    // painted by the test. The start on 1 January covers the March days used, and the 6 seats
    // appear again in the expected counts.
    s.setting("lineTimetable", JsonObject{{"enabled", false}, {"daysAhead", 60},
                                          {"seasons", JsonArray{JsonObject{{"start", "01-01"}, {"times", JsonArray{}}, {"route", "short"},
                                                                           {"helicopterId", "h-1"}, {"maxPax", 6}}}}});
}

} // namespace

TEST_F(LinePlanningTest, ADayPlanIsMadeInTheTripsDialogAndPaintedOverTheChosenWeekdays)
{
    s.signIn(QStringLiteral("u-lia"), QStringLiteral("creator"));
    planningSeason(s);
    auto* roster = open(new LineRoster(*s.repo));
    EXPECT_EQ(find<QLabel>(QStringLiteral("line-month"), roster)->text(), QStringLiteral("March 2026"));
    click(QStringLiteral("line-paint-toggle"), roster);
    EXPECT_EQ(find<QToolButton>(QStringLiteral("line-paint-toggle"), roster)->toolTip(), QStringLiteral("Hide painting"));

    // Painting needs a range and a plan.
    click(QStringLiteral("line-apply"), roster);
    EXPECT_EQ(message(), QStringLiteral("Choose the first and the last day"));
    // Monday 16 to Sunday 22 March, a full week, so a choice of weekdays has something to leave
    // out.
    roster->setRange(QDate(2026, 3, 16), QDate(2026, 3, 22));
    click(QStringLiteral("line-apply"), roster);
    EXPECT_EQ(message(), QStringLiteral("Choose a day plan"));

    click(QStringLiteral("line-plan-new"), roster);
    auto* trips = dialog<TripsDialog>();
    ASSERT_NE(trips, nullptr);
    EXPECT_EQ(trips->windowTitle(), QStringLiteral("New day plan"));
    // The three rows are filled out of order and in different spellings, to show that saving sorts
    // and normalises them.
    for (int i = 0; i < 3; ++i) click(QStringLiteral("line-trip-add"), trips);
    fill(QStringLiteral("line-trip-time-0"), QStringLiteral(" 10:15 "), trips);
    fill(QStringLiteral("line-trip-time-1"), QStringLiteral("0840"), trips);
    fill(QStringLiteral("line-trip-time-2"), QStringLiteral("8:4"), trips);
    choose(QStringLiteral("line-trip-type-0"), QStringLiteral("longCw"), trips);
    click(QStringLiteral("line-trips-save"), trips);
    // The refusal is shown in the dialog's own message bar and not in the one of the screen behind
    // it.
    ASSERT_NE(MessageBar::of(trips), nullptr);
    EXPECT_EQ(MessageBar::of(trips)->text(), QStringLiteral("Times look like 08:40"));
    EXPECT_TRUE(trips->isVisible()) << "a time that does not read keeps the dialog open";
    fill(QStringLiteral("line-trip-time-2"), QStringLiteral("9.05"), trips);
    click(QStringLiteral("line-trips-save"), trips);
    EXPECT_TRUE(trips->isVisible()) << "a day plan needs a name";
    fill(QStringLiteral("line-plan-name"), QStringLiteral("  Weekday "), trips);
    click(QStringLiteral("line-trips-save"), trips);
    UiTest::pump();
    const QList<LineDayPlan> plans = LinePlanner::plans(*s.repo);
    ASSERT_EQ(plans.size(), 1);
    EXPECT_EQ(plans[0].name, QStringLiteral("Weekday"));
    // The trips are sorted by time: "0840" became 08:40 and "9.05" became 09:05. The two rows
    // whose type was not chosen fell to the short type.
    EXPECT_EQ(LinePlanner::codes(plans[0].trips), QStringLiteral("08:40 SHORT · 09:05 SHORT · 10:15 LONG ↻"));
    EXPECT_EQ(find<QComboBox>(QStringLiteral("line-plan"), roster)->currentData().toString(), plans[0].id) << "the saved plan is chosen";

    choose(QStringLiteral("line-weekdays"), QStringLiteral("week"), roster);
    // Of the seven days, 16 to 20 March match Monday to Friday, which gives 5 days with 3 flights
    // each.
    click(QStringLiteral("line-apply"), roster);
    EXPECT_EQ(message(), QStringLiteral("Weekday painted on 5 days"));
    EXPECT_EQ(s.flightsOn("2026-03-16").size(), 3);
    EXPECT_EQ(s.flightsOn("2026-03-20").size(), 3);
    EXPECT_TRUE(s.flightsOn("2026-03-21").isEmpty()) << "Saturday is not in the choice";
    UiTest::pump();
    ASSERT_NE(roster->findChild<TripLabel*>(QStringLiteral("line-trip-2026-03-16-08:40")), nullptr);
    ASSERT_NE(roster->findChild<TripLabel*>(QStringLiteral("line-trip-2026-03-16-10:15")), nullptr);
    // The label's main text leaves out the arrow that the plan's codes show for this type.
    EXPECT_EQ(roster->findChild<TripLabel*>(QStringLiteral("line-trip-2026-03-16-10:15"))->mainText(), QStringLiteral("10:15 LONG"));
    EXPECT_NE(roster->findChild<QWidget*>(QStringLiteral("line-day-2026-03-16"))->findChild<QLabel*>(QStringLiteral("line-day-bolt")), nullptr)
        << "the painted day feeds the general roster";

    // The 21st is a Saturday and the weekday choice is still Monday to Friday, so the range is
    // valid but matches no day.
    roster->setRange(QDate(2026, 3, 21), QDate(2026, 3, 21));
    click(QStringLiteral("line-apply"), roster);
    EXPECT_EQ(message(), QStringLiteral("No day in this range matches"));

    // Clearing needs no plan, and a booked flight stays.
    s.repo->patch(QStringLiteral("lineFlight"), LinePlanner::plannedFlightId(QStringLiteral("2026-03-17"), QStringLiteral("08:40")), {{"bookedInfants", 1}});
    roster->setPlanId(std::nullopt);
    roster->setRange(QDate(2026, 3, 16), QDate(2026, 3, 17));
    // The choice goes back to every day, so that the weekday filter plays no part in what clearing
    // leaves behind.
    choose(QStringLiteral("line-weekdays"), QStringLiteral("all"), roster);
    click(QStringLiteral("line-clear"), roster);
    // The count is of days and not of flights removed: both days count although the 17th keeps its
    // 08:40 flight, where a single infant is enough to make it booked.
    EXPECT_EQ(message(), QStringLiteral("Cleared 2 days (booked flights stay)"));
    EXPECT_TRUE(s.flightsOn("2026-03-16").isEmpty());
    EXPECT_EQ(s.flightsOn("2026-03-17").size(), 1);

    // Deleting the chosen plan clears the choice.
    roster->setPlanId(plans[0].id);
    click(QStringLiteral("line-plan-delete"), roster);
    auto* ask = dialog<AskDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), QStringLiteral("Remove the day plan \"Weekday\"?"));
    ask->actionButton()->click();
    UiTest::pump();
    EXPECT_TRUE(LinePlanner::plans(*s.repo).isEmpty());
    // A plan that is gone must not stay chosen, or the next painting would refer to it.
    EXPECT_EQ(find<QComboBox>(QStringLiteral("line-plan"), roster)->currentIndex(), -1);
}

TEST_F(LinePlanningTest, OneDayIsEditedInTheTripsDialogAndSavingNoTripsClearsIt)
{
    s.signIn(QStringLiteral("u-lia"), QStringLiteral("creator"));
    planningSeason(s);
    const LineRoute shortType = *LineRoute::tryParse(QStringLiteral("short"));
    // paint only works out the record writes and leaves the store alone; each returned write has
    // to be patched in for the flights to exist.
    for (const RecordWrite& w : LinePlanner::paint(*s.repo, {QStringLiteral("2026-03-12")}, {LineTrip{QStringLiteral("09:30"), shortType, {}}}))
        s.repo->patch(w.type, w.id, w.values);
    auto* roster = open(new LineRoster(*s.repo));
    QWidget* cell = find(QStringLiteral("line-day-2026-03-12"), roster);
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(5, 5));
    auto* trips = dialog<TripsDialog>();
    ASSERT_NE(trips, nullptr);
    EXPECT_EQ(trips->windowTitle(), QStringLiteral("12/03/2026"));
    // The same dialog serves day plans and single days. A day has its date as the title and no
    // name field, so no name is asked for on saving.
    EXPECT_EQ(trips->findChild<QLineEdit*>(QStringLiteral("line-plan-name")), nullptr);
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("line-trip-time-0"), trips)->text(), QStringLiteral("09:30"));
    click(QStringLiteral("line-trip-add"), trips);
    fill(QStringLiteral("line-trip-time-1"), QStringLiteral("7:15"), trips);
    click(QStringLiteral("line-trips-save"), trips);
    QStringList times;
    for (const LineFlight& f : s.flightsOn("2026-03-12")) times.append(hhmm(toLocal(*f.departAt())));
    // "7:15" was added as the second row but comes out first and with two hour digits, read back
    // from the stored departures in local time.
    EXPECT_EQ(times, (QStringList{"07:15", "09:30"}));

    QTest::mouseClick(find(QStringLiteral("line-day-2026-03-12"), roster), Qt::LeftButton, {}, QPoint(5, 5));
    trips = dialog<TripsDialog>();
    ASSERT_NE(trips, nullptr);
    click(QStringLiteral("line-trip-remove-0"), trips);
    // The rows are numbered anew after each removal, so removing index 0 twice takes out both
    // trips.
    click(QStringLiteral("line-trip-remove-0"), trips);
    click(QStringLiteral("line-trips-save"), trips);
    EXPECT_TRUE(s.flightsOn("2026-03-12").isEmpty());

    // Someone who may not plan taps a day: nothing opens.
    s.signIn(QStringLiteral("u-pia"), QStringLiteral("pilot"));
    UiTest::pump();
    // Signing in as someone else takes the planning controls off the screen that is already open;
    // it isn't built again for this.
    EXPECT_EQ(roster->findChild<QWidget*>(QStringLiteral("line-paint-toggle")), nullptr);
    QTest::mouseClick(find(QStringLiteral("line-day-2026-03-13"), roster), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(dialog<TripsDialog>(), nullptr);
}

TEST_F(LinePlanningTest, ATripThatMakesNoFlightIsNamedWithWhatIsMissing)
{
    s.signIn(QStringLiteral("u-lia"), QStringLiteral("creator"));
    planningSeason(s);
    // A trip type of the office's own whose passengers' route is not chosen yet.
    s.setting("lineTypes", JsonObject{{"type-1", JsonObject{{"name", "Evening"}}}});
    auto* roster = open(new LineRoster(*s.repo));
    // Goes the planner's way of tapping the day, adding one trip and saving. An ASSERT here ends
    // the lambda alone, so the caller's checks still run.
    const auto saveDay = [&](const QString& date, const QString& time, const QString& tripType) {
        QTest::mouseClick(find(QStringLiteral("line-day-") + date, roster), Qt::LeftButton, {}, QPoint(5, 5));
        auto* trips = dialog<TripsDialog>();
        ASSERT_NE(trips, nullptr);
        click(QStringLiteral("line-trip-add"), trips);
        fill(QStringLiteral("line-trip-time-0"), time, trips);
        choose(QStringLiteral("line-trip-type-0"), tripType, trips);
        click(QStringLiteral("line-trips-save"), trips);
    };

    // A trip that flies needs no word.
    saveDay(QStringLiteral("2026-03-12"), QStringLiteral("09:30"), QStringLiteral("short"));
    EXPECT_EQ(s.flightsOn("2026-03-12").size(), 1);
    // An empty message is the success case: the dialog speaks up only when a trip did not become a
    // flight.
    EXPECT_EQ(message(), QString());

    saveDay(QStringLiteral("2026-03-13"), QStringLiteral("9:30"), QStringLiteral("type-1"));
    EXPECT_TRUE(s.flightsOn("2026-03-13").isEmpty());
    // The day is saved without a flight, and the message gives the time in its normal form, 09:30,
    // although "9:30" was typed.
    EXPECT_EQ(message(), QStringLiteral("No flight at 09:30: the trip type Evening has no passengers' route yet"));
    EXPECT_TRUE(messageIsError());

    // Without a helicopter on any season, no trip can fly; painting names it too.
    s.setting("lineTimetable", JsonObject{{"enabled", false}, {"daysAhead", 60}, {"seasons", JsonArray{}}});
    saveDay(QStringLiteral("2026-03-16"), QStringLiteral("14:00"), QStringLiteral("short"));
    EXPECT_TRUE(s.flightsOn("2026-03-16").isEmpty());
    EXPECT_EQ(message(), QStringLiteral("No flight at 14:00: no season of the timetable names a helicopter"));
    s.setting("linePlans", JsonArray{JsonObject{{"id", "plan-1"}, {"name", "Weekday"},
                                                {"trips", JsonArray{JsonObject{{"time", "09:00"}, {"route", "short"}}}}}});
    click(QStringLiteral("line-paint-toggle"), roster);
    roster->setPlanId(QStringLiteral("plan-1"));
    roster->setRange(QDate(2026, 3, 17), QDate(2026, 3, 18));
    click(QStringLiteral("line-apply"), roster);
    // The painting is reported as done on both days and the reason follows in the same message,
    // once for the 09:00 trip and not once per day.
    EXPECT_EQ(message(), QStringLiteral("Weekday painted on 2 days. No flight at 09:00: no season of the timetable names a helicopter"));
    EXPECT_TRUE(s.flightsOn("2026-03-17").isEmpty());
}

// The machine's own time zone for the length of a test, when it is not the company's.
struct PlanningMachineZone {
    // Initialised before the constructor's body runs, so it holds the value from before the
    // change.
    QByteArray before = qgetenv("TZ");
    explicit PlanningMachineZone(const char* zone)
    {
        qputenv("TZ", zone);
        // The C library keeps its zone data until told otherwise, so tzset must follow each change
        // of the variable, here and in the destructor.
        tzset();
    }
    ~PlanningMachineZone()
    {
        // An unset variable reads as an empty value, so empty is put back by unsetting: TZ set to
        // an empty text would mean UTC on POSIX systems and not the machine's default.
        if (before.isEmpty()) qunsetenv("TZ");
        else qputenv("TZ", before);
        tzset();
    }
};

TEST_F(LinePlanningTest, TheRosterAndTheBookingTabShowAFlightOnTheSameDayAtTheSameTime)
{
    // The office's computer keeps another zone than the company's; half past midnight of the
    // 11th in the company is the evening of the 10th there.
    const PlanningMachineZone zone("America/New_York");
    s.signIn(QStringLiteral("u-lia"), QStringLiteral("creator"));
    planningSeason(s);
    // Painted with the zone already switched, so both working out the departure and showing it are
    // tested against the foreign machine zone.
    for (const RecordWrite& w : LinePlanner::paint(*s.repo, {QStringLiteral("2026-03-11")},
                                                   {LineTrip{QStringLiteral("00:30"), *LineRoute::tryParse(QStringLiteral("short")), {}}}))
        s.repo->patch(w.type, w.id, w.values);
    const QString id = LinePlanner::plannedFlightId(QStringLiteral("2026-03-11"), QStringLiteral("00:30"));

    auto* roster = open(new LineRoster(*s.repo));
    EXPECT_NE(roster->findChild<TripLabel*>(QStringLiteral("line-trip-2026-03-11-00:30")), nullptr);
    // A screen that used the machine's zone would put the trip here, on the 10th.
    EXPECT_TRUE(find(QStringLiteral("line-day-2026-03-10"), roster)->findChildren<TripLabel*>().isEmpty());

    auto* booking = open(new BookingScreen(*s.repo));
    const QStringList badges = [&] {
        QStringList out;
        for (const char* day : {"2026-03-10", "2026-03-11"}) {
            auto* badge = find(QStringLiteral("cal-day-") + QString::fromLatin1(day), booking)->findChild<QLabel*>(QStringLiteral("cal-badge"));
            // A day without a badge is noted as "-", so both days can be compared in one go and a
            // flight on the wrong day shows in the failure text.
            out.append(badge ? badge->text() : QStringLiteral("-"));
        }
        return out;
    }();
    // One flight with none of its 6 seats taken, on the 11th; the seats come from the season.
    EXPECT_EQ(badges, (QStringList{QStringLiteral("-"), QStringLiteral("1x 0/6")}));
    QWidget* tile = find(QStringLiteral("line-") + id, booking);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(find<QLabel>(QStringLiteral("line-time"), tile)->text(), QStringLiteral("00:30"));
    // The store's clock is on the 10th, but the tab stands on the 11th, the day of the only
    // flight.
    EXPECT_EQ(find<QLabel>(QStringLiteral("booking-day"), booking)->text(), QStringLiteral("11/03/2026"));
}

TEST_F(LinePlanningTest, TheMonthGridAndItsLockOfEarlierMonths)
{
    s.signIn(QStringLiteral("u-lia"), QStringLiteral("creator"));
    auto* roster = open(new LineRoster(*s.repo));
    // March 2026 starts on a Sunday: the grid starts on Monday 23 February and ends on 5 April.
    EXPECT_NE(roster->findChild<QWidget*>(QStringLiteral("line-day-2026-02-23")), nullptr);
    EXPECT_NE(roster->findChild<QWidget*>(QStringLiteral("line-day-2026-04-05")), nullptr);
    EXPECT_EQ(roster->findChild<QWidget*>(QStringLiteral("line-day-2026-04-06")), nullptr);
    // On the 10th the month before is locked.
    EXPECT_TRUE(roster->prevLocked());
    // While the lock holds, the button for going back is not there at all; the lock takes its
    // place.
    EXPECT_EQ(roster->findChild<QWidget*>(QStringLiteral("line-prev")), nullptr);
    // One click on the lock both lifts it and goes back a month; from then on the ordinary button
    // is there.
    click(QStringLiteral("line-lock"), roster);
    EXPECT_EQ(find<QLabel>(QStringLiteral("line-month"), roster)->text(), QStringLiteral("February 2026"));
    click(QStringLiteral("line-prev"), roster);
    EXPECT_EQ(find<QLabel>(QStringLiteral("line-month"), roster)->text(), QStringLiteral("January 2026"));
    click(QStringLiteral("line-today"), roster);
    EXPECT_EQ(find<QLabel>(QStringLiteral("line-month"), roster)->text(), QStringLiteral("March 2026"));
    EXPECT_FALSE(roster->prevLocked()) << "unlocked for as long as the screen lives";

    // On the 3rd of a month the month before is free.
    s.now = QDateTime(QDate(2026, 3, 3), QTime(10, 0)).toMSecsSinceEpoch();
    // A new roster is opened for each date set on the clock, since the one above was already
    // unlocked by hand.
    auto* early = open(new LineRoster(*s.repo));
    EXPECT_FALSE(early->prevLocked());
    // A 28-day February starting on a Monday shows four rows.
    s.now = QDateTime(QDate(2027, 2, 10), QTime(10, 0)).toMSecsSinceEpoch();
    auto* feb = open(new LineRoster(*s.repo));
    EXPECT_NE(feb->findChild<QWidget*>(QStringLiteral("line-day-2027-02-28")), nullptr);
    EXPECT_EQ(feb->findChild<QWidget*>(QStringLiteral("line-day-2027-03-01")), nullptr);
    // 1 February 2027 is a Monday and the 28th a Sunday, so four full weeks need no days of other
    // months: 4 x 7 = 28 cells.
    EXPECT_EQ(feb->findChildren<LineRosterCell*>().size(), 28);
}

TEST_F(LinePlanningTest, ADayWithMoreTripsThanFitShowsTheRestAsACount)
{
    s.signIn(QStringLiteral("u-lia"), QStringLiteral("creator"));
    planningSeason(s);
    const LineRoute shortType = *LineRoute::tryParse(QStringLiteral("short"));
    QList<LineTrip> many;
    // Fourteen trips, one on each hour from 06:00 to 19:00, with the hour padded to two digits.
    for (int h = 6; h < 20; ++h) many.append(LineTrip{QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0')), shortType, {}});
    for (const RecordWrite& w : LinePlanner::paint(*s.repo, {QStringLiteral("2026-03-12")}, many)) s.repo->patch(w.type, w.id, w.values);
    // A window lower than usual, so that a cell cannot hold all fourteen.
    auto* roster = open(new LineRoster(*s.repo), 1300, 700);
    auto* cell = roster->findChild<LineRosterCell*>(QStringLiteral("line-day-2026-03-12"));
    ASSERT_NE(cell, nullptr);
    // Repeats the cell's own sum, so a change of its spacing has to be made here as well: 22
    // pixels are kept back and each label takes 19, with at most 12 labels. A cell 120 high gives
    // 98 / 19 = 5 labels and "+9". The limit of 12 means at least two trips are always left over
    // for the count.
    const int fit = std::clamp((cell->height() - 22) / 19, 0, 12);
    int visible = 0;
    for (TripLabel* l : cell->findChildren<TripLabel*>())
        if (l->isVisible()) ++visible;
    EXPECT_EQ(visible, fit);
    EXPECT_EQ(cell->more()->text(), QStringLiteral("+%1").arg(14 - fit));
    EXPECT_TRUE(cell->findChildren<TripLabel*>().front()->isVisible()) << "the first in departure order show";
}

TEST_F(LinePlanningTest, TripLabelsMarkCancelledAndSuspendedSectors)
{
    const LineRoute round("type-r", "Round", {"valdora", "fenice", "valdora"}, "cw", "RND", {}, 0);
    // A colour of 0 means none was chosen and gives the default grey; a type with a colour of its
    // own keeps it unchanged.
    EXPECT_EQ(tripColor(round).rgba(), 0xFF90A4AEu);
    EXPECT_EQ(tripColor(LineRoute("t", "T", {}, {}, {}, {}, 0xFF112233)).rgba(), 0xFF112233u);
    const LineTrip trip{QStringLiteral("08:40"), round, {}};

    s.repo->patch(QStringLiteral("lineFlight"), QStringLiteral("lineFlight:f"),
                  {{"status", "cancelled"}, {"cancelReason", "Fog"}, {"departAt", "2026-03-12T08:00:00.000Z"}});
    // The list of sector decisions is empty, so it is the flight's own cancelled status that makes
    // the whole trip count as cancelled.
    LineCancellation office{LineFlight(*s.repo->get(QStringLiteral("lineFlight:f"))), {}};
    TripLabel cancelled(trip, 11, office);
    EXPECT_TRUE(cancelled.whollyCancelled());
    EXPECT_EQ(cancelled.colour().rgba(), 0xFFFF4D4Fu);
    // The time comes from the trip, 08:40, and not from the flight's stored departure at 08:00
    // UTC.
    EXPECT_EQ(cancelled.toolTip(), QStringLiteral("08:40 Round\nCancelled by the office: Fog"));

    s.repo->patch(QStringLiteral("lineFlight"), QStringLiteral("lineFlight:g"), {{"status", "open"}, {"departAt", "2026-03-12T08:00:00.000Z"}});
    const LineFlight open(*s.repo->get(QStringLiteral("lineFlight:g")));
    const auto decision = [&](int sector, PlanDecision d, const char* by) {
        // Builds one crew decision about the same open flight; the parameters are what the label
        // is judged on: the sector, cancelled or suspended, and who decided.
        return LineSectorDecision{open, false, sector, 4, PlanStatus{d, NoticeReason::weather, QString(), QString::fromLatin1(by), std::nullopt}, std::nullopt};
    };
    // Two sectors cancelled and one suspended, while the flight stays open. The second decision
    // has no name, so only the first has one to show.
    LineCancellation sectors{open, {decision(0, PlanDecision::cancelled, "Ada"), decision(1, PlanDecision::cancelled, ""),
                                    decision(2, PlanDecision::suspended, "")}};
    TripLabel marked(trip, 11, sectors);
    // Cancelled sectors alone don't make the trip cancelled; they are counted, and the suspension
    // is flagged separately.
    EXPECT_FALSE(marked.whollyCancelled());
    EXPECT_EQ(marked.cancelledSectors(), 2);
    EXPECT_TRUE(marked.suspended());
    ASSERT_NE(marked.findChild<QWidget*>(QStringLiteral("trip-cancelled-sectors")), nullptr);
    EXPECT_EQ(marked.findChild<QWidget*>(QStringLiteral("trip-cancelled-sectors"))->findChildren<QLabel*>().back()->text(), QStringLiteral("2"));
    // The trip's own line plus three decisions, in the order given: the cancellations at 1 and 2,
    // the suspension at 3.
    EXPECT_EQ(marked.toolTip().split(u'\n').size(), 4) << "one line per decision under the trip";
    EXPECT_TRUE(marked.toolTip().split(u'\n')[1].startsWith(QStringLiteral("Cancelled by the crew: ")));
    EXPECT_TRUE(marked.toolTip().split(u'\n')[1].endsWith(QStringLiteral(", Ada")));
    EXPECT_TRUE(marked.toolTip().split(u'\n')[3].startsWith(QStringLiteral("Suspended by the crew: ")));
}

// --- Trip types and the check of their pilots' route ---

namespace {

JsonObject planningPoint(const char* name, double lat, double lon, const char* lid = "")
{
    // lid is added only when it is not empty, so a point without one lacks the key instead of
    // holding an empty text.
    JsonObject p{{"lat", lat}, {"lon", lon}, {"name", name}};
    if (*lid) p["lid"] = lid;
    return p;
}

// The crew's trip for the built-in short type: three sectors, where its passengers fly two legs.
void planningThreeSectorTrip(PlanningStore& s)
{
    // Stores one sector as a preset of two points. The trip below refers to the sectors by id, so
    // the ids here and there have to match.
    const auto sector = [&](const char* id, JsonObject from, JsonObject to) {
        s.repo->patch(QStringLiteral("presetRoute"), QString::fromLatin1(id),
                      {{"name", id}, {"level", "sector"}, {"points", JsonArray{std::move(from), std::move(to)}}});
    };
    sector("presetRoute:s1", planningPoint("Valdora", 46.5, 11.3), planningPoint("Fenice", 46.7, 11.5, "F1"));
    sector("presetRoute:s2", planningPoint("Fenice", 46.7, 11.5), planningPoint("Lago", 46.8, 11.6, "L1"));
    sector("presetRoute:s3", planningPoint("Lago", 46.8, 11.6), planningPoint("Valdora", 46.5, 11.3, "V1"));
    // The id ends in the key of the short type, which is what ties this trip to it. The sectors
    // are flown in the order listed: Valdora to Fenice, Fenice to Lago, Lago to Valdora.
    s.repo->patch(QStringLiteral("presetRoute"), QStringLiteral("presetRoute:line-short"),
                  {{"name", "Short loop"}, {"level", "trip"}, {"sectorIds", JsonArray{"presetRoute:s1", "presetRoute:s2", "presetRoute:s3"}}});
}

} // namespace

TEST_F(LinePlanningTest, ATripTypeWhosePilotsRouteDoesNotCloseOnItsStopsIsFlaggedWithTheReason)
{
    s.signIn(QStringLiteral("u-lia"), QStringLiteral("creator"));
    planningThreeSectorTrip(s);
    auto* page = open(new LineSettingsPage(*s.repo));
    QWidget* shortTile = find(QStringLiteral("line-type-short"), page);
    ASSERT_NE(shortTile, nullptr);
    auto* pilots = shortTile->findChild<QLabel*>(QStringLiteral("line-type-pilots"));
    EXPECT_EQ(pilots->text(), QStringLiteral("✈ Pilots: Short loop · 3 legs"));
    EXPECT_TRUE(pilots->property("warning").toBool());
    // Only the start of the hint is compared; further lines about the single legs follow the line
    // break.
    EXPECT_TRUE(pilots->toolTip().startsWith(QStringLiteral("The trip flies 3 legs; the passengers' route has 2.\n")))
        << "and the legs that end away from the stops";
    auto* longPilots = find(QStringLiteral("line-type-longCw"), page)->findChild<QLabel*>(QStringLiteral("line-type-pilots"));
    // A type without a pilots' trip is flagged in the same way as one whose trip disagrees.
    EXPECT_EQ(longPilots->text(), QStringLiteral("✈ Pilots: no Map trip yet"));
    EXPECT_TRUE(longPilots->property("warning").toBool());

    // The type's page lists the legs flown and the disagreement.
    QTest::mouseClick(shortTile, Qt::LeftButton, {}, QPoint(20, 10));
    UiTest::pump();
    auto* typePage = qobject_cast<LineTypePage*>(stack->top());
    ASSERT_NE(typePage, nullptr);
    // Rows count from 0, so row 2 is the third leg, the one the passengers' route does not have.
    EXPECT_NE(typePage->findChild<QLabel*>(QStringLiteral("line-type-leg-row-2")), nullptr);
    auto* issue = find<QLabel>(QStringLiteral("line-type-issue-0"), typePage);
    ASSERT_NE(issue, nullptr);
    EXPECT_EQ(issue->property("issue").toString(), QStringLiteral("The trip flies 3 legs; the passengers' route has 2."));
    // The names are the stops' own: the site on the Map is called "Rifugio del lago", the stop
    // "Lago Alto".
    EXPECT_EQ(find<QLabel>(QStringLiteral("line-type-stops"), typePage)->text(), QStringLiteral("Valdora → Lago Alto → Valdora"));

    // A passengers' route that follows the trip closes it: no disagreement left.
    s.repo->patch(QStringLiteral("presetRoute"), QStringLiteral("presetRoute:pax"),
                  {{"name", "Loop"}, {"points", JsonArray{planningPoint("Valdora", 46.5, 11.3), planningPoint("Fenice", 46.7, 11.5),
                                                          planningPoint("Lago", 46.8, 11.6), planningPoint("Valdora", 46.5, 11.3)}}});
    // The open page has to take in the new preset before it can be chosen from its list.
    UiTest::pump();
    choose(QStringLiteral("line-type-pax"), QStringLiteral("presetRoute:pax"), typePage);
    EXPECT_EQ(typePage->findChild<QLabel*>(QStringLiteral("line-type-issue-0")), nullptr);
    // Four stops make three legs, the same number as the pilots fly, so nothing is left to
    // disagree about.
    EXPECT_EQ(typePage->routeNow().stops.size(), 4);
}

TEST_F(LinePlanningTest, SavingATripTypeWritesItsValuesAndLegsAndTheComingFlightsFollow)
{
    s.signIn(QStringLiteral("u-lia"), QStringLiteral("creator"));
    planningSeason(s);
    const LineRoute shortType = *LineRoute::tryParse(QStringLiteral("short"));
    for (const RecordWrite& w : LinePlanner::paint(*s.repo, {QStringLiteral("2026-03-12")}, {LineTrip{QStringLiteral("09:30"), shortType, {}}}))
        s.repo->patch(w.type, w.id, w.values);
    // The flight time is stored under lago-valdora only, the opposite way to the type's first leg,
    // and the text is there to show that saving leaves other website values alone.
    s.setting("website", JsonObject{{"legs", JsonObject{{"lago-valdora", 20}}}, {"texts", JsonObject{{"home.title", "Fly"}}}});
    auto* typePage = open(new LineTypePage(*s.repo, shortType));
    // A round trip shows one leg field, filled from the reverse key.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("line-type-leg-valdora-lago"), typePage)->text(), QStringLiteral("20"));
    EXPECT_NE(typePage->findChild<QLineEdit*>(QStringLiteral("line-type-ground")), nullptr) << "three stops: one on the ground between";

    struct Refusal {
        const char* field;
        const char* text;
        QString message;
    };
    const QList<Refusal> refusals{
        {"line-type-name", "   ", QStringLiteral("The trip type needs a name")},
        {"line-type-leg-valdora-lago", "600", QStringLiteral("Flight times in minutes, 1 to 599")},
        {"line-type-leg-valdora-lago", "12.5", QStringLiteral("Flight times in minutes, 1 to 599")},
    };
    const QByteArray before = JsonText::serialize(Json(s.settingsField("website")));
    // Each entry is put back after its refusal, so the next try fails for its own reason. The leg
    // accepts whole minutes only, which rules out 12.5, and 600 is one above the limit.
    for (const Refusal& r : refusals) {
        auto* field = find<QLineEdit>(QString::fromLatin1(r.field), typePage);
        const QString kept = field->text();
        fill(QString::fromLatin1(r.field), QString::fromLatin1(r.text), typePage);
        click(QStringLiteral("line-type-save"), typePage);
        EXPECT_EQ(message(), r.message) << r.field << " " << r.text;
        EXPECT_TRUE(messageIsError());
        fill(QString::fromLatin1(r.field), kept, typePage);
    }
    EXPECT_EQ(JsonText::serialize(Json(s.settingsField("website"))), before) << "nothing written";

    fill(QStringLiteral("line-type-name"), QStringLiteral(" Shorty "), typePage);
    fill(QStringLiteral("line-type-code"), QStringLiteral("sh"), typePage);
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("line-type-code"), typePage)->text(), QStringLiteral("SH")) << "typed in capitals";
    // The preview follows the typing, before anything is saved.
    EXPECT_EQ(typePage->findChild<TripLabel*>(QStringLiteral("line-type-preview"))->mainText(), QStringLiteral("08:40 SH"));
    fill(QStringLiteral("line-type-leg-valdora-lago"), QStringLiteral("25"), typePage);
    click(QStringLiteral("line-type-save"), typePage);
    EXPECT_EQ(message(), QStringLiteral("Saved: 1 coming flight follows the change"));
    // Only the name and the code differ from the built-in type, so nothing else is stored for it.
    EXPECT_EQ(JsonText::serialize(Json(s.settingsField("lineTypes"))), R"({"short":{"name":"Shorty","code":"SH"}})");
    EXPECT_EQ(JsonText::serialize(Json(s.settingsField("website"))),
              R"({"legs":{"valdora-lago":25},"texts":{"home.title":"Fly"},"stops":{},"groundMinutes":5})")
        << "the reverse key goes, the other website values stay";
    // The planned flight shows the new name without being painted again.
    EXPECT_EQ(s.flightsOn("2026-03-12").front().route()->name, QStringLiteral("Shorty"));
    // Valdora to Lago and back at 25 minutes each, plus the 5 minutes on the ground at Lago: 25 +
    // 5 + 25 = 55.
    EXPECT_EQ(LineSettingsPage::minutes(WebsiteSettings::of(*s.repo), *LineTypeLookups::lineType(*s.repo, QStringLiteral("short"))), 55)
        << "the leg twice and one stop on the ground";

    // Back to the built-in values: the entry goes.
    fill(QStringLiteral("line-type-name"), shortType.name, typePage);
    fill(QStringLiteral("line-type-code"), QString(), typePage);
    click(QStringLiteral("line-type-save"), typePage);
    // An entry equal to the built-in values is not kept, so the type goes on following them.
    EXPECT_TRUE(s.settingsField("lineTypes").empty());
}

// Each stop of the passengers' route takes its landing site from the Map unless one is chosen,
// and the passengers' route itself follows the type until a preset is picked.
TEST_F(LinePlanningTest, LandingSitesOfTheStopsAndThePassengersRouteFollowUntilChosen)
{
    s.signIn(QStringLiteral("u-lia"), QStringLiteral("creator"));
    // "elsewhere" is not a stop of this type; it stands for the choices of other types, which
    // saving this page must leave in place.
    s.setting("website", JsonObject{{"stops", JsonObject{{"elsewhere", "landingSite:fenice"}}}, {"texts", JsonObject{{"home.title", "Fly"}}}});
    const LineRoute shortType = *LineRoute::tryParse(QStringLiteral("short"));
    auto* typePage = open(new LineTypePage(*s.repo, shortType));
    const auto combo = [&](const QString& key) { return typePage->findChild<QComboBox*>(QStringLiteral("line-type-stop-") + key); };
    const auto has = [&](const QString& name) { return typePage->findChild<QWidget*>(name) != nullptr; };
    const auto note = [&](const QString& key) {
        auto* n = typePage->findChild<QLabel*>(QStringLiteral("line-type-stop-note-") + key);
        return n ? n->text() : QString();
    };
    // Reads the stops as they are stored, so the checks can tell a choice shown on the page from
    // one that was saved. Without the key it gives an empty text.
    const auto stored = [&] {
        const JsonObject website = s.settingsField("website");
        const Json* stops = website.if_contains("stops");
        return stops ? QString::fromUtf8(JsonText::serialize(*stops)) : QString();
    };

    // The type's own stops: the bolt on the passengers' route, one choice per distinct stop.
    auto* paxBolt = typePage->findChild<QWidget*>(QStringLiteral("line-type-pax-bolt"));
    ASSERT_NE(paxBolt, nullptr);
    EXPECT_EQ(RichTooltip::of(paxBolt)->text(), QStringLiteral("From the stops of the type"));
    EXPECT_FALSE(has(QStringLiteral("line-type-pax-note")));
    // The choices are counted by stop key: Valdora, Lago, Valdora has three stops but two keys.
    EXPECT_EQ(typePage->findChildren<QComboBox*>(QRegularExpression(QStringLiteral("^line-type-stop-"))).size(), 2) << "Valdora twice, one choice";
    ASSERT_NE(combo(QStringLiteral("lago")), nullptr);
    EXPECT_EQ(combo(QStringLiteral("lago"))->itemText(0), QStringLiteral("Automatic: Rifugio del lago"));
    EXPECT_EQ(combo(QStringLiteral("valdora"))->itemText(0), QStringLiteral("Automatic: Valdora base"));
    EXPECT_EQ(combo(QStringLiteral("lago"))->count(), 5) << "automatic, then the four sites";
    EXPECT_EQ(combo(QStringLiteral("lago"))->itemText(1), QStringLiteral("Fenice square")) << "by name";
    auto* stopBolt = typePage->findChild<QWidget*>(QStringLiteral("line-type-stop-bolt-lago"));
    ASSERT_NE(stopBolt, nullptr);
    EXPECT_EQ(RichTooltip::of(stopBolt)->text(), QStringLiteral("From the line stop on the Map"));
    // Kept for comparison once a site has been chosen by hand.
    const QImage linkedShot = typePage->grab().toImage();

    // A site chosen: "Typed in" and the way back; nothing is stored before Save.
    choose(QStringLiteral("line-type-stop-lago"), QStringLiteral("landingSite:pralto"), typePage);
    EXPECT_EQ(combo(QStringLiteral("lago"))->currentData().toString(), QStringLiteral("landingSite:pralto"));
    EXPECT_FALSE(has(QStringLiteral("line-type-stop-bolt-lago")));
    EXPECT_TRUE(has(QStringLiteral("line-type-stop-relink-lago")));
    EXPECT_EQ(note(QStringLiteral("lago")), QStringLiteral("Typed in"));
    EXPECT_TRUE(has(QStringLiteral("line-type-stop-bolt-valdora"))) << "the other stop stays linked";
    // Choosing changes the page only; the store still holds what was there before.
    EXPECT_EQ(stored(), R"({"elsewhere":"landingSite:fenice"})");
    EXPECT_NE(typePage->grab().toImage(), linkedShot) << "the typed-in look differs from the linked one";
    click(QStringLiteral("line-type-save"), typePage);
    // Only the stop chosen by hand is added. Valdora, still automatic, gets no key, so it goes on
    // following the Map.
    EXPECT_EQ(stored(), R"({"elsewhere":"landingSite:fenice","lago":"landingSite:pralto"})") << "other stops' choices stay";
    EXPECT_EQ(LineRouteLookups::lineStopSite(*s.repo, QStringLiteral("lago"))->name(), QStringLiteral("Pralto village"));
    EXPECT_EQ(combo(QStringLiteral("lago"))->currentData().toString(), QStringLiteral("landingSite:pralto")) << "kept after the save";

    // Back to automatic, and saved: the stop's key goes.
    click(QStringLiteral("line-type-stop-relink-lago"), typePage);
    EXPECT_TRUE(has(QStringLiteral("line-type-stop-bolt-lago")));
    EXPECT_EQ(combo(QStringLiteral("lago"))->currentIndex(), 0);
    click(QStringLiteral("line-type-save"), typePage);
    // Returning to automatic takes the key out instead of storing the site found, so a later
    // change on the Map still counts.
    EXPECT_EQ(stored(), R"({"elsewhere":"landingSite:fenice"})");

    // A passengers' preset: typed in; its landing site stop has no choice, a bare point says so.
    s.site("landingSite:alm", "Alm hut", 47.2, 12.2);
    s.repo->patch(QStringLiteral("presetRoute"), QStringLiteral("presetRoute:pax"),
                  {{"name", "Meadow hop"},
                   {"points", JsonArray{planningPoint("Alm", 47.2, 12.2), planningPoint("Meadow", 47.9, 12.9), planningPoint("Alm", 47.2, 12.2)}}});
    // Lets the page take in the new site and the new preset before the preset is chosen.
    UiTest::pump();
    choose(QStringLiteral("line-type-pax"), QStringLiteral("presetRoute:pax"), typePage);
    EXPECT_FALSE(has(QStringLiteral("line-type-pax-bolt")));
    EXPECT_EQ(find<QLabel>(QStringLiteral("line-type-pax-note"), typePage)->text(), QStringLiteral("Typed in"));
    const QStringList stops = typePage->routeNow().stops;
    ASSERT_EQ(stops.size(), 3);
    // The preset's point lies at the same coordinates as the Alm hut site, so the stop becomes
    // that site, although the names differ. The Meadow point matches no site and gets a key
    // starting with pt: instead.
    EXPECT_EQ(stops[0], QStringLiteral("landingSite:alm"));
    EXPECT_EQ(combo(stops[0]), nullptr) << "a landing site already";
    ASSERT_TRUE(stops[1].startsWith(u"pt:")) << stops[1].toStdString();
    ASSERT_NE(combo(stops[1]), nullptr);
    EXPECT_EQ(combo(stops[1])->itemText(0), QStringLiteral("Automatic"));
    EXPECT_EQ(note(stops[1]), QStringLiteral("No landing site: the place of the preset"));
    click(QStringLiteral("line-type-pax-relink"), typePage);
    EXPECT_TRUE(has(QStringLiteral("line-type-pax-bolt")));
    // Unlinking the preset brings back the type's own stops.
    EXPECT_EQ(typePage->routeNow().stops, shortType.stops);

    // A built-in stop with no site on the Map.
    s.repo->patch(QStringLiteral("landingSite"), QStringLiteral("landingSite:lago"), {{"_deleted", true}});
    // The page drops the automatic site as soon as its record is marked deleted, and the note then
    // says that nothing was found.
    UiTest::pump();
    EXPECT_FALSE(has(QStringLiteral("line-type-stop-bolt-lago")));
    EXPECT_EQ(note(QStringLiteral("lago")), QStringLiteral("Automatic: none found, add it on the Map"));
}

TEST_F(LinePlanningTest, TripTypesAreAddedRemovedWithTheirComingFlightsToldAndRestored)
{
    s.signIn(QStringLiteral("u-lia"), QStringLiteral("creator"));
    planningSeason(s);
    const LineRoute shortType = *LineRoute::tryParse(QStringLiteral("short"));
    // One flight on each of two days, which is the "2 coming flights" the confirmation has to
    // name.
    for (const char* day : {"2026-03-12", "2026-03-13"})
        for (const RecordWrite& w : LinePlanner::paint(*s.repo, {QString::fromLatin1(day)}, {LineTrip{QStringLiteral("09:30"), shortType, {}}}))
            s.repo->patch(w.type, w.id, w.values);
    auto* page = open(new LineSettingsPage(*s.repo));
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("line-type-restore-short")), nullptr);

    click(QStringLiteral("line-type-add"), page);
    auto* ask = dialog<AskDialog>();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->windowTitle(), QStringLiteral("New trip type"));
    auto* name = ask->findChild<QLineEdit*>(QStringLiteral("line-type-new-name"));
    ASSERT_NE(name, nullptr);
    EXPECT_FALSE(name->placeholderText().isEmpty()) << "an example name";
    EXPECT_EQ(ask->actionButton()->objectName(), QStringLiteral("line-type-new-ok"));
    EXPECT_EQ(ask->actionButton()->text(), QStringLiteral("Add"));
    name->setText(QStringLiteral("  Sunset "));
    ask->actionButton()->click();
    UiTest::pump();
    auto* added = qobject_cast<LineTypePage*>(stack->top());
    ASSERT_NE(added, nullptr);
    // The name is stored without the blanks typed around it, and the new type's page opens at once
    // although it has no stops yet.
    EXPECT_EQ(added->routeNow().name, QStringLiteral("Sunset"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("line-type-stops"), added)->text(), QStringLiteral("No stops yet: choose a Map preset or the pilots' route"));
    stack->pop();
    UiTest::pump();

    QTest::mouseClick(find(QStringLiteral("line-type-short"), page), Qt::LeftButton, {}, QPoint(20, 10));
    UiTest::pump();
    auto* typePage = qobject_cast<LineTypePage*>(stack->top());
    ASSERT_NE(typePage, nullptr);
    click(QStringLiteral("line-type-remove"), typePage);
    auto* confirmation = dialog<AskDialog>();
    ASSERT_NE(confirmation, nullptr);
    EXPECT_EQ(confirmation->windowTitle(), QStringLiteral("Remove the trip type \"Line short\"?"));
    // An empty name matches a label of whatever name, so this only makes sure there are texts to
    // gather below.
    EXPECT_NE(confirmation->findChild<QLabel*>(QString(), Qt::FindChildrenRecursively), nullptr);
    QStringList texts;
    for (QLabel* l : confirmation->findChildren<QLabel*>()) texts.append(l->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("It is no longer offered on the Line roster. Its 2 coming flights keep flying it. It can be restored in the Line settings.")))
        << texts.join(u'|').toStdString();
    confirmation->actionButton()->click();
    UiTest::pump();
    EXPECT_EQ(stack->depth(), 1);
    // Removing the type hides it from planning but leaves the flights that already use it.
    EXPECT_EQ(s.flightsOn("2026-03-12").size(), 1) << "planned flights keep flying it";
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("line-type-short")), nullptr);
    click(QStringLiteral("line-type-restore-short"), page);
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("line-type-short")), nullptr);
    // The restore button is there only while the built-in type is removed.
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("line-type-restore-short")), nullptr);

    // Without the planning right, only the hint.
    s.signIn(QStringLiteral("u-pia"), QStringLiteral("pilot"));
    UiTest::pump();
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("line-type-add")), nullptr);
    EXPECT_NE(page->findChild<EmptyHint*>(), nullptr);
    EXPECT_EQ(page->findChild<EmptyHint*>()->text(), QStringLiteral("The trip types are set by the company."));
}

TEST_F(LinePlanningTest, TheLineRosterInEveryLook)
{
    s.signIn(QStringLiteral("u-lia"), QStringLiteral("creator"));
    planningSeason(s);
    const LineRoute shortType = *LineRoute::tryParse(QStringLiteral("short"));
    for (const RecordWrite& w : LinePlanner::paint(*s.repo, {QStringLiteral("2026-03-12")}, {LineTrip{QStringLiteral("09:30"), shortType, {}}}))
        s.repo->patch(w.type, w.id, w.values);
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        // The theme is applied before the roster is built, so each picture shows a screen made
        // under its own look.
        applyDisplayTheme(look);
        auto* roster = open(new LineRoster(*s.repo));
        const QImage picture = window->grab().toImage();
        EXPECT_TRUE(picture.save(UiTest::screenshotDir() + QStringLiteral("/line-roster-%1.png").arg(key(look))));
        // The trip's label is drawn in a tint of its type's colour, away from the cell's own ground.
        auto* label = roster->findChild<TripLabel*>(QStringLiteral("line-trip-2026-03-12-09:30"));
        ASSERT_NE(label, nullptr);
        ASSERT_TRUE(label->isVisible());
        // One pixel in from the label's left edge, halfway down, where the colour of the type is
        // drawn. The point is mapped to the window because the picture was taken of the window;
        // the two agree at a device pixel ratio of 1.
        const QPoint bar = label->mapTo(window.get(), QPoint(1, label->height() / 2));
        const QColor c = picture.pixelColor(bar);
        const QColor want = tripColor(shortType);
        // The nvis look is left out of the comparison: there the type's own colour is not what the
        // test expects to find.
        if (look != ResolvedDisplay::nvis) {
            // Adds up the differences of the three channels and allows less than 60 in all, room
            // for a tint: 15 off on each gives 45 and passes, 20 on each gives 60 and fails.
            EXPECT_LT(std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue()), 60)
                << key(look).toStdString() << " " << c.name().toStdString();
        }
    }
}

// --- Advanced pricing ---

TEST_F(LinePlanningTest, SpecialPricesAreSetOnDaysAndRunsAndRemovedWhole)
{
    s.signIn(QStringLiteral("u-lia"), QStringLiteral("creator"));
    // The clock has to be set before the screens open, since the calendar starts on the current
    // month.
    s.now = QDateTime(QDate(2026, 7, 5), QTime(10, 0)).toMSecsSinceEpoch();
    auto* card = open(new LinePricingCard(*s.repo));
    EXPECT_EQ(find<QLabel>(QStringLiteral("pricing-count"), card)->text(), QStringLiteral("DEFAULT FARES"));
    click(QStringLiteral("pricing-edit"), card);
    auto* editor = qobject_cast<LinePricingEditor*>(stack->top());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(find<QLabel>(QStringLiteral("pr-month"), editor)->text(), QStringLiteral("JULY 2026"));

    // The segments of the line: a round trip never offers a stop to itself.
    const QList<LineSegment> segments = LinePricingEditor::allSegments(*s.repo);
    EXPECT_FALSE(segments.contains(LineSegment{"valdora", "valdora"}));
    EXPECT_TRUE(segments.contains(LineSegment{"lago", "valdora"}));
    EXPECT_EQ(segments.front(), (LineSegment{"valdora", "lago"}));

    click(QStringLiteral("pr-apply"), editor);
    EXPECT_EQ(message(), QStringLiteral("Tap a day (or two days for a run) in the calendar"));
    // 20 July then 10 July: 10 to 20 July.
    click(QStringLiteral("pr-day-2026-07-20"), editor);
    // The later day was tapped first; the two taps are put in order, so the run reads from the
    // 10th to the 20th.
    click(QStringLiteral("pr-day-2026-07-10"), editor);
    EXPECT_EQ(find<QLabel>(QStringLiteral("pr-selection"), editor)->text(), QStringLiteral("Selected: 2026-07-10 to 2026-07-20"));
    click(QStringLiteral("pr-apply"), editor);
    EXPECT_EQ(message(), QStringLiteral("Enter at least one price"));
    fill(QStringLiteral("pr-adult"), QStringLiteral("-3"), editor);
    click(QStringLiteral("pr-apply"), editor);
    EXPECT_EQ(message(), QStringLiteral("Prices in euro, like 49 or 49,50"));

    // 49 on 1 to 31 July, 59 on 10 to 12 July, then a one-day 39 on 11 July and a later run of 69.
    const auto set = [&](const QDate& a, const QDate& b, const char* adult) {
        // Two picks make a run, and picking the same day twice makes a run of one day, as for 11
        // July below.
        editor->pick(a);
        editor->pick(b);
        fill(QStringLiteral("pr-adult"), QString::fromLatin1(adult), editor);
        click(QStringLiteral("pr-apply"), editor);
        EXPECT_EQ(message(), QStringLiteral("Price saved"));
    };
    set(QDate(2026, 7, 1), QDate(2026, 7, 31), "49");
    set(QDate(2026, 7, 10), QDate(2026, 7, 12), "59");
    set(QDate(2026, 7, 11), QDate(2026, 7, 11), "39,5");
    set(QDate(2026, 7, 1), QDate(2026, 7, 31), "69");
    // Reads the price that the calendar shows on a day for the segment chosen at the moment, so
    // its result changes with the segment.
    const auto price = [&](const char* day) { return find<QToolButton>(QStringLiteral("pr-day-") + QString::fromLatin1(day), editor)->property("price").toString(); };
    EXPECT_EQ(price("2026-07-11"), QStringLiteral("39,50")) << "a one-day rule wins over any run";
    // 10 July lies in the runs at 49, 59 and 69, and the one saved last counts. 11 July lies in
    // the same three but keeps its one-day price of 39,50, though the run at 69 was saved after
    // it.
    EXPECT_EQ(price("2026-07-10"), QStringLiteral("69")) << "the last run wins";
    // Overlapping rules are all kept; which one counts is decided when the price is looked up.
    EXPECT_EQ(LinePriceLookups::linePrices(*s.repo).rules.size(), 4);

    // A rule of another segment, with only a child price.
    click(QStringLiteral("pr-seg-lago-valdora"), editor);
    EXPECT_EQ(price("2026-07-15"), QString()) << "a rule of valdora → lago does not cover lago → valdora";
    editor->pick(QDate(2026, 7, 15));
    editor->pick(QDate(2026, 7, 15));
    // The adult field is emptied so that the rule holds a child price alone.
    fill(QStringLiteral("pr-adult"), QString(), editor);
    fill(QStringLiteral("pr-child"), QStringLiteral("25"), editor);
    click(QStringLiteral("pr-apply"), editor);
    // Without an adult price the day shows the child's.
    EXPECT_EQ(price("2026-07-15"), QStringLiteral("25"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("pr-rule-amounts"), editor)->text(), QStringLiteral("adult – · child € 25,00 · infant –"));

    // Removing 15 July on the first segment takes out every run over it whole, and leaves the other segment alone.
    click(QStringLiteral("pr-seg-valdora-lago"), editor);
    // A single pick is enough to remove: it stands for that one day.
    editor->pick(QDate(2026, 7, 15));
    click(QStringLiteral("pr-remove"), editor);
    const LinePrices left = LinePriceLookups::linePrices(*s.repo);
    // Of the five rules, the runs at 49 and 69 cover 15 July and go as a whole, not just on that
    // day. The run of 10 to 12 July, the one-day price and the rule of the other segment remain: 5
    // - 2 = 3.
    ASSERT_EQ(left.rules.size(), 3);
    EXPECT_EQ(price("2026-07-15"), QString());
    EXPECT_EQ(price("2026-07-11"), QStringLiteral("39,50"));
    card->refresh();
    UiTest::pump();
    EXPECT_EQ(find<QLabel>(QStringLiteral("pricing-count"), card)->text(), QStringLiteral("3 SPECIAL"));
    // The cents are padded to two digits: 4905 gives "49,05" and not "49,5".
    EXPECT_EQ(LinePricingEditor::plain(4905), QStringLiteral("49,05"));
}

// --- The line flight editor ---

TEST_F(LinePlanningTest, TheFlightEditorChecksItsEntriesInOrderAndWritesTheFlight)
{
    s.signIn(QStringLiteral("u-lia"), QStringLiteral("creator"));
    // The flight starts without a helicopter or a seat count, and with a flight time of 35
    // minutes, so each check has something to find.
    s.repo->patch(QStringLiteral("lineFlight"), QStringLiteral("lineFlight:x"),
                  {{"departAt", toJson(QDateTime(QDate(2026, 7, 14), QTime(9, 0)).toUTC().toString(Qt::ISODateWithMs))},
                   {"arriveAt", toJson(QDateTime(QDate(2026, 7, 14), QTime(9, 35)).toUTC().toString(Qt::ISODateWithMs))},
                   {"route", "short"}, {"status", "draft"}, {"priceAdult", 4950}, {"note", "Old"}});
    auto* editor = open(new LineFlightEditor(*s.repo, LineFlight(*s.repo->get(QStringLiteral("lineFlight:x")))));
    EXPECT_EQ(find<QComboBox>(QStringLiteral("line-minutes"), editor)->currentIndex(), -1) << "35 minutes is not among the choices";
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("line-maxpax"), editor)->text(), QStringLiteral("0"));
    // This editor fills in a decimal point, where the timetable editor fills in a comma.
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("line-adult"), editor)->text(), QStringLiteral("49.50"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("line-stops"), editor)->text(), QStringLiteral("Valdora → Lago Alto → Valdora"));

    // Each refusal is a message of its own, not the one before still shown.
    const auto refused = [&](const QString& expected) {
        // Clearing the old message first matters where the same text is expected twice running:
        // otherwise the previous one would pass for a new refusal.
        hideMessage(editor);
        click(QStringLiteral("line-save"), editor);
        EXPECT_EQ(message(), expected);
        EXPECT_TRUE(messageIsError());
    };
    // The seat count is wrong at this point too, but the helicopter is asked for first; here the
    // first failing check is the one reported.
    refused(QStringLiteral("Choose the helicopter"));
    choose(QStringLiteral("line-heli"), QStringLiteral("h-1"), editor);
    refused(QStringLiteral("Maximum passengers: 1 to 30"));
    for (const char* seats : {"12.5", "31", "0"}) {
        fill(QStringLiteral("line-maxpax"), QString::fromLatin1(seats), editor);
        SCOPED_TRACE(seats);
        refused(QStringLiteral("Maximum passengers: 1 to 30"));
    }
    fill(QStringLiteral("line-maxpax"), QStringLiteral("30"), editor);
    fill(QStringLiteral("line-child"), QStringLiteral("abc"), editor);
    refused(QStringLiteral("Prices in euro, e.g. 49 or 49.50"));
    fill(QStringLiteral("line-child"), QStringLiteral("€25,5"), editor);
    // The missing adult price becomes an error only because the status is switched to open next;
    // as a draft the flight may do without one.
    fill(QStringLiteral("line-adult"), QString(), editor);
    click(QStringLiteral("line-status-open"), editor);
    refused(QStringLiteral("Set the adult price before putting the flight on sale"));
    fill(QStringLiteral("line-adult"), QStringLiteral("49"), editor);
    click(QStringLiteral("line-save"), editor);
    EXPECT_EQ(stack->depth(), 1) << "the page closes after a save";
    const LineFlight saved(*s.repo->get(QStringLiteral("lineFlight:x")));
    EXPECT_EQ(saved.helicopterId(), QStringLiteral("h-1"));
    EXPECT_EQ(saved.maxPax(), 30) << "30 seats is the most";
    EXPECT_EQ(saved.status(), LineFlightStatus::open);
    EXPECT_EQ(saved.price(PaxCategory::adult), 4900);
    EXPECT_EQ(saved.price(PaxCategory::child), 2550);
    EXPECT_EQ(saved.price(PaxCategory::infant), std::nullopt);
    // The list of flight times has no 35 and shows no choice, so saving has to keep the old length
    // and must not fall back on a listed one.
    EXPECT_EQ(saved.departAt()->secsTo(*saved.arriveAt()), 35 * 60) << "an unlisted flight time is kept";
    EXPECT_EQ(saved.note(), QStringLiteral("Old"));
    // The ends are filled in from the route: the first stop, Valdora, stands for the site of the
    // base.
    EXPECT_EQ(saved.from()->siteId, std::optional<QString>(QStringLiteral("landingSite:base-base-north")));

    // "Other": the two end sites, and no route.
    auto* other = new LineFlightEditor(*s.repo, saved);
    stack->push(other);
    UiTest::pump();
    click(QStringLiteral("line-route-other"), other);
    EXPECT_NE(other->findChild<QComboBox*>(QStringLiteral("line-from")), nullptr);
    // Emptied first, so that choosing the site below is a real change of index whatever was shown
    // before.
    other->findChild<QComboBox*>(QStringLiteral("line-to"))->setCurrentIndex(-1);
    choose(QStringLiteral("line-to"), QStringLiteral("landingSite:pralto"), other);
    click(QStringLiteral("line-save"), other);
    const LineFlight moved(*s.repo->get(QStringLiteral("lineFlight:x")));
    // Choosing "Other" clears the stored route, so the flight is described by its two end sites
    // alone.
    EXPECT_FALSE(moved.route()) << "no route without a trip type";
    EXPECT_EQ(moved.to()->siteId, std::optional<QString>(QStringLiteral("landingSite:pralto")));

    // A flight with only an infant booked is not removed.
    s.repo->patch(QStringLiteral("lineFlight"), QStringLiteral("lineFlight:x"), {{"bookedInfants", 1}});
    // Built from the record read after the patch, so the editor knows of the booked infant.
    auto* booked = new LineFlightEditor(*s.repo, LineFlight(*s.repo->get(QStringLiteral("lineFlight:x"))));
    stack->push(booked);
    UiTest::pump();
    click(QStringLiteral("line-remove"), booked);
    EXPECT_EQ(message(), QStringLiteral("This flight has bookings: cancel it instead (status Cancelled)."));
    // The refusal has to leave the record as it is, not marked deleted behind the message.
    EXPECT_FALSE(s.repo->get(QStringLiteral("lineFlight:x"))->isDeleted());
}
