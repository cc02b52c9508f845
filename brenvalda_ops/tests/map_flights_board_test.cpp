// The flights board as the operations centre reads it: the counts line with weather warnings,
// the filters, each flight's time and stage, the cancel button only for those who may task,
// and a tapped row handed back to open on the map.
#include "shell_test_support.h"
#include "support/screen_harness.h"

#include "duty/tasking.h"
#include "services/repo.h"
#include "ui/map/flights_board.h"
#include "ui/flight/wx_brief_view.h"
#include "util/dates.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

// This is the one clock of the suite, 08:00 UTC on 5 March 2026. Flight times are offsets from it
// and open() hands it to the board, so the expected times and stages do not shift with the day the
// tests run.
const QDateTime boardNow(QDate(2026, 3, 5), QTime(8, 0), Qt::UTC);

// The verdict goes into the JSON as it stands, so it must be a plain word without quotes. Only the
// top verdict varies: the single finding stays noGo even in a "go" brief, which lets a test tell
// whether warnings follow the brief's own verdict or its findings.
Json boardBrief(const char* verdict)
{
    // The first raw piece ends just after the quote that opens the verdict's value, and the next
    // piece begins with the quote that closes it.
    return JsonText::parse(std::string(R"({"verdict": ")") + verdict +
                           R"(", "checkedAt": "2026-03-05T07:00:00Z", "from": "2026-03-05T09:00:00Z", "to": "2026-03-05T11:00:00Z",
                               "findings": [{"verdict": "noGo", "station": "LIMC", "source": "METAR", "text": "ceiling 300 ft"}]})");
}

class FlightsBoardTest : public ::testing::Test, public UiTest::ScreenHarness {
protected:
    // Both helicopters exist before a test adds flights, because rows show the registration and
    // not the id: h-1 is read back as I-BREN.
    void SetUp() override
    {
        Repo& r = *store.repo;
        for (const auto& [id, reg] : {std::pair{"h-1", "I-BREN"}, std::pair{"h-2", "I-COPT"}})
            r.patch(QStringLiteral("helicopter"), QString::fromLatin1(id),
                    {{QStringLiteral("registration"), toJson(QString::fromLatin1(reg))}, {QStringLiteral("active"), Json(true)}});
    }

    // The person is a pilot either way. The one difference is the extra access entry, so a change
    // in the cancel button between two tests can be put down to that right alone.
    void signIn(bool mayTask)
    {
        FieldChanges extra;
        if (mayTask) extra.set(QStringLiteral("accessAdd"), Json(JsonArray{"fn.managePeople"}));
        store.addPerson(QStringLiteral("u-pia"), {QStringLiteral("pilot")}, QStringLiteral("Pia"), extra);
        store.repo->setUser(QStringLiteral("u-pia"));
    }

    // Saves one flight from Milano to Malpensa under the given id. The fields come from
    // Tasking::fields, the same builder for each flight here, and extra adds what that builder
    // takes no argument for, such as a weather brief or a cancellation.
    void tasking(const QString& id, const QString& heli, std::optional<QDateTime> at, bool anyTime = false, FieldChanges extra = {})
    {
        FieldChanges f = FieldChanges::fromJson(Tasking::fields(heli,
                                                                {TaskPoint{45.46, 9.19, QStringLiteral("Milano"), std::nullopt, {}, false},
                                                                 TaskPoint{45.63, 8.72, QStringLiteral("Malpensa"), std::nullopt, {}, false}},
                                                                anyTime, at));
        // Extras are applied last, on top of the built fields, so the cancelled status of c1 is
        // set after whatever the builder put there.
        for (const auto& e : extra) f.set(e.first, e.second);
        store.repo->patch(QStringLiteral("tasking"), id, f);
    }

    // Two planned flights with doubtful weather, one flying, one cancelled for weather.
    void fleet()
    {
        // Due at 10:00 UTC today, two hours after boardNow, with a no-go brief.
        tasking(QStringLiteral("p1"), QStringLiteral("h-1"), boardNow.addSecs(2 * 3600), false, FieldChanges{{QStringLiteral("wx"), boardBrief("noGo")}});
        // An any-time flight for tomorrow, which gives the row without a clock time but with a
        // date. It shares h-2 with t1, yet must stay planned while h-2 is in the air.
        tasking(QStringLiteral("p2"), QStringLiteral("h-2"), boardNow.addDays(1), true, FieldChanges{{QStringLiteral("wx"), boardBrief("marginal")}});
        // Began ten minutes before boardNow. It counts as flying when the test names h-2 in the
        // airborne set passed to open().
        tasking(QStringLiteral("t1"), QStringLiteral("h-2"), boardNow.addSecs(-600));
        // It carries the live brief and the brief kept at cancellation, so a test can check that a
        // closed row shows the second and not the first.
        tasking(QStringLiteral("c1"), QStringLiteral("h-1"), boardNow.addSecs(-3600), false,
                FieldChanges{{QStringLiteral("status"), toJson(QStringLiteral("cancelled"))},
                             {QStringLiteral("cancelledAt"), toJson(QStringLiteral("2026-03-05T07:30:00.000Z"))},
                             {QStringLiteral("cancelReason"), toJson(QStringLiteral("weather"))},
                             {QStringLiteral("wx"), boardBrief("noGo")},
                             {QStringLiteral("cancelWx"), boardBrief("noGo")}});
    }

