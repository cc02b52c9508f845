// The scan routes: who may change a scan, the photo rules, the stand-in build on the clock and
// the model's entity tag.

#include "server_fixture.h"

#include "scan/scan_model.h"
#include "store/record_store.h"

#include <httplib.h>

namespace DevServer::Testing {
namespace {

// Gives each test a server with a manager, a pilot and the base b1, which a new scan has to name.
// The tests make their scans themselves with newScan, so each scan starts without photos.
class ScanRoutes : public ServerTest {
protected:
    void SetUp() override
    {
        // Comes first, because the accounts and the record below need the server it sets up.
        ServerTest::SetUp();
        addUser("mara", "pw-mara-1", {}, {"management"});
        addUser("piet", "pw-piet-1", {}, {"pilot"});
        manager = signIn("mara", "pw-mara-1");
        pilot = signIn("piet", "pw-piet-1");
        // Taken after the sign-ins and let go when SetUp returns, so no request is made while the
        // test holds the database.
        auto db = server->database().lock();
        // The base goes straight into the store, without a sync. A field is an object with its
        // value under v and its stamp under t.
        StoredRecord base{"b1", "base", 0,
                          JsonText::parse(std::string_view(R"({"name":{"v":"North","t":"00000lvmtqo00-00000-test"}})")).as_object()};
        RecordStore::save(db, base, "test", startMillis);
    }

    // Sends the body as image/jpeg unless told otherwise, so a test that wants another type has to
    // name it.
    Answer put(const std::string& path, const std::string& body, const std::string& token, const char* type = "image/jpeg") const
    {
        auto c = client();
        return read(c.Put(path.c_str(), headers(token), body, type));
    }

    std::string newScan()
    {
        JsonObject body;
        body["baseId"] = "b1";
        body["name"] = "Hangar";
        const Answer created = post("/api/scans/", body, manager);
        EXPECT_EQ(created.status, 200) << created.body;
        return std::string(created.json.at("id").as_string());
    }

    // Begins with the bytes a JPEG starts with, which is enough for the server to take it, and
    // ends in the number, so that the content tells which photo it is.
    static std::string jpeg(int n) { return std::string("\xff\xd8\xff\xe0", 4) + "photo " + std::to_string(n); }

