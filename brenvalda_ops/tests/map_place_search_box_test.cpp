// The place search box as a person uses it: typed coordinates answered at once, a search only
// after a pause in the typing, late answers dropped, picking and the recent picks, the
// coordinate panel; and the recent picks kept on the device (one per place, 40 at most, typed
// coordinates noted only when they make a position).
#include "map_test_seed.h"
#include "service_test_support.h"
#include "shell_test_support.h"
#include "ui/map/place_search_box.h"
#include "ui_test_support.h"

#include "planning/geo_formats.h"

#include <QApplication>
#include <QLineEdit>
#include <QPromise>
#include <qcorofuture.h>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using UiTest::pump;

namespace {

constexpr std::int64_t searchBoxNow = 1'714'548'600'000;

// A geocoder the test answers by hand.
struct SearchBoxFeed {
    struct Ask {
        QString path;
        ApiQuery query;
        // QPromise can be moved but not copied, so it is shared: the coroutine holds one reference
        // and the list the other, through which the test answers.
        std::shared_ptr<QPromise<JsonObject>> reply;
    };
    std::vector<Ask> asked;

    // Each call is recorded and then suspended until answer() is given its index. The captured
    // this is used only before the await; afterwards the coroutine works on its own locals, as the
    // lambda object may be gone by then.
    PlaceFeed feed()
    {
        return [this](QString path, ApiQuery query) -> QCoro::Task<JsonObject> {
            auto promise = std::make_shared<QPromise<JsonObject>>();
            promise->start();
            asked.push_back({path, query, promise});
            const QFuture<JsonObject> future = promise->future();
            co_await future;
            // result() would block on an unfinished future, but the await has already seen it
            // finish.
            JsonObject out = future.result();
            co_return out;
        };
    }
    // The result must be added before finish(), because finishing is what resumes the waiting
    // search. The pump then lets the box take the answer in. The index must belong to a recorded
    // request, so tests check the number asked first.
    void answer(std::size_t i, JsonObject reply)
    {
        asked[i].reply->addResult(std::move(reply));
        asked[i].reply->finish();
        pump();
    }
    // Returns the first value under the key, or an empty string when there is none, so a missing
    // key fails a comparison with a real value.
    QString query(std::size_t i, const char* key) const
    {
        for (const auto& [k, v] : asked[i].query)
            if (k == QLatin1String(key)) return v;
        return {};
    }
};

class PlaceSearchBoxTest : public ::testing::Test {
protected:
    // The two seeded names part at the second letter: "na" finds only Napoli and "no" only Nola
    // field. The tests rely on this to expect exactly one local hit.
    void SetUp() override
    {
        MapTestSeed::napoliBase(*store.repo);
        store.repo->patch(QStringLiteral("landingSite"), QStringLiteral("s-nola"),
                          {{QStringLiteral("name"), toJson(QStringLiteral("Nola field"))}, {QStringLiteral("kind"), "field"},
                           {QStringLiteral("lat"), Json(40.93)}, {QStringLiteral("lon"), Json(14.53)}});
    }

    // Builds the box with the test's clock, geocoder and pick list. These replace whatever the
    // caller passed for them; other options, such as recentWithoutFocus, are kept.
    PlaceSearchBox* open(PlaceSearchBoxOptions options = {})
    {
        window = UiTest::shownWindow(480, 600);
        // A widget has the keyboard focus only in the active window, and several tests depend on
        // hasFocus() and on the list that follows the focus.
        QApplication::setActiveWindow(window.get());
        options.clock = &clock;
        options.feed = [this] { return geocoder.feed(); };
        // The position has four decimals on purpose: the request must carry it rounded to three,
        // 40.8361 as 40.836 and 14.2488 as 14.249.
        options.nearPoint = [] { return std::optional<GeoPoint>(GeoPoint{40.8361, 14.2488}); };
        options.onPick = [this](const PlaceHit& hit) { picks.push_back(hit); };
        if (options.hint.isEmpty()) options.hint = QStringLiteral("Search places, addresses, coordinates");
        box = new PlaceSearchBox(*store.repo, std::move(options), window.get());
        box->setGeometry(0, 0, 480, 600);
        box->show();
        pump();
        return box;
    }

    QStringList hitNames() const
    {
        QStringList out;
        for (const PlaceHit& h : box->hits()) out << h.name;
        return out;
    }

    // Finds a row by its object name and gives null when it is not there, which the tests also use
    // to check that a list is hidden.
    QPushButton* row(const QString& key) const { return box->findChild<QPushButton*>(key); }

