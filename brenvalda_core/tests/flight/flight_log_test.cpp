/*
 * Checks how a recorded flight is read from its stored fields and how the patches that change it
 * are built. Track fixes are packed as short rows in numbered chunks, event places as small
 * objects, and times as UTC texts. A flight log is a view on the store: patches are returned to
 * the caller, and once they are applied a log obtained earlier shows the new values. Several tests
 * rely on this and patch between two reads of the same log. The last ones cover the lists of
 * recordings and landing sites.
 */
#include "flight/flight_log.h"

#include "support/flight_records_fixture.h"
#include "support/flight_track_fixture.h"
#include "model/lookups.h"

#include <gtest/gtest.h>

#include <cmath>

using FlightFixture::utc;

namespace {

// Comparing serialized text also checks the order of keys and how numbers are written, which
// comparing values would let pass.
QByteArray text(const Json& value) { return JsonText::serialize(value); }

// Leaves the optional readings unset, so a test shows which of them it adds.
TrackPoint fixAt(const QDateTime& time, double lat, double lon)
{
    TrackPoint fix;
    fix.time = time;
    fix.lat = lat;
    fix.lon = lon;
    return fix;
}

} // namespace

TEST(FlightEventTest, KeysLabelsAndParsingFollowTheFlightOrder)
{
    QStringList keys, labels;
    for (FlightEvent event : allFlightEvents) {
        keys << key(event);
        labels << label(event);
        // Reading a key back has to give the same event, because stored field names such as
        // "t.takeoff" are built from these keys.
        EXPECT_EQ(tryParseFlightEvent(key(event)), event);
    }
    EXPECT_EQ(keys, (QStringList{"engineOn", "blockOff", "takeoff", "landing", "blockOn", "engineOff"}));
    EXPECT_EQ(labels, (QStringList{"Engine on", "Block off", "Takeoff", "Landing", "Block on", "Engine off"}));
    // Keys are matched with their exact case, and an empty text is no event.
    EXPECT_FALSE(tryParseFlightEvent("EngineOn"));
    EXPECT_FALSE(tryParseFlightEvent(""));
}

