/*
 * Checks how recordings of one flight are grouped and reduced to one time per event, and the
 * calculations around that: impossible speeds, landing sites near a fix, arrows along a track and
 * the values of a flight leg. Tests that need records fill a FlightStore of their own and hand its
 * lookup to the code under test, so no records pass from one test to the next. Grouping by
 * helicopter and time gap comes first, the time of an event is then settled among the group's
 * members, and the leg values build on those merged times.
 */
#include "flight/flight_merge.h"
#include "flight/flight_plausibility.h"

#include "support/flight_records_fixture.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace FlightFixture;

namespace {

// Keeps the order of the list, so comparing the result with a QStringList checks the sorting of a
// group as well as its members.
QStringList idsOf(const std::vector<FlightLog>& logs)
{
    QStringList ids;
    for (const FlightLog& log : logs) ids << log.id();
    return ids;
}

// One recording of helicopter h1 from `from` to `to` (engine on and off).
FlightLog span(FlightStore& store, const QString& id, const QDateTime& from, const QDateTime& to,
               const QString& helicopter = "h1")
{
    return store.flight(id, FlightStore::times({{FlightEvent::engineOn, from}, {FlightEvent::engineOff, to}})
                                + FieldChanges{{"helicopterId", toJson(helicopter)}});
}

// Stores a recording whose only time is a take-off, so its start and end are the same instant. The
// helicopter is fixed to h1, which lets recordings in one store join a group whenever their
// take-offs are close enough.
FlightLog takeoffAt(FlightStore& store, const QString& id, const QDateTime& at, bool handSet = false,
                    FieldChanges extra = {})
{
    // The named list keeps its array alive until the function returns, so it can still be read
    // while the return expression is evaluated.
    std::initializer_list<FlightEvent> hand = {FlightEvent::takeoff};
    return store.flight(id, (handSet ? FlightStore::times({{FlightEvent::takeoff, at}}, hand)
                                     : FlightStore::times({{FlightEvent::takeoff, at}}))
                                + FieldChanges{{"helicopterId", "h1"}} + extra);
}

} // namespace

TEST(FlightMergeTest, GroupsRecordingsWithinTenMinutes)
{
    FlightStore store;
    const FlightLog first = span(store, "flightLog:a", local(8, 0), local(8, 40));
    // Starts 8 minutes after the first recording ends, inside the ten minutes allowed.
    span(store, "flightLog:b", local(8, 48), local(9, 30));
    EXPECT_EQ(idsOf(FlightMerge::of(store.lookup, first).recordings()), (QStringList{"flightLog:a", "flightLog:b"}));

    FlightStore apart;
    const FlightLog early = span(apart, "flightLog:a", local(8, 0), local(8, 40));
    // Starts 11 minutes after the early recording ends, one minute too late to join it.
    const FlightLog late = span(apart, "flightLog:c", local(8, 51), local(9, 30));
    // Lies between the two h1 recordings with a minute to spare on either side. It would chain
    // them if the helicopter were ignored.
    span(apart, "flightLog:other", local(8, 41), local(8, 50), "h2");
    EXPECT_EQ(idsOf(FlightMerge::of(apart.lookup, early).recordings()), QStringList{"flightLog:a"});

    // A third recording bridging both chains all three, whichever one the group starts from.
    span(apart, "flightLog:bridge", local(8, 35), local(8, 55));
    EXPECT_EQ(idsOf(FlightMerge::of(apart.lookup, late).recordings()),
              (QStringList{"flightLog:a", "flightLog:bridge", "flightLog:c"}));
}

