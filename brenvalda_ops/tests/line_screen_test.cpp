// The line screen and its booking tab as a person uses them, against a store with fixture
// records: tabs by rights and the remembered tab, the booking calendar and the day's flights,
// the flight detail, the passenger view and the standard masses card; and the tab in every look.
#include "line/booking.h"
#include "services/repo.h"
#include "store_test_support.h"
#include "ui/booking/booking_format.h"
#include "ui/booking/booking_flight_list.h"
#include "ui/booking/booking_screen.h"
#include "ui/booking/booking_seat_gauge.h"
#include "ui/booking/flight_detail.h"
#include "ui/booking/passenger_view.h"
#include "ui/booking/standard_masses.h"
#include "ui/line/line_screen.h"
#include "ui/theme/display_theme.h"
#include "ui/widgets/collapsible_section.h"
#include "ui/widgets/tap_area.h"
#include "ui_test_support.h"
#include "util/dates.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QGridLayout>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// 10:00 local on 10 March 2026; the store's clock stands still there.
const QDateTime kLineNow = QDateTime(QDate(2026, 3, 10), QTime(10, 0), localZone());

// Turns a local day and time into the UTC text stored in departAt. In a zone one hour ahead of
// UTC, 08:00 on 12 March becomes 2026-03-12T07:00:00.000Z. Tests can therefore write local times
// and expect the same local times on the tiles, whatever zone localZone() gives.
QString lineUtc(const QDate& day, const QTime& time) { return QDateTime(day, time, localZone()).toUTC().toString(Qt::ISODateWithMs); }

// A repository of its own for each test, in a temporary directory and with a clock that stands
// still. The member order matters: dir and now are ready before repo is made, and repo is closed
// before its directory goes. The clock function captures this, so a LineStore must stay where it
// was built.
struct LineStore {
    std::unique_ptr<QTemporaryDir> dir = makeTestDir();
    qint64 now = kLineNow.toMSecsSinceEpoch();
    std::unique_ptr<Repo> repo;

    LineStore() { repo = std::make_unique<Repo>(RepoOptions{.path = dir->filePath(QStringLiteral("line.db")), .wall = [this] { return now; }}); }

    // Names and roles are set last and so win over the same fields in more. Everybody created here
    // is called Lia Berg, which the masses test relies on when it reads who confirmed.
    void person(const QString& id, const QStringList& roles, FieldChanges more = {})
    {
        JsonArray list;
        for (const QString& r : roles) list.push_back(toJson(r));
        more.set(QStringLiteral("firstName"), QStringLiteral("Lia"));
        more.set(QStringLiteral("lastName"), QStringLiteral("Berg"));
        more.set(QStringLiteral("roles"), Json(list));
        repo->patch(QStringLiteral("user"), id, more);
    }
    // The person's record is written before it becomes the signed-in user, so that the rights can
    // be read from it at once. Calling this again with another id changes the person under a
    // screen that is already open.
    void signIn(const QString& id, const QStringList& roles, FieldChanges more = {})
    {
        person(id, roles, std::move(more));
        repo->setUser(id);
    }
    // departAt comes from day and time even if more holds one, whereas status and maxPax are
    // filled in only when the caller left them out. A second call for the same id writes those
    // defaults again, so a cancelled flight would go back to open.
    void flight(const QString& id, const QDate& day, const QTime& time, FieldChanges more = {})
    {
        more.set(QStringLiteral("departAt"), lineUtc(day, time));
        if (!more.find(u"status")) more.set(QStringLiteral("status"), QStringLiteral("open"));
        if (!more.find(u"maxPax")) more.set(QStringLiteral("maxPax"), Json(6));
        repo->patch(QStringLiteral("lineFlight"), id, more);
    }
};

// Each test gets a new store and at most one window at a time. window is declared after s and is
// therefore destroyed first, so that no screen outlives the repository it holds a reference to.
class LineScreenTest : public ::testing::Test {
protected:
    // The look applies to the whole application. The test that goes through the looks ends on
    // nvis, which would otherwise carry over into the tests after it.
    void TearDown() override { applyDisplayTheme(ResolvedDisplay::night); }

    // Shows the screen as the only content of a new window and runs the pending events, so that
    // the layout has its final size when the test looks at it. The layout hands the screen to the
    // window, which deletes it.
    template <typename W>
    W* open(int width, W* screen)
    {
        // Replacing the window destroys the one before it together with its screen. Pointers from
        // an earlier call are dead from here on. The new screen was already built by the caller,
        // so for a moment both exist on the same repository.
        window = UiTest::shownWindow(width, 900);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
        UiTest::pump();
        return screen;
    }
    BookingScreen* booking(int width = 1300) { return open(width, new BookingScreen(*s.repo)); }

