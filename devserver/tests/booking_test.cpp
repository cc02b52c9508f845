/*
 * Checks who may read a line flight's passenger manifest over HTTP, and that the manifests of the
 * demo data can be read. The fixture signs four users in and writes flights, duties and one
 * manifest straight into the database. The first test then asks the passengers route as different
 * users and compares status and content. The second starts again on an empty data set, seeds it,
 * and counts what the strict reader accepts and refuses.
 */
#include "demo/demo_company.h"
#include "line/booking.h"
#include "routes/booking_manifests.h"
#include "server_fixture.h"
#include "store/record_store.h"

#include <gtest/gtest.h>

namespace DevServer::Testing {
namespace BookingTest {

class DevServerBooking : public ServerTest {
public:
    void SetUp() override
    {
        ServerTest::SetUp();
        addUser("olga", "olga's password", {}, {"secretary"});
        addUser("pia", "pia's password", {}, {"pilot"});
        addUser("otto", "otto's password", {}, {"pilot"});
        addUser("desk", "desk's password", {}, {"other"});
        // Adds the flag to the user's record. The access test expects "desk" to be let in with it,
        // although the role is only "other".
        store("u-desk", "user", {{"terminalStaff", true}});
        // 2024-05-01 10:00 local: Pia flies the flight's helicopter that day, Otto another one.
        store("lineFlight:1", "lineFlight", {{"departAt", "2024-05-01T08:00:00.000Z"}, {"helicopterId", "h1"}, {"bookedAdults", 2}});
        store("lineFlight:empty", "lineFlight", {{"departAt", "2024-05-01T09:00:00.000Z"}, {"helicopterId", "h1"}});
        // A duty names no flight: date and helicopter tie the two together. Both duties share the
        // day, so only the helicopter separates Pia (h1) from Otto (h2).
        store("duty:1", "duty", {{"date", "2024-05-01"}, {"helicopterId", "h1"}, {"crew.commander", JsonObject{{"userId", "u-pia"}}}});
        store("duty:2", "duty", {{"date", "2024-05-01"}, {"helicopterId", "h2"}, {"crew.commander", JsonObject{{"userId", "u-otto"}}}});
        {
            // The block gives the database back before the sign-ins below, which the server has to
            // answer.
            auto db = server->database().lock();
            BookingManifests::put(db, "lineFlight:1",
                                  JsonText::parse(std::string_view(
                                                      R"([{"id":"bk-1","name":"Greta Lanz","massKg":72,"docNumber":"AB123"},)"
                                                      R"({"id":"bk-2","name":"Mia Lanz","category":"child","massKg":30}])"))
                                      .as_array(),
                                  JsonArray{JsonObject{{"id", "d1"}, {"travellerId", "bk-1"}, {"kind", "id"}, {"type", "CI"}}});
        }
        for (const char* name : {"olga", "pia", "otto", "desk"}) tokens[name] = signIn(name, std::string(name) + "'s password");
    }

    // Stores a record with its fields as they stand, stamped once.
    void store(const std::string& id, const std::string& type, const JsonObject& values)
    {
        auto db = server->database().lock();
        // An existing record is loaded and keeps the fields not named in the values; otherwise a
        // new one starts with sequence 0.
        StoredRecord record = RecordStore::load(db, id).value_or(StoredRecord{id, type, 0, {}});
        // Fields are kept as value and stamp: bookedAdults 2 becomes {"v": 2, "t": ...}. A dotted
        // key such as "crew.commander" stays one flat key.
        for (const auto& v : values) record.fields[v.key()] = JsonObject{{"v", v.value()}, {"t", "00000lvmtqo00-00000-test"}};
        RecordStore::save(db, record, "test", startMillis);
    }

    std::map<std::string, std::string> tokens;
};

TEST_F(DevServerBooking, TheManifestReachesOnlyThoseWhoMaySeeThePassengers)
{
    // Three separate grounds for access: Olga's role, Pia's duty on h1 that day, and the desk's
    // terminalStaff flag.
    for (const char* name : {"olga", "pia", "desk"}) {
        const Answer answer = get("/api/booking/flights/lineFlight%3A1/passengers", tokens.at(name));
        ASSERT_EQ(answer.status, 200) << name << ": " << answer.body;
        const QList<ManifestPax> pax = ManifestPax::listFromJson(answer.json.at("passengers"));
        ASSERT_EQ(pax.size(), 2) << name;
        EXPECT_EQ(pax[0].name, "Greta Lanz") << name;
        EXPECT_EQ(pax[1].category, PaxCategory::child) << name;
        EXPECT_EQ(answer.json.at("documents").as_array().size(), 1u) << name;
    }
    const Answer refused = get("/api/booking/flights/lineFlight%3A1/passengers", tokens.at("otto"));
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.error(), "Only the office, the check-in desk and the crew of this flight may see its passengers");
    // The refusal itself must not leak a passenger's name.
    EXPECT_EQ(refused.body.find("Greta"), std::string::npos);

    EXPECT_EQ(get("/api/booking/flights/lineFlight%3A1/passengers").status, 401);
    EXPECT_EQ(get("/api/booking/flights/lineFlight%3Anone/passengers", tokens.at("olga")).status, 404);
    // The record exists but is a duty, so it is answered like an unknown flight.
    EXPECT_EQ(get("/api/booking/flights/duty%3A1/passengers", tokens.at("olga")).status, 404);
    // A flight without a stored manifest gives 200 with empty lists, not 404. Pia may ask because
    // her duty covers h1 for the whole day.
    const Answer empty = get("/api/booking/flights/lineFlight%3Aempty/passengers", tokens.at("pia"));
    ASSERT_EQ(empty.status, 200);
    EXPECT_TRUE(empty.json.at("passengers").as_array().empty());
    EXPECT_TRUE(empty.json.at("documents").as_array().empty());
}

TEST_F(DevServerBooking, TheDemoCompanyServesOneManifestThatTheStrictReaderRefuses)
{
    // A fresh data set of its own: the demo fills only an empty one.
    start({});
    ASSERT_TRUE(DemoCompany::isEmpty(*server));
    DemoCompany::seed(*server);
    addUser("ada", "ada's password", {}, {"creator"});
    const std::string token = signIn("ada", "ada's password");
    int read = 0;
    int refused = 0;
    std::vector<std::string> ids;
    {
        // The ids are copied out under the lock, which is released before the requests start.
        auto db = server->database().lock();
        auto stmt = db.prepare("SELECT id FROM records WHERE type = 'lineFlight' ORDER BY id");
        while (stmt.step()) ids.push_back(stmt.text(0));
    }
    ASSERT_GE(ids.size(), 30u);
    for (const std::string& id : ids) {
        const Answer answer = get("/api/booking/flights/" + id + "/passengers", token);
        ASSERT_EQ(answer.status, 200) << answer.body;
        try {
            // Reading is all or nothing per flight: one bad passenger throws, so that flight adds
            // nothing to read and exactly one to refused.
            read += static_cast<int>(ManifestPax::listFromJson(answer.json.at("passengers")).size());
        } catch (const RecordFormatError&) {
            ++refused;
        }
    }
    EXPECT_GE(read, 60);
    // The server still answers 200 for the bad manifest; it is the reader that refuses it. A
    // second unreadable one would fail here.
    EXPECT_EQ(refused, 1);
}

} // namespace BookingTest
} // namespace DevServer::Testing