// The gap has to be measured from the latest end reached so far, not from the end of the recording
// just before. The late recording ends at 11:10, yet the one starting at 12:05 still belongs,
// because the long recording runs until 12:00.
TEST(FlightMergeTest, ChainsAcrossLongRecordingsAndKeepsTheOrderOfEqualStarts)
{
    FlightStore store;
    span(store, "flightLog:long", local(6, 0), local(12, 0));
    const FlightLog inside = span(store, "flightLog:inside", local(7, 0), local(7, 20));
    const FlightLog twin = span(store, "flightLog:twin", local(7, 0), local(7, 30));
    span(store, "flightLog:late", local(11, 0), local(11, 10));
    span(store, "flightLog:after", local(12, 5), local(12, 30));
    span(store, "flightLog:chained", local(12, 38), local(12, 50));
    span(store, "flightLog:edge", local(13, 0), local(13, 10)); // exactly ten minutes on
    // Starts 11 minutes after the edge recording ends, so the chain stops before it.
    span(store, "flightLog:apart", local(13, 21), local(13, 40));
    span(store, "flightLog:other", local(7, 0), local(7, 20), "h2");
    span(store, "flightLog:before", local(5, 40), local(5, 52));
    // Ends 20 minutes before the next recording starts, so the chain does not reach back to it.
    span(store, "flightLog:early", local(5, 0), local(5, 20));

    const QStringList chain{"flightLog:before", "flightLog:long", "flightLog:inside", "flightLog:twin",
                            "flightLog:late",   "flightLog:after", "flightLog:chained", "flightLog:edge"};
    // Reads the recordings once for several groupings. The overload taking the lookup must give
    // the same answer, which the two checks below compare.
    const FlightMerge::Candidates candidates(store.lookup);
    EXPECT_EQ(idsOf(FlightMerge::of(candidates, inside).recordings()), chain);
    EXPECT_EQ(idsOf(FlightMerge::of(store.lookup, inside).recordings()), chain);
    // Equal first times keep the recording the group starts from ahead.
    QStringList fromTwin = chain;
    // Positions 2 and 3 are inside and twin, which both start at 7:00.
    fromTwin.swapItemsAt(2, 3);
    EXPECT_EQ(idsOf(FlightMerge::of(candidates, twin).recordings()), fromTwin);
    // Every member of the chain finds the same group.
    for (const QString id : {"flightLog:edge", "flightLog:before", "flightLog:late"}) {
        const FlightLog member(*store.lookup.get(id));
        EXPECT_EQ(idsOf(FlightMerge::of(candidates, member).recordings()).size(), chain.size()) << id.toStdString();
    }
    const FlightLog apart(*store.lookup.get("flightLog:apart"));
    EXPECT_EQ(idsOf(FlightMerge::of(candidates, apart).recordings()), QStringList{"flightLog:apart"});
}

TEST(FlightMergeTest, ReadsOnlyTheDaysAroundYetFindsTheWholeChain)
{
    // Across midnight, a recording of a whole day, one of nine days and a chain that grows past
    // the days the first recording touches: the store's answer is the one of all recordings.
    const auto utc = [](int day, int hour, int minute) { return QDateTime(QDate(2024, 5, day), QTime(hour, minute), QTimeZone::utc()); };
    FlightStore store;
    span(store, "flightLog:night", utc(1, 23, 30), utc(2, 0, 10));
    span(store, "flightLog:day", utc(2, 0, 15), utc(2, 23, 55));
    span(store, "flightLog:next", utc(3, 0, 2), utc(3, 0, 30));
    // Nine days long, so the recording that follows it starts far from the day on which this one
    // began. A search limited to start times near the last recording would miss one of the two.
    span(store, "flightLog:week", utc(3, 0, 35), utc(12, 6, 0));
    span(store, "flightLog:after", utc(12, 6, 5), utc(12, 6, 50));
    // Starts 15 minutes after the previous recording ends and so forms a group of its own. The one
    // ending at 23:10 on the first day is likewise 20 minutes short of the chain.
    span(store, "flightLog:alone", utc(12, 7, 5), utc(12, 7, 30));
    span(store, "flightLog:before", utc(1, 20, 0), utc(1, 23, 10));
    span(store, "flightLog:other", utc(2, 0, 0), utc(2, 1, 0), "h2");
    // Built after the last record is stored, since it serves as the reference holding the complete
    // set of recordings.
    const FlightMerge::Candidates all(store.lookup);
    const QStringList chain{"flightLog:night", "flightLog:day", "flightLog:next", "flightLog:week", "flightLog:after"};
    for (const QString id : {"flightLog:night", "flightLog:next", "flightLog:after", "flightLog:alone", "flightLog:before"}) {
        const FlightLog member(*store.lookup.get(id));
        const QStringList found = idsOf(FlightMerge::of(store.lookup, member).recordings());
        EXPECT_EQ(found, idsOf(FlightMerge::of(all, member).recordings())) << id.toStdString();
        // The comparison above would also pass if both ways of reading made the same mistake, so
        // the result is checked against the written-out chain too.
        EXPECT_EQ(found, chain.contains(id) ? chain : QStringList{id}) << id.toStdString();
    }
}