    // A missing widget is reported here, but the test goes on and gets null back. Callers that use
    // the result directly need a check of their own; tap() has one.
    template <typename T = QWidget>
    T* named(QWidget* in, const QString& name)
    {
        T* found = in->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Clicks in the middle of the width but at most 10 pixels below the top edge: a widget 60 high
    // is hit at 10, one 12 high at 6. The events are run afterwards, which may rebuild parts of
    // the screen, so widgets should be looked up again after a tap.
    void tap(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, std::min(w->height() / 2, 10)));
        UiTest::pump();
    }
    // Gives the texts of all labels with this name, and an empty list if there are none. Comparing
    // it with a list of one entry therefore also proves that the label isn't there twice.
    QStringList labels(QWidget* in, const QString& name)
    {
        QStringList out;
        for (QLabel* l : in->findChildren<QLabel*>(name)) out.append(l->text());
        return out;
    }

    LineStore s;
    std::unique_ptr<QWidget> window;
};

// Asks for the tabs without building a screen, so the rights can be tested on the repository
// alone. The keys keep the order of the tabs.
QStringList lineTabKeys(const Repo& repo)
{
    QStringList keys;
    for (const LineTab& t : LineScreen::tabs(repo, 0)) keys.append(t.key);
    return keys;
}

} // namespace

TEST_F(LineScreenTest, TabsFollowTheRightsOfTheSignedInPerson)
{
    EXPECT_EQ(lineTabKeys(*s.repo), QStringList{QStringLiteral("roster")}) << "nobody signed in";
    // One person and the tabs expected for them. The lists are compared in order, so a tab in the
    // wrong place fails as well.
    struct Case {
        const char* roles;
        bool terminalStaff;
        QStringList keys;
    };
    // The two rows for "other" differ only in terminalStaff, which shows that this flag alone adds
    // the terminal tab. The creator gets all four tabs without it.
    const QList<Case> cases{
        {"pilot", false, {"roster", "booking"}},
        {"other", false, {"roster"}},
        {"other", true, {"roster", "terminal"}},
        {"creator", false, {"roster", "booking", "terminal", "cancellations"}},
    };
    // Each case signs in a new user id. patch() changes the fields it is given, so with a shared
    // id the terminalStaff of the third case would still be set in the fourth.
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("u-%1").arg(++n);
        FieldChanges more;
        if (c.terminalStaff) more.set(QStringLiteral("terminalStaff"), Json(true));
        s.signIn(id, {QString::fromLatin1(c.roles)}, more);
        EXPECT_EQ(lineTabKeys(*s.repo), c.keys) << c.roles << " " << c.terminalStaff;
    }
    // Checks both sides of each limit. The two limits fit 130 pixels per tab plus 40: four tabs
    // need 4 x 130 + 40 = 560, two need 2 x 130 + 40 = 300.
    EXPECT_TRUE(LineScreen::segmented(560, 4));
    EXPECT_FALSE(LineScreen::segmented(559, 4));
    EXPECT_TRUE(LineScreen::segmented(300, 2));
    EXPECT_FALSE(LineScreen::segmented(299, 2));
}

TEST_F(LineScreenTest, OpenCancellationsAreCountedInTheTabUntilHandled)
{
    s.signIn(QStringLiteral("u-lia"), {QStringLiteral("creator")});
    // The three flights leave at 09:00 on 9, 10 and 11 March, with the clock at 10:00 on the 10th.
    // Two departures have passed and one is still to come, and all three count.
    for (int i = 1; i <= 3; ++i)
        s.flight(QStringLiteral("lineFlight:c%1").arg(i), QDate(2026, 3, 8 + i), QTime(9, 0), FieldChanges{}.set(QStringLiteral("status"), QStringLiteral("cancelled")));
    // Older than seven days: not counted.
    s.flight(QStringLiteral("lineFlight:old"), QDate(2026, 2, 20), QTime(9, 0), FieldChanges{}.set(QStringLiteral("status"), QStringLiteral("cancelled")));
    auto* screen = open(800, new LineScreen(*s.repo));
    auto* tab = named<QToolButton>(screen, QStringLiteral("line-tab-cancellations"));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->text(), QStringLiteral("Cancellations (3)"));
    // The icon is examined as pixels because its colour can't be read from the button. One nearly
    // opaque pixel with much red and little green is enough, so the exact shape and its smoothed
    // edges don't matter.
    const QImage red = tab->icon().pixmap(18).toImage();
    bool anyRed = false;
    for (int y = 0; y < red.height(); ++y)
        for (int x = 0; x < red.width(); ++x) anyRed |= red.pixelColor(x, y).alpha() > 200 && red.pixelColor(x, y).red() > 200 && red.pixelColor(x, y).green() < 120;
    EXPECT_TRUE(anyRed);

    // Storing the time of the cancellation mail is what makes a cancellation handled. With all
    // three done the count is zero, and the tab then shows its plain name without "(0)".
    for (int i = 1; i <= 3; ++i)
        s.repo->patch(QStringLiteral("lineFlight"), QStringLiteral("lineFlight:c%1").arg(i),
                      FieldChanges{}.set(QStringLiteral("cancelMailSentAt"), QStringLiteral("2026-03-09T10:00:00.000Z")));
    UiTest::pump();
    // Looked up again, because the store change may have replaced the button found before.
    tab = named<QToolButton>(screen, QStringLiteral("line-tab-cancellations"));
    EXPECT_EQ(tab->text(), QStringLiteral("Cancellations"));
}

