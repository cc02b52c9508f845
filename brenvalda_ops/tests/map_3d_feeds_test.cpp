// What the map hands to the 3D page: the features of its objects in order with their styles,
// the helicopters' entries, and the helipads kept until the store or the hidden kinds change.
#include "map_test_seed.h"
#include "shell_test_support.h"
#include "duty/tasking.h"
#include "model/base_places.h"
#include "model/lookups.h"
#include "services/repo.h"
#include "ui/map/map_3d_feeds.h"
#include "ui/map/map_features.h"
#include "util/json.h"

#include <gtest/gtest.h>

namespace {

// Checks the data built for the 3D map page as plain values, with no page or window. Each test
// seeds the store, calls one of the builders in Map3dFeeds, and compares the order of the results
// and often their exact JSON text. Aircraft are not looked up by the features builder: a test
// makes them with craft() and hands them in, while bases, sites, taskings and missions come from
// the store. All times hang on one fixed moment, so the mission seeded half an hour before it
// gives the same result on every run.
constexpr std::int64_t feedsNoon = 1714559400000; // 2024-05-01T10:30:00Z

class Map3dFeedsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Repo& r = *store.repo;
        MapTestSeed::napoliBase(r);
        MapTestSeed::napoliHelicopter(r);
        // This base gets a position and nothing else, which later shows how a base without a name
        // is written.
        r.patch(QStringLiteral("base"), QStringLiteral("b-anon"), {{QStringLiteral("lat"), Json(41.0)}, {QStringLiteral("lon"), Json(14.0)}});
        store.addPerson(QStringLiteral("u-olga"), {QStringLiteral("pilot")}, QStringLiteral("Olga"));
        r.setUser(QStringLiteral("u-olga"));
    }

    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(feedsNoon, Qt::UTC); }

    QList<BasePlace> places() const
    {
        QList<BasePlace> out;
        // A base for which no point can be worked out is left out of the list.
        for (const Base& b : Lookups::bases(*store.repo))
            if (const auto p = BasePlaces::of(b)) out.append({*p, b});
        return out;
    }

    Craft craft(const QString& id, bool onGround, std::optional<qint64> feet, std::int64_t atMillis = feedsNoon) const
    {
        // Dereferenced below without a check, so the id must be one that SetUp() has seeded.
        const auto heli = Lookups::helicopter(*store.repo, id);
        AircraftFix fix;
        fix.lat = 40.9;
        fix.lon = 14.4;
        fix.onGround = onGround;
        fix.altitudeFt = feet;
        // Set even for an aircraft on the ground, so the zero speed expected there has to come
        // from the code under test.
        fix.speedKt = 110;
        fix.at = QDateTime::fromMSecsSinceEpoch(atMillis, Qt::UTC);
        return Craft{.helicopter = *heli, .fix = fix, .signal = CraftSignal::live};
    }

    QStringList kinds(const QList<MapFeature>& features) const
    {
        QStringList out;
        // Gives "base:b-nap" for a feature with an id and just "here" for one without, so a single
        // list comparison covers order, kind and id.
        for (const MapFeature& f : features) out << f.kind + (f.id.isEmpty() ? QString() : QLatin1Char(':') + f.id);
        return out;
    }

    ShellTest::Store store;
};

} // namespace