TEST(FlightMergeTest, RecordingsWithoutHelicopterOrTimeStayAlone)
{
    FlightStore store;
    span(store, "flightLog:a", local(8, 0), local(8, 40));
    // Covers exactly the same time as the first recording, so only the empty helicopter id can
    // keep them apart.
    const FlightLog noHelicopter = span(store, "flightLog:b", local(8, 0), local(8, 40), "");
    const FlightLog noTime = store.flight("flightLog:c", FieldChanges{{"helicopterId", "h1"}});
    EXPECT_EQ(FlightMerge::of(store.lookup, noHelicopter).recordings().size(), 1u);
    EXPECT_EQ(FlightMerge::of(store.lookup, noTime).recordings().size(), 1u);
    // With no time to merge the result is an empty optional, not an invalid or default date.
    EXPECT_FALSE(FlightMerge::of(store.lookup, noTime).time(FlightEvent::takeoff));
}

TEST(FlightMergeTest, TwoCrewRecordingsWithOneOutlier)
{
    // Pilot and technician both recorded the flight. Their take-offs agree; the technician
    // pressed engine off only when leaving the helicopter half an hour later.
    FlightStore store;
    // Engine off carries no auto flag here or in the other recording, so both values count as set
    // by hand and compete with each other. The landing is flagged only here, which lets the other
    // recording's value win.
    const FlightLog pilot = store.flight("flightLog:pilot", FieldChanges{
        {"helicopterId", "h1"}, {"recordedBy", "u-pilot"},
        {"t.engineOn", toJson(iso(local(10, 0, 0)))}, {"auto.engineOn", true},
        {"t.takeoff", toJson(iso(local(10, 5, 0)))}, {"auto.takeoff", true},
        {"t.landing", toJson(iso(local(10, 45, 0)))}, {"auto.landing", true},
        {"t.engineOff", toJson(iso(local(10, 50, 0)))}});
    store.flight("flightLog:tcm", FieldChanges{
        {"helicopterId", "h1"}, {"recordedBy", "u-tcm"},
        {"t.engineOn", toJson(iso(local(10, 0, 40)))}, {"auto.engineOn", true},
        {"t.takeoff", toJson(iso(local(10, 5, 20)))}, {"auto.takeoff", true},
        {"t.landing", toJson(iso(local(10, 44, 10)))},
        {"t.engineOff", toJson(iso(local(11, 20, 0)))}});
    const FlightMerge merge = FlightMerge::of(store.lookup, pilot);
    ASSERT_EQ(merge.recordings().size(), 2u);

    // The take-offs are 20 seconds apart, so both agree and their mean is taken: 10:05:00 and
    // 10:05:20 give 10:05:10.
    EXPECT_EQ(merge.time(FlightEvent::takeoff), local(10, 5, 10));
    EXPECT_TRUE(merge.outliers(FlightEvent::takeoff).empty());
    EXPECT_EQ(merge.agreeing(FlightEvent::takeoff), 2);
    // The pilot's landing is automatic, the technician's typed: the typed one holds.
    EXPECT_EQ(merge.time(FlightEvent::landing), local(10, 44, 10));
    EXPECT_TRUE(merge.outliers(FlightEvent::landing).empty());
    EXPECT_EQ(merge.agreeing(FlightEvent::landing), 1);
    // Of two disagreeing times the later is the median: the earlier one is the outlier.
    EXPECT_EQ(merge.time(FlightEvent::engineOff), local(11, 20, 0));
    EXPECT_EQ(idsOf(merge.outliers(FlightEvent::engineOff)), QStringList{"flightLog:pilot"});
    EXPECT_EQ(merge.agreeing(FlightEvent::engineOff), 1);
    // Block off falls back to engine on in both.
    EXPECT_EQ(merge.time(FlightEvent::blockOff), local(10, 0, 20));
}