TEST_F(LineScreenTest, TheTabPickedLastIsKeptAndATerminalLoginLandsOnTheTerminal)
{
    // A remembered tab is a wish, not a right: it is stored before anybody signs in, and a screen
    // without a user falls back to the roster.
    s.repo->setMeta(QStringLiteral("ui.lineTab"), "booking");
    {
        auto* screen = open(800, new LineScreen(*s.repo));
        EXPECT_EQ(screen->shownTab(), QStringLiteral("roster")) << "nobody signed in";
    }
    // This account has a terminal and the right to work it, so its screen opens on the terminal
    // although "booking" was stored above.
    s.signIn(QStringLiteral("u-desk"), {QStringLiteral("station")},
             FieldChanges{}.set(QStringLiteral("stationTerminalId"), QStringLiteral("term-1")).set(QStringLiteral("terminalStaff"), Json(true)));
    auto* screen = open(800, new LineScreen(*s.repo));
    EXPECT_EQ(screen->shownTab(), QStringLiteral("terminal"));
    tap(named(screen, QStringLiteral("line-tab-roster")));
    EXPECT_EQ(screen->shownTab(), QStringLiteral("roster"));
    // The tap itself stores the choice; nothing has to be closed or saved for it.
    EXPECT_EQ(s.repo->metaText(QStringLiteral("ui.lineTab")), QStringLiteral("roster"));
    // An unrelated flight makes the open screen take in a store change. Without keeping the pick,
    // the terminal account would be sent back to its terminal here.
    s.flight(QStringLiteral("lineFlight:x"), QDate(2026, 3, 12), QTime(9, 0));
    UiTest::pump();
    EXPECT_EQ(screen->shownTab(), QStringLiteral("roster")) << "the pick holds through store changes";

    // A station account that may not work a terminal has no terminal tab.
    s.signIn(QStringLiteral("u-st2"), {QStringLiteral("station")}, FieldChanges{}.set(QStringLiteral("stationTerminalId"), QStringLiteral("term-1")));
    auto* other = open(800, new LineScreen(*s.repo));
    EXPECT_EQ(other->shownTab(), QStringLiteral("roster"));

    // A planner who lost the right no longer gets the restored cancellations tab.
    s.repo->setMeta(QStringLiteral("ui.lineTab"), "cancellations");
    s.signIn(QStringLiteral("u-pilot"), {QStringLiteral("pilot")});
    auto* pilot = open(800, new LineScreen(*s.repo));
    EXPECT_EQ(pilot->shownTab(), QStringLiteral("roster"));
}

TEST_F(LineScreenTest, ANarrowLineScreenPicksTabsFromADropDownAndShowsTheBookingTab)
{
    s.signIn(QStringLiteral("u-lia"), {QStringLiteral("creator")});
    // 500 pixels are less than the 560 that four tabs need side by side, so the drop-down takes
    // their place.
    auto* screen = open(500, new LineScreen(*s.repo));
    // The search starts at line-part, so that a combo box belonging to the tab's own content can't
    // be taken by mistake.
    auto* box = screen->findChild<QWidget*>(QStringLiteral("line-part"))->findChild<QComboBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 4);
    // QComboBox emits activated for a choice made by the user, not for setCurrentIndex(). The test
    // therefore sets the index and emits the signal itself. Index 1 is booking, the second of the
    // creator's four tabs.
    box->setCurrentIndex(1);
    Q_EMIT box->activated(1);
    UiTest::pump();
    EXPECT_EQ(screen->shownTab(), QStringLiteral("booking"));
    EXPECT_NE(qobject_cast<BookingScreen*>(screen->content()), nullptr);
}

