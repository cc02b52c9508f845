// Closing a day's duty on the server: who may, what a dry run reports without touching
// anything, and what the real run removes and keeps; the whole deletion of a day is the
// office's alone.
#include "server_fixture.h"
#include "sync_device.h"

namespace DevServer::Testing {
namespace {

// Seeds one day of records straight into the server's database, then closes or deletes that day
// over HTTP and reads the stored records back. SetUp signs in a crew member, an uninvolved pilot
// and a secretary, and saves the duty d-1 with what hangs on it beside two duties that must
// survive. The tests send requests through purge(), which picks the session from tokens, and
// gone() tells what became of a record. Within a test the dry runs have to come before the real
// run, since that one removes what they count.
JsonObject dutyCloseField(Json value)
{
    JsonObject f;
    f["v"] = std::move(value);
    f["t"] = "00000lvmtqo00-00000-test";
    return f;
}

class DevServerDutyClose : public ServerTest {
public:
    void SetUp() override
    {
        ServerTest::SetUp();
        addUser("pia", "pia's password", {}, {"pilot"});
        addUser("otto", "otto's password", {}, {"pilot"});
        addUser("olga", "olga's password", {}, {"secretary"});
        // Derives each password from the name, pia giving "pia's password", so the addUser calls
        // above must keep to that pattern.
        for (const char* name : {"pia", "otto", "olga"}) tokens[name] = signIn(name, std::string(name) + "'s password");
        save("act-1", "activity", {{"name", "HEMS"}, {"baseId", "b-1"}});
        save("act-2", "activity", {{"name", "Line"}, {"baseId", "b-1"}});
        // The userId under crew.commander sets pia apart from otto: both are pilots, yet her
        // closing of this day is accepted and his gets 403.
        save("d-1", "duty", {{"activityId", "act-1"}, {"date", "2024-05-01"}, {"shift", "day"}, {"meteoId", "meteo:d-1"},
                             {"crew.commander", JsonObject{{"userId", "u-pia"}}}});
        save("meteo:d-1", "meteo", {{"fetchedAt", "2024-05-01T06:00:00.000Z"}});
        // With the formType ofp this record counts as a flight, so a closing keeps it although its
        // type is form, like the records that go.
        save("f-1", "form", {{"formType", "ofp"}, {"dutyId", "d-1"}, {"createdAt", "2024-05-01T08:00:00.000Z"}});
        save("leg-1", "leg", {{"flightId", "f-1"}, {"dutyId", "d-1"}, {"index", 1}, {"takeoff", "08:10"}});
        save("form:prepost:d-1", "form", {{"formType", "prepost"}, {"dutyId", "d-1"}});
        // Carries a legId but no dutyId, so its link to d-1 runs through leg-1.
        save("form:loadsheet:leg-1", "form", {{"formType", "loadsheet"}, {"legId", "leg-1"}});
        save("doc:form:prepost:d-1", "document", {{"path", "2024-05-01/prepost.pdf"}});
        save("checklistRun:d-1", "checklistRun", {{"opt.hoist", true}});
        // Another activity's duty of the same day and this activity's duty of the next day stay as they are.
        save("d-2", "duty", {{"activityId", "act-2"}, {"date", "2024-05-01"}, {"shift", "day"}});
        save("form:prepost:d-2", "form", {{"formType", "prepost"}, {"dutyId", "d-2"}});
        save("d-3", "duty", {{"activityId", "act-1"}, {"date", "2024-05-02"}, {"shift", "day"}});
    }

    // Wraps each plain value as a stamped field and stores the record under a newly taken sequence
    // number, without passing through the routes and their checks. The database stays locked until
    // the method returns.
    void save(const std::string& id, const std::string& type, JsonObject values)
    {
        auto db = server->database().lock();
        JsonObject fields;
        for (auto& [key, value] : values) fields[key] = dutyCloseField(value);
        RecordStore::save(db, StoredRecord{id, type, RecordStore::takeSeq(db), std::move(fields)}, "test", startMillis);
    }

    // The defaults ask for the closing of act-1 with its documents kept; the date is fixed, so a
    // test of another day has to build its own body. A name that SetUp did not sign in makes
    // tokens.at throw.
    Answer purge(const std::string& who, bool dryRun, bool close = true, std::optional<std::string> activity = "act-1",
                 bool keepDocuments = true)
    {
        JsonObject body{{"date", "2024-05-01"}, {"dryRun", dryRun}, {"close", close}, {"keepDocuments", keepDocuments}, {"includeFuel", false}};
        // Without an activity the key is still sent, as an explicit null.
        if (activity) body["activityId"] = std::string_view(*activity);
        else body["activityId"] = nullptr;
        return post("/api/office/purge-day", body, tokens.at(who));
    }

    // True for a record that is missing as well as for one still present but marked deleted. An id
    // that was never saved is gone too, so the ids checked must match those in SetUp.
    bool gone(const QString& id)
    {
        const auto records = serverRecords(*server);
        const auto it = records.find(id);
        return it == records.end() || it->second.isDeleted();
    }