TEST(TrackPointRow, KeepsMillisecondsAndRoundsEachColumn)
{
    const QDateTime start = utc("2024-05-01T10:00:00.000Z");
    // The time is stored as seconds since the start of the flight: 83,456 ms become 83.456.
    TrackPoint fix = fixAt(start.addMSecs(83'456), 46.12345678, -11.98765432);
    fix.alt = 1234.56;
    fix.speed = 41.66;
    fix.course = 359.6;
    fix.acc = 4.4;
    fix.pressure = 1013.25;
    fix.accelPeak = 1.006;
    const Json row = fix.toRow(start);
    // Positions keep six decimals, speed and pressure one, the acceleration peak two, and
    // altitude, course and accuracy none. So 1013.25 becomes 1013.3 and 1.006 becomes 1.01.
    EXPECT_EQ(text(row), text(JsonText::parse(
        std::string_view("[83.456,46.123457,-11.987654,1235,41.7,360,4,1013.3,1.01]"))));

    const auto back = TrackPoint::fromRow(row, start);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->time, start.addMSecs(83'456));
    EXPECT_DOUBLE_EQ(back->lat, 46.123457);
    EXPECT_EQ(back->alt, 1235);
    // A course of 359.6 rounds up to 360 and is not turned into 0, so readers of a row have to
    // accept 360.
    EXPECT_EQ(back->course, 360);
}

TEST(TrackPointRow, DropsTrailingNullsButKeepsInnerOnes)
{
    const QDateTime start = utc("2024-05-01T10:00:00Z");
    TrackPoint onlyPosition = fixAt(start.addSecs(2), 46.5, 11.25);
    // Just the three required columns remain when no optional reading is set. The exponents are
    // how Boost.JSON writes doubles: 46.5 becomes 4.65E1.
    EXPECT_EQ(text(onlyPosition.toRow(start)), "[2E0,4.65E1,1.125E1]");

    TrackPoint withAccuracy = onlyPosition;
    withAccuracy.acc = 12;
    const Json row = withAccuracy.toRow(start);
    // Accuracy is the seventh column. The nulls for altitude, speed and course must stay in front
    // of it, since a row has no names and a value is known by its position alone. Pressure and
    // acceleration after it are dropped.
    ASSERT_EQ(row.as_array().size(), 7u);
    for (std::size_t i = 3; i < 6; ++i) EXPECT_TRUE(row.as_array()[i].is_null()) << i;
    EXPECT_EQ(row.as_array()[6], Json(12));

    const auto back = TrackPoint::fromRow(row, start);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->alt);
    EXPECT_FALSE(back->speed);
    EXPECT_EQ(back->acc, 12);
    EXPECT_FALSE(back->pressure);

    TrackPoint unknown = onlyPosition;
    // JSON has no NaN, so an unknown latitude is written as null. The next test shows that such a
    // row gives no fix when read.
    unknown.lat = std::nan("");
    EXPECT_TRUE(unknown.toRow(start).as_array()[1].is_null());
}

TEST(TrackPointRow, RowsThatDoNotReadGiveNoFix)
{
    const QDateTime start = utc("2024-05-01T10:00:00Z");
    // Time, latitude and longitude all have to be numbers. The samples are too short, hold text or
    // null in one of the three, or are no list at all.
    for (const char* bad : {"[1,2]", "[\"1\",2,3]", "[1,null,3]", "{\"a\":1}", "7", "[]"})
        EXPECT_FALSE(TrackPoint::fromRow(JsonText::parse(std::string_view(bad)), start)) << bad;
    // Optional members of the wrong kind read as absent.
    const auto fix = TrackPoint::fromRow(JsonText::parse(std::string_view("[1,2,3,\"x\",4]")), start);
    ASSERT_TRUE(fix);
    EXPECT_FALSE(fix->alt);
    // The unreadable altitude leaves its own column empty and does not shift the next one: 4 is
    // still the speed.
    EXPECT_EQ(fix->speed, 4);
}

TEST(TrackPointPlace, WritesKeysInOrderAndReadsBack)
{
    TrackPoint fix = fixAt(utc("2024-05-01T10:00:01.5Z"), 46.1234567, 11.0000004);
    fix.alt = 512.6;
    fix.acc = 7.5;
    fix.speed = 30;
    // The position is rounded to six decimals and altitude and accuracy to whole numbers: 512.6
    // becomes 513 and 7.5 becomes 8. Speed has no key in a place, so it is lost on the way back.
    EXPECT_EQ(text(fix.toPlace()),
              R"({"lat":4.6123457E1,"lon":1.1E1,"alt":5.13E2,"acc":8E0,"at":"2024-05-01T10:00:01.500Z"})");
    const auto back = TrackPoint::fromPlace(fix.toPlace());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->time, fix.time);
    EXPECT_EQ(back->alt, 513);
    EXPECT_FALSE(back->speed);

    TrackPoint bare = fixAt(fix.time, 1, 2);
    // Readings that are not set get no key at all. In a row they would need a null to hold their
    // column.
    EXPECT_EQ(text(bare.toPlace()), R"({"lat":1E0,"lon":2E0,"at":"2024-05-01T10:00:01.500Z"})");
}

TEST(TrackPointPlace, NeedsNumericPositionAndDefaultsTheTime)
{
    // A latitude written as text is not converted: the whole place is refused, as it is when the
    // latitude is missing.
    EXPECT_FALSE(TrackPoint::fromPlace(JsonText::parse(std::string_view(R"({"lat":"1","lon":2})"))));
    EXPECT_FALSE(TrackPoint::fromPlace(JsonText::parse(std::string_view(R"({"lon":2})"))));
    EXPECT_FALSE(TrackPoint::fromPlace(Json(nullptr)));
    const auto noTime = TrackPoint::fromPlace(JsonText::parse(std::string_view(R"({"lat":1,"lon":2,"at":"soon"})")));
    ASSERT_TRUE(noTime);
    // An unreadable time does not cost the position. The fix gets the start of 1970 as its time,
    // so a caller has to treat that value as no time.
    EXPECT_EQ(noTime->time, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
}

// One degree is 1/360 of the circumference, 12,742,000 × pi / 360 or about 111,195 m. Opposite
// points are half the circumference apart, about 20,015 km.
TEST(FlightGeometry, HaversineOnTheMeanSphere)
{
    // One degree of latitude on a sphere of diameter 12,742 km.
    EXPECT_NEAR(distanceMetres({46, 11}, {47, 11}), 12'742'000.0 * std::numbers::pi / 360.0, 1e-6);
    // Two equal points have to give exactly 0, not a small rounding remainder.
    EXPECT_DOUBLE_EQ(distanceMetres({46, 11}, {46, 11}), 0);
    // Antipodes do not overflow the arc sine.
    EXPECT_NEAR(distanceMetres({0, 0}, {0, 180}), 12'742'000.0 * std::numbers::pi / 2, 1e-3);
}

TEST(FlightGeometry, FormatsPositionsWithHemispheres)
{
    // Four decimals without a sign; the letter carries the hemisphere, so -0.25 is written as
    // 0.2500W.
    EXPECT_EQ(formatPosition({46.5, -0.25}), "46.5000N 0.2500W");
    // The letter comes from the value before rounding: -0.00001 is shown as 0.0000 but still as
    // south. Zero itself counts as east.
    EXPECT_EQ(formatPosition({-0.00001, 0}), "0.0000S 0.0000E");
    EXPECT_EQ(formatPosition({-33.86786, 151.20732}), "33.8679S 151.2073E");
}

TEST(FlightTimeTest, ReadsAnyIsoTextAsUtc)
{
    // The offset is taken into account and the result is in UTC: 12:00 at +02:00 is 10:00.
    EXPECT_EQ(FlightTime::parse(Json("2024-05-01T12:00:00+02:00")), utc("2024-05-01T10:00:00Z"));
    // A text without zone is company time (Rome, two hours ahead in May).
    EXPECT_EQ(FlightTime::parse(Json("2024-05-01T10:00:00")), utc("2024-05-01T08:00:00Z"));
    // Neither a text that is no time nor a bare number is read as a time; both give no value.
    EXPECT_FALSE(FlightTime::parse(Json("yesterday")));
    EXPECT_FALSE(FlightTime::parse(Json(12)));
    // Milliseconds are written even when they are zero, so written times have one fixed length.
    EXPECT_EQ(FlightTime::isoUtc(utc("2024-05-01T10:00:00Z")), "2024-05-01T10:00:00.000Z");
}

// Times in the form the program writes are read straight from their text; every other text
// reads as Qt reads it, so both ways give the same for any text.
TEST(FlightTimeTest, TheWrittenFormReadsAsAnyIsoTextDoes)
{
    // The reference for the comparison: what Qt itself makes of the text, brought to UTC.
    const auto qtReads = [](const char* text) -> std::optional<QDateTime> {
        QDateTime time = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
        if (!time.isValid()) return std::nullopt;
        // Qt gives a text without zone the zone of the machine. The date and clock time are kept
        // and put into the company zone, so the result does not depend on where the test runs.
        if (time.timeSpec() == Qt::LocalTime) time = QDateTime(time.date(), time.time(), localZone());
        return time.toUTC();
    };
    // Besides plain times there are an instant before 1970 with milliseconds, 29 February in a
    // leap year and in a common one, a month, day, hour, minute and second out of range, a short
    // fraction, an offset, a small z, a blank for the T, a letter among the digits and the year 0.
    for (const char* text : {"2024-05-01T10:00:00.000Z", "2024-05-01T10:00:00Z", "2026-12-31T23:59:59.999Z", "1969-12-31T23:59:59.001Z",
                             "2024-02-29T12:00:00.000Z", "2023-02-29T12:00:00.000Z", "2024-13-01T12:00:00.000Z", "2024-04-31T00:00:00Z",
                             "2024-05-01T24:00:00.000Z", "2024-05-01T10:60:00.000Z", "2024-05-01T10:00:60.000Z",
                             "2024-05-01T10:00:00.5Z", "2024-05-01T10:00:00.000+02:00", "2024-05-01T10:00:00.000z",
                             "2024-05-01 10:00:00.000Z", "2024-05-01T1a:00:00.000Z", "0000-01-01T00:00:00.000Z"}) {
        SCOPED_TRACE(text);
        const std::optional<QDateTime> read = FlightTime::parse(Json(text));
        // No result is written down here. A text that Qt refuses must be refused and one it
        // accepts must give the same instant, so a faster way of reading cannot drift from the
        // general one.
        EXPECT_EQ(read, qtReads(text));
        if (read) {
            EXPECT_EQ(read->timeSpec(), Qt::UTC);
            EXPECT_EQ(FlightTime::isoUtc(*read), FlightTime::isoUtc(*qtReads(text)));
        }
    }
    // What the program writes reads back as the same instant.
    const QDateTime written = utc("2026-03-29T01:00:00.250Z");
    // This instant falls at the change to summer time in Rome. The text carries a Z, so the jump
    // must not move it.
    EXPECT_EQ(FlightTime::parse(FlightTime::isoUtcJson(written)), written);
}

namespace {

using namespace FlightFixture;

// Keeps the order of the patch, so a test can check the order of the fields as well as their
// names.
QStringList keysOf(const FieldChanges& changes)
{
    QStringList keys;
    for (const auto& entry : changes) keys << entry.first;
    return keys;
}

} // namespace

TEST(FlightLogView, BlockEventsFallBackToTheEngineEventsUntilTheyHaveATime)
{
    FlightStore store;
    TrackPoint enginePlace = fixAt(local(10, 0), 46.5, 11.3);
    // Only engine on is recorded, but with each of its companion fields, so a block-off reading
    // can be traced back to it one by one.
    FlightLog flight = store.flight("flightLog:a", FieldChanges{
        {"t.engineOn", toJson(iso(local(10, 0)))},
        {"auto.engineOn", true},
        {"p.engineOn", enginePlace.toPlace()},
        {"site.engineOn", "site-base"},
        {"src.engineOn", JsonObject{{"m", "derived"}}},
    });
    // recorded() gives just the event's own stored time, while time() falls back. Code that must
    // know whether block off was really recorded needs the first.
    EXPECT_EQ(flight.recorded(FlightEvent::blockOff), std::nullopt);
    EXPECT_EQ(flight.time(FlightEvent::blockOff), local(10, 0));
    EXPECT_TRUE(flight.isAuto(FlightEvent::blockOff));
    ASSERT_TRUE(flight.place(FlightEvent::blockOff));
    EXPECT_EQ(flight.place(FlightEvent::blockOff)->lat, 46.5);
    EXPECT_EQ(flight.siteId(FlightEvent::blockOff), "site-base");
    EXPECT_EQ(flight.source(FlightEvent::blockOff).at("m"), Json("derived"));
    // Block on falls back to engine off, which has no time yet, so there is nothing to show.
    EXPECT_FALSE(flight.time(FlightEvent::blockOn));

    // Once block off has a time of its own, the fallback ends for the other fields too. Otherwise
    // the engine-on place and site would appear beside a time they do not belong to.
    store.lookup.patch(FlightLog::recordType, "flightLog:a", FieldChanges{{"t.blockOff", toJson(iso(local(10, 2)))}});
    EXPECT_EQ(flight.time(FlightEvent::blockOff), local(10, 2));
    EXPECT_FALSE(flight.isAuto(FlightEvent::blockOff));
    EXPECT_FALSE(flight.place(FlightEvent::blockOff));
    EXPECT_FALSE(flight.siteId(FlightEvent::blockOff));
    EXPECT_TRUE(flight.source(FlightEvent::blockOff).empty());
}

TEST(FlightLogView, TrackChunksHoldSixtyRowsAndReadInKeyOrder)
{
    FlightStore store;
    const QDateTime start = utc("2024-05-01T08:00:00Z");
    store.flight("flightLog:t", FieldChanges{{"startedAt", toJson(iso(start))}});
    // One fix more than a chunk holds, so the last one has to open a second chunk.
    for (int i = 0; i < 61; ++i) {
        TrackPoint fix = fixAt(start.addMSecs(i * 1000 + 456), 46 + i * 1e-4, 11);
        fix.alt = 500 + i;
        // The log is read again for each fix and the patch stored before the next. The patch
        // replaces the whole chunk, so two fixes appended to the same state would lose one of
        // them.
        const FieldChanges patch = store.flight("flightLog:t").appendPoint(fix);
        ASSERT_EQ(patch.size(), 1u);
        // Fixes 0 to 59 go to the first chunk and number 60 starts "trk.0001".
        EXPECT_EQ(patch.begin()->first, i < 60 ? "trk.0000" : "trk.0001") << i;
        store.lookup.patch(FlightLog::recordType, "flightLog:t", patch);
    }
    const FlightLog flight = store.flight("flightLog:t");
    EXPECT_EQ(flight.chunkCount(), 2);
    EXPECT_EQ(flight.chunk(0).size(), 60u);
    EXPECT_EQ(flight.chunk(1).size(), 1u);
    const auto track = flight.track();
    ASSERT_EQ(track.size(), 61u);
    // Row times are seconds from "startedAt" and not from the start of the chunk, so the first row
    // of the second chunk holds 60.456.
    EXPECT_EQ(track[60].time, start.addMSecs(60'456));
    EXPECT_EQ(track[60].alt, 560);

    // Chunk keys sort as texts; rows that do not read and chunks that are no list are skipped.
    FlightLog other = store.flight("flightLog:u", FieldChanges{
        {"startedAt", toJson(iso(start))},
        {"trk.0010", JsonArray{JsonArray{10, 1, 1}}},
        {"trk.0002", JsonArray{JsonArray{2, 1, 1}, JsonArray{3, "x", 1}, "row"}},
        {"trk.0003", "broken"},
    });
    const auto read = other.track();
    // Of the rows in "trk.0002" one has a text for its latitude and one is no list. That leaves
    // its first row and the one in "trk.0010".
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].time, start.addSecs(2));
    EXPECT_EQ(read[1].time, start.addSecs(10));
    // The count goes by chunk keys and includes the one that is no list, so it says nothing about
    // how many chunks can be read.
    EXPECT_EQ(other.chunkCount(), 3);

    FlightLog noStart = store.flight("flightLog:v", FieldChanges{{"trk.0000", JsonArray{JsonArray{1, 1, 1}}}});
    // Row times are relative. Without "startedAt" there is no instant to add them to, so the track
    // is empty although a row is stored.
    EXPECT_TRUE(noStart.track().empty());
    // The first fix of a record without "startedAt" is its own origin.
    const FieldChanges first = noStart.appendPoint(fixAt(start, 1, 2));
    // The existing chunk still has room, so the new fix joins it as the last row, with 0 seconds
    // because it is its own origin.
    EXPECT_EQ(first.begin()->first, "trk.0000");
    EXPECT_EQ(first.begin()->second.as_array().back().as_array()[0], Json(0.0));
}

TEST(FlightLogView, NextEventMinutesAndTimeOrder)
{
    FlightStore store;
    FlightLog flight = store.flight("flightLog:n", FlightStore::times({{FlightEvent::engineOn, local(10, 5)},
                                                                        {FlightEvent::landing, local(11, 0)}}));
    // The next event is looked for after the last recorded one: the missing take-off before the
    // landing is not asked for. Block on is passed over too, which leaves engine off.
    EXPECT_EQ(flight.next(), FlightEvent::engineOff);
    EXPECT_EQ(store.flight("flightLog:empty", FieldChanges{{"helicopterId", "h"}}).next(), FlightEvent::engineOn);

    store.lookup.patch(FlightLog::recordType, "flightLog:n",
                       FlightStore::times({{FlightEvent::takeoff, local(10, 1)}, {FlightEvent::engineOff, local(11, 3)}}));
    EXPECT_EQ(flight.next(), std::nullopt);
    EXPECT_TRUE(flight.finished());
    // Engine on at 10:05 lies after take-off at 10:01. Both are reported, since the times alone do
    // not tell which of the two is wrong.
    EXPECT_EQ(flight.timeOrderProblems(), (std::set<FlightEvent>{FlightEvent::engineOn, FlightEvent::takeoff}));

    FlightLog shortHop = store.flight("flightLog:m", FlightStore::times({{FlightEvent::takeoff, local(10, 0, 59)},
                                                                         {FlightEvent::landing, local(10, 1, 1)}}));
    // The flight lasts two seconds but crosses from 10:00 into 10:01, and it counts as 1 minute
    // rather than 0.
    EXPECT_EQ(shortHop.minutes(), 1);
    EXPECT_TRUE(shortHop.timeOrderProblems().empty());
    EXPECT_FALSE(flight.apuMinutes());
    EXPECT_EQ(shortHop.date(), "2024-05-01");
    EXPECT_EQ(shortHop.firstTime(), local(10, 0, 59));
}

TEST(FlightLogView, FirstTimeIsTheFirstEventInOrderNotTheEarliest)
{
    FlightStore store;
    FlightLog flight = store.flight("flightLog:f", FieldChanges{{"startedAt", toJson(iso(local(9, 0)))}});
    // With no event recorded yet, the start of the recording stands in as the first time.
    EXPECT_EQ(flight.firstTime(), local(9, 0));
    store.lookup.patch(FlightLog::recordType, "flightLog:f",
                       FlightStore::times({{FlightEvent::takeoff, local(10, 0)}, {FlightEvent::landing, local(9, 30)}}));
    // Take-off comes before landing in the order of events, so its 10:00 is taken although the
    // landing has the earlier time of 09:30.
    EXPECT_EQ(flight.firstTime(), local(10, 0));
    // No event and no start of recording leave nothing to take a date from, so the date is an
    // empty text.
    EXPECT_EQ(store.flight("flightLog:none", FieldChanges{{"recordedBy", "u"}}).date(), "");
}

TEST(FlightLogView, ReadsTheRecordFieldsLeniently)
{
    FlightStore store;
    // Each field tests one odd form: a decimal comma, a text where a true is expected, a number
    // among site ids and a time that does not read.
    FlightLog flight = store.flight("flightLog:r", FieldChanges{
        {"recordedBy", "u1"}, {"fuelStart", "812,5"}, {"fuel.landing", 400}, {"primary", "true"},
        {"siteAsk.landing", JsonArray{"s1", 3, "s2"}}, {"sensors", JsonArray{"GPS", "Barometer"}},
        {"ofp", JsonObject{{"flight", "form:1"}}}, {"apuShutdown", true}, {"t.takeoff", "not a time"}});
    EXPECT_EQ(flight.recordedBy(), "u1");
    // A missing device gives an empty text, while a missing helicopter below gives no value, so
    // callers test the two differently.
    EXPECT_EQ(flight.device(), "");
    EXPECT_EQ(flight.fuelStart(), 812.5);
    EXPECT_EQ(flight.fuelSet(FlightEvent::landing), 400);
    // The text "true" is not the value true, so the recording is not taken as primary.
    EXPECT_FALSE(flight.primary());
    // The number between the two ids is skipped and the others keep their order.
    EXPECT_EQ(flight.siteChoices(FlightEvent::landing), (QStringList{"s1", "s2"}));
    EXPECT_EQ(flight.sensors(), (QStringList{"GPS", "Barometer"}));
    EXPECT_EQ(flight.ofp().at("flight"), Json("form:1"));
    EXPECT_TRUE(flight.apuShutdown());
    EXPECT_FALSE(flight.time(FlightEvent::takeoff));
    EXPECT_FALSE(flight.helicopterId());
}

TEST(FlightLogView, PatchesForClearingMergingAndUnregistering)
{
    // Clearing removes the time together with its source, fuel, place and site fields. A field
    // left behind would attach itself to a time recorded later for the same event.
    EXPECT_EQ(keysOf(FlightLog::clearEvent(FlightEvent::landing)),
              (QStringList{"t.landing", "src.landing", "auto.landing", "fuel.landing", "p.landing", "site.landing",
                           "siteAsk.landing"}));
    const FieldChanges engineOff = FlightLog::clearEvent(FlightEvent::engineOff);
    // APU mode begins after engine off, so its three fields have to go when that event is cleared.
    EXPECT_TRUE(engineOff.contains(u"apuShutdown") && engineOff.contains(u"apuFrom") && engineOff.contains(u"apuTo"));
    for (const auto& entry : engineOff) EXPECT_TRUE(entry.second.is_null()) << entry.first.toStdString();

    // A merged recording points to the one that took it over and gives up its leg and its flight
    // plan. "noOfp" is set as well, the same flag that unregistering writes.
    const FieldChanges merged = FlightLog::mergedIntoFields("flightLog:b");
    EXPECT_EQ(*merged.find(u"mergedInto"), Json("flightLog:b"));
    EXPECT_TRUE(merged.find(u"legId")->is_null());
    EXPECT_TRUE(merged.find(u"ofp")->is_null());
    EXPECT_EQ(*merged.find(u"noOfp"), Json(true));
    EXPECT_EQ(keysOf(FlightLog::unregisterFields()), (QStringList{"noOfp", "legId", "ofp"}));
    EXPECT_EQ(FlightLog::newId("abc"), "flightLog:abc");
    // Numbers are padded to four digits, as in "trk.0000", but longer ones are not cut.
    EXPECT_EQ(FlightLog::chunkKey(12345), "trk.12345");
}

TEST(FlightLogView, ApuModeOnlyForTheAw169Family)
{
    FlightStore store;
    // Stores a helicopter with a model and no type, so the answer has to come from the model text.
    const auto modelled = [&](const char* model) {
        store.lookup.patch("helicopter", QString::fromLatin1(model), FieldChanges{{"model", model}});
        return Lookups::helicopter(store.lookup, QString::fromLatin1(model));
    };
    // No helicopter means no APU mode, and the call accepts that case. Dashes, spaces and case in
    // the model name make no difference.
    EXPECT_FALSE(FlightLog::hasApuMode(std::nullopt));
    EXPECT_TRUE(FlightLog::hasApuMode(modelled("AW-169")));
    EXPECT_TRUE(FlightLog::hasApuMode(modelled("aw 169 ")));
    EXPECT_FALSE(FlightLog::hasApuMode(modelled("AW139")));
    // The type's name comes first.
    store.helicopter("h1", "t1", FieldChanges{{"name", "AW169"}});
    // This helicopter is stored through its type, whose name is enough to recognise the family.
    EXPECT_TRUE(FlightLog::hasApuMode(Lookups::helicopter(store.lookup, QStringLiteral("h1"))));
}

TEST(LandingSiteLookupsTest, ListsLiveRecordingsNewestFirst)
{
    FlightStore store;
    store.flight("flightLog:old", FlightStore::times({{FlightEvent::takeoff, local(8, 0)}}) +
                                      FieldChanges{{"helicopterId", "h1"}, {"recordedBy", "u1"}});
    store.flight("flightLog:new", FlightStore::times({{FlightEvent::takeoff, local(12, 0)}}) +
                                      FieldChanges{{"helicopterId", "h1"}, {"recordedBy", "u2"}});
    store.flight("flightLog:timeless", FieldChanges{{"helicopterId", "h1"}});
    store.flight("flightLog:other", FlightStore::times({{FlightEvent::takeoff, local(10, 0)}}) +
                                        FieldChanges{{"helicopterId", "h2"}});
    store.flight("flightLog:merged", FlightStore::times({{FlightEvent::takeoff, local(9, 0)}}) +
                                         FieldChanges{{"helicopterId", "h1"}, {"mergedInto", "flightLog:old"}});
    store.flight("flightLog:gone", FieldChanges{{"helicopterId", "h1"}, {"_deleted", true}});

    const auto ids = [](const std::vector<FlightLog>& logs) {
        QStringList out;
        for (const FlightLog& log : logs) out << log.id();
        return out;
    };
    // Sorted by time from 12:00 back to 08:00, with the recording that has no time at the end. The
    // merged and the deleted ones are left out.
    EXPECT_EQ(ids(LandingSiteLookups::flightLogs(store.lookup)),
              (QStringList{"flightLog:new", "flightLog:other", "flightLog:old", "flightLog:timeless"}));
    // Both conditions have to hold: the 12:00 recording is on the same helicopter but was made by
    // another user.
    EXPECT_EQ(ids(LandingSiteLookups::flightLogs(store.lookup, {.helicopterId = "h1", .recordedBy = "u1"})),
              QStringList{"flightLog:old"});
    // Looked up by its id, a merged recording is still found although the list leaves it out. A
    // deleted one is not, and asking without an id gives nothing.
    EXPECT_TRUE(LandingSiteLookups::flightLog(store.lookup, QStringLiteral("flightLog:merged")));
    EXPECT_FALSE(LandingSiteLookups::flightLog(store.lookup, QStringLiteral("flightLog:gone")));
    EXPECT_FALSE(LandingSiteLookups::flightLog(store.lookup, std::nullopt));
}

TEST(LandingSiteLookupsTest, SitesWithAPositionByNameIgnoringCase)
{
    FlightStore store;
    store.site("s1", "bolzano", {46.46, 11.33});
    // The code has blanks around it to show that it is trimmed before it serves as the route name.
    store.site("s2", "Alpha", {46.0, 11.0}, FieldChanges{{"code", " LIPB "}, {"kind", "airport"}});
    store.site("s3", "Brixen", {46.7, 11.6}, FieldChanges{{"_deleted", true}});
    store.lookup.patch("landingSite", "s4", FieldChanges{{"name", "Nowhere"}});
    const auto sites = LandingSiteLookups::landingSites(store.lookup);
    // The deleted site and the one without a position are missing from the list.
    ASSERT_EQ(sites.size(), 2u);
    EXPECT_EQ(sites[0].id(), "s2");
    // A site's code is preferred as its route name, and its name is used when it has no code.
    EXPECT_EQ(sites[0].routeName(), "LIPB");
    EXPECT_EQ(sites[1].routeName(), "bolzano");
    // A lookup by id does not ask for a position, so code that gets a site this way has to check
    // for one itself.
    EXPECT_TRUE(LandingSiteLookups::landingSite(store.lookup, QStringLiteral("s4")));
    EXPECT_FALSE(LandingSiteLookups::landingSite(store.lookup, QStringLiteral("s3")));
    EXPECT_FALSE(LandingSiteLookups::landingSite(store.lookup, QStringLiteral("flightLog:x")));
}