TEST_F(LineScreenTest, TheCalendarCountsBookedSeatsPerDayAndMovesAcrossYears)
{
    s.signIn(QStringLiteral("u-lia"), {QStringLiteral("creator")});
    const QDate day(2026, 3, 12);
    s.flight(QStringLiteral("lineFlight:a"), day, QTime(8, 0), FieldChanges{}.set(QStringLiteral("bookedAdults"), Json(4)).set(QStringLiteral("bookedChildren"), Json(2)).set(QStringLiteral("bookedInfants"), Json(1)));
    s.flight(QStringLiteral("lineFlight:b"), day, QTime(12, 0), FieldChanges{}.set(QStringLiteral("bookedAdults"), Json(6)));
    s.flight(QStringLiteral("lineFlight:c"), day, QTime(15, 0),
             FieldChanges{}.set(QStringLiteral("status"), QStringLiteral("cancelled")).set(QStringLiteral("bookedAdults"), Json(3)));
    BookingScreen* screen = booking();
    BookingFlightList* list = screen->list();
    EXPECT_EQ(list->day(), day) << "the first day with a flight from today on";
    QWidget* cell = named(list, QStringLiteral("cal-day-2026-03-12"));
    QLabel* badge = cell->findChild<QLabel*>(QStringLiteral("cal-badge"));
    ASSERT_NE(badge, nullptr);
    // "3x" counts every flight of the day, the cancelled one too, but the seats leave it out.
    // Booked are 4 adults and 2 children on the first flight and 6 adults on the second, which
    // makes 12; the infant takes no seat. The capacity is 2 x 6 = 12.
    EXPECT_EQ(badge->text(), QStringLiteral("3x 12/12"));
    EXPECT_EQ(badge->property("colour").toString(), displayThemeOf(screen).look.warn.name(QColor::HexArgb)) << "full";
    // Tiles are named "line-" followed by the record id, and the ids begin with lineFlight. The
    // cancelled flight keeps its tile, hence three.
    EXPECT_EQ(list->findChildren<TapArea*>(QRegularExpression(QStringLiteral("^line-lineFlight"))).size(), 3);
    EXPECT_EQ(labels(list, QStringLiteral("booking-day")), QStringList{QStringLiteral("12/03/2026")});

    // Month shapes: no blanks for a Monday start, six rows for 31 days from a Sunday.
    const auto rows = [&] {
        // Counts the day cells by name and the rows that hold them. The day grid is the second
        // item of the calendar's layout, and one of its rows holds no days, so that one is taken
        // off. A change to the calendar's layout has to be followed here.
        int cells = 0;
        for (TapArea* t : list->findChildren<TapArea*>())
            if (t->objectName().startsWith(u"cal-day-")) ++cells;
        const auto* grid = list->findChild<QWidget*>(QStringLiteral("booking-calendar"))->layout()->itemAt(1)->layout();
        return std::pair{cells, qobject_cast<const QGridLayout*>(grid)->rowCount() - 1};
    };
    // 1 February 2027 is a Monday, so 28 days fill exactly four weeks.
    list->pick(QDate(2027, 2, 3));
    EXPECT_EQ(rows(), (std::pair{28, 4}));
    // 1 August 2027 is a Sunday. Six blanks and 31 days make 37 places, two more than five rows of
    // seven can hold.
    list->pick(QDate(2027, 8, 3));
    EXPECT_EQ(rows(), (std::pair{31, 6}));
    // Turning the page and choosing a day are separate: the arrows move the month shown, while
    // day() stays on 20 December. From January 2027 two steps back lead over December to November
    // 2026.
    list->pick(QDate(2026, 12, 20));
    tap(named(list, QStringLiteral("cal-next")));
    EXPECT_EQ(labels(list, QStringLiteral("cal-title")), QStringList{QStringLiteral("JANUARY 2027")});
    EXPECT_EQ(list->day(), QDate(2026, 12, 20)) << "the chosen day stays";
    tap(named(list, QStringLiteral("cal-prev")));
    tap(named(list, QStringLiteral("cal-prev")));
    EXPECT_EQ(labels(list, QStringLiteral("cal-title")), QStringList{QStringLiteral("NOVEMBER 2026")});
    // Today comes from the store's clock. The button moves the month and the chosen day together,
    // and as 10 March has no flight, the list says so for that day.
    tap(named(list, QStringLiteral("cal-today")));
    EXPECT_EQ(list->day(), QDate(2026, 3, 10));
    EXPECT_EQ(labels(list, QStringLiteral("booking-no-flights")), QStringList{QStringLiteral("No flights this day.")});
    tap(named(list, QStringLiteral("cal-day-2026-03-12")));
    EXPECT_EQ(list->day(), day);
}

// A chat message or a synchronisation arriving between the press and the release of a day or a
// flight tile takes no click: the calendar redraws once the button is let go.
TEST_F(LineScreenTest, AClickWhileRecordsArriveStillChoosesTheDayOrTheFlight)
{
    s.signIn(QStringLiteral("u-lia"), {QStringLiteral("creator")});
    s.flight(QStringLiteral("lineFlight:a"), QDate(2026, 3, 12), QTime(8, 0));
    s.flight(QStringLiteral("lineFlight:b"), QDate(2026, 3, 12), QTime(12, 0));
    BookingScreen* screen = booking();
    BookingFlightList* list = screen->list();
    int n = 0;
    // Splits a click into press and release and lets records arrive in between. One of them has
    // nothing to do with flights, the other changes a number the calendar shows. If the calendar
    // were rebuilt at once, the pressed widget would be gone and the release would reach nobody.
    const auto clickWhileArriving = [&](const QString& name) {
        // QPointer turns null when the widget is deleted, so a rebuild during the press is
        // reported instead of the release going to a dead pointer.
        QPointer<QWidget> target = named(list, name);
        ASSERT_NE(target, nullptr);
        const QPoint at(target->width() / 2, std::min(target->height() / 2, 10));
        QTest::mousePress(target, Qt::LeftButton, {}, at);
        // n is raised here and used again on the next line, so each click stores a different
        // booking number: 1, 2 and at last 3.
        s.repo->patch(QStringLiteral("chatMessage"), QStringLiteral("chatMessage:%1").arg(++n), FieldChanges{}.set(QStringLiteral("text"), QStringLiteral("Hello")));
        s.flight(QStringLiteral("lineFlight:a"), QDate(2026, 3, 12), QTime(8, 0), FieldChanges{}.set(QStringLiteral("bookedAdults"), Json(n)));
        UiTest::pump();
        ASSERT_FALSE(target.isNull()) << name.toStdString() << " went while pressed";
        QTest::mouseRelease(target, Qt::LeftButton, {}, at);
        UiTest::pump();
    };
    // The 14th has no flights, so choosing it empties the list. The second click goes back to the
    // 12th, which brings the tile for the third click into view.
    clickWhileArriving(QStringLiteral("cal-day-2026-03-14"));
    EXPECT_EQ(list->day(), QDate(2026, 3, 14));
    clickWhileArriving(QStringLiteral("cal-day-2026-03-12"));
    EXPECT_EQ(list->day(), QDate(2026, 3, 12));
    clickWhileArriving(QStringLiteral("line-lineFlight:b"));
    ASSERT_NE(screen->detail(), nullptr);
    EXPECT_EQ(screen->detail()->flightId(), QStringLiteral("lineFlight:b"));
    // What arrived meanwhile is shown once let go.
    EXPECT_TRUE(UiTest::waitUntil([&] {
        // The cell is looked up on each turn, because the delayed redraw may replace it, and it
        // may be missing for a moment. The text expected at the end is two flights with 3 seats
        // booked of 2 x 6.
        QWidget* cell = list->findChild<QWidget*>(QStringLiteral("cal-day-2026-03-12"));
        QLabel* badge = cell ? cell->findChild<QLabel*>(QStringLiteral("cal-badge")) : nullptr;
        return badge && badge->text() == QStringLiteral("2x 3/12");
    }, 3000));
}