TEST(FlightMergeTest, MedianMeanAndOutliersOfThreeRecordings)
{
    FlightStore store;
    const FlightLog a = takeoffAt(store, "flightLog:a", local(10, 0));
    takeoffAt(store, "flightLog:b", local(10, 1));
    takeoffAt(store, "flightLog:c", local(10, 10));
    const FlightMerge merge = FlightMerge::of(store.lookup, a);
    // The median is 10:01. The take-off at 10:10 is nine minutes from it and drops out, and the
    // mean of the remaining 10:00 and 10:01 is 10:00:30.
    EXPECT_EQ(merge.time(FlightEvent::takeoff), local(10, 0, 30));
    EXPECT_EQ(idsOf(merge.outliers(FlightEvent::takeoff)), QStringList{"flightLog:c"});
    EXPECT_EQ(merge.agreeing(FlightEvent::takeoff), 2);

    // Exactly 120 s from the median still agrees.
    FlightStore edge;
    const FlightLog x = takeoffAt(edge, "flightLog:x", local(10, 0));
    takeoffAt(edge, "flightLog:y", local(10, 2));
    takeoffAt(edge, "flightLog:z", local(10, 4));
    EXPECT_EQ(FlightMerge::of(edge.lookup, x).agreeing(FlightEvent::takeoff), 3);
    EXPECT_EQ(FlightMerge::of(edge.lookup, x).time(FlightEvent::takeoff), local(10, 2));
    // Lopsided, so the mean tells whether the time exactly 120 s away was counted.
    FlightStore lopsided;
    const FlightLog p = takeoffAt(lopsided, "flightLog:p", local(10, 0));
    takeoffAt(lopsided, "flightLog:q", local(10, 2));
    takeoffAt(lopsided, "flightLog:r", local(10, 3));
    // The median is 10:02. Offsets of 0, 120 and 180 seconds average to 100, hence 10:01:40.
    // Without the first recording the mean would be 10:02:30.
    EXPECT_EQ(FlightMerge::of(lopsided.lookup, p).time(FlightEvent::takeoff), local(10, 1, 40));
    EXPECT_TRUE(FlightMerge::of(lopsided.lookup, p).outliers(FlightEvent::takeoff).empty());
}

// Precedence comes before the median: a primary recording beats a hand-set time, and a hand-set
// time beats automatic ones, however many of those agree.
TEST(FlightMergeTest, HandSetTimesAndPrimaryRecordingsWin)
{
    FlightStore store;
    const FlightLog a = takeoffAt(store, "flightLog:a", local(10, 0, 0));
    takeoffAt(store, "flightLog:b", local(10, 0, 30));
    takeoffAt(store, "flightLog:c", local(10, 7, 0), true);
    const FlightMerge merge = FlightMerge::of(store.lookup, a);
    EXPECT_EQ(merge.time(FlightEvent::takeoff), local(10, 7, 0));
    // Automatic times are not listed as outliers beside a hand-set one.
    EXPECT_TRUE(merge.outliers(FlightEvent::takeoff).empty());

    takeoffAt(store, "flightLog:d", local(10, 1, 0), false, FieldChanges{{"primary", true}});
    // The group is formed again because a recording was added to the store since the first merge.
    const FlightMerge withPrimary = FlightMerge::of(store.lookup, a);
    EXPECT_EQ(withPrimary.time(FlightEvent::takeoff), local(10, 1, 0));
    // Two automatic take-offs lie within a minute of the primary one but are not counted, since
    // only times of the winning rank are compared.
    EXPECT_EQ(withPrimary.agreeing(FlightEvent::takeoff), 1);
}

