/*
 * Checks how weather briefs and weather minima are read from JSON and written back. Reading sorts
 * faults into three kinds: a brief without its three times gives no result, entries that cannot be
 * used are dropped or replaced by defaults, and certain fields of the wrong type throw
 * WxFormatError. The last test goes through the settings record in a MemoryLookup, where such an
 * error must not reach the caller.
 */
#include "model/wx_brief.h"

#include "model/memory_lookup.h"

#include <gtest/gtest.h>

namespace {

Json parse(const char* text) { return JsonText::parse(std::string_view(text)); }

} // namespace

TEST(WxBriefJson, NeedsTheThreeTimes)
{
    // A missing time, a time that cannot be read and a value that is no object all give an empty
    // result and do not throw.
    EXPECT_FALSE(WxBrief::fromJson(parse(R"({"from": "2024-03-14T09:00:00Z", "to": "2024-03-14T11:00:00Z"})")));
    EXPECT_FALSE(WxBrief::fromJson(
        parse(R"({"checkedAt": "2024-03-14T08:00:00Z", "from": "soon", "to": "2024-03-14T11:00:00Z"})")));
    EXPECT_FALSE(WxBrief::fromJson(parse("[]")));

    const auto bare = WxBrief::fromJson(parse(
        R"({"checkedAt": "2024-03-14T08:00:00Z", "from": "2024-03-14T09:00:00Z", "to": "2024-03-14T11:00:00Z"})"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->verdict, WxVerdict::unknown);
    EXPECT_TRUE(bare->findings.isEmpty());
    EXPECT_TRUE(bare->stations.isEmpty());
    EXPECT_TRUE(bare->notes.isEmpty());
}

TEST(WxBriefJson, VerdictKeysAreExact)
{
    // Case and spelling must match exactly. Anything else, null included, becomes unknown, so a
    // misspelt key never turns into a real verdict.
    EXPECT_EQ(parseWxVerdict(Json("noGo")), WxVerdict::noGo);
    EXPECT_EQ(parseWxVerdict(Json("NOGO")), WxVerdict::unknown);
    EXPECT_EQ(parseWxVerdict(Json("no-go")), WxVerdict::unknown);
    EXPECT_EQ(parseWxVerdict(Json()), WxVerdict::unknown);
    EXPECT_EQ(label(WxVerdict::unknown), "No verdict");
}

TEST(WxBriefJson, WriteThenReadGivesTheSameBrief)
{
    // The input mixes good and unusable entries. The finding 7 is dropped, as are the two stations
    // whose icao is missing or a number. LIRA stays without a latitude and gets 0.
    const auto brief = WxBrief::fromJson(parse(R"({
        "verdict": "marginal", "checkedAt": "2024-03-14T10:00:00+02:00",
        "from": "2024-03-14T09:00:00.250Z", "to": "2024-03-14T11:00:00Z", "night": false,
        "findings": [{"verdict": "marginal", "station": "LIRF", "source": "TAF", "text": "TEMPO 2000 m"}, 7],
        "stations": [{"icao": "LIRF", "lat": 41.8, "lon": 12.25, "metar": "LIRF 141250Z", "nm": 12.345, "verdict": "go"},
                     {"name": "no code", "lat": 1}, {"icao": 5}, {"icao": "LIRA", "lon": 12.6}],
        "notes": [], "minimaSource": ""})"));
    ASSERT_TRUE(brief);
    // 10:00 at offset +02:00 is 08:00 UTC, and times are written back in UTC with milliseconds.
    EXPECT_EQ(brief->checkedAt, QDateTime::fromString("2024-03-14T08:00:00Z", Qt::ISODate));
    ASSERT_EQ(brief->stations.size(), 2);
    EXPECT_EQ(brief->stations[1].lat, 0);
    EXPECT_EQ(brief->findings.size(), 1);

    const std::string written = JsonText::serializeStd(brief->toJson());
    // Distances are rounded to one decimal, 12.345 to 12.3. The false night flag, the empty notes
    // and the empty minimaSource are left out.
    EXPECT_EQ(written,
              R"({"verdict":"marginal","checkedAt":"2024-03-14T08:00:00.000Z","from":"2024-03-14T09:00:00.250Z",)"
              R"("to":"2024-03-14T11:00:00.000Z","findings":[{"verdict":"marginal","station":"LIRF","source":"TAF",)"
              R"("text":"TEMPO 2000 m"}],"stations":[{"icao":"LIRF","lat":4.18E1,"lon":1.225E1,"metar":"LIRF 141250Z",)"
              R"("nm":1.23E1,"verdict":"go"},{"icao":"LIRA","lat":0E0,"lon":1.26E1,"nm":0E0,"verdict":"unknown"}]})");
    // Rounding and dropping happen the first time, so a second pass must give exactly the same
    // text.
    const auto again = WxBrief::fromJson(brief->toJson());
    ASSERT_TRUE(again);
    EXPECT_EQ(JsonText::serializeStd(again->toJson()), written);
}

TEST(WxBriefJson, WrongKindsFail)
{
    // The object is left open here and closed by each tail. The times are valid, so reading gets
    // as far as the faulty field.
    const char* base = R"({"checkedAt": "2024-03-14T08:00:00Z", "from": "2024-03-14T09:00:00Z", "to": "2024-03-14T11:00:00Z", )";
    for (const char* tail : {R"("findings": {}})", R"("stations": [{"icao": "LIRF", "lat": "41"}]})",
                             R"("stations": [{"icao": "LIRF", "metar": 3}]})", R"("notes": "none"})"}) {
        const std::string text = std::string(base) + tail;
        EXPECT_THROW(WxBrief::fromJson(JsonText::parse(text)), WxFormatError) << tail;
    }
}

TEST(WxBriefReasons, NoGoFirstThenMarginal)
{
    WxBrief b;
    b.findings = {{WxVerdict::marginal, "LIRF", "METAR", "wind 25 kt"},
                  {WxVerdict::noGo, "LIRA", "TAF", "TS"},
                  {WxVerdict::go, "LIRU", "METAR", "fine"},
                  {WxVerdict::noGo, "LIRE", "METAR", "ceiling 300 ft"}};
    // Within a verdict the findings keep their order, so LIRA stays before LIRE. The go finding
    // gives no line.
    EXPECT_EQ(b.reasonLines(), (QStringList{"No-go: LIRA TAF: TS", "No-go: LIRE METAR: ceiling 300 ft",
                                            "Marginal: LIRF METAR: wind 25 kt"}));
}

TEST(WxMinimaJson, ReadsWithDefaults)
{
    const WxMinima empty = WxMinima::fromJson(parse("{}"));
    EXPECT_EQ(empty.radiusNm, 25);
    EXPECT_EQ(empty.windowHours, 2);
    EXPECT_FALSE(empty.hasBands());
    // A value that is no object reads as the defaults and does not throw.
    EXPECT_EQ(WxMinima::fromJson(Json("x")).radiusNm, 25);

    const WxMinima m = WxMinima::fromJson(parse(R"({
        "day": [{"ceilingFt": 500, "visM": 1500.7}, {"ceilingFt": 300}, "x"], "radiusNm": 30.9,
        "noGoWx": [" ts ", "", "fz"], "tempo": "NOGO", "prob": "noGo", "noGoCb": "true", "maxGustKt": 35})"));
    // The second band has no visM and the third is no object, so one band remains. Fractions are
    // cut off, not rounded: 1500.7 becomes 1500 and 30.9 becomes 30.
    EXPECT_EQ(m.day, (QList<WxMinimaBand>{{500, 1500}}));
    EXPECT_EQ(m.radiusNm, 30);
    // Codes are trimmed and put in capitals, and empty ones are dropped.
    EXPECT_EQ(m.noGoWx, (QStringList{"TS", "FZ"}));
    // "NOGO" is not the exact key, so the rule falls back to marginal, while "noGo" below is
    // accepted.
    EXPECT_EQ(m.tempo, WxTemporaryRule::marginal);
    EXPECT_EQ(m.prob, WxTemporaryRule::noGo);
    EXPECT_FALSE(m.noGoCb);
    EXPECT_TRUE(m.hasBands());
    EXPECT_EQ(JsonText::serializeStd(m.toJson()),
              R"({"day":[{"ceilingFt":500,"visM":1500}],"night":[],"maxGustKt":35,"noGoWx":["TS","FZ"],)"
              R"("marginalWx":[],"noGoCb":false,"tempo":"marginal","prob":"noGo","radiusNm":30,"windowHours":2})");
    // A number given as a string throws, unlike the string given for noGoCb above, which just
    // reads as false.
    EXPECT_THROW(WxMinima::fromJson(parse(R"({"radiusNm": "25"})")), WxFormatError);
}

TEST(WxMinimaJson, LookupReadsTheSettingsRecord)
{
    MemoryLookup store;
    EXPECT_EQ(WxMinimaLookup::wxMinima(store).radiusNm, 25);
    store.patch("settings", "settings", FieldChanges{{"wxMinima", parse(R"({"radiusNm": 40})")}});
    EXPECT_EQ(WxMinimaLookup::wxMinima(store).radiusNm, 40);
    // A stored value of the wrong kind reads as the defaults.
    store.patch("settings", "settings", FieldChanges{{"wxMinima", parse(R"({"radiusNm": "40"})")}});
    // The lookup gives the default 25, neither the 40 in the string nor the 40 stored before it.
    EXPECT_EQ(WxMinimaLookup::wxMinima(store).radiusNm, 25);
}