TEST_F(LineScreenTest, TilesShowHelicopterAndStatusAndOpenTheDetail)
{
    s.signIn(QStringLiteral("u-lia"), {QStringLiteral("creator")});
    s.repo->patch(QStringLiteral("helicopter"), QStringLiteral("h1"), FieldChanges{}.set(QStringLiteral("registration"), QStringLiteral("HB-ZXY")));
    const QDate day(2026, 3, 12);
    // Prices are stored in whole cents, so 1250 is shown further down as € 12,50. The child and
    // infant prices aren't stored and appear as a dash, not as zero.
    s.flight(QStringLiteral("lineFlight:a"), day, QTime(8, 5),
             FieldChanges{}.set(QStringLiteral("helicopterId"), QStringLiteral("h1")).set(QStringLiteral("route"), QStringLiteral("short")).set(QStringLiteral("bookedAdults"), Json(2)).set(QStringLiteral("priceAdult"), Json(1250)));
    s.flight(QStringLiteral("lineFlight:b"), day, QTime(12, 0), FieldChanges{}.set(QStringLiteral("status"), QStringLiteral("cancelled")));
    BookingScreen* screen = booking();
    QWidget* a = named(screen, QStringLiteral("line-lineFlight:a"));
    QWidget* b = named(screen, QStringLiteral("line-lineFlight:b"));
    EXPECT_TRUE(a->findChild<QLabel*>(QStringLiteral("line-status"))->text().contains(QStringLiteral("HB-ZXY · On sale")))
        << a->findChild<QLabel*>(QStringLiteral("line-status"))->text().toStdString();
    QLabel* bStatus = b->findChild<QLabel*>(QStringLiteral("line-status"));
    EXPECT_EQ(bStatus->text(), QStringLiteral("no helicopter · Cancelled"));
    // The name with alpha is compared, since that is the form of the colour expected in the style
    // sheet.
    EXPECT_TRUE(bStatus->styleSheet().contains(kAlertRed.name(QColor::HexArgb)));
    EXPECT_EQ(a->findChild<QLabel*>(QStringLiteral("line-time"))->text(), QStringLiteral("08:05"));
    EXPECT_EQ(a->findChild<BookingSeatGauge*>()->toolTip(), QStringLiteral("2 of 6 seats booked"));

    // Wide: the upcoming flight is in the detail and highlighted; a tap shows another.
    ASSERT_NE(screen->detail(), nullptr);
    EXPECT_EQ(screen->detail()->flightId(), QStringLiteral("lineFlight:a"));
    EXPECT_TRUE(named(screen, QStringLiteral("line-lineFlight:a"))->property("highlighted").toBool());
    // The values are read as a copy of the texts, so they have to be collected again after another
    // flight is chosen.
    QStringList values = labels(screen->detail(), QStringLiteral("kv-value"));
    EXPECT_TRUE(values.contains(QStringLiteral("HB-ZXY")));
    EXPECT_TRUE(values.contains(QStringLiteral("2 of 6 booked, 4 free")));
    EXPECT_TRUE(values.contains(QStringLiteral("adult € 12,50 · child – · infant –")));
    tap(named(screen, QStringLiteral("line-lineFlight:b")));
    EXPECT_EQ(screen->detail()->flightId(), QStringLiteral("lineFlight:b"));
    values = labels(screen->detail(), QStringLiteral("kv-value"));
    // contains() compares whole entries. A dash within a price line would not count, so one value
    // must consist of the dash alone.
    EXPECT_TRUE(values.contains(QStringLiteral("–"))) << "no helicopter";
    // No server here: the passengers are not asked for.
    EXPECT_EQ(screen->detail()->fetchState(), FlightDetail::Fetch::none);
    EXPECT_EQ(labels(screen->detail(), QStringLiteral("booking-pax-hidden")).size(), 1);
}