    // Members are destroyed in reverse order, so the window and the box inside it go before the
    // clock, store, geocoder and pick list that the box refers to.
    ServiceTest::ManualClock clock{searchBoxNow};
    ShellTest::Store store;
    SearchBoxFeed geocoder;
    std::vector<PlaceHit> picks;
    std::unique_ptr<QWidget> window;
    PlaceSearchBox* box = nullptr;
};

} // namespace

TEST_F(PlaceSearchBoxTest, TypedCoordinatesAreOneHitAtOnceAndEnterPicksThem)
{
    open();
    QTest::keyClicks(box->field(), QStringLiteral("41.9, 12.5"));
    // The clock has not moved since the typing, so coordinates do not wait for the pause. The name
    // has five decimals, however few were typed.
    EXPECT_EQ(hitNames(), QStringList{QStringLiteral("41.90000, 12.50000")});
    EXPECT_EQ(box->hits()[0].display,
              QStringLiteral("Coordinates \u00b7 ") + GeoFormats::format({41.9, 12.5}, GeoFormat::ddm));
    EXPECT_EQ(box->hits()[0].kind, QStringLiteral("Coordinates"));
    clock.advance(1000);
    pump();
    // A full second is longer than the pause, so no search was even waiting: text read as
    // coordinates never reaches the geocoder here.
    EXPECT_TRUE(geocoder.asked.empty());
    QTest::keyClick(box->field(), Qt::Key_Return);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].point, (GeoPoint{41.9, 12.5}));
    // The field takes the name of the hit while the recent entry keeps what was typed, "41.9,
    // 12.5". Filling the field this way must not start a search or bring the hits back.
    EXPECT_EQ(box->field()->text(), QStringLiteral("41.90000, 12.50000"));
    EXPECT_TRUE(box->hits().isEmpty());
    EXPECT_FALSE(box->field()->hasFocus());
    ASSERT_FALSE(box->recent().isEmpty());
    EXPECT_EQ(box->recent()[0].query, QStringLiteral("41.9, 12.5"));
}

TEST_F(PlaceSearchBoxTest, SearchesAfterAPauseLocalFromTwoLettersServerFromThree)
{
    open();
    // One letter: no hits even after the pause.
    QTest::keyClicks(box->field(), QStringLiteral("n"));
    clock.advance(PlaceSearchBox::debounceMillis);
    pump();
    EXPECT_TRUE(box->hits().isEmpty());
    // Two letters: local only.
    QTest::keyClicks(box->field(), QStringLiteral("a"));
    // One millisecond short of the pause nothing may show yet; the next one brings the local hit.
    // This fixes the limit exactly.
    clock.advance(PlaceSearchBox::debounceMillis - 1);
    pump();
    EXPECT_TRUE(box->hits().isEmpty());
    clock.advance(1);
    pump();
    EXPECT_EQ(hitNames(), QStringList{QStringLiteral("Napoli")});
    EXPECT_TRUE(geocoder.asked.empty());
    // The attribution belongs to the geocoder's results, so it is absent while the hits are local.
    EXPECT_EQ(box->findChild<QWidget*>(QStringLiteral("place-search-attribution")), nullptr);

    // Typed quickly: one search, 450 ms after the last letter, with the near point.
    for (const char* letter : {"p", "o", "l"}) {
        QTest::keyClicks(box->field(), QString::fromLatin1(letter));
        clock.advance(200);
    }
    pump();
    // The letters come at 0, 200 and 400 ms and the loop ends at 600. A pause counted from the
    // first letter would have ended at 450, so no request yet means that each letter starts it
    // anew. The remaining 250 ms complete 450 after the last letter.
    EXPECT_TRUE(geocoder.asked.empty());
    clock.advance(250);
    pump();
    ASSERT_EQ(geocoder.asked.size(), 1u);
    EXPECT_EQ(geocoder.asked[0].path, QStringLiteral("/api/geocode"));
    EXPECT_EQ(geocoder.query(0, "q"), QStringLiteral("napol"));
    EXPECT_EQ(geocoder.query(0, "lat"), QStringLiteral("40.836"));
    EXPECT_EQ(geocoder.query(0, "lon"), QStringLiteral("14.249"));
    EXPECT_TRUE(box->busy());
    EXPECT_FALSE(box->findChild<QToolButton*>(QStringLiteral("place-search-clear"))->isVisible());
    // The second place has no coordinates and must be dropped, since a pick needs a point. That
    // leaves one server hit, listed after the local one.
    geocoder.answer(0, JsonObject{{"places", JsonArray{JsonObject{{"name", "Napoli centro"}, {"display", "Campania"}, {"lat", 40.85}, {"lon", 14.26}},
                                                        JsonObject{{"name", "No position"}}}}});
    EXPECT_FALSE(box->busy());
    EXPECT_EQ(hitNames(), (QStringList{"Napoli", "Napoli centro"}));
    EXPECT_NE(box->findChild<QWidget*>(QStringLiteral("place-search-attribution")), nullptr);
    ASSERT_NE(row(QStringLiteral("place-hit-1")), nullptr);

    // The clear button within the pause: no search at all.
    QTest::keyClicks(box->field(), QStringLiteral("i"));
    // The letter has started a new pause, and clearing has to cancel it as well as empty the
    // field. Otherwise a search would start during the second that follows.
    QTest::mouseClick(box->findChild<QToolButton*>(QStringLiteral("place-search-clear")), Qt::LeftButton);
    clock.advance(1000);
    pump();
    EXPECT_EQ(geocoder.asked.size(), 1u);
    EXPECT_TRUE(box->hits().isEmpty());
    EXPECT_TRUE(box->field()->text().isEmpty());
}