TEST_F(Map3dFeedsTest, FeaturesComeInTheirOrderWithTheirStyles)
{
    Repo& r = *store.repo;
    r.patch(QStringLiteral("landingSite"), QStringLiteral("s-pad"),
            {{QStringLiteral("name"), toJson(QStringLiteral("Ospedale"))}, {QStringLiteral("kind"), toJson(QStringLiteral("hospital"))},
             {QStringLiteral("lat"), Json(40.7)}, {QStringLiteral("lon"), Json(14.6)}});
    // Two taskings are stored for the same helicopter, one with a single point and one with two.
    // Both expected lists hold one tasking line.
    r.patch(Tasking::recordType, QStringLiteral("t-one"),
            FieldChanges::fromJson(Tasking::fields(QStringLiteral("h-abcd"), {{.lat = 41.2, .lon = 14.1}}, false, std::nullopt)));
    r.patch(Tasking::recordType, QStringLiteral("t-two"),
            FieldChanges::fromJson(Tasking::fields(QStringLiteral("h-abcd"), {{.lat = 41.2, .lon = 14.1}, {.lat = 41.3, .lon = 14.2}}, false,
                                                   std::nullopt)));
    // The mission is sent at 10:00, thirty minutes before now(), and names both its base and its
    // helicopter. Its position is where the mission line ends.
    r.patch(QStringLiteral("chatMessage"), QStringLiteral("m-1"),
            {{QStringLiteral("chatId"), toJson(QStringLiteral("region:c"))},
             {QStringLiteral("kind"), toJson(QStringLiteral("mission"))},
             {QStringLiteral("at"), toJson(QStringLiteral("2024-05-01T10:00:00.000Z"))},
             {QStringLiteral("helicopterId"), toJson(QStringLiteral("h-abcd"))},
             {QStringLiteral("mission"), Json(JsonObject{{"baseId", "b-nap"}, {"type", "Fall"}, {"position", JsonObject{{"lat", 40.6}, {"lon", 14.9}}}})}});

    const QList<TaskPoint> plan{{.lat = 40.8, .lon = 14.3, .name = QStringLiteral("Capua"), .via = true}};
    // No aircraft are given here, and the layer switches keep their defaults, which is why the
    // landing site appears.
    Map3dFeeds::FeatureInputs in{.places = places(),
                                 .buildingsOf = [](const BasePlace& p) { return MapBases::buildingsOf(p.base, p.point); },
                                 .focusId = QStringLiteral("b-nap"),
                                 .now = now(),
                                 .plan = plan,
                                 .here = GeoPoint{40.5, 14.5}};
    const QList<MapFeature> features = Map3dFeeds::features(r, in);
    // The aircraft without a fix (it was not handed in) stays out; the mission's line starts at
    // the helicopter's base.
    EXPECT_EQ(kinds(features), (QStringList{"base-building:b-anon", "base:b-anon", "base-building:b-nap", "base:b-nap", "site:s-pad", "tasking",
                                            "mission-line", "mission:m-1", "plan:plan-0", "here"}));
    // The checks below index up to 8, so a shorter list has to stop the test here.
    ASSERT_GT(features.size(), 8);
    const MapFeature& napoli = features[3];
    // The other base has no ring, so the colour marks the focus and not every base.
    EXPECT_FALSE(features[1].ring);
    EXPECT_EQ(napoli.ring, QColor::fromRgba(0xFFFFB547)) << "the focused base";
    // The building is drawn as an outline of four corners.
    EXPECT_EQ(features[2].polygon.size(), 4);
    // Runs from the base at 40.884, 14.29 to the mission's position, since there is no aircraft to
    // start from.
    EXPECT_EQ(features[6].line, (QList<GeoPoint>{{40.884, 14.29}, {40.6, 14.9}}));
    EXPECT_EQ(features[8].label, QStringLiteral("Capua"));
    EXPECT_EQ(features[8].r, 4);

    const JsonObject collection = mapFeatureCollection(features);
    const JsonArray& list = collection.at("features").as_array();
    ASSERT_EQ(list.size(), 10u);
    const JsonObject& anon = list[1].as_object().at("properties").as_object();
    EXPECT_FALSE(anon.contains("label")) << "a base without a name";
    // Compared as text, so the order of the keys is fixed as well. A double is written in exponent
    // form, so the radius 7 appears as 7E0.
    EXPECT_EQ(JsonText::serialize(list[1].as_object().at("properties")), QByteArray(R"({"kind":"base","color":"#38d6f5","id":"b-anon","r":7E0})"));
    EXPECT_FALSE(list[5].as_object().at("properties").as_object().contains("id")) << "lines carry no id";

    // Only the aircraft handed in, ringed as duty or focus.
    in.crafts = {craft(QStringLiteral("h-abcd"), false, 1000)};
    in.dutyHelicopterId = QStringLiteral("h-abcd");
    // With the sites off, s-pad leaves the list and the helicopter takes index 4, right after the
    // two bases and their buildings.
    in.sitesOn = false;
    const QList<MapFeature> withHeli = Map3dFeeds::features(r, in);
    EXPECT_EQ(kinds(withHeli).mid(4, 3), (QStringList{"heli:h-abcd", "tasking", "mission-line"}));
    ASSERT_GT(withHeli.size(), 6);
    EXPECT_EQ(withHeli[4].ring, QColor::fromRgba(0xFFFFC53D));
    // The line now starts at the fix made by craft(), 40.9 and 14.4, instead of the base.
    EXPECT_EQ(withHeli[6].line.first(), (GeoPoint{40.9, 14.4})) << "from the drawn aircraft";
    in.focusId = QStringLiteral("h-abcd");
    // The helicopter is both on duty and in focus here, and the focus colour wins.
    EXPECT_EQ(Map3dFeeds::features(r, in)[4].ring, QColor::fromRgba(0xFFFFB547));
}

TEST_F(Map3dFeedsTest, HelicoptersCarryAltitudeInMetresAndTheirFixTime)
{
    const struct {
        bool onGround;
        std::optional<qint64> feet;
        const char* alt;
        double kt;
    } cases[] = {{true, 1200, "null", 0}, {false, 1000, "3.048E2", 110}, {false, std::nullopt, "null", 110}};
    for (const auto& c : cases) {
        const JsonArray helis = Map3dFeeds::helis({craft(QStringLiteral("h-abcd"), c.onGround, c.feet)}, QStringLiteral("h-abcd"));
        ASSERT_EQ(helis.size(), 1u);
        const JsonObject& h = helis[0].as_object();
        EXPECT_EQ(JsonText::serialize(h.at("altM")), QByteArray(c.alt));
        EXPECT_DOUBLE_EQ(h.at("kt").to_number<double>(), c.kt);
        // The key is present with a null value, not left out.
        EXPECT_TRUE(h.at("model").is_null()) << "no type";
        EXPECT_TRUE(h.at("duty").as_bool());
        EXPECT_TRUE(h.at("live").as_bool());
    }
    // A moment before 1970 passes through as a negative number, and with no duty helicopter named
    // the flag is false.
    const JsonArray early = Map3dFeeds::helis({craft(QStringLiteral("h-abcd"), true, std::nullopt, -1)}, std::nullopt);
    EXPECT_EQ(early[0].as_object().at("at").to_number<std::int64_t>(), -1);
    EXPECT_FALSE(early[0].as_object().at("duty").as_bool());
    QStringList keys;
    // The key is a view with its own length, so the size is passed along and no terminating zero
    // is relied on.
    for (const auto& kv : early[0].as_object()) keys << QString::fromUtf8(kv.key().data(), int(kv.key().size()));
    // Fixes the order of the keys as well as their names.
    EXPECT_EQ(keys, (QStringList{"id", "reg", "model", "lat", "lon", "altM", "hdg", "kt", "at", "duty", "live"}));
}

TEST_F(Map3dFeedsTest, HelipadsAreWorkedOutAgainOnlyWhenTheStoreOrTheHiddenKindsChange)
{
    Repo& r = *store.repo;
    // The name equals the id, so sorting by name is sorting by id. Calling it again with a known
    // id changes that site and moves the store's revision on.
    const auto site = [&](const char* id, const char* kind, double lat) {
        r.patch(QStringLiteral("landingSite"), QString::fromLatin1(id),
                {{QStringLiteral("name"), toJson(QString::fromLatin1(id))}, {QStringLiteral("kind"), toJson(QString::fromLatin1(kind))},
                 {QStringLiteral("lat"), Json(lat)}, {QStringLiteral("lon"), Json(14.0)}});
    };
    site("pad", "helipad", 40.1);
    site("hos", "hospital", 40.2);
    site("fld", "field", 40.3);
    Map3dFeeds::HelipadCache cache;
    // Passes the current revision on each call, as the cache compares what it is given with what
    // it last built from.
    const auto pads = [&](QList<LandingSiteKind> hidden) { return JsonText::serialize(cache.of(r, r.revision(), hidden)); };
    // By name: "hos" before "pad".
    EXPECT_EQ(pads({}), QByteArray("[[4.02E1,1.4E1],[4.01E1,1.4E1]]"));
    EXPECT_EQ(pads({}), QByteArray("[[4.02E1,1.4E1],[4.01E1,1.4E1]]"));
    // The second call had the same revision and the same hidden kinds, so it was answered from the
    // first build.
    EXPECT_EQ(cache.builds(), 1);
    // Hiding hospitals instead of helipads keeps the number of hidden kinds but changes the pads.
    EXPECT_EQ(pads({LandingSiteKind::helipad}), QByteArray("[[4.02E1,1.4E1]]"));
    EXPECT_EQ(pads({LandingSiteKind::hospital}), QByteArray("[[4.01E1,1.4E1]]"));
    // One build for the empty list and one for each of the two hidden kinds.
    EXPECT_EQ(cache.builds(), 3);
    // The hidden kinds stay as in the last call, so only the new revision can cause a rebuild. Now
    // a helipad, "fld" comes before "pad".
    site("fld", "helipad", 40.3);
    EXPECT_EQ(pads({LandingSiteKind::hospital}), QByteArray("[[4.03E1,1.4E1],[4.01E1,1.4E1]]"));
}