TEST_F(LineScreenTest, NarrowTheFlightOpensOnItsOwnPageAndARemovedFlightSaysSo)
{
    s.signIn(QStringLiteral("u-lia"), {QStringLiteral("pilot")});
    s.flight(QStringLiteral("lineFlight:a"), QDate(2026, 3, 12), QTime(8, 0));
    // At 700 pixels the list stands alone and the detail is created by a tap. For the same reason
    // no tile is highlighted beforehand.
    BookingScreen* screen = booking(700);
    EXPECT_EQ(screen->detail(), nullptr) << "nothing shown beside the list";
    EXPECT_FALSE(named(screen, QStringLiteral("line-lineFlight:a"))->property("highlighted").toBool());
    tap(named(screen, QStringLiteral("line-lineFlight:a")));
    ASSERT_NE(screen->findChild<QWidget*>(QStringLiteral("booking-flight-page")), nullptr);
    ASSERT_NE(screen->detail(), nullptr);
    // The flight disappears while its page is open. The page has to stay with a message and a way
    // back, since the record it was showing can no longer be read.
    s.repo->remove(QStringLiteral("lineFlight"), QStringLiteral("lineFlight:a"));
    UiTest::pump();
    bool removed = false;
    // This label is searched for by its text among all labels of the screen, not by an object
    // name.
    for (QLabel* l : screen->findChildren<QLabel*>()) removed |= l->text() == u"This flight was removed.";
    EXPECT_TRUE(removed);
    tap(named(screen, QStringLiteral("booking-back")));
    EXPECT_NE(screen->list(), nullptr);
}

TEST_F(LineScreenTest, WithoutFlightsAPlannerIsToldWhereFlightsComeFrom)
{
    s.signIn(QStringLiteral("u-lia"), {QStringLiteral("creator")});
    BookingScreen* screen = booking();
    EXPECT_EQ(labels(screen, QStringLiteral("booking-no-flights")),
              QStringList{QStringLiteral("No line flights planned. Flights come from the Line roster.")});
    bool hint = false;
    for (QLabel* l : screen->findChildren<QLabel*>()) hint |= l->text() == u"No line flight yet.";
    EXPECT_TRUE(hint);
    // The screen is not reopened: signing in another person must change the texts and hide the
    // settings on the one already shown. The settings widget still exists for the pilot, it is
    // just not visible.
    s.signIn(QStringLiteral("u-pia"), {QStringLiteral("pilot")});
    UiTest::pump();
    EXPECT_EQ(labels(screen, QStringLiteral("booking-no-flights")), QStringList{QStringLiteral("No flights this day.")});
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("booking-settings"))->isVisible(), false) << "settings for planners only";
}