    std::string manager, pilot;
};

TEST_F(ScanRoutes, OnlyBaseManagersChangeScansWhileEveryoneSignedInReadsThem)
{
    JsonObject body;
    body["baseId"] = "b1";
    EXPECT_EQ(post("/api/scans/", body, pilot).status, 403);
    const std::string id = newScan();
    const std::string path = "/api/scans/" + id;
    EXPECT_EQ(put(path + "/photos/0", jpeg(0), pilot).status, 403);
    EXPECT_EQ(post(path + "/confirm", JsonObject{}, pilot).error(), "Only base managers may change building scans");
    EXPECT_EQ(get(path, pilot).status, 200);
    EXPECT_EQ(get(path).status, 401);
    // One scan only, so the pilot's refused post above left none behind.
    const Answer list = get("/api/scans/?baseId=b1", pilot);
    ASSERT_EQ(list.json.at("scans").as_array().size(), 1u);
    // The manager has the right to create scans, so this refusal is about the base, which must
    // exist.
    body["baseId"] = "nowhere";
    EXPECT_EQ(post("/api/scans/", body, manager).status, 404);
}

TEST_F(ScanRoutes, PhotosAreJpegsNumberedBelow400AndCountedOnTheScan)
{
    const std::string path = "/api/scans/" + newScan();
    // 400 is the first number past the range; the body is a good photo, so the number is the
    // reason.
    EXPECT_EQ(put(path + "/photos/400", jpeg(0), manager).status, 400);
    // This goes out as image/jpeg like the others: the content decides, not the type in the
    // header.
    EXPECT_EQ(put(path + "/photos/0", "GIF89a", manager).status, 415);
    Answer last;
    // Numbers 0 to 29 make the 30 photos a build needs. Only the last answer is kept, as its count
    // covers them all.
    for (int n = 0; n < 30; ++n) last = put(path + "/photos/" + std::to_string(n), jpeg(n), manager);
    EXPECT_EQ(last.json.at("photoCount").as_int64(), 30);
    EXPECT_EQ(last.json.at("status").as_string(), "uploaded");
    auto c = client();
    const auto photo = c.Get((path + "/photos/7").c_str(), headers(pilot));
    // The pilot gets the photo back byte for byte, and the 7 in it proves that it is the one asked
    // for.
    EXPECT_EQ(photo->body, jpeg(7));
    // The browser's archive: the token comes in the query.
    EXPECT_EQ(get(path + "/photos.zip?t=wrong").status, 401);
    // No headers go with this request, so the token in t is all that lets it in. A ZIP holds its
    // file names as plain text, so the last photo can be found by name in the body.
    const auto zip = c.Get((path + "/photos.zip?t=" + pilot).c_str());
    ASSERT_EQ(zip->status, 200);
    EXPECT_EQ(zip->body.substr(0, 4), std::string("PK\x03\x04", 4));
    EXPECT_NE(zip->body.find("photo-29.jpg"), std::string::npos);
}

TEST_F(ScanRoutes, ABuildWalksThroughItsStatesOnTheClock)
{
    const std::string path = "/api/scans/" + newScan();
    JsonObject start;
    start["ceilingHeight"] = 2.8;
    start["flipUp"] = false;
    start["builder"] = "server";
    // The scan has no photos yet, and the same body is accepted further down, so the count is the
    // reason.
    EXPECT_EQ(post(path + "/start", start, manager).error(), "At least 30 photos are needed");
    for (int n = 0; n < 30; ++n) put(path + "/photos/" + std::to_string(n), jpeg(n), manager);
    // Tried once the photos are there, so that the builder is the reason for the refusal. The scan
    // can still be started afterwards.
    start["builder"] = "elsewhere";
    EXPECT_EQ(post(path + "/start", start, manager).status, 400);
    start["builder"] = "server";
    EXPECT_EQ(post(path + "/start", start, manager).json.at("status").as_string(), "queued");
    EXPECT_EQ(put(path + "/photos/30", jpeg(30), manager).status, 409) << "no photos while building";
    EXPECT_EQ(get(path + "/model", manager).status, 404);

    // Each wait counts from the step before, so the states are read 4, 6, 25 and 30 seconds after
    // the start. The change to processing, for one, falls after 4 seconds and by 6.
    const std::pair<std::int64_t, const char*> steps[] = {
        {4'000, "queued"}, {2'000, "processing"}, {19'000, "finishing"}, {5'000, "ready"}};
    for (const auto& [millis, status] : steps) {
        clock.advance(millis);
        EXPECT_EQ(get(path, manager).json.at("status").as_string(), status);
    }
    const Answer ready = get(path, manager);
    EXPECT_EQ(ready.json.at("roomCount").as_int64(), 2);
    EXPECT_EQ(ready.json.at("ceilingHeight").as_double(), 2.8);

    auto c = client();
    const auto model = c.Get((path + "/model").c_str(), headers(manager));
    ASSERT_EQ(model->status, 200);
    EXPECT_EQ(model->body.substr(0, 4), "glTF");
    // The stand-in's model is a building the program can show: the floor and walls of its rooms.
    const ScanModel read = ScanModel::fromGlb(QByteArray::fromStdString(model->body));
    // indices is optional, so the test stops here rather than read an empty one below.
    ASSERT_TRUE(read.indices.has_value());
    // Three numbers make a point. 32 points and 16 triangles are what eight rectangles give, with
    // four points and two triangles each.
    EXPECT_EQ(read.positions.size() / 3, 32);
    EXPECT_EQ(read.indices->size() / 3, ready.json.at("triangles").as_int64());
    EXPECT_EQ(ready.json.at("triangles").as_int64(), 16);
    // Lowest x, y and z, then the highest: 8 by 2.7 by 3. The ceilingHeight of 2.8 sent at the
    // start shows on the scan, not in this model.
    const std::array<double, 6> bounds = read.bounds(), expected{-2, 0, -1.5, 6, 2.7, 1.5};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(bounds[k], expected[k], 1e-6) << k;
    // Compared with an array of the same length filled with 0xff, so the values decide, not the
    // size. An empty array would fail too.
    EXPECT_NE(read.colors, QByteArray(read.colors.size(), char(0xff))) << "coloured, not all white";
    const std::string etag = model->get_header_value("ETag");
    // Without a tag the conditional request below would prove nothing.
    ASSERT_FALSE(etag.empty());
    httplib::Headers again = headers(manager);
    again.emplace("if-none-match", etag);
    EXPECT_EQ(c.Get((path + "/model").c_str(), again)->status, 304);

    // Thirty days after the confirmation: the clock began at 07:30:00 on 1 May and has moved 30
    // seconds.
    EXPECT_EQ(post(path + "/confirm", JsonObject{}, manager).json.at("rawDeleteAt").as_string(), "2024-05-31T07:30:30.000Z");
}

TEST_F(ScanRoutes, RoomPlansAreCheckedAndStoredInMillimetres)
{
    const std::string path = "/api/scans/" + newScan();
    const std::string plan = R"({"rooms":[{"id":"r1","name":"Hall","outline":[[0,0],[4.12345,0],[4,3]],"floorY":0,"ceilingY":2.7}]})";
    // The same plan is taken further down, so the missing model is the reason for the refusal.
    EXPECT_EQ(put(path + "/rooms", plan, manager, "application/json").status, 409) << "no rooms before the model";
    for (int n = 0; n < 30; ++n) put(path + "/photos/" + std::to_string(n), jpeg(n), manager);
    JsonObject start;
    start["ceilingHeight"] = 2.7;
    start["flipUp"] = false;
    start["builder"] = "server";
    post(path + "/start", start, manager);
    // One second more than the 30 after which the server's build is ready.
    clock.advance(31'000);
    EXPECT_EQ(put(path + "/rooms", plan, pilot, "application/json").status, 403);
    // Two points enclose no area. In the plan after this one the outline is a proper triangle, so
    // the text given for floorY is what is refused.
    EXPECT_EQ(put(path + "/rooms", R"({"rooms":[{"id":"r1","outline":[[0,0],[1,1]]}]})", manager, "application/json").status, 400);
    EXPECT_EQ(put(path + "/rooms", R"({"rooms":[{"id":"r1","outline":[[0,0],[1,0],[1,1]],"floorY":"low"}]})", manager,
                  "application/json")
                  .status,
              400);
    ASSERT_EQ(put(path + "/rooms", plan, manager, "application/json").status, 200);
    const Answer stored = get(path + "/rooms", pilot);
    // The second point's x was sent as 4.12345 and is kept as 4.123, to the nearest thousandth of
    // a metre.
    EXPECT_EQ(stored.json.at("rooms").as_array()[0].as_object().at("outline").as_array()[1].as_array()[0].as_double(), 4.123);
    // The plan's one room takes the place of the two that a finished server build counts.
    EXPECT_EQ(get(path, pilot).json.at("roomCount").as_int64(), 1);

    JsonObject detect;
    detect["doorWidth"] = 1.5;
    detect["minRoomArea"] = 3.0;
    // Only doorWidth differs between the two calls. The second finds two rooms while the stored
    // plan has one, so the answer is not simply that plan.
    EXPECT_EQ(post(path + "/detect-rooms", detect, manager).json.at("rooms").as_array().size(), 1u);
    detect["doorWidth"] = 0.9;
    EXPECT_EQ(post(path + "/detect-rooms", detect, manager).json.at("rooms").as_array().size(), 2u);
}

TEST_F(ScanRoutes, AComputerBuildReportsItsWayAndItsFiles)
{
    const std::string path = "/api/scans/" + newScan();
    for (int n = 0; n < 30; ++n) put(path + "/photos/" + std::to_string(n), jpeg(n), manager);
    JsonObject progress;
    progress["stage"] = "Matching";
    progress["progress"] = 0.5;
    // The same report is accepted once the scan has been started with the builder local.
    EXPECT_EQ(post(path + "/local-progress", progress, manager).status, 409) << "not started on a computer";
    JsonObject start;
    start["ceilingHeight"] = 2.7;
    start["flipUp"] = true;
    start["builder"] = "local";
    // A build on a computer is processing at once, without the queued state of the server's own
    // build.
    EXPECT_EQ(post(path + "/start", start, manager).json.at("status").as_string(), "processing");
    EXPECT_EQ(post(path + "/local-progress", progress, manager).status, 200);
    // A minute is twice what the server's build needs, yet the state and the reported stage stay
    // as they are until local-done.
    clock.advance(60'000);
    EXPECT_EQ(get(path, manager).json.at("status").as_string(), "processing") << "waits for the computer";
    EXPECT_EQ(get(path, manager).json.at("stage").as_string(), "Matching");
    // %2F is an encoded slash. The test rules out success and leaves open which refusal comes.
    EXPECT_NE(put(path + "/work/..%2Fescape", "x", manager, "application/octet-stream").status, 200);
    // %20 is a space, which a file name may not hold; nor may it begin with a dot, as the next
    // request shows.
    EXPECT_EQ(put(path + "/work/a%20b", "x", manager, "application/octet-stream").status, 400);
    EXPECT_EQ(put(path + "/work/.hidden", "x", manager, "application/octet-stream").status, 400);
    EXPECT_EQ(put(path + "/work/model.glb", "glTF-from-the-computer", manager, "application/octet-stream").status, 200);
    // The model is uploaded before local-done, which moves the scan to finishing. Five seconds
    // later on the clock the model can be fetched.
    EXPECT_EQ(post(path + "/local-done", JsonObject{}, manager).json.at("status").as_string(), "finishing");
    clock.advance(5'000);
    auto c = client();
    // The text begins like a GLB but is none, and it comes back exactly as it was sent.
    EXPECT_EQ(c.Get((path + "/model").c_str(), headers(manager))->body, "glTF-from-the-computer");
}

} // namespace
} // namespace DevServer::Testing
