// A duty's weather on the server: POST /api/meteo/refresh writes the duty's weather record and
// names it on the duty. The demo company's data set gets made-up reports for the base's
// stations, the same within a half hour; any other data set a record that says nothing could be
// fetched. Who does no duty work is refused.
#include "server_fixture.h"

#include "demo/demo_weather.h"
#include "store/store_lookup.h"

#include "model/lookups.h"
#include "model/meteo.h"
#include "planning/metar.h"

#include <QDateTime>

namespace DevServer::Testing {
namespace {

// Wraps a plain value in the object that a stored field is here. The "t" is the same for each
// field, so the tests cannot tell two seeded fields apart by it.
JsonObject weatherField(Json value)
{
    JsonObject f;
    f["v"] = std::move(value);
    f["t"] = "00000lvmtqo00-00000-test";
    return f;
}

// Seeds a chain that the refresh has to follow: duty d-1 names activity act-1, which names base
// b-1, whose stations are asked for. One station is stored as "lipb " with a trailing blank and in
// small letters, and the tests expect it back as "LIPB".
class DevServerWeather : public ServerTest {
public:
    void SetUp() override
    {
        ServerTest::SetUp();
        addUser("pia", "pia's password", {}, {"pilot"});
        addUser("cora", "cora's password", {}, {"coc"});
        for (const char* name : {"pia", "cora"}) tokens[name] = signIn(name, std::string(name) + "'s password");
        save("b-1", "base", {{"name", "North"}, {"icaos", JsonArray{"lipb ", "LIMC"}}});
        save("act-1", "activity", {{"name", "HEMS"}, {"baseId", "b-1"}, {"forms", JsonArray{"meteo"}}});
        save("d-1", "duty", {{"activityId", "act-1"}, {"date", "2024-05-01"}, {"shift", "day"},
                             {"crew.commander", JsonObject{{"userId", "u-pia"}}}});
    }

    void save(const std::string& id, const std::string& type, JsonObject values)
    {
        // The lock is held while the record's sequence number is taken and the record saved, so
        // both happen as one step.
        auto db = server->database().lock();
        JsonObject fields;
        for (auto& [key, value] : values) fields[key] = weatherField(value);
        RecordStore::save(db, StoredRecord{id, type, RecordStore::takeSeq(db), std::move(fields)}, "test", startMillis);
    }

    // Sends the refresh with force set, as that user. A name without a token makes at() throw.
    Answer refresh(const std::string& who, const std::string& dutyId)
    {
        return post("/api/meteo/refresh", JsonObject{{"dutyId", std::string_view(dutyId)}, {"force", true}}, tokens.at(who));
    }

    // The duty's weather record as the server holds it.
    std::optional<Meteo> weather()
    {
        auto db = server->database().lock();
        const StoreLookup lookup(db);
        const std::optional<Duty> duty = Lookups::duty(lookup, QStringLiteral("d-1"));
        if (!duty) return std::nullopt;
        // A duty that names no weather record is looked up under an empty id, and the test then
        // sees no weather.
        const SyncRecord* record = lookup.get(duty->meteoId().value_or(QString()));
        if (!record) return std::nullopt;
        // The pointer comes from the local lookup, so the record is copied out before that goes.
        // The next call overwrites the copy, which is why a test that compares two refreshes keeps
        // its own copy of the reports.
        held = *record;
        return Meteo(*held);
    }