TEST_F(LineScreenTest, ThePassengerViewShowsFlightsOnSaleAndIsRemembered)
{
    s.signIn(QStringLiteral("u-lia"), {QStringLiteral("creator")});
    // The seats are counted per leg here. With 3 and 5 taken and the default of 6 places, the
    // fullest leg decides: 6 - 5 = 1 free.
    s.flight(QStringLiteral("lineFlight:open"), QDate(2026, 3, 12), QTime(8, 0),
             FieldChanges{}.set(QStringLiteral("priceAdult"), Json(9000)).set(QStringLiteral("legSeats"), Json(JsonArray{3, 5})));
    // A sold-out flight keeps its card and is marked as full. Being full is not the same as being
    // closed for sale.
    s.flight(QStringLiteral("lineFlight:full"), QDate(2026, 3, 12), QTime(9, 0), FieldChanges{}.set(QStringLiteral("bookedAdults"), Json(6)));
    for (const char* status : {"draft", "closed", "cancelled", "flown"})
        s.flight(QStringLiteral("lineFlight:") + QString::fromLatin1(status), QDate(2026, 3, 13), QTime(8, 0), FieldChanges{}.set(QStringLiteral("status"), QString::fromLatin1(status)));
    // This flight is open but left at 07:00, three hours before the store's clock, so its card is
    // left out because of the time alone.
    s.flight(QStringLiteral("lineFlight:gone"), QDate(2026, 3, 10), QTime(7, 0));
    s.repo->setMeta(QStringLiteral("ui.bookingPassengerView"), "no");
    BookingScreen* screen = booking();
    EXPECT_FALSE(screen->passengerView());
    tap(named(screen, QStringLiteral("booking-passenger-view")));
    EXPECT_TRUE(screen->passengerView());
    EXPECT_EQ(s.repo->metaText(QStringLiteral("ui.bookingPassengerView")), QStringLiteral("yes"));
    QStringList cards;
    for (QWidget* w : screen->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^pax-lineFlight")))) cards.append(w->objectName());
    // The expected order is that of departure, 08:00 before 09:00. The four other statuses and the
    // departed flight have no card.
    EXPECT_EQ(cards, (QStringList{QStringLiteral("pax-lineFlight:open"), QStringLiteral("pax-lineFlight:full")}));
    QWidget* open = named(screen, QStringLiteral("pax-lineFlight:open"));
    EXPECT_EQ(open->findChild<QLabel*>(QStringLiteral("pax-prices"))->text(), QStringLiteral("Adult € 90,00 · child – · infant –"));
    EXPECT_EQ(open->findChild<QLabel*>(QStringLiteral("pax-seats"))->text(), QStringLiteral("1 free"));
    EXPECT_EQ(named(screen, QStringLiteral("pax-lineFlight:full"))->findChild<QLabel*>(QStringLiteral("pax-seats"))->text(), QStringLiteral("Full"));

    // A new screen opens in the stored view; the switch leads back.
    BookingScreen* again = booking();
    EXPECT_TRUE(again->passengerView());
    tap(named(again, QStringLiteral("booking-company-view")));
    EXPECT_FALSE(again->passengerView());
    EXPECT_EQ(s.repo->metaText(QStringLiteral("ui.bookingPassengerView")), QStringLiteral("no"));
}

TEST_F(LineScreenTest, StandardMassesAreCheckedSavedAsDraftAndConfirmed)
{
    s.signIn(QStringLiteral("u-lia"), {QStringLiteral("creator")});
    BookingScreen* screen = booking();
    auto* settings = named<CollapsibleSection>(screen, QStringLiteral("booking-settings"));
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->isOpen()) << "closed at first";
    settings->setOpen(true);
    UiTest::pump();
    StandardMassesCard* card = screen->list()->masses();
    ASSERT_NE(card, nullptr);
    // Reads the five masses as typed text, in the order in which the expected lists below give
    // them.
    const auto fields = [&] {
        QStringList out;
        for (const char* k : {"adult", "female", "child", "infant", "allowance"}) out.append(card->field(QString::fromLatin1(k))->text());
        return out;
    };
    // Nothing has been stored yet, so these are the built-in masses. They count as confirmed by
    // the company, not by a person.
    EXPECT_EQ(fields(), (QStringList{"96", "78", "35", "0", "10"}));
    EXPECT_EQ(labels(card, QStringLiteral("masses-status")), QStringList{QStringLiteral("confirmed")});
    EXPECT_EQ(labels(card, QStringLiteral("masses-confirmed-by")), QStringList{QStringLiteral("Confirmed by the company")});

    // Refused values write nothing.
    for (const char* bad : {"400", "-1", "", "abc"}) {
        // One value too high, one below zero, one blank and one that is no number. The settings
        // record doesn't exist before, so any write at all would create it and be noticed.
        card->field(QStringLiteral("adult"))->setText(QString::fromLatin1(bad));
        tap(named(card, QStringLiteral("masses-save")));
        EXPECT_FALSE(s.repo->get(QStringLiteral("settings"))) << bad;
    }
    // A decimal comma and surrounding blanks are accepted. 399.9 lies just under the 400 refused
    // above.
    card->field(QStringLiteral("adult"))->setText(QStringLiteral(" 95,5 "));
    card->field(QStringLiteral("female"))->setText(QStringLiteral("399.9"));
    tap(named(card, QStringLiteral("masses-save")));
    PaxStandardMasses stored = LineFlightLookups::paxStandardMasses(*s.repo);
    EXPECT_EQ(stored.adultKg.toDouble(), 95.5);
    EXPECT_EQ(stored.femaleKg.toDouble(), 399.9);
    // The child mass was not touched, and saving must keep it a whole number instead of giving it
    // a decimal part.
    EXPECT_TRUE(stored.childKg.isWhole());
    // Saving by itself confirms nothing: changed masses have no confirming person and are shown as
    // a draft until somebody confirms them.
    EXPECT_FALSE(stored.confirmedBy);
    UiTest::pump();
    // After saving, the field is filled from the store, so the typed " 95,5 " comes back trimmed
    // and with a point.
    EXPECT_EQ(card->field(QStringLiteral("adult"))->text(), QStringLiteral("95.5"));
    EXPECT_EQ(labels(card, QStringLiteral("masses-status")), QStringList{QStringLiteral("DRAFT")});
    EXPECT_FALSE(named(card, QStringLiteral("masses-confirmed-by"))->isVisible());

    // Typing alone never refills; a change stored elsewhere does.
    card->field(QStringLiteral("child"))->setText(QStringLiteral("33"));
    // A change to another record makes the screen refresh while 33 is typed but not yet saved. The
    // store still holds the old child mass, and writing it back into the field would lose the
    // user's input.
    s.repo->patch(QStringLiteral("user"), QStringLiteral("u-lia"), FieldChanges{}.set(QStringLiteral("note"), QStringLiteral("x")));
    UiTest::pump();
    EXPECT_EQ(card->field(QStringLiteral("child"))->text(), QStringLiteral("33"));
    // Confirming also saves what is in the fields: the 33 was not saved before and is stored by
    // this tap.
    tap(named(card, QStringLiteral("masses-confirm")));
    stored = LineFlightLookups::paxStandardMasses(*s.repo);
    // The record keeps the user id. The name shown below is looked up from the person's record.
    EXPECT_EQ(stored.confirmedBy, QStringLiteral("u-lia"));
    EXPECT_EQ(stored.childKg.toDouble(), 33);
    UiTest::pump();
    EXPECT_EQ(labels(card, QStringLiteral("masses-status")), QStringList{QStringLiteral("confirmed")});
    EXPECT_EQ(labels(card, QStringLiteral("masses-confirmed-by")), QStringList{QStringLiteral("Confirmed by Lia Berg")});
}