    std::map<std::string, std::string> tokens;
};

TEST_F(DevServerDutyClose, OnlyTheOfficeAndTheDutysCrewMayCloseAndOnlyTheOfficeDeletes)
{
    const struct {
        const char* what;
        const char* who;
        bool close;
        std::optional<std::string> activity;
        int status;
        const char* error;
    } cases[] = {
        {"a pilot who is not on the day's duty", "otto", true, "act-1", 403, "only the office and the duty's crew may close it"},
        {"the duty's own captain deleting the day", "pia", false, "act-1", 403, "only the office may delete the data of a day"},
        {"the captain deleting every activity", "pia", false, std::nullopt, 403, "only the office may delete the data of a day"},
        {"closing without an activity", "olga", true, std::nullopt, 400, "closing a duty needs its \"activityId\""},
        {"an unknown activity", "olga", true, "act-9", 404, "no such activity"},
        {"the captain closing another activity's day", "pia", true, "act-2", 403, "only the office and the duty's crew may close it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Sent as a real run, not a dry one, so that a request let through by mistake would change
        // the day and show in the checks after the loop.
        const Answer a = purge(c.who, false, c.close, c.activity);
        EXPECT_EQ(a.status, c.status);
        EXPECT_EQ(a.error(), c.error);
    }
    EXPECT_FALSE(gone("form:prepost:d-1")) << "nothing refused touched the day";
    EXPECT_FALSE(serverRecords(*server).at("d-1").has(QStringLiteral("closedAt")));
    // Act-1 has duties on the 1st and 2nd of May but none on the 3rd, and even a dry run answers
    // that with 409.
    const Answer noDuty = post("/api/office/purge-day",
                               JsonObject{{"date", "2024-05-03"}, {"activityId", "act-1"}, {"dryRun", true}, {"close", true}}, tokens.at("olga"));
    EXPECT_EQ(noDuty.status, 409);
    const Answer badDay = post("/api/office/purge-day", JsonObject{{"date", "1.5.2024"}, {"activityId", "act-1"}, {"close", true}}, tokens.at("olga"));
    EXPECT_EQ(badDay.status, 400);
}

TEST_F(DevServerDutyClose, TheCrewClosesTheDayTheFormsGoTheFlightsAndCrewStay)
{
    const Answer preview = purge("pia", true);
    ASSERT_EQ(preview.status, 200) << preview.body;
    EXPECT_EQ(preview.json.at("forms").as_int64(), 3) << "the daily form, the loadsheet and the checklist run";
    EXPECT_EQ(preview.json.at("meteo").as_int64(), 1);
    EXPECT_EQ(preview.json.at("duties").as_int64(), 0);
    EXPECT_EQ(preview.json.at("flights").as_int64(), 0);
    EXPECT_EQ(preview.json.at("files").as_array().size(), 0u) << "the PDFs are kept";
    // The 3 forms and the 1 meteo record; what is kept does not count.
    EXPECT_EQ(preview.json.at("total").as_int64(), 4);
    ASSERT_EQ(preview.json.at("kept").as_array().size(), 3u);
    EXPECT_EQ(preview.json.at("kept").as_array()[1].as_string(), "1 flight(s) (OFP) with 1 leg(s): their flight times stay in the logbooks");
    EXPECT_FALSE(gone("form:prepost:d-1")) << "a dry run changes nothing";

    // The same dry run with keepDocuments false lists the PDF, by its last path part and without
    // the day's folder.
    const Answer withPdfs = purge("pia", true, true, "act-1", false);
    ASSERT_EQ(withPdfs.json.at("files").as_array().size(), 1u);
    EXPECT_EQ(withPdfs.json.at("files").as_array()[0].as_string(), "prepost.pdf");

    // Moves the clock one minute on, which the closedAt of 07:31:00 checked below includes.
    clock.advance(60'000);
    const Answer run = purge("pia", false);
    ASSERT_EQ(run.status, 200) << run.body;
    for (const char* id : {"form:prepost:d-1", "form:loadsheet:leg-1", "checklistRun:d-1", "meteo:d-1"}) EXPECT_TRUE(gone(id)) << id;
    for (const char* id : {"d-1", "f-1", "leg-1", "doc:form:prepost:d-1", "d-2", "form:prepost:d-2", "d-3"}) EXPECT_FALSE(gone(id)) << id;
    const auto records = serverRecords(*server);
    const SyncRecord& duty = records.at("d-1");
    EXPECT_EQ(duty.str("closedAt"), "2024-05-01T07:31:00.000Z");
    EXPECT_EQ(duty.str("closedBy"), "pia") << "the name of an account without first and last name";
    ASSERT_TRUE(duty.field(u"crew.commander"));
    EXPECT_FALSE(records.at("d-2").has(QStringLiteral("closedAt"))) << "another activity's duty stays open";
    EXPECT_GT(duty.seq, 0) << "the closing reaches the devices";
}

TEST_F(DevServerDutyClose, TheOfficeDeletesTheWholeDayOfAnActivity)
{
    // The same day as in the closing, but with close and keepDocuments false: the duty, flight,
    // leg and document record that stayed there go here.
    const Answer run = purge("olga", false, false, "act-1", false);
    ASSERT_EQ(run.status, 200) << run.body;
    EXPECT_EQ(run.json.at("duties").as_int64(), 1);
    EXPECT_EQ(run.json.at("flights").as_int64(), 1);
    EXPECT_EQ(run.json.at("legs").as_int64(), 1);
    for (const char* id : {"d-1", "f-1", "leg-1", "form:prepost:d-1", "doc:form:prepost:d-1", "meteo:d-1"}) EXPECT_TRUE(gone(id)) << id;
    for (const char* id : {"d-2", "form:prepost:d-2", "d-3"}) EXPECT_FALSE(gone(id)) << id;
}

} // namespace
} // namespace DevServer::Testing