    std::map<std::string, std::string> tokens;
    // The copy the last weather() read.
    std::optional<SyncRecord> held;
};

QString weatherText(const JsonObject& map, const char* key)
{
    // A missing key and a value that is not text both give an empty string, so one comparison
    // covers both.
    const Json* v = map.if_contains(key);
    return v && v->is_string() ? toQString(v->as_string()) : QString();
}

} // namespace

// The clock starts at 07:30 UTC on 1 May 2024 and is moved by hand. At 07:30 and 07:40 the last
// observation is that of 07:20, and at 07:55 it is that of 07:50.
TEST_F(DevServerWeather, TheDemoSourceGivesEachStationItsReportsTheSameWithinAHalfHour)
{
    {
        auto db = server->database().lock();
        // Switched on in a scope of its own, so that the lock is released before the request needs
        // the database.
        DemoWeather::switchOn(db);
    }
    const Answer answer = refresh("pia", "d-1");
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(weatherText(answer.json, "meteoId"), "meteo:d-1");
    EXPECT_EQ(weatherText(answer.json, "fetchedAt"), "2024-05-01T07:30:00.000Z");

    const std::optional<Meteo> meteo = weather();
    ASSERT_TRUE(meteo) << "the duty names its weather record";
    EXPECT_EQ(meteo->fetchedAt(), "2024-05-01T07:30:00.000Z");
    EXPECT_EQ(meteo->stations(), QStringList({"LIPB", "LIMC"}));
    EXPECT_TRUE(meteo->errors().isEmpty());
    EXPECT_EQ(meteo->notamSource(), DemoWeather::source);
    for (const QString& station : meteo->stations()) {
        const std::string code = station.toStdString();
        // The last observation at twenty or fifty past: 07:20 at 07:30.
        const QString metar = weatherText(meteo->metars(), code.c_str());
        EXPECT_TRUE(metar.startsWith(station + " 010720Z ")) << metar.toStdString();
        EXPECT_TRUE(metar.endsWith(" RMK DEMO")) << metar.toStdString();
        const Metar read = Metar::parse(metar);
        EXPECT_EQ(read.station, station);
        EXPECT_TRUE(read.wind && read.temperature && read.qnh) << metar.toStdString();
        // Issued at 05 UTC, valid from 06 for a day.
        const QString taf = weatherText(meteo->tafs(), code.c_str());
        EXPECT_TRUE(taf.startsWith("TAF " + station + " 010500Z 0106/0206 ")) << taf.toStdString();
    }
    const QList<JsonObject> notams = meteo->notams();
    ASSERT_EQ(notams.size(), 4);
    for (const JsonObject& n : notams) {
        EXPECT_TRUE(meteo->stations().contains(weatherText(n, "location")));
        EXPECT_TRUE(weatherText(n, "text").startsWith("DEMO NOTAM")) << weatherText(n, "text").toStdString();
        EXPECT_TRUE(QDateTime::fromString(weatherText(n, "start"), Qt::ISODate).isValid());
        const QString end = weatherText(n, "end");
        // A notice ends either at a readable time or with the word PERM, which is no date and has
        // to be let through.
        EXPECT_TRUE(end == "PERM" || QDateTime::fromString(end, Qt::ISODate).isValid()) << end.toStdString();
        EXPECT_FALSE(weatherText(n, "number").isEmpty());
    }

    const JsonObject first = meteo->metars();
    clock.advance(10 * 60 * 1000);
    ASSERT_EQ(refresh("pia", "d-1").status, 200);
    EXPECT_EQ(weather()->metars(), first) << "07:40: still the 07:20 observation";
    // The fetch time moves on although the reports are the same, so the refresh did run again.
    EXPECT_EQ(weather()->fetchedAt(), "2024-05-01T07:40:00.000Z");
    clock.advance(15 * 60 * 1000);
    ASSERT_EQ(refresh("pia", "d-1").status, 200);
    EXPECT_TRUE(weatherText(weather()->metars(), "LIPB").startsWith("LIPB 010750Z ")) << "07:55: the 07:50 one";
}

// Without the demo source the refresh still answers 200 and stores a record: the stations are
// listed, the reports are empty and one error says why.
TEST_F(DevServerWeather, WithoutADemoSourceNothingCanBeFetchedAndWhoDoesNoDutyWorkIsRefused)
{
    const Answer answer = refresh("pia", "d-1");
    ASSERT_EQ(answer.status, 200) << answer.body;
    std::optional<Meteo> meteo = weather();
    ASSERT_TRUE(meteo);
    EXPECT_EQ(meteo->stations(), QStringList({"LIPB", "LIMC"}));
    EXPECT_EQ(meteo->errors(), QStringList({"No weather source on this server"}));
    EXPECT_TRUE(meteo->metars().empty());
    EXPECT_TRUE(meteo->notams().isEmpty());

    const Answer refused = refresh("cora", "d-1");
    // The operation centre's user is refused on a duty that exists, while a pilot asking for an
    // unknown duty gets 404.
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.error(), "only the crews and those who edit the roster may fetch a duty's weather");
    const Answer missing = refresh("pia", "d-9");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.error(), "no such duty");
}

} // namespace DevServer::Testing