TEST_F(PlaceSearchBoxTest, CoordinatesTypedDuringASearchHideItsLateAnswer)
{
    open();
    QTest::keyClicks(box->field(), QStringLiteral("via roma"));
    // With no hits to pick, Enter starts the search; the clock is not advanced, so the request
    // cannot come from the pause.
    QTest::keyClick(box->field(), Qt::Key_Return); // at once, without the pause
    ASSERT_EQ(geocoder.asked.size(), 1u);
    EXPECT_TRUE(picks.empty());
    box->field()->clear();
    QTest::keyClicks(box->field(), QStringLiteral("40.5 14.5"));
    // The first request is still open, but the typed coordinates have taken its place, so the box
    // no longer counts as busy.
    EXPECT_FALSE(box->busy());
    geocoder.answer(0, JsonObject{{"places", JsonArray{JsonObject{{"name", "Via Roma"}, {"lat", 40.8}, {"lon", 14.2}}}}});
    // The answer arrives after the text has changed. Taking it would replace the coordinate hit
    // with a place the user no longer asks for.
    EXPECT_EQ(hitNames(), QStringList{QStringLiteral("40.50000, 14.50000")});
}

TEST_F(PlaceSearchBoxTest, PicksHeadTheRecentListWhichShowsWithTheFocus)
{
    open();
    QTest::keyClicks(box->field(), QStringLiteral("no"));
    clock.advance(PlaceSearchBox::debounceMillis);
    pump();
    ASSERT_EQ(hitNames(), QStringList{QStringLiteral("Nola field")});
    QTest::mouseClick(row(QStringLiteral("place-hit-0")), Qt::LeftButton);
    pump();
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].kind, QStringLiteral("Landing site"));
    EXPECT_EQ(box->field()->text(), QStringLiteral("Nola field"));
    ASSERT_EQ(box->recent().size(), 1);
    EXPECT_EQ(box->recent()[0].query, QStringLiteral("no"));

    // The same hit again: still one entry, with the later query and time.
    box->field()->setFocus();
    // The field still holds "Nola field" from the pick; with everything selected, the typing
    // replaces it instead of being appended.
    box->field()->selectAll();
    QTest::keyClicks(box->field(), QStringLiteral("nola"));
    clock.advance(PlaceSearchBox::debounceMillis);
    pump();
    // Four letters also ask the server, unlike the two before, so this is the test's first
    // request. The empty answer leaves the local hit alone in the list.
    geocoder.answer(0, JsonObject{{"places", JsonArray{}}});
    QTest::mouseClick(row(QStringLiteral("place-hit-0")), Qt::LeftButton);
    pump();
    ASSERT_EQ(box->recent().size(), 1);
    EXPECT_EQ(box->recent()[0].query, QStringLiteral("nola"));
    // The entry carries the time of the later pick, read from the manual clock, and not the time
    // at which the place was first noted.
    EXPECT_EQ(box->recent()[0].at.toMSecsSinceEpoch(), clock.nowMillis());

    // Empty and focused: the recent picks; one letter hides them; so does the coordinate panel.
    box->field()->setFocus();
    box->field()->clear();
    QTest::keyClick(box->field(), Qt::Key_Backspace);
    pump();
    EXPECT_TRUE(box->recentShown());
    ASSERT_NE(row(QStringLiteral("place-history-0")), nullptr);
    QTest::keyClicks(box->field(), QStringLiteral("x"));
    pump();
    EXPECT_FALSE(box->recentShown());
    EXPECT_EQ(row(QStringLiteral("place-history-0")), nullptr);
    QTest::keyClick(box->field(), Qt::Key_Backspace);
    pump();
    EXPECT_TRUE(box->recentShown());
    QTest::mouseClick(box->findChild<QToolButton*>(QStringLiteral("place-search-coords")), Qt::LeftButton);
    pump();
    EXPECT_TRUE(box->coordinatesOpen());
    EXPECT_FALSE(box->recentShown());
    // The same button closes the panel again, so the recent list can return with the focus.
    QTest::mouseClick(box->findChild<QToolButton*>(QStringLiteral("place-search-coords")), Qt::LeftButton);
    pump();

    // A tap on a recent pick picks it again with its own query.
    box->field()->setFocus();
    pump();
    QTest::mouseClick(row(QStringLiteral("place-history-0")), Qt::LeftButton);
    pump();
    // Two picks came from the hits and the third from the recent list. The third needs no new
    // search, as name and point are kept in the entry.
    ASSERT_EQ(picks.size(), 3u);
    EXPECT_EQ(picks[2].name, QStringLiteral("Nola field"));
    EXPECT_EQ(picks[2].point, (GeoPoint{40.93, 14.53}));

    // Remove, then clear all.
    box->field()->clear();
    box->field()->setFocus();
    pump();
    QTest::mouseClick(box->findChild<QToolButton*>(QStringLiteral("place-history-remove-0")), Qt::LeftButton);
    pump();
    EXPECT_TRUE(box->recent().isEmpty());
    // Removing the last entry removes the stored value as a whole, rather than leaving an empty
    // list behind.
    EXPECT_FALSE(store.repo->metaText(SearchHistory::metaKey));
}