    // The airborne set holds helicopter ids, not flight ids. The board kept in the member is a
    // plain pointer and must not be used once TearDown has reset the window.
    FlightsBoard* open(QSet<QString> airborne = {})
    {
        // A tapped row ends in this callback, which records the flight's id in openedIds. The last
        // argument replaces the real clock with boardNow.
        board = show(new FlightsBoard(*store.repo, std::move(airborne), [this](const FlightOpsEntry& e) { openedIds << e.id(); },
                                      nullptr, [] { return boardNow; }),
                     560, 900);
        return board;
    }

    void TearDown() override
    {
        // The board goes before the store it reads.
        window.reset();
        // Pumping here, while the fixture's members still exist, lets work left by the closing
        // window finish before the store is destroyed.
        pump();
    }

    // Gives the ids of the rows now visible, in the order findChildren meets them, which the tests
    // compare as the board's order. The prefix "flight-row-" has 11 characters, so "flight-row-p1"
    // is cut to "p1".
    QStringList rows() const
    {
        QStringList ids;
        for (QWidget* w : board->findChildren<QWidget*>())
            if (w->isVisibleTo(board) && w->objectName().startsWith(QStringLiteral("flight-row-")))
                ids << w->objectName().mid(11);
        return ids;
    }

    void filter(const char* key) { click(shown<QPushButton>(QStringLiteral("flights-filter-") + QString::fromLatin1(key))); }

    QString counts() const { return shown<QLabel>(QStringLiteral("flights-counts"))->text(); }

    ShellTest::Store store;
    FlightsBoard* board = nullptr;
    QStringList openedIds;
};

} // namespace

// The two helicopters from SetUp are in the store but have no flights, so they must add neither a
// row nor a count.
TEST_F(FlightsBoardTest, EmptyBoard)
{
    signIn(true);
    open();
    EXPECT_EQ(counts(), QStringLiteral("0 flying · 0 tasked · 0 on duty · 0 planned"));
    EXPECT_TRUE(shown(QStringLiteral("flights-nothing")));
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(FlightsBoardTest, CountsFiltersAndRowsAsTheOperationsCentreSeesThem)
{
    signIn(true);
    fleet();
    open({QStringLiteral("h-2")});
    // The cancelled flight's no-go brief is no warning; the counts ignore the filter.
    const QString all = QStringLiteral("1 flying · 0 tasked · 0 on duty · 2 planned · 2 weather warnings");
    // The two warnings are p1 with noGo and p2 with marginal. t1 is the flying one and has no
    // brief.
    EXPECT_EQ(counts(), all);
    EXPECT_TRUE(shown<QLabel>(QStringLiteral("flights-counts"))->styleSheet().contains(QStringLiteral("#ffb547")));
    // The flying flight comes first, then the planned ones by time, p1 today before p2 tomorrow,
    // and the cancelled one last although its time is earlier than the others.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("t1"), QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("c1")}));
    EXPECT_TRUE(shown<QPushButton>(QStringLiteral("flights-filter-all"))->isChecked());

    const QImage shot = window->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(UiTest::screenshotDir() + QStringLiteral("/flights_board.png"));

    filter("now");
    EXPECT_EQ(rows(), QStringList{QStringLiteral("t1")});
    EXPECT_EQ(counts(), all);
    EXPECT_TRUE(shown<QPushButton>(QStringLiteral("flights-filter-now"))->isChecked());

    filter("planned");
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("p1"), QStringLiteral("p2")}));
    QWidget* p2 = shown(QStringLiteral("flight-row-p2"));
    EXPECT_EQ(p2->findChild<QLabel*>(QStringLiteral("flight-stage"))->text(), QStringLiteral("PLANNED"));
    EXPECT_EQ(p2->findChild<QLabel*>(QStringLiteral("flight-time"))->text(), QStringLiteral("any time"));
    // One day after boardNow, so the row needs a date beside "any time".
    EXPECT_EQ(p2->findChild<QLabel*>(QStringLiteral("flight-day"))->text(), QStringLiteral("06/03/2026"));
    QWidget* p1 = shown(QStringLiteral("flight-row-p1"));
    // 08:00 plus two hours is 10:00 UTC, and the row reads 11:00: the board shows local time, here
    // one hour ahead of UTC. Being a flight of today, p1 has no date label.
    EXPECT_EQ(p1->findChild<QLabel*>(QStringLiteral("flight-time"))->text(), QStringLiteral("11:00"));
    EXPECT_FALSE(p1->findChild<QLabel*>(QStringLiteral("flight-day")));
    EXPECT_EQ(p1->findChild<QLabel*>(QStringLiteral("flight-registration"))->text(), QStringLiteral("I-BREN"));
    EXPECT_TRUE(p1->findChild<WxVerdictBadge*>(QStringLiteral("flight-wx-p1")));
    EXPECT_TRUE(p1->findChild<QToolButton*>(QStringLiteral("flight-cancel-p1")));

    filter("closed");
    EXPECT_EQ(rows(), QStringList{QStringLiteral("c1")});
    QWidget* c1 = shown(QStringLiteral("flight-row-c1"));
    EXPECT_TRUE(c1->findChild<QLabel*>(QStringLiteral("flight-cancel-reason-c1"))->text().startsWith(QStringLiteral("Weather")));
    EXPECT_TRUE(c1->findChild<WxVerdictBadge*>(QStringLiteral("flight-cancel-wx-c1")));
    // No live badge and no cancel on a closed flight.
    EXPECT_FALSE(c1->findChild<WxVerdictBadge*>(QStringLiteral("flight-wx-c1")));
    EXPECT_FALSE(c1->findChild<QToolButton*>(QStringLiteral("flight-cancel-c1")));

    // The point is relative to the row itself. The id list must then hold c1 exactly once, so one
    // click opens one flight, and a closed flight can be opened too.
    QTest::mouseClick(c1, Qt::LeftButton, {}, QPoint(200, 10));
    pump();
    EXPECT_EQ(openedIds, QStringList{QStringLiteral("c1")});
}