TEST(FlightPlausibilityTest, FlagsSpeedsNoHelicopterFlies)
{
    FlightStore store;
    store.site("site-a", "Alpha", {46.0, 11.0}, FieldChanges{{"code", "ALP"}});
    // Turns metres into degrees of latitude: the earth's diameter times pi over 360 is about
    // 111,195 m per degree, and a nautical mile is 1852 m. Moving due north keeps the longitude
    // out of the sum.
    const GeoPoint tenNmNorth{46.0 + 10 * 1852 / (12'742'000.0 * std::numbers::pi / 360.0), 11.0};
    TrackPoint landing;
    landing.lat = tenNmNorth.lat;
    landing.lon = tenNmNorth.lon;
    const FlightLog fast = store.flight("flightLog:fast", FieldChanges{
        {"t.takeoff", toJson(iso(local(10, 0)))}, {"site.takeoff", "site-a"},
        {"t.landing", toJson(iso(local(10, 2)))}, {"p.landing", landing.toPlace()}});
    const auto impossible = FlightPlausibility::check(store.lookup, fast);
    ASSERT_TRUE(impossible);
    // The departure shows the site's code rather than its name. The landing has no site, so its
    // position is written instead.
    EXPECT_EQ(impossible->title(), QString::fromUtf8("Impossible flight: ALP → ") + formatPosition(tenNmNorth));
    // Ten miles in two minutes are five miles a minute, or 300 kt.
    EXPECT_EQ(impossible->body(), "10.0 nm in 2 min is 300 kt; the normal cruise speed is 120 kt. Nothing was "
                                  "changed: correct the times if they are wrong.");
    EXPECT_EQ(impossible->seconds, 120);

    TrackPoint near = landing;
    near.lat = 46.0 + 0.9 * 1852 / 111'195.0;
    const FlightLog hop = store.flight("flightLog:hop", FieldChanges{
        {"t.takeoff", toJson(iso(local(10, 0)))}, {"site.takeoff", "site-a"},
        {"t.landing", toJson(iso(local(10, 0, 5)))}, {"p.landing", near.toPlace()}});
    // 0.9 nm in 5 seconds would be 648 kt, yet nothing is reported: over so short a distance the
    // speed alone is not taken as proof of a wrong time.
    EXPECT_FALSE(FlightPlausibility::check(store.lookup, hop));

    const FlightLog noLanding = store.flight("flightLog:open", FieldChanges{
        {"t.takeoff", toJson(iso(local(10, 0)))}, {"site.takeoff", "site-a"}});
    EXPECT_FALSE(FlightPlausibility::check(store.lookup, noLanding));
}

TEST(FlightPlausibilityTest, ShortImpossibleHopsReadInSeconds)
{
    ImpossibleFlight flight{.from = "A", .to = "B", .distanceNm = 2.04, .seconds = 25, .speedKt = 293.8};
    // The distance is cut to one decimal and the speed rounded to whole knots, so 293.8 reads 294.
    // Only the first 22 characters are compared, which leaves the rest of the sentence free to
    // change.
    EXPECT_EQ(flight.body().left(22), "2.0 nm in 25 s is 294 ");
}

TEST(SiteMatchTest, ReachIsTheRadiusPlusTheFixAccuracy)
{
    FlightStore store;
    const GeoPoint airport{46.0, 11.0};
    store.site("apt", "Airport", airport, FieldChanges{{"kind", "airport"}});
    const auto sites = LandingSiteLookups::landingSites(store.lookup);
    // Places a fix the given distance due north of the airport. An empty accuracy stands for a fix
    // that reported none.
    const auto fixAt = [&](double metresNorth, std::optional<double> accuracy) {
        TrackPoint fix;
        fix.lat = airport.lat + metresNorth / (12'742'000.0 * std::numbers::pi / 360.0);
        fix.lon = airport.lon;
        fix.acc = accuracy;
        return fix;
    };
    EXPECT_TRUE(SiteMatch::at(fixAt(2550, 80), sites).nearest());
    EXPECT_FALSE(SiteMatch::at(fixAt(2550, std::nullopt), sites).nearest());
    // The accuracy counts only up to a cap. The first check shows a radius of at least 2470 m, so
    // the full 300 m would reach 2770 m and match here. The next check shows that part of it still
    // counts.
    EXPECT_FALSE(SiteMatch::at(fixAt(2650, 300), sites).nearest());
    EXPECT_TRUE(SiteMatch::at(fixAt(2590, 300), sites).nearest());

    // A radius of 0 is a real value and is not replaced by a default: the pad is then reached
    // through the accuracy alone, at 5 m with 10 m accuracy but not at 15 m.
    store.site("pad", "Pad", airport, FieldChanges{{"radius", 0}});
    // The sites are read again, because the earlier list was taken before the pad existed.
    const auto both = LandingSiteLookups::landingSites(store.lookup);
    EXPECT_EQ(SiteMatch::at(fixAt(5, 10), both).matches().size(), 2u);
    EXPECT_EQ(SiteMatch::at(fixAt(15, 10), both).matches().size(), 1u);
    // At the same distance the smaller reach comes first.
    EXPECT_EQ(SiteMatch::at(fixAt(5, 10), both).nearest()->id(), "pad");
}