TEST_F(PlaceSearchBoxTest, RecentPicksWithoutFocusAndClearAll)
{
    SearchEntry e{QStringLiteral("q"), QStringLiteral("Salerno"), QStringLiteral("Base"), QStringLiteral("Base"), {40.62, 14.92},
                  QDateTime::fromMSecsSinceEpoch(searchBoxNow - 1000, Qt::UTC)};
    // The entry is stored before the box is opened, so the box has something to show at once,
    // without focus or typing.
    SearchHistory::add(*store.repo, e, searchBoxNow);
    open({.recentWithoutFocus = true});
    EXPECT_FALSE(box->field()->hasFocus());
    EXPECT_TRUE(box->recentShown());
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("place-history-clear")), Qt::LeftButton);
    pump();
    EXPECT_TRUE(box->recent().isEmpty());
    EXPECT_FALSE(store.repo->metaText(SearchHistory::metaKey));
    EXPECT_EQ(box->findChild<QWidget*>(QStringLiteral("place-history")), nullptr);
}

TEST_F(PlaceSearchBoxTest, TheCoordinatePanelPicksWithTheNotationItReports)
{
    std::function<void(const GeoPoint&, const QString&)> report;
    // The factory is set for this repo before the box opens its panel. It keeps the callback it is
    // given, so the test can report a position directly with no real input fields.
    PlaceSearchBox::coordinatePanel(*store.repo) = [&](std::function<void(const GeoPoint&, const QString&)> r) {
        report = std::move(r);
        return new QWidget;
    };
    open();
    QTest::mouseClick(box->findChild<QToolButton*>(QStringLiteral("place-search-coords")), Qt::LeftButton);
    pump();
    ASSERT_TRUE(report);
    // The test returned a plain widget without a name, so finding it under this name shows that
    // the box named it and took it in as a child.
    EXPECT_NE(box->findChild<QWidget*>(QStringLiteral("place-search-coordinate-panel")), nullptr);
    report({41.9, 12.5}, QStringLiteral("decimal degrees"));
    pump();
    ASSERT_EQ(picks.size(), 1u);
    // The notation appears in brackets, but the position is still written in the usual ddm format.
    // Reporting also picks at once and closes the panel.
    EXPECT_EQ(picks[0].display,
              QStringLiteral("Coordinates (decimal degrees) \u00b7 ") + GeoFormats::format({41.9, 12.5}, GeoFormat::ddm));
    EXPECT_FALSE(box->coordinatesOpen());
}