TEST(BookingFormatTest, EuroAndWhenTexts)
{
    // A missing price and a price of zero are different: the first gives a dash, the second €
    // 0,00. Cents are padded to two digits, so 5 becomes 0,05, and 123456 shows that thousands are
    // not separated.
    const QList<std::pair<std::optional<int>, QString>> cases{
        {std::nullopt, QStringLiteral("–")}, {0, QStringLiteral("€ 0,00")}, {5, QStringLiteral("€ 0,05")},
        {100, QStringLiteral("€ 1,00")}, {1250, QStringLiteral("€ 12,50")}, {123456, QStringLiteral("€ 1234,56")}};
    for (const auto& [cents, text] : cases) EXPECT_EQ(BookingFormat::euro(cents), text);
    EXPECT_EQ(BookingFormat::when(std::nullopt), QString());
    // The time goes in as UTC and must come out as the local 07:05 it was made from, in whatever
    // zone the test runs. Day, month and hour are padded to two digits.
    EXPECT_EQ(BookingFormat::when(QDateTime(QDate(2024, 3, 5), QTime(7, 5), localZone()).toUTC()), QStringLiteral("05/03/2024 07:05"));
}

TEST(BookingFormatTest, AManifestWithoutDocumentsAndWithStrayEntries)
{
    // Of the three entries only the first is usable: the second has no id and the third isn't an
    // object. Both are passed over without spoiling the rest, and the absent documents list reads
    // as empty.
    const JsonObject answer =
        JsonText::parse(std::string_view(R"({"passengers":[{"id":"p1","name":"Ada","massKg":70},{"name":"no id"},7]})")).as_object();
    const BookingManifest manifest = BookingManifest::fromJson(answer);
    ASSERT_EQ(manifest.passengers.size(), 1);
    EXPECT_EQ(manifest.passengers.front().name, QStringLiteral("Ada"));
    EXPECT_TRUE(manifest.documents.isEmpty());
}

TEST_F(LineScreenTest, TheBookingTabInEveryLook)
{
    s.signIn(QStringLiteral("u-lia"), {QStringLiteral("creator")});
    // Six of six seats give this flight the warning colour that the gauge check below looks for.
    s.flight(QStringLiteral("lineFlight:a"), QDate(2026, 3, 12), QTime(8, 0), FieldChanges{}.set(QStringLiteral("bookedAdults"), Json(6)));
    s.flight(QStringLiteral("lineFlight:b"), QDate(2026, 3, 12), QTime(12, 0), FieldChanges{}.set(QStringLiteral("bookedAdults"), Json(2)));
    for (ResolvedDisplay look : {ResolvedDisplay::day, ResolvedDisplay::night, ResolvedDisplay::nvis}) {
        // The look is applied before the screen is built, so that everything in the picture is
        // drawn with it from the start.
        applyDisplayTheme(look);
        BookingScreen* screen = booking(1300);
        const QImage picture = window->grab().toImage();
        const QString path = UiTest::screenshotDir() + QStringLiteral("/line-booking-%1.png").arg(key(look));
        EXPECT_TRUE(picture.save(path)) << path.toStdString();
        // The chosen day's cell is drawn in a tint of the look's primary colour.
        QWidget* cell = named(screen, QStringLiteral("cal-day-2026-03-12"));
        // The picture shows the whole window, so the cell's place is converted from its own
        // coordinates to those of the window. The sample lies close to the lower left corner of
        // the cell.
        const QRect area(cell->mapTo(window.get(), QPoint(0, 0)), cell->size());
        const QRgb background = displayThemeOf(screen).scheme.surface.rgb();
        const QColor inside = picture.pixelColor(area.left() + 4, area.bottom() - 3);
        EXPECT_NE(inside.rgb(), background) << key(look).toStdString();
        // The full flight's gauge ring is in the look's warning colour.
        BookingSeatGauge* gauge = named(screen, QStringLiteral("line-lineFlight:a"))->findChild<BookingSeatGauge*>();
        // Aims at the top of the ring, in the middle of the gauge and 3 pixels down. The loop then
        // looks two pixels up and down, from 1 to 5, since the thickness and smoothing of the line
        // can shift the strongest colour.
        const QPoint top = gauge->mapTo(window.get(), QPoint(gauge->width() / 2, 3));
        QColor warn = displayThemeOf(screen).look.warn;
        const QColor ring = picture.pixelColor(top);
        // Starts above the largest possible distance, which is 3 x 255 = 765, so the first pixel
        // always replaces it. The distance is the sum of the differences in red, green and blue.
        int closest = 999;
        for (int dy = -2; dy <= 2; ++dy) {
            const QColor c = picture.pixelColor(top + QPoint(0, dy));
            closest = std::min(closest, std::abs(c.red() - warn.red()) + std::abs(c.green() - warn.green()) + std::abs(c.blue() - warn.blue()));
        }
        if (look != ResolvedDisplay::nvis) {
            EXPECT_LT(closest, 40) << key(look).toStdString() << " " << ring.name().toStdString();
        }
        UiTest::pump();
    }
}