TEST(SiteMatchTest, FieldsNameTheNearestSiteAndClearTheChoice)
{
    FlightStore store;
    store.site("near", "Near", {46.0, 11.0});
    store.site("far", "Far", {46.001, 11.0});
    TrackPoint fix;
    // About 22 m from the near site and 89 m from the far one.
    fix.lat = 46.0002;
    fix.lon = 11.0;
    const auto sites = LandingSiteLookups::landingSites(store.lookup);
    const FieldChanges fields = SiteMatch::at(fix, sites).fields(FlightEvent::landing);
    EXPECT_EQ(*fields.find(u"site.landing"), Json("near"));
    // The null is written on purpose, so that applying the fields removes a pending choice of site
    // instead of leaving it in place.
    EXPECT_TRUE(fields.find(u"siteAsk.landing")->is_null());

    fix.lat = 47;
    const FieldChanges none = SiteMatch::at(fix, sites).fields(FlightEvent::landing);
    // With no site in reach the key is still present and holds null, so a site stored earlier is
    // cleared. The assertion also guards the dereference that follows.
    ASSERT_TRUE(none.contains(u"site.landing"));
    EXPECT_TRUE(none.find(u"site.landing")->is_null());
}

TEST(SiteMatchTest, OverlappingSites)
{
    FlightStore store;
    store.site("a", "A", {46.0, 11.0});                                 // 250 m
    store.site("b", "B", {46.0 + 400 / 111'195.0, 11.0});               // 250 m, 400 m away
    store.site("c", "C", {46.0 + 600 / 111'195.0, 11.0}, FieldChanges{{"kind", "base"}}); // 400 m
    store.site("d", "D", {46.1, 11.0});
    const auto sites = LandingSiteLookups::landingSites(store.lookup);
    const auto ids = [](const std::vector<LandingSite>& list) {
        QStringList out;
        for (const LandingSite& site : list) out << site.id();
        return out;
    };
    const auto site = [&](const char* id) { return LandingSite(*store.lookup.get(QString::fromLatin1(id))); };
    // Sites overlap when their radii together exceed the distance: 250 + 250 is more than 400 m,
    // and 250 + 400 more than 600 m. The site itself is left out although it is in the list.
    EXPECT_EQ(ids(overlappingSites(site("a"), sites)), (QStringList{"b", "c"}));
    EXPECT_TRUE(overlappingSites(site("d"), sites).empty());
    // A site with a name but no position has nothing to measure from, so it overlaps with none.
    store.lookup.patch("landingSite", "e", FieldChanges{{"name", "E"}});
    EXPECT_TRUE(overlappingSites(site("e"), sites).empty());
}

TEST(TrackArrowsTest, FourArrowsAlongAStraightTrack)
{
    // Degrees of latitude per metre, used both to lay out the track and to turn the results back
    // into metres.
    const double metre = 1 / (12'742'000.0 * std::numbers::pi / 360.0);
    std::vector<TrackPoint> track;
    for (int i = 0; i < 4; ++i) {
        TrackPoint fix;
        fix.lat = 46.0 + i * 20 * metre;
        fix.lon = 11.0;
        track.push_back(fix);
    }
    const auto arrows = TrackArrows::of(track);
    ASSERT_EQ(arrows.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // The track is 60 m long and the arrows sit at its fifths: 12, 24, 36 and 48 m. None falls
        // on a fix, so positions are interpolated between neighbours.
        EXPECT_NEAR((arrows[i].at.lat - 46.0) / metre, 12.0 * (i + 1), 1e-6) << i;
        EXPECT_NEAR(arrows[i].heading, 0, 1e-9);
    }

    std::vector<TrackPoint> shortTrack(track.begin(), track.begin() + 3);
    EXPECT_TRUE(TrackArrows::of(shortTrack).empty()); // 40 m
    // Five fixes on one spot with a single jump of 3 m, as from a parked helicopter, must draw no
    // arrows.
    std::vector<TrackPoint> jitter(5, track.front());
    jitter[2].lat += 3 * metre;
    EXPECT_TRUE(TrackArrows::of(jitter).empty());
}

TEST(TrackArrowsTest, BearingsRunFromZeroToThreeSixty)
{
    // The bearing is the one at the start of a great circle, which leaves slightly north of due
    // east at this latitude, hence 89.64 and not 90.
    EXPECT_NEAR(TrackArrows::bearing({46, 11}, {46, 12}), 89.64, 0.01);
    EXPECT_NEAR(TrackArrows::bearing({46, 11}, {45, 11}), 180, 1e-9);
    EXPECT_NEAR(TrackArrows::bearing({46, 11}, {46, 10}), 270.36, 0.01);
    // A hair west of north must come out just below 360, not as a small negative angle.
    EXPECT_NEAR(TrackArrows::bearing({0, 0}, {1, -1e-9}), 360, 1e-6);
}

TEST(FlightLogLegTest, LegValuesFromTheMergedTimesAndThisRecordingsPlaces)
{
    FlightStore store;
    store.site("base", "Base Bolzano", {46.46, 11.33}, FieldChanges{{"code", "BZ"}, {"kind", "base"}});
    TrackPoint blockOff;
    blockOff.lat = 46.4601;
    blockOff.lon = 11.3301;
    TrackPoint landing;
    landing.lat = 46.5;
    landing.lon = 11.25;
    const FlightLog mine = store.flight("flightLog:mine", FieldChanges{
        {"helicopterId", "h1"},
        {"t.engineOn", toJson(iso(local(9, 55)))}, {"site.engineOn", "base"}, {"p.engineOn", blockOff.toPlace()},
        {"t.takeoff", toJson(iso(local(10, 0)))}, {"auto.takeoff", true},
        {"t.landing", toJson(iso(local(10, 30)))}, {"auto.landing", true}, {"p.landing", landing.toPlace()}});
    store.flight("flightLog:theirs", FieldChanges{
        {"helicopterId", "h1"},
        {"t.takeoff", toJson(iso(local(10, 1)))}, {"auto.takeoff", true}});

    // Times come from the whole group, while places are read from the recording passed in.
    const FieldChanges values = FlightLogLeg::values(store.lookup, mine);
    QStringList keys;
    for (const auto& entry : values) keys << entry.first;
    // The order of the keys is checked as well. There is no entry for an event without a time,
    // such as engine off here.
    EXPECT_EQ(keys, (QStringList{"blockOff", "takeoff", "landing", "from", "to", "flightLogId"}));
    EXPECT_EQ(*values.find(u"blockOff"), Json("09:55"));
    // The merged take-off is the mean of 10:00 and 10:01, so 10:00:30. Seconds are dropped rather
    // than rounded, which would give 10:01.
    EXPECT_EQ(*values.find(u"takeoff"), Json("10:00"));
    EXPECT_EQ(*values.find(u"landing"), Json("10:30"));
    // The take-off has no place of its own, so the one stored with engine on is used, and the
    // site's code goes before the recorded position.
    EXPECT_EQ(*values.find(u"from"), Json("BZ"));
    EXPECT_EQ(*values.find(u"to"), toJson(formatPosition({46.5, 11.25})));
    EXPECT_EQ(*values.find(u"flightLogId"), Json("flightLog:mine"));

    // Without times, helicopter or places one value remains, and the place name is an empty
    // string.
    const FlightLog bare = store.flight("flightLog:bare", FieldChanges{{"recordedBy", "u"}});
    const FieldChanges only = FlightLogLeg::values(store.lookup, bare);
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(FlightLogLeg::placeName(store.lookup, bare, FlightEvent::takeoff), "");
}