TEST_F(FlightsBoardTest, WithoutTheRightToTaskNoCancelButton)
{
    signIn(false);
    fleet();
    open();
    EXPECT_EQ(rows().size(), 4);
    // c1 is left out of the list because a closed flight has no cancel button even for those who
    // may task. The rows and weather badges stay for everyone.
    for (const char* id : {"p1", "p2", "t1"}) EXPECT_FALSE(shown(QStringLiteral("flight-cancel-") + QString::fromLatin1(id))) << id;
    EXPECT_TRUE(shown(QStringLiteral("flight-wx-p1")));
}

TEST_F(FlightsBoardTest, WarningsCountOnlyOpenDoubtfulFlights)
{
    tasking(QStringLiteral("a"), QStringLiteral("h-1"), boardNow.addSecs(3600), false, FieldChanges{{QStringLiteral("wx"), boardBrief("noGo")}});
    tasking(QStringLiteral("b"), QStringLiteral("h-1"), boardNow.addSecs(7200), false, FieldChanges{{QStringLiteral("wx"), boardBrief("go")}});
    // No board is opened here. The lambda builds the overview afresh on each call, so the second
    // check sees flight c, added after the first. One warning takes the singular and two the
    // plural.
    const auto line = [&] { return FlightsBoardText::countsLine(FlightOps::overview(*store.repo, {}, boardNow)); };
    EXPECT_EQ(line(), QStringLiteral("0 flying · 0 tasked · 0 on duty · 2 planned · 1 weather warning"));
    tasking(QStringLiteral("c"), QStringLiteral("h-2"), boardNow.addSecs(7200), false, FieldChanges{{QStringLiteral("wx"), boardBrief("marginal")}});
    EXPECT_EQ(line(), QStringLiteral("0 flying · 0 tasked · 0 on duty · 3 planned · 2 weather warnings"));
}

TEST_F(FlightsBoardTest, CrewLineNamesOnlyPeople)
{
    // The expected line for u-a is the surname, not the first name passed here. u-b has nothing
    // but a first name, and that is what its line falls back on.
    store.addPerson(QStringLiteral("u-a"), {QStringLiteral("pilot")}, QStringLiteral("Anna"));
    store.repo->patch(QStringLiteral("user"), QStringLiteral("u-b"), {{QStringLiteral("firstName"), toJson(QStringLiteral("Bruno"))}});
    const struct {
        QStringList crew;
        QString line;
    } cases[] = {
        {{QStringLiteral("u-a"), QStringLiteral("h-1"), QStringLiteral("u-gone")}, QStringLiteral("Rossi")},
        {{QStringLiteral("u-a"), QStringLiteral("u-b")}, QStringLiteral("Rossi, Bruno")},
        {{QStringLiteral("h-1"), QStringLiteral("u-gone")}, QStringLiteral("Crew not known yet")},
        {{}, QStringLiteral("Crew not known yet")},
    };
    // Ids without a user record are passed over: h-1 is a helicopter and u-gone is not stored. A
    // crew made up of such ids reads the same as an empty one.
    for (const auto& c : cases) EXPECT_EQ(FlightsBoardText::crewLine(*store.repo, c.crew), c.line) << c.crew.join(u',').toStdString();
}