TEST(SearchHistory, OnePerPlaceByExactNameAndNearlyTheSamePoint)
{
    ShellTest::Store s;
    // The query and the time both come from at, so "q2" in the list shows which of two equal picks
    // survived.
    const auto pick = [&](const char* name, double lat, std::int64_t at) {
        return SearchHistory::add(*s.repo,
                                  SearchEntry{QStringLiteral("q%1").arg(at), QString::fromUtf8(name), {}, QStringLiteral("Place"), {lat, 9.0},
                                              QDateTime::fromMSecsSinceEpoch(searchBoxNow + at, Qt::UTC)},
                                  searchBoxNow + at);
    };
    pick("X", 45.0, 1);
    QList<SearchEntry> list = pick("X", 45.0, 2);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].query, QStringLiteral("q2"));
    EXPECT_EQ(pick("X", 45.00002, 3).size(), 2); // 0.00002° apart: another place
    list = pick("x", 45.0, 4);                    // names differ in case
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].name, QStringLiteral("x"));
    // Loading gives the same entries in the same order as the last add returned, so the list is
    // stored and not merely held in memory.
    EXPECT_EQ(SearchHistory::load(*s.repo, searchBoxNow + 5), list);

    // The 41st place pushes out the oldest.
    for (int i = 0; i < 40; ++i) list = pick("many", 10 + i, 10 + i);
    // Three older entries were there before the loop, and 40 more would make 43. All three are
    // pushed out, leaving latitudes 10 to 49 with the newest first. The shared name does not merge
    // them because the points differ.
    ASSERT_EQ(list.size(), 40);
    EXPECT_EQ(list.back().point.lat, 10);
    EXPECT_EQ(list.front().point.lat, 49);

    // Removing the only entry leaves no key.
    SearchHistory::clear(*s.repo);
    // The history was cleared just before, so this is the only entry; remove() is then given the
    // entry exactly as add returned it.
    list = pick("only", 1, 100);
    EXPECT_TRUE(SearchHistory::remove(*s.repo, list[0], searchBoxNow + 100).isEmpty());
    EXPECT_FALSE(s.repo->metaText(SearchHistory::metaKey));
}

TEST(SearchHistory, TypedCoordinatesNotedOnlyWhenTheyMakeAPosition)
{
    ShellTest::Store s;
    struct Case {
        QString label;
        double lat, lon;
        bool noted;
    };
    // The first three fail for latitude beyond 90, longitude beyond -180, and a value that is not
    // a number. The fourth stands exactly on both limits and must be kept, so the limits are
    // inclusive. The last has no label.
    for (const Case& c : std::vector<Case>{{QStringLiteral("fix"), 91, 0, false},
                                           {QStringLiteral("fix"), 10, -180.5, false},
                                           {QStringLiteral("fix"), std::nan(""), 0, false},
                                           {QStringLiteral("landing site"), 90, -180, true},
                                           {QString(), 41.9, 12.5, true}}) {
        // Cleared for each case, so an entry from an earlier case cannot pass for this one.
        SearchHistory::clear(*s.repo);
        SearchHistory::noteCoordinates(*s.repo, c.label, c.lat, c.lon, searchBoxNow);
        const QList<SearchEntry> list = SearchHistory::load(*s.repo, searchBoxNow);
        ASSERT_EQ(list.size(), c.noted ? 1 : 0) << c.lat << ' ' << c.lon;
        if (!c.noted) continue;
        const SearchEntry& e = list[0];
        EXPECT_EQ(e.name, QString::number(c.lat, 'f', 5) + QStringLiteral(", ") + QString::number(c.lon, 'f', 5));
        // A label appears in brackets, as in "Coordinates (landing site)"; without one the
        // brackets are left out altogether, not left empty.
        const QString via = c.label.isEmpty() ? QString() : QStringLiteral(" (") + c.label + u')';
        EXPECT_EQ(e.description, QStringLiteral("Coordinates") + via + QStringLiteral(" \u00b7 ") +
                                     GeoFormats::format({c.lat, c.lon}, GeoFormat::ddm));
        EXPECT_EQ(e.kind, QStringLiteral("Coordinates"));
        // Nothing was searched for, so the entry has no query, unlike coordinates typed into the
        // search box.
        EXPECT_TRUE(e.query.isEmpty());
        EXPECT_EQ(e.at.toMSecsSinceEpoch(), searchBoxNow);
    }
}
